/*
 * viewvexor2usb: the exposure group, the synchronous timing group and the
 * multi-line line delay group. A line-scan camera in LINE or TDI mode whose
 * EXPOSURE TIME register is read-only exposes for one line interval: the
 * exposure is then read from and written to ACQUISITION LINE INTERVAL.
 */
#include "viewvexor2usb.h"

#include "myIIDC2.h"
#include "property.h"
#include "vexor2props.h"
#include "zeloapi4.h"

using namespace vexor2props;

namespace {

// EXPOSURE_VALUES is merged into m_groupupdate[0] and EXPOSURE_CAPABILITIES into m_groupupdate[1],
// while TIMING_REFRESH goes through mark_pending.
enum : int {
	ATTR_TIMING_READONLY = 0x810000,
	ATTR_TIMING_READWRITE = 0x830000,
	ATTR_DERIVED = 0x14000,
	ATTR_RATE = 0xC14000,
	// Groups an exposure write asks to read again (exposure, synchronous
	// timing) and to rebuild (synchronous timing); a line timing write
	// both (trigger, exposure, synchronous timing).
	EXPOSURE_VALUES = 0x10004,
	EXPOSURE_CAPABILITIES = 0x10000,
	TIMING_REFRESH = 0x10006,
};

} // namespace

/* The register that carries the exposure: EXPOSURE TIME outside the line
 * modes or while it is writable, else the line interval. */
bool viewvexor2usb::exposure_in_register()
{
	// The range, read and write methods below all ask this same question, so they agree on the
	// register. A change to the condition has to hold for all three.
	return !is_linemode() || m_iidc2->is_writable_exposuretime();
}

// Returns 1 with the four outputs filled, or ZELOERR_NOTSUPPORT, in which case they must not be
// used.
int viewvexor2usb::get_exposuretime_range(double &min, double &max, double &step, double &def)
{
	if (m_iidc2 == nullptr)
		return ZELOERR_NOTSUPPORT;
	if (exposure_in_register())
		return m_iidc2->getsupportexpousretime(min, max, step, def) ? 1 : ZELOERR_NOTSUPPORT;
	if (!m_iidc2->getsupportlineinterval(min, max, step, def))
		return ZELOERR_NOTSUPPORT;
	// A fixed interval leaves one possible exposure. Collapsing the range to min makes
	// update_properties_exposure see min == max and offer the property read-only.
	if (!m_iidc2->is_writable_lineinterval()) {
		max = def = min;
		step = 0;
	}
	return 1;
}

// A full update sets the property up from the start, a partial one adjusts the existing settings.
// Values are read afterwards, since both readable() and effective() depend on what the first part
// set.
int viewvexor2usb::update_properties_exposure(int values, int capabilities)
{
	if (!values && !capabilities)
		return 1;
	zelo_property *p = vexor2_property(ZELO_IDPROP_EXPOSURETIME);
	if (p == nullptr || m_iidc2 == nullptr)
		return 1;
	const bool full = is_full_update() != 0;
	double min, max, step, def;
	if (capabilities && get_exposuretime_range(min, max, step, def) == 1) {
		if (full) {
			p->set_attribute(min == max ? ATTR_TIMING_READONLY : ATTR_TIMING_READWRITE);
			p->support_range(min, max, step);
			p->set_valuedefault(def);
			p->set_effective(1);
		} else {
			int attribute = (int)p->get_attribute();
			// Only the writable bit changes here and the other attribute bits stay as they are.
			// The new access, range and default are collected first and handed over in one
			// update_settings call.
			attribute = min == max ? attribute & ~ZPROP_ATTR_WRITABLE : attribute | ZPROP_ATTR_WRITABLE;
			propertysettings s;
			s.set_attribute(attribute);
			s.support_range(min, max, step);
			s.set_valuedefault(def);
			p->update_settings(s);
			p->set_effective(is_exposuretime_effective());
		}
	}
	// While the exposure is not effective the register is not read, so the stored value stays.
	if (values && readable(p) && effective(p)) {
		double v = p->get_value(0);
		if (read_exposure(p, full, v)) {
			update_property_value(p, 0, v);
			// Takes the camera's exposure as the user's last value, which
			// set_propertyvalue_synchronoustiming later compares with the new limits.
			if (full)
				p->set_userset_lastvalue(v);
		}
	}
	return 1;
}

