/*
 * The geometry a capture works with: the grab area unit (which offsets and
 * sizes the camera output and the grabber take), the grab area the grabber
 * captures of each camera frame and the user's copy inside it, and the
 * buffer layout made of them. Pure computations on the command state, the
 * readout-area properties and the grabber's answers: nothing is sent.
 */
#include "viewtavo.h"

#include <string.h>

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// Three kinds of number share this enum: GRABSPEC3_WHOLELINES is a bit tested in word 3 of the
// grabber record, GRABSPEC_WIDTHALIGNMENT is the index of a word in that record, and the ORIENT_
// values are bits of the grabber's orientation answer.
enum : uint32_t {
	GRABSPEC3_WHOLELINES = 0x10000000, // the grabber captures whole lines
	GRABSPEC_WIDTHALIGNMENT = 11,	   // the grabber's line width alignment, pixels (0: none)
	ORIENT_HMIRROR = 0x4,		   // the grabber restores a reversed horizontal readout
	ORIENT_VMIRROR = 0x10,		   // ... a reversed vertical one
};

/* The view's data type of packed 12-bit mono output. */
enum {
	DATATYPE_PACKEDMONO12 = 4,
};

/* SENSOR MODE values. */
enum {
	SENSORMODE_LINE = 3,
	SENSORMODE_TDI = 4,
	SENSORMODE_MULTILINE = 8,
	SENSORMODE_SLITLINE = 9,
	SENSORMODE_TDIEXTENDED = 10,
};

int readable(zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE) != 0;
}

/* A readable property the current mode lets count. */
int is_effective(zelo_property *p)
{
	return readable(p) && (p->get_attribute() & ZPROP_ATTR_EFFECTIVE) != 0;
}

// Division truncates towards zero, so a negative value moves up: -3 at step 4 gives 0. A step of 0
// or less leaves the value as it is.
int round_down(int v, int step)
{
	return step > 0 ? v / step * step : v;
}

// 102 at step 4 gives 104, and 104 stays 104. As in round_down, a step of 0 or less means no
// stepping.
int round_up(int v, int step)
{
	return step > 0 ? (v + step - 1) / step * step : v;
}

int is_colour_word(uint32_t word)
{
	return streamtype_is_colorkind(word & 0xFC80);
}

// A property that is missing or not readable counts as the fallback, so callers can read optional
// properties without a test of their own.
double value_of(zelo_property *p, double fallback)
{
	if (p == nullptr || !(p->get_attribute() & ZPROP_ATTR_READABLE))
		return fallback;
	return p->get_value(0);
}

/* The largest value the property offers (its maximum without a list). */
int largest_of(zelo_property *p, int fallback)
{
	if (p == nullptr)
		return fallback;
	// Starting from 0 means a list without a positive entry counts as no list: the property's
	// maximum is taken then, and the fallback when that is not positive either.
	int best = 0;
	for (int i = 0; i < p->get_supportcount(); i++)
		if (p->get_supportlist()[i] > best)
			best = p->get_supportlist()[i];
	if (best > 0)
		return best;
	return p->get_valuemax() > 0 ? (int)p->get_valuemax() : fallback;
}

} // namespace

// The result is false when the camera reports a binning below 1. The area methods divide by both
// values, so they must stop on false. Line and TDI modes count as vertically unbinned whatever the
// camera reports.
int viewtavo::get_view_binning(int &bh, int &bv)
{
	bh = bv = 1;
	tavocmd.get_binning(bh, bv);
	if (tavocmd.is_sensormode_line() || tavocmd.is_sensormode_tdi())
		bv = 1;
	return bh >= 1 && bv >= 1;
}

// Scan mode 40 is multiview by itself; for the other modes the base class decides.
int viewtavo::is_onecamera_multiview_mode()
{
	if (tavocmd.cmdtype_scanmode() == 40)
		return 1;
	return viewgrab::is_onecamera_multiview_mode();
}

/*
 * The grab area unit.
 */

