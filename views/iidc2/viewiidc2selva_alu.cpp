// The groups in which the confocal unit differs from the USB3 view: the
// scan mode in the sensor-mode group and an image-processing group of its
// own with the camera's frame averaging and the host's distortion
// correction.
#include "viewiidc2selva.h"

#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// Refreshes and sets the confocal scan mode and the image-processing properties. The refreshes
// here build the offered choices while the view is opening and otherwise read the current values
// back from the camera. The setters check writability and support, write the camera, and change
// the property only once that write has succeeded. Distortion correction is the exception: it has
// no camera write, and its state is held both in the property and in one bit of m_cameraspec,
// which have to change together.
constexpr uint8_t PROCFLAG_DISTORTION = 0x80;
// Readable, writable and in the data stream, or readable and in it.
constexpr int ATTR_RWSTREAM = 0x230000;
constexpr int ATTR_RSTREAM = 0x210000;

} // namespace

/*
 * Scan mode.
 */

int viewiidc2selva::update_properties_sensormode(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	zelo_property *scanmode = prop(ZELO_IDPROP_CONFOCALSCANMODE);
	if (values && scanmode != nullptr) {
		if (m_opening) {
			unsigned int mask = 0;
			array_long list;
			// Bit 0 of the mask offers mode 1 and bit 1 offers mode 2, so a mask of 3 offers both.
			// A camera that gives no mask is left with mode 1 alone.
			if (m_iidc2->getsupportconfocalscanmode(mask)) {
				if (mask & 0x1)
					list.append(1);
				if (mask & 0x2)
					list.append(2);
			} else {
				list.append(1);
			}
			offer(scanmode, list, true);
		}
		unsigned int code = 0;
		if (m_iidc2->getconfocalscanmode(code))
			scanmode->set_value(code, 0, 1);
	}
	return viewiidc2usb::update_properties_sensormode(values, attributes);
}

int viewiidc2selva::set_propertyvalue_sensormode(zelo_property *p, int id, double value)
{
	if (p == nullptr || p->get_id() != ZELO_IDPROP_CONFOCALSCANMODE)
		return viewiidc2usb::set_propertyvalue_sensormode(p, id, value);
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	if (!m_iidc2->setconfocalscanmode((unsigned int)value))
		return ZELOERR_INVALIDPARAM;
	p->set_value(value);
	// The frame geometry and the sub-unit values depend on the scan, so their groups are refreshed
	// as well; 0x10000000 is the sub-unit group.
	mark_groupupdate(0x10000000 | 0x40000 | 0x20000 | 0x400 | 0x1);
	return 1;
}

/*
 * Frame averaging and distortion correction.
 */

bool viewiidc2selva::is_frameaveraging_on()
{
	// A mode that is missing or not readable counts as averaging off.
	zelo_property *mode = prop(ZELO_IDPROP_FRAMEAVERAGINGMODE);
	return readable(mode) && mode->get_value(0) == 2;
}

