/*
 * IIDC2 register map: the transfers over the grabber and their error
 * mapping, the typed value operations of each descriptor kind (with the
 * scaled-integer value model), CONTROL and the reset to the camera
 * default, the apply protocol, the selectors and the descriptor queries.
 */
#include "myIIDC2.h"

#include <math.h>

#include "grabbase3.h"

namespace {

// The grabber's failure codes are reduced to these in record_error: the read, write and refused
// codes pass through, an invalid address becomes the read or write code, and anything else becomes
// ERR_NOTIMPLEMENT.
constexpr int32_t ERR_READ = (int32_t)0x83001002;
constexpr int32_t ERR_WRITE = (int32_t)0x83001003;
constexpr int32_t ERR_INVALIDADDRESS = (int32_t)0x80000841;
constexpr int32_t ERR_REFUSED = (int32_t)0x83002000;
constexpr int32_t ERR_NOTIMPLEMENT = (int32_t)0x80000F02;

// Byte arrays travel as text: the kind code in the top byte of the flags.
constexpr int FLAGS_TEXT = (int)0x91000000;

// Offset of the one value word of the kinds that have one.
int value_offset(uint32_t kind)
{
	// Kinds without a single value word, such as INT32 or the arrays, give -1. Callers must test
	// for that before adding the offset to a register address.
	switch (kind) {
	case IIDC2KIND_PLAIN:
		return 12;
	case IIDC2KIND_BB32:
		return 16;
	case IIDC2KIND_ENUM:
		return 28;
	default:
		return -1;
	}
}

// A double as a signed 32-bit word, saturating at both ends.
int32_t saturate(double r)
{
	// Both limits are tested before the cast because converting an out-of-range double to int32_t
	// is undefined. NaN would pass both tests, so to_raw rejects it beforehand.
	if (r >= 2147483647.0)
		return INT32_MAX;
	if (r <= -2147483648.0)
		return INT32_MIN;
	return (int32_t)r;
}

// Raw register value of x. With the fraction flag the value is rounded up
// onto the camera's grid and clamped to its range; otherwise the scale is
// a whole number (1, or numerator = denominator) that reads multiply by,
// so writes divide by it.
bool to_raw(double x, double scale, uint32_t fraction, int32_t num, int32_t den, int32_t min, int32_t max, bool array, int32_t &raw)
{
	if (isnan(x))
		return false;
	if (!fraction) {
		// Truncates towards zero, so with scale 1 both 7.9 and 7.2 give 7 and -7.9 gives -7. The
		// descriptor's minimum and maximum are not applied on this path; the result is bounded by
		// the 32-bit range alone.
		raw = saturate(trunc(x / scale));
		return true;
	}
	// Lowered so that a value on the grid does not round up to the next
	// step through the error of the division.
	if (x > 0 && scale > 1e-10 && (array || scale != floor(scale)))
		x -= 1e-10;
	// With num 1, den 1000 and scale 0.001, 0.0105 becomes just under 10.5 and rounds up to 11,
	// while 0.010 becomes just under 10 and stays at 10. The product is formed in double, so it
	// cannot overflow an integer.
	double r = ceil(x * den / num);
	// The limits are raw register values, so the clamp has to come after the division onto the
	// grid and not before it.
	if (r < min)
		r = min;
	if (r > max)
		r = max;
	raw = saturate(r);
	return true;
}

// Turns the raw limits into caller units. The default is taken as already scaled and is forced
// into the range; without one the minimum stands in. Scale 0.5 with raw limits 2 and 10 and no
// default gives min 1, max 5, step 0.5 and default 1.
void range_of(double scale, int32_t minimum, int32_t maximum, double def, bool hasdefault, double &min, double &max, double &step, double &d)
{
	min = minimum * scale;
	max = maximum * scale;
	// A negative scale reverses the limits: scale -1 on raw 0 to 10 gives 0 and -10, which are
	// swapped to -10 and 0. The default must be clamped after this swap.
	if (max < min) {
		double t = min;
		min = max;
		max = t;
	}
	step = scale;
	d = hasdefault ? def : min;
	if (d < min)
		d = min;
	if (d > max)
		d = max;
}

} // namespace

// Transfers

void myIIDC2::record_error(int32_t r, bool write) const
{
	// Runs on failed transfers and is not called on success, so m_lasterror keeps the last failure
	// across later successful transfers. The write flag matters just for an invalid address, which
	// the grabber reports the same way in both directions.
	if (r == ERR_READ || r == ERR_WRITE || r == ERR_REFUSED)
		m_lasterror = r;
	else if (r == ERR_INVALIDADDRESS)
		m_lasterror = write ? ERR_WRITE : ERR_READ;
	else
		m_lasterror = ERR_NOTIMPLEMENT;
}

