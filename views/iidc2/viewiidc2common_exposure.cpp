// The exposure group of the IIDC2 register views: EXPOSURE TIME and
// EXPOSURE TIME CONTROL over the camera's EXPOSURE TIME, EXPOSURE TIME
// OFFSET and ARRAY OF EXPOSURE TIME registers, with the per-view copies of
// the two-view sensor modes. The underscored operations of the abstract
// view apply the offset; the generic view reports the register as it is,
// the USB3 view with the offset added.
#include "viewiidc2common.h"

#include "iidc2timinginfo.h"
#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// INTERNAL TRIGGER HANDLING values.
enum { HANDLING_SHORTER = 1, HANDLING_BURST = 4, HANDLING_INDIVIDUAL = 7 };

} // namespace

// Yields 0 when there is no register object or the read fails, so callers add it after a read and
// subtract it before a write without a check of their own.
double viewiidc2common::get_exposureoffset()
{
	double offset = 0;
	return m_iidc2 != nullptr && m_iidc2->getexposuretimeoffset(offset) ? offset : 0;
}

/*
 * The abstract view's operations, offset applied.
 */

int viewiidc2common::_get_exposuretime_range(double &min, double &max, double &step, double &def)
{
	// Option bit 0x4000 keeps the line and TDI modes on the exposure register; without it their
	// range comes from the line interval. is_exposure_on_register repeats this condition for the
	// USB3 view, so the two must change together.
	if ((!is_sensormode_line() && !is_sensormode_tdi()) || (m_options & 0x4000)) {
		if (m_iidc2 == nullptr || !m_iidc2->getsupportexpousretime(min, max, step, def))
			return mapped_error(ZELOERR_FAILREADCAMERA);
		// The offset shifts the limits and the default but not the step, which is a difference
		// between two exposures.
		const double offset = get_exposureoffset();
		min += offset;
		max += offset;
		def += offset;
		return 1;
	}
	if (m_iidc2 == nullptr || !m_iidc2->getsupportlineinterval(min, max, step, def))
		return ZELOERR_NOTSUPPORT;
	// The line interval becomes the exposure of a whole pass over the sensor: 10 us at a height of
	// 2048 lines gives 20.48 ms. The step is scaled too, and no offset is added on this path.
	if (is_sensormode_tdi()) {
		// Every line of the sensor is exposed in turn.
		min *= m_sensor_height;
		max *= m_sensor_height;
		step *= m_sensor_height;
		def *= m_sensor_height;
	}
	return 1;
}

// Takes the exposure with the offset included and writes the bare register value: with an offset
// of 0.5 ms, 10 ms is written as 9.5 ms, and _get_exposuretime adds the 0.5 ms back.
int viewiidc2common::_set_exposuretime(double value, int refresh)
{
	if (m_iidc2 == nullptr || !m_iidc2->setexposuretime(value - get_exposureoffset(), refresh))
		return mapped_error(ZELOERR_INVALIDVALUE);
	return 1;
}

int viewiidc2common::_get_exposuretime(double &value)
{
	double v = 0;
	if (m_iidc2 == nullptr || !m_iidc2->getexposuretime(v))
		return mapped_error(ZELOERR_FAILREADCAMERA);
	value = v + get_exposureoffset();
	return 1;
}

// On success the value is replaced by what the camera reads back, which may differ from the
// request. A refused write or a failed read leaves it as the caller passed it; after a failed read
// the write has still been made.
int viewiidc2common::_setget_exposuretime(double &value, int refresh)
{
	const int r = _set_exposuretime(value, refresh);
	return r < 0 ? r : _get_exposuretime(value);
}

int viewiidc2common::_get_exposuredelay_range(double &min, double &max, double &step, double &def)
{
	if (m_iidc2 == nullptr || !m_iidc2->getsupportexposuredelay(min, max, step, def))
		return mapped_error(ZELOERR_FAILREADCAMERA);
	return 1;
}

// The element is the zero-based index into the register array, not a view number; element_of below
// does that translation for the per-view operations.
int viewiidc2common::_get_arrayofexposuretime(int element, double &value)
{
	double v = 0;
	if (m_iidc2 == nullptr || !m_iidc2->getarrayofexposuretime(v, (unsigned int)element))
		return mapped_error(ZELOERR_FAILREADCAMERA);
	value = v + get_exposureoffset();
	return 1;
}

int viewiidc2common::_set_arrayofexposuretime(int element, double value, int refresh)
{
	if (m_iidc2 == nullptr ||
	    !m_iidc2->setarrayofexposuretime(value - get_exposureoffset(), (unsigned int)element, refresh))
		return mapped_error(ZELOERR_INVALIDVALUE);
	return 1;
}