int viewtavo::get_grabareaunit(GRABAREAUNIT &unit, int bh, int bv)
{
	unit = GRABAREAUNIT{};
	// Two zeros ask for the camera's present binning; get_framebundle_limits calls it this way.
	if (bh == 0 && bv == 0)
		tavocmd.get_binning(bh, bv);
	// Both values are divisors in the ranges below, so nothing under 1 may pass.
	if (bh < 1 || bv < 1)
		return ZELOERR_UNREACH;
	const int bundle = (int)value_of(work_property(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT), 0);
	CAMERAADDRESSUNIT cau{};
	tavocmd.get_output_cameraaddressunit(cau, bundle);

	const int SH = tavocmd.get_sensor_height();
	switch (tavocmd.cmdtype_scanmode()) {
	case 16: {
		const int partial = (int)value_of(work_property(ZELO_IDPROP_PARTIALAREAVSIZE), 0);
		cau.height.min = cau.height.step;
		cau.height.max = partial;
		cau.voffset.max = partial - 1;
		break;
	}
	// The largest offset still leaves room for the smallest height: 2048 sensor lines with a least
	// height of 4 give 2044.
	case 31:
		cau.voffset.min = 0;
		cau.height.max = SH;
		cau.voffset.max = SH - cau.height.min;
		break;
	case 32:
	// The output frame holds both views one above the other, so the vertical range is twice that
	// of one view. get_subarray_areaunit halves it again for the properties.
	case 33:
		if (is_onesensor_multiview_sensormode()) {
			cau.voffset.max *= 2;
			cau.height.max *= 2;
		}
		break;
	default:
		break;
	}
	if (tavocmd.cmdtype_scanmode() == 40) {
		cau.voffset.max *= 2;
		cau.height.max *= 2;
	} else if (tavocmd.cmdtype_scanmode() == 39 && tavocmd.extra_lines > 0) {
		cau.height.min += tavocmd.extra_lines;
		cau.height.max += tavocmd.extra_lines;
	}
	// Forced only after the check above and before the division, so the vertical ranges of line
	// and TDI modes stay in unbinned lines.
	if (tavocmd.is_sensormode_line() || tavocmd.is_sensormode_tdi())
		bv = 1;

	// Turns a sensor-pixel range into binned pixels. A range of 4 to 2048 at step 4 and binning 2
	// becomes 2 to 1024 at step 2; a step that would fall to 0 is held at 1. Step 0 is kept for a
	// range with a single value, and the area methods read it as "cannot be stepped".
	auto divide = [](const CAMERAADDRESSUNIT::range &r, int b, int32_t &min, int32_t &max, int32_t &step) {
		min = r.min / b;
		max = r.max / b;
		step = min == max ? 0 : (r.step / b < 1 ? 1 : r.step / b);
	};
	divide(cau.hoffset, bh, unit.hpos_min, unit.hpos_max, unit.hpos_step);
	divide(cau.voffset, bv, unit.vpos_min, unit.vpos_max, unit.vpos_step);
	divide(cau.width, bh, unit.hsize_min, unit.hsize_max, unit.hsize_step);
	divide(cau.height, bv, unit.vsize_min, unit.vsize_max, unit.vsize_step);
	unit.word13 = cau.hunit;
	get_cameraoutput_type(unit.st, 0);

	// The camera's own step and maximum are saved first because the grabber's inquiry writes into
	// the same unit, and the corrections below need both sides.
	const int32_t camera_step = unit.hsize_step, camera_max = unit.hsize_max;
	m_grabber->inquiry_grabareaunit(unit);
	// The grabber changed the width step. If it merely put in the camera's horizontal unit, the
	// camera's step comes back. The largest offset is then made anew, so that one step of width
	// still fits behind it.
	if (unit.hsize_step != camera_step) {
		if (camera_step != 0 && unit.hsize_step == cau.hunit)
			unit.hsize_step = camera_step;
		unit.hpos_max = unit.hsize_max - unit.hsize_step;
	}
	// Undoes a maximum width the grabber only rounded to its line alignment. With alignment 16 and
	// 16-bit mono pixels, a is 8: a camera width of 2044 is no multiple of 8 while the grabber's
	// 2048 is, so 2044 is restored.
	const int alignment = (int)m_grabspec.word[GRABSPEC_WIDTHALIGNMENT];
	if (camera_max != 0 && unit.hsize_max != camera_max && alignment > 0) {
		const uint32_t word = (uint32_t)unit.st.value;
		int bits;
		switch (word & 0x300) {
		case 0x200:
			bits = 12;
			break;
		case 0x300:
			bits = 16;
			break;
		case 0x100:
			bits = 8;
			break;
		default:
			bits = (int)(word & 0x7F);
			break;
		}
		if (is_colour_word(word))
			bits *= 3;
		// Pixels of 9 bits or more halve the alignment. Colour words were tripled just before, so
		// 8-bit colour counts as 24 bits and is halved too.
		const int a = bits >= 9 ? alignment / 2 : alignment;
		if (a > 0 && camera_max % a != 0 && unit.hsize_max % a == 0)
			unit.hsize_max = camera_max;
	}
	// For this kind of grabber record, a size with one possible value loses its step and its
	// offsets. With both steps 0, get_grabarea takes the full extent in that direction. Model 134
	// keeps its vertical range.
	if ((m_grabspec.word[0] >> 24) == 1) {
		auto fix = [](int32_t &smin, int32_t smax, int32_t &sstep, int32_t &omin, int32_t &omax, int32_t &ostep) {
			if (sstep != 0 && smin == smax) {
				sstep = 0;
				omin = omax = ostep = 0;
			}
		};
		fix(unit.hsize_min, unit.hsize_max, unit.hsize_step, unit.hpos_min, unit.hpos_max, unit.hpos_step);
		if (tavocmd.cameramodel != 134)
			fix(unit.vsize_min, unit.vsize_max, unit.vsize_step, unit.vpos_min, unit.vpos_max,
			    unit.vpos_step);
	}
	return 1;
}

/*
 * The sub-array unit: the grab area unit in sensor pixels, for the
 * sub-array properties.
 */

int viewtavo::get_subarray_vunit()
{
	// Later sources override earlier ones: the largest binning first, then the current digital
	// binning if it can be written, then the step the camera's commands demand.
	int unit = largest_of(work_property(ZELO_IDPROP_BINNING), 1);
	zelo_property *dv = work_property(ZELO_IDPROP_DIGITALBINNINGVERT);
	if (dv != nullptr && (dv->get_attribute() & ZPROP_ATTR_WRITABLE))
		unit = (int)dv->get_value(0);
	int step = 0;
	if (tavocmd.is_need_subarrayvunit_match_cmdstep(step))
		unit = step;
	return unit;
}

/*
 * Offsets and sizes that step in units of the largest binning (or of the
 * digital binning where that can be chosen), the sizes held to the
 * sensor. The horizontal unit doubles for packed 12-bit mono output
 * unless `plain` asks for the unit alone, which the horizontal offset then
 * steps by even where the digital binning can be chosen.
 */
