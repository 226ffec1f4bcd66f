// IIDC features of the feature layer: presence from the feature inquiry
// words, ranges and values in raw and absolute form (with the brightness
// inversion and the temperature conversions), the emulated feature, and what
// is built on features: mechanical shutter, sensor cooler, cooling status and
// exposure-time control.
#include "grabiidc.h"

#include <math.h>
#include <string.h>

#include "qMisc.h"

namespace {

// The IIDC registers of each feature id; the table ends with id 0.
struct IIDCFEATURE
{
	// Lookup stops at id 0, so a real feature cannot use that id.
	int id;
	uint32_t inquiry;
	uint32_t control;
	uint32_t absolute;	// 0: no absolute-value register
	int word;		// 0 FEATURE_HI_INQ, 1 FEATURE_LO_INQ
	// Counted from the least significant bit, whereas the IIDC standard numbers bits from the most
	// significant one; its bit 0 is 31 here.
	int bit;
};

// Ids 15 and 21 share one inquiry and one control register, for the measured and the target
// temperature, which sit in different fields. Only 15 has an absolute-value register.
const IIDCFEATURE iidcfeatures[] = {
	{ 2, 0x520, 0x820, 0x720, 0, 23 },
	{ 14, 0x51C, 0x81C, 0x71C, 0, 24 },
	{ 15, 0x52C, 0x82C, 0x72C, 0, 20 },
	{ 16, 0x58C, 0x88C, 0, 1, 28 },
	{ 17, 0x518, 0x818, 0x718, 0, 25 },
	{ 18, 0x500, 0x800, 0x700, 0, 31 },
	{ 21, 0x52C, 0x82C, 0, 0, 20 },
	{ 256, 0x53C, 0x83C, 0x73C, 0, 16 },
	{ 257, 0x534, 0x834, 0x734, 0, 18 },
	{ 0, 0, 0, 0, 0, 0 },
};

// Kelvin tenths of the raw temperature fields.
constexpr double RAW_ZERO = 2732;

// The raw field counts tenths of a kelvin: 2982 becomes (2982 - 2732) * 0.1 = 25.0 degrees.
double celsius(uint32_t raw)
{
	return ((double)raw - RAW_ZERO) * 0.1;
}

// These features are put into absolute mode as soon as their info or value is read, if the camera
// offers it.
bool switches_to_absolute(int id)
{
	return id == 14 || id == 256 || id == 257;
}

float as_float(uint32_t word)
{
	float f;
	memcpy(&f, &word, 4);
	return f;
}

uint32_t as_word(float f)
{
	uint32_t w;
	memcpy(&w, &f, 4);
	return w;
}

} // namespace

// Reads each inquiry word once and keeps it. A word that failed stays unmarked, so the next call
// reads it again without repeating the one that succeeded.
int grabiidc::update_iidc_feature_inq()
{
	static const uint32_t regs[2] = { 0x404, 0x408 };
	for (int i = 0; i < 2; i++) {
		if (m_featureinqread[i])
			continue;
		uint32_t v = 0;
		if (iidc_regread(regs[i], v) < 0)
			return ERR_FAILREADCAMERA;
		m_featureinq[i] = v;
		m_featureinqread[i] = 1;
	}
	return 1;
}

// The return value says only whether the id is in the table; whether the camera has the feature is
// in regs.present. The result of the update can be ignored because a word that was not read leaves
// present false.
bool grabiidc::feature_registers(int id, featureregs &regs)
{
	for (const IIDCFEATURE *f = iidcfeatures; f->id; f++) {
		if (f->id != id)
			continue;
		update_iidc_feature_inq();
		regs.inquiry = f->inquiry;
		regs.control = f->control;
		regs.absolute = f->absolute;
		regs.present = m_featureinqread[f->word] && ((m_featureinq[f->word] >> f->bit) & 1);
		return true;
	}
	return false;
}