int viewiidc2common::_setget_arrayofexposuretime(int element, double &value, int refresh)
{
	const int r = _set_arrayofexposuretime(element, value, refresh);
	return r < 0 ? r : _get_arrayofexposuretime(element, value);
}

int viewiidc2common::reflect_exposuretime_roiswitching()
{
	if (!is_sensormode_roiswitching())
		return 0;
	for (int id : { ZELO_IDPROP_ROISWITCHINGLARGEEXPOSURETIME, ZELO_IDPROP_ROISWITCHINGSMALLEXPOSURETIME }) {
		zelo_property *p = prop(id);
		if (p != nullptr)
			set_propertyvalue_exposure(p, 0, p->get_userset_lastvalue() - m_exposureresolution);
	}
	return 1;
}

/*
 * Exposure control and the per-view exposure.
 */

int viewiidc2common::get_supportexposurecontrol(unsigned int &mask)
{
	if (m_iidc2 == nullptr)
		return ZELOERR_NOTSUPPORT;
	// Support, read and write of the control each choose between the array register and the single
	// one by the same test, so that all three speak of the same register in a given mode.
	const bool ok = is_onecamera_multiview_mode() ? m_iidc2->getsupportarrayofexposuretimecontrol(mask)
						      : m_iidc2->getsupportexposuretimecontrol(mask);
	return ok ? 1 : (int)ZELOERR_NOTSUPPORT;
}

int viewiidc2common::get_exposurecontrol(unsigned int &code)
{
	if (m_iidc2 == nullptr)
		return ZELOERR_INVALIDPARAM;
	const bool ok = is_onecamera_multiview_mode() ? m_iidc2->getarrayofexposuretimecontrol(code)
						      : m_iidc2->getexposuretimecontrol(code);
	return ok ? 1 : (int)ZELOERR_INVALIDPARAM;
}

int viewiidc2common::set_exposurecontrol(unsigned int code)
{
	if (m_iidc2 == nullptr)
		return ZELOERR_INVALIDPARAM;
	const bool ok = is_onecamera_multiview_mode() ? m_iidc2->setarrayofexposuretimecontrol(code)
						      : m_iidc2->setexposuretimecontrol(code);
	return ok ? 1 : (int)ZELOERR_INVALIDPARAM;
}

// Asks the property and not the camera, so the answer is only as fresh as the property. The
// refresh at opening therefore reads the control before it works out the exposure range.
int viewiidc2common::is_exposurecontrol_off()
{
	return value_is(ZELO_IDPROP_EXPOSURETIMECONTROL, 1) ? 1 : 0;
}

namespace {

// View 2 is element 1 of ARRAY OF EXPOSURE TIME; every other view number
// element 0.
unsigned int element_of(int view)
{
	// View 0, which a write takes as both views, therefore reads the first view's element.
	return view == 2 ? 1u : 0u;
}

} // namespace

// A view above the maximum of NUMBER OF VIEW is refused before the camera is asked: with a maximum
// of 1, view 2 fails while views 0 and 1 pass.
int viewiidc2common::get_propertyvalue_multiple_exposuretimerange(double &min, double &max, double &step,
								  double &def, int view)
{
	zelo_property *views = prop(ZELO_IDPROP_NUMBEROFVIEW);
	if (m_iidc2 == nullptr || views == nullptr || view > views->get_valuemax())
		return ZELOERR_INVALIDPARAM;
	if (!m_iidc2->getsupportarrayofexpousretime(min, max, step, def, element_of(view)))
		return ZELOERR_INVALIDPARAM;
	if (m_usbview) {
		const double offset = get_exposureoffset();
		min += offset;
		max += offset;
		def += offset;
	}
	return 1;
}

int viewiidc2common::get_propertyvalue_multiple_exposuretime(double &value, int view)
{
	zelo_property *views = prop(ZELO_IDPROP_NUMBEROFVIEW);
	if (m_iidc2 == nullptr || views == nullptr || view > views->get_valuemax())
		return ZELOERR_INVALIDPARAM;
	double v = 0;
	if (!m_iidc2->getarrayofexposuretime(v, element_of(view)))
		return ZELOERR_INVALIDPARAM;
	value = m_usbview ? v + get_exposureoffset() : v;
	return 1;
}

