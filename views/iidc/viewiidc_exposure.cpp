/*
 * viewiidc: exposure. The camera's exposure feature (14, or the TDI line rate
 * 256) with the calibration-line correction of some models, the camera's
 * exposure time control, the range rules with their per-model corrections,
 * the two exposures of a split-view camera, and the frame timing the range
 * and the synchronous timing are built from (frame readout, transfer,
 * trigger blanking, invalid exposure, delayed frame). Also the frame-boundary
 * hooks the grab base calls.
 */
#include "viewiidc.h"

#include <math.h>
#include <string.h>

#include "grabbase3.h"
#include "iidctiming.h"
#include "property.h"
#include "qMisc.h"
#include "syncEvent.h"
#include "timestamp.h"
#include "zeloerr.h"

namespace {

/* The calibration line of the models that correct the exposure feature:
 * camera milliseconds to true milliseconds. */
const double CALIB_GAIN = 0.9984;
// In milliseconds, like the gain's input: about 43 microseconds added to each exposure.
const double CALIB_OFFSET = 0.04294;

// Takes and returns seconds; the line itself works in milliseconds. A camera value of 0.01 s
// becomes 10 * 0.9984 + 0.04294 = 10.02694 ms, that is 0.01002694 s.
double calibrated(double camera)
{
	return (1000.0 * camera * CALIB_GAIN + CALIB_OFFSET) * 0.001;
}

// The inverse of calibrated, rounded up to a whole camera millisecond. For 0.01 s, (10 - 0.04294)
// / 0.9984 is about 9.973, which becomes 10 ms and reads back as 0.01002694 s. Rounding up keeps
// the real exposure from falling below the one asked for.
double camera_of_calibrated(double seconds)
{
	return ceil((1000.0 * seconds - CALIB_OFFSET) / CALIB_GAIN) * 0.001;
}

/* Split-view exposure registers: minimum, maximum, value, by view. */
struct splitviewregs {
	uint32_t min, max, value;
};

// Indexed by kind - 1. View 1 has the higher addresses, so the rows are not in address order.
const splitviewregs splitview_exposure[2] = {
	{ 0x3130, 0x3134, 0x3138 },
	{ 0x3120, 0x3124, 0x3128 },
};

// Copies the bits instead of converting the number; a cast of the word would turn the register's
// float pattern into a large integer value.
float float_of(uint32_t w)
{
	float f;
	memcpy(&f, &w, 4);
	return f;
}

/* A value held within a property's range. */
double clamped(const zelo_property *p, double v)
{
	// Without a property there is no range, and the value passes unchanged.
	if (p == nullptr)
		return v;
	const double lo = p->get_valuemin(), hi = p->get_valuemax();
	return v < lo ? lo : v > hi ? hi : v;
}

uint32_t word_of(float f)
{
	uint32_t w;
	memcpy(&w, &f, 4);
	return w;
}

} // namespace

/* The sensor format of a colour coding, for the sensor formulas. */
int viewiidc::format_of_colorcoding(int coding)
{
	// Unlike getvalue_datatype, this keeps packed 12-bit codings (4) apart from 16-bit ones (2),
	// so the timing formulas can tell the two apart.
	switch (coding) {
	case 2:
		return 0x2000000;
	case 4:
		return 0x40000;
	case 5:
	case 0x80:
	case 0x81:
		return 0x2;
	case 6:
		return 0x100000;
	case 11:
	case 0x82:
	case 0x83:
		return 0x4;
	default:
		return 0x1;
	}
}

int viewiidc::get_iidcfeatureinfo(int feature, int &flags, double &min, double &max, double &step, double &def)
{
	const int r = m_grabber->iidc_getfeatureinfo(feature, flags, min, max, step, def);
	if (r >= 0 && feature == 14 && opt_feature_access) {
		// Only the limits are moved to true time; step and default are passed on as the grabber
		// gives them.
		min = calibrated(min);
		max = calibrated(max);
	}
	return r;
}

int viewiidc::get_iidcfeaturevalue(int feature, double &v)
{
	// A split-view camera has two exposures, so one feature value cannot answer. Callers in that
	// mode use get_propertyvalue_multiple_exposuretime for each view.
	if (feature == 14 && is_sensormode_splitview())
		return ZELOERR_UNREACH;
	const int r = m_grabber->iidc_getfeaturevalue(feature, v);
	if (r >= 0 && feature == 14 && opt_feature_access)
		v = calibrated(v);
	return r;
}

