/*
 * Data blocks the device hands its view: regions (turned into a byte mask and
 * kept as rectangles per view), and the validation that look-up tables,
 * direct register I/O and auxiliary data pass before a family view does the
 * transfer; plus the display LUT of the old interface.
 */
#include "viewbase.h"

#include <stddef.h>
#include <string.h>

#include "property.h"
#include "zeloerr.h"

namespace {

enum {
	ID_NUMBEROFVIEW = 0x4201C0,
	ID_DETECTOR_HORZ = 0x420830,
	ID_DETECTOR_VERT = 0x420840,
	// Region types are single bits, tested against the capability word by supports_type.
	REGIONTYPE_MASK = 1,
	REGIONTYPE_RECT = 2,
	// One output byte for each 16-bit input value, 0 to 65535.
	LUTTABLE_BYTES = 65536,
};

/* The region block as the application lays it out (40 bytes). */
struct regionblock {
	ZELODATA_HDR hdr;
	int32_t reserved;
	int32_t type;
	void *data;
	int32_t datasize;
	int32_t reserved2;
};
// The block is read by casting the caller's memory, so size and offsets must match the
// application's layout. With data at 24, the header takes 16 bytes ahead of the two words.
static_assert(sizeof(regionblock) == 40, "region block layout");
static_assert(offsetof(regionblock, data) == 24, "region block layout");

/* The three blocks the validators read share their first words. */
struct typedblock {
	ZELODATA_HDR hdr;
	int32_t type;
	int32_t reserved;
	void *data;
	int32_t count;
	int32_t reserved2;
};
static_assert(sizeof(typedblock) == 40, "typed block layout");

// One shared bit within the low 24 is enough: capability 3 accepts type 2, while type 4 gives 0
// and is refused. Zero and negative types fail before the mask is applied.
int supports_type(uint32_t capability, int32_t type)
{
	return type > 0 && (capability & (uint32_t)type & 0xFFFFFF) != 0;
}

} // namespace

/*
 * Regions.
 */

int viewbase::status_gate_datablock(uint32_t capability)
{
	// Returns 1 when the transfer may go on. A busy or ready view refuses unless the capability
	// word carries the matching access attribute.
	int status = 0;
	getvalue_status(status, 0);
	if (status == ZELOCAP_STATUS_BUSY)
		return (capability & ZELODATA_ATTRIBUTE__ACCESSBUSY) ? 1 : (int)ZELOERR_BUSY;
	if (status == ZELOCAP_STATUS_READY)
		return (capability & ZELODATA_ATTRIBUTE__ACCESSREADY) ? 1 : (int)ZELOERR_NOTSTABLE;
	return 1;
}

