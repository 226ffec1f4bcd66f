// The system and readout speed groups of the IIDC2 register views: SYSTEM
// ALIVE from the grabber, the detector's pixel count and size, the
// conversion factor from pixel value to electrons, NUMBER OF VIEW, and
// READOUT SPEED (with the USB3 view's readout frequency and the speed codes
// of its V3 emulation), with the older interface's scan speed.
#include "viewiidc2common.h"

#include "grabbase3.h"
#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// Readable values the camera decides: one value, no step.
void fixed(zelo_property *p, double v)
{
	if (p == nullptr)
		return;
	p->set_attribute(0x14000);
	p->support_range(v, v, 0);
	p->set_value(v, 0, 1);
}

} // namespace

/*
 * System.
 */

int viewiidc2common::update_properties_system(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	if (m_opening) {
		zelo_property *alive = prop(ZELO_IDPROP_SYSTEMALIVE);
		if (alive != nullptr) {
			// ERROR has a text but is not offered: the value is the
			// grabber's all the same, so it is not held to the offered
			// values when read.
			static const int modes[] = { 1, 2 };
			alive->set_attribute(0x94000);
			alive->set_value_notclipped();
			alive->reset_support();
			alive->support_modearray(modes, 2);
			alive->set_valuedefault(2);
		}
		if (m_sensor_width > 0 && m_sensor_height > 0) {
			fixed(prop(ZELO_IDPROP_IMAGEDETECTORPIXELNUMHORZ), m_sensor_width);
			fixed(prop(ZELO_IDPROP_IMAGEDETECTORPIXELNUMVERT),
			      m_usbview && is_sensormode_line() ? 1 : m_sensor_height);
		}
		double w = 0, h = 0;
		if (m_iidc2 != nullptr && m_iidc2->getimagedetectorsize(w, h)) {
			fixed(prop(ZELO_IDPROP_IMAGEDETECTORPIXELWIDTH), w);
			fixed(prop(ZELO_IDPROP_IMAGEDETECTORPIXELHEIGHT), h);
		}
	}
	const int factor2 = _is_support_conversionfactor2();
	if (_is_support_conversionfactor() || factor2) {
		zelo_property *coeff = prop(ZELO_IDPROP_CONVERSIONFACTORCOEFF);
		zelo_property *offset = prop(ZELO_IDPROP_CONVERSIONFACTOROFFSET);
		streamtype st;
		get_cameraoutput_type(st, -1);
		int bits = st.get_input_bitperchannel();
		if (bits <= 0 || bits > 30)
			bits = 16;
		const double max = (double)((1 << bits) - 1);
		// The attribute first: setting it clears the range bits.
		if (coeff != nullptr) {
			coeff->set_attribute(0x14000);
			coeff->support_range(0, 255.99, 0.01);
		}
		if (offset != nullptr) {
			offset->set_attribute(0x14000);
			offset->support_range(factor2 ? -max : 0, max, 1);
		}
	}
	zelo_property *sensormode = prop(ZELO_IDPROP_SENSORMODE);
	if (m_opening && sensormode != nullptr && (sensormode->is_support(14) || sensormode->is_support(16))) {
		double min = 0, max = 0, step = 0, def = 0;
		zelo_property *views = prop(ZELO_IDPROP_NUMBEROFVIEW);
		if (views != nullptr && m_iidc2 != nullptr && m_iidc2->getsupportnumberofimageareas(min, max, step, def)) {
			views->set_attribute(0x14000);
			views->support_range(min, max, step);
			views->set_valuedefault(def);
		}
	}
	if (!values)
		return 1;
	zelo_property *coeff = prop(ZELO_IDPROP_CONVERSIONFACTORCOEFF);
	zelo_property *offset = prop(ZELO_IDPROP_CONVERSIONFACTOROFFSET);
	if (readable(coeff) && readable(offset) && m_iidc2 != nullptr) {
		double c = 0, o = 0;
		zelo_property *lut = prop(ZELO_IDPROP_INTENSITYLUTMODE);
		if (!readable(lut) || lut->get_value(0) == 1 || !factor2) {
			if (!m_iidc2->getconversioncoeff(c) || !m_iidc2->getconversionoffset(o))
				c = o = 0;
		} else {
			// A look-up table shifts the offset by the base electrons.
			double o2 = 0, base = 0;
			if (!m_iidc2->getconversioncoeff2(c) || !m_iidc2->getconversionoffset2(o2) ||
			    !m_iidc2->getconversionbaseelectron(base) || c <= 0)
				c = o = 0;
			else
				o = o2 - base / c;
		}
		coeff->set_value(c, 0, 1);
		offset->set_value(o, 0, 1);
	}
	zelo_property *views = prop(ZELO_IDPROP_NUMBEROFVIEW);
	double n = 0;
	if (readable(views) && m_iidc2 != nullptr && m_iidc2->getnumberofimageareas(n))
		views->set_value(n, 0, 1);
	return 1;
}

int viewiidc2common::set_propertyvalue_system(zelo_property *, double)
{
	// The generic view takes every value as it is; the USB3 view's
	// dispatch never comes here.
	return m_usbview ? (int)ZELOERR_NOTIMPLEMENT : 1;
}