// The typed operations call this with m_lock already held, so the lock must allow the same thread
// to take it again. The two name arguments are not used here. Without a grabber the call fails and
// m_lasterror stays as it was.
bool myIIDC2::iidc2_regread(unsigned long address, unsigned int &value, const char *, const char *, int timeout) const
{
	maplock l(m_lock);
	if (!m_grabber)
		return false;
	// Reading into a local leaves the caller's value untouched when the transfer fails.
	uint32_t v = 0;
	int r = m_grabber->iidc2_getregister(address, &v, 4, timeout, 0);
	if (r < 0) {
		record_error(r, false);
		return false;
	}
	value = v;
	return true;
}

bool myIIDC2::iidc2_regwrite(unsigned long address, unsigned int value, const char *, const char *, int timeout)
{
	maplock l(m_lock);
	if (!m_grabber)
		return false;
	// The transfer takes the address of its data, so the value is copied into a 32-bit word whose
	// size matches the 4 bytes passed.
	uint32_t v = value;
	int r = m_grabber->iidc2_setregister(address, &v, 4, timeout, 0);
	if (r < 0) {
		record_error(r, true);
		return false;
	}
	return true;
}

bool myIIDC2::iidc2_regreadblock(unsigned long address, unsigned int *buffer, unsigned int bytes, const char *, const char *, int timeout, int flags) const
{
	maplock l(m_lock);
	if (!m_grabber)
		return false;
	// The size and flags go to the grabber as given, so the caller must have made sure that the
	// buffer holds that many bytes.
	int r = m_grabber->iidc2_getregister(address, buffer, bytes, timeout, flags);
	if (r < 0) {
		record_error(r, false);
		return false;
	}
	return true;
}

bool myIIDC2::iidc2_regwriteblock(unsigned long address, unsigned int *buffer, unsigned int bytes, const char *, const char *, int timeout, int flags)
{
	maplock l(m_lock);
	if (!m_grabber)
		return false;
	// Same contract as the block read, except that an invalid address is recorded as a write
	// error.
	int r = m_grabber->iidc2_setregister(address, buffer, bytes, timeout, flags);
	if (r < 0) {
		record_error(r, true);
		return false;
	}
	return true;
}

// Typed values

bool myIIDC2::iidc2_getvaluelong(iidc2reg *r, unsigned int &value) const
{
	maplock l(m_lock);
	if (!r || !r->is_present() || !r->is_readable())
		return false;
	// Serves the kinds with one unscaled value word. Others fail here before any transfer and need
	// the accessor for their own descriptor type.
	int off = value_offset(r->inquiry_kind());
	if (off < 0)
		return false;
	return iidc2_regread(r->address + off, value, r->name, "VALUE", -1);
}

bool myIIDC2::iidc2_setvaluelong(iidc2reg *r, unsigned int value, int timeout)
{
	maplock l(m_lock);
	if (!r || !r->is_present())
		return false;
	int off = value_offset(r->inquiry_kind());
	if (off < 0)
		return false;
	if (r->is_writable()) {
		if (!iidc2_regwrite(r->address + off, value, r->name, "VALUE", timeout))
			return false;
		// Writing a register with this flag can change the frame interval, exposure, readout and
		// blanking descriptors, so they are refreshed before the lock is released.
		if (r->flags & IIDC2FLAG_TIMING)
			iidc2_updatetiminginfo();
		return true;
	}
	// A fixed register takes the value it already holds.
	unsigned int current = 0;
	// Reached when the register is present but not writable. Nothing is written: if it holds 2,
	// setting 2 succeeds and setting 3 fails.
	if (!r->is_readable() || !iidc2_regread(r->address + off, current, r->name, "VALUE", -1))
		return false;
	return current == value;
}

bool myIIDC2::iidc2_getvalue(iidc2reg_int32 *r, double &value) const
{
	maplock l(m_lock);
	if (!r || !r->is_present() || !r->is_readable() || r->inquiry_kind() != IIDC2KIND_INT32)
		return false;
	unsigned int raw = 0;
	if (!iidc2_regread(r->address + 28, raw, r->name, "VALUE", -1))
		return false;
	// The register word is signed, so it must be cast before scaling: 0xFFFFFFFE with scale 0.5 is
	// -1.0, not a value above two billion.
	value = (int32_t)raw * r->scale;
	return true;
}

bool myIIDC2::iidc2_setvalue(iidc2reg_int32 *r, double value, int timeout)
{
	maplock l(m_lock);
	if (!r || !r->is_present() || !r->is_writable() || r->inquiry_kind() != IIDC2KIND_INT32)
		return false;
	int32_t raw;
	// The conversion may round or clamp, so a successful call does not mean that the exact value
	// was written. Reading the value back shows what the camera holds.
	if (!to_raw(value, r->scale, r->fraction, r->numerator, r->denominator, r->minimum, r->maximum, false, raw))
		return false;
	if (!iidc2_regwrite(r->address + 28, (unsigned int)raw, r->name, "VALUE", timeout))
		return false;
	if (r->flags & IIDC2FLAG_TIMING)
		iidc2_updatetiminginfo();
	return true;
}

