/*
 * The TAVO view's exposure group refresh (EXPOSURE TIME and EXPOSURE TIME
 * CONTROL from the command state and the timing object, with the per-view
 * copies of the two-view cameras), the value queries that round an
 * exposure, a line interval, rate or speed and a frame interval onto what
 * the camera can take, and the small timing getters of the view base.
 */
#include "viewtavo.h"

#include <math.h>

#include "camera_regparam.h"
#include "grabbase3.h"
#include "property.h"
#include "tavoproperty.h"
#include "valuetable.h"
#include "zeloapi4.h"
#include "zeloerr.h"

using namespace tavoproperty;

namespace {

enum : uint32_t {
	// Clearing ATTR_WRITABLE (0x20000) from 0x830000 leaves 0x810000, so an exposure made
	// read-only keeps its other bits. The ratio form differs by the single bit 0x100000.
	ATTR_EXPOSURE = 0x830000,	// readable, writable, auto-rounding
	ATTR_EXPOSURE_RATIO = 0x930000,	// the same with per-colour ratios
	ATTR_WRITABLE = 0x20000,
	ATTR_PERVIEW = 0x8000,
	ATTR_BUSYSET = 0x1000,
	GRABSPEC3_EXPOSURECAP = 0x20000000,	// the grabber's pulse lasts at most 2100 s
	// The two nearest options have top bytes that steps_of would read as -128 and -127, so the
	// queries must test for them before they treat an option as a step count.
	OPTION_NEAREST = 0x80000000,
	OPTION_NEAREST_ABOVE = 0x81000000,
};

const double EXPOSURE_CAP = 2100.0;
const double SINGLE_TOLERANCE = 3.5762786865234375e-7;	// 3 x 2^-23

/* The signed step count of a query option's top byte. */
int steps_of(int option)
{
	// The cast to int8_t gives the top byte its sign: 0x01000000 is one step up, 0xFF000000 one
	// step down. The lower 24 bits are ignored.
	return (int)(int8_t)((uint32_t)option >> 24);
}

// A mode that cannot be read counts as off, the same as the value 1, so a null property must be
// acceptable to readable().
bool shiftroi_off(zelo_property *mode)
{
	return !readable(mode) || mode->get_value(0) == 1;
}

double clamp(double x, double min, double max)
{
	return x < min ? min : x > max ? max : x;
}

} // namespace

/*
 * Exposure refresh.
 */

int viewtavo::is_exposure_perview_holder()
{
	// Tells which per-view copy speaks for the exposure: copy 1 when this returns 1, copy 0
	// otherwise. The refresh and the choice of attributes both rely on it, so a new per-view case
	// has to be added here as well as in update_exposure_values.
	TAVO_COMMAND &t = tavocmd;
	if (t.cmdtype_exposuretime() == 44)
		return 1;
	return t.AMD.get_value() == 'W' && shiftroi_off(work_property(ZELO_IDPROP_SHIFTROIMODE)) &&
	       t.expo.splitview_per_view_exposure;
}

// Attributes go first because they declare the range and default of the properties the values are
// then written to. Where copies exist, the base property takes its attributes from the holder
// last, after both steps have finished with the copies. A view without EXPOSURE TIME counts as
// success.
int viewtavo::update_properties_exposure(const TAVO_COMMAND &, int values, int attributes)
{
	zelo_property *exposure = work_property(ZELO_IDPROP_EXPOSURETIME);
	if (exposure == nullptr)
		return 1;
	if (attributes) {
		const int r = update_exposure_attributes();
		if (r < 0)
			return r;
	}
	if (values)
		update_exposure_values();
	if (count_viewcopies(ZELO_IDPROP_EXPOSURETIME) > 0) {
		zelo_property *holder = get_viewcopy(ZELO_IDPROP_EXPOSURETIME, is_exposure_perview_holder() ? 1 : 0);
		if (holder != nullptr)
			exposure->copy_attributes(holder, 1);
	}
	// Set after the attributes were declared and copied from the holder, so the mark stands
	// whatever those steps wrote.
	if (m_exposure_unconfirmed)
		exposure->add_attribute(PROPATTR_VOLATILE);
	return 1;
}