void viewtavo::apply_maxbin_step_horz(GRABAREAUNIT &unit, bool plain)
{
	zelo_property *dh = work_property(ZELO_IDPROP_DIGITALBINNINGHORZ);
	const bool digital = dh != nullptr && (dh->get_attribute() & ZPROP_ATTR_WRITABLE);
	int hb = digital ? (int)dh->get_value(0) : largest_of(work_property(ZELO_IDPROP_BINNING), 1);
	// The doubling comes before the sizes are derived, so step, least width and largest offset all
	// follow it: a largest binning of 4 gives 8, and on a 2048-pixel sensor the offset ends at
	// 2040.
	if (!plain && is_support_pixeltype_packedmono12() && m_datatype == DATATYPE_PACKEDMONO12)
		hb *= 2;
	if (hb < 1)
		hb = 1;
	unit.hpos_min = 0;
	unit.hpos_step = digital && !plain ? 1 : hb;
	unit.hsize_min = unit.hsize_step = hb;
	if (unit.hsize_max >= tavocmd.sensorwidth)
		unit.hsize_max = tavocmd.sensorwidth;
	unit.hpos_max = unit.hsize_max - hb;
}

// Works like the horizontal rule but takes its unit from get_subarray_vunit and knows no doubling
// for packed pixels. The unit is held to at least 1 so the steps never become 0.
void viewtavo::apply_maxbin_step_vert(GRABAREAUNIT &unit)
{
	zelo_property *dv = work_property(ZELO_IDPROP_DIGITALBINNINGVERT);
	const bool digital = dv != nullptr && (dv->get_attribute() & ZPROP_ATTR_WRITABLE);
	int vu = get_subarray_vunit();
	if (vu < 1)
		vu = 1;
	unit.vpos_min = 0;
	unit.vpos_step = digital ? 1 : vu;
	unit.vsize_min = unit.vsize_step = vu;
	const int SH = tavocmd.get_sensor_height();
	if (unit.vsize_max >= SH)
		unit.vsize_max = SH;
	unit.vpos_max = unit.vsize_max - vu;
}

int viewtavo::get_subarray_areaunit(GRABAREAUNIT &unit, int &bh, int &bv)
{
	TAVO_COMMAND &t = tavocmd;
	// bh and bv are in and out: the caller gets back the binning the unit was made with.
	if (bh == 0 && bv == 0)
		t.get_binning(bh, bv);
	// An unusable binning falls back to 1 by 1 here, where get_grabareaunit would return an error.
	if (bh < 1 || bv < 1 || (bh == 0) != (bv == 0))
		bh = bv = 1;
	if (t.is_sensormode_line() || t.is_sensormode_tdi())
		bv = 1;
	GRABAREAUNIT u;
	const int r = get_grabareaunit(u, bh, bv);
	if (r < 0)
		return r;
	// These models have no horizontal offset, and their width is half or all of the maximum: 2048
	// allows 1024 and 2048.
	if (t.cameramodel == 82 || t.cameramodel == 83) {
		u.hpos_min = u.hpos_max = u.hpos_step = 0;
		u.hsize_min = u.hsize_step = u.hsize_max / 2;
	}
	/* Back to sensor pixels: the twelve range words only. */
	unit.hpos_min = u.hpos_min * bh;
	unit.hpos_max = u.hpos_max * bh;
	unit.hpos_step = u.hpos_step * bh;
	unit.hsize_min = u.hsize_min * bh;
	unit.hsize_max = u.hsize_max * bh;
	unit.hsize_step = u.hsize_step * bh;
	unit.vpos_min = u.vpos_min * bv;
	unit.vpos_max = u.vpos_max * bv;
	unit.vpos_step = u.vpos_step * bv;
	unit.vsize_min = u.vsize_min * bv;
	unit.vsize_max = u.vsize_max * bv;
	unit.vsize_step = u.vsize_step * bv;

	const int SH = t.get_sensor_height();
	const bool maxbin = is_subarray_step_maxbin() != 0;
	auto maxbin_rule = [&] {
		apply_maxbin_step_horz(unit, false);
		apply_maxbin_step_vert(unit);
	};
	switch (t.cmdtype_scanmode()) {
	case 32:
	case 33:
		if (maxbin) {
			maxbin_rule();
		} else if (is_onesensor_multiview_sensormode()) {
			// The properties address one view, so the range doubled by get_grabareaunit is halved
			// again: 4096 lines become 2048. Under the largest-binning rule the limit is the
			// sensor height instead.
			unit.vpos_max /= 2;
			unit.vsize_max /= 2;
		}
		break;
	case 37:
		if (maxbin) {
			apply_maxbin_step_horz(unit, true);
			apply_maxbin_step_vert(unit);
		}
		break;
	case 27: {
		const int hb = largest_of(work_property(ZELO_IDPROP_BINNING), 1);
		unit.hpos_step = unit.hsize_min = unit.hsize_step = hb;
		unit.hpos_max = unit.hsize_max - hb;
		break;
	}
	case 40:
		// Nothing can be chosen in this mode: offsets are 0, the width is full and the height is
		// one view's half. The steps are 1 because a step of 0 would start the fallbacks further
		// down.
		unit.hpos_min = unit.hpos_max = 0;
		unit.hpos_step = 1;
		unit.hsize_min = unit.hsize_max;
		unit.hsize_step = 1;
		unit.vpos_min = unit.vpos_max = 0;
		unit.vpos_step = 1;
		unit.vsize_min = unit.vsize_max = unit.vsize_max / 2;
		unit.vsize_step = 1;
		break;
	default:
		break;
	}

	auto take = [](const cmd_long &cmd, int32_t &min, int32_t &max, int32_t &step) {
		cmd.get_support_range(min, max, step);
	};
	// Line data output comes before the other rules and replaces only the vertical range: by what
	// SVO and SVW accept, or by any line of the sensor where SVO is not supported.
	if (t.is_linedataoutmode()) {
		if (t.SVO.is_supported()) {
			take(t.SVO, unit.vpos_min, unit.vpos_max, unit.vpos_step);
			take(t.SVW, unit.vsize_min, unit.vsize_max, unit.vsize_step);
		} else {
			unit.vpos_min = 0;
			unit.vpos_max = SH - 1;
			unit.vpos_step = 1;
			unit.vsize_min = 1;
			unit.vsize_max = SH;
			unit.vsize_step = 1;
		}
	} else if (maxbin) {
		maxbin_rule();
	} else if (t.SSM.is_supported() && t.extra_lines > 0) {
		int32_t min = 0, max = 0, step = 0;
		if (t.is_smd_n_fullframe() && t.SMD.is_same('N')) {
			/* The full frame only, at the commands' own steps. */
			t.SHO.get_support_range(min, max, step);
			unit.hpos_min = unit.hpos_max = min;
			unit.hpos_step = step;
			t.SHW.get_support_range(min, max, step);
			unit.hsize_min = unit.hsize_max = max;
			unit.hsize_step = step;
			t.SVO.get_support_range(min, max, step);
			unit.vpos_min = unit.vpos_max = min;
			unit.vpos_step = step;
			t.SVW.get_support_range(min, max, step);
			unit.vsize_min = unit.vsize_max = max;
			unit.vsize_step = step;
		} else {
			take(t.SHO, unit.hpos_min, unit.hpos_max, unit.hpos_step);
			take(t.SHW, unit.hsize_min, unit.hsize_max, unit.hsize_step);
			take(t.SVO, unit.vpos_min, unit.vpos_max, unit.vpos_step);
			take(t.SVW, unit.vsize_min, unit.vsize_max, unit.vsize_step);
		}
	}

	// An offset step of 0 has two remedies. If the width cannot be stepped either, the whole
	// horizontal range is rebuilt from the largest binning; otherwise only the offset step is
	// taken from the camera, already in sensor pixels and so not multiplied by the binning.
	if (unit.hpos_step == 0) {
		if (unit.hsize_step == 0) {
			apply_maxbin_step_horz(unit, false);
		} else {
			const int bundle = (int)value_of(work_property(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT), 0);
			CAMERAADDRESSUNIT cau{};
			t.get_output_cameraaddressunit(cau, bundle);
			if (cau.hoffset.step > 0)
				unit.hpos_step = cau.hoffset.step;
		}
	}

	/* Compressed output needs a least height of its own (twice it for
	 * one view of two). */
	int n = 0;
	// In multiview mode the least height counts once, otherwise twice: 64 gives 64 or 128.
	if (t.DXO.is_same('O') && t.compressed_minheight > 0)
		n = is_onecamera_multiview_mode() ? t.compressed_minheight : 2 * t.compressed_minheight;
	/* Without vertical steps of their own, the sub-array's vertical unit. */
	if (unit.vpos_step == 0 && unit.vsize_step == 0)
		apply_maxbin_step_vert(unit);
	// This has to follow apply_maxbin_step_vert, which writes vsize_min and vpos_max itself and
	// would undo the least height.
	if (n > 0) {
		unit.vsize_min = n;
		unit.vpos_max = unit.vsize_max - n;
	}
	return r;
}