int viewiidc::set_iidcfeaturevalue(int feature, double v)
{
	// Callers pass true time. The correction is undone here and applied again on reading, so code
	// that calls the grabber directly works in camera time instead.
	if (feature == 14 && opt_feature_access)
		v = camera_of_calibrated(v);
	return m_grabber->iidc_setfeaturevalue(feature, v);
}

int viewiidc::get_idfeature_exposuretime()
{
	if (!is_sensormode_tdi())
		return 14;
	// In TDI the exposure normally follows from the line rate (256). Only TDI exposure mode 3 uses
	// the ordinary exposure feature.
	return readable_is(ZELO_IDPROP_SENSORMODETDIEXPOSURE, 3) ? 14 : 256;
}

int viewiidc::get_idprop_for_idfeaturemode_exposuretime()
{
	int flags = 0;
	double min = 0, max = 0, step = 0, def = 0;
	// The same flag lets update_properties_exposure offer mode 1 of the exposure time control.
	if (m_grabber->iidc_getfeatureinfo(14, flags, min, max, step, def) >= 0 && (flags & 0x20000))
		return ZELO_IDPROP_EXPOSURETIMECONTROL;
	return 0;
}

int viewiidc::get_idprop_for_idfeaturemode_temperature()
{
	int word = 0;
	if (m_grabber->iidc_getsupportsensorcooler(word) < 0)
		return 0;
	// Both bits are tested: 0x40 alone gives the first property, while 0x60 or 0x20 gives the
	// second.
	return (word & 0x60) == 0x40 ? 0x00200350 : 0x00200320;
}

/*
 * The two exposures of a split-view camera (kind 1 view 1, kind 2 view 2).
 */

int viewiidc::get_propertyvalue_multiple_exposuretimerange(double &min, double &max, int kind)
{
	if (!opt_splitview_handling)
		return ZELOERR_NOTIMPLEMENT;
	if (kind != 1 && kind != 2)
		return ZELOERR_INVALIDPARAM;
	// Cleared before the registers are read, so a failed read leaves 0 and not the caller's old
	// numbers.
	min = max = 0;
	const splitviewregs &regs = splitview_exposure[kind - 1];
	uint32_t lo = 0, hi = 0;
	if (m_grabber->iidc_regread(regs.min, lo) < 0 || m_grabber->iidc_regread(regs.max, hi) < 0)
		return ZELOERR_FAILREADCAMERA;
	min = float_of(lo);
	max = float_of(hi);
	return 1;
}

int viewiidc::get_propertyvalue_multiple_exposuretime(double &v, int kind)
{
	if (!opt_splitview_handling)
		return ZELOERR_NOTIMPLEMENT;
	if (kind != 1 && kind != 2)
		return ZELOERR_INVALIDPARAM;
	v = 0;
	uint32_t w = 0;
	const int r = m_grabber->iidc_regread(splitview_exposure[kind - 1].value, w);
	if (r < 0)
		return r;
	v = float_of(w);
	return 1;
}

int viewiidc::set_propertyvalue_multiple_exposuretime(double v, int kind)
{
	if (!opt_splitview_handling)
		return ZELOERR_NOTIMPLEMENT;
	if (kind != 1 && kind != 2)
		return ZELOERR_INVALIDPARAM;
	// The register holds a single-precision float, so the value read back can differ from v in its
	// last digits.
	const int r = m_grabber->iidc_regwrite(splitview_exposure[kind - 1].value, word_of((float)v));
	return r < 0 ? r : 1;
}

/* Copies 2 and 3 from the camera's two exposures; copy 1 the larger,
 * one value for both views only while they agree. */
void viewiidc::refresh_splitview_exposures()
{
	zelo_property *both = viewcopy(IIDCCOPY_EXPOSURETIME, 1);
	zelo_property *v1 = viewcopy(IIDCCOPY_EXPOSURETIME, 2);
	zelo_property *v2 = viewcopy(IIDCCOPY_EXPOSURETIME, 3);
	double a = 0, b = 0;
	if (both == nullptr || v1 == nullptr || v2 == nullptr)
		return;
	// Both exposures are read before any copy is changed, so a failed read leaves the three copies
	// consistent with each other.
	if (get_propertyvalue_multiple_exposuretime(a, 1) < 0 || get_propertyvalue_multiple_exposuretime(b, 2) < 0)
		return;
	v1->set_value(a, 0, 1);
	v2->set_value(b, 0, 1);
	both->set_value(a > b ? a : b, 0, 1);
	both->set_multiprop_viewindependent(a == b ? 1 : 0);
}

/*
 * The range and the group.
 */