// View 1 or 2 writes its own element; any other accepted number, normally 0, writes the same
// exposure to both elements and succeeds only if both take it.
int viewiidc2common::set_propertyvalue_multiple_exposuretime(double value, int view)
{
	zelo_property *views = prop(ZELO_IDPROP_NUMBEROFVIEW);
	if (m_iidc2 == nullptr || views == nullptr || view > views->get_valuemax())
		return ZELOERR_INVALIDPARAM;
	// The range data of the register are refreshed before the write while
	// the exposure attributes are pending.
	const int refresh = (m_groupupdate[1] & 0x4) ? 1 : 0;
	if (m_usbview)
		value -= get_exposureoffset();
	if (view == 1 || view == 2)
		return m_iidc2->setarrayofexposuretime(value, element_of(view), refresh) ? 1 : (int)ZELOERR_INVALIDPARAM;

	// The values shown for the two views are taken before the writes, as they are what a refused
	// element is set back to.
	zelo_property *view1 = viewcopy(ZELO_IDPROP_EXPOSURETIME, 3);
	zelo_property *view2 = viewcopy(ZELO_IDPROP_EXPOSURETIME, 4);
	const double old1 = view1 != nullptr ? view1->get_value(0) : 0;
	const double old2 = view2 != nullptr ? view2->get_value(0) : 0;
	const bool ok1 = m_iidc2->setarrayofexposuretime(value, 0, refresh);
	const bool ok2 = m_iidc2->setarrayofexposuretime(value, 1, 0);
	if (ok1 && ok2)
		return 1;
	// Each element that refused goes back to what its view shows.
	if (!ok1)
		m_iidc2->setarrayofexposuretime(old1, 0, 0);
	if (!ok2)
		m_iidc2->setarrayofexposuretime(old2, 1, 0);
	return ZELOERR_INVALIDPARAM;
}

int viewiidc2common::get_exposuretime_range(double &min, double &max, double &step, double &def)
{
	// One range has to suit both views, so the limits are the overlap: 1 to 100 and 2 to 80 give 2
	// to 80. The step and the default are those of view 1.
	if (is_onecamera_multiview_mode()) {
		double min2 = 0, max2 = 0, step2 = 0, def2 = 0;
		if (get_propertyvalue_multiple_exposuretimerange(min, max, step, def, 1) < 0 ||
		    get_propertyvalue_multiple_exposuretimerange(min2, max2, step2, def2, 2) < 0)
			return ZELOERR_FAILREADCAMERA;
		if (min2 > min)
			min = min2;
		if (max2 < max)
			max = max2;
	} else if (!m_usbview) {
		if (m_iidc2 == nullptr || !m_iidc2->getsupportexpousretime(min, max, step, def))
			return ZELOERR_FAILREADCAMERA;
	} else if (is_sensormode_line() && value_is(ZELO_IDPROP_INTERNALTRIGGERHANDLING, HANDLING_BURST)) {
		if (m_iidc2 == nullptr || !m_iidc2->getsupportlineinterval(min, max, step, def))
			return ZELOERR_FAILREADCAMERA;
	} else {
		const int r = _get_exposuretime_range(min, max, step, def);
		if (r < 0)
			return r;
	}

	// The finer of the two steps wins; a resolution of 0 counts as not known and leaves the
	// register's step.
	if (m_exposureresolution > 0 && m_exposureresolution < step)
		step = m_exposureresolution;

	// Models whose registers do not know the shortest exposure the sensor
	// takes: the timing object does.
	if (!m_usbview && (m_modelkind & ~4) == 1 && m_timing != nullptr && !is_sensormode_kindof_lightsheet() &&
	    !(m_softdipswitch & 0x4000000)) {
		// The mask in the condition lets model kinds 1 and 5 through. In free run the minimum
		// drops further to the frame readout time if that is shorter: a clipped minimum of 5 ms
		// with a readout of 3 ms gives 3 ms.
		min = m_timing->get_clipped_minimumexposure(m_workprop);
		double readout = 0;
		if (is_camera_freerun() && get_acutalframereadouttime(readout) && readout < min)
			min = readout;
	}

	// With the control off the exposure cannot be chosen, so the range shrinks to one value with
	// step 0. Callers recognise this by min equal to max and take away write access. The value is
	// the present exposure while it is effective, in the two-view modes the longer of the two;
	// otherwise it is the minimum for a level trigger and the default for the rest.
	if (is_exposurecontrol_off()) {
		double x;
		if (is_exposuretime_effective()) {
			if (is_onecamera_multiview_mode()) {
				double v1 = 0, v2 = 0;
				get_propertyvalue_multiple_exposuretime(v1, 1);
				get_propertyvalue_multiple_exposuretime(v2, 2);
				x = v1 > v2 ? v1 : v2;
			} else if (m_iidc2 == nullptr || !m_iidc2->getexposuretime(x)) {
				x = def;
			}
		} else {
			x = is_triggeractive_level() ? min : def;
		}
		min = max = def = x;
		step = 0;
	}
	return 1;
}

/*
 * Exposure values on the register's grid. The register layer rounds a
 * written value up onto the register's grid: the values a write takes are
 * that grid's values within the view's range.
 */

