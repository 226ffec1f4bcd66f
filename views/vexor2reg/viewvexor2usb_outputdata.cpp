/*
 * viewvexor2usb: the output data mode: the orientation of the output.
 * Models whose output direction follows the readout direction show the
 * camera's REVERSE X as OUTPUT DATA ORIENTATION; the others let the
 * grabber view mirror the frames when the camera can.
 */
#include "viewvexor2usb.h"

#include "myIIDC2.h"
#include "vexor2props.h"
#include "vexor2regmodels.h"
#include "zeloapi4.h"

using namespace vexor2props;

namespace {

enum : int { NORMAL = 1, MIRROR = 2 };

} // namespace

int viewvexor2usb::update_properties_outputdatamode(int values, int capabilities)
{
	if (!values && !capabilities)
		return 1;
	unsigned int mask = 0;
	const bool orientation = m_iidc2->getsupportorientation(mask) && mask == 0x3;
	zelo_property *out = vexor2_property(ZELO_IDPROP_OUTPUTDATAORIENTATION);
	if (is_property_readable(ZELO_IDPROP_READOUTDIRECTION) && (m_flags & VEXOR2USB_FLAG_READOUTDIRECTION)) {
		if (capabilities && is_full_update() && orientation && out != nullptr) {
			out->set_attribute(ATTR_READONLY);
			out->set_attribute_readylocked();
			const int modes[] = { NORMAL, MIRROR };
			out->reset_support();
			out->support_modearray(modes, 2);
			support_property_outputdata_orientation();
		}
		unsigned int code = 0;
		if (values && readable(out) && m_iidc2->getorientation(code))
			update_property_value(out, 0, code == 2 ? MIRROR : NORMAL);
		return 1;
	}
	if (orientation)
		m_outputdatamode = 3;
	return viewvexor2iidc2::update_properties_outputdatamode(values, capabilities);
}

int viewvexor2usb::set_propertyvalue_outputdatamode(zelo_property *prop, double value)
{
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	if (prop->get_id() != ZELO_IDPROP_OUTPUTDATAORIENTATION)
		return ZELOERR_NOTSUPPORT;
	const int code = (int)value;
	if (code != NORMAL && code != MIRROR)
		return ZELOERR_INVALIDVALUE;
	const double old = prop->get_value(0);
	const int r = viewvexor2iidc2::set_propertyvalue_outputdatamode(prop, value);
	if (r < 0)
		return r;
	if (!m_iidc2->setorientation((unsigned)code)) {
		prop->set_value(old, 0, 1);
		return ZELOERR_FAILWRITECAMERA;
	}
	return 1;
}