bool myIIDC2::iidc2_getsupportrange(iidc2reg_int32 *r, double &min, double &max, double &step, double &def) const
{
	maplock l(m_lock);
	if (!r || !r->is_present() || r->inquiry_kind() != IIDC2KIND_INT32)
		return false;
	// Works from the cached descriptor without a camera transfer, so the register need not be
	// readable. The cached default counts only if the inquiry word has the CONTROLDEFAULT bit.
	range_of(r->scale, r->minimum, r->maximum, r->defaultvalue, (r->inquiry & IIDC2INQ_CONTROLDEFAULT) != 0, min, max, step, def);
	return true;
}

namespace {

// Elements of an array descriptor, both dimensions together: an element
// index from the caller is checked against it before any register of the
// element block is addressed, so that no index reaches past the array.
uint64_t element_count(const iidc2reg_aint32 *r)
{
	// Widened before multiplying, since 65536 by 65536 elements would wrap to 0 in 32 bits and
	// make the index check meaningless. The second count is ignored unless there are two
	// dimensions.
	return (uint64_t)r->counts[0] * (r->dimensions == 2 ? (uint64_t)r->counts[1] : 1u);
}

} // namespace

bool myIIDC2::iidc2_getvalue(iidc2reg_aint32 *r, double &value, unsigned int index) const
{
	maplock l(m_lock);
	// The index is flat over both dimensions. A zero elementaddress means there is no element
	// block to address, so it fails as well.
	if (!r || !r->is_present() || !r->is_readable() || r->inquiry_kind() != IIDC2KIND_AINT32 || !r->elementaddress ||
	    index >= element_count(r))
		return false;
	unsigned int raw = 0;
	// Elements are 32-bit words starting 16 bytes into the element block, so index 3 lies at
	// offset 28. The index is widened so that the multiplication cannot wrap.
	if (!iidc2_regread(r->elementaddress + 16 + 4 * (uint64_t)index, raw, r->name, "ELEMENT", -1))
		return false;
	value = (int32_t)raw * r->scale;
	return true;
}

bool myIIDC2::iidc2_setvalue(iidc2reg_aint32 *r, double value, unsigned int index)
{
	maplock l(m_lock);
	if (!r || !r->is_present() || !r->is_writable() || r->inquiry_kind() != IIDC2KIND_AINT32 || !r->elementaddress ||
	    index >= element_count(r))
		return false;
	int32_t raw;
	// The array argument is true here, so a positive value is lowered by 1e-10 even with a
	// whole-number scale. With the fraction flag and scale 1, 5.00000000005 gives 5 here, where
	// the scalar setter gives 6.
	if (!to_raw(value, r->scale, r->fraction, r->numerator, r->denominator, r->minimum, r->maximum, true, raw))
		return false;
	if (!iidc2_regwrite(r->elementaddress + 16 + 4 * (uint64_t)index, (unsigned int)raw, r->name, "ELEMENT", -1))
		return false;
	if (r->flags & IIDC2FLAG_TIMING)
		iidc2_updatetiminginfo();
	return true;
}

bool myIIDC2::iidc2_getsupportrange(iidc2reg_aint32 *r, double &min, double &max, double &step, double &def, unsigned int index) const
{
	maplock l(m_lock);
	if (!r || !r->is_present() || r->inquiry_kind() != IIDC2KIND_AINT32)
		return false;
	// Defaults are cached for the first indexes only; the others default
	// to the minimum.
	const bool cached = index < iidc2reg_aint32::DEFAULTS;
	// The limits and step are shared by the whole array; the index selects nothing but the
	// default.
	range_of(r->scale, r->minimum, r->maximum, cached ? r->defaultvalue[index] : 0,
		 cached && (r->inquiry & IIDC2INQ_CONTROLDEFAULT) != 0, min, max, step, def);
	return true;
}

bool myIIDC2::read_rectangle(iidc2reg_rect32 *r, unsigned int v[4]) const
{
	static const char *const fields[4] = { "OFFSETX", "WIDTH", "OFFSETY", "HEIGHT" };
	for (int i = 0; i < 4; i++) {
		// Four separate transfers, so the caller should hold m_lock across them to keep another
		// thread's write from mixing two rectangles. On failure v may be partly filled and must
		// not be used.
		if (!iidc2_regread(r->address + 52 + 4 * i, v[i], r->name, fields[i], -1))
			return false;
	}
	return true;
}

bool myIIDC2::iidc2_getvaluerectangle(iidc2reg_rect32 *r, unsigned int &offsetx, unsigned int &width, unsigned int &offsety, unsigned int &height) const
{
	maplock l(m_lock);
	if (!r || !r->is_present() || !r->is_readable() || r->inquiry_kind() != IIDC2KIND_RECT32)
		return false;
	unsigned int v[4];
	if (!read_rectangle(r, v))
		return false;
	// The outputs are assigned after all four reads have succeeded, so a failure never leaves the
	// caller with half a rectangle.
	offsetx = v[0];
	width = v[1];
	offsety = v[2];
	height = v[3];
	return true;
}

