/*
 * viewvexor2coax: exposure and line timing of the CoaXPress view. In LINE
 * mode the exposure is the line interval; in TDI mode the line interval
 * times the stage count (the sensor's rows, each line exposed once per
 * stage). With the line timing option the line rate and speed are derived
 * from the line interval register, written as a line interval (with the
 * rate rounding option the interval at or below the one asked for) and
 * their queries rounded on the line interval's grid.
 */
#include "viewvexor2coax.h"

#include <math.h>

#include "myIIDC2.h"
#include "property.h"
#include "vexor2grid.h"
#include "vexor2props.h"
#include "zeloapi4.h"

using namespace vexor2props;

namespace {

enum : int {
	ATTR_DERIVED = 0x14000,
	// Writable with the value-rounding bits.
	ATTR_ROUNDED_WRITABLE = 0xC20000,
	// Groups a line timing write asks to refresh (trigger, exposure,
	// synchronous timing).
	TIMING_REFRESH = 0x10006,
};

} // namespace

int viewvexor2coax::stagecount() const
{
	return m_sensor_height > 1 ? m_sensor_height : 1;
}

bool viewvexor2coax::detector_lines(double &d) const
{
	double w;
	return m_iidc2 != nullptr && m_iidc2->getimagedetectorsize(w, d);
}

int viewvexor2coax::get_exposuretime_range(double &min, double &max, double &step, double &def)
{
	if (m_iidc2 == nullptr)
		return ZELOERR_NOTSUPPORT;
	if (!is_linemode())
		return m_iidc2->getsupportexpousretime(min, max, step, def) ? 1 : ZELOERR_NOTSUPPORT;
	if (!m_iidc2->getsupportlineinterval(min, max, step, def))
		return ZELOERR_NOTSUPPORT;
	if (is_sensormode_tdi()) {
		const double n = stagecount();
		min *= n;
		max *= n;
		step *= n;
		def *= n;
	}
	return 1;
}

bool viewvexor2coax::read_exposure(zelo_property *, bool, double &v)
{
	if (!is_linemode())
		return m_iidc2->getexposuretime(v);
	double interval;
	if (!get_lineinterval(interval))
		return false;
	v = is_sensormode_tdi() ? interval * stagecount() : interval;
	return true;
}

bool viewvexor2coax::write_exposure(double value, double &readback)
{
	if (!is_linemode()) {
		if (!m_iidc2->setexposuretime(value, 0))
			return false;
		m_iidc2->getexposuretime(readback);
		return true;
	}
	if (!is_sensormode_tdi())
		return set_lineinterval(value);
	const double n = stagecount();
	if (!set_lineinterval(value / n))
		return false;
	double interval;
	if (get_lineinterval(interval))
		readback = interval * n;
	return true;
}

int viewvexor2coax::update_properties_synchronoustiming(int values, int capabilities)
{
	if ((!values && !capabilities) || m_iidc2 == nullptr)
		return 1;
	zelo_property *linerate = vexor2_property(ZELO_IDPROP_INTERNALLINERATE);
	zelo_property *linespeed = vexor2_property(ZELO_IDPROP_INTERNALLINESPEED);
	const bool linetiming = (m_coaxflags & COAXFLAG_LINETIMING) != 0;
	if (capabilities) {
		offer_frametiming(is_camera_freerun());
		const bool area = is_sensormode_area() != 0;
		auto offer_line = [&](zelo_property *p, double min, double max, double step) {
			p->set_attribute(ATTR_DERIVED);
			if (area) {
				p->remove_attribute(ATTR_ROUNDED_WRITABLE);
				p->support_range(max, max, 0);
			} else {
				p->add_attribute(ATTR_ROUNDED_WRITABLE);
				p->support_range(min, max, step);
			}
			p->set_valuedefault(max);
			p->set_effective(area);
		};
		double min, max, step, def, d = 0;
		if (linetiming) {
			// Both from the line interval range: d lines per interval.
			if (m_iidc2->getsupportlineinterval(min, max, step, def) && min > 0 && max > 0) {
				if (linerate != nullptr)
					offer_line(linerate, 1 / max, 1 / min, vexor2_ratestep(1, max, step));
				if (linespeed != nullptr && detector_lines(d))
					offer_line(linespeed, d / max, d / min, vexor2_ratestep(d, max, step));
			}
		} else {
			if (linerate != nullptr && m_iidc2->getsupportlinerate(min, max, step, def))
				offer_line(linerate, min, max, step);
			if (linespeed != nullptr && m_iidc2->getsupportlinespeed(min, max, step, def))
				offer_line(linespeed, min, max, step);
		}
	}
	if (values) {
		read_frametiming();
		double v, d;
		if (!linetiming) {
			if (readable(linerate) && get_linerate(v))
				update_property_value(linerate, 0, v);
			if (readable(linespeed) && get_linespeed(v))
				update_property_value(linespeed, 0, v);
		} else if ((readable(linerate) || readable(linespeed)) && get_lineinterval(v) && v > 0) {
			if (readable(linerate))
				update_property_value(linerate, 0, 1 / v);
			if (readable(linespeed) && detector_lines(d))
				update_property_value(linespeed, 0, d / v);
		}
	}
	return 1;
}

