// grabiidcusb's format, trigger and property registers: the video mode from
// binning, scan speed and sensor mode (register 0x604), colour coding and
// data types, the sub-array, frame and footer sizes, frame bundling, the
// trigger kinds of register 0x830 and their polarity, the software trigger
// capability, the shutter and temperature feature controls, and the timing
// values behind the register pointer 0x73C. While a capture runs the cached
// getters answer their last value, so that property reads do not come
// between the bulk-read thread's transfers.
#include "grabiidcusb.h"

#include <string.h>

#include "qMisc.h"

namespace {

// Turns the module's format, trigger and feature values into camera register words and back, with
// the last known values kept in m_var. Many format registers lie in a block that belongs to the
// current video mode; current_block finds its base, so choosing a mode through
// _set_formatscanbinning comes before work on colour coding or sub-array. Writes into a block are
// followed by set_value_setting, which has the camera check them, and the caches take the new
// values after that check. Setters mostly read the current value first and leave the register
// alone when nothing changes. on_start_capture and on_abort_capture switch m_var.capturing, which
// decides whether several getters may use their cache.
constexpr int32_t ERR_NOSUCHFEATURE = (int32_t)0x80000803;

// The trigger kinds and the register 0x830 word of each (without the
// polarity bit); the table ends with kind 0.
struct triggerword
{
	int32_t kind;
	uint32_t word;
};

// Bit 25 switches the trigger on, bits 21 to 23 are the source and bits 16 to 19 the mode.
// 0x82EF0102 has source 7, mode 15 and 0x102 in the low 12 bits, which iidc_getfgtrigger turns
// back into 0x800000.
const triggerword triggerwords[] = {
	{ 1, 0x80000001u },
	{ 32, 0x82000001u },
	{ 256, 0x82010001u },
	{ 128, 0x820E0000u },
	{ 16, 0x820F0001u },
	{ 2048, 0x820F0102u },
	{ 0x200000, 0x82E00001u },
	{ 0x100000, 0x82EF0001u },
	{ 0x800000, 0x82EF0102u },
	{ 0, 0 },
};

// Copies the bits of the register word into a float, as a pointer cast would break the aliasing
// rules. 0x3F800000 gives 1.0.
float word_float(uint32_t w)
{
	float f;
	memcpy(&f, &w, 4);
	return f;
}

int clamp_int(int v, int lo, int hi)
{
	return v < lo ? lo : v > hi ? hi : v;
}

} // namespace

// Gives the register block of the current mode, or 0 when the mode is unknown. Some callers ignore
// the result and call it for its side effect of filling m_var.currentmode.
uint32_t grabiidcusb::current_block()
{
	// Not yet read: the camera's current video mode register tells.
	if (m_var.currentmode < 0 && m_modelkind != 0) {
		// The mode number is in the top three bits, so 0x60000000 is mode 3; the word 0x01000000
		// is mode 8. After a failed read the mode stays negative and the next call tries again.
		uint32_t v = 0;
		if (iidc_regread(0x604, v) >= 0)
			m_var.currentmode = v == 0x01000000u ? 8 : (int32_t)(v >> 29);
	}
	const int i = m_var.currentmode;
	if (i < 0 || i >= MAXMODES)
		return 0;
	return m_vmode[i].csrbase;
}

int grabiidcusb::read_block_word(uint32_t offset, uint32_t &value)
{
	const uint32_t block = current_block();
	if (!block)
		return graberr::invalidparam;
	return iidc_regread(block + offset, value);
}

int grabiidcusb::set_value_setting(uint32_t block)
{
	if (!block)
		return graberr::unreach;
	// Bit 30 asks the camera to check the values written into the block. The same register then
	// reports the outcome, with bits 23 and 22 as the error flags.
	int r = iidc_regwrite(block + 0x7C, 0x40000000u);
	if (r < 0)
		return r;
	uint32_t v = 0;
	r = iidc_regread(block + 0x7C, v);
	if (r < 0)
		return r;
	return (v & 0x00C00000u) ? graberr::invalidparam : r;
}

// Video modes

int grabiidcusb::_find_iidcVMode(int binning, int scanspeed, int sensormode)
{
	// Readout, scan speed and binning must match together, and the first such row gives the mode
	// number. Mode 0 is a real mode, so no match is -1.
	for (int i = 0; i <= m_vmodecount && i < MAXMODES; i++) {
		const IIDCVMODE &m = m_vmode[i];
		if (m.readout == sensormode && m.scanspeed == scanspeed && m.binning == binning)
			return i;
	}
	return -1;
}

int grabiidcusb::_set_formatscanbinning(int binning, int scanspeed, int sensormode)
{
	current_block();
	// Sensor mode 0x8000 is looked up under the readout value 1.
	const int mode = _find_iidcVMode(binning, scanspeed, sensormode == 0x8000 ? 1 : sensormode);
	if (mode < 0)
		return graberr::invalidparam;
	if (mode == m_var.currentmode)
		return 1;
	uint32_t word;
	// The reverse of the decoding in current_block. Mode 8 does not fit into three bits and has a
	// word of its own; higher numbers cannot be written.
	if (mode <= 7)
		word = (uint32_t)mode << 29;
	else if (mode == 8)
		word = 0x01000000u;
	else
		return graberr::invalidargument;
	const int r = iidc_regwrite(0x604, word);
	if (r < 0)
		return r;
	// The mode is stored first, because iidc_setframebundlemode works on the block that
	// current_block derives from it. The cached sub-array belongs to the old block and is dropped.
	m_var.currentmode = mode;
	m_var.subarrayvalid = 0;
	iidc_setframebundlemode(1);
	return 1;
}

int grabiidcusb::iidc_setbinning(int value)
{
	const int r = _set_formatscanbinning(value, m_scanspeed, m_sensormode);
	// m_binning is derived from the mode now in force, not copied from the value asked for.
	if (r >= 0 && m_var.currentmode >= 0)
		m_binning = binning_of(m_var.currentmode, m_binningsteps);
	return r;
}

