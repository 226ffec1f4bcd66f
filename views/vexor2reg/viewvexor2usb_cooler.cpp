/*
 * viewvexor2usb: the sensor cooler group, read-only: what the camera's
 * cooling registers report. The temperature and the cooler status are
 * volatile and asked of the camera at most once a second each (the view's
 * clock); reads in between answer the stored value.
 */
#include "viewvexor2usb.h"

#include "myIIDC2.h"
#include "property.h"
#include "vexor2props.h"
#include "zeloapi4.h"

using namespace vexor2props;

namespace {

// The COOLER_ values belong to the switch property and the STATUS_ values to the status property,
// so the 4 in each is a different thing. FAILREAD is what an inquiry returns when the register
// cannot be read.
enum : int {
	ATTR_VOLATILE = 0x90000,
	COOLER_OFF = 1,
	COOLER_ON = 2,
	COOLER_MAX = 4,
	STATUS_READY = 2,
	STATUS_ALWAYS = 4,
	STATUS_WARNING = 5,
	// At least this many milliseconds between two reads of one register.
	REREAD_MS = 1000,
	FAILREAD = ZELOERR_CODE_(0x83001002),
};

/* The status value of a cooler status code (0/1/2 as 1/2/3, errors 32
 * and 33 as 16 and 17). */
int status_of_code(unsigned int code)
{
	// Codes 1 to 3 pass unchanged, the two errors turn negative (16 gives -1, 17 gives -2), and an
	// unlisted code becomes 0.
	switch (code) {
	case 1:
	case 2:
	case 3:
		return (int)code;
	case 16:
		return -1;
	case 17:
		return -2;
	default:
		return 0;
	}
}

} // namespace

// Until a first read has succeeded the time in last means nothing, so once decides first. After
// that, a read at tick 5000 blocks further ones up to 5999 and allows the next at 6000.
bool viewvexor2usb::may_reread(uint64_t last, bool once)
{
	if (!once)
		return true;
	return clock().tick() - last >= (uint64_t)REREAD_MS;
}

// Capabilities come before values, and within each part the cooler switch comes before the target
// and the status, which depend on it. A property that is missing or whose support query fails is
// left as it is.
int viewvexor2usb::update_properties_sensorcooler(int values, int capabilities)
{
	if ((!values && !capabilities) || m_iidc2 == nullptr)
		return 1;
	const bool full = is_full_update() != 0;
	zelo_property *temperature = vexor2_property(ZELO_IDPROP_SENSORTEMPERATURE);
	zelo_property *cooler = vexor2_property(ZELO_IDPROP_SENSORCOOLER);
	zelo_property *target = vexor2_property(ZELO_IDPROP_SENSORTEMPERATURETARGET);
	zelo_property *status = vexor2_property(ZELO_IDPROP_SENSORCOOLERSTATUS);
	zelo_property *fan = vexor2_property(ZELO_IDPROP_SENSORCOOLERFAN);
	if (capabilities) {
		unsigned int code = 0;
		// Read on a full update only and kept in the member, because the fan block below needs the
		// type on partial updates too.
		if (full && m_iidc2->getcoolertype(code))
			m_coolertype = (int32_t)code;
		double min, max, step, def;
		unsigned int mask = 0;
		if (temperature != nullptr && m_iidc2->getsupporttemperaturereading(min, max, step, def)) {
			temperature->set_attribute(ATTR_VOLATILE);
			temperature->support_range(min, max, step);
		}
		if (cooler != nullptr && m_iidc2->getsupportcoolingswitch(mask)) {
			array_long list;
			// Bit i of the mask offers modes[i], so 0x5 gives off and max, the values 1 and 4.
			const int modes[] = { COOLER_OFF, COOLER_ON, COOLER_MAX };
			for (int i = 0; i < 3; i++)
				if (mask & (1u << i))
					list.append(modes[i]);
			cooler->set_attribute(list.count() < 2 ? ATTR_READONLY : ATTR_READWRITE);
			cooler->set_attribute2(1, 0);
			cooler->reset_support();
			cooler->support_modearray(list);
			cooler->reset_valuedefault();
		}
		if (target != nullptr && m_iidc2->getsupporttargettemperature(min, max, step, def)) {
			// Without a span or a step there is nothing to choose, so the target becomes read-only
			// and its range is given without a step.
			const bool fixed = min == max || step == 0;
			target->set_attribute(fixed ? ATTR_READONLY : 0x830000);
			target->set_attribute2(1, 0);
			if (fixed)
				target->support_range(min, max);
			else
				target->support_range(min, max, step);
		}
		if (status != nullptr && cooler_by_devicestatus()) {
			// The cooler's state as DEVICE STATUS ALL tells it.
			if (full && m_iidc2->getdevicestatusall(code)) {
				const int modes[] = { STATUS_READY, STATUS_WARNING };
				status->reset_support();
				status->set_attribute(ATTR_VOLATILE);
				status->set_attribute2(1, 0);
				status->support_modearray(modes, 2);
				status->reset_valuedefault();
			}
		} else if (status != nullptr && m_iidc2->getsupportcoolerstatus(mask)) {
			array_long list;
			// The bit positions match the codes status_of_code translates: bits 16 and 17 are the
			// errors -1 and -2, bits 0 to 2 the states 1 to 3. A mask of 0x10003 gives -1, 1 and
			// 2. The table runs from low to high values.
			const struct {
				unsigned int bit;
				int value;
			} bits[] = { { 0x20000, -2 }, { 0x10000, -1 }, { 0x1, 1 }, { 0x2, 2 }, { 0x4, 3 } };
			status->reset_support();
			for (const auto &b : bits)
				if (mask & b.bit)
					list.append(b.value);
			// STATUS_ALWAYS has no bit in the mask. It follows from the switch offering max, so
			// the cooler's list must already be built at this point.
			if (cooler != nullptr && cooler->is_support(COOLER_MAX))
				list.append(STATUS_ALWAYS);
			// Keeps the list from being empty when the mask has none of the known bits.
			if (list.count() == 0)
				list.append(0);
			status->set_attribute(ATTR_VOLATILE);
			status->set_attribute2(1, 0);
			// The list follows the support mask, yet the status is the
			// code the camera reports: an error or NONE the mask leaves
			// out reads as itself.
			status->set_value_notclipped();
			status->support_modearray(list);
			status->reset_valuedefault();
		}
		if (fan != nullptr && m_iidc2->getsupportcoolerfan(mask)) {
			fan->reset_support();
			// The fan gets its values only for cooler type 1; for other types its support is just
			// reset.
			if (m_coolertype == 1) {
				array_long list;
				if (mask & 0x1)
					list.append(1);
				if (mask & 0x2)
					list.append(2);
				fan->set_attribute(ATTR_READWRITE);
				fan->set_attribute2(1, 0);
				fan->support_modearray(list);
				fan->reset_valuedefault();
			}
		}
	}
	if (values) {
		unsigned int code = 0;
		// Goes through the inquiry, so the one second limit also holds for full updates.
		if (full && readable(temperature))
			inquire_propertyvalue_sensorcooler(temperature);
		// The register counts 1, 2, 3 while the property uses 1, 2, 4; a code other than 1 or 3 is
		// shown as on.
		if (readable(cooler) && m_iidc2->getcoolingswitch(code))
			update_property_value(cooler, 0, code == 1 ? COOLER_OFF : code == 3 ? COOLER_MAX : COOLER_ON);
		if (readable(target)) {
			double v = 0;
			bool got = m_iidc2->gettargettemperature(v);
			// At max the target shows its lowest temperature whatever the register says, even if
			// reading it failed. When off, the value is still updated but marked not effective.
			// Both tests use the switch value stored just above.
			if (readable(cooler) && (int)cooler->get_value(0) == COOLER_MAX) {
				v = target->get_valuemin();
				got = true;
			} else if (readable(cooler) && (int)cooler->get_value(0) == COOLER_OFF)
				target->set_effective(0);
			if (got) {
				update_property_value(target, 0, v);
				// The user's last value is seeded from the camera on a full update only, so
				// partial updates do not replace it.
				if (full)
					target->set_userset_lastvalue(v, 1);
			}
		}
		if (full && readable(status))
			inquire_propertyvalue_sensorcooler(status);
		if (readable(fan) && m_iidc2->getcoolerfan(code))
			update_property_value(fan, 0, code == 1 ? 1 : 2);
	}
	return 1;
}