bool myIIDC2::iidc2_setvaluerectangle(iidc2reg_rect32 *r, unsigned int offsetx, unsigned int width, unsigned int offsety, unsigned int height)
{
	maplock l(m_lock);
	if (!r || !r->is_present() || !r->is_writable() || r->inquiry_kind() != IIDC2KIND_RECT32)
		return false;
	enum { X = 52, W = 56, Y = 60, H = 64 };
	unsigned int old[4] = { 0, 0, 0, 0 };
	// A register that cannot be read does not stop the write. It just means there is no old
	// rectangle for skipping, ordering or restoring.
	const bool known = iidc2_getvaluerectangle(r, old[0], old[1], old[2], old[3]);
	// An unchanged rectangle succeeds without a write and without applying the image format.
	if (known && old[0] == offsetx && old[1] == width && old[2] == offsety && old[3] == height)
		return true;

	// The order keeps offset plus size inside the sensor at every step:
	// moving towards the origin moves first, moving away resizes first.
	struct step {
		int offset;
		unsigned int value;
	} steps[4];
	int n = 0;
	// Adds at most two writes per axis, which is why four steps are enough. Going from offset 0,
	// size 2048 to offset 1024, size 1024 must write the size first, as the offset first would
	// reach 3072. The way back writes the offset first for the same reason.
	auto axis = [&](int posoff, int sizeoff, unsigned int pos, unsigned int size, unsigned int oldpos, unsigned int oldsize) {
		if (!known) {
			steps[n++] = { sizeoff, size };
			steps[n++] = { posoff, pos };
		} else if (pos < oldpos) {
			steps[n++] = { posoff, pos };
			if (size != oldsize)
				steps[n++] = { sizeoff, size };
		} else if (pos > oldpos) {
			if (size != oldsize)
				steps[n++] = { sizeoff, size };
			steps[n++] = { posoff, pos };
		} else if (size != oldsize)
			steps[n++] = { sizeoff, size };
	};
	// The axes are independent of each other: each compares its own old and new position to choose
	// its order.
	axis(X, W, offsetx, width, old[0], old[1]);
	axis(Y, H, offsety, height, old[2], old[3]);

	bool ok = true;
	// Stops at the first failed write, and the apply below is then skipped in favour of the
	// restore.
	for (int i = 0; i < n && ok; i++)
		ok = iidc2_regwrite(r->address + steps[i].offset, steps[i].value, r->name, "RECT", -1);
	if (ok && iidc2_applyimageformat())
		return true;
	// Back to the rectangle read at the start; without it nothing is known
	// to restore, and only the format is applied again.
	if (known) {
		// The results are ignored because the call fails in any case. The restore writes all four
		// words, since any number of the steps above may have reached the camera.
		iidc2_regwrite(r->address + Y, old[2], r->name, "OFFSETY", -1);
		iidc2_regwrite(r->address + H, old[3], r->name, "HEIGHT", -1);
		iidc2_regwrite(r->address + X, old[0], r->name, "OFFSETX", -1);
		iidc2_regwrite(r->address + W, old[1], r->name, "WIDTH", -1);
	}
	iidc2_applyimageformat();
	return false;
}

bool myIIDC2::iidc2_getvaluerectangle(iidc2reg_arect32 *r, _RECTANGLE_VALUE *value, unsigned int index) const
{
	maplock l(m_lock);
	if (!r || !value || !r->is_present() || !r->is_readable() || r->inquiry_kind() != IIDC2KIND_ARECT32 || !r->elementaddress ||
	    index >= r->count)
		return false;
	// Each rectangle takes 16 bytes from offset 40 of the element block, so index 2 starts at 72.
	// Its words are offset x, width, offset y and height, as in the setter below.
	const uint64_t f = r->elementaddress + 40 + 16 * (uint64_t)index;
	unsigned int v[4];
	for (int i = 0; i < 4; i++) {
		if (!iidc2_regread(f + 4 * i, v[i], r->name, "RECT", -1))
			return false;
	}
	*value = { v[0], v[1], v[2], v[3] };
	return true;
}