int grabiidcusb::iidc_setscanspeed(int value)
{
	const int r = _set_formatscanbinning(m_binning, value, m_sensormode);
	if (r >= 0)
		grabiidc::iidc_setscanspeed(value);
	return r;
}

int grabiidcusb::iidc_setcapturemode(int value)
{
	// These two need the row with binning 1 and readout 0x2000. If the camera cannot be put into
	// it, the capture mode stays as it was.
	if (value == 6 || value == 7) {
		const int r = _set_formatscanbinning(1, m_scanspeed, 0x2000);
		if (r < 0)
			return r;
	}
	// The stored number differs from the value passed in: 6 and 7 become 3 and 4, the two modes in
	// which on_start_capture sends the held-back register write.
	switch (value) {
	case 2:
		m_var.capturemode = 1;
		break;
	case 3:
		m_var.capturemode = 2;
		break;
	case 6:
		m_var.capturemode = 3;
		break;
	case 7:
		m_var.capturemode = 4;
		break;
	default:
		m_var.capturemode = 0;
		break;
	}
	return 1;
}

int grabiidcusb::iidc_setsensormode(int value)
{
	if (m_modelkind == 25) {
		if (value != 0x20000 && value != 0x10000)
			return graberr::invalidargument;
		const int r = _set_formatscanbinning(m_binning, m_scanspeed, value);
		if (r < 0)
			return r;
	} else if (m_modelkind == 20) {
		int r;
		if (value == 0x4000)
			r = _set_formatscanbinning(1, 1, 0x4000);
		else
			r = _set_formatscanbinning(m_binning, m_scanspeed, is_capturemode_vxqfocus() ? 0x2000 : 1);
		if (r < 0)
			return r;
		// The new mode's block may hold another coding. Setting the cache to -1 forces a register
		// read, and that getter refills the cache, so the local result is not needed.
		m_var.colorcoding = -1;
		int coding = 0;
		iidc_getcolorcoding(coding);
	}
	return grabiidc::iidc_setsensormode(value);
}

int grabiidcusb::iidc_getsupportbinning(int &value)
{
	if (is_sensormode_vxqmacro()) {
		value = 1;
		return 1;
	}
	return grabiidc::iidc_getsupportbinning(value);
}

int grabiidcusb::iidc_getbinning(int &value)
{
	current_block();
	const int i = m_var.currentmode;
	if (i < 0 || i >= MAXMODES)
		return graberr::unreach;
	value = m_vmode[i].binning;
	return 1;
}

// Colour and data

int grabiidcusb::iidc_getsupportdatatype(int &value)
{
	current_block();
	const int i = m_var.currentmode;
	if (i < 0 || i >= MAXMODES)
		return graberr::unreach;
	// A data type given in the mode table wins over the register.
	if (m_vmode[i].datatype) {
		value = m_vmode[i].datatype;
		return 1;
	}
	uint32_t v = 0;
	if (read_block_word(0x14, v) < 0)
		return ERR_FAILREADCAMERA;
	// Counted from the top, register bit n becomes 1 << n, where n is also the number of a colour
	// coding (0, 2, 4, 5, 6 or 11). 0x88000000 has bits 0 and 4 from the top and gives 0x11.
	int t = 0;
	t |= (v & (1u << 31)) ? 1 : 0;
	t |= (v & (1u << 29)) ? 4 : 0;
	t |= (v & (1u << 27)) ? 0x10 : 0;
	t |= (v & (1u << 26)) ? 0x20 : 0;
	t |= (v & (1u << 25)) ? 0x40 : 0;
	t |= (v & (1u << 20)) ? 0x800 : 0;
	if (!t)
		return graberr::notimplement;
	value = t;
	return 1;
}

int grabiidcusb::iidc_getcolorcoding(int &value)
{
	const int32_t cached = m_var.colorcoding.load();
	if (m_var.capturing.load() && cached >= 0) {
		value = cached;
		return 1;
	}
	uint32_t v = 0;
	const int r = read_block_word(0x10, v);
	if (r < 0)
		return r;
	int c;
	// The coding is the top byte of the word: 0x05000000 is coding 5.
	switch (v) {
	case 0:
		c = 0;
		break;
	case 0x02000000u:
		c = 2;
		break;
	case 0x04000000u:
		c = 4;
		break;
	case 0x05000000u:
		c = 5;
		break;
	case 0x06000000u:
		c = 6;
		break;
	case 0x0B000000u:
		c = 11;
		break;
	default:
		// An unlisted word counts as success but leaves value and the cache untouched, so the
		// callers here preset their variable.
		return 1;
	}
	m_var.colorcoding = c;
	value = c;
	return 1;
}

int grabiidcusb::iidc_setcolorcoding(int value)
{
	// The preset -1 keeps an unlisted register word from being taken for one of the codings.
	int current = -1;
	if (iidc_getcolorcoding(current) >= 0 && current == value)
		return 1;
	uint32_t word;
	switch (value) {
	case 2:
		word = 0x02000000u;
		break;
	case 4:
		word = 0x04000000u;
		break;
	case 5:
		word = 0x05000000u;
		break;
	case 6:
		word = 0x06000000u;
		break;
	case 11:
		word = 0x0B000000u;
		break;
	default:
		word = 0;
		break;
	}
	const uint32_t block = current_block();
	if (!block)
		return graberr::invalidparam;
	int r = iidc_regwrite(block + 0x10, word);
	if (r < 0)
		return r;
	// The cache takes the new coding once the camera has accepted it; after a refusal it keeps the
	// old one.
	r = set_value_setting(block);
	if (r >= 0)
		m_var.colorcoding = value;
	return r;
}