uint32_t grabiidc::absolute_block(uint32_t reg)
{
	uint32_t v = 0;
	if (iidc_regread(reg, v) < 0)
		return 0;
	// The register holds the block's offset in 32-bit words, so 0x3C0000 becomes byte offset
	// 0xF00000. 0 stands for a failed read.
	return v * 4;
}

int grabiidc::read_float(uint32_t node, double &value)
{
	uint32_t w = 0;
	const int r = iidc_noderead(node, w);
	if (r < 0)
		return r;
	value = as_float(w);
	return 1;
}

int grabiidc::iidc_getfeatureinfo(int id, int &flags, double &min, double &max, double &step, double &def)
{
	featureregs f;
	if (!feature_registers(id, f) || !f.present) {
		// The emulated feature stands in only where the camera lacks that id; a feature really
		// present takes precedence.
		if (m_emulated.enabled && id == m_emulated.id) {
			flags = 0x8002;
			min = m_emulated.min;
			max = m_emulated.max;
			step = m_emulated.step;
			def = m_emulated.def;
			return 1;
		}
		return graberr::notimplement;
	}
	uint32_t inq = 0;
	int r = iidc_regread(f.inquiry, inq);
	if (r < 0)
		return r;
	if (!(inq & 0x80000000))
		return graberr::notsupport;
	if (!f.control)
		return graberr::unreach;
	uint32_t ctrl = 0;
	r = iidc_regread(f.control, ctrl);
	if (r < 0)
		return r;
	// Bit 30 means absolute control in both registers: available in the inquiry, active in the
	// control. Asking for info can therefore write to the camera, and it must happen before the
	// ranges are chosen, since they depend on the mode.
	if (switches_to_absolute(id) && !(ctrl & 0x40000000) && (inq & 0x40000000)) {
		ctrl |= 0x40000000;
		r = iidc_regwrite(f.control, ctrl);
		if (r < 0)
			return r;
	}

	double mn, mx, st = 0, df;
	// The absolute block holds the minimum at +0, the maximum at +4 and the value at +8, each a
	// float.
	if ((ctrl & 0x40000000) && f.absolute) {
		const uint32_t block = absolute_block(f.absolute);
		r = read_float(block, mn);
		if (r < 0)
			return r;
		r = read_float(block + 4, mx);
		if (r < 0)
			return r;
	} else if (id == FEATURE_TEMPERATURE) {
		mn = -100;
		mx = 50;
	} else if (id == FEATURE_TARGETTEMPERATURE) {
		mn = celsius((inq >> 12) & 0xFFF);
		mx = celsius(inq & 0xFFF);
	} else {
		// Raw limits are two 12-bit fields: low bits 0x0103FF give a minimum of 16 and a maximum
		// of 1023.
		mn = (double)((inq >> 12) & 0xFFF);
		mx = (double)(inq & 0xFFF);
	}

	switch (id) {
	// The configured exposure limits, when positive, override the camera's. Without a configured
	// default the readout time is used, and the general case clamps it to the range: a readout of
	// 5 us with a minimum of 10 us gives 10 us. If the readout cannot be read the minimum serves.
	case FEATURE_SHUTTER: {
		if (m_exposuremin > 0)
			mn = m_exposuremin;
		st = m_exposurestep > 0 ? m_exposurestep : mn;
		double readout = 0;
		if (m_exposuredefault > 0)
			df = m_exposuredefault;
		else if (m_exposuredefault_is_min || iidc_getpropertyvalue_timing_readouttime(readout) < 0)
			df = mn;
		else if (m_modelkind == 18)
			df = readout - 8.68e-6;
		else
			df = readout < mn ? mn : readout > mx ? mx : readout;
		break;
	}
	case FEATURE_TRIGGERDELAY:
		st = m_triggerdelaystep;
		df = mn;
		break;
	case FEATURE_FRAMERATE:
		st = mx != mn ? 1 : 0;
		df = mx;
		break;
	case FEATURE_TEMPERATURE:
		st = 0.1;
		df = mn;
		break;
	case FEATURE_TARGETTEMPERATURE:
		st = mx != mn ? 0.1 : 0;
		df = mn;
		break;
	default:
		st = mx != mn ? 1 : 0;
		df = mn;
		break;
	}

	int fl = 0;
	// In the IIDC inquiry word bit 26 is on/off, bit 27 readout, bit 25 auto and bit 24 manual.
	if (inq & (1u << 26))
		fl |= 0x20000;
	if (inq & (1u << 27))
		fl |= 0x10000;
	const bool autoinq = (inq & (1u << 25)) != 0, manual = (inq & (1u << 24)) != 0;
	// Flags 1 and 2 trade places for the temperature: auto alone gives 2 here but 1 for an
	// ordinary feature. The cooler code below relies on this arrangement.
	if (id == FEATURE_TEMPERATURE) {
		fl |= (manual ? 1 : 0) | (autoinq ? 2 : 0);
	} else if (id == FEATURE_TARGETTEMPERATURE) {
		fl |= autoinq ? 2 : 0;
	} else {
		fl |= (autoinq ? 1 : 0) | (manual ? 2 : 0);
	}
	flags = fl;
	min = mn;
	max = mx;
	step = st;
	def = df;
	return 1;
}