bool myIIDC2::iidc2_setvaluerectangle(iidc2reg_arect32 *r, _RECTANGLE_VALUE value, unsigned int index)
{
	maplock l(m_lock);
	if (!r || !r->is_present() || !r->is_writable() || r->inquiry_kind() != IIDC2KIND_ARECT32 || !r->elementaddress ||
	    index >= r->count)
		return false;
	const uint64_t f = r->elementaddress + 40 + 16 * (uint64_t)index;
	_RECTANGLE_VALUE old = { 0, 0, 0, 0 };
	// Known stays false when the old rectangle cannot be read. The writes still go ahead, but a
	// failure then cannot be undone.
	const bool known = iidc2_getvaluerectangle(r, &old, index);
	const struct {
		int offset;
		unsigned int value;
	} steps[4] = { { 4, value.width }, { 0, value.offsetx }, { 12, value.height }, { 8, value.offsety } };
	// All four words are written even if unchanged, sizes before offsets. Unlike the single
	// rectangle, no image format is applied here, so a caller that needs it must do so itself.
	for (const auto &s : steps) {
		if (iidc2_regwrite(f + s.offset, s.value, r->name, "RECT", -1))
			continue;
		if (known) {
			iidc2_regwrite(f + 8, old.offsety, r->name, "OFFSETY", -1);
			iidc2_regwrite(f + 12, old.height, r->name, "HEIGHT", -1);
			iidc2_regwrite(f + 0, old.offsetx, r->name, "OFFSETX", -1);
			iidc2_regwrite(f + 4, old.width, r->name, "WIDTH", -1);
		}
		return false;
	}
	return true;
}

bool myIIDC2::iidc2_getvaluestring(iidc2reg_api8 *r, unsigned int *buffer, unsigned int bytes) const
{
	maplock l(m_lock);
	// The buffer must have room for the whole text, because r->count bytes are read however large
	// the buffer is. No terminator is added.
	if (!r || !buffer || !r->is_present() || !r->is_readable() || r->inquiry_kind() != IIDC2KIND_API8 || !r->dataaddress ||
	    bytes < r->count)
		return false;
	return iidc2_regreadblock(r->dataaddress, buffer, r->count, r->name, "TEXT", -1, FLAGS_TEXT);
}

bool myIIDC2::iidc2_setvaluestring(iidc2reg_api8 *r, unsigned int *buffer, unsigned int bytes)
{
	maplock l(m_lock);
	// A text shorter than the register is accepted and just its bytes are sent; a longer one is
	// refused before any transfer.
	if (!r || !buffer || !r->is_present() || !r->is_writable() || r->inquiry_kind() != IIDC2KIND_API8 || !r->dataaddress ||
	    bytes > r->count)
		return false;
	if (!iidc2_regwriteblock(r->dataaddress, buffer, bytes, r->name, "TEXT", -1, FLAGS_TEXT))
		return false;
	if (r->flags & IIDC2FLAG_TIMING)
		iidc2_updatetiminginfo();
	return true;
}

bool myIIDC2::iidc2_setvaluearraylong(iidc2reg *r, const unsigned int *words, unsigned int count, int timeout)
{
	maplock l(m_lock);
	// Neither the kind nor the count is compared with the register, so the caller must know that
	// it has count words from offset 16 on. A count of zero succeeds without a write, even with
	// null words.
	if (!r || !r->is_present() || !r->is_writable() || (count && !words))
		return false;
	for (unsigned int k = 0; k < count; k++) {
		// A failure leaves the words already written in place and skips the timing refresh.
		if (!iidc2_regwrite(r->address + 16 + 4 * (uint64_t)k, words[k], r->name, "WORD", timeout))
			return false;
	}
	if (r->flags & IIDC2FLAG_TIMING)
		iidc2_updatetiminginfo();
	return true;
}

// CONTROL and commands

bool myIIDC2::iidc2_getcontrol(iidc2reg *r, unsigned int &value) const
{
	maplock l(m_lock);
	if (!r || !r->is_present())
		return false;
	unsigned int w = 0;
	if (!iidc2_regread(r->address + 8, w, r->name, "CONTROL", -1))
		return false;
	// Only the low byte is handed out, matching the mask used by iidc2_setcontrol.
	value = w & 0xFF;
	return true;
}

bool myIIDC2::iidc2_setcontrol(iidc2reg *r, unsigned int value)
{
	maplock l(m_lock);
	if (!r || !r->is_present())
		return false;
	if (!iidc2_regwrite(r->address + 8, value & 0xFF, r->name, "CONTROL", -1))
		return false;
	if (r->flags & IIDC2FLAG_TIMING)
		iidc2_updatetiminginfo();
	return true;
}

bool myIIDC2::iidc2_setcontroldefault(iidc2reg *r)
{
	maplock l(m_lock);
	// Needs the CONTROLDEFAULT inquiry bit; presence is checked by iidc2_setcontrol.
	if (!r || !(r->inquiry & IIDC2INQ_CONTROLDEFAULT))
		return false;
	if (!iidc2_setcontrol(r, 4))
		return false;
	unsigned int back = 0;
	// The value read back is not evaluated, but the read itself has to succeed before anything is
	// applied.
	if (!iidc2_getcontrol(r, back))
		return false;
	// The results of the follow-up steps do not affect the return value, which tells just that
	// CONTROL was written and read back.
	if (r->flags & IIDC2FLAG_APPLYIMAGEFORMAT)
		iidc2_applyimageformat();
	if (r->flags & IIDC2FLAG_APPLYLUT)
		applylutcontrol(1);
	// The refresh inside iidc2_setcontrol ran before the image format and LUT were applied, so the
	// timing registers are read again after them.
	if (r->flags & IIDC2FLAG_TIMING)
		iidc2_updatetiminginfo();
	if (r->flags & IIDC2FLAG_APPLYRTGC)
		applyrealtimegaincorrection(1);
	return true;
}