bool viewvexor2usb::read_exposure(zelo_property *p, bool full, double &v)
{
	if (exposure_in_register())
		return m_iidc2->getexposuretime(v);
	// With an active synchronous readout trigger and a read-only exposure, a partial update
	// reports the range's minimum instead of reading the line interval. A full update still reads
	// it.
	if (!full && is_triggeractive_syncreadout() && !writable(p)) {
		v = p->get_valuemin();
		return true;
	}
	return get_lineinterval(v);
}

// The result tells whether the write was accepted; the outcome of reading back is not part of it.
bool viewvexor2usb::write_exposure(double value, double &readback)
{
	if (exposure_in_register()) {
		if (!m_iidc2->setexposuretime(value, 0))
			return false;
		m_iidc2->getexposuretime(readback);
		return true;
	}
	if (!set_lineinterval(value))
		return false;
	get_lineinterval(readback);
	return true;
}

int viewvexor2usb::set_propertyvalue_exposure(zelo_property *prop, int, double value)
{
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	if ((prop->get_id() & ~0xF) != ZELO_IDPROP_EXPOSURETIME)
		return ZELOERR_NOTSUPPORT;
	double readback = value;
	// A value set while the exposure is not effective is not sent to the camera, but it is still
	// stored below and remembered as the user's choice.
	if (is_exposuretime_effective() && !write_exposure(value, readback))
		return ZELOERR_INVALIDVALUE;
	// Remembers what the user asked for and not what the camera made of it, so that a later line
	// timing change can try the original value again. The property itself shows the readback.
	prop->set_userset_lastvalue(value);
	prop->set_value(readback, 0, 1);
	// The bits are added with OR so that refreshes already waiting are kept.
	m_groupupdate[0] |= EXPOSURE_VALUES;
	m_groupupdate[1] |= EXPOSURE_CAPABILITIES;
	return 1;
}