/*
 * The grab and copy areas.
 */

void viewtavo::get_mirrors(uint32_t word, int &hmirror, int &vmirror)
{
	// With no orientation bits from the grabber both results stay 0, and the areas keep the
	// camera's readout direction.
	int f = 0;
	m_grabber->support_outputdata_orientation(f);
	hmirror = vmirror = 0;
	switch (word & 0x7000000) {
	case 0x1000000:
	case 0x5000000:
	case 0x7000000:
		hmirror = (f & ORIENT_HMIRROR) != 0;
		break;
	case 0x3000000:
		hmirror = (f & ORIENT_HMIRROR) != 0;
		vmirror = (f & ORIENT_VMIRROR) != 0;
		break;
	case 0x2000000:
		vmirror = (f & ORIENT_VMIRROR) != 0;
		break;
	default:
		break;
	}
	// For these layouts in bits 16 to 23, a horizontal mirror is dropped together with the
	// vertical one. The loop runs only while hmirror is set, so a vertical mirror alone is kept.
	static const uint32_t taps[] = { 0x200000, 0x240000, 0x280000, 0x2C0000, 0x380000,
					 0x400000, 0x480000, 0x800000, 0x880000, 0xA00000, 0 };
	for (int i = 0; hmirror && taps[i] != 0; i++)
		if ((word & 0xFF0000) == taps[i])
			hmirror = vmirror = 0;
}