int viewbase::devsetdata_region(void *rec, int bytes)
{
	const uint32_t capability = (uint32_t)getvalue_capability_region_type();
	// With no region capability at all, a missing or short block is answered as not supported
	// rather than as a bad parameter.
	if (rec == nullptr || bytes < (int)sizeof(regionblock))
		return capability == 0 ? (int)ZELOERR_NOTSUPPORT : (int)ZELOERR_INVALIDPARAM;
	const regionblock *block = (const regionblock *)rec;
	if (!supports_type(capability, block->type))
		return ZELOERR_NOTSUPPORT;
	if (block->data == nullptr)
		return ZELOERR_INVALIDVALUE;
	const bool hasview = (capability & ZELODATA_ATTRIBUTE__HASVIEW) != 0;
	// Bits 20 to 23 of the option word select the view, counted from 1: 0x00300000 selects view 3.
	// Zero addresses all views at once.
	const int selected = (int)(((uint32_t)block->hdr.option >> 20) & 0xF);
	if (selected != 0 && !hasview)
		return ZELOERR_INVALIDVIEW;

	// Regions are refused while busy or ready whatever access attributes the capability has, so
	// status_gate_datablock is not used here.
	int status = 0;
	getvalue_status(status, 0);
	if (status == ZELOCAP_STATUS_BUSY)
		return ZELOERR_BUSY;
	if (status == ZELOCAP_STATUS_READY)
		return ZELOERR_NOTSTABLE;

	// The view count stays 1 unless the capability has views and the property can be read with a
	// value of at least 1.
	int views = 1;
	if (hasview) {
		double v = 0;
		if (get_propertyvalue(ID_NUMBEROFVIEW, v, 0, 1) == 1 && v >= 1)
			views = (int)v;
	}
	// A view beyond the camera's would address memory past the mask.
	if (selected > views)
		return ZELOERR_INVALIDVIEW;
	// Made at the first region and kept until drop_regionmask. The parentheses zero the sets, so
	// each starts with null entries and a count of 0.
	if (m_regionsets == nullptr) {
		m_regionsets = new regionset[views]();
		m_regionsetcount = views;
		m_regionviews = views;
	}

	double w = 0, h = 0;
	int r = get_propertyvalue(ID_DETECTOR_HORZ, w, 0, 1);
	if (r < 0)
		return r;
	r = get_propertyvalue(ID_DETECTOR_VERT, h, 0, 1);
	if (r < 0)
		return r;
	const int width = (int)w, height = (int)h;
	if (width < 1 || height < 1)
		return ZELOERR_INVALIDVALUE;
	// Multiplied in 64 bits because the product can pass the int range: 65536 by 32768 is
	// 2147483648, one more than the limit, and is refused.
	const long long total = (long long)width * height;
	if (total > 0x7FFFFFFF)
		return ZELOERR_INVALIDVALUE;
	// The mask holds one byte per pixel, with the views stacked by height. A 2048 by 2048 detector
	// with 2 views gives n = 2097152 and a part height of 1024.
	const int n = hasview ? (int)(total / views) : (int)total;
	const int partheight = hasview ? height / views : height;

	if (block->type == REGIONTYPE_MASK) {
		// The application supplies the mask of one view, also when all views are addressed; the
		// same bytes are then copied to each.
		if (block->datasize != n)
			return ZELOERR_INVALIDVALUE;
		if (!hasview) {
			r = setdata_maskregion((unsigned char *)block->data, n);
			if (r < 0)
				return r;
			// The rectangles are cleared after the mask is accepted, so a refused mask leaves the
			// view's list as it was.
			clear_rectarray(0);
		} else {
			const size_t all = (size_t)n * (size_t)views;
			// Starts from the kept mask when its size still fits, so views not selected keep their
			// part. Otherwise their part stays zero.
			unsigned char *mask = new unsigned char[all]();
			if (m_regionmask != nullptr && (size_t)m_regionmaskbytes == all)
				memcpy(mask, m_regionmask, all);
			// View numbers start at 1 and mask parts at 0: with n = 100, view 2 fills bytes 100 to
			// 199.
			for (int v = 1; v <= views; v++)
				if (selected == 0 || selected == v)
					memcpy(mask + (size_t)(v - 1) * (size_t)n, block->data, (size_t)n);
			r = setdata_maskregion(mask, (int)all);
			delete[] mask;
			if (r < 0)
				return r;
			for (int v = 1; v <= views; v++)
				if (selected == 0 || selected == v)
					clear_rectarray(v - 1);
		}
	} else {
		// Rectangles reach the camera as a mask drawn here, so mask support is required too.
		if (!(capability & REGIONTYPE_MASK))
			return ZELOERR_NOTIMPLEMENT;
		if (block->datasize < 8)
			return ZELOERR_INVALIDPARAM;
		// Each rectangle takes 8 bytes. A remainder is ignored: 20 bytes give 2 rectangles.
		const int count = block->datasize / 8;
		const size_t all = (size_t)n * (size_t)views;
		unsigned char *mask = new unsigned char[all]();
		// When one view is selected, the other views' parts are carried over and its own part is
		// zeroed, so the new rectangles replace its old ones instead of adding to them.
		if (hasview && selected != 0 && m_regionmask != nullptr && (size_t)m_regionmaskbytes == all) {
			memcpy(mask, m_regionmask, all);
			memset(mask + (size_t)(selected - 1) * (size_t)n, 0, (size_t)n);
		}
		r = 1;
		// The first part that fails ends the loop through r; the mask is then freed and nothing is
		// handed on.
		for (int v = 1; v <= views && r >= 0; v++) {
			if (hasview && selected != 0 && selected != v)
				continue;
			unsigned char *part = mask + (size_t)(v - 1) * (size_t)n;
			r = make_regionmask_from_rect(part, width, partheight, block->data, count);
		}
		if (r < 0) {
			delete[] mask;
			return r;
		}
		r = setdata_maskregion(mask, (int)all);
		delete[] mask;
		if (r < 0)
			return r;
		if (!hasview) {
			set_rectarray(0, block->data, count);
		} else {
			for (int v = 1; v <= views; v++)
				if (selected == 0 || selected == v)
					set_rectarray(v - 1, block->data, count);
		}
	}

	// Reached after the mask and rectangles are both in place, so a refused block marks no update.
	m_groupupdate[0] |= 0x2000000;
	m_groupupdate[1] |= 0x2000000;
	return r;
}

