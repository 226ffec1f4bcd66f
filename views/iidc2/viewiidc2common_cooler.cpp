// The sensor cooler group of the IIDC2 register views: the sensor
// temperature, the cooler switch, the target temperature, the cooler status
// and the fan. The temperature and the status are read from the camera at
// most once per second each; inquiries in between answer the stored value.
#include "viewiidc2common.h"

#include "myIIDC2.h"
#include "property.h"
#include "qMisc.h"
#include "zeloerr.h"

namespace {

// Milliseconds a temperature or status reading stays current.
constexpr uint32_t READING_MS = 999;

// SENSOR COOLER STATUS of a COOLER STATUS code; `usb` numbers the further
// error states, the generic view shows them as none.
int coolerstatus_of(unsigned int code, bool usb)
{
	switch (code) {
	case 1:
		return 1; // off
	case 2:
		return 2; // ready
	case 3:
		return 3; // busy
	case 16:
		return -1;
	case 17:
		return -2;
	default:
		// Codes 18 to 31 stand for register values 34 to 47: errors 3 to 16.
		if (code >= 18 && code <= 31)
			return usb ? -(int)(code - 15) : 0;
		return 0;
	}
}

} // namespace

int viewiidc2common::_getsupporttemperaturereading(double &min, double &max, double &step, double &def)
{
	if (m_withhold || m_iidc2 == nullptr || !m_iidc2->getsupporttemperaturereading(min, max, step, def))
		return ZELOERR_NOTSUPPORT;
	return 1;
}

int viewiidc2common::_getsupportcoolerstatus(unsigned int &mask)
{
	if (m_withhold || m_iidc2 == nullptr || !m_iidc2->getsupportcoolerstatus(mask))
		return ZELOERR_NOTSUPPORT;
	return 1;
}

int viewiidc2common::_getsupportcoolerfan(unsigned int &mask)
{
	if (m_iidc2 != nullptr && m_iidc2->getsupportcoolerfan(mask))
		return 1;
	return mapped_error(ZELOERR_NOTSUPPORT);
}

int viewiidc2common::update_properties_sensorcooler(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	zelo_property *temperature = prop(ZELO_IDPROP_SENSORTEMPERATURE);
	zelo_property *cooler = prop(ZELO_IDPROP_SENSORCOOLER);
	zelo_property *target = prop(ZELO_IDPROP_SENSORTEMPERATURETARGET);
	zelo_property *status = prop(ZELO_IDPROP_SENSORCOOLERSTATUS);
	zelo_property *fan = prop(ZELO_IDPROP_SENSORCOOLERFAN);
	if (m_iidc2 == nullptr)
		return ZELOERR_UNREACH;

	if (attributes) {
		unsigned int code = 0;
		if (reads_coolertype() && m_opening) {
			if (m_iidc2->getcoolertype(code))
				m_coolertype = code;
			else if (m_usbview)
				// The CoaXPress view: a camera that tells no type has
				// no cooler to switch.
				m_coolertype = 1;
		}

		double min = 0, max = 0, step = 0, def = 0;
		if (temperature != nullptr && _getsupporttemperaturereading(min, max, step, def) >= 0) {
			temperature->set_attribute(ZPROP_ATTR_READABLE | 0x80000);
			temperature->support_range(min, max, step);
		}

		unsigned int mask = 0;
		const bool nocooler = reads_coolertype() && (m_usbview || (m_coolerswitches & 0x1)) && m_coolertype == 1;
		if (cooler != nullptr && !nocooler && m_iidc2->getsupportcoolingswitch(mask)) {
			array_long list;
			if (mask & 0x1)
				list.append(1);
			if (mask & 0x2)
				list.append(2);
			if (mask & 0x4)
				list.append(4);
			cooler->set_attribute(list.count() < 2 ? 0x10000 : 0x30000);
			cooler->set_attribute2(1, 0);
			cooler->reset_support();
			cooler->support_modearray(list);
			cooler->reset_valuedefault();
		}

		if (target != nullptr && m_iidc2->getsupporttargettemperature(min, max, step, def)) {
			const bool settable = (targettemperature_attribute(min, max, step) & ZPROP_ATTR_WRITABLE) != 0;
			target->set_attribute(targettemperature_attribute(min, max, step));
			target->set_attribute2(1, 0);
			if (settable)
				target->support_range(min, max, step);
			else
				target->support_range(min, max);
		}

		if (status != nullptr && _getsupportcoolerstatus(mask) >= 0) {
			array_long list;
			if (mask & 0x20000)
				list.append(-2);
			if (mask & 0x10000)
				list.append(-1);
			if (mask & 0x1)
				list.append(1);
			if (mask & 0x2)
				list.append(2);
			if (mask & 0x4)
				list.append(3);
			if (cooler != nullptr && readable(cooler) && cooler->is_support(4))
				list.append(4);
			if (list.count() == 0)
				list.append(0);
			status->set_attribute(ZPROP_ATTR_READABLE | 0x80000);
			status->set_attribute2(1, 0);
			// The further error states of the USB3 view lie outside the
			// offered values: the status shows them as they are.
			status->set_value_notclipped();
			status->reset_support();
			status->support_modearray(list);
			status->reset_valuedefault();
		}

		// Through the view's capability test: a firmware that must not
		// offer the fan hides it there.
		if (fan != nullptr && _getsupportcoolerfan(mask) >= 0 && coolerfan_attribute(mask, 0) != 0) {
			fan->reset_support();
			if (m_usbview || (!(m_coolerswitches & 0x2) && m_coolertype == 1)) {
				array_long list;
				if (mask & 0x1)
					list.append(1);
				if (mask & 0x2)
					list.append(2);
				fan->set_attribute(coolerfan_attribute(mask, list.count()));
				fan->set_attribute2(1, 0);
				fan->support_modearray(list);
				fan->reset_valuedefault();
			}
		}
	}

	if (values) {
		if (readable(temperature) && m_opening)
			inquire_propertyvalue_sensorcooler(temperature);
		unsigned int code = 0;
		if (readable(cooler) && m_iidc2->getcoolingswitch(code))
			cooler->set_value(code == 1 ? 1 : code == 3 ? 4 : 2, 0, 1);
		if (readable(target)) {
			double v = 0;
			bool ok = m_iidc2->gettargettemperature(v);
			if (readable(cooler) && cooler->get_value(0) == 4) {
				// At full cooling the camera aims as low as it can.
				v = target->get_valuemin();
				ok = true;
			}
			if (readable(cooler) && cooler->get_value(0) == 1)
				target->set_effective(0);
			if (ok) {
				target->set_value(v, 0, 1);
				if (m_opening)
					target->set_userset_lastvalue(v, 1);
			}
		}
		if (readable(status) && m_opening)
			inquire_propertyvalue_sensorcooler(status);
		if (readable(fan) && m_iidc2->getcoolerfan(code))
			fan->set_value(code == 1 ? 1 : 2, 0, 1);
	}
	return 1;
}