int viewtavo::confirm_exposure()
{
	if (!m_exposure_unconfirmed)
		return 1;
	VIEWERR err = 0;
	// On failure the unconfirmed flag stays set, so the next value query asks the camera again. A
	// negative err is passed on; otherwise a general read failure is returned.
	if (!inquire_tavocmd(err, &tavocmd.AET))
		return err < 0 ? err : ZELOERR_FAILREADCAMERA;
	// The flag must fall before update_exposure_values runs, since that method writes no exposure
	// while it is set.
	m_exposure_unconfirmed = 0;
	zelo_property *exposure = work_property(ZELO_IDPROP_EXPOSURETIME);
	if (exposure != nullptr) {
		exposure->remove_attribute(PROPATTR_VOLATILE);
		update_exposure_values();
		/* The first value known is what a readout change keeps. */
		exposure->set_userset_lastvalue(exposure->get_value(0), 1);
	}
	m_groupupdate[0] |= TAVOGROUP_EXPOSURE | TAVOGROUP_SYNCHRONOUSTIMING;
	return 1;
}

int viewtavo::inquire_propertyvalue_exposure(zelo_property *prop)
{
	// This answers just for an exposure still waiting for confirmation. Once confirmed, the same
	// property gets ZELOERR_NOTIMPLEMENT here like the others.
	if (m_exposure_unconfirmed && prop != nullptr && prop->get_id() == ZELO_IDPROP_EXPOSURETIME)
		return confirm_exposure();
	return ZELOERR_NOTIMPLEMENT;
}