// The apply protocol of the command registers: 0 applied, 8 pending (write
// 1 and look again, once).
bool myIIDC2::apply_protocol(iidc2reg *r, int timeout, bool refreshinterval)
{
	if (!r || !r->is_present())
		return false;
	bool written = false;
	// In the usual case the first pass reads 8 and writes 1, and the second reads 0 and succeeds.
	// A register already at 0 succeeds without a write; any value other than 0 or 8 fails at once.
	for (int pass = 0; pass < 2; pass++) {
		unsigned int v = 0;
		if (!iidc2_getvaluelong(r, v))
			return false;
		if (v == 0) {
			// Applying the format can change the frame interval, so its cached descriptor is
			// refreshed, also when nothing was pending.
			if (refreshinterval)
				iidc2_updateregvalue_int32(reg<iidc2reg_int32>(IIDC2ID_ACQUISITION_FRAME_INTERVAL), false);
			return true;
		}
		if (v != 8 || !iidc2_setvaluelong(r, 1, timeout) || written)
			return false;
		written = true;
	}
	return false;
}

bool myIIDC2::iidc2_applyimageformat()
{
	maplock l(m_lock);
	return apply_protocol(m_descriptors[IIDC2ID_APPLY_IMAGE_FORMAT], -1, true);
}

bool myIIDC2::iidc2_updatetiminginfo()
{
	maplock l(m_lock);
	static const uint32_t ids[] = { IIDC2ID_ACQUISITION_FRAME_INTERVAL, IIDC2ID_EXPOSURE_TIME, IIDC2ID_SENSOR_READOUT_TIME,
		IIDC2ID_FRAME_BLANKING };
	// Results of the single refreshes are ignored and the method returns true, so callers cannot
	// use it to detect a failed read.
	for (uint32_t id : ids)
		iidc2_updateregvalue_int32(reg<iidc2reg_int32>(id), false);
	return true;
}

bool myIIDC2::is_enable_acquisition() const
{
	maplock l(m_lock);
	// Answers from the cached state without asking the camera.
	return m_acquisition == 8 || m_acquisition == 9 || m_acquisition == 10 || m_acquisition == 16;
}

// Selectors

bool myIIDC2::getnumberof_outputtrigerconnector(unsigned int &count)
{
	maplock l(m_lock);
	const iidc2reg_enum *s = reg<iidc2reg_enum>(IIDC2ID_IO_LINE_SELECTOR);
	if (!s->is_present())
		return false;
	if (!s->is_supported(1)) {
		m_connectorcount = 0;
		return false;
	}
	// Lines are counted from 1 without gaps and up to 3: support for 1 and 3 but not 2 gives 1.
	// The stored count is the limit for the two line selector methods below, so this has to run
	// before them.
	m_connectorcount = !s->is_supported(2) ? 1 : s->is_supported(3) ? 3 : 2;
	count = m_connectorcount;
	return true;
}

bool myIIDC2::iidc2_getoutputlineselector(unsigned int &line, unsigned int connector) const
{
	maplock l(m_lock);
	if (connector == 0xFFFFFFFF || connector + 1 > m_connectorcount)
		return false;
	line = connector + 1;
	return true;
}

bool myIIDC2::iidc2_setiolineselector(unsigned int line)
{
	maplock l(m_lock);
	if (line > m_connectorcount)
		return false;
	return iidc2_setvaluelong(m_descriptors[IIDC2ID_IO_LINE_SELECTOR], line, -1);
}

bool myIIDC2::iidc2_getnumberof_timerselector(unsigned int &count)
{
	maplock l(m_lock);
	const iidc2reg_enum *s = reg<iidc2reg_enum>(IIDC2ID_TIMER_SELECTOR);
	if (!s->is_present() || !s->is_supported(0))
		return false;
	// Timers count from 0, so the values tested are 0, 1 and 2, again without gaps. The result is
	// kept as the limit for iidc2_settimerselector.
	m_timercount = !s->is_supported(1) ? 1 : s->is_supported(2) ? 3 : 2;
	count = m_timercount;
	return true;
}

bool myIIDC2::iidc2_settimerselector(unsigned int timer)
{
	maplock l(m_lock);
	// The limit itself is refused here, unlike for lines, because timer numbers start at 0: with a
	// count of 3, the last one is 2.
	if (timer >= m_timercount)
		return false;
	return iidc2_setvaluelong(m_descriptors[IIDC2ID_TIMER_SELECTOR], timer, -1);
}

bool myIIDC2::iidc2_setsubunitselector(unsigned int unit)
{
	maplock l(m_lock);
	iidc2reg_enum *s = reg<iidc2reg_enum>(IIDC2ID_SUBUNIT_SELECTOR);
	if (unit >= 32 || !s->is_supported(unit))
		return false;
	return iidc2_setvaluelong(s, unit, -1);
}