int viewbase::is_set_regionmask()
{
	return m_regionmask != nullptr ? 1 : 0;
}

// Keeps a private copy of the mask. The copy is filled before the old mask is freed, so the
// pointer from get_regionmask may itself be passed in.
int viewbase::store_regionmask(const unsigned char *mask, int bytes)
{
	if (mask == nullptr || bytes < 1)
		return ZELOERR_INVALIDPARAM;
	unsigned char *copy = new unsigned char[bytes];
	memcpy(copy, mask, (size_t)bytes);
	delete[] m_regionmask;
	m_regionmask = copy;
	m_regionmaskbytes = bytes;
	return 1;
}

// The view keeps ownership: the pointer goes stale at the next store_regionmask or
// drop_regionmask.
const unsigned char *viewbase::get_regionmask(int &bytes) const
{
	bytes = m_regionmaskbytes;
	return m_regionmask;
}

// Frees each view's entries before the array that points to them. The next region then allocates
// the sets again with the view count of that time.
void viewbase::drop_regionmask()
{
	delete[] m_regionmask;
	m_regionmask = nullptr;
	m_regionmaskbytes = 0;
	for (int i = 0; i < m_regionsetcount; i++)
		delete[] m_regionsets[i].entries;
	delete[] m_regionsets;
	m_regionsets = nullptr;
	m_regionsetcount = 0;
	m_regionviews = 0;
}

// Takes a view index from 0, one less than the view number in the option word. An index outside
// the sets is ignored.
void viewbase::clear_rectarray(int view)
{
	if (view < 0 || view >= m_regionsetcount)
		return;
	delete[] m_regionsets[view].entries;
	m_regionsets[view].entries = nullptr;
	m_regionsets[view].count = 0;
}

// Returns the entry's position and points rect into the kept entry, so rect is stale once that
// view's list is cleared or replaced. On a bad index rect is null.
int viewbase::get_rectarray(int view, const int16_t *&rect, int index) const
{
	rect = nullptr;
	if (view < 0 || view >= m_regionsetcount || index < 0 || index >= m_regionsets[view].count)
		return ZELOERR_INVALIDPARAM;
	rect = m_regionsets[view].entries[index].rect;
	return m_regionsets[view].entries[index].position;
}

int viewbase::getcount_rectarray(int view) const
{
	if (view < 0 || view >= m_regionsetcount)
		return 0;
	return m_regionsets[view].count;
}

// Views without rectangles add nothing. Counts of 3, 0 and 1 give 48 + 0 + 32 = 80 bytes.
int viewbase::get_regionrect_bytes() const
{
	int bytes = 0;
	for (int i = 0; i < m_regionsetcount; i++)
		if (m_regionsets[i].count > 0)
			bytes += 24 + 8 * m_regionsets[i].count;
	return bytes;
}

/*
 * Validation of the blocks a family view carries out.
 */