int grabiidcusb::iidc_getcolortype(int &value)
{
	int c = 0;
	const int r = iidc_getcolorcoding(c);
	if (r < 0)
		return r;
	// Codings 4 and 6 are colour type 2, coding 2 is type 5, and the others count as type 1.
	value = (c == 4 || c == 6) ? 2 : c == 2 ? 5 : 1;
	return 1;
}

int grabiidcusb::iidc_setcolortype(int)
{
	return graberr::unreach;
}

int grabiidcusb::iidc_getsupportcolortype(int &value)
{
	int c = 0;
	value = 1;
	if ((m_modelkind == 20 || m_modelkind == 23) && iidc_getcolorcoding(c) >= 0) {
		// Colour type t is bit t - 1 of the mask: type 2 adds 2 and type 5 adds 16, beside type 1,
		// which is set above.
		if (c == 4 || c == 6)
			value |= 2;
		else if (c == 2)
			value |= 16;
	}
	return 1;
}

int grabiidcusb::iidc_getbitsperchannel(int &value)
{
	// The cache serves during a capture and needs a positive value; otherwise the base getter is
	// asked and its answer kept.
	const int32_t cached = m_var.bitsperchannel.load();
	if (m_var.capturing.load() && cached > 0) {
		value = cached;
		return 1;
	}
	const int r = grabiidc::iidc_getbitsperchannel(value);
	if (r >= 0)
		m_var.bitsperchannel = value;
	return r;
}

int grabiidcusb::iidc_setbitsperchannel(int value)
{
	const int r = grabiidc::iidc_setbitsperchannel(value);
	if (r >= 0)
		m_var.bitsperchannel = value;
	return r;
}

int grabiidcusb::iidc_getsupportbitsperchannel(int &value)
{
	return grabiidc::iidc_getsupportbitsperchannel(value);
}

// Sub-array

int grabiidcusb::iidc_getsubarrayinfo(int binning, int &hmax, int &vmax, int &hposunit, int &vposunit, int &hunit,
				      int &vunit)
{
	// Filled in the order of the output parameters: the largest size, the position units, then the
	// size units, horizontal before vertical.
	int v[6];
	if (m_sensormode == 0x8000) {
		uint32_t size = 0, pos = 0, unit = 0;
		if (iidc_regread(0x3110, size) < 0 || iidc_regread(0x311C, pos) < 0 || iidc_regread(0x3118, unit) < 0)
			return graberr::invalidparam;
		v[0] = (int)(size >> 16);
		v[1] = (int)(size & 0xFFFF);
		v[4] = (int)(unit >> 16);
		v[5] = (int)(unit & 0xFFFF);
		// A zero half in the position unit word means that the size unit applies. A size unit word
		// of 0x00040002 with a position word of 0 gives 4 and 2 for both.
		v[2] = (pos >> 16) ? (int)(pos >> 16) : v[4];
		v[3] = (pos & 0xFFFF) ? (int)(pos & 0xFFFF) : v[5];
		// Sizes and units are scaled down together: at binning 2 a width of 2048 becomes 1024 and
		// a unit of 8 becomes 4.
		if (binning >= 2) {
			for (int &x : v)
				x /= binning;
		}
	} else {
		current_block();
		// A binning of 0 or less means the current mode. Another binning is looked up in the
		// table, so its limits can be asked for without switching the camera.
		const int mode = (binning <= 0 || binning == m_binning) ? m_var.currentmode
									: _find_iidcVMode(binning, m_scanspeed, m_sensormode);
		if (mode < 0 || mode >= MAXMODES)
			return graberr::invalidparam;
		const IIDCVMODE &m = m_vmode[mode];
		// A table row with a size is answered without reading the camera. A row without one needs
		// its block address, since the same six values are then read from there.
		if (m.maxwidth > 0 && m.maxheight > 0) {
			v[0] = m.maxwidth;
			v[1] = m.maxheight;
			v[2] = m.hposunit;
			v[3] = m.vposunit;
			v[4] = m.hunit;
			v[5] = m.vunit;
		} else {
			if (!m.csrbase)
				return graberr::unreach;
			uint32_t size = 0, pos = 0, unit = 0;
			if (iidc_regread(m.csrbase + 0x0, size) < 0 || iidc_regread(m.csrbase + 0x4C, pos) < 0 ||
			    iidc_regread(m.csrbase + 0x4, unit) < 0)
				return graberr::invalidparam;
			v[0] = (int)(size >> 16);
			v[1] = (int)(size & 0xFFFF);
			v[4] = (int)(unit >> 16);
			v[5] = (int)(unit & 0xFFFF);
			v[2] = (pos >> 16) ? (int)(pos >> 16) : v[4];
			v[3] = (pos & 0xFFFF) ? (int)(pos & 0xFFFF) : v[5];
		}
	}
	hmax = v[0];
	vmax = v[1];
	hposunit = v[2];
	vposunit = v[3];
	hunit = v[4];
	vunit = v[5];
	return 1;
}

int grabiidcusb::iidc_getsubarray(int &hpos, int &vpos, int &width, int &height)
{
	if (m_var.capturing.load() && m_var.subarrayvalid) {
		hpos = m_var.subarray[0];
		vpos = m_var.subarray[1];
		width = m_var.subarray[2];
		height = m_var.subarray[3];
		return 1;
	}
	const uint32_t block = current_block();
	if (!block)
		return graberr::invalidparam;
	uint32_t pos = 0, size = 0;
	int r = iidc_regread(block + 0x8, pos);
	if (r < 0)
		return r;
	r = iidc_regread(block + 0xC, size);
	if (r < 0)
		return r;
	// Horizontal values are in the upper half and vertical ones in the lower: a position word of
	// 0x00100020 is column 16, row 32.
	hpos = (int)(pos >> 16);
	vpos = (int)(pos & 0xFFFF);
	width = (int)(size >> 16);
	height = (int)(size & 0xFFFF);
	m_var.subarray[0] = hpos;
	m_var.subarray[1] = vpos;
	m_var.subarray[2] = width;
	m_var.subarray[3] = height;
	m_var.subarrayvalid = 1;
	return 1;
}

