// The master pulse group of the IIDC2 register views: the camera's own
// trigger pulses (continuous, after a start trigger, or a burst), their
// interval and count, and, in the generic view, the smallest interval a
// model whose pulses cannot come faster than its frames allows. Pulse
// generation itself is switched by the capture and trigger operations.
#include "viewiidc2common.h"

#include <math.h>

#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

double viewiidc2common::get_minimum_masterpulseinterval()
{
	// Only a model with the FRAMEPULSE switch, and only while the master pulse is its trigger
	// source, is held to the frame interval. Otherwise the minimum taken from the camera at
	// opening stands.
	if (!(get_triggerswitches() & TRIGGERSWITCH_FRAMEPULSE) || !is_triggersource_masterpulse())
		return m_masterpulseminimum;
	double frame = 0;
	get_frameinterval(frame);
	zelo_property *interval = prop(ZELO_IDPROP_MASTERPULSEINTERVAL);
	const double step = interval != nullptr ? interval->get_valuestep() * 1000000 : 0;
	// In whole microseconds: the frame interval rounded up to whole
	// steps; without a step the frame interval itself.
	const double us = frame * 1000000;
	if (!(step > 0))
		return frame > m_masterpulseminimum ? frame : m_masterpulseminimum;
	// Rounding goes up because a pulse interval shorter than the frame would be too fast. With a
	// step of 10 us, a frame of 10000.5 us is 1000.05 steps, so 1001 steps and 0.01001 s come
	// back.
	return ceil(us / step) * step / 1000000;
}

int viewiidc2common::update_properties_masterpulse(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	zelo_property *source = prop(ZELO_IDPROP_TRIGGERSOURCE);
	// Trigger source value 4 must be on offer in the generic view, or the whole group is left
	// alone without an error. The USB3 view goes on regardless.
	if (!m_usbview && (source == nullptr || !source->is_support(4)))
		return 1;
	zelo_property *mode = prop(ZELO_IDPROP_MASTERPULSEMODE);
	zelo_property *channel = prop(ZELO_IDPROP_MASTERPULSETRIGGERSOURCE);
	zelo_property *interval = prop(ZELO_IDPROP_MASTERPULSEINTERVAL);
	zelo_property *burst = prop(ZELO_IDPROP_MASTERPULSEBURSTTIMES);
	if (attributes) {
		unsigned int mask = 0;
		double min = 0, max = 0, step = 0, def = 0;
		if (m_opening && m_iidc2 != nullptr) {
			if (mode != nullptr && m_iidc2->getsupportmasterpulsemode(mask)) {
				array_long list;
				// Mask bit v - 1 stands for mode v, so a mask of 0x5 offers modes 1 and 3.
				for (int v = 1; v <= 3; v++) {
					if (mask & (1u << (v - 1)))
						list.append(v);
				}
				offer(mode, list, false);
			}
			// The channel matters only to modes 2 and 3, as the effective flag below also shows.
			// This test reads the list just offered on the mode property, so the mode has to be
			// set up first.
			if (channel != nullptr && readable(mode) && (mode->is_support(2) || mode->is_support(3)) &&
			    m_iidc2->getsupportmasterpulsesynchronouschannel(mask)) {
				array_long list;
				if (mask & 0x1)
					list.append(1);
				if (mask & 0x2)
					list.append(2);
				offer(channel, list, false);
			}
			if (interval != nullptr && m_iidc2->getsupportmasterpulseinterval(min, max, step, def)) {
				interval->set_attribute(0x830000);
				interval->support_range(min, max, step);
				// In the generic view a default of the view's own, when above 0, wins over the one
				// the camera gives.
				const double kept = m_usbview ? 0 : get_masterpulse_default();
				interval->set_valuedefault(kept > 0 ? kept : def);
				if (!m_usbview)
					m_masterpulseminimum = min;
			}
			if (burst != nullptr && m_iidc2->getsupportmasterpulsenumber(min, max, step, def)) {
				burst->set_attribute(0x30000);
				burst->support_longrange((int)min, (int)max, (int)step);
				burst->set_valuedefault(def);
			}
		}
		const bool m = is_triggersource_masterpulse() != 0;
		const double pulsemode = value_of(ZELO_IDPROP_MASTERPULSEMODE);
		if (readable(mode))
			mode->set_effective(m);
		if (readable(channel))
			channel->set_effective(m && pulsemode != 1);
		if (readable(interval)) {
			interval->set_effective(m);
			// Raises the lower end from the camera's minimum, set with support_range above, to
			// what the present frame interval allows. It has to come after that call and after
			// m_masterpulseminimum is stored.
			if (!m_usbview)
				interval->set_valuemin(get_minimum_masterpulseinterval());
		}
		if (readable(burst))
			burst->set_effective(m && pulsemode == 3);
		update_masterpulse_mode_volatile();
	}
	// The camera is read only while opening; later the properties hold what the setters below
	// stored after the camera accepted it.
	if (values && m_opening && m_iidc2 != nullptr) {
		unsigned int code = 0;
		double v = 0;
		// A code other than 2 or 3 is shown as mode 1, so the property keeps a value from 1 to 3.
		if (readable(mode) && m_iidc2->getmasterpulsemode(code))
			mode->set_value(code == 2 || code == 3 ? code : 1, 0, 1);
		if (readable(channel) && m_iidc2->getmasterpulsesynchronouschannel(code))
			channel->set_value(code == 2 ? 2 : 1, 0, 1);
		if (readable(interval) && m_iidc2->getmasterpulseinterval(v))
			interval->set_value(v, 0, 1);
		if (readable(burst) && m_iidc2->getmasterpulsenumber(v))
			burst->set_value(v, 0, 1);
	}
	return 1;
}