int viewiidc::get_exposuretime_range(int &flags, double &min, double &max, double &step, double &def)
{
	const int f = get_idfeature_exposuretime();
	int r = get_iidcfeatureinfo(f, flags, min, max, step, def);
	if (r < 0)
		return r;
	// On this family the shortest exposure in this global exposure mode depends on the sub-array
	// and the pixel format, so it is computed. Positions and sizes are multiplied by the binning
	// because the formula is given unbinned sensor pixels: hpos 100 at binning 2 is passed as 200.
	if (model_family == 1 && !m_opening && readable_is(ZELO_IDPROP_TRIGGERGLOBALEXPOSURE, 4) &&
	    effective(prop(ZELO_IDPROP_TRIGGERGLOBALEXPOSURE))) {
		int hpos = 0, vpos = 0, hsize = 0, vsize = 0, bh = 1, bv = 1, coding = 0;
		// The sub-array answers 1 when it is valid (0 otherwise).
		if (property2subarrayparam(hpos, vpos, hsize, vsize) && get_binning(bh, bv) >= 0 &&
		    m_grabber->iidc_getcolorcoding(coding) >= 0) {
			min = def = get_defaultexposuretime_tavokelto28(format_of_colorcoding(coding), bh * hpos,
									 bh * hsize, bv * vpos, bv * vsize,
									 is_interface_usb());
		}
	}
	if (model_family == 3 && is_overwrite_exposuretime_necessary())
		min = minimum_exposure;
	const bool copies = has_viewcopies() != 0;
	if (is_sensormode_splitview() && copies) {
		double lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0;
		if (get_propertyvalue_multiple_exposuretimerange(lo1, hi1, 1) >= 0 &&
		    get_propertyvalue_multiple_exposuretimerange(lo2, hi2, 2) >= 0) {
			// The range is what both views can do: 1 to 10 ms and 2 to 8 ms give 2 to 8 ms. Step
			// and default stay those of the feature.
			min = lo1 > lo2 ? lo1 : lo2;
			max = hi1 < hi2 ? hi1 : hi2;
		}
	}
	// With control mode 1 the exposure is not the user's to choose. The range shrinks to the
	// single value in force, and update_properties_exposure then sees min equal to max and makes
	// the property read-only. The line rate of TDI is left out of this.
	if (readable_is(ZELO_IDPROP_EXPOSURETIMECONTROL, 1) && f != 256) {
		double t = def;
		if (is_exposuretime_effective()) {
			// With this option the exposure in force is the frame readout time. If that cannot be
			// read, the default stands in for it.
			if (camerasetting_option & 0x8) {
				double readout = 0;
				if (iidc_getframereadouttime(readout) >= 0)
					t = readout;
			} else if (is_sensormode_splitview() && copies) {
				double a = 0, b = 0;
				get_propertyvalue_multiple_exposuretime(a, 1);
				get_propertyvalue_multiple_exposuretime(b, 2);
				t = a > b ? a : b;
			} else {
				double v = 0;
				const int rr = get_iidcfeaturevalue(f, v);
				if (rr >= 0)
					t = v;
				else
					r = rr;
			}
		} else {
			// Here the exposure does not take effect, so nothing is read from the camera.
			t = is_triggeractive_level() ? min : def;
		}
		min = max = def = t;
		step = 0;
	}
	return r;
}