int grabiidcusb::iidc_setsubarray(int hpos, int vpos, int width, int height)
{
	const uint32_t block = current_block();
	// Four negative values, or sensor mode 0x8000, leave position and size as they are and just
	// have the camera check its block again.
	if (m_sensormode == 0x8000 || (hpos < 0 && vpos < 0 && width < 0 && height < 0))
		return set_value_setting(block);
	int h = 0, v = 0, w = 0, ht = 0;
	const int read = iidc_getsubarray(h, v, w, ht);
	if (read >= 0 && h == hpos && v == vpos && w == width && ht == height)
		return 1;
	if (!block)
		return graberr::invalidparam;
	const int wp = iidc_regwrite(block + 0x8, ((uint32_t)hpos << 16) | ((uint32_t)vpos & 0xFFFF));
	const int ws = iidc_regwrite(block + 0xC, ((uint32_t)width << 16) | ((uint32_t)height & 0xFFFF));
	// Position and size are both written before the one check, so a window that moves and resizes
	// at once is judged as a whole.
	const int r = set_value_setting(block);
	if (read < 0 && wp < 0)
		return wp;
	if (read < 0 && ws < 0)
		return ws;
	if (r >= 0) {
		m_var.subarray[0] = hpos;
		m_var.subarray[1] = vpos;
		m_var.subarray[2] = width;
		m_var.subarray[3] = height;
		m_var.subarrayvalid = 1;
	}
	return r;
}

// Sizes

int grabiidcusb::iidc_getdataframebytes(int &value)
{
	if (m_var.capturing.load() && m_var.dataframebytes > 0) {
		value = m_var.dataframebytes;
		return 1;
	}
	const int r = grabiidc::iidc_getdataframebytes(value);
	if (r >= 0)
		m_var.dataframebytes = value;
	return r;
}

int grabiidcusb::iidc_getfooterbytes(int &value)
{
	if (m_nofooter) {
		value = 0;
		return 1;
	}
	// A negative count means not read yet. Once read it is kept, capture or not.
	if (m_var.footerbytes >= 0) {
		value = m_var.footerbytes;
		return 1;
	}
	uint32_t v = 0;
	// A missing or failing footer register reads as no footer with success. That 0 is not cached,
	// so the next call tries again.
	if (!m_reg_footer.readable() || iidc_regread(m_reg_footer.address, v) < 0) {
		value = 0;
		return 1;
	}
	m_var.footerbytes = (int32_t)(v & 0xFFFF);
	value = m_var.footerbytes;
	return 1;
}

int grabiidcusb::iidc_getdatatotalbytes(int &value)
{
	int data = 0, footer = 0;
	if (iidc_getdataframebytes(data) < 0 || iidc_getfooterbytes(footer) < 0)
		return ERR_FAILREADCAMERA;
	// The preset 1 stands if the mode cannot be read, which gives the size of a single frame.
	int mode = 1;
	iidc_getframebundlemode(mode);
	const int64_t bundle = mode == 1 ? 1 : (m_var.framebundlenumber > 0 ? m_var.framebundlenumber : 1);
	// The footer is counted for each bundled frame: 1000 bytes of data, a footer of 24 and 3
	// frames give 3072. The 64-bit product lets the range test below catch an overflow.
	const int64_t total = ((int64_t)data + footer) * bundle;
	if (total <= 0 || total > INT32_MAX)
		return ERR_FAILREADCAMERA;
	value = (int)total;
	return 1;
}

// Frame bundling

int grabiidcusb::iidc_getsupportframebundlemode(int &)
{
	return graberr::unreach;
}

int grabiidcusb::iidc_getframebundlemode(int &value)
{
	// A cached mode of 0 means not known yet, so it is read even during a capture.
	if (m_var.capturing.load() && m_var.framebundlemode) {
		value = m_var.framebundlemode;
		return 1;
	}
	uint32_t v = 0;
	const int r = iidc_regread(0x3054, v);
	if (r < 0)
		return r;
	// The low half is the number of frames, and it also tells the mode: 0 or 1 is mode 1 (single
	// frames), while 8 is mode 2 with 8 frames.
	m_var.framebundlemode = (v & 0xFFFF) < 2 ? 1 : 2;
	if (m_var.framebundlemode == 2)
		m_var.framebundlenumber = (int32_t)(v & 0xFFFF);
	value = m_var.framebundlemode;
	return 1;
}

int grabiidcusb::iidc_setframebundlemode(int value)
{
	int number = 1;
	if (value != 1) {
		double mn = 0, mx = 0, st = 0, df = 0;
		const int r = iidc_getpropertyattr_framebundle(mn, mx, st, df);
		if (r < 0)
			return r;
		// The number kept by iidc_setpropertyvalue_framebundle may lie outside the range, so it is
		// limited here before it reaches the camera.
		number = clamp_int(m_var.framebundlerequested, (int)mn, (int)mx);
	}
	int r = iidc_regwrite(0x3054, (uint32_t)number);
	if (r < 0)
		return r;
	const uint32_t block = current_block();
	if (block) {
		r = set_value_setting(block);
		if (r < 0)
			return r;
	}
	// Mode and number are stored after the write and the check have succeeded, so a refused change
	// leaves the old pair in place.
	m_var.framebundlemode = value == 1 ? 1 : 2;
	m_var.framebundlenumber = number;
	return 1;
}