int viewiidc2common::is_exposure_on_register()
{
	// Tells whether the shown exposure maps one to one onto the single exposure register. A result
	// other than 0 also guarantees that m_iidc2 is set, which exposuregrid relies on because it
	// calls the register object without a check.
	if (m_iidc2 == nullptr || is_onecamera_multiview_mode() || is_exposurecontrol_off() || !is_exposuretime_effective())
		return 0;
	if (!m_usbview)
		return 1;
	// The USB3 view writes the line interval in this mode, and shows the
	// line interval's range in the line and TDI modes.
	if (is_sensormode_line() && value_is(ZELO_IDPROP_INTERNALTRIGGERHANDLING, HANDLING_BURST))
		return 0;
	return (!is_sensormode_line() && !is_sensormode_tdi()) || (m_options & 0x4000);
}

namespace {

// The register's grid as the view shows it (offset added), within a range.
struct exposuregrid {
	// Borrowed for the length of one calculation. make has to succeed before up is used, since it
	// fills the bounds that up clamps to.
	const myIIDC2 *regs;
	double offset;
	// Both ends are included and count in raw register units, so neighbouring grid values differ
	// by 1 whatever the size of the step in time.
	int32_t lo, hi;

	double at(int32_t raw) const
	{
		double v = 0;
		regs->exposuretime_fromraw(raw, v);
		return v + offset;
	}
	// The grid value a write of x takes (x within the range).
	int32_t up(double x) const
	{
		// Starting from lo and clamping keeps the result in range even where rounding up leaves
		// it. On a grid of tenths with a maximum of 1.05, hi stands for 1.0; an x of 1.04 rounds
		// up to 1.1 and is brought back to 1.0.
		int32_t raw = lo;
		if (!regs->exposuretime_toraw(x - offset, raw))
			return lo;
		return raw < lo ? lo : raw > hi ? hi : raw;
	}
	// The grid within [min, max]; false when it holds no value.
	bool make(double min, double max)
	{
		// Both limits are rounded up, which is right for the minimum but can overshoot the
		// maximum. On a grid of tenths, 0.25 to 1.05 first gives raw 3 to 11; 1.1 lies past 1.05,
		// so hi becomes 10 and the range is 0.3 to 1.0.
		if (!regs->exposuretime_toraw(min - offset, lo) || !regs->exposuretime_toraw(max - offset, hi))
			return false;
		// The maximum rounded up may lie past it.
		if (hi > lo && at(hi) > max)
			hi--;
		return lo <= hi;
	}
};

} // namespace

void viewiidc2common::exposure_range_on_register(double &min, double &max, double &def)
{
	// A range of one value, as while the control is off, is left exactly as it is and not moved
	// onto the grid.
	if (!is_exposure_on_register() || !(min < max))
		return;
	exposuregrid g{ m_iidc2, m_usbview ? get_exposureoffset() : 0, 0, 0 };
	if (!g.make(min, max))
		return;
	min = g.at(g.lo);
	max = g.at(g.hi);
	// The default is brought between the new limits first, because up expects a value within the
	// range.
	def = g.at(g.up(def < min ? min : def > max ? max : def));
}

// Answers what exposure a write would take or which grid value lies some steps away. The top byte
// of the option selects the kind of query. NOTIMPLEMENT means that the grid does not apply and
// leaves the value untouched.
int viewiidc2common::query_exposuretime_on_register(zelo_property *p, double &value, int option)
{
	if (p == nullptr || !is_exposure_on_register())
		return ZELOERR_NOTIMPLEMENT;
	exposuregrid g{ m_iidc2, m_usbview ? get_exposureoffset() : 0, 0, 0 };
	const double min = p->get_valuemin(), max = p->get_valuemax();
	if (!(min < max) || !g.make(min, max))
		return ZELOERR_NOTIMPLEMENT;
	const double x = value < min ? min : value > max ? max : value;
	const int32_t k = g.up(x);
	const uint32_t top = (uint32_t)option >> 24;
	if (option == 0) {
		value = g.at(k);
		return 1;
	}
	if (top == 0x80 || top == 0x81) {
		// The nearer of the grid values around the value (the upper one
		// on a tie); within single precision the lower one when it is
		// the value as a float.
		double v = g.at(k);
		// On a grid of tenths, 0.34 lies between 0.3 and 0.4: option 0x80 picks 0.3 as the nearer,
		// and 0.35 would go up to 0.4. Option 0x81 takes 0.4 for 0.34 and goes down only when the
		// value equals the lower one in single precision, such as 0.3000000001.
		if (k > g.lo && value < v) {
			const double lower = g.at(k - 1);
			if (top == 0x81 ? (float)lower >= (float)value : value - lower < v - value)
				v = lower;
		}
		value = v;
		return 1;
	}
	// The top byte is a signed step count: 0x01 is one up, 0xFF one down. Between two grid values
	// k is already the upper one, so going up spends its first step on reaching it: from 0.34 on a
	// grid of tenths, +1 gives 0.4 and -1 gives 0.3. From below the range +1 lands on the lowest
	// value, from above it -1 on the highest.
	const int steps = (int)(int8_t)top;
	long long to;
	if (value < min)
		to = steps > 0 ? (long long)g.lo + steps - 1 : (long long)g.lo - 1;
	else if (value > max)
		to = steps < 0 ? (long long)g.hi + steps + 1 : (long long)g.hi + 1;
	else if (g.at(k) == value)
		to = (long long)k + steps;
	else
		to = steps > 0 ? (long long)k + steps - 1 : (long long)k + steps;
	// Stepping past an end is reported and not clamped, and the caller's value stays unchanged.
	// The sum is held in 64 bits so that a raw value near the 32-bit limit cannot wrap into the
	// range.
	if (to < g.lo || to > g.hi)
		return ZELOERR_OUTOFRANGE;
	value = g.at((int32_t)to);
	return 1;
}

