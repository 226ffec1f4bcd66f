// The system group of the CoaXPress IIDC2 view: over the shared group
// (SYSTEM ALIVE, the detector's size, the conversion factors) OUTPUT
// INTENSITY switches the camera between the sensor's image and its test
// pattern.
#include "viewiidc2coax.h"

#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// The camera's test pattern codes of OUTPUT INTENSITY.
constexpr unsigned int PATTERN_NONE = 1;
constexpr unsigned int PATTERN_TEST = 1000;

} // namespace

int viewiidc2coax::set_propertyvalue_system(zelo_property *p, double value)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	// An offered value only: the camera is not asked about the others.
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	if (p->get_id() != ZELO_IDPROP_OUTPUTINTENSITY)
		return ZELOERR_NOTIMPLEMENT;
	unsigned int code;
	if (value == 1)
		code = PATTERN_NONE;
	else if (value == 2)
		code = PATTERN_TEST;
	else
		return ZELOERR_UNREACH;
	if (m_iidc2 == nullptr || !m_iidc2->settestpattern(code))
		return ZELOERR_INVALIDPARAM;
	p->set_value(value);
	mark_both(0x40000);
	return 1;
}

int viewiidc2coax::update_properties_system(int values, int attributes)
{
	const int r = viewiidc2base::update_properties_system(values, attributes);
	if (r < 0 || !m_opening || m_iidc2 == nullptr)
		return r;
	zelo_property *output = prop(ZELO_IDPROP_OUTPUTINTENSITY);
	unsigned int mask = 0;
	if (output == nullptr || !m_iidc2->getsupporttestpattern(mask))
		return r;
	array_long list;
	if (mask & 0x1)
		list.append(1);
	if (mask & 0x100000)
		list.append(2);
	// The attribute before the values: setting it clears the range bit.
	output->set_attribute(list.count() == 2 ? 0x230000 : 0x210000);
	output->set_attribute_readylocked();
	output->reset_support();
	output->support_modearray(list);
	unsigned int code = 0;
	const double now = m_iidc2->gettestpattern(code) && code == PATTERN_TEST ? 2 : 1;
	output->set_valuedefault(now);
	output->set_value(now, 0, 1);
	return r;
}