// Descriptor queries

bool myIIDC2::is_support_devicereset_reconfigconnection() const
{
	maplock l(m_lock);
	const iidc2reg_enum *r = reg<iidc2reg_enum>(IIDC2ID_DEVICE_RESET);
	return r->is_present() && r->is_supported(127);
}

void myIIDC2::setup_linebundle_emulation(unsigned int height)
{
	maplock l(m_lock);
	// Just stores the height; nothing is sent to the camera here.
	m_linebundleemulation = height;
}

unsigned int myIIDC2::get_emulatedbundle_number() const
{
	maplock l(m_lock);
	return m_bundlecount;
}

bool myIIDC2::is_available_testpatternoption() const
{
	maplock l(m_lock);
	return m_descriptors[IIDC2ID_TEST_PATTERN_ADDITIONAL_PARAMETER]->is_present();
}

bool myIIDC2::is_support_zigzagcorrection() const
{
	maplock l(m_lock);
	return m_descriptors[IIDC2ID_ZIGZAG_CORRECTION]->is_present();
}

bool myIIDC2::is_support_highfullwellmode() const
{
	maplock l(m_lock);
	return m_descriptors[IIDC2ID_HIGH_FULL_WELL_MODE]->is_present();
}

bool myIIDC2::getframelineinterval(double &step) const
{
	maplock l(m_lock);
	// The scale is the interval of one raw count, taken from the cached descriptor.
	step = reg<iidc2reg_int32>(IIDC2ID_ACQUISITION_FRAME_INTERVAL)->scale;
	return true;
}

bool myIIDC2::getexposuretime_valuediv(unsigned int &denominator) const
{
	maplock l(m_lock);
	denominator = (unsigned int)reg<iidc2reg_int32>(IIDC2ID_EXPOSURE_TIME)->denominator;
	return true;
}

bool myIIDC2::exposuretime_toraw(double value, int32_t &raw) const
{
	maplock l(m_lock);
	const iidc2reg_int32 *r = reg<iidc2reg_int32>(IIDC2ID_EXPOSURE_TIME);
	if (!r || !r->is_present() || r->inquiry_kind() != IIDC2KIND_INT32)
		return false;
	// The same conversion as iidc2_setvalue makes for this register but without the write, so a
	// caller can learn the raw value beforehand. The two calls must keep passing the same
	// arguments.
	return to_raw(value, r->scale, r->fraction, r->numerator, r->denominator, r->minimum, r->maximum, false, raw);
}

bool myIIDC2::exposuretime_fromraw(int32_t raw, double &value) const
{
	maplock l(m_lock);
	const iidc2reg_int32 *r = reg<iidc2reg_int32>(IIDC2ID_EXPOSURE_TIME);
	if (!r || !r->is_present() || r->inquiry_kind() != IIDC2KIND_INT32)
		return false;
	// As a read of the register gives it.
	value = raw * r->scale;
	return true;
}

namespace {

bool first_count(const iidc2reg_aint32 *r, unsigned int &count)
{
	if (!r->is_present())
		return false;
	// Gives the first dimension only; arrays that may have two go through dimension_count.
	count = r->counts[0];
	return true;
}

bool dimension_count(const iidc2reg_aint32 *r, unsigned int &count, unsigned int dim)
{
	if (!r->is_present() || dim >= r->dimensions)
		return false;
	// Just two counts are looked up, so a descriptor that reports more dimensions gives 0 for the
	// further ones instead of reading past them.
	count = dim < 2 ? r->counts[dim] : 0;
	return true;
}

} // namespace

bool myIIDC2::getnumberofelements_arrayofexposuretime(unsigned int &count) const
{
	maplock l(m_lock);
	return first_count(reg<iidc2reg_aint32>(IIDC2ID_ARRAY_OF_EXPOSURE_TIME), count);
}

bool myIIDC2::getnumberofelements_arrayofblacklevel(unsigned int &count) const
{
	maplock l(m_lock);
	return first_count(reg<iidc2reg_aint32>(IIDC2ID_ARRAY_OF_BLACK_LEVEL), count);
}

bool myIIDC2::getnumberofdimension_arrayofgain(unsigned int &dimensions) const
{
	maplock l(m_lock);
	const iidc2reg_aint32 *r = reg<iidc2reg_aint32>(IIDC2ID_ARRAY_OF_GAIN);
	if (!r->is_present())
		return false;
	dimensions = r->dimensions;
	return true;
}

bool myIIDC2::getnumberofelements_arrayofgain(unsigned int &count, unsigned int dim) const
{
	maplock l(m_lock);
	return dimension_count(reg<iidc2reg_aint32>(IIDC2ID_ARRAY_OF_GAIN), count, dim);
}

bool myIIDC2::is_support_intensitylutmode() const
{
	maplock l(m_lock);
	return m_descriptors[IIDC2ID_LUT_ENABLE]->is_present();
}