// Works in two ways. While opening, attributes are built from the constants and the exposure
// command type; later, the current attributes are read back and single bits changed, so bits set
// in between survive. Both ways declare the range and default anew, then set the effective state.
// The caller has already checked that EXPOSURE TIME exists.
int viewtavo::update_exposure_attributes()
{
	TAVO_COMMAND &t = tavocmd;
	zelo_property *exposure = work_property(ZELO_IDPROP_EXPOSURETIME);
	zelo_property *control = work_property(ZELO_IDPROP_EXPOSURETIMECONTROL);
	// Copy 0 carries an exposure shared by the views, copies 2 and 3 the exposures of the two
	// views, and copy 1 the larger of those two.
	const bool copies = count_viewcopies(ZELO_IDPROP_EXPOSURETIME) > 0;
	zelo_property *copy[4] = {};
	for (int i = 0; copies && i < 4; i++)
		copy[i] = get_viewcopy(ZELO_IDPROP_EXPOSURETIME, i);
	const int type = t.cmdtype_exposuretime();
	const bool counted = type == 35 || (type == 33 && t.expo.exposure_count_mode == 2);

	double min = 0, max = 0, step = 0;
	if (!t.get_exposuretime_range(min, max, step)) {
		/* Said once, to the opening of an opened view (whose first
		 * refresh does not use it); EXPOSURE TIME stays undeclared. */
		if (m_opening && is_opened() && !m_exposure_unknown_told) {
			m_exposure_unknown_told = 1;
			return ZELOERR_INVALIDSUBARRAY;
		}
		return 1;
	}
	double def = 0;
	const int d = get_exposuretime_default(def);
	if (d < 0)
		return d;
	// The cap has to be applied before the default is clamped and the range declared: with a
	// maximum of 3600 s, both then work with 2100 s.
	if (regparam != nullptr && regparam->enable_softwaretrigger_by_level &&
	    (m_grabspec.word[3] & GRABSPEC3_EXPOSURECAP) && max > EXPOSURE_CAP)
		max = EXPOSURE_CAP;
	/* The default offered is the exposure the camera takes for it. */
	double taken = clamp(def, min, max);
	// Option 0 asks for plain rounding, where neither the asked value nor the step is consulted;
	// the maximum still limits the result.
	if (query_exposure_rounding(taken, def, 0, max, step) >= 0)
		def = taken;
	/* A model whose exposure command type sends nothing keeps its
	 * exposure: EXPOSURE TIME is not writable there. */
	const bool settable = is_exposure_settable(type) != 0;
	// An attribute of 0 means "leave the attributes as they are": range and default are still
	// declared. The opening uses this for copies 2 and 3. Taking the writable bit off here, after
	// the callers' own rules, gives an unsettable command type the last word.
	auto declare = [&](zelo_property *p, uint32_t attribute) {
		if (p == nullptr)
			return;
		if (!settable)
			attribute &= ~ATTR_WRITABLE;
		if (attribute != 0)
			p->set_attribute((int)attribute);
		p->support_range(min, max, step);
		p->set_valuedefault(def);
	};

	if (m_opening) {
		if (copies) {
			for (int i = 0; i < 4; i++)
				declare(copy[i], i < 2 ? (uint32_t)ATTR_EXPOSURE : 0u);
		} else {
			uint32_t attribute = ATTR_EXPOSURE;
			int channels = 0;
			if (!t.grabber_pulse_exposure()) {
				if (type == 23 || type == 29) {
					channels = 3;
					attribute = ATTR_EXPOSURE_RATIO;
				} else if (type == 33 && t.expo.exposure_count_mode == 2 && t.SMD.get_value() == 'D') {
					attribute &= ~ATTR_WRITABLE;
				}
			}
			// Split view without a readable view count has no copies to write to, so its two
			// exposures go into channels of the one property. This comes after the ratio choice
			// because it replaces that attribute.
			if (is_sensormode_splitview() && !readable(work_property(ZELO_IDPROP_NUMBEROFVIEW))) {
				channels = 3;
				attribute = ATTR_EXPOSURE;
			}
			if (channels > 0)
				exposure->support_channel(channels);
			declare(exposure, attribute);
		}
		if (control != nullptr) {
			// DCE is preferred when it supports 'O'. The NMD way offers the values 1 and 2
			// directly; update_exposure_values starts the control at 2, and the later refresh
			// takes the writable bit away at 1 when the trigger source is 1.
			if (t.DCE.is_support('O')) {
				translate_attributes(control, &t.DCE);
				translate_support_values(control, &t.DCE, valuemap_exposuretime_control_dce);
			} else if (t.nmd_exposure_control() && t.NMD.is_support('N')) {
				translate_attributes(control, &t.NMD);
				const int offered[2] = { 1, 2 };
				control->support_modearray(offered, 2);
			}
		}
	} else {
		const bool holder = is_exposure_perview_holder() != 0;
		const bool splitshared = t.AMD.get_value() == 'W' && shiftroi_off(work_property(ZELO_IDPROP_SHIFTROIMODE)) &&
					 !t.expo.splitview_per_view_exposure;
		zelo_property *from = exposure;
		// With AMD at 'W' and the shift off, copy 1 is the source even when the views share one
		// exposure. Its ATTR_PERVIEW bit is therefore removed below before the attributes go to
		// copy 0.
		if (copies)
			from = (type == 44 || (t.AMD.get_value() == 'W' &&
					       shiftroi_off(work_property(ZELO_IDPROP_SHIFTROIMODE)))) &&
					       copy[1] != nullptr
				       ? copy[1]
				       : copy[0];
		if (from == nullptr)
			from = exposure;
		uint32_t attribute = from->get_attribute();
		const int source = read_property_int(ZELO_IDPROP_TRIGGERSOURCE, 0);
		if (readable(control) && t.nmd_exposure_control()) {
			control->set_effective(source == 1);
			if ((int)control->get_value(0) == 1 && source == 1)
				attribute &= ~ATTR_WRITABLE;
			else
				attribute |= ATTR_WRITABLE;
		}
		// Runs after the exposure control rule and overrides it: for the counted types SMD alone
		// settles the writable bit at this point.
		if (counted) {
			if (t.SMD.get_value() == 'D')
				attribute &= ~ATTR_WRITABLE;
			else
				attribute |= ATTR_WRITABLE;
		}
		if (!copies) {
			declare(exposure, attribute);
		} else if (holder) {
			// Copy 1 keeps the per-view bit, while the copies of the single views lose it. Copy 0
			// is not declared in this state.
			declare(copy[1], attribute);
			declare(copy[2], attribute & ~ATTR_PERVIEW);
			declare(copy[3], attribute & ~ATTR_PERVIEW);
		} else {
			declare(copy[0], splitshared ? attribute & ~ATTR_PERVIEW : attribute);
		}
	}

	const int effective = is_exposuretime_effective();
	if (!copies) {
		exposure->set_effective(effective);
	} else if (is_exposure_perview_holder()) {
		for (int i = 1; i < 4; i++)
			if (copy[i] != nullptr)
				copy[i]->set_effective(effective);
		if (type == 44 && t.expo.perview_exposure_busy_rule) {
			for (int i = 1; i < 4; i++) {
				if (copy[i] == nullptr)
					continue;
				if (t.IPR.get_value() == 'I')
					copy[i]->set_attribute_busylocked();
				else
					copy[i]->add_attribute(ATTR_BUSYSET);
			}
		}
	} else if (copy[0] != nullptr) {
		copy[0]->set_effective(effective);
	}
	return 1;
}