int viewiidc2common::on_query_propertyvalue(zelo_property *p, double &value, int option)
{
	if (p != nullptr && p->get_id() == ZELO_IDPROP_EXPOSURETIME) {
		// NOTIMPLEMENT alone passes the query on to the base view; other errors, such as
		// OUTOFRANGE, are final answers.
		const int r = query_exposuretime_on_register(p, value, option);
		if (r != ZELOERR_NOTIMPLEMENT)
			return r;
	}
	return viewgrab::on_query_propertyvalue(p, value, option);
}

/*
 * Refresh.
 */

int viewiidc2common::update_properties_exposure(int values, int attributes)
{
	// Attributes settle access, range and effectiveness, values read the camera, and either may be
	// asked for alone. Attributes are handled first because the value part ends by passing the
	// finished state of the selected copy to EXPOSURE TIME.
	if (!values && !attributes)
		return 1;
	zelo_property *exposure = prop(ZELO_IDPROP_EXPOSURETIME);
	zelo_property *control = prop(ZELO_IDPROP_EXPOSURETIMECONTROL);
	if (exposure == nullptr)
		return ZELOERR_UNREACH;
	// Slot 0 stays empty so that the index equals the copy number. Copy 1 serves the views as one,
	// copy 2 the split view as a whole, and copies 3 and 4 its view 1 and view 2.
	zelo_property *copies[5] = { nullptr, viewcopy(ZELO_IDPROP_EXPOSURETIME, 1),
				     viewcopy(ZELO_IDPROP_EXPOSURETIME, 2), viewcopy(ZELO_IDPROP_EXPOSURETIME, 3),
				     viewcopy(ZELO_IDPROP_EXPOSURETIME, 4) };
	const bool hascopies = copies[1] != nullptr;
	zelo_property *handling = prop(ZELO_IDPROP_INTERNALTRIGGERHANDLING);
	const bool handlingeffective = effective(handling) && readable(handling);

	if (attributes) {
		unsigned int mask = 0;
		if (control != nullptr && get_supportexposurecontrol(mask) >= 0 && (!m_usbview || !is_sensormode_line()) &&
		    (mask & 0x3) == 0x3) {
			// Reached only when the camera supports both off (1) and on (2); with just one of them
			// there is nothing to choose and the control is not made available here.
			static const int modes[] = { 1, 2 };
			control->set_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
			control->reset_support();
			control->support_modearray(modes, 2);
			control->set_valuedefault(2);
			control->set_effective(is_exposuretime_effective());
		}
	}
	// The camera's control first: the range below depends on it.
	unsigned int code = 0;
	// The camera's setting is adopted only at opening; later the property leads and writes go
	// through set_propertyvalue_exposure.
	if (values && m_opening && readable(control) && get_exposurecontrol(code) >= 0)
		control->set_value(code == 1 ? 1 : 2, 0, 1);

	if (attributes) {
		double min = 0, max = 0, step = 0, def = 0;
		get_exposuretime_range(min, max, step, def);
		// Moves the limits onto the register's grid so that the ends shown to the user are
		// exposures that a write can really take.
		exposure_range_on_register(min, max, def);

		if (m_opening) {
			const int a = min != max ? 0x830000 : 0x810000;
			if (hascopies) {
				set_multiprop_attribute(copies[1], a, 0, 0);
				set_multiprop_attribute(copies[2], a, 0, 0);
				for (int c = 1; c <= 4; c++) {
					copies[c]->support_range(min, max, step);
					copies[c]->set_valuedefault(def);
				}
			} else {
				exposure->set_attribute(a);
				exposure->support_range(min, max, step);
				exposure->set_valuedefault(def);
			}
		} else {
			// After opening, only the copy that stands for the current views is changed. Its
			// present attribute word is the starting point, so that bits other than write access
			// survive.
			zelo_property *p = hascopies ? selected_exposurecopy() : exposure;
			uint32_t a = p->get_attribute();
			if (min != max)
				a |= ZPROP_ATTR_WRITABLE;
			else
				a &= ~(uint32_t)ZPROP_ATTR_WRITABLE;
			propertysettings settings;
			settings.set_attribute((int)a);
			settings.support_range(min, max, step);
			settings.set_valuedefault(def);
			p->update_settings(settings);
			// In split view the single views get the same range as their common copy, but without
			// the has-view bit, since they have no views below them.
			if (p == copies[2]) {
				propertysettings views;
				views.set_attribute((int)(a & ~(uint32_t)ZPROP_ATTR_HASVIEW));
				views.support_range(min, max, step);
				views.set_valuedefault(def);
				copies[3]->update_settings(views);
				copies[4]->update_settings(views);
			}
		}

		if (!m_usbview && m_modelkind == 1 && hascopies && m_timing != nullptr && is_sensormode_splitview() &&
		    handlingeffective) {
			// The views of the K17816 share its clipped minimum exposure.
			const double clipped = m_timing->get_clipped_minimumexposure(m_workprop);
			double v1 = copies[3]->get_value(0), v2 = copies[4]->get_value(0);
			const bool off = is_exposurecontrol_off() != 0;
			// Unless the views are handled individually they must share one exposure, the smallest
			// of the clipped minimum and the two present values: with 5, 8 and 3 both views go to
			// 3. The camera is written only if one of them differs from that.
			if (handling->get_value(0) != HANDLING_INDIVIDUAL) {
				double x = clipped < v1 ? clipped : v1;
				if (v2 < x)
					x = v2;
				if (!(v1 == x && v2 == x))
					set_propertyvalue_multiple_exposuretime(x, 0);
				copies[1]->set_value(x, 0, 1);
				copies[1]->set_multiprop_viewindependent(0);
				if (max > clipped)
					max = clipped;
				if (off) {
					min = def = clipped;
					step = 0;
				}
				copies[1]->support_range(min, max, step);
				copies[1]->set_valuedefault(def);
			} else {
				// Handled individually, each view is only lifted to the clipped minimum: with a
				// minimum of 5 and views at 8 and 3, the second becomes 5, and copy 2 shows the
				// longer, 8.
				if (clipped > v1) {
					set_propertyvalue_multiple_exposuretime(clipped, 1);
					copies[3]->set_value(clipped, 0, 1);
					v1 = clipped;
				}
				if (clipped > v2) {
					set_propertyvalue_multiple_exposuretime(clipped, 2);
					copies[4]->set_value(clipped, 0, 1);
					v2 = clipped;
				}
				copies[2]->set_value(v1 > v2 ? v1 : v2, 0, 1);
				copies[2]->set_multiprop_viewindependent(v1 != v2);
				if (min < clipped)
					min = clipped;
				if (off) {
					max = def = clipped;
					step = 0;
				}
				for (int c = 2; c <= 4; c++) {
					copies[c]->support_range(min, max, step);
					copies[c]->set_valuedefault(def);
				}
			}
		}

		int on = is_exposuretime_effective();
		zelo_property *preset = arrayelement(0x902000); // PRESET FEATURE EXPOSURE TIME[0]
		// A readable preset exposure under the sequential trigger makes EXPOSURE TIME ineffective,
		// whatever is_exposuretime_effective reports.
		if (is_triggermode_sequential() && readable(preset))
			on = 0;
		if (hascopies) {
			if (is_sensormode_splitview()) {
				for (int c = 2; c <= 4; c++)
					copies[c]->set_effective(on);
			} else {
				copies[1]->set_effective(on);
			}
		} else {
			exposure->set_effective(on);
		}
	}

	if (values) {
		// While the control is off or the exposure has no effect, the shown value is kept and not
		// read from the camera. Switching the control on later writes that kept value back.
		if (is_exposuretime_effective() && !is_exposurecontrol_off()) {
			double x = 0;
			if (hascopies && is_onecamera_multiview_mode()) {
				const bool single = !is_sensormode_splitview() ||
						    (handlingeffective && handling->get_value(0) == HANDLING_SHORTER);
				if (single) {
					if (get_propertyvalue_multiple_exposuretime(x, 0) >= 0)
						copies[1]->set_value(x, 0, 1);
				} else {
					double v1 = 0, v2 = 0;
					get_propertyvalue_multiple_exposuretime(v1, 1);
					get_propertyvalue_multiple_exposuretime(v2, 2);
					copies[3]->set_value(v1, 0, 1);
					copies[4]->set_value(v2, 0, 1);
					// The common copy shows the longer exposure and is marked view independent
					// only if the two differ: 10 and 20 show as 20, marked.
					// reflect_propertyvalue_exposuretime goes by this mark when it decides whether
					// to write the views separately.
					copies[2]->set_value(v1 > v2 ? v1 : v2, 0, 1);
					copies[2]->set_multiprop_viewindependent(v1 != v2);
				}
			} else {
				zelo_property *target = hascopies ? copies[1] : exposure;
				// The source has to match the place that set_propertyvalue_exposure writes to: the
				// bare register for the generic view, the line interval for USB3 burst handling in
				// the line mode, and otherwise the register with its offset.
				bool ok;
				if (!m_usbview)
					ok = m_iidc2 != nullptr && m_iidc2->getexposuretime(x);
				else if (!hascopies && is_sensormode_line() &&
					 value_is(ZELO_IDPROP_INTERNALTRIGGERHANDLING, HANDLING_BURST))
					ok = get_lineinterval(x) != 0;
				else
					ok = _get_exposuretime(x) >= 0;
				if (ok)
					target->set_value(x, 0, 1);
			}
		}
		if (hascopies)
			exposure->copy_attributes(selected_exposurecopy(), 1);
	}
	return 1;
}