int viewiidc2selva::update_properties_alu(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	zelo_property *mode = prop(ZELO_IDPROP_FRAMEAVERAGINGMODE);
	zelo_property *frames = prop(ZELO_IDPROP_FRAMEAVERAGINGFRAMES);
	zelo_property *correction = prop(ZELO_IDPROP_DISTORTIONCORRECTION);
	if (m_opening && attributes) {
		unsigned int mask = 0;
		if (mode != nullptr && m_iidc2->getsupportprocessingmethodall(mask)) {
			array_long list;
			// One bit stands for averaging as a whole and brings both off (1) and on (2). Without
			// it the list stays empty and the mode becomes read-only.
			if (mask & 0x2) {
				list.append(1);
				list.append(2);
			}
			// The attribute before the modes: setting it clears the
			// range and default bits.
			mode->set_attribute(list.count() >= 2 ? ATTR_RWSTREAM : ATTR_RSTREAM);
			mode->reset_support();
			mode->support_modearray(list);
		}
		double min = 0, max = 0, step = 0, def = 0;
		// A step below 1 leaves no count to choose, so the property is then only readable.
		if (frames != nullptr && m_iidc2->getsupportaveragingnumber(min, max, step, def)) {
			// The attribute first: setting it clears the range and default.
			frames->set_attribute(step >= 1 ? ATTR_RWSTREAM : ATTR_RSTREAM);
			frames->reset_support();
			frames->support_range(min, max, step);
			frames->set_valuedefault(def);
		}
		if (correction != nullptr) {
			array_long list;
			int initial;
			// Without a table only 1 (off) is offered. Otherwise m_distortionchoice decides: 0
			// offers 2 alone, which makes the property read-only; 1 offers both and starts at 1;
			// any other value offers both and starts at 2.
			if (m_nocorrectiontable) {
				list.append(1);
				initial = 1;
			} else {
				if (m_distortionchoice != 0)
					list.append(1);
				list.append(2);
				initial = m_distortionchoice == 1 ? 1 : 2;
			}
			correction->reset_support();
			correction->set_attribute(list.count() >= 2 ? ATTR_RWSTREAM : ATTR_RSTREAM);
			correction->set_attribute_busylocked();
			correction->support_modearray(list);
			correction->set_valuedefault(initial);
			correction->set_value(initial, 0, 1);
			// The flag follows the initial value here, because set_value on the property does not
			// touch m_cameraspec.
			if (initial == 2)
				m_cameraspec |= PROCFLAG_DISTORTION;
			else
				m_cameraspec &= (uint8_t)~PROCFLAG_DISTORTION;
		}
	}
	unsigned int method = 0;
	if (values && m_iidc2->getprocessingmethodall(method)) {
		// Camera method 3 is mode 2 and method 1 is mode 1; any other method leaves the mode as it
		// was.
		if (readable(mode) && (method == 1 || method == 3))
			mode->set_value(method == 3 ? 2 : 1, 0, 1);
		if (readable(frames)) {
			// The count takes effect only while averaging, but it is read back in either case.
			frames->set_effective(method == 3);
			double n = 0;
			if (m_iidc2->getaveragingnumber(n))
				frames->set_value(n, 0, 1);
		}
	}
	return 1;
}

int viewiidc2selva::set_propertyvalue_alu(zelo_property *p, double value)
{
	// The correction answers an unoffered value with its own code.
	if (p != nullptr && p->get_id() == ZELO_IDPROP_DISTORTIONCORRECTION) {
		const int r = set_propertyvalue_alu_distortioncorrection(p, value);
		return r < 0 ? r : 1;
	}
	if (p != nullptr && p->get_id() == ZELO_IDPROP_FRAMEAVERAGINGMODE)
		return set_propertyvalue_to_interframealu(p, (int)value, 'A');
	if (p != nullptr && p->get_id() == ZELO_IDPROP_FRAMEAVERAGINGFRAMES) {
		if (!p->is_support(value))
			return ZELOERR_INVALIDPARAM;
		// Writability is checked inside this call, which writes only the camera; the property is
		// updated here, after success.
		const int r = set_propvalue_tavo_avn((int)value);
		if (r >= 0)
			p->set_value(value);
		return r;
	}
	return viewiidc2usb::set_propertyvalue_alu(p, value);
}

int viewiidc2selva::set_propertyvalue_to_interframealu(zelo_property *p, int value, char)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDVALUE;
	if (p->get_id() != ZELO_IDPROP_FRAMEAVERAGINGMODE)
		return ZELOERR_INVALIDPROPERTYID;
	if (value != 1 && value != 2)
		return ZELOERR_INVALIDVALUE;
	// The inverse of the mapping in update_properties_alu: mode 2 is written as method 3, mode 1
	// as method 1. Both places have to agree, or a refresh would turn the mode back.
	if (!m_iidc2->setprocessingmethodall(value == 2 ? 3 : 1))
		return ZELOERR_FAILWRITECAMERA;
	p->set_value(value);
	mark_groupupdate(0x1000);
	return 1;
}

int viewiidc2selva::set_propvalue_tavo_avn(int frames)
{
	if (!writable(prop(ZELO_IDPROP_FRAMEAVERAGINGFRAMES)))
		return ZELOERR_NOTWRITABLE;
	return m_iidc2->setaveragingnumber(frames) ? 1 : ZELOERR_INVALIDPARAM;
}

int viewiidc2selva::set_propertyvalue_alu_distortioncorrection(zelo_property *p, double value)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDHANDLE;
	if (p->get_id() == ZELO_IDPROP_DISTORTIONCORRECTION)
		p->set_value(value);
	// The support check has left only offered values, so anything other than 2 means off. Only the
	// one bit is changed; the other bits of m_cameraspec are kept.
	if (value == 2)
		m_cameraspec |= PROCFLAG_DISTORTION;
	else
		m_cameraspec &= (uint8_t)~PROCFLAG_DISTORTION;
	return 1;
}