// Picks one source of the exposure by camera mode and writes it to the base property or the
// copies. The order of the cases matters: split view is tested before command type 44, so a split
// view never reaches that branch. Beyond the property values, the last branch may also change the
// exposure count and the trigger interval. EXPOSURE TIME must exist.
void viewtavo::update_exposure_values()
{
	TAVO_COMMAND &t = tavocmd;
	zelo_property *exposure = work_property(ZELO_IDPROP_EXPOSURETIME);
	zelo_property *views = work_property(ZELO_IDPROP_NUMBEROFVIEW);
	const bool copies = count_viewcopies(ZELO_IDPROP_EXPOSURETIME) > 0;
	zelo_property *copy[4] = {};
	for (int i = 0; copies && i < 4; i++)
		copy[i] = get_viewcopy(ZELO_IDPROP_EXPOSURETIME, i);
	auto put = [](zelo_property *p, double v) {
		if (p != nullptr)
			p->set_value(v, 0, 1);
	};
	const bool shiftoff = shiftroi_off(work_property(ZELO_IDPROP_SHIFTROIMODE));

	if (m_exposure_unconfirmed) {
		/* The camera has not said its exposure: nothing stands in for
		 * it (confirm_exposure asks again). */
	} else if (is_sensormode_splitview() && !t.is_splitview_emulation_on()) {
		double t1 = 0, t2 = 0;
		if (!shiftoff) {
			t.get_exposuretime(t1);
			t2 = t1;
		} else {
			t.get_exposuretime(t1, t2);
		}
		if (readable(views)) {
			// With 0.01 s and 0.02 s for the views, copies 2 and 3 hold these values, copy 1 shows
			// 0.02 s and is marked as view independent because they differ.
			if (shiftoff && t.expo.splitview_per_view_exposure) {
				put(copy[2], t1);
				put(copy[3], t2);
				put(copy[1], t1 > t2 ? t1 : t2);
				if (copy[1] != nullptr)
					copy[1]->set_multiprop_viewindependent(t1 != t2);
			} else {
				put(copy[0], t1);
			}
		} else {
			exposure->set_value(t2, 1, 1);
			exposure->set_value(t1, 2, 1);
		}
	} else if (is_sensormode_duallightsheet()) {
		double t1 = 0, t2 = 0;
		t.get_exposuretime(t1, t2);
		put(copy[0], t1 > t2 ? t1 : t2);
	} else if (t.cmdtype_exposuretime() == 44) {
		double t1 = 0, t2 = 0;
		t.get_exposuretime(t1, t2);
		const double top = t1 > t2 ? t1 : t2;
		put(copy[0], top);
		put(copy[2], t1);
		put(copy[3], t2);
		put(copy[1], top);
		if (copy[1] != nullptr)
			copy[1]->set_multiprop_viewindependent(t1 != t2);
	} else {
		double e = 0;
		if (t.get_exposuretime(e)) {
			if (copies) {
				put(copy[0], e);
			} else {
				// The exposure is spread over the TDI stages to give the line trigger interval:
				// 0.064 s over 128 stages is 0.0005 s, plus the ultra shutter's offset and width
				// where supported. Grabber and timing object must get the same interval. The
				// property itself keeps the whole, clamped exposure.
				if (t.esc_switched_tdi() && t.AMD.get_value() == 'T') {
					double min = 0, max = 0, step = 0;
					if (t.get_exposuretime_range(min, max, step))
						e = clamp(e, min, max);
					double i = t.expo.tdi_stages > 0 ? e / t.expo.tdi_stages : e;
					if (t.USO.is_supported()) {
						double offset = 0, width = 0;
						t.get_ultra_shutter_offset(offset);
						t.get_ultra_shutter_width(width);
						i += offset + width;
					}
					if (m_grabber != nullptr)
						m_grabber->set_triggerinterval(i);
					t.set_triggerinterval(i);
				} else if (t.expo.exposure_count < 1) {
					// The base value is stored so that the largest channel ratio gives the
					// camera's exposure: 0.04 s with a top ratio of 2 is stored as 0.02 s. Without
					// a positive ratio the exposure is stored undivided.
					if (exposure->get_attribute() & ZPROP_ATTR_HASRATIO) {
						double top = 0;
						for (int c = 1; c <= 3; c++)
							top = exposure->get_ratio(c) > top ? exposure->get_ratio(c) : top;
						if (top > 0)
							e /= top;
					}
				} else {
					// Counted exposures are rebuilt from the last value the user set, not from
					// what was read. While opening there is no such value yet, so the read
					// exposure provides it.
					if (m_opening)
						exposure->set_userset_lastvalue(e, 1);
					double min = 0, max = 0, step = 0;
					t.get_exposuretime_range(min, max, step);
					const double last = exposure->get_userset_lastvalue();
					if (t.SMD.get_value() == 'N') {
						// Rounds up onto the grid that starts at min: with min and step 0.001 s, a
						// last value of 0.0025 s becomes 0.003 s. A single exposure then covers
						// it, hence the count of 1.
						if (step > 0)
							e = ceil((last - min) / step) * step + min;
						t.expo.exposure_count = 1;
					} else if (t.expo.exposure_count_mode == 1 && t.expo.exposure_count_base > 0) {
						// The unit exposure u is AET held between min / base and max. The count is
						// rounded up so that the total is not shorter than the wanted exposure:
						// 1.2 s in units of 0.5 s takes 3 exposures and reports 1.5 s.
						const double u = fmin(max, fmax(min / t.expo.exposure_count_base, t.AET.get_value()));
						if (u > 0) {
							t.expo.exposure_count = (int)ceil(fmin(max, fmax(min, last)) / u);
							e = t.expo.exposure_count * u;
						}
					}
				}
				exposure->set_value(e, 0, 1);
			}
		}
	}

	if (m_opening) {
		if (!m_exposure_unconfirmed)
			exposure->set_userset_lastvalue(exposure->get_value(0), 1);
		// The copies start from their declared default, unlike the base property, which starts
		// from its current value.
		for (int i = 0; i < 4; i++)
			if (copy[i] != nullptr)
				copy[i]->set_userset_lastvalue(copy[i]->get_valuedefault(), 1);
		zelo_property *control = work_property(ZELO_IDPROP_EXPOSURETIMECONTROL);
		if (readable(control))
			control->set_value(2, 0, 1);
	}
}