// G becomes the area the grabber captures of one camera frame, C the user's part of it. Both are
// in binned pixels; C.left and C.top end up relative to G, and word16 holds the pixels left over
// to the right. The copy is placed first, then G is laid around it on the unit's steps, falling
// back to the full extent where the stepped area does not fit. A return of 0 means no valid area,
// and G and C may then be half filled.
int viewtavo::get_grabarea(const GRABAREAUNIT &u, GRABAREA &G, GRABAREA &C)
{
	if (is_onecamera_multiview_mode() && readable(work_property(ZELO_IDPROP_NUMBEROFVIEW)))
		return get_grabarea_onecamera_multiview(u, G, C);

	CAMERAADDRESS A;
	if (!tavocmd.get_output_cameraaddress(A))
		return 0;
	int bh = 1, bv = 1;
	/* A binning of 0 (a camera answering SPX 0) gives no area. */
	if (!get_view_binning(bh, bv))
		return 0;
	streamtype st;
	get_cameraoutput_type(st, 0);
	const uint32_t word = (uint32_t)st.value;
	const int W = A.width, H = A.height;
	const int p = tavocmd.horzunit;
	int padding = 0;
	// Fills the line up to a multiple of the horizontal unit: 1000 pixels at unit 16 leave 8 over,
	// so the padding is 8.
	if (p > 0 && (W / bh) % p != 0)
		padding = p - (W / bh) % p;
	const int e = tavocmd.extra_lines > 0 ? tavocmd.extra_lines : 0;
	int hmirror = 0, vmirror = 0;
	get_mirrors(word, hmirror, vmirror);
	const int o = tavocmd.invalidoffset;
	int hl = 0, hr = 0, vt = 0, vb = 0;
	tavocmd.get_horz_dummypixel(hl, hr);
	tavocmd.get_vert_dummypixel(vt, vb);
	const bool rgb_on = tavocmd.RGB.is_supported() && tavocmd.RGB.get_value() == 'O';
	const int bm = largest_of(work_property(ZELO_IDPROP_BINNING), 1);
	const int full_h = H / bv + e;

	const bool subarray = value_of(work_property(ZELO_IDPROP_SUBARRAYMODE), 1) == 2;
	if (subarray) {
		zelo_property *hpos = work_property(ZELO_IDPROP_SUBARRAYHPOS);
		zelo_property *vpos = work_property(ZELO_IDPROP_SUBARRAYVPOS);
		zelo_property *hsize = work_property(ZELO_IDPROP_SUBARRAYHSIZE);
		zelo_property *vsize = work_property(ZELO_IDPROP_SUBARRAYVSIZE);
		// A property the current mode does not let count is ignored: its offset is taken as 0 and
		// its size as the default.
		const int hp = is_effective(hpos) ? (int)hpos->get_value(0) : 0;
		const int vp = is_effective(vpos) ? (int)vpos->get_value(0) : 0;
		const int hs = is_effective(hsize) ? (int)hsize->get_value(0)
						   : (hsize != nullptr ? (int)hsize->get_valuedefault() : W);
		const int vs = is_effective(vsize) ? (int)vsize->get_value(0)
						   : (vsize != nullptr ? (int)vsize->get_valuedefault() : H);
		int vi = tavocmd.get_vtapsubarray_invalidoffset(vp, vs), hi = 0;
		// Both corrections are subtracted below, so a negative one moves the copy right or down.
		// With RGB on, an offset of 8, a largest binning of 4 and no binning, k is 2 and hi is -6:
		// the copy moves by 6, as in the full-frame branch.
		if (o > 0) {
			if (!rgb_on) {
				hi = -(o / bh);
				vi -= o / bv;
			} else if (bm != bv && bm > 0) {
				const int k = o / bm;
				hi = (bh - bm) * k;
				vi += k * (bv - bm);
			}
		}
		// The camera may start reading before the position the user chose, so the copy begins at
		// the difference: position 104 with a camera offset of 96 and binning 2 gives 4 when there
		// are no corrections.
		C.left = (hp - A.hoffset - hi + hl) / bh;
		C.top = (vp - A.voffset - vi + vt) / bv;
		if (hs > W || vs > H)
			return 0;
		C.width = hs / bh;
		C.word16 = W / bh - (C.left + C.width);
		C.height = vs / bv + e;
		// In a mirrored line the margins trade places: 100 pixels on the left and 300 on the right
		// become 300 and 100.
		if (hmirror) {
			const int left = C.left;
			C.left = C.word16;
			C.word16 = left;
		}
		if (vmirror)
			C.top = H / bv - (C.top + C.height);

		/* Vertical grab range. */
		int os = u.vpos_step, ss = u.vsize_step;
		if (os == 0) {
			G.top = 0;
			G.height = ss == 0 ? full_h : round_up(C.height + C.top, ss);
		} else if (ss == 0) {
			G.top = round_down(C.top, os);
			G.height = full_h - G.top;
			C.top -= G.top;
		} else {
			G.top = round_down(C.top, os);
			G.height = C.height + C.top - G.top;
			if (e <= 0)
				G.height = round_up(G.height, ss);
			else
				G.height = u.vsize_min + round_up(G.height - u.vsize_min, ss);
			// Rounding up can pass the maximum; the whole frame is grabbed then, and C.top stays
			// valid because G.top is 0.
			if (G.top + G.height > u.vsize_max) {
				G.top = 0;
				G.height = full_h;
			}
			C.top -= G.top;
		}
		if (G.top < 0)
			return 0;
		if (G.height < 0 || G.top + G.height > full_h || C.top < 0 || C.height < 0 ||
		    C.top + C.height > G.top + G.height)
			return 0;

		/* Horizontal grab range. */
		os = u.hpos_step;
		ss = u.hsize_step;
		const int full_w = W / bh;
		if ((m_grabspec.word[3] & GRABSPEC3_WHOLELINES) || (os == 0 && ss == 0)) {
			G.left = 0;
			G.width = full_w;
		} else if (os == 0) {
			G.left = 0;
			G.width = round_up(C.left + C.width, ss);
		} else if (ss == 0) {
			G.left = round_down(C.left, os);
			G.width = full_w - G.left;
			C.left -= G.left;
		} else if ((word & 0xF0000000) == 0x50000000) {
			// The unit's least width is held against all pixels of the frame, not one line: a
			// least width of 4096 with 8 lines of 100 pixels raises the line to 512.
			G.left = 0;
			G.width = C.width;
			/* The bundle's least width per line of frames: an empty
			 * area asks for none. */
			if (G.height > 0 && (long long)C.width * G.height < u.hsize_min)
				G.width = u.hsize_min / G.height;
		} else if ((word & 0xD0000000) == 0x50000000) {
			// The mask lets top digits 5 and 7 through; 5 was taken by the branch above, so only 7
			// arrives here.
			G.left = round_down(C.left, os);
			G.width = round_up(C.left + C.width - G.left, ss);
			if (G.width < u.hsize_min)
				G.width = u.hsize_min;
			// An area past the maximum, rounded up to the camera's unit, slides left with its
			// width kept. If it still passes the true maximum, the full line is taken.
			if (u.word13 > 0) {
				const int bound = round_up(u.hsize_max, u.word13);
				if (G.left + G.width > bound)
					G.left = bound - G.width;
			}
			if (G.left + G.width > u.hsize_max) {
				G.left = 0;
				G.width = full_w;
			}
			C.left -= G.left;
		} else {
			// C.word16 is the rest of the line, so this sum is the full binned width, mirrored or
			// not. When it equals the least width there is nothing to choose.
			if (C.left + C.width + C.word16 == u.hsize_min) {
				G.left = 0;
				G.width = u.hsize_min;
			} else {
				G.left = round_down(C.left, os);
				// Here the grabber is asked again with an empty unit, so that its own offset step
				// decides: the copy's exact start is used if it is a multiple of that step,
				// otherwise the line is grabbed from 0.
				if (tavocmd.cmdtype_scanmode() == 33) {
					GRABAREAUNIT fresh{};
					fresh.st = st;
					m_grabber->inquiry_grabareaunit(fresh);
					G.left = fresh.hpos_step >= 1 && C.left % fresh.hpos_step == 0 ? C.left : 0;
				}
				G.width = round_up(C.left + C.width - G.left, ss);
				if (G.left + G.width > u.hsize_max)
					G.left = u.hsize_max - G.width;
				// Widening comes after the slide to the left and can push the end out again, hence
				// the further bounds checks.
				if (G.width < u.hsize_min)
					G.width = u.hsize_min;
				if (u.word13 > 0) {
					int bound = round_up(u.hsize_max, u.word13);
					if (bound == u.hsize_max)
						bound = round_up(u.hsize_max, ss);
					if (G.left + G.width > bound)
						G.left = bound - G.width;
				}
				if (G.left + G.width > u.hsize_max) {
					// This layout widens the grab to the next multiple of the offset step and puts
					// it at the right end: at step 16, 100 becomes 112, and 96 also becomes 112
					// because a full step is added.
					if ((tavocmd.get_streamtype().value & 0xFF0000) == 0xA00000) {
						G.width = G.width + os - G.width % os;
						G.left = u.hsize_max - G.width;
					} else {
						G.left = 0;
						G.width = full_w;
					}
				}
			}
			C.left -= G.left;
		}
		if (G.left < 0)
			return 0;
		// The grab may run into the padding at the end of the line, but the copy has to lie inside
		// the grab.
		if (G.width < 0 || G.left + G.width > full_w + padding || C.left < 0 || C.width < 0 ||
		    C.left + C.width > G.left + G.width)
			return 0;
		G.word16 = (full_w + padding) - G.left - G.width;
		G.extrapixels = 0;
	} else {
		// Without a sub-array the grab is the whole frame, and the copy starts as the same area
		// and is then trimmed by the dummy pixels or by the invalid offset.
		G.left = G.top = 0;
		G.width = W / bh;
		G.height = full_h;
		G.word16 = padding;
		C = G;
		C.left = C.top = 0;
		C.word16 = 0;
		if (o < 1) {
			C.left = hl / bh;
			C.width -= (hl + hr) / bh;
			C.top = vt / bv;
			C.height -= (vt + vb) / bv;
		} else if (rgb_on) {
			if (bh == bm) {
				C.left = C.top = 0;
			} else if (bm > 0) {
				const int k = o / bm;
				C.left = (bm - bh) * k;
				C.top = k * (bm - bv);
			}
			C.width = (W - o) / bh;
			C.height = (H - o) / bv;
		} else {
			C.left = o / bh;
			C.width = (W - o) / bh;
			C.top = o / bv;
			C.height = (H - o) / bv;
		}
	}
	return finish_grabarea(u, G, C, st, bh, bv, W, H, hmirror, vmirror, e, 0);
}