bool myIIDC2::getnumberofelements_arrayoftriggerdelay(unsigned int &count) const
{
	maplock l(m_lock);
	return first_count(reg<iidc2reg_aint32>(IIDC2ID_ARRAY_OF_TRIGGER_DELAY), count);
}

bool myIIDC2::is_support_conversionfactor() const
{
	maplock l(m_lock);
	return m_descriptors[IIDC2ID_CONVERTION_COEFF]->is_present() && m_descriptors[IIDC2ID_CONVERTION_OFFSET]->is_present();
}

bool myIIDC2::is_support_conversionfactor2() const
{
	maplock l(m_lock);
	// Every one of the three registers must be present; the first conversion factor needs just its
	// coefficient and offset.
	return m_descriptors[IIDC2ID_CONVERTION_COEFF2]->is_present() && m_descriptors[IIDC2ID_CONVERTION_OFFSET2]->is_present() &&
	       m_descriptors[IIDC2ID_CONVERTION_BASE_ELECTRON]->is_present();
}

bool myIIDC2::is_support_zigzagsensorconfigufationselector() const
{
	maplock l(m_lock);
	return m_descriptors[IIDC2ID_ZIGZAG_SENSOR_CONFIGURATION_SELECTOR]->is_present();
}

bool myIIDC2::is_effective_readoutspeed() const
{
	maplock l(m_lock);
	return m_descriptors[IIDC2ID_READOUT_SPEED]->is_effective();
}

bool myIIDC2::is_horizontallinenumber_writable() const
{
	maplock l(m_lock);
	return m_descriptors[IIDC2ID_HORIZONTAL_LINE_NUMBER]->is_writable();
}

bool myIIDC2::is_horizontallinenumberoffset_readable() const
{
	maplock l(m_lock);
	return m_descriptors[IIDC2ID_HORIZONTAL_LINE_NUMBER_OFFSET]->is_readable();
}

bool myIIDC2::getsupportusergaintablenumber(unsigned int &mask)
{
	maplock l(m_lock);
	const iidc2reg_enum *r = reg<iidc2reg_enum>(IIDC2ID_USER_GAIN_TABLE_NUMBER);
	if (!r->is_present())
		return false;
	// Searches downwards for the highest supported number and sets all bits up to it: with 3 as
	// the highest the mask is (2 << 3) - 1 = 15, even if 1 or 2 is not supported.
	for (int v = 31; v >= 0; v--) {
		if (r->is_supported(v)) {
			mask = v == 31 ? 0xFFFFFFFFu : (2u << v) - 1;
			return true;
		}
	}
	return false;
}

bool myIIDC2::is_support_extractionmode() const
{
	maplock l(m_lock);
	return m_descriptors[IIDC2ID_EXTRACTION_MODE]->is_present();
}

bool myIIDC2::getnumberofdimension_arrayofmultilinesensortop(unsigned int &dimensions) const
{
	maplock l(m_lock);
	const iidc2reg_aint32 *r = reg<iidc2reg_aint32>(IIDC2ID_ARRAY_OF_MULTI_LINE_SENSOR_TOP);
	if (!r->is_present())
		return false;
	dimensions = r->dimensions;
	return true;
}

bool myIIDC2::getnumberofelements_arrayofmultilinesensortop(unsigned int &count, unsigned int dim) const
{
	maplock l(m_lock);
	return dimension_count(reg<iidc2reg_aint32>(IIDC2ID_ARRAY_OF_MULTI_LINE_SENSOR_TOP), count, dim);
}

bool myIIDC2::getnumberofdimension_arrayofmultilinesensorheight(unsigned int &dimensions) const
{
	maplock l(m_lock);
	const iidc2reg_aint32 *r = reg<iidc2reg_aint32>(IIDC2ID_ARRAY_OF_MULTI_LINE_SENSOR_HEIGHT);
	if (!r->is_present())
		return false;
	dimensions = r->dimensions;
	return true;
}

bool myIIDC2::set_acquisitionframeinterval_is_for_line(bool on)
{
	maplock l(m_lock);
	// The return value is the previous setting, not success, so a caller can put it back later.
	// The other option bits are left alone.
	const bool previous = (m_options & 2) != 0;
	if (on)
		m_options |= 2;
	else
		m_options &= ~2u;
	return previous;
}

bool myIIDC2::getnumberof_subunit(unsigned int &count) const
{
	maplock l(m_lock);
	const iidc2reg_enum *r = reg<iidc2reg_enum>(IIDC2ID_SUBUNIT_SELECTOR);
	if (!r->is_present())
		return false;
	unsigned int n = 0;
	// Counts the supported values among 0 to 3, gaps allowed: 0 and 2 give 2. The count is
	// therefore not proof that every lower unit number can be selected.
	for (uint32_t v = 0; v < 4; v++)
		n += r->is_supported(v) ? 1 : 0;
	if (n == 0)
		return false;
	count = n;
	return true;
}
