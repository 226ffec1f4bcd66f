/*
 * IIDC2 register map: arrays of numbers by element, the word array of
 * abandoned lines, the image rectangle with the line-bundle emulation of
 * the image height, rectangle arrays, and the string blocks (device texts,
 * user area, extraction data).
 */
#include "myIIDC2.h"

#include <string.h>

#include <new>

// Reads and writes camera registers that hold more than one number: numeric arrays, rectangles and
// text or byte blocks. Every method takes m_lock first, looks up a descriptor by register id, and
// hands the transfer to an iidc2_ function or a class helper, with false reporting failure. The
// macros generate the plain per-element accessors; the handwritten methods add index lists, code
// translation, checks and multi-step writes. The image size methods also share
// m_linebundleemulation and m_bundleheight, so the height callers see can differ from the one in
// the camera. Rectangle and extraction writes need a fixed order: the data first, then the call or
// register write that applies it.
#define ARRAY_GET(name, id)                                            \
	bool myIIDC2::get##name(double &value, unsigned int index)     \
	{                                                              \
		maplock l(m_lock);                                     \
		return iidc2_getvalue(reg<iidc2reg_aint32>(id), value, index); \
	}
// Writes go through array_set, the same path the index-list overload of setarrayofgain uses, while
// reads call iidc2_getvalue directly.
#define ARRAY_SET(name, id)                                                    \
	bool myIIDC2::set##name(double value, unsigned int index, int refresh) \
	{                                                                      \
		maplock l(m_lock);                                             \
		return array_set(id, value, index, refresh);                   \
	}
#define ARRAY_RANGE(name, id)                                                                                   \
	bool myIIDC2::getsupport##name(double &min, double &max, double &step, double &def, unsigned int index) \
	{                                                                                                       \
		maplock l(m_lock);                                                                              \
		return array_range(id, min, max, step, def, index);                                             \
	}

// The first argument is pasted into the method name, so its spelling must match the class
// declaration letter for letter. The index is not checked here but passed on as given.
ARRAY_GET(arrayofroiswitchingframecount, IIDC2ID_ARRAY_OF_ROISWITCING_FRAME_COUNT)
ARRAY_SET(arrayofroiswitchingframecount, IIDC2ID_ARRAY_OF_ROISWITCING_FRAME_COUNT)
ARRAY_RANGE(arrayofroiswitchingframecount, IIDC2ID_ARRAY_OF_ROISWITCING_FRAME_COUNT)
ARRAY_GET(arrayofexposuretime, IIDC2ID_ARRAY_OF_EXPOSURE_TIME)
ARRAY_SET(arrayofexposuretime, IIDC2ID_ARRAY_OF_EXPOSURE_TIME)
ARRAY_RANGE(arrayofexpousretime, IIDC2ID_ARRAY_OF_EXPOSURE_TIME)
ARRAY_GET(arrayofblacklevel, IIDC2ID_ARRAY_OF_BLACK_LEVEL)
ARRAY_SET(arrayofblacklevel, IIDC2ID_ARRAY_OF_BLACK_LEVEL)
ARRAY_RANGE(arrayofblacklevel, IIDC2ID_ARRAY_OF_BLACK_LEVEL)
ARRAY_GET(arrayofgain, IIDC2ID_ARRAY_OF_GAIN)
ARRAY_SET(arrayofgain, IIDC2ID_ARRAY_OF_GAIN)
ARRAY_RANGE(arrayofgain, IIDC2ID_ARRAY_OF_GAIN)
ARRAY_GET(arrayoftriggerdelay, IIDC2ID_ARRAY_OF_TRIGGER_DELAY)
ARRAY_SET(arrayoftriggerdelay, IIDC2ID_ARRAY_OF_TRIGGER_DELAY)
ARRAY_RANGE(arrayoftriggerdelay, IIDC2ID_ARRAY_OF_TRIGGER_DELAY)
ARRAY_RANGE(arrayofmultilinesensortop, IIDC2ID_ARRAY_OF_MULTI_LINE_SENSOR_TOP)