/*
 * Writes.
 */

int viewiidc2common::set_propertyvalue_exposure(zelo_property *p, int id, double value)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;

	int r = 1;
	if (p->get_id() == ZELO_IDPROP_EXPOSURETIME) {
		// Kept apart because value may be replaced by the camera's readback below, while the last
		// user value must stay what was asked for.
		const double requested = value;
		if (!is_exposurecontrol_off() && is_exposuretime_effective()) {
			// The master pulse of a running capture is held for the write.
			const bool stopped = !m_usbview && m_stopmasterpulse_for_exposure && is_busy() &&
					     is_triggersource_masterpulse() && m_iidc2->setmasterpulsecontrol(1);
			const int refresh = (m_groupupdate[1] & 0x4) ? 1 : 0;
			if (is_onecamera_multiview_mode()) {
				// Bits 24 to 27 of the id carry the view: 0x02000000 means view 2, and a plain id
				// gives 0, which writes both views.
				const int view = (id >> 24) & 0xF;
				r = set_propertyvalue_multiple_exposuretime(value, view);
				zelo_property *c2 = viewcopy(ZELO_IDPROP_EXPOSURETIME, 2);
				zelo_property *c3 = viewcopy(ZELO_IDPROP_EXPOSURETIME, 3);
				zelo_property *c4 = viewcopy(ZELO_IDPROP_EXPOSURETIME, 4);
				if (r >= 0 && readable(prop(ZELO_IDPROP_NUMBEROFVIEW)) && c2 != nullptr) {
					// Only the written views are read back; the other keeps its shown value. If a
					// readback fails, the old value stays as well, since the variables start from
					// the copies.
					double v1 = c3->get_value(0), v2 = c4->get_value(0);
					if (view != 2)
						get_propertyvalue_multiple_exposuretime(v1, 1);
					if (view != 1)
						get_propertyvalue_multiple_exposuretime(v2, 2);
					c3->set_value(v1, 0, 1);
					c4->set_value(v2, 0, 1);
					c2->set_value(v1 > v2 ? v1 : v2, 0, 1);
					c2->set_multiprop_viewindependent(v1 != v2);
				}
				if (r >= 0 && !m_usbview)
					set_propertyvalue_masterpulse_interval(
						prop(ZELO_IDPROP_MASTERPULSEINTERVAL) != nullptr
							? prop(ZELO_IDPROP_MASTERPULSEINTERVAL)->get_userset_lastvalue()
							: 0);
			} else if (!m_usbview) {
				double readback = 0;
				if (!m_iidc2->setexposuretime(value, refresh)) {
					r = ZELOERR_INVALIDVALUE;
				} else {
					// A failed readback does not undo the write; the requested value is then
					// shown.
					if (m_iidc2->getexposuretime(readback))
						value = readback;
					zelo_property *interval = prop(ZELO_IDPROP_MASTERPULSEINTERVAL);
					// The master pulse interval is set again from the user's last request after
					// the exposure has changed. Its result is ignored, so a refusal there does not
					// fail the exposure write.
					set_propertyvalue_masterpulse_interval(
						interval != nullptr ? interval->get_userset_lastvalue() : 0);
				}
			} else if (is_sensormode_line() && value_is(ZELO_IDPROP_INTERNALTRIGGERHANDLING, HANDLING_BURST)) {
				if (!m_iidc2->setlineinterval(value))
					r = ZELOERR_UNREACH;
			} else {
				r = _setget_exposuretime(value, refresh);
			}
			// The master pulse is released before the error return, or a refused exposure would
			// leave it held during the capture.
			if (stopped)
				m_iidc2->setmasterpulsecontrol(2);
			if (r < 0)
				return r;
		}
		p->set_userset_lastvalue(requested);
	} else if (p->get_id() == ZELO_IDPROP_EXPOSURETIMECONTROL) {
		const double old = p->get_value(0);
		if (value != 1 && value != 2) {
			p->set_value(old, 0, 1);
			// 0x1000E is the sum of the trigger (0x2), exposure (0x4), output trigger (0x8) and
			// synchronous timing (0x10000) bits, so the next refresh reads those values again.
			// This is done on refusal too, after the old setting has been put back.
			mark_values(0x1000E);
			return ZELOERR_INVALIDPARAM;
		}
		const unsigned int code = value == 1 ? 1 : 2;
		// While the exposure has no effect the camera is not written, and the choice is kept in
		// the property alone.
		if (is_exposuretime_effective()) {
			r = set_exposurecontrol(code);
			if (r < 0) {
				p->set_value(old, 0, 1);
				mark_values(0x1000E);
				return r;
			}
			if (value != 1) {
				// Switching the control on: the camera takes the present
				// exposure again.
				zelo_property *c1 = viewcopy(ZELO_IDPROP_EXPOSURETIME, 1);
				if (c1 == nullptr) {
					zelo_property *exposure = prop(ZELO_IDPROP_EXPOSURETIME);
					if (exposure != nullptr)
						m_iidc2->setexposuretime(exposure->get_actualvalue(), 0);
				} else if (is_sensormode_splitview()) {
					// Each view gets back its own exposure, as one write for both would make them
					// equal.
					set_propertyvalue_multiple_exposuretime(
						viewcopy(ZELO_IDPROP_EXPOSURETIME, 3)->get_value(0), 1);
					set_propertyvalue_multiple_exposuretime(
						viewcopy(ZELO_IDPROP_EXPOSURETIME, 4)->get_value(0), 2);
				} else {
					m_iidc2->setexposuretime(c1->get_actualvalue(), 0);
				}
			}
		}
		mark_values(0x1000E);
		// EXPOSURE TIME's range follows the control (one value while off).
		m_groupupdate[1] |= 0x4;
	} else {
		return ZELOERR_INVALIDPARAM;
	}

	// For EXPOSURE TIME this may be the readback and not the request; the request was stored
	// separately above.
	p->set_value(value);
	if (is_sensormode_kindof_lightsheet())
		update_lightsheet_perhsync_triggerdelay(nullptr, 0);
	// A new exposure leaves the attributes of the synchronous timing group pending, and the values
	// of both that group and the exposure group, until the next refresh.
	m_groupupdate[1] |= 0x10000;
	m_groupupdate[0] |= 0x10004;
	return r;
}