// The last steps common to both area methods: mirrors, line modes, frame bundles, the grabber's
// own adjustment and digital binning. The order counts, since each step works on the sizes the
// earlier ones left. views is 0 for a single view and 2 for stacked views, which doubles the full
// height and skips the digital binning.
int viewtavo::finish_grabarea(const GRABAREAUNIT &u, GRABAREA &G, GRABAREA &C, const streamtype &st, int bh, int bv,
			      int W, int H, int hmirror, int vmirror, int e, int views)
{
	const uint32_t word = (uint32_t)st.value;
	const int full_h = views ? 2 * H / bv : H / bv + e;
	// A mirrored grab runs to the end of the line. If rounding the width then passes the line's
	// end, the start moves left by the added r pixels and C.left grows by r, so the copy still
	// covers the same pixels.
	if (hmirror) {
		G.width += G.word16;
		G.word16 = 0;
		if (u.hsize_step > 0 && G.width % u.hsize_step != 0) {
			const int r = u.hsize_step - G.width % u.hsize_step;
			G.width += r;
			if (G.left + G.width > W / bh) {
				G.left -= r;
				C.left += r;
			}
		}
	}
	if (vmirror) {
		C.top = G.top;
		G.top = 0;
		G.height = full_h;
	}
	// A grabber with no horizontal steps takes the entire line, so the remainder, padding
	// included, joins the width.
	if (u.hpos_step == 0 && u.hsize_step == 0 && G.word16 > 0) {
		G.width += G.word16;
		G.word16 = 0;
	}
	if ((word & 0xFC80) == 0x9000 || (word & 0xFC80) == 0x9800)
		G.height *= 3;
	const int mode = (int)value_of(work_property(ZELO_IDPROP_SENSORMODE), 0);
	// In these modes the height is a number of lines set by a property, and it replaces whatever
	// was worked out above for both areas.
	if (mode == SENSORMODE_LINE || mode == SENSORMODE_TDI || mode == SENSORMODE_SLITLINE ||
	    mode == SENSORMODE_TDIEXTENDED) {
		G.height = C.height = (int)value_of(work_property(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT), 0);
	} else if (mode == SENSORMODE_MULTILINE) {
		G.height = C.height = (int)value_of(work_property(ZELO_IDPROP_NUMBEROFMULTILINE), 0);
	}

	/* Frame bundles: the grabber takes a bundle as one tall frame. */
	const int n = (int)value_of(work_property(ZELO_IDPROP_FRAMEBUNDLENUMBER), 1);
	// Each frame of the bundle becomes one grabber row: 512 pixels by 100 lines with 8 frames
	// gives a width of 51200 and a height of 8. The width must be formed before the height is
	// overwritten with n.
	if ((word & 0xF0000000) == 0x50000000) {
		const int v = G.left + G.word16;
		G.bundlerowbytes = (int32_t)bytes_for_pixels(st, v + C.width);
		G.packetbytes = (int32_t)bytes_for_pixels(st, v);
		G.bundlelines = G.bundlegap = 0;
		G.width = (v + G.width) * G.height;
		G.height = n;
	} else if ((word & 0xD0000000) == 0x50000000) {
		const bool bytewide = ((word & ~0x800u) == 0x40008008);
		G.bundlerowbytes = bytewide ? G.width : (int32_t)bytes_for_pixels(st, G.width);
		G.packetbytes = 0;
		G.bundlelines = C.height;
		if (value_of(work_property(ZELO_IDPROP_SUBARRAYMODE), 1) == 2) {
			G.bundlegap = (H / bv - C.height) * G.bundlerowbytes;
			G.height = (H / bv) * n - G.top;
		} else {
			G.bundlegap = 0;
			G.height *= n;
		}
	}
	G.st = st;

	if ((word & 0xF0000000) == 0xA0000000) {
		// This output is grabbed as rows of the sensor's width holding seven eighths of the pixel
		// count, rounded up: 2048 by 1000 pixels give 1792000, which is 875 rows of 2048. The
		// width is a divisor, so 0 ends in failure.
		const int SW = tavocmd.sensorwidth;
		if (SW <= 0)
			return 0;
		const long long bits = (long long)(W / bh) * (views ? 2 * H / bv : H / bv) * 7 / 8;
		G.left = G.top = 0;
		G.width = SW;
		G.height = (int)((bits + SW - 1) / SW);
		m_grabber->inquiry_grabarea(G);
	} else {
		// The grabber may narrow the area, and the copy must not stay wider than what arrives. The
		// branch above skips this because its width is not that of the image.
		m_grabber->inquiry_grabarea(G);
		if (G.width < C.width)
			C.width = G.width;
	}
	C.extrapixels = G.extrapixels;
	// Only the copy shrinks, as the grabber still delivers undivided pixels. This comes last so
	// that the comparison with G.width is made in the same pixels. The factors are held to at
	// least 1 because they divide.
	if (!views) {
		int dh = 1, dv = 1;
		get_digitalbinning(dh, dv);
		if (dh < 1)
			dh = 1;
		if (dv < 1)
			dv = 1;
		C.left /= dh;
		C.width /= dh;
		C.top /= dv;
		C.height /= dv;
	}
	return 1;
}