int grabiidc::iidc_getfeaturevalue(int id, double &value)
{
	featureregs f;
	if (!feature_registers(id, f) || !f.present) {
		if (m_emulated.enabled && id == m_emulated.id) {
			value = m_emulated.value;
			return 1;
		}
		return graberr::notimplement;
	}
	uint32_t inq = 0, ctrl = 0;
	int r = iidc_regread(f.inquiry, inq);
	if (r < 0)
		return r;
	r = iidc_regread(f.control, ctrl);
	if (r < 0)
		return r;
	if (switches_to_absolute(id) && !(ctrl & 0x40000000) && (inq & 0x40000000)) {
		ctrl |= 0x40000000;
		r = iidc_regwrite(f.control, ctrl);
		if (r < 0)
			return r;
	}
	if ((ctrl & 0x40000000) && f.absolute) {
		const uint32_t block = absolute_block(f.absolute);
		double v = 0;
		r = read_float(block + 8, v);
		if (r < 0)
			return r;
		if (m_round100ns)
			qMisc::round_100nsec(v);
		if (id == FEATURE_BRIGHTNESS) {
			double mn = 0, mx = 0;
			if (read_float(block, mn) < 0 || read_float(block + 4, mx) < 0)
				return ERR_FAILREADCAMERA;
			// Brightness is mirrored within its range: with limits 0 and 255, a camera value of 55
			// is reported as 200. Applying the mirror twice gives the original, so the setter uses
			// the same formula.
			v = mx - (v - mn);
		}
		value = v;
		return 1;
	}
	switch (id) {
	case FEATURE_TEMPERATURE:
		// The measured temperature is in bits 0-11 of the control register and the target in bits
		// 12-23.
		value = celsius(ctrl & 0xFFF);
		break;
	case FEATURE_TARGETTEMPERATURE:
		value = celsius((ctrl >> 12) & 0xFFF);
		break;
	case FEATURE_BRIGHTNESS: {
		const double mn = (double)((inq >> 12) & 0xFFF), mx = (double)(inq & 0xFFF);
		value = mx - ((double)(ctrl & 0xFFF) - mn);
		break;
	}
	default:
		value = (double)(ctrl & 0xFFF);
		break;
	}
	return 1;
}