int viewiidc::update_properties_exposure(int values, int attributes)
{
	// Returns 0 when neither mask asks for this group. Otherwise attributes go before values,
	// because the value part compares against the range set by the attribute part.
	if (!values && !attributes)
		return 0;
	const int E = is_exposuretime_effective();
	const int f = get_idfeature_exposuretime();
	const bool copies = opt_splitview_handling && has_viewcopies();
	const bool splitview = is_sensormode_splitview() != 0;
	const bool linemodes = is_sensormode_tdi() || is_sensormode_line();
	zelo_property *exposure = prop(ZELO_IDPROP_EXPOSURETIME);
	zelo_property *control = prop(ZELO_IDPROP_EXPOSURETIMECONTROL);
	zelo_property *tdi = prop(ZELO_IDPROP_SENSORMODETDIEXPOSURE);
	// The property that holds the exposure in the current mode: the plain one without copies,
	// otherwise copy 0, or copy 1 in split view.
	zelo_property *inuse = copies ? viewcopy_inuse(IIDCCOPY_EXPOSURETIME) : exposure;
	const double B = get_sensormode_linebundleheight(), S = get_numberof_tdistage();
	int r = 1;
	int flags = 0;

	if (attributes) {
		double min = 0, max = 0, step = 0, def = 0;
		r = get_exposuretime_range(flags, min, max, step, def);
		if (r < 0)
			return r;
		// Turns a line rate into an exposure, S / (B * rate). The limits swap because a higher
		// rate means a shorter exposure. With B = 4 and S = 128, rates of 1000 to 4000 give 0.008
		// to 0.032 s.
		if (f == 256 && min != 0 && max != 0 && def != 0 && B > 0 && S > 0) {
			const double lo = min, hi = max;
			max = 1 / (lo * B / S);
			min = 1 / (hi * B / S);
			def = 1 / (def * B / S);
			step = 0;
		}
		if (m_opening) {
			const int attr = min != max ? 0x830000 : 0x810000;
			if (copies) {
				// At opening the attributes go to copies 0 and 1 only, while all four get the
				// range and default. Copies 2 and 3 receive their attributes on a later refresh in
				// split view.
				for (int c = 0; c < 2; c++)
					set_multiprop_attribute(viewcopy(IIDCCOPY_EXPOSURETIME, c), attr, 0, 0);
				for (int c = 0; c < 4; c++) {
					zelo_property *q = viewcopy(IIDCCOPY_EXPOSURETIME, c);
					if (q != nullptr) {
						q->support_range(min, max, step);
						q->set_valuedefault(def);
					}
				}
			} else if (exposure != nullptr) {
				exposure->set_attribute(attr);
				exposure->set_attribute2(0x2000000, 0);
				exposure->support_range(min, max, step);
				exposure->set_valuedefault(def);
			}
		} else if (inuse != nullptr) {
			uint32_t attr = inuse->get_attribute();
			// After opening only the writable bit follows the range; the other attribute bits are
			// kept.
			attr = min != max ? (attr | ZPROP_ATTR_WRITABLE) : (attr & ~ZPROP_ATTR_WRITABLE);
			inuse->set_attribute((int)attr);
			inuse->support_range(min, max, step);
			inuse->set_valuedefault(def);
			if (splitview && copies) {
				for (int c = 2; c < 4; c++) {
					zelo_property *q = viewcopy(IIDCCOPY_EXPOSURETIME, c);
					if (q != nullptr) {
						// A copy for a single view has no views of its own, so that bit is taken
						// off.
						q->set_attribute((int)(attr & ~ZPROP_ATTR_HASVIEW));
						q->support_range(min, max, step);
						q->set_valuedefault(def);
					}
				}
			}
		}
		if (copies) {
			// Copy 0 outside split view, copies 1 to 3 inside it; the copies not in use keep their
			// state.
			for (int c = splitview ? 1 : 0; c < (splitview ? 4 : 1); c++) {
				zelo_property *q = viewcopy(IIDCCOPY_EXPOSURETIME, c);
				if (q != nullptr)
					q->set_effective(E);
			}
		} else if (exposure != nullptr) {
			exposure->set_effective(E);
		}
		if (m_opening && is_support_sensormode_tdi() && tdi != nullptr) {
			tdi->reset_support();
			tdi->support_mode(1);
			tdi->set_attribute(0x10000);
		}
		if (control != nullptr) {
			// Starts at 0, so a failed read means that mode 1 is not offered.
			int cf = 0;
			double a = 0, b = 0, c = 0, d = 0;
			m_grabber->iidc_getfeatureinfo(14, cf, a, b, c, d);
			array_long list;
			list.append(2);
			// Mode 1 is offered only outside the line modes. With mode 2 alone there is nothing to
			// choose, and the control becomes read-only.
			if (!linemodes && (cf & 0x20000))
				list.append(1);
			control->reset_support();
			control->support_modearray(list);
			control->set_attribute(list.count() > 1 ? 0x30000 : 0x10000);
			control->set_valuedefault(2);
		}
		if (exposure != nullptr)
			exposure->set_effective(E);
		if (readable(control))
			control->set_effective(E);
		if (readable(tdi))
			tdi->set_effective(0);
	}

	if (values) {
		int code = 0;
		if (readable(control) && E && m_grabber->iidc_getexposuretimecontrol(code) >= 0)
			control->set_value(linemodes ? 0 : code == 0x2000000 ? 1 : 2, 0, 1);
		if (m_opening && is_support_sensormode_tdi() && tdi != nullptr)
			tdi->set_value(1, 0, 1);
		if (is_sensormode_tdi() && tdi != nullptr) {
			int c = 0, type = 0;
			// In TDI the mode is worked out from the trigger type the camera reports; a type not
			// listed leaves the property as it was.
			if (iidc_getfgtrigger(c, type) >= 0) {
				if (type == 0x1 || type == 0x10 || type == 0x80 || type == 0x100000)
					tdi->set_value(1, 0, 1);
				else if (type == 0x20)
					tdi->set_value(3, 0, 1);
			}
		}
		if (!readable_is(ZELO_IDPROP_EXPOSURETIMECONTROL, 1) && E) {
			if (splitview && copies) {
				zelo_property *handling = prop(ZELO_IDPROP_INTERNALTRIGGERHANDLING);
				// With this handling one exposure serves both views. View 1 is read and stored in
				// copy 0, the same copy whose range set_propertyvalue_exposure uses in this case.
				if (effective(handling) && handling->get_value(0) == 1) {
					double a = 0;
					if (get_propertyvalue_multiple_exposuretime(a, 1) >= 0)
						viewcopy(IIDCCOPY_EXPOSURETIME, 0)->set_value(a, 0, 1);
				} else {
					refresh_splitview_exposures();
				}
			} else {
				double v = 0;
				if (get_iidcfeaturevalue(f, v) >= 0) {
					if (f == 256) {
						// The same conversion as for the range: rate 1000 with B = 4 and S = 128
						// gives 0.032 s. A rate of 0 is left alone to avoid dividing by it.
						if (v != 0 && B > 0)
							v = S / (B * v);
					} else if (f == 14 && opt_reapply_exposure && exposure != nullptr) {
						// If the camera no longer has the exposure the user last set, that
						// exposure is written again. All four numbers are rounded first, so tiny
						// differences in the floating-point values do not count as a change. The
						// user's value must lie strictly inside the range, and it is reported only
						// if the write succeeded.
						double a = v, u = exposure->get_userset_lastvalue();
						double lo = exposure->get_valuemin(), hi = exposure->get_valuemax();
						qMisc::round_100nsec(a);
						qMisc::round_100nsec(u);
						qMisc::round_100nsec(lo);
						qMisc::round_100nsec(hi);
						if (a != u && u > lo && u < hi &&
						    reflect_userset_lastvalue_exposuretime(exposure->get_userset_lastvalue()) >= 0)
							v = exposure->get_userset_lastvalue();
					}
					zelo_property *target = copies ? viewcopy(IIDCCOPY_EXPOSURETIME, 0) : exposure;
					if (target != nullptr)
						target->set_value(v, 0, 1);
				}
			}
		}
		if (m_opening) {
			// At opening, what the camera holds counts as the user's last setting, which gives
			// later comparisons and writes a starting point. The copies start from their defaults
			// instead.
			if (exposure != nullptr)
				exposure->set_userset_lastvalue(exposure->get_value(0), 1);
			if (copies) {
				for (int c = 0; c < 4; c++) {
					zelo_property *q = viewcopy(IIDCCOPY_EXPOSURETIME, c);
					if (q != nullptr)
						q->set_userset_lastvalue(q->get_valuedefault(), 0);
				}
			}
		}
	}
	if (copies && exposure != nullptr && inuse != nullptr) {
		// Done last, when range, value and effectiveness of the copy in use are settled, so that
		// the plain property follows them.
		exposure->copy_attributes(inuse, 1);
		return 1;
	}
	return r;
}