// Both views lie in one output frame, the second H / bv lines below the first. G spans the two,
// while C describes the first view only.
int viewtavo::get_grabarea_onecamera_multiview(const GRABAREAUNIT &u, GRABAREA &G, GRABAREA &C)
{
	CAMERAADDRESS A;
	if (!tavocmd.get_output_cameraaddress(A))
		return 0;
	int bh = 1, bv = 1;
	if (!get_view_binning(bh, bv))
		return 0;
	streamtype st;
	get_cameraoutput_type(st, 0);
	const uint32_t word = (uint32_t)st.value;
	const int W = A.width, H = A.height;
	int f = 0;
	m_grabber->support_outputdata_orientation(f);
	const int hmirror = (f & ORIENT_HMIRROR) && (word & 0x1000000);
	const uint32_t dir = word & 0x7000000;
	// With both bits of 0x5000000 set, the vertical mirror is used only where the grabber cannot
	// mirror horizontally; otherwise it needs direction 2 or 3.
	const int vmirror = (f & ORIENT_VMIRROR) &&
			    ((dir & 0x5000000) == 0x5000000 ? !(f & ORIENT_HMIRROR) : (dir & 0x6000000) == 0x2000000);
	const int full_h = 2 * H / bv;
	const int full_w = W / bh;

	if (value_of(work_property(ZELO_IDPROP_SUBARRAYMODE), 1) == 2) {
		/* Both views share one rectangle; per-view positions are not
		 * placed (view 2 starts one output height below view 1). */
		zelo_property *hpos = work_property(ZELO_IDPROP_SUBARRAYHPOS);
		zelo_property *vpos = work_property(ZELO_IDPROP_SUBARRAYVPOS);
		zelo_property *hsize = work_property(ZELO_IDPROP_SUBARRAYHSIZE);
		zelo_property *vsize = work_property(ZELO_IDPROP_SUBARRAYVSIZE);
		// Where each view has its own position property, both offsets are taken as 0 and only the
		// sizes count.
		const bool percopy = count_viewcopies(ZELO_IDPROP_SUBARRAYVPOS) > 0;
		const int vp = !percopy && is_effective(vpos) ? (int)vpos->get_value(0) : 0;
		const int hp = !percopy && is_effective(hpos) ? (int)hpos->get_value(0) : 0;
		const int vs = is_effective(vsize) ? (int)vsize->get_value(0)
						   : (vsize != nullptr ? (int)vsize->get_valuedefault() : H);
		const int hs = is_effective(hsize) ? (int)hsize->get_value(0)
						   : (hsize != nullptr ? (int)hsize->get_valuedefault() : W);
		if (vs > H || hs > W)
			return 0;
		int y1 = percopy ? 0 : (vp - A.voffset) / bv;
		const int height = vs / bv;
		if (vmirror)
			y1 = H / bv - (y1 + height);
		int x = percopy ? 0 : (hp - A.hoffset) / bh;
		const int width = hs / bh;
		int right = full_w - (x + width);
		if (hmirror) {
			const int left = x;
			x = right;
			right = left;
		}
		C.left = x;
		C.top = y1;
		C.width = width;
		C.height = height;
		C.word16 = right;
		const int y2 = y1 + H / bv;
		const int bottom = y2 + height;

		int os = u.vpos_step, ss = u.vsize_step;
		if (os == 0) {
			G.top = 0;
			G.height = ss == 0 ? full_h : round_up(bottom, ss);
		} else if (ss == 0) {
			G.top = round_down(y1, os);
			G.height = full_h - y1;
		} else {
			G.top = round_down(y1, os);
			G.height = round_up(bottom - G.top, ss);
			if (G.top + G.height > u.vsize_max) {
				G.top = 0;
				G.height = full_h;
			}
		}
		C.top -= G.top;
		// The copy's height plus one view's height must fit, so that the second view lies inside
		// the grab as well.
		if (G.top < 0 || G.height < 0 || G.top + G.height > full_h || C.top < 0 ||
		    C.top + height + H / bv > G.top + G.height)
			return 0;

		os = u.hpos_step;
		ss = u.hsize_step;
		if ((m_grabspec.word[3] & GRABSPEC3_WHOLELINES) || (os == 0 && ss == 0)) {
			G.left = 0;
			G.width = full_w;
		} else if (os == 0) {
			G.left = 0;
			G.width = round_up(x + width, ss);
		} else if (ss == 0) {
			G.left = round_down(x, os);
			G.width = full_w - G.left;
		} else {
			G.left = round_down(x, os);
			G.width = round_up(x + width - G.left, ss);
			if (G.width < u.hsize_min)
				G.width = u.hsize_min;
			// Unlike the single-view method, this one does not slide the area left: an overrun
			// takes the full line at once.
			if (G.left + G.width > u.hsize_max) {
				G.left = 0;
				G.width = full_w;
			}
		}
		C.left -= G.left;
		if (G.left < 0 || G.width < 0 || G.left + G.width > full_w || C.left < 0 ||
		    C.left + C.width > G.left + G.width)
			return 0;
		G.word16 = full_w - G.left - G.width;
	} else {
		C.left = C.top = 0;
		C.width = full_w;
		C.height = H / bv;
		G.left = G.top = 0;
		G.width = full_w;
		G.height = full_h;
	}
	return finish_grabarea(u, G, C, st, bh, bv, W, H, hmirror, vmirror, 0, 2);
}