int grabiidc::iidc_setfeaturevalue(int id, double value)
{
	featureregs f;
	if (!feature_registers(id, f) || !f.present) {
		if (m_emulated.enabled && id == m_emulated.id) {
			m_emulated.value = value;
			return 1;
		}
		return graberr::notimplement;
	}
	uint32_t inq = 0, ctrl = 0;
	int r = iidc_regread(f.inquiry, inq);
	if (r < 0)
		return r;
	r = iidc_regread(f.control, ctrl);
	if (r < 0)
		return r;
	// Writing follows whichever mode the control register is in now and does not switch it, unlike
	// the two readers above.
	if ((ctrl & 0x40000000) && f.absolute) {
		const uint32_t block = absolute_block(f.absolute);
		double v = value;
		if (id == FEATURE_BRIGHTNESS) {
			double mn = 0, mx = 0;
			if (read_float(block, mn) < 0 || read_float(block + 4, mx) < 0)
				return ERR_FAILREADCAMERA;
			v = mx - (v - mn);
		}
		r = iidc_nodewrite(block + 8, as_word((float)v));
	} else {
		if (id == FEATURE_BRIGHTNESS) {
			const double mn = (double)((inq >> 12) & 0xFFF), mx = (double)(inq & 0xFFF);
			const double raw = mx - (value - mn);
			ctrl = (ctrl & ~0xFFFu) | ((uint32_t)(int64_t)raw & 0xFFF);
		} else if (id == FEATURE_TARGETTEMPERATURE) {
			// Reverse of celsius(), with 0.5 added to round to the nearest tenth: 25.0 gives
			// 2982.5, which truncates to 2982. The field then goes to bits 12-23, leaving the
			// other control bits as they were read.
			const uint32_t raw = (uint32_t)(int64_t)((value + 273.2) * 10 + 0.5);
			ctrl = (ctrl & ~0xFFF000u) | ((raw & 0xFFF) << 12);
		} else {
			ctrl = (ctrl & ~0xFFFu) | ((uint32_t)(int64_t)value & 0xFFF);
		}
		r = iidc_regwrite(f.control, ctrl);
	}
	if (r < 0)
		return r;
	// Reached only after a successful write to the camera; setting the emulated feature returns
	// earlier. The hook's result becomes the caller's result.
	return iidc_on_setfeaturevalue(id, value);
}

int grabiidc::iidc_on_setfeaturevalue(int, double)
{
	return 1;
}

// Mechanical shutter (the optical filter feature)

int grabiidc::iidc_getsupportmechanicalshutter(int &value)
{
	value = 0;
	int flags = 0;
	double mn = 0, mx = 0, st = 0, df = 0;
	const int r = iidc_getfeatureinfo(FEATURE_OPTICALFILTER, flags, mn, mx, st, df);
	if (r < 0)
		return r;
	// Builds a mask of the values used by the getter and setter below: 1 automatic, 2 off, 4
	// manual. Without on/off control the mask stays 0. Flags 0x20003 with a range of 0 to 0 give 2
	// + 1 + 4 = 7.
	if (flags & 0x20000) {
		value = 2 + (flags & 1);
		if ((flags & 2) && mn <= 0 && mx <= 0)
			value += 4;
	}
	return 1;
}

int grabiidc::iidc_getmechanicalshutter(int &value)
{
	int flags = 0;
	const int r = iidc_getfeatureflags(FEATURE_OPTICALFILTER, flags);
	if (r < 0)
		return r;
	value = (flags & 0x2000000) ? 2 : (flags & 1) ? 1 : 4;
	return 1;
}

int grabiidc::iidc_setmechanicalshutter(int value)
{
	// A value other than 2 or 4 is treated as 1.
	const int flags = value == 2 ? 0x2000000 : value == 4 ? 0x1000002 : 0x1000001;
	return iidc_setfeatureflags(FEATURE_OPTICALFILTER, flags);
}

// Sensor cooler