/*
 * Queries.
 */

int viewtavo::on_query_propertyvalue(zelo_property *p, double &value, int option)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	const int id = p->get_id();
	switch (id) {
	case ZELO_IDPROP_EXPOSURETIME:
		return on_query_propertyvalue_exposuretime(value, option);
	case ZELO_IDPROP_INTERNALLINERATE:
		return on_query_propertyvalue_internallinerate(value, option);
	case ZELO_IDPROP_INTERNALLINESPEED:
		return on_query_propertyvalue_internallinespeed(value, option);
	case ZELO_IDPROP_INTERNALLINEINTERVAL:
		return on_query_propertyvalue_internallineinterval(value, option);
	case ZELO_IDPROP_MASTERPULSEINTERVAL:
		return on_query_propertyvalue_masterpulseinterval(value, option);
	case ZELO_IDPROP_INTERNALFRAMERATE:
		return on_query_propertyvalue_internalframerate(value, option);
	case ZELO_IDPROP_INTERNALFRAMEINTERVAL:
		return on_query_propertyvalue_internalframeinterval(value, option);
	case ZELO_IDPROP_TRIGGERDELAY:
		return on_query_propertyvalue_triggerdelay(value, option);
	default:
		break;
	}
	/* The 16 connectors' delay and period elements. */
	const int DELAY0 = 0x1C0140, PERIOD0 = 0x1C0150;
	// Connectors lie 0x100 apart, so connector 2 has its delay at 0x1C0340 and its period at
	// 0x1C0350. An id that matches none goes to the base class.
	for (int c = 0; c < 16; c++) {
		if (id == DELAY0 + 0x100 * c)
			return on_query_propertyvalue_outputtriggerdelay(c, value, option);
		if (id == PERIOD0 + 0x100 * c)
			return on_query_propertyvalue_outputtriggerperiod(c, value, option);
	}
	return viewgrab::on_query_propertyvalue(p, value, option);
}

/* Nearest and stepped rounding of an exposure (or of the exposure of a
 * frame interval) through the timing object; x is already clamped. The
 * timing grid may pass the maximum, where the camera takes the maximum
 * itself: a value rounded beyond it is the maximum, and the first value
 * below one asked above the range is the maximum too. */