int viewvexor2coax::set_propertyvalue_synchronoustiming(zelo_property *prop, double value)
{
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const int id = prop->get_id() & ~0xF;
	double readback = value;
	if (id == ZELO_IDPROP_INTERNALLINEINTERVAL || !(m_coaxflags & COAXFLAG_LINETIMING)) {
		const int r = write_linetiming(id, value, readback);
		if (r != 1)
			return r;
	} else {
		if (id != ZELO_IDPROP_INTERNALLINERATE && id != ZELO_IDPROP_INTERNALLINESPEED)
			return ZELOERR_NOTSUPPORT;
		double d = 1;
		if (id == ZELO_IDPROP_INTERNALLINESPEED && !detector_lines(d))
			return ZELOERR_NOTSUPPORT;
		if (value <= 0 || d <= 0)
			return ZELOERR_INVALIDPARAM;
		double interval = d / value;
		double min, max, step, def;
		if ((m_coaxflags & COAXFLAG_RATEROUNDING) && m_iidc2->getsupportlineinterval(min, max, step, def)) {
			const vexor2grid grid = { min, max, step, true, true, true };
			interval = grid.fit(interval);
		}
		if (!set_lineinterval(interval))
			return ZELOERR_INVALIDPARAM;
		get_lineinterval(interval);
		if (interval > 0)
			readback = d / interval;
	}
	prop->set_value(readback, 0, 1);
	mark_pending(TIMING_REFRESH);
	return 1;
}

/*
 * Value queries: a value rounded to one the camera takes.
 */

int viewvexor2coax::_on_query_propertyvalue_internallineinterval(double &v, int option, int inverse) const
{
	double min, max, step, def;
	if (m_iidc2 == nullptr || !m_iidc2->getsupportlineinterval(min, max, step, def))
		return ZELOERR_NOTSUPPORT;
	const vexor2grid grid = { min, max, step, inverse != 0, (m_coaxflags & COAXFLAG_RATEROUNDING) != 0, true };
	return grid.round(v, option);
}

int viewvexor2coax::on_query_propertyvalue_exposuretime(double &v, int option)
{
	if (m_iidc2 == nullptr)
		return ZELOERR_NOTSUPPORT;
	if (is_linemode()) {
		if (!(m_coaxflags & COAXFLAG_LINETIMING))
			return 1;
		// The stage count only in TDI: in LINE the exposure is one line
		// interval, as its range and its writes have it.
		const double n = is_sensormode_tdi() ? stagecount() : 1;
		double interval = v / n;
		const int r = _on_query_propertyvalue_internallineinterval(interval, option, 0);
		if (r < 0)
			return r;
		v = interval * n;
		return r;
	}
	double min, max, step, def;
	if (!m_iidc2->getsupportexpousretime(min, max, step, def))
		return ZELOERR_NOTSUPPORT;
	const vexor2grid grid = { min, max, step, false, false, false };
	return grid.round(v, option);
}

int viewvexor2coax::query_lineratio(double &v, int option, double d)
{
	// A rate of 0 (or below) asks for the longest interval.
	double interval = v > 0 ? d / v : HUGE_VAL;
	const int r = _on_query_propertyvalue_internallineinterval(interval, option, 1);
	if (r < 0)
		return r;
	if (interval > 0)
		v = d / interval;
	return r;
}

int viewvexor2coax::on_query_propertyvalue_internallinerate(double &v, int option)
{
	if (!(m_coaxflags & COAXFLAG_LINETIMING))
		return 1;
	return query_lineratio(v, option, 1);
}

int viewvexor2coax::on_query_propertyvalue_internallinespeed(double &v, int option)
{
	if (!(m_coaxflags & COAXFLAG_LINETIMING))
		return 1;
	double d;
	if (!detector_lines(d) || d <= 0)
		return ZELOERR_NOTSUPPORT;
	return query_lineratio(v, option, d);
}
