// The exposure and line-timing writes of the CoaXPress IIDC2 view: the TDI
// exposure set through the line interval; after every exposure or line
// timing the camera took, the end of the trigger recovery (an exposure cut
// short loses its frame); the frame interval and rate handed to the
// pre-HSYNC delay; the line interval counted in ticks of the line clock
// where the line number is writable, and snapped onto the camera's grid on
// the line camera (type 130). The refreshes are the shared ones.
#include "viewiidc2coax.h"

#include <math.h>

#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

int viewiidc2coax::set_propertyvalue_exposure(zelo_property *p, int id, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	const int which = p->get_id();
	int r;
	if (which == ZELO_IDPROP_EXPOSURETIME && is_sensormode_tdi() && is_exposuretime_effective()) {
		if (!writable(p))
			return ZELOERR_NOTWRITABLE;
		if (!p->is_support(value))
			return ZELOERR_INVALIDPARAM;
		// TDI exposes each line for the time the whole sensor takes.
		const double height = m_sensor_height > 0 ? m_sensor_height : 1;
		double line = value / height;
		if (!set_lineinterval(line))
			return ZELOERR_INVALIDVALUE;
		double readback = 0;
		if (get_lineinterval(readback))
			line = readback;
		p->set_userset_lastvalue(value);
		p->set_value(height * line, 0, 1);
		r = 1;
	} else {
		r = viewiidc2common::set_propertyvalue_exposure(p, id, value);
		if (r < 0 || (which != ZELO_IDPROP_EXPOSURETIME && which != ZELO_IDPROP_ROISWITCHINGLARGEEXPOSURETIME &&
			      which != ZELO_IDPROP_ROISWITCHINGSMALLEXPOSURETIME))
			return r;
	}
	if (m_waittriggerrecovery)
		update_trigprotect_by_TGReset();
	if (is_sensormode_progressive())
		update_lightsheet_perhsync_triggerdelay(p, value);
	mark_both(0x10004);
	return r;
}

int viewiidc2coax::update_properties_exposure(int values, int attributes)
{
	const int r = viewiidc2common::update_properties_exposure(values, attributes);
	if (r < 0)
		return r;
	zelo_property *exposure = prop(ZELO_IDPROP_EXPOSURETIME);
	if (attributes && exposure != nullptr && is_support_roiswitching()) {
		// ROI switching exposes its two regions by their own times:
		// EXPOSURE TIME is written only outside it (in the copy that
		// stands for it too, where the views keep copies).
		zelo_property *shown[] = { exposure, selected_exposurecopy() };
		for (zelo_property *p : shown) {
			if (p == nullptr)
				continue;
			if (is_sensormode_roiswitching())
				p->remove_attribute(ZPROP_ATTR_WRITABLE);
			else
				p->add_attribute(ZPROP_ATTR_WRITABLE);
		}
	}
	if (!values || !is_sensormode_tdi() || !is_exposuretime_effective() || is_exposurecontrol_off())
		return r;
	// TDI exposes each line for the time the whole sensor takes; the
	// camera's exposure register does not follow the line interval.
	double line = 0;
	if (!get_lineinterval(line))
		return r; // the value stays as the shared refresh left it
	const double height = m_sensor_height > 0 ? m_sensor_height : 1;
	zelo_property *targets[] = { exposure, viewcopy(ZELO_IDPROP_EXPOSURETIME, 1) };
	for (zelo_property *p : targets) {
		if (p != nullptr)
			p->set_value(height * line, 0, 1);
	}
	return r;
}