int grabiidcusb::get_recommended_numberof_frames()
{
	// Models other than 17 and 19 report their recommendation in the upper half of the register;
	// for those two it is worked out below from the sub-array. A result of 0 means that there is
	// none.
	if (m_modelkind != 17 && m_modelkind != 19) {
		uint32_t v = 0;
		if (iidc_regread(0x3054, v) < 0)
			return 0;
		return (int)(v >> 16);
	}
	int hmax = 0, vmax = 0, hpu = 0, vpu = 0, hunit = 0, vunit = 0;
	if (iidc_getsubarrayinfo(m_binning, hmax, vmax, hpu, vpu, hunit, vunit) < 0)
		return 0;
	int top = 0, height = 0, width = 0;
	if (m_var.subarrayvalid) {
		top = m_var.subarray[1];
		width = m_var.subarray[2];
		height = m_var.subarray[3];
	} else {
		int h = 0;
		if (iidc_getsubarraysize(m_binning, width, height) < 0)
			return 0;
		(void)h;
	}
	int band;
	if (m_sensormode == 0x8000) {
		band = height;
	} else {
		// The band is centred on the middle row and reaches as far as the farther edge of the
		// sub-array. Of 2048 rows, top 896 and height 256 give 128 on both sides and a band of
		// 256; top 1000 gives 24 above and 232 below, so 464.
		const int middle = vmax / 2;
		const int above = top < middle ? middle - top : 0;
		const int bottom = top + height;
		const int below = bottom > middle ? bottom - middle : 0;
		band = 2 * (above > below ? above : below);
	}
	if (band <= 0)
		return 0;
	// Counts how often the band fits into the full height: 2048 / 256 is 8, and 2048 / 464 is 4.
	// The test above keeps a zero band out of the division.
	int n = vmax / band;
	if (m_modelkind == 17 || m_scanspeed > 1) {
		// The horizontal factor applies unless binning is 1 and the width exceeds one unit. A
		// largest width of 2048 with a unit of 512 turns 8 frames into 32.
		if (!(m_binning == 1 && hunit < width) && hunit > 0)
			n *= hmax / hunit;
	}
	return n;
}

int grabiidcusb::iidc_getpropertyattr_framebundle(double &min, double &max, double &step, double &def)
{
	// The range is worked out once and then answered from m_var, without register reads.
	if (m_var.framebundlerangevalid) {
		min = m_var.framebundlerange[0];
		max = m_var.framebundlerange[1];
		step = m_var.framebundlerange[2];
		def = m_var.framebundlerange[3];
		return 1;
	}
	uint32_t v = 0;
	const int r = iidc_regread(0x3050, v);
	if (r < 0)
		return r;
	if (!(v & 0x80000000u))
		return graberr::notsupport;
	const int most = (int)(v & 0xFFFF);
	if (most < 2)
		return graberr::invalidargument;
	// A recommendation of 0, which also stands for a failed read, is lifted to 2, the smallest
	// bundle.
	const int recommended = clamp_int(get_recommended_numberof_frames(), 2, most);
	min = 2;
	def = recommended;
	// The upper end is the recommendation, not the camera's own limit: 8 out of 100 gives 2 to 8
	// with step 1. If just 2 is possible the step is 0.
	max = recommended;
	step = min < max ? 1 : 0;
	m_var.framebundlerange[0] = min;
	m_var.framebundlerange[1] = max;
	m_var.framebundlerange[2] = step;
	m_var.framebundlerange[3] = def;
	m_var.framebundlerangevalid = 1;
	return 1;
}

int grabiidcusb::iidc_getpropertyvalue_framebundle(double &value)
{
	int mode = 1;
	iidc_getframebundlemode(mode);
	// Without bundling, or during a capture, the answer is the requested number limited to the
	// range. The limits are asked for through m_var where possible; if there is no range, the
	// number is given as it is.
	if (m_var.capturing.load() || mode == 1) {
		double mn = 0, mx = 0, st = 0, df = 0;
		if (iidc_getpropertyattr_framebundle(mn, mx, st, df) >= 0)
			value = clamp_int(m_var.framebundlerequested, (int)mn, (int)mx);
		else
			value = m_var.framebundlerequested;
		return 1;
	}
	uint32_t v = 0;
	const int r = iidc_regread(0x3054, v);
	if (r < 0)
		return r;
	m_var.framebundlenumber = (int32_t)(v & 0xFFFF);
	value = m_var.framebundlenumber;
	return 1;
}

int grabiidcusb::iidc_setpropertyvalue_framebundle(double value)
{
	int mode = 1;
	iidc_getframebundlemode(mode);
	const int x = (int)value;
	// Without bundling the number is just remembered. Writing it to 0x3054 would switch bundling
	// on, as that register holds mode and number in one; iidc_setframebundlemode uses it later.
	if (mode == 1) {
		m_var.framebundlerequested = x;
		return 1;
	}
	int r = iidc_regwrite(0x3054, (uint32_t)x);
	if (r < 0)
		return r;
	const uint32_t block = current_block();
	if (block) {
		r = set_value_setting(block);
		if (r < 0)
			return r;
	}
	m_var.framebundlerequested = x;
	m_var.framebundlenumber = x;
	return 1;
}

// Trigger