bool myIIDC2::getarrayofgain(double &value, unsigned int *index, unsigned int count)
{
	maplock l(m_lock);
	unsigned int e = 0;
	// array_index turns the list of count indices into the single element number e. If it refuses
	// the list, the && skips the read and value is not touched here.
	return array_index(IIDC2ID_ARRAY_OF_GAIN, index, count, e) && iidc2_getvalue(reg<iidc2reg_aint32>(IIDC2ID_ARRAY_OF_GAIN), value, e);
}

bool myIIDC2::setarrayofgain(double value, unsigned int *index, unsigned int count, int refresh)
{
	maplock l(m_lock);
	unsigned int e = 0;
	// The element number must be resolved before the write; a rejected index list ends here, so
	// element 0, the initial e, is not written by mistake.
	return array_index(IIDC2ID_ARRAY_OF_GAIN, index, count, e) && array_set(IIDC2ID_ARRAY_OF_GAIN, value, e, refresh);
}

bool myIIDC2::getarrayofmultilinesensortop(double &value, unsigned int *index, unsigned int count)
{
	maplock l(m_lock);
	unsigned int e = 0;
	return array_index(IIDC2ID_ARRAY_OF_MULTI_LINE_SENSOR_TOP, index, count, e) &&
	       iidc2_getvalue(reg<iidc2reg_aint32>(IIDC2ID_ARRAY_OF_MULTI_LINE_SENSOR_TOP), value, e);
}

bool myIIDC2::getarrayofexposuretimecontrol(unsigned int &code)
{
	maplock l(m_lock);
	iidc2reg *r = m_descriptors[IIDC2ID_ARRAY_OF_EXPOSURE_TIME];
	unsigned int v = 0;
	if (!r->is_present() || !(r->inquiry & IIDC2INQ_CONTROL) || !iidc2_getcontrol(r, v))
		return false;
	// Callers use codes 1 and 2 where the register holds 0 and nonzero: raw 0 gives 1, raw 1 or
	// any other value gives 2.
	code = v == 0 ? 1 : 2;
	return true;
}

bool myIIDC2::setarrayofexposuretimecontrol(unsigned int code)
{
	maplock l(m_lock);
	iidc2reg *r = m_descriptors[IIDC2ID_ARRAY_OF_EXPOSURE_TIME];
	// Codes other than 1 and 2 are refused before the translation below, which would otherwise
	// turn something like 7 into a raw 1.
	if (!r->is_present() || !(r->inquiry & IIDC2INQ_CONTROL) || (code != 1 && code != 2))
		return false;
	return iidc2_setcontrol(r, code == 1 ? 0 : 1);
}

bool myIIDC2::getsupportarrayofexposuretimecontrol(unsigned int &mask)
{
	maplock l(m_lock);
	iidc2reg_aint32 *r = reg<iidc2reg_aint32>(IIDC2ID_ARRAY_OF_EXPOSURE_TIME);
	if (!r->is_present())
		return false;
	iidc2_updateregvalue_aint32(r, false);
	// The mask is built from the codes the getter and setter use: 0x3 is 1 and 2 together, 0x2 is
	// code 2 alone. In the 0x2 case those two methods return false, since they require the same
	// inquiry bit.
	mask = (r->inquiry & IIDC2INQ_CONTROL) ? 0x3 : 0x2;
	return true;
}

bool myIIDC2::set_abandonlines(const unsigned int *words, int count)
{
	maplock l(m_lock);
	// Must come before the cast: a count of -1 would become 4294967295 words. Zero is let through
	// to the write.
	if (count < 0)
		return false;
	return iidc2_setvaluearraylong(m_descriptors[IIDC2ID_ABANDON_QUADLETS], words, (unsigned int)count, -1);
}

// Rectangles

bool myIIDC2::getimagesize(unsigned int &offsetx, unsigned int &width, unsigned int &offsety, unsigned int &height)
{
	maplock l(m_lock);
	unsigned int v[4];
	// Reading into a local array keeps the caller's four variables unchanged when the read fails.
	if (!iidc2_getvaluerectangle(reg<iidc2reg_rect32>(IIDC2ID_IMAGE_SIZE), v[0], v[1], v[2], v[3]))
		return false;
	offsetx = v[0];
	width = v[1];
	offsety = v[2];
	// Reports the larger of the camera's height and the emulated one. With 16 in the camera and
	// m_bundleheight at 480 the result is 480; with m_bundleheight at 0 the camera's height
	// stands.
	height = v[3] < m_bundleheight ? m_bundleheight : v[3];
	return true;
}