// Starts from the stored value, which is the answer when the last read is under a second old. With
// the cooler at max the status is STATUS_ALWAYS without a register read, and the time of the last
// status read stays untouched.
int viewvexor2usb::inquire_propertyvalue_sensorcooler(zelo_property *prop)
{
	if (prop == nullptr || m_iidc2 == nullptr)
		return ZELOERR_NOTIMPLEMENT;
	double value = prop->get_value(0);
	switch (prop->get_id() & ~0xF) {
	case ZELO_IDPROP_SENSORTEMPERATURE:
		if (may_reread(m_temperatureread, m_temperatureonce)) {
			// A failed read returns before the time is noted, so the next inquiry may try again at
			// once.
			if (!m_iidc2->gettemperaturereading(value))
				return FAILREAD;
			m_temperatureread = clock().tick();
			m_temperatureonce = true;
		}
		break;
	case ZELO_IDPROP_SENSORCOOLERSTATUS:
		if (cooler_by_devicestatus()) {
			if (may_reread(m_statusread, m_statusonce)) {
				unsigned int lowest = 0;
				if (!m_iidc2->getdevicestatusall(lowest))
					return FAILREAD;
				// Only two states can be told apart on this path: 1 is a warning, and other values
				// count as ready.
				value = lowest == 1 ? STATUS_WARNING : STATUS_READY;
				m_statusread = clock().tick();
				m_statusonce = true;
			}
		} else if ((int)property_value(ZELO_IDPROP_SENSORCOOLER, 0) == COOLER_MAX)
			value = STATUS_ALWAYS;
		else if (may_reread(m_statusread, m_statusonce)) {
			unsigned int code = 0;
			if (!m_iidc2->getcoolerstatus(code))
				return FAILREAD;
			value = status_of_code(code);
			m_statusread = clock().tick();
			m_statusonce = true;
		} else
			value = (double)(int)value;
		break;
	default:
		return ZELOERR_NOTIMPLEMENT;
	}
	prop->set_value(value, 0, 1);
	return 1;
}

int viewvexor2usb::set_propertyvalue_sensorcooler(zelo_property *, double)
{
	return ZELOERR_NOTIMPLEMENT;
}