int grabiidcusb::iidc_getcapability(int &flags)
{
	uint32_t v = 0;
	const int r = iidc_regread(0x530, v);
	if (r < 0)
		return r;
	// A changed capability word makes the cached trigger kind and polarity doubtful. Zero marks
	// them unknown, so the next getter reads register 0x830.
	if (v != m_var.capability) {
		m_var.triggerkind = 0;
		m_var.triggerpolarity = 0;
		m_var.capability = v;
	}
	// Without the presence bit 31 there is no trigger to set, which leaves kind 1 alone.
	if (!(v & 0x80000000u)) {
		flags = 1;
		return 1;
	}
	// The mask uses the trigger kinds themselves as bits, and adds 4 and 8 for the polarities.
	// iidc_getsupportfgtrigger and iidc_getsupporttrigpol split the two apart.
	int f = 0;
	m_capsofttrigger = 0;
	if (v & (1u << 26))
		f |= 1;
	if (v & (1u << 15))
		f |= 0x20;
	if (v & (1u << 14))
		f |= 0x100;
	if (v & (1u << 1))
		f |= 0x80;
	if (v & (1u << 0)) {
		f |= m_triggerextension ? 0x800810 : 0x10;
		if (v & (1u << 16)) {
			f |= 0x200000;
			if (m_triggerextension)
				f |= 0x100000;
			// Set wherever 0x200000 is reported, in both branches, so the two agree.
			m_capsofttrigger = 1;
		}
	} else if (v & (1u << 16)) {
		f |= 0x200000;
		m_capsofttrigger = 1;
	}
	// Both polarities need one of the kinds within 0x1FF0. The word 0x86008000 gives 1 and 0x20,
	// and bit 25 then adds 0xC, making 0x2D; with kind 1 alone it would add 4.
	if (v & (1u << 25))
		f |= (f & 0x1FF0) ? 0xC : 4;
	flags = f ? f : 1;
	return 1;
}

int grabiidcusb::iidc_getsupportfgtrigger(int &value)
{
	int f = 0;
	const int r = iidc_getcapability(f);
	if (r < 0)
		return r;
	value = f & ~0xC;
	return 1;
}

int grabiidcusb::iidc_getsupporttrigpol(int &value)
{
	int f = 0;
	const int r = iidc_getcapability(f);
	if (r < 0)
		return r;
	// The answer is a mask too: 1 for polarity 1, 2 for polarity 2 and 3 for both.
	if ((f & 0xC) == 0xC)
		value = 3;
	else if (f & 4)
		value = 2;
	else if (f & 8)
		value = 1;
	else
		return graberr::notsupport;
	return 1;
}

int grabiidcusb::iidc_getfgtrigger(int &value)
{
	const int cached = m_var.triggerkind;
	// Kinds 16 and 0x100000 are read again from the camera like an unknown kind; other cached
	// kinds are answered directly.
	if (cached != 0 && cached != 16 && cached != 0x100000) {
		value = cached;
		return 1;
	}
	uint32_t v = 0;
	const int r = iidc_regread(0x830, v);
	if (r < 0) {
		value = 0;
		return r;
	}
	int kind;
	const uint32_t source = (v >> 21) & 7, mode = (v >> 16) & 0xF;
	// With bit 25 clear the trigger is off, whatever the rest of the word says. Otherwise a source
	// other than 0 selects the 0x100000 to 0x800000 group, and source 0 is told by the mode:
	// 0x820E0000 has mode 14 and is kind 128.
	if (!(v & (1u << 25)))
		kind = 1;
	else if (source != 0)
		kind = mode != 0 ? ((v & 0xFFF) == 0x102 ? 0x800000 : 0x100000) : 0x200000;
	else
		kind = mode == 1 ? 256 : mode == 14 ? 128 : mode == 15 ? 16 : 32;
	m_var.triggerkind = kind;
	value = kind;
	return 1;
}

int grabiidcusb::iidc_setfgtrigger(int value)
{
	grabiidc::iidc_setfgtrigger(value);
	int current = 0;
	if (iidc_getfgtrigger(current) >= 0 && current == value)
		return 1;
	const triggerword *t = triggerwords;
	// The search stops at the closing kind 0, so a kind outside the table is refused before
	// anything is written to register 0x830.
	while (t->kind && t->kind != value)
		t++;
	if (!t->kind)
		return graberr::notsupport;
	// The word replaces the whole register, so the polarity bit has to be put back in; an unknown
	// polarity is written like polarity 2.
	uint32_t word = t->word | (m_var.triggerpolarity == 1 ? 0x01000000u : 0);
	// Kind 128 carries the number of trigger times in its low 12 bits: 5 gives 0x820E0005.
	if (value == 128)
		word |= (uint32_t)m_triggertimescurrent & 0xFFF;
	const int r = iidc_regwrite(0x830, word);
	if (r < 0)
		return r;
	m_var.triggerkind = value;
	return 1;
}

int grabiidcusb::iidc_gettrigpol(int &value)
{
	if (m_var.triggerpolarity) {
		value = m_var.triggerpolarity;
		return 1;
	}
	uint32_t v = 0;
	const int r = iidc_regread(0x830, v);
	if (r < 0)
		return r;
	m_var.triggerpolarity = (v & 0x01000000u) ? 1 : 2;
	value = m_var.triggerpolarity;
	return 1;
}

int grabiidcusb::iidc_settrigpol(int value)
{
	int current = 0;
	if (iidc_gettrigpol(current) >= 0 && current == value)
		return 1;
	if (value != 1 && value != 2)
		return graberr::invalidargument;
	uint32_t v = 0;
	int r = iidc_regread(0x830, v);
	if (r < 0)
		return r;
	// Changes bit 24 in the word just read, so the trigger kind and the trigger times in the same
	// register survive.
	v = value == 1 ? (v | 0x01000000u) : (v & ~0x01000000u);
	r = iidc_regwrite(0x830, v);
	if (r < 0)
		return r;
	m_var.triggerpolarity = value;
	return 1;
}

int grabiidcusb::iidc_setpropertyvalue_triggertimes(double value)
{
	const int x = (int)value;
	if (x == m_triggertimescurrent)
		return 1;
	if (value < m_triggertimes[0] || value > m_triggertimes[1])
		return graberr::invalidparam;
	// The low 12 bits mean trigger times for kind 128. With another kind the number is just
	// remembered, and iidc_setfgtrigger writes it when 128 is chosen.
	int kind = 0;
	if (iidc_getfgtrigger(kind) >= 0 && kind == 128) {
		uint32_t v = 0;
		int r = iidc_regread(0x830, v);
		if (r < 0)
			return r;
		r = iidc_regwrite(0x830, (v & ~0xFFFu) | ((uint32_t)x & 0xFFF));
		if (r < 0)
			return r;
	}
	m_triggertimescurrent = x;
	return 1;
}