bool myIIDC2::setimagesize(unsigned int offsetx, unsigned int width, unsigned int offsety, unsigned int height)
{
	maplock l(m_lock);
	iidc2reg_rect32 *r = reg<iidc2reg_rect32>(IIDC2ID_IMAGE_SIZE);
	// A camera with a fixed image size takes any request as done.
	if (!r->is_writable())
		return true;
	if (!m_linebundleemulation)
		return iidc2_setvaluerectangle(r, offsetx, width, offsety, height);
	// The camera delivers its largest height; the views see the emulated one.
	if (!iidc2_setvaluerectangle(r, offsetx, width, offsety, r->inq.value[9]))
		return false;
	// Stored only after the camera accepted the rectangle, so a failed write leaves the previous
	// emulated height in force. From here on getimagesize can report it.
	m_bundleheight = height;
	return true;
}

bool myIIDC2::getsupportimagesize(_RECTANGLE_INQ *inq)
{
	maplock l(m_lock);
	iidc2reg_rect32 *r = reg<iidc2reg_rect32>(IIDC2ID_IMAGE_SIZE);
	if (!inq || !r->is_present())
		return false;
	iidc2_updateregvalue_rect32(r, false);
	// The changes below go into a copy. r->inq must keep the camera's own value[9], because
	// setimagesize writes that as the height during emulation.
	_RECTANGLE_INQ q = r->inq;
	uint32_t *v = q.value;
	// A size that cannot change has no steps of its own.
	if (v[4] == v[2] && !(v[1] == v[4] && v[3] == v[4]))
		v[1] = v[3] = v[4];
	// Has to run before value[9] is replaced below, so that a fixed height is recognised by the
	// camera's own limits. For example, v[7] = v[9] = 16 with v[6] = v[8] = 4 ends with all four
	// at 16.
	if (v[9] == v[7] && !(v[6] == v[9] && v[8] == v[9]))
		v[6] = v[8] = v[9];
	// m_linebundleemulation is both the switch and a number: zero means off, and any other value
	// is reported as the largest height.
	if (m_linebundleemulation)
		v[9] = m_linebundleemulation;
	*inq = q;
	return true;
}

bool myIIDC2::setlinebundleheight(unsigned int height)
{
	maplock l(m_lock);
	iidc2reg_rect32 *r = reg<iidc2reg_rect32>(IIDC2ID_IMAGE_SIZE);
	// The height is written below straight to an offset from the register address, so the
	// descriptor has to be a writable plain rectangle first.
	if (!r->is_present() || !r->is_writable() || r->inquiry_kind() != IIDC2KIND_RECT32)
		return false;
	unsigned int v[4] = { 0, 0, 0, 0 };
	// The current height is read before anything is written; it serves as the divisor under
	// emulation and as the value to go back to otherwise.
	const bool known = iidc2_getvaluerectangle(r, v[0], v[1], v[2], v[3]);
	if (m_linebundleemulation) {
		m_bundleheight = height;
		// The number of camera frames that make up the emulated height, or 0 if it does not divide
		// evenly or the camera height is unknown. With a camera height of 16, 480 gives 30 and 481
		// gives 0. The v[3] != 0 test must stay ahead of the modulo to avoid dividing by zero.
		m_bundlecount = known && height != 0 && v[3] != 0 && height % v[3] == 0 ? height / v[3] : 0;
		return true;
	}
	// Writing the height is not enough; the call succeeds only if the image format is then applied
	// as well. If either step fails, the old height is put back and applied, and the result is
	// still false.
	if (iidc2_regwrite(r->address + 64, height, r->name, "HEIGHT", -1) && iidc2_applyimageformat())
		return true;
	// Without the old height there is nothing known to restore.
	if (known)
		iidc2_regwrite(r->address + 64, v[3], r->name, "HEIGHT", -1);
	iidc2_applyimageformat();
	return false;
}