int viewiidc2common::set_propertyvalue_masterpulse(zelo_property *p, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	switch (p->get_id()) {
	case ZELO_IDPROP_MASTERPULSEMODE:
		if (value != 1 && value != 2 && value != 3)
			return ZELOERR_INVALIDVALUE;
		if (m_iidc2 == nullptr || !m_iidc2->setmasterpulsemode((unsigned int)value))
			return ZELOERR_NOTIMPLEMENT;
		// The property changes only after the camera has accepted the mode, so a refusal leaves
		// the old value standing.
		p->set_value(value);
		update_masterpulse_mode_volatile();
		mark_both(0x800002);
		return 1;
	case ZELO_IDPROP_MASTERPULSETRIGGERSOURCE:
		if (value != 1 && value != 2)
			return ZELOERR_INVALIDVALUE;
		if (m_iidc2 == nullptr || !m_iidc2->setmasterpulsesynchronouschannel((unsigned int)value))
			return ZELOERR_NOTIMPLEMENT;
		p->set_value(value);
		mark_both(0x2);
		return 1;
	case ZELO_IDPROP_MASTERPULSEINTERVAL: {
		if (m_usbview) {
			if (m_iidc2 == nullptr || !m_iidc2->setmasterpulseinterval(value))
				return ZELOERR_NOTIMPLEMENT;
			p->set_value(value);
			return 1;
		}
		const int r = set_propertyvalue_masterpulse_interval(value);
		// Remembers the interval asked for, not the one written. If 0.005 s is asked while the
		// minimum is 0.01 s, the camera gets 0.01 s; when a smaller sub-array later lowers the
		// minimum to 0.004 s, set_propertyvalue_readoutarea passes 0.005 s in again and it is
		// written as asked.
		if (r >= 0)
			p->set_userset_lastvalue(value, 1);
		return r;
	}
	case ZELO_IDPROP_MASTERPULSEBURSTTIMES:
		if (m_iidc2 == nullptr || !m_iidc2->setmasterpulsenumber((double)(int)value))
			return ZELOERR_NOTIMPLEMENT;
		p->set_value(value);
		return 1;
	default:
		return ZELOERR_NOTIMPLEMENT;
	}
}

int viewiidc2common::set_propertyvalue_masterpulse_interval(double value)
{
	zelo_property *interval = prop(ZELO_IDPROP_MASTERPULSEINTERVAL);
	if (!writable(interval))
		return ZELOERR_NOTWRITABLE;
	const double minimum = get_minimum_masterpulseinterval();
	// A request below the minimum is raised to it, not refused. The comparison that follows uses
	// the raised value, so the camera is not written again when nothing changes.
	const double v = value > minimum ? value : minimum;
	if (v == interval->get_value(0))
		return 1;
	if (m_iidc2 == nullptr || !m_iidc2->setmasterpulseinterval(v))
		return ZELOERR_INVALIDPARAM;
	interval->set_value(v, 0, 1);
	mark_both(0x800000);
	return 1;
}

int viewiidc2common::inquire_propertyvalue_masterpulse(zelo_property *p)
{
	if (!readable(p))
		return ZELOERR_NOTREADABLE;
	// Only the mode can be asked for afresh here; the group's other properties answer that this is
	// not supported.
	if (p->get_id() != ZELO_IDPROP_MASTERPULSEMODE)
		return ZELOERR_NOTSUPPORT;
	unsigned int code = 0;
	if (m_iidc2 == nullptr || !m_iidc2->getmasterpulsemode(code))
		return ZELOERR_FAILREADCAMERA;
	if (code == 2 || code == 3) {
		p->set_value(code, 0, 1);
	} else {
		p->set_value(1, 0, 1);
		p->remove_attribute(0x80000);
	}
	if (code == 1) {
		zelo_property *channel = prop(ZELO_IDPROP_MASTERPULSETRIGGERSOURCE);
		if (channel != nullptr)
			channel->set_effective(0);
	}
	return 1;
}