int viewtavo::set_dimension_param(const streamtype &st, const GRABAREA &grab, const GRABAREA &copy, int offset)
{
	// The base call fills the raw and user sizes that everything below starts from, so it has to
	// succeed first.
	if (!viewgrab::set_dimension_param(st, grab, copy, offset))
		return 0;
	VIEW_DIMENSION &d = m_dimension;
	// With a primary buffer the application's image lies inside the raw frame, so the buffer takes
	// the raw layout and an offset to the copy's first pixel: 8 pixels of 2 bytes and 10 rows of
	// 4096 bytes give 40976. Otherwise the buffer holds just the user's image, from offset 0.
	if (is_support_primaryattachbuffer() || is_support_localprimarybuffer()) {
		d.buffer_rowbytes = d.raw_rowbytes;
		d.buffer_framebytes = d.raw_framebytes;
		m_buffer_topoffset = bytes_for_pixels(st, copy.left) + (long long)d.raw_rowbytes * copy.top;
	} else {
		d.buffer_rowbytes = d.user_rowbytes;
		d.buffer_framebytes = d.user_framebytes;
		m_buffer_topoffset = 0;
	}
	const uint32_t word = (uint32_t)st.value;
	// For a bundle, one row is a whole frame and one frame is the whole bundle: 8000 bytes and 4
	// frames give rows of 8000 and a frame of 32000. The row size must be taken before the frame
	// size is multiplied. A primary buffer keeps its raw sizes.
	if ((word & 0xD0000000) == 0x50000000 || is_framebundle_emulation()) {
		const int n = (int)value_of(work_property(ZELO_IDPROP_FRAMEBUNDLENUMBER), 1);
		d.user_rowbytes = d.user_framebytes;
		d.user_framebytes *= n;
		if (!is_support_primaryattachbuffer() && !is_support_localprimarybuffer()) {
			d.buffer_rowbytes = d.buffer_framebytes;
			d.buffer_framebytes *= n;
		}
	}
	if (is_onecamera_multiview_mode()) {
		zelo_property *views = work_property(ZELO_IDPROP_NUMBEROFVIEW);
		if (!readable(views)) {
			d.views_per_frame = 0;
		} else {
			/* The base keeps the views' count; each view's copy is
			 * the copy area (its bytes are the user frame's). */
			d.views_per_frame = 2;
		}
	}
	return 1;
}