bool myIIDC2::getactiveregionsofimagesize(unsigned int &offsetx, unsigned int &width, unsigned int &offsety, unsigned int &height)
{
	maplock l(m_lock);
	// Unlike getimagesize, this returns the height as read, without regard to m_bundleheight.
	return iidc2_getvaluerectangle(reg<iidc2reg_rect32>(IIDC2ID_ACTIVE_REGIONS_OF_IMAGE_SIZE), offsetx, width, offsety, height);
}

bool myIIDC2::getarrayofimagesize(_RECTANGLE_VALUE *rect, unsigned int index)
{
	maplock l(m_lock);
	return iidc2_getvaluerectangle(reg<iidc2reg_arect32>(IIDC2ID_ARRAY_OF_IMAGE_SIZE), rect, index);
}

bool myIIDC2::setarrayofimagesize(_RECTANGLE_VALUE *value, unsigned int count)
{
	maplock l(m_lock);
	if (!value || count == 0 || count >= 0x80000000u)
		return false;
	iidc2reg_arect32 *r = reg<iidc2reg_arect32>(IIDC2ID_ARRAY_OF_IMAGE_SIZE);
	// More rectangles than the camera's array holds: nothing is written.
	if (r->elementaddress && count > r->count)
		return false;
	// All elements are written first and the format is applied once after the loop, not per
	// element.
	for (unsigned int i = 0; i < count; i++) {
		if (iidc2_setvaluerectangle(r, value[i], i))
			continue;
		// With the first element refused, no earlier element was written, so there is nothing to
		// write again or apply.
		if (i == 0)
			return false;
		// The elements before the failed one again, last first.
		for (unsigned int k = i; k-- > 0;)
			iidc2_setvaluerectangle(r, value[k], k);
		iidc2_applyimageformat();
		return false;
	}
	if (iidc2_applyimageformat())
		return true;
	// The test runs before the decrement, so the unsigned counter stops cleanly: a count of 3
	// visits 2, 1, 0.
	for (unsigned int k = count; k-- > 0;)
		iidc2_setvaluerectangle(r, value[k], k);
	iidc2_applyimageformat();
	return false;
}

bool myIIDC2::getsupportarrayofimagesize(_RECTANGLE_INQ *inq, unsigned int)
{
	maplock l(m_lock);
	iidc2reg_arect32 *r = reg<iidc2reg_arect32>(IIDC2ID_ARRAY_OF_IMAGE_SIZE);
	if (!inq || !r->is_present())
		return false;
	// The unnamed index parameter is ignored: one set of limits is returned for whichever element
	// is asked about.
	iidc2_updateregvalue_arect32(r, false);
	*inq = r->inq;
	return true;
}

bool myIIDC2::getarrayofrealtimegaincorrection_region(_RECTANGLE_VALUE *rect, unsigned int index)
{
	maplock l(m_lock);
	return iidc2_getvaluerectangle(reg<iidc2reg_arect32>(IIDC2ID_ARRAY_OF_REAL_TIME_GAIN_CORRECTION_REGION), rect, index);
}

bool myIIDC2::setarrayofrealtimegaincorrection_region(_RECTANGLE_VALUE *rect, unsigned int index)
{
	maplock l(m_lock);
	if (!rect)
		return false;
	// The region is applied only if its write succeeded. False can therefore also mean that the
	// region was written but applying it failed.
	return iidc2_setvaluerectangle(reg<iidc2reg_arect32>(IIDC2ID_ARRAY_OF_REAL_TIME_GAIN_CORRECTION_REGION), *rect, index) &&
	       applyrealtimegaincorrection(1);
}

bool myIIDC2::getsupportarrayofrealtimegaincorrection_region(_RECTANGLE_INQ *inq, unsigned int)
{
	maplock l(m_lock);
	iidc2reg_arect32 *r = reg<iidc2reg_arect32>(IIDC2ID_ARRAY_OF_REAL_TIME_GAIN_CORRECTION_REGION);
	if (!inq || !r->is_present())
		return false;
	iidc2_updateregvalue_arect32(r, false);
	*inq = r->inq;
	return true;
}

// Strings