int viewiidc::set_propertyvalue_exposure(zelo_property *p, int option, double v)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(v))
		return ZELOERR_INVALIDPARAM;
	// While capturing, the write waits for the frame boundary: on_vvalidbegin resets this event
	// and on_vvalidend sets it. The result is not looked at, so after the time limit the write
	// goes ahead anyway.
	if (vvalid_event != nullptr && is_busy())
		vvalid_event->wait(5000);
	const int f = get_idfeature_exposuretime();
	const bool copies = opt_splitview_handling && has_viewcopies();
	const bool splitview = is_sensormode_splitview() != 0;
	const bool linemodes = is_sensormode_tdi() || is_sensormode_line();
	zelo_property *exposure = prop(ZELO_IDPROP_EXPOSURETIME);
	int r = 1;
	double stored = v;

	switch (p->get_id()) {
	case ZELO_IDPROP_EXPOSURETIME: {
		if (f == 256) {
			const double B = get_sensormode_linebundleheight(), S = get_numberof_tdistage();
			stored = clamped(p, v);
			if (stored <= 0 || B <= 0 || S <= 0)
				return ZELOERR_INVALIDPARAM;
			// The inverse of the conversion on reading: 0.032 s with B = 4 and S = 128 gives 1 /
			// (4 * 0.032 / 128) = 1000. The test above keeps zeros out of the division.
			r = set_iidcfeaturevalue(256, 1 / (B * stored / S));
			if (r < 0)
				return r;
		} else if (!readable_is(ZELO_IDPROP_EXPOSURETIMECONTROL, 1)) {
			// Picks the property whose range applies now, which need not be p.
			zelo_property *clamp = exposure;
			if (copies) {
				zelo_property *handling = prop(ZELO_IDPROP_INTERNALTRIGGERHANDLING);
				if (splitview)
					clamp = viewcopy(IIDCCOPY_EXPOSURETIME,
							 effective(handling) && handling->get_value(0) == 1 ? 0 : 1);
				else
					clamp = viewcopy(IIDCCOPY_EXPOSURETIME, 0);
			}
			stored = clamped(clamp, v);
			if (is_exposuretime_effective()) {
				if (splitview && copies) {
					// Bits 24 to 27 of option name the view: 0x02000000 gives 2. With 0 both views
					// are set, and a number above 2 is refused.
					const int selector = (option >> 24) & 0xF;
					if (selector == 1 || selector == 2) {
						r = set_propertyvalue_multiple_exposuretime(stored, selector);
					} else if (selector != 0) {
						return ZELOERR_UNREACH;
					} else {
						r = set_propertyvalue_multiple_exposuretime(stored, 1);
						if (r >= 0) {
							r = set_propertyvalue_multiple_exposuretime(stored, 2);
							if (r < 0) {
								// View 1 goes back to what it had.
								set_propertyvalue_multiple_exposuretime(
									viewcopy(IIDCCOPY_EXPOSURETIME, 2)->get_value(0), 1);
								r = ZELOERR_INVALIDVALUE;
							}
						} else {
							r = ZELOERR_INVALIDVALUE;
						}
					}
				} else {
					r = set_iidcfeaturevalue(f, stored);
				}
				// Comes before the error check, so the copies show what the camera really has even
				// when a write failed.
				if (readable(prop(ZELO_IDPROP_NUMBEROFVIEW)))
					refresh_splitview_exposures();
				if (r < 0)
					return r;
			}
		}
		// Also reached when the exposure is not effective and nothing was written; the value is
		// then only remembered.
		if (exposure != nullptr)
			exposure->set_userset_lastvalue(stored, 0);
		raise_groups(0x4, 0);
		break;
	}
	case ZELO_IDPROP_EXPOSURETIMECONTROL: {
		const double previous = p->get_value(0);
		int code;
		if (v == 1)
			code = 0x2000000;
		else if (v == 2)
			code = 0x1000000;
		else
			return ZELOERR_INVALIDPARAM;
		// In the line modes, or while the exposure has no effect, the camera is not written and
		// only the property changes.
		if (!linemodes && is_exposuretime_effective()) {
			r = m_grabber->iidc_setexposuretimecontrol(code);
			if (r < 0) {
				// After a refusal the old mode is put back, and the groups are still raised so
				// that the next refresh reads the camera's real state.
				if (previous != 0)
					p->set_value(previous, 0, 1);
				raise_groups(0x1000E, 0x4);
				return r;
			}
		}
		p->set_value(v, 0, 1);
		// On leaving mode 1 the camera is given the stored exposure again, each view its own in
		// split view. This must follow the control write above, which hands the exposure back to
		// the user.
		if (v != 1 && is_exposuretime_effective() && f != 256) {
			if (splitview && copies) {
				set_propertyvalue_multiple_exposuretime(viewcopy(IIDCCOPY_EXPOSURETIME, 2)->get_actualvalue(), 1);
				set_propertyvalue_multiple_exposuretime(viewcopy(IIDCCOPY_EXPOSURETIME, 3)->get_actualvalue(), 2);
			} else if (copies) {
				set_iidcfeaturevalue(f, viewcopy(IIDCCOPY_EXPOSURETIME, 0)->get_actualvalue());
			} else if (exposure != nullptr) {
				set_iidcfeaturevalue(f, exposure->get_actualvalue());
			}
		}
		raise_groups(0x1000E, 0x4);
		break;
	}
	case ZELO_IDPROP_SENSORMODETDIEXPOSURE: {
		const double previous = p->get_value(0);
		// Stored before the camera is written, because update_exposuretimecontrol reads the mode
		// from this property. If that fails, the old mode is put back.
		p->set_value(v, 0, 1);
		if (is_sensormode_tdi()) {
			r = update_exposuretimecontrol();
			if (r < 0) {
				p->set_value(previous, 0, 1);
				return r;
			}
		}
		raise_groups(0x1000E, 0x6);
		break;
	}
	default:
		return ZELOERR_INVALIDPARAM;
	}
	// For an exposure this is the value after clamping, not the one passed in.
	p->set_value(stored, 0, 1);
	// The exchange takes the mark and clears it in one step, so one fired trigger is answered once
	// even if on_vvalidbegin clears the mark at the same moment.
	if (trigger_fired.exchange(0)) {
		// A fired trigger waits for this exposure: answer it.
		on_canceltrigger();
		send(6);
	}
	return r;
}