int viewiidc2coax::set_propertyvalue_synchronoustiming(zelo_property *p, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const int id = p->get_id();
	zelo_property *interval = prop(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
	zelo_property *rate = prop(ZELO_IDPROP_INTERNALFRAMERATE);
	if (id == ZELO_IDPROP_INTERNALFRAMEINTERVAL || id == ZELO_IDPROP_INTERNALFRAMERATE) {
		if (!(value > 0))
			return ZELOERR_INVALIDPARAM;
		const double seconds = id == ZELO_IDPROP_INTERNALFRAMERATE ? 1 / value : value;
		const int r = update_lightsheet_perhsync_triggerdelay(interval, seconds);
		if (r < 0)
			return r;
		p->set_value(value);
		// The other form follows as the application's own.
		zelo_property *other = id == ZELO_IDPROP_INTERNALFRAMERATE ? interval : rate;
		if (other != nullptr)
			other->set_userset_lastvalue(1 / value, 1);
		mark_both(0x1000C);
		return r;
	}
	if (id != ZELO_IDPROP_INTERNALLINERATE && id != ZELO_IDPROP_INTERNALLINESPEED &&
	    id != ZELO_IDPROP_INTERNALLINEINTERVAL)
		return ZELOERR_NOTSUPPORT;
	if (p->is_locked())
		return 1;
	const double h = value_of(ZELO_IDPROP_IMAGEDETECTORPIXELHEIGHT) * 1e-6;

	if (is_horizontallinenumber_writable()) {
		if (id == ZELO_IDPROP_INTERNALLINERATE)
			return ZELOERR_UNREACH;
		const double t = id == ZELO_IDPROP_INTERNALLINEINTERVAL ? value : h / value;
		double min = 0, max = 0, step = 0, def = 0, f = 0;
		if (_getsupporthorizontallinenumber(min, max, step, def) < 0)
			return ZELOERR_INVALIDPARAM;
		if (!get_baseclock(f) || !(f > 0))
			return ZELOERR_INVALIDPARAM;
		// Within 1e-7 of a tick above a whole number is that number.
		double n = ceil(t * f - 1e-7);
		if (!(n >= min))
			n = min;
		if (n > max)
			n = max;
		const int r = _set_horizontallinenumber(n);
		if (r < 0)
			return r;
		const double seconds = n / f;
		p->set_value(id == ZELO_IDPROP_INTERNALLINEINTERVAL ? seconds : h / seconds, 0, 1);
		if (m_waittriggerrecovery)
			update_trigprotect_by_TGReset();
		update_lightsheet_perhsync_triggerdelay(p, 0);
		mark_both(0x1000E);
		return 1;
	}

	if (m_timingflags & COAXTIMING_LINECONTROL) {
		if (id == ZELO_IDPROP_INTERNALLINEINTERVAL)
			return ZELOERR_UNREACH;
		double t = id == ZELO_IDPROP_INTERNALLINERATE ? 1 / value : h / value;
		double min = 0, max = 0, step = 0;
		if ((m_timingflags & COAXTIMING_SNAP) && get_lineinterval_range(min, max, step)) {
			if (t < min) {
				t = min;
			} else if (t >= max) {
				t = max;
			} else if (step > 0) {
				// Off the grid by more than a thousandth of a step:
				// the grid point below.
				const double below = min + floor((t - min) / step) * step;
				if (t > below + step / 1000)
					t -= step;
			}
		}
		if (!set_lineinterval(t))
			return ZELOERR_INVALIDPARAM;
		double readback = 0;
		get_lineinterval(readback);
		mark_both(0x1000C);
		return 1;
	}

	if (id == ZELO_IDPROP_INTERNALLINERATE) {
		if (!set_linerate(value))
			return ZELOERR_INVALIDPARAM;
		double read = value;
		if (get_linerate(read))
			p->set_value(read, 0, 1);
	} else if (id == ZELO_IDPROP_INTERNALLINESPEED) {
		double read = value;
		if (set_linespeed(value)) {
			if (get_linespeed(read))
				p->set_value(read, 0, 1);
		} else {
			if (!(value > 0) || !set_lineinterval(h / value))
				return ZELOERR_INVALIDPARAM;
			double t = 0;
			if (get_lineinterval(t) && t > 0)
				p->set_value(h / t, 0, 1);
		}
	} else {
		return ZELOERR_UNREACH;
	}
	mark_both(0x1000C);
	return 1;
}

int viewiidc2coax::is_horizontallinenumber_writable()
{
	if (is_sensormode_kindof_lightsheet())
		return 1;
	return m_horizontallinenumber_free && m_iidc2 != nullptr && m_iidc2->is_horizontallinenumber_writable() ? 1 : 0;
}