int grabiidc::iidc_getsupportsensorcooler(int &value)
{
	int bits = 0;
	int f15 = 0, f21 = 0;
	double mn = 0, mx = 0, st = 0, df = 0;
	const int r15 = iidc_getfeatureinfo(FEATURE_TEMPERATURE, f15, mn, mx, st, df);
	if (r15 >= 0) {
		if ((f15 & 0x10000) && (f15 & 2))
			bits |= 0x1;
		if (m_coolerkind == 1) {
			if (f15 & 0x20000)
				bits |= 0x40;
		} else {
			bits |= 0x10;
			if (f15 & 0x20000)
				bits |= 0x100;
			if (f15 & 2)
				bits |= 0x200;
			if (f15 & 1)
				bits |= 0x400;
		}
		const int k = m_coolerkind;
		if ((k == 2 || k == 3 || k == 4 || k == 6) && m_reg_coolerctrl.readable()) {
			uint32_t ctrl = 0;
			if (iidc_regread(m_reg_coolerctrl.address, ctrl) >= 0) {
				if (ctrl & 0x80000000)
					bits |= 0x20;
				if ((ctrl & 0x40000000) || m_coolingstatusflag) {
					bits |= 0x80;
					static const int sub[5] = { 0, 0x100000, 0x300000, 0x700000, 0xF00000 };
					if (m_coolersubkind >= 1 && m_coolersubkind <= 4)
						bits |= sub[m_coolersubkind];
					// 0x1E000 is 0xE000 plus 0x10000, the extra bit being granted only when 0x400
					// was set above, so this has to follow those tests.
					bits |= (bits & 0x400) ? 0x1E000 : 0xE000;
				}
				if (k == 6) {
					bits |= 0x1000000;
					// Takes back 0x100 and 0x2000, so it must come after the steps that set them.
					if (!(ctrl & 1) && !m_cooleroverride)
						bits &= ~0x2100;
				}
			}
		}
	}
	const int r21 = iidc_getfeatureinfo(FEATURE_TARGETTEMPERATURE, f21, mn, mx, st, df);
	if (r21 >= 0 && (f21 & 0x10000) && (f21 & 2)) {
		bits |= 0x4;
		// Limits that differ mean the target can really be changed; equal ones leave 0x4 without
		// 0x2.
		if (mn != mx)
			bits |= 0x2;
	}
	if (r15 < 0 && r21 < 0)
		return r15;
	value = bits;
	return 1;
}

int grabiidc::iidc_getsensorcoolerswitch(int &value)
{
	if (m_coolerkind == 0)
		return graberr::notsupport;
	int flags = 0;
	const int r = iidc_getfeatureflags(FEATURE_TEMPERATURE, flags);
	if (r < 0)
		return r;
	// 0 is off, 2 is the mode shown by flag 1, and 1 is on otherwise. Off is tested first, so it
	// wins whatever the other flags say.
	value = (flags & 0x2000000) ? 0 : (flags & 1) ? 2 : 1;
	return 1;
}

int grabiidc::iidc_setsensorcoolerswitch(int value)
{
	if (m_coolerkind == 0)
		return graberr::notsupport;
	const int flags = value == 0 ? 0x2000000 : value == 2 ? 0x1000001 : 0x1000002;
	const int r = iidc_setfeatureflags(FEATURE_TEMPERATURE, flags);
	// Drops the cached status, which iidc_getsensorcoolerstatus would otherwise go on reporting
	// for up to 10000 ticks after the switch changed.
	if (r >= 0)
		m_coolerstatusvalid = 0;
	return r;
}

int grabiidc::iidc_getsensorcoolerfan(int &value)
{
	// For kind 1 the fan is on whenever the temperature feature is not off; for kind 6 it has its
	// own bit 15 in the cooler register.
	if (m_coolerkind == 1) {
		int flags = 0;
		const int r = iidc_getfeatureflags(FEATURE_TEMPERATURE, flags);
		if (r < 0)
			return r;
		value = (flags & 0x2000000) ? 0 : 1;
		return 1;
	}
	if (m_coolerkind == 6) {
		uint32_t v = 0;
		const int r = read_slot(m_reg_coolerctrl, v, ERR_NOTREADABLE);
		if (r < 0)
			return r;
		value = (v >> 15) & 1;
		return 1;
	}
	return graberr::notsupport;
}