int viewiidc::update_exposuretimecontrol()
{
	int code = 0;
	if (is_sensormode_tdi()) {
		// In TDI with any other trigger, the trigger setting is updated and no control code is
		// sent.
		if (!is_triggersource_internal() && !is_triggermode_start())
			return update_iidctrigger(1);
		const double t = value_of(ZELO_IDPROP_SENSORMODETDIEXPOSURE, 0);
		if (t == 1)
			code = 0x2000000;
		else if (t == 3)
			code = 0x1000000;
		else
			return ZELOERR_INVALIDPARAM;
	} else if (is_sensormode_line()) {
		code = 0x2000000;
	} else {
		zelo_property *control = prop(ZELO_IDPROP_EXPOSURETIMECONTROL);
		if (readable(control)) {
			// The user's last choice wins over the current value, which update_properties_exposure
			// sets to 0 in the line modes. A last value of 0 means there is no choice to use.
			double v = control->get_userset_lastvalue();
			if (v == 0)
				v = control->get_value(0);
			if (v == 1)
				code = 0x2000000;
			else if (v == 2 || v == 3)
				code = 0x1000000;
			else
				return ZELOERR_INVALIDPARAM;
		}
	}
	return m_grabber->iidc_setexposuretimecontrol(code);
}

int viewiidc::is_overwrite_exposuretime_necessary()
{
	if (is_triggersource_internal() || is_sensormode_tdi() || is_sensormode_line())
		return 0;
	// Reached only for a source that is not internal, outside the line modes. The emulated
	// internal trigger counts in any mode; otherwise only START mode is left out.
	return is_triggersource_internalemulation() || !is_triggermode_start() ? 1 : 0;
}