int viewtavo::query_exposure_rounding(double &x, double asked, int option, double max, double step)
{
	const TAVO_COMMAND &t = tavocmd;
	auto rounded = [&](double &v, int which) {
		if (!t.query_exposuretime(v, which))
			return false;
		if (v > max)
			v = max;
		return true;
	};
	const uint32_t uoption = (uint32_t)option;
	if (uoption == 0) {
		if (!rounded(x, 0))
			return ZELOERR_INVALIDVALUE;
		return 1;
	}
	if (uoption == OPTION_NEAREST || uoption == OPTION_NEAREST_ABOVE) {
		// Both neighbours are asked for, and if one cannot be had the other is taken. In a tie
		// OPTION_NEAREST picks the upper one.
		double up = x, down = x;
		const bool okup = rounded(up, 0);
		const bool okdown = rounded(down, -1);
		if (!okup) {
			if (!okdown)
				return ZELOERR_INVALIDVALUE;
			x = down;
		} else if (!okdown) {
			x = up;
		} else if (uoption == OPTION_NEAREST) {
			x = x - down < up - x ? down : up;
		} else {
			// Compares the value as asked, not the clamped one, and lets a relative excess of
			// about 3.6e-7 pass, so that a grid value which went through single precision is not
			// pushed to the next point. For a lower point of 0.01 s, asking 0.010000002 s still
			// gives 0.01 s.
			x = asked <= down * (1 + SINGLE_TOLERANCE) ? down : up;
		}
		return 1;
	}
	int s = steps_of(option);
	/* A grid of one point (no step) has nowhere to step to. */
	if (step <= 0)
		return ZELOERR_OUTOFRANGE;
	// No step up is left when x lies in the same step as the maximum. With a maximum of 10 and a
	// step of 0.5, x = 10 is refused (20 and 20), while 9.7 may still go up (20 and 19).
	if (s > 0 && (long long)(max / step) == (long long)(x / step))
		return ZELOERR_OUTOFRANGE;
	// The clamp has already moved a value from outside the range to its end, and that move counts
	// as the step; stepping once more would skip the end point.
	if (asked < x || (asked > x && s < 0))
		s = 0;
	if (!rounded(x, s))
		return ZELOERR_OUTOFRANGE;
	return 1;
}

int viewtavo::on_query_propertyvalue_exposuretime(double &value, int option)
{
	double min = 0, max = 0, step = 0;
	if (!tavocmd.get_exposuretime_range(min, max, step))
		return ZELOERR_NOTSUPPORT;
	double x = clamp(value, min, max);
	const int r = query_exposure_rounding(x, value, option, max, step);
	if (r >= 0)
		value = x;
	return r;
}

// Works on the grid min + k * step with k from 0 to n. Rates and speeds come in as their interval
// with inverse set, which turns the step direction and measures nearness in the reciprocal. The
// value is changed on success alone.
int viewtavo::_on_query_propertyvalue_internallineinterval(double &value, int option, int inverse)
{
	double min = 0, max = 0, step = 0;
	if (!tavocmd.get_lineinterval_range(min, max, step))
		return ZELOERR_NOTSUPPORT;
	/* A step of 0 makes a grid of one point. */
	const long long n = step > 0 ? (long long)floor((max - min) / step + 0.5) : 0;
	auto g = [&](long long k) { return (double)k * step + min; };
	const double v = value;
	const uint32_t uoption = (uint32_t)option;
	if (uoption == OPTION_NEAREST_ABOVE) {
		// Compared in single precision, so an interval that was stored as a float still matches
		// its own grid point instead of the next one.
		if ((float)min >= (float)v) {
			value = min;
		} else if ((float)v >= (float)max) {
			value = g(n);
		} else {
			long long k = 0;
			while (k < n && (float)g(k) < (float)v)
				k++;
			value = g(k);
		}
		return 1;
	}
	long long k;
	if (v <= min || n == 0) {
		k = 0;
	} else if (v >= max) {
		k = n;
	} else {
		// The search starts 10 points before the estimate and walks up to the first point not
		// below v, which keeps the walk short and absorbs rounding in the division. A millionth of
		// a step is tolerated. With min 10 and step 2, v = 15 gives k = 3, the point 16.
		k = (long long)((v - min) / step - 10);
		if (k < 0)
			k = 0;
		while (k < n && g(k) < v - step / 1e6)
			k++;
	}
	if (uoption == 0) {
		value = g(k);
		return 1;
	}
	if (uoption == OPTION_NEAREST) {
		/* At or below the first point the minimum is the nearest. */
		if (k == 0) {
			value = min;
			return 1;
		}
		const double lower = g(k - 1), upper = g(k);
		bool up;
		// Between 14 and 16, an interval of 15 is a tie and goes to the lower point. For a rate
		// the same 15 goes to 16, since 1/15 is closer to 1/16 than to 1/14.
		if (!inverse)
			up = v - lower > upper - v;
		else
			up = 1 / lower - 1 / v > 1 / v - 1 / upper;
		value = up ? upper : lower;
		return 1;
	}
	int s = steps_of(option);
	if (inverse)
		s = -s;
	const long long to = k + s;
	// Steps count from the first point at or above v, and a step that would leave the grid is
	// refused rather than cut to its end.
	if ((k == n && s > 0) || (k == 0 && s < 0) || to < 0 || to > n)
		return ZELOERR_OUTOFRANGE;
	value = g(to);
	return 1;
}

