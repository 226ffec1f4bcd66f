// The readout speed of the CoaXPress IIDC2 view. A camera whose soft DIP
// switch makes it stand in for another model offers two speeds only: 2 is
// the camera's top speed code, 1 the alternative the initialisation chose;
// the default follows the speed the camera ran at when the view opened.
// Without that restriction the shared readout speed group serves as it is;
// after every speed written the high dynamic range mode is checked again.
#include "viewiidc2coax.h"

#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

unsigned int viewiidc2coax::get_actualscanspeed(unsigned int code)
{
	if (!(m_restrictions & COAXHIDE_TWOSPEEDS))
		return viewiidc2base::get_actualscanspeed(code);
	return code == 2 ? m_readoutspeedtop : m_readoutspeedalt;
}

void viewiidc2coax::after_readoutspeed_write(zelo_property *)
{
	update_properties_highdynamicrangemode();
}

int viewiidc2coax::update_properties_readoutspeed(int values, int attributes)
{
	if (!(m_restrictions & COAXHIDE_TWOSPEEDS))
		return viewiidc2base::update_properties_readoutspeed(values, attributes);
	if (!values && !attributes)
		return 1;
	zelo_property *speed = prop(ZELO_IDPROP_READOUTSPEED);
	if (speed == nullptr)
		return 1;
	double min = 0, max = 0, step = 0, def = 0;
	if (attributes && _getsupportreadoutspeed(min, max, step, def) > 0) {
		if (m_opening) {
			// The speed the camera runs at now is the default from here on.
			unsigned int code = 0;
			if (!m_iidc2->getreadoutspeed(code))
				code = (unsigned int)max;
			m_readoutspeeddefault = code == m_readoutspeedtop ? 2 : 1;
		}
		speed->set_attribute(0x30000);
		speed->set_attribute_readylocked();
		speed->support_longrange(1, 2, 1);
		speed->set_valuedefault(m_readoutspeeddefault);
		speed->set_effective(m_iidc2->is_effective_readoutspeed());
	}
	unsigned int code = 0;
	if (values && readable(speed) && m_iidc2->getreadoutspeed(code))
		speed->set_value(code == m_readoutspeedtop ? 2 : 1, 0, 1);
	return 1;
}