int viewiidc::reflect_userset_lastvalue_exposuretime(double v)
{
	// Goes through set_iidcfeaturevalue, so the calibration is undone for v as for any other
	// write.
	return set_iidcfeaturevalue(get_idfeature_exposuretime(), v);
}

int viewiidc::inquire_propertyvalue_exposure(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

/*
 * Frame timing.
 */

int viewiidc::iidc_getframereadouttime(double &t)
{
	// With method 1 the readout time is computed from the format and the sub-array, scaled up by
	// the binning to sensor pixels.
	if (framereadout_method == 1) {
		int hpos = 0, vpos = 0, hsize = 0, vsize = 0, bh = 1, bv = 1, coding = 0;
		if (!property2subarrayparam(hpos, vpos, hsize, vsize) || m_grabber->iidc_getcolorcoding(coding) < 0)
			return ZELOERR_UNREACH;
		get_binning(bh, bv);
		t = get_sensorreadouttime_tavokelto28(format_of_colorcoding(coding), bh * hpos, bh * hsize, bv * vpos,
						      bv * vsize, is_interface_usb());
		return 1;
	}
	// Every other method reads the grabber's readout time.
	return m_grabber->get_zeloprop_value(ZELO_IDPROP_TIMINGREADOUTTIME, t);
}

int viewiidc::iidc_gettransfertime(double &t)
{
	// Methods other than 1 have no separate transfer time and answer 0 with success.
	t = 0;
	if (framereadout_method != 1)
		return 1;
	int binning = 1;
	const int r = m_grabber->iidc_getbinning(binning);
	int hpos = 0, vpos = 0, hsize = 0, vsize = 0, bh = 1, bv = 1, coding = 0;
	if (!property2subarrayparam(hpos, vpos, hsize, vsize) || m_grabber->iidc_getcolorcoding(coding) < 0)
		return r;
	get_binning(bh, bv);
	// The grabber's own binning value is passed beside the sub-array, which is already scaled back
	// to sensor pixels.
	t = get_transfertime_tavokelto28(format_of_colorcoding(coding), binning, bh * hpos, bh * hsize, bv * vpos,
					 bv * vsize, m_partner != nullptr ? 1 : 0, is_interface_usb());
	return 1;
}

int viewiidc::iidc_gettriggerblanking(double &t)
{
	if (invalidexposure_method == 1) {
		int coding = 0;
		if (m_grabber->iidc_getcolorcoding(coding) < 0)
			return ZELOERR_UNREACH;
		// The margin is added to the computed blanking here. Without the formula below, the margin
		// is the whole blanking, or 0 in line mode.
		t = get_triggerblanking_tavokelto28(format_of_colorcoding(coding), is_interface_usb()) +
		    triggerblanking_margin;
		return 1;
	}
	t = is_sensormode_line() ? 0 : triggerblanking_margin;
	return 1;
}

int viewiidc::get_invalidexposureperiod(double &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::get_delayed_frametime(double &t)
{
	t = 0;
	const double active = value_of(ZELO_IDPROP_TRIGGERACTIVE, 0);
	// The 5 ms delay needs all of these together: the model option, an external trigger, trigger
	// active 1 or 2, and readout speed 1. In every other case the delay is 0, and the answer is
	// still a success.
	if ((camerasetting_option & 0x80) && is_triggersource_external() && (active == 1 || active == 2) &&
	    value_of(ZELO_IDPROP_READOUTSPEED, 0) == 1)
		t = 0.005;
	return 1;
}

/* Stamps the module takes itself are taken at VVALID begin (8); the
 * grabber's or the camera's at VVALID end (1). */
int viewiidc::get_timestamp_timing(int &timing)
{
	timing = readable_is(ZELO_IDPROP_TIMESTAMPPRODUCER, 2) ? 8 : 1;
	return 1;
}

int viewiidc::get_timestamp_type(int &type)
{
	type = readable_is(ZELO_IDPROP_TIMESTAMPPRODUCER, 2) ? 1 : 3;
	return 1;
}

int viewiidc::getvalue_frameinterval(double &t)
{
	zelo_property *p = prop(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
	if (!readable(p))
		return ZELOERR_NOTREADABLE;
	t = p->get_value(0);
	return 1;
}

int viewiidc::on_vvalidbegin(int)
{
	// The frame's valid period begins: a write waiting for the frame
	// boundary waits for its end.
	if (vvalid_event != nullptr)
		vvalid_event->resetevent();
	// Stamped as the frame starts when the stamp timing says so (the
	// module is the producer): the frame's buffer takes this time.
	if (m_timestamp != nullptr && m_timestamp->get_stamp_timing() == 8)
		hold_framevalid_stamp();
	// A fired software trigger is answered by the frame it started.
	trigger_fired = 0;
	// A frame of a capture started in START trigger mode whose start is
	// still armed shows the start has happened. Only the fired mark is set
	// here: the next inquiry of "TRIGGER SOURCE" sees it, reports the free
	// run and disarms the start (a start disarmed here would hide the fire
	// from that inquiry and leave the source at its start setting).
	if (capture_starttrigger && starttrigger_armed)
		starttrigger_fired = 1;
	// A back-focus run's frames are the calibration's, not the
	// application's: their start is not reported.
	return capturemode_kind == 0 ? 1 : 0;
}

// The answer tells the caller what to do with the frame: 2 for a back-focus frame, 0x90000001 to
// hold the event back, otherwise what the view base decides.
int viewiidc::on_vvalidend(int index)
{
	// The frame's valid period is over: a write waiting for the frame
	// boundary may go on, whatever the frame is.
	if (vvalid_event != nullptr)
		vvalid_event->setevent();
	// A back-focus run's frames report no frame start.
	if (capturemode_kind != 0)
		return 2;
	// The frame that ends a calibration's sampling: once the camera has
	// done the command the device holds the frame event back until the
	// delayed step has stored the data.
	if (m_calib_state == 0x20000002 && wait_to_complete_darkdata_command() >= 0) {
		req_dark_start = 0;
		// Tested again because idle may have moved the state on to 0x20000008 during the wait;
		// that later state must not be overwritten. The shading branch below does the same.
		if (m_calib_state == 0x20000002)
			m_calib_state = 0x20000010;
		return (int)0x90000001u;
	}
	if (m_calib_state == 0x40000002 && wait_to_complete_shadingdata_command() >= 0) {
		req_shading_start = 0;
		if (m_calib_state == 0x40000002)
			m_calib_state = 0x40000010;
		return (int)0x90000001u;
	}
	// Stamped as the frame ends, unless the camera's footers give the
	// frame its time.
	if (get_stamptype() != 3 && m_timestamp != nullptr && m_timestamp->get_stamp_timing() == 1)
		hold_framevalid_stamp();
	return viewgrab::on_vvalidend(index);
}

int viewiidc::reset_stamp()
{
	// Stamps kept by the camera start again from 0 with the capture.
	if (!readable_is(ZELO_IDPROP_TIMESTAMPPRODUCER, 2)) {
		m_grabber->iidc_clear_timestamp(0);
		m_grabber->iidc_clear_framestamp(0);
	}
	return 1;
}

void viewiidc::on_blocked_vvalidbegin()
{
	viewgrab::on_blocked_vvalidbegin();
}