int viewtavo::on_query_propertyvalue_internallineinterval(double &value, int option)
{
	return _on_query_propertyvalue_internallineinterval(value, option, 0);
}

int viewtavo::on_query_propertyvalue_internallinerate(double &value, int option)
{
	const uint32_t uoption = (uint32_t)option;
	// Plain rounding and steps are first offered to the timing object. The nearest options, and
	// whatever it declines, go through the line interval, which needs a positive rate for the
	// division.
	if (uoption != OPTION_NEAREST && uoption != OPTION_NEAREST_ABOVE) {
		double rate = value;
		if (tavocmd.query_linerate(rate, uoption == 0 ? 0 : steps_of(option))) {
			value = rate;
			return 1;
		}
	}
	if (value <= 0)
		return ZELOERR_INVALIDVALUE;
	double interval = 1 / value;
	const int r = _on_query_propertyvalue_internallineinterval(interval, option, 1);
	if (r >= 0)
		value = 1 / interval;
	return r;
}

int viewtavo::on_query_propertyvalue_internallinespeed(double &value, int option)
{
	double w = 0, h = 0;
	if (!tavocmd.get_sensor_pixel_length(w, h) || h <= 0)
		return ZELOERR_NOTSUPPORT;
	if (value <= 0)
		return ZELOERR_INVALIDVALUE;
	// The interval is the time to move one pixel height: a height of 6.5 at a speed of 650 asks
	// for 0.01. A higher speed means a shorter interval, hence the inverse flag.
	double interval = h / value;
	const int r = _on_query_propertyvalue_internallineinterval(interval, option, 1);
	if (r >= 0)
		value = h / interval;
	return r;
}

int viewtavo::on_query_propertyvalue_internalframeinterval(double &value, int option)
{
	TAVO_COMMAND &t = tavocmd;
	double fmin = 0, fmax = 0, fstep = 0;
	if (!t.get_frameinterval_range(fmin, fmax, fstep))
		return ZELOERR_NOTSUPPORT;
	const double asked = value;
	const double x = clamp(value, fmin, fmax);
	const uint32_t uoption = (uint32_t)option;
	// Here the frame interval follows from the exposure, so it is converted, rounded on the
	// exposure grid and converted back. The value returned is the interval that belongs to the
	// rounded exposure.
	if (t.expo.frameinterval_by_exposure) {
		double e = 0, min = 0, max = 0, step = 0;
		if (!t.frameinterval_to_exposure(x, e) || !t.get_exposuretime_range(min, max, step))
			return ZELOERR_NOTSUPPORT;
		const double asked_e = e;
		e = clamp(e, min, max);
		int r;
		if (uoption == 0 || uoption == OPTION_NEAREST || uoption == OPTION_NEAREST_ABOVE) {
			r = query_exposure_rounding(e, asked_e, option, max, step);
		} else {
			// A step up from above the range is refused here because the clamped exposure is
			// passed below as the asked one too, which hides from the rounding that the request
			// lay outside.
			if (asked > x && steps_of(option) > 0)
				return ZELOERR_OUTOFRANGE;
			r = query_exposure_rounding(e, e, option, max, step);
		}
		if (r < 0)
			return r;
		double f = 0;
		if (!t.exposure_to_frameinterval(e, f))
			return ZELOERR_NOTSUPPORT;
		value = f;
		return 1;
	}
	const char amd = t.AMD.get_value();
	if ((amd != 'L' && amd != 'D') || !t.OPH.is_supported())
		return ZELOERR_NOTIMPLEMENT;
	double e = 0, r = 0, L = 0;
	if (!t.get_exposuretime(e) || !t.get_framereadouttime(r) || !t.get_lineinterval(L) || L <= 0)
		return ZELOERR_NOTSUPPORT;
	int32_t m = 0, M = 0, ostep = 0;
	t.OPH.get_support_range(0, m, M, ostep);
	const int p = read_property_int(ZELO_IDPROP_OUTPUTTRIGGERPREHSYNCCOUNT, 0);
	// The shortest interval is exposure, readout and at least one line; a pre-hsync count above
	// the minimum adds the lines in between. With p = 5, m = 1 and M = 100, base holds 5 lines and
	// k runs from 0 to 95.
	const double base = e + r + (p > m ? p - m + 1 : 1) * L;
	const long long top = (long long)M - p;
	auto at = [&](long long k) { return base + (double)k * L; };
	if (uoption == 0) {
		/* As the write counts the lines: an interval within a hundredth
		 * of a line above a grid point is that point. */
		long long k = (long long)ceil((x - base) / L - 0.01);
		if (k > top)
			return ZELOERR_INVALIDVALUE;
		if (k < 0)
			k = 0;
		value = at(k);
		return 1;
	}
	if (uoption == OPTION_NEAREST || uoption == OPTION_NEAREST_ABOVE) {
		// Unlike plain rounding, the nearest options cut k to the last point instead of failing,
		// and use no hundredth of a line, since both neighbours are compared anyway. Below k = 1
		// there is no lower neighbour to compare.
		long long k = (long long)ceil((x - base) / L);
		if (k > top)
			k = top;
		if (k < 1) {
			value = at(k < 0 ? 0 : k);
			return 1;
		}
		const double lower = at(k - 1), upper = at(k);
		if (uoption == OPTION_NEAREST)
			value = x - lower < upper - x ? lower : upper;
		else
			value = asked <= lower * (1 + SINGLE_TOLERANCE) ? lower : upper;
		return 1;
	}
	const int s = steps_of(option);
	if (asked >= fmax && s > 0)
		return ZELOERR_OUTOFRANGE;
	const long long k = (long long)ceil((x - base) / L - 0.01);
	if (k < 0 || k > top)
		return ZELOERR_INVALIDVALUE;
	const long long to = k + s;
	if (to < 0 || to > top)
		return ZELOERR_OUTOFRANGE;
	value = at(to);
	return 1;
}