int viewbase::devsetdata_lut(void *rec, int bytes)
{
	const uint32_t capability = (uint32_t)getvalue_capability_lut_type();
	// Tested before the block is looked at, so an unsupported feature is reported as such even for
	// a null block.
	if (capability == 0)
		return ZELOERR_NOTSUPPORT;
	if (rec == nullptr || bytes < (int)sizeof(ZELODATA_LUT))
		return ZELOERR_INVALIDPARAM;
	const ZELODATA_LUT *block = (const ZELODATA_LUT *)rec;
	if (!supports_type(capability, block->luttype))
		return ZELOERR_NOTSUPPORT;
	if (block->data == nullptr)
		return ZELOERR_INVALIDVALUE;
	// Success means that the block passed and the view's status allows the access; no data has
	// moved yet.
	return status_gate_datablock(capability);
}

int viewbase::devsetdata_directio(void *rec, int bytes)
{
	const uint32_t capability = (uint32_t)getvalue_capability_directio_type();
	if (capability == 0)
		return ZELOERR_NOTSUPPORT;
	if (rec == nullptr || bytes < (int)sizeof(ZELODATA_DIRECTIO))
		return ZELOERR_INVALIDPARAM;
	const ZELODATA_DIRECTIO *block = (const ZELODATA_DIRECTIO *)rec;
	if (!supports_type(capability, block->type))
		return ZELOERR_NOTSUPPORT;
	if (block->data == nullptr || block->datasize <= 0)
		return ZELOERR_INVALIDVALUE;
	// The unit is what matters here; the two sizes are fetched but not checked. A unit of 0 or
	// less is refused because the next test divides by it.
	int a = 0, b = 0, unit = 0;
	if (getvalue_capability_directio_size(a, b, unit) <= 0 || unit <= 0)
		return ZELOERR_NOTSUPPORT;
	// Size and offset must both be whole units: with a unit of 4, offset 8 passes and a size of 6
	// is refused.
	if (block->datasize % unit != 0 || block->offset % (uint32_t)unit != 0)
		return ZELOERR_INVALIDVALUE;
	return status_gate_datablock(capability);
}

int viewbase::devgetdata_directio(void *rec, int bytes)
{
	// Reading obeys the same rules as writing. The qualified name runs the checks above even where
	// a derived view overrides the write.
	return viewbase::devsetdata_directio(rec, bytes);
}

int viewbase::devgetdata_auxdata(void *rec, int bytes)
{
	const uint32_t capability = (uint32_t)getvalue_capability_auxdata_type();
	if (capability == 0)
		return ZELOERR_NOTSUPPORT;
	if (rec == nullptr || bytes < (int)sizeof(ZELODATA_AUXDATA))
		return ZELOERR_INVALIDPARAM;
	const ZELODATA_AUXDATA *block = (const ZELODATA_AUXDATA *)rec;
	if (!supports_type(capability, block->type))
		return ZELOERR_NOTSUPPORT;
	if (block->data == nullptr || block->count < 1)
		return ZELOERR_INVALIDVALUE;
	return status_gate_datablock(capability);
}

/*
 * Display LUT of the old interface: built lazily after a range change.
 */

const unsigned char *viewbase::get_luttable()
{
	// The table is allocated once and marked for reload, so the first call also fills it. Later
	// range changes refill the same buffer.
	if (m_luttable == nullptr) {
		m_luttable = new unsigned char[LUTTABLE_BYTES];
		m_lutreload = 1;
	}
	if (m_lutreload) {
		m_lutreload = 0;
		/* The ramp runs over the whole input range, which may reach past
		 * the table on either side: only the entries that exist are
		 * written, each with the value the range gives it. */
		const long long inlow = m_lutinput_min, inhigh = m_lutinput_max;
		const int outlow = m_lutoutput_min, outhigh = m_lutoutput_max;
		for (long long i = 0; i < LUTTABLE_BYTES; i++) {
			int v;
			// The upper bound is tested first. The ramp is then reached with inlow <= i < inhigh,
			// so the divisor cannot be zero, even for an empty range. Input 0 to 4096 with output
			// 0 to 255 gives 127 at i = 2048.
			if (i >= inhigh)
				v = outhigh;
			else if (i < inlow)
				v = outlow;
			else
				v = (int)(outlow + (long long)(outhigh - outlow) * (i - inlow) / (inhigh - inlow));
			m_luttable[i] = (unsigned char)v;
		}
	}
	return m_luttable;
}
