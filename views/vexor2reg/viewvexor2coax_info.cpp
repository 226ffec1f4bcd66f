/*
 * viewvexor2coax: the image information of the CoaXPress camera (the
 * USB view's, but its frames carry no footer: the footer format is NONE)
 * and its trigger code, written from the properties' current values.
 */
#include "viewvexor2coax.h"

#include "myIIDC2.h"
#include "property.h"
#include "vexor2props.h"
#include "zeloapi4.h"

using namespace vexor2props;

namespace {

// Read-only, described by the stream.
constexpr int ATTR_INFO = 0x14000;

} // namespace

int viewvexor2coax::update_properties_imageinformation(int values, int capabilities)
{
	const int r = viewvexor2usb::update_properties_imageinformation(values, capabilities);
	zelo_property *footer = vexor2_property(ZELO_IDPROP_IMAGEFOOTERFORMAT);
	if (!is_full_update() || footer == nullptr)
		return r;
	unsigned int mask = 0;
	if (capabilities && m_iidc2->getsupportfooterformat(mask)) {
		array_long list;
		if (mask & 0x1)
			list.append(1);
		footer->reset_support();
		footer->set_attribute(ATTR_INFO);
		footer->support_modearray(list);
	}
	if (values && readable(footer))
		update_property_value(footer, 0, 1);
	return r;
}

int viewvexor2coax::set_triggermode_to_iidc2reg()
{
	return write_triggercode((int)property_value(ZELO_IDPROP_TRIGGERSOURCE, 0),
				 (int)property_value(ZELO_IDPROP_TRIGGERMODE, 0),
				 (int)property_value(ZELO_IDPROP_TRIGGERACTIVE, 0));
}