int viewtavo::on_query_propertyvalue_internalframerate(double &value, int option)
{
	if (value <= 0)
		return ZELOERR_INVALIDVALUE;
	/* One step up in rate is one step down in interval. */
	const uint32_t uoption = (uint32_t)option;
	int reversed = option;
	if (uoption != 0 && uoption != OPTION_NEAREST && uoption != OPTION_NEAREST_ABOVE) {
		double fmin = 0, fmax = 0, fstep = 0;
		const int s = steps_of(option);
		// Tested on the rate itself, before the interval query clamps it: with a shortest interval
		// of 0.01 s, a step up from 100 or more is refused.
		if (s > 0 && tavocmd.get_frameinterval_range(fmin, fmax, fstep) && fmin > 0 && value >= 1 / fmin)
			return ZELOERR_OUTOFRANGE;
		// Puts the negated count back into the top byte, so 0x01000000 becomes 0xFF000000. The
		// nearest options and 0 pass unchanged.
		reversed = (int)((uint32_t)(uint8_t)(int8_t)(-s) << 24);
	}
	double interval = 1 / value;
	const int r = on_query_propertyvalue_internalframeinterval(interval, reversed);
	if (r >= 0 && interval > 0)
		value = 1 / interval;
	return r;
}

/*
 * Timing getters.
 */

int viewtavo::get_delayed_frametime(double &seconds)
{
	// Returns 1 with the time when the delayed frame is in use, the trigger source is 2 and the
	// active mode is 1 or 2. In other cases seconds is set to 0, so the caller may add it without
	// testing the result.
	double t = 0;
	const int active = read_property_int(ZELO_IDPROP_TRIGGERACTIVE, 0);
	if (is_use_delayedframe() && read_property_int(ZELO_IDPROP_TRIGGERSOURCE, 0) == 2 &&
	    (active == 1 || active == 2) && tavocmd.get_delayed_frametime(t)) {
		seconds = t;
		return 1;
	}
	seconds = 0;
	return 0;
}

int viewtavo::getvalue_vtransfertime(double &seconds)
{
	return tavocmd.get_blankingtime(seconds) ? 1 : ZELOERR_NOTSUPPORT;
}

int viewtavo::getvalue_frameinterval(double &seconds)
{
	if (m_grabber == nullptr)
		return ZELOERR_UNREACH;
	return m_grabber->get_triggerinterval(seconds);
}

int viewtavo::setvalue_frameinterval(double seconds)
{
	if (m_grabber == nullptr)
		return ZELOERR_UNREACH;
	const int r = m_grabber->set_triggerinterval(seconds);
	// The grabber may take a different interval from the one asked, so the timing object is given
	// the one read back. If the read back fails, the timing object is not updated and the result
	// of the write is still returned.
	if (r >= 0 && tavocmd.reread_trigger_interval()) {
		double actual = 0;
		if (m_grabber->get_triggerinterval(actual) >= 0)
			tavocmd.set_triggerinterval(actual);
	}
	return r;
}