void viewvexor2usb::offer_frametiming(int effective)
{
	zelo_property *framerate = vexor2_property(ZELO_IDPROP_INTERNALFRAMERATE);
	zelo_property *frameinterval = vexor2_property(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
	double min, max, step;
	if (framerate != nullptr && frameinterval != nullptr && get_frameinterval_range(min, max, step) && min > 0 &&
	    max > 0) {
		framerate->set_attribute(ATTR_DERIVED);
		framerate->support_range(1 / max, 1 / min, 0);
		framerate->set_effective(effective);
		frameinterval->set_attribute(ATTR_DERIVED);
		frameinterval->support_range(min, max, 0);
		frameinterval->set_effective(effective);
	}
}

// Only the interval is read and the rate is computed from it, so the two always match: 0.02 gives
// 50. An interval of zero leaves the rate as it was.
void viewvexor2usb::read_frametiming()
{
	zelo_property *framerate = vexor2_property(ZELO_IDPROP_INTERNALFRAMERATE);
	zelo_property *frameinterval = vexor2_property(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
	double interval;
	if (readable(frameinterval) && get_frameinterval(interval)) {
		update_property_value(frameinterval, 0, interval);
		if (framerate != nullptr && interval > 0)
			update_property_value(framerate, 0, 1 / interval);
	}
}

int viewvexor2usb::update_properties_synchronoustiming(int values, int capabilities)
{
	if ((!values && !capabilities) || m_iidc2 == nullptr)
		return 1;
	const bool full = is_full_update() != 0;
	zelo_property *linerate = vexor2_property(ZELO_IDPROP_INTERNALLINERATE);
	zelo_property *linespeed = vexor2_property(ZELO_IDPROP_INTERNALLINESPEED);
	if (capabilities) {
		const int internal = is_triggersource_internal() ? 1 : 0;
		double min, max, step, def;
		offer_frametiming(internal);
		// Line timing has an effect only outside area mode and with the internal trigger source.
		const int effective_line = !is_sensormode_area() && internal;
		// Line rate and line speed alike: the register's range, its
		// maximum as default, writable as the register.
		auto offer_line = [&](zelo_property *p, bool ranged, bool canwrite) {
			// The lambda sees min, max and step by reference, so the range query for a property
			// must run right before its call. When that query failed the limits are not to be
			// used, and the property stays unchanged.
			if (p == nullptr || !ranged)
				return;
			// The base attribute is set on a full update only; a partial one just switches the
			// writable bit.
			if (full)
				p->set_attribute(ATTR_RATE);
			if (canwrite)
				p->add_attribute(ZPROP_ATTR_WRITABLE);
			else
				p->remove_attribute(ZPROP_ATTR_WRITABLE);
			p->support_range(min, max, step);
			p->set_valuedefault(max);
			p->set_effective(effective_line);
		};
		if (linerate != nullptr) {
			const bool ranged = m_iidc2->getsupportlinerate(min, max, step, def);
			// Whether the register is writable is asked only when its range could be read.
			offer_line(linerate, ranged, ranged && m_iidc2->is_writable_linerate());
		}
		if (linespeed != nullptr) {
			const bool ranged = m_iidc2->getsupportlinespeed(min, max, step, def);
			offer_line(linespeed, ranged, ranged && m_iidc2->is_writable_linespeed());
		}
	}
	if (values) {
		read_frametiming();
		double v;
		if (readable(linerate) && get_linerate(v))
			update_property_value(linerate, 0, v);
		if (readable(linespeed) && get_linespeed(v))
			update_property_value(linespeed, 0, v);
	}
	return 1;
}

// Writes the line timing, shows what the camera accepted, and then brings the exposure in line
// with the new limits. The exposure range is queried after the write because the new timing may
// have changed it.
int viewvexor2usb::set_propertyvalue_synchronoustiming(zelo_property *prop, double value)
{
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	double readback = value;
	const int r = write_linetiming(prop->get_id() & ~0xF, value, readback);
	if (r != 1)
		return r;
	prop->set_value(readback, 0, 1);
	// A new line timing may move the exposure's limits: the user's last
	// exposure comes back when it fits again, else the exposure climbs to
	// the new maximum.
	zelo_property *exposure = vexor2_property(ZELO_IDPROP_EXPOSURETIME);
	double min, max, step, def, current;
	if (exposure != nullptr && m_iidc2->is_writable_exposuretime() &&
	    get_exposuretime_range(min, max, step, def) == 1) {
		const double last = exposure->get_userset_lastvalue();
		// With a new maximum of 0.01, a last user value of 0.005 is written again. A last value of
		// 0.02 does not fit, so a current exposure of 0.008 is raised to 0.01. An exposure already
		// at the maximum is not written.
		if (last < max)
			m_iidc2->setexposuretime(last, 0);
		else if (m_iidc2->getexposuretime(current) && current < max)
			m_iidc2->setexposuretime(max, 0);
	}
	// Marked last, so the refresh picks up both the line timing and the adjusted exposure.
	mark_pending(TIMING_REFRESH);
	return 1;
}

// Rate, speed and interval differ only in their setter and getter, so the id picks a pair of
// member pointers and one sequence below serves all three. Returns 1 on success; the caller passes
// other results on unchanged.
int viewvexor2usb::write_linetiming(int id, double value, double &readback)
{
	bool (viewvexor2iidc2::*set)(double) = nullptr;
	bool (viewvexor2iidc2::*get)(double &) const = nullptr;
	switch (id) {
	case ZELO_IDPROP_INTERNALLINERATE:
		set = &viewvexor2iidc2::set_linerate;
		get = &viewvexor2iidc2::get_linerate;
		break;
	case ZELO_IDPROP_INTERNALLINESPEED:
		set = &viewvexor2iidc2::set_linespeed;
		get = &viewvexor2iidc2::get_linespeed;
		break;
	case ZELO_IDPROP_INTERNALLINEINTERVAL:
		set = &viewvexor2iidc2::set_lineinterval;
		get = &viewvexor2iidc2::get_lineinterval;
		break;
	default:
		return ZELOERR_NOTSUPPORT;
	}
	// A refused value returns before the readback, so the caller's variable is left as it was.
	if (!(this->*set)(value))
		return ZELOERR_INVALIDPARAM;
	(this->*get)(readback);
	return 1;
}