int viewiidc2common::inquire_propertyvalue_sensorcooler(zelo_property *p)
{
	if (p == nullptr || m_iidc2 == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	const uint64_t now = get_readingtick();
	double v;
	switch (p->get_id()) {
	case ZELO_IDPROP_SENSORTEMPERATURE:
		if (!m_temperature_read || now - m_tick_temperature > READING_MS) {
			if (!m_iidc2->gettemperaturereading(v))
				return ZELOERR_FAILREADCAMERA;
			m_tick_temperature = now;
			m_temperature_read = 1;
		} else {
			v = p->get_value(0);
		}
		break;
	case ZELO_IDPROP_SENSORCOOLERSTATUS:
		if (value_is(ZELO_IDPROP_SENSORCOOLER, 4)) {
			v = 4;
		} else if (!m_coolerstatus_read || now - m_tick_coolerstatus > READING_MS) {
			unsigned int code = 0;
			if (!m_iidc2->getcoolerstatus(code))
				return ZELOERR_FAILREADCAMERA;
			v = coolerstatus_of(code, shows_further_coolererrors());
			m_tick_coolerstatus = now;
			m_coolerstatus_read = 1;
		} else {
			v = p->get_value(0);
		}
		break;
	default:
		return ZELOERR_NOTIMPLEMENT;
	}
	p->set_value(v, 0, 1);
	return 1;
}

int viewiidc2common::set_propertyvalue_sensorcooler(zelo_property *p, double value)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	switch (p->get_id()) {
	case ZELO_IDPROP_SENSORTEMPERATURETARGET:
		if (!m_iidc2->settargettemperature(value))
			return ZELOERR_INVALIDPARAM;
		break;
	case ZELO_IDPROP_SENSORCOOLER: {
		const unsigned int code = value == 1 ? 1 : value == 2 ? 2 : value == 4 ? 3 : 0;
		if (code == 0 || !m_iidc2->setcoolingswitch(code))
			return ZELOERR_INVALIDPARAM;
		mark_both(0x80);
		break;
	}
	case ZELO_IDPROP_SENSORCOOLERFAN:
		if ((value != 1 && value != 2) || !m_iidc2->setcoolerfan(value == 1 ? 1 : 2))
			return ZELOERR_INVALIDPARAM;
		break;
	default:
		return ZELOERR_INVALIDPROPERTYID;
	}
	p->set_value(value);
	return 1;
}

uint64_t viewiidc2common::get_readingtick() const
{
	return qMisc::tickcount64();
}