int grabiidcusb::iidc_getpropertyvalue_triggertimes(double &value)
{
	const int r = grabiidc::iidc_getpropertyvalue_triggertimes(value);
	// A count of 0 is reported as 1, and the remembered number follows it so that getter and
	// setter agree.
	if (r >= 0 && value == 0) {
		value = 1;
		m_triggertimescurrent = 1;
	}
	return r;
}

int grabiidcusb::iidc_getpropertyattr_triggermultiframe_count(double &min, double &max, double &step, double &def)
{
	uint32_t v = 0;
	const int r = iidc_regread(0x30B0, v);
	if (r < 0)
		return r;
	if (!(v & 0x80000000u))
		return graberr::notsupport;
	min = 1;
	max = (double)(v & 0xFFFF);
	step = 1;
	def = 1;
	return 1;
}

int grabiidcusb::iidc_getpropertyvalue_triggermultiframe_count(double &value)
{
	uint32_t v = 0;
	const int r = iidc_regread(0x30B4, v);
	if (r < 0)
		return r;
	value = (double)(v & 0xFFFF);
	return 1;
}

int grabiidcusb::iidc_setpropertyvalue_triggermultiframe_count(double value)
{
	uint32_t v = 0;
	const int r = iidc_regread(0x30B4, v);
	if (r < 0)
		return r;
	// The value goes through a signed 64-bit integer, since converting a negative double straight
	// to unsigned is undefined. The low half is compared and replaced, while the upper half is
	// written back as read.
	const uint32_t x = (uint32_t)(int64_t)value & 0xFFFF;
	if ((v & 0xFFFF) == x)
		return 1;
	return iidc_regwrite(0x30B4, (v & 0xFFFF0000u) | x);
}

int grabiidcusb::iidc_setacquirenumber(int value)
{
	if (!m_reg_devbufready.writable())
		return ERR_NOTWRITABLE;
	// Stays 0 unless sequence mode is off, frames are not bundled, the current-buffer register is
	// readable and value lies within 1 to the number of device buffers.
	uint32_t n = 0;
	int bundle = 1;
	iidc_getframebundlemode(bundle);
	int buffers = 0;
	if (!m_var.sequencemode && bundle == 1 && m_reg_devbufcurrent.readable() &&
	    iidc_getdevicebuffernumber(buffers) >= 0 && value > 0 && value <= buffers)
		n = m_var.framebundlenumber >= 2 ? (uint32_t)value * (uint32_t)m_var.framebundlenumber : (uint32_t)value;
	const int r = iidc_regwrite(m_reg_devbufready.address, n);
	// If the number cannot be written, 0 is tried instead, and the result of that second write is
	// what the caller gets.
	if (r < 0)
		return iidc_regwrite(m_reg_devbufready.address, 0);
	return 1;
}

// The shutter, temperature and mechanical shutter controls. The mechanical
// shutter is the optical filter feature and reads as the shutter does: off
// is open, on in auto mode is automatic, on in manual mode is closed.

namespace {

// The features whose flags this grabber serves, with their inquiry and
// control registers.
const struct featurerow {
	int id;
	uint32_t inquiry, control;
} flagfeatures[] = {
	{ grabiidc::FEATURE_SHUTTER, 0x51C, 0x81C },
	{ grabiidc::FEATURE_TEMPERATURE, 0x52C, 0x82C },
	{ grabiidc::FEATURE_OPTICALFILTER, 0x58C, 0x88C },
	{ 0, 0, 0 },
};

// The inquiry and control registers of a served feature, or false.
bool featureregisters(int id, uint32_t &inquiry, uint32_t &control)
{
	for (const featurerow *f = flagfeatures; f->id != 0; f++) {
		if (f->id == id) {
			inquiry = f->inquiry;
			control = f->control;
			return true;
		}
	}
	return false;
}

} // namespace

int grabiidcusb::iidc_getfeatureinq(int id, uint32_t &value)
{
	uint32_t inquiry = 0, control = 0;
	if (!featureregisters(id, inquiry, control))
		return ERR_NOSUCHFEATURE;
	return iidc_regread(inquiry, value);
}

int grabiidcusb::iidc_getfeatureflags(int id, int &flags)
{
	uint32_t inquiry = 0, control = 0;
	if (!featureregisters(id, inquiry, control))
		return ERR_NOSUCHFEATURE;
	uint32_t v = 0;
	const int r = iidc_regread(control, v);
	if (r < 0)
		return r;
	// Bit 25 is the on bit. Off is a flag of its own, and bit 24 is then not looked at.
	if (!(v & (1u << 25))) {
		flags = 0x2000000;
		return 1;
	}
	// Bit 24 is the automatic mode, but for the temperature.
	const bool bit24 = (v & (1u << 24)) != 0;
	// The same word 0x83000000 gives 0x1000001 for the shutter and 0x1000002 for the temperature.
	flags = 0x1000000 + (id != FEATURE_TEMPERATURE ? (bit24 ? 1 : 2) : (bit24 ? 2 : 1));
	return 1;
}