int grabiidc::iidc_setsensorcoolerfan(int value)
{
	if (m_coolerkind == 1)
		return iidc_setfeatureflags(FEATURE_TEMPERATURE, value ? 0x1000000 : 0x2000000);
	if (m_coolerkind == 6) {
		uint32_t v = 0;
		int r = read_slot(m_reg_coolerctrl, v, ERR_NOTREADABLE);
		if (r < 0)
			return r;
		// The register also carries other cooler bits, so it is read first and only bit 15
		// changes. Here 1 alone switches the fan on, while kind 1 takes any nonzero value.
		v = value == 1 ? (v | 0x8000) : (v & ~0x8000u);
		return write_slot(m_reg_coolerctrl, v, ERR_NOTWRITABLE);
	}
	return graberr::notsupport;
}

int grabiidc::iidc_getcoolingmethod(int &value)
{
	uint32_t v = 0;
	const int r = read_slot(m_reg_coolerctrl, v, ERR_NOTREADABLE);
	if (r < 0)
		return r;
	value = (int)(v & 1);
	return 1;
}

int grabiidc::iidc_getcoolingstatus(int &value)
{
	uint32_t v = 0;
	if (m_coolingstatusflag) {
		const int r = iidc_regread(0x482C, v);
		if (r < 0)
			return r;
		// A set top bit in this three-bit field gives a negative status: 0x28000000 yields field 5
		// and so -2, and field 4 yields -1. Fields 0 and 1 map to 3 and 2, and fields 2 and 3 are
		// refused.
		const uint32_t field = (v >> 27) & 7;
		if (field & 4)
			value = (field & 3) == 1 ? -2 : -1;
		else if (field == 0)
			value = 3;
		else if (field == 1)
			value = 2;
		else
			return graberr::unreach;
		return 1;
	}
	const int r = read_slot(m_reg_coolerctrl, v, ERR_NOTREADABLE);
	if (r < 0)
		return r;
	value = (v & 0x4000) ? 3 : 2;
	return 1;
}

int grabiidc::iidc_getsensorcoolerstatus(int &value)
{
	const uint64_t now = qMisc::tickcount64();
	// Served from the cache until 10000 ticks have passed or the switch is set. Both reads must
	// succeed before the cache is replaced.
	if (!m_coolerstatusvalid || now - m_coolerstatustick > 9999) {
		int sw = 0, status = 0;
		int r = iidc_getsensorcoolerswitch(sw);
		if (r < 0)
			return r;
		r = iidc_getcoolingstatus(status);
		if (r < 0)
			return r;
		// A negative status outranks the switch, so it shows even when the cooler is off. Then off
		// gives 1 and switch mode 2 gives 4; with the switch at 1 the cooling status itself is
		// used. Switch 2 with status 3 therefore gives 4.
		m_coolerstatus = status < 0 ? status : sw == 0 ? 1 : sw == 2 ? 4 : status;
		m_coolerstatustick = now;
		m_coolerstatusvalid = 1;
	}
	value = m_coolerstatus;
	return 1;
}

// Exposure time control

int grabiidc::iidc_getexposuretimecontrol(int &value)
{
	// Checked before the camera is asked, so an exposure time without effect gets its own error
	// and not a misleading mode.
	if (!is_exposuretime_effective())
		return ERR_EXPOSURENOTEFFECTIVE;
	int flags = 0;
	const int r = iidc_getfeatureflags(FEATURE_SHUTTER, flags);
	if (r < 0)
		return r;
	if (flags & 0x2000000)
		value = 0x2000000;
	else if (flags & 0x1000000)
		value = 0x1000000;
	else
		return graberr::unreach;
	return 1;
}

int grabiidc::iidc_setexposuretimecontrol(int value)
{
	// Only 0x2000000 is passed as such; other values select 0x1000000.
	return iidc_setfeatureflags(FEATURE_SHUTTER, value == 0x2000000 ? 0x2000000 : 0x1000000);
}