namespace {

// Register ids of the device texts.
const uint32_t devstrings[] = {
	IIDC2ID_DEVICE_VENDOR_NAME,
	IIDC2ID_DEVICE_MODEL_NAME,
	IIDC2ID_DEVICE_FIRMWARE_VERSION,
	IIDC2ID_DEVICE_ID,
	IIDC2ID_DEVICE_USER_ID,
	IIDC2ID_DEVICE_MODEL_SERIES_NAME,
	IIDC2ID_DEVICE_MODEL_NICK_NAME,
	IIDC2ID_DEVICE_FIRMWARE_INFORMATION,
	IIDC2ID_DEVICE_LIMTED_VERSION,
	IIDC2ID_MINIMUM_ZELO_VERSION,
	IIDC2ID_ORIGINAL_MODEL_NAME,
	IIDC2ID_SENSOR_INFO,
	0,
};

// The largest user area the map fills in one write: the camera gives the
// size, and the block must be allocated before it is written.
constexpr uint32_t USERAREA_MAXBYTES = 0x10000;

} // namespace

bool myIIDC2::get_dev_string(unsigned int *buffer, unsigned int size, unsigned int id)
{
	maplock l(m_lock);
	// The list ends at its 0 entry, so new ids belong before it and an id of 0 never matches. Only
	// listed ids reach the cast to iidc2reg_api8.
	for (const uint32_t *p = devstrings; *p; p++) {
		if (*p == id)
			return iidc2_getvaluestring(reg<iidc2reg_api8>(id), buffer, size);
	}
	return false;
}

bool myIIDC2::set_dev_string(unsigned int *buffer, unsigned int size, unsigned int id)
{
	maplock l(m_lock);
	// Of the ids get_dev_string accepts, this is the only one that can be written.
	if (id != IIDC2ID_DEVICE_LIMTED_VERSION)
		return false;
	return iidc2_setvaluestring(reg<iidc2reg_api8>(id), buffer, size);
}

bool myIIDC2::setuserareadata(unsigned int *data, unsigned int size)
{
	maplock l(m_lock);
	return iidc2_setvaluestring(reg<iidc2reg_api8>(IIDC2ID_WRITE_USER_AREA), data, size);
}

bool myIIDC2::resetuserareadata(unsigned int fill)
{
	maplock l(m_lock);
	iidc2reg_api8 *r = reg<iidc2reg_api8>(IIDC2ID_WRITE_USER_AREA);
	// The size limit bounds the allocation and also keeps the rounding below from overflowing.
	if (!r->is_present() || r->count > USERAREA_MAXBYTES)
		return false;
	// Whole words, so the block can be handed on as the words it is.
	const uint32_t words = (r->count + 3) / 4;
	// A count of 10 rounds up to 3 words, or 12 bytes, though only 10 bytes are passed to the
	// write. A count of 0 still allocates one word. The nothrow form makes the null check below
	// meaningful.
	unsigned int *block = new (std::nothrow) unsigned int[words ? words : 1];
	if (!block)
		return false;
	// Only the low byte of fill is used, repeated through the block: 0x1FF fills with 0xFF.
	memset(block, (int)(fill & 0xFF), (size_t)words * 4);
	// The result is held so that the block is freed on success and failure alike.
	const bool ok = iidc2_setvaluestring(r, block, r->count);
	delete[] block;
	return ok;
}

bool myIIDC2::setextractionwriteparam(unsigned int *data, unsigned int size, unsigned int startline, unsigned int linecount)
{
	maplock l(m_lock);
	// The data, start line and line count must all be in place before the 1 written to
	// IIDC2ID_EXTRACTION_WRITE_DATA starts the write. Any failure stops the sequence before that,
	// leaving the earlier registers as already set.
	if (!iidc2_setvaluestring(reg<iidc2reg_api8>(IIDC2ID_EXTRACTION_SET_DATA), data, size))
		return false;
	if (!num_set(IIDC2ID_EXTRACTION_START_LINE_INDEX, startline) || !num_set(IIDC2ID_EXTRACTION_WRITE_LINE_COUNT, linecount))
		return false;
	if (!iidc2_setvaluelong(m_descriptors[IIDC2ID_EXTRACTION_WRITE_DATA], 1, 15000))
		return false;
	unsigned int status = 0;
	// An accepted start is not yet success: the status must be readable and exactly 1.
	return getextractionwritestatus(status) && status == 1;
}

#undef ARRAY_RANGE
#undef ARRAY_SET
#undef ARRAY_GET