int grabiidcusb::iidc_setfeatureflags(int id, int flags)
{
	uint32_t inquiry = 0, control = 0;
	if (!featureregisters(id, inquiry, control))
		return ERR_NOSUCHFEATURE;
	int current = 0;
	if (iidc_getfeatureflags(id, current) >= 0 && current == flags)
		return 1;
	uint32_t inq = 0;
	int r = iidc_getfeatureinq(id, inq);
	if (r < 0)
		return r;
	// Bit 26 of the inquiry word says that the feature can be switched on and off; without it no
	// change is tried.
	if (!(inq & (1u << 26)))
		return graberr::notsupport;
	uint32_t v = 0;
	r = iidc_regread(control, v);
	if (r < 0)
		return r;
	// Switching off clears the on bit and leaves the mode bit as it is. The branch after it
	// mirrors iidc_getfeatureflags, with bit 24 reversed for the temperature, so that flags read
	// back as they were set.
	if (flags & 0x2000000)
		v &= ~(1u << 25);
	else if ((id != FEATURE_TEMPERATURE && (flags & 1)) || (id == FEATURE_TEMPERATURE && !(flags & 1)))
		v |= (1u << 25) | (1u << 24);
	else
		v = (v | (1u << 25)) & ~(1u << 24);
	return iidc_regwrite(control, v);
}

int grabiidcusb::iidc_getsupportsensorcooler(int &value)
{
	if (m_coolerkind == 0) {
		value = 0;
		return 1;
	}
	// The mask is built in steps that depend on each other: 0x100 and 0x400 from the temperature
	// feature decide below which status bits are added, so the status register comes last.
	int bits = 0;
	int f = 0;
	double mn = 0, mx = 0, st = 0, df = 0;
	if (grabiidc::iidc_getfeatureinfo(FEATURE_TEMPERATURE, f, mn, mx, st, df) >= 0) {
		if ((f & 0x10002) == 0x10002)
			bits |= 1;
		if (f & 0x20000) {
			bits |= (f & 2) ? 0x310 : 0x110;
			if (f & 1)
				bits |= 0x400;
		}
	}
	if (grabiidc::iidc_getfeatureinfo(FEATURE_TARGETTEMPERATURE, f, mn, mx, st, df) >= 0 &&
	    (f & 0x10002) == 0x10002 && m_targettemperature)
		bits |= mn != mx ? 6 : 4;
	if (m_reg_tempstatus.readable()) {
		uint32_t v = 0;
		const int r = iidc_regread(m_reg_tempstatus.address, v);
		if (r < 0)
			return r;
		const bool k1719 = m_modelkind == 17 || m_modelkind == 19;
		if ((v & 0x80000000u) && !k1719)
			bits |= 0x20;
		if (v & 0x40000000u) {
			// With 0x100 already set, 0x2000 joins 0x80; with 0x400 set, 0x10000 joins 0xC000 on
			// the next line.
			bits |= (bits & 0x100) ? 0x2080 : 0x80;
			bits |= (bits & 0x400) ? 0x1C000 : 0xC000;
		}
		bits |= 0x1000000;
		// Bit 0 of the status takes 0x20 away again, even if bit 31 has just added it.
		if (v & 1)
			bits &= ~0x20;
		else if (k1719 && !m_fanflag)
			bits &= ~0x10;
	}
	value = bits;
	return 1;
}

// Timing behind the register pointer 0x73C

uint32_t grabiidcusb::iidc_getcsraddress(uint32_t offset)
{
	uint32_t v = 0;
	if (iidc_regread(offset, v) < 0)
		return 0;
	// The register holds an offset counted in 4-byte words: 0x100 stands for address 0x400. A
	// failed read gives 0, which the callers take as no block.
	return v * 4;
}

int grabiidcusb::iidc_getpropertyvalue_timing_readouttime(double &value)
{
	const uint32_t block = iidc_getcsraddress(0x73C);
	if (!block)
		return ERR_FAILREADCAMERA;
	uint32_t w = 0;
	const int r = iidc_regread(block + 4, w);
	if (r < 0)
		return r;
	const double rate = word_float(w);
	// Written as a negation so that a NaN from the register is refused along with zero and
	// negative rates. A rate of 100 gives a readout time of 0.01.
	if (!(rate > 0))
		return ERR_FAILREADCAMERA;
	double v = 1.0 / rate;
	if (m_round100ns)
		qMisc::round_100nsec(v);
	value = v;
	return 1;
}

int grabiidcusb::iidc_getpropertyvalue_internalframerate(double &value)
{
	const uint32_t block = iidc_getcsraddress(0x73C);
	if (!block)
		return ERR_FAILREADCAMERA;
	uint32_t w = 0;
	const int r = iidc_regread(block + 8, w);
	if (r < 0)
		return r;
	double v = word_float(w);
	if (m_round100ns)
		qMisc::round_100nsec(v);
	value = v;
	return 1;
}

int grabiidcusb::iidc_getpropertyvalue_internal_frameinterval(double &value)
{
	double rate = 0;
	const int r = iidc_getpropertyvalue_internalframerate(rate);
	if (r < 0)
		return r;
	// A rate of 0 gives an interval of 0 instead of a division by zero.
	value = rate > 0 ? 1.0 / rate : 0;
	return 1;
}

int grabiidcusb::iidc_setpropertyvalue_timing_frameskipnumber(double value)
{
	if (!m_reg_frameskip.readable() || !m_reg_frameskip.writable())
		return graberr::notsupport;
	// The number has to fit into the 8 bits it gets in the register.
	if (value < 0 || value > 255)
		return graberr::invalidargument;
	const uint32_t x = (uint32_t)value;
	uint32_t v = 0;
	int r = iidc_regread(m_reg_frameskip.address, v);
	if (r < 0)
		return r;
	if (((v >> 8) & 0xFF) == x)
		return 1;
	// Replaces bits 8 to 15 and keeps the others: a skip number of 5 puts 0x0500 into the word.
	r = iidc_regwrite(m_reg_frameskip.address, (v & ~0xFF00u) | (x << 8));
	return r < 0 ? r : 1;
}

int grabiidcusb::setup_format7reg(int)
{
	return graberr::notimplement;
}

int grabiidcusb::iidc_clearlostframetimer(int)
{
	return graberr::notimplement;
}

int grabiidcusb::iidc_getsupportcameracounter(int &value)
{
	value = m_cameracounter;
	return 1;
}