int viewiidc2common::reflect_propertyvalue_exposuretime()
{
	zelo_property *exposure = prop(ZELO_IDPROP_EXPOSURETIME);
	if (exposure == nullptr)
		return 1;
	// Each request is repeated one resolution lower because the register layer rounds up: with a
	// resolution of 0.01, a last request of 10 is asked for as 9.99.
	const double r = m_exposureresolution;
	zelo_property *c2 = viewcopy(ZELO_IDPROP_EXPOSURETIME, 2);
	if (c2 != nullptr && is_onecamera_multiview_mode() && c2->is_multiprop_viewindependent()) {
		// The shifted number is the view selector that set_propertyvalue_exposure takes out of the
		// id, so views with different exposures are written one after the other.
		set_propertyvalue_exposure(exposure, 1 << 24,
					   viewcopy(ZELO_IDPROP_EXPOSURETIME, 3)->get_userset_lastvalue() - r);
		set_propertyvalue_exposure(exposure, 2 << 24,
					   viewcopy(ZELO_IDPROP_EXPOSURETIME, 4)->get_userset_lastvalue() - r);
		return 1;
	}
	const zelo_property *src = exposure;
	if (c2 != nullptr)
		src = is_onecamera_multiview_mode() ? c2 : viewcopy(ZELO_IDPROP_EXPOSURETIME, 1);
	// With id 0 a two-view mode writes the same exposure to both views. The outcome is not passed
	// on; the caller gets 1 even if the write is refused.
	set_propertyvalue_exposure(exposure, 0, src->get_userset_lastvalue() - r);
	return 1;
}

int viewiidc2common::reflect_propertyvalue_lineinterval()
{
	// Sends the user's last line interval through the synchronous timing write once more, with its
	// usual checks, and ignores the result.
	zelo_property *interval = prop(ZELO_IDPROP_INTERNALLINEINTERVAL);
	if (interval != nullptr)
		set_propertyvalue_synchronoustiming(interval, interval->get_userset_lastvalue());
	return 1;
}

int viewiidc2common::on_query_propertyvalue_internallinerate(double &, int)
{
	// This and the three queries below give no answer at this level: they leave the value alone
	// and return the same code with which the exposure query declines.
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc2common::on_query_propertyvalue_internallineinterval(double &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc2common::on_query_propertyvalue_internalframerate(double &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc2common::on_query_propertyvalue_internalframeinterval(double &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}