int viewiidc2common::inquire_propertyvalue_system(zelo_property *p)
{
	if (p == nullptr || p->get_id() != ZELO_IDPROP_SYSTEMALIVE)
		return ZELOERR_NOTIMPLEMENT;
	int alive = 0;
	const int r = m_grabber != nullptr ? m_grabber->get_systemalive(alive) : (int)ZELOERR_UNREACH;
	if (r < 0) {
		// A grabber that cannot tell has lost the camera.
		p->set_value(1, 0, 1);
		return 1;
	}
	p->set_value(alive, 0, 1);
	return r;
}

/*
 * Readout speed.
 */

int viewiidc2common::_getsupportreadoutspeed(double &min, double &max, double &step, double &def)
{
	unsigned int lo = 0, hi = 0, st = 0, d = 0;
	if (m_iidc2 == nullptr || !m_iidc2->getsupportreadoutspeed(lo, hi, st, d))
		return mapped_error(ZELOERR_NOTSUPPORT);
	min = lo, max = hi, step = st, def = d;
	return 1;
}

unsigned int viewiidc2common::get_actualscanspeed(unsigned int code)
{
	return code;
}

int viewiidc2common::is_readoutspeed_keptbyview()
{
	return 0;
}

int viewiidc2common::update_properties_readoutspeed(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	zelo_property *speed = prop(ZELO_IDPROP_READOUTSPEED);
	double min = 0, max = 0, step = 0, def = 0;
	if (attributes && speed != nullptr && _getsupportreadoutspeed(min, max, step, def) > 0) {
		speed->set_attribute(step == 0 ? 0x10000 : 0x30000);
		speed->set_attribute_readylocked();
		if (m_usbview && is_v3_emulation()) {
			// The emulated camera shows two speeds; the slowest the
			// camera has stands behind speed 1.
			if (def < max) {
				max = 2;
				def = 1;
				if (m_opening && m_iidc2 != nullptr)
					m_iidc2->setreadoutspeed(get_actualscanspeed(1));
			} else {
				max = def = 2;
			}
		}
		speed->support_longrange((int)min, (int)max, (int)step);
		speed->set_valuedefault(def);
		speed->set_effective(m_usbview ? (m_iidc2 != nullptr && m_iidc2->is_effective_readoutspeed()) :
						 !is_sensormode_kindof_lightsheet());
	}
	zelo_property *frequency = m_usbview ? prop(ZELO_IDPROP_READOUTFREQUECY) : nullptr;
	if (attributes && frequency != nullptr && m_iidc2 != nullptr &&
	    m_iidc2->getsupportreadoutfrequency(min, max, step, def)) {
		const int rounding = frequency->get_attribute() & 0x400000 ? 0xC00000 : 0;
		frequency->set_attribute((min == max ? 0x10000 : 0x30000) | rounding);
		frequency->set_attribute_readylocked();
		frequency->support_range(min, max, step);
		frequency->set_valuedefault(def);
		frequency->set_effective(1);
	}
	if (!values)
		return 1;
	if (readable(speed)) {
		unsigned int code = 0;
		if (is_readoutspeed_keptbyview())
			speed->set_value(speed->get_userset_lastvalue(), 0, 1);
		else if (m_usbview && is_v3_emulation())
			speed->set_value(speed->get_valuedefault(), 0, 1);
		else if (m_iidc2 != nullptr && m_iidc2->getreadoutspeed(code))
			speed->set_value(code, 0, 1);
		else if (m_usbview)
			speed->set_value(speed->get_attribute() & 0x20000000 ? speed->get_valuedefault() : 1, 0, 1);
	}
	double hz = 0;
	if (readable(frequency) && m_iidc2->getreadoutfrequency(hz))
		frequency->set_value(hz, 0, 1);
	return 1;
}

int viewiidc2common::set_propertyvalue_readoutspeed(zelo_property *p, double value)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	if (p->get_id() == ZELO_IDPROP_READOUTSPEED) {
		if (is_readoutspeed_keptbyview())
			p->set_userset_lastvalue(value, 1);
		else if (m_iidc2 == nullptr || !m_iidc2->setreadoutspeed(get_actualscanspeed((unsigned int)value)))
			return ZELOERR_INVALIDPARAM;
	} else if (p->get_id() == ZELO_IDPROP_READOUTFREQUECY && m_usbview) {
		if (m_iidc2 == nullptr || !m_iidc2->setreadoutfrequency(value))
			return ZELOERR_INVALIDPARAM;
	}
	p->set_value(value, 0, 1);
	after_readoutspeed_write(p);
	mark_both(0x70104);
	reflect_propertyvalue_exposuretime();
	return 1;
}

void viewiidc2common::after_readoutspeed_write(zelo_property *)
{
}

int viewiidc2common::setvalue_scanspeed(int speed)
{
	zelo_property *p = prop(ZELO_IDPROP_READOUTSPEED);
	if (!writable(p))
		return speed == 1 ? 1 : (int)ZELOERR_OUTOFRANGE;
	lock_update_properties();
	const int r = set_propertyvalue_readoutspeed(p, speed);
	unlock_update_properties();
	return r;
}
