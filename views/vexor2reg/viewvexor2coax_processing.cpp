/*
 * viewvexor2coax: the image processing of the CoaXPress view. The lists are
 * built as on USB (viewvexor2usb_processing.cpp) without the image filter;
 * the zigzag correction ("OUTPUT DATA OPERATION", RAW or ALIGNED) takes
 * effect in TDI and is the one processing setting this view writes: the
 * other processing writes and the LUT data are left to the base, which
 * answers that they do not reach the camera.
 */
#include "viewvexor2coax.h"

#include "myIIDC2.h"
#include "property.h"
#include "vexor2props.h"
#include "zeloapi4.h"

using namespace vexor2props;

namespace {

enum : int {
	ZIGZAG_RAW = 1,
	ZIGZAG_ALIGNED = 2,
	SENSORMODE_AREA = 1,
	SENSORMODE_TDI = 4,
	// A new alignment changes the image and the areas that hold it.
	ZIGZAG_GROUPS = VEXOR2_GROUP_IMAGEINFORMATION | VEXOR2_GROUP_READOUTAREA | VEXOR2_GROUP_TRIGGER,
};

} // namespace

void viewvexor2coax::update_properties_alu_zigzag(int values, int capabilities)
{
	zelo_property *op = vexor2_property(ZELO_IDPROP_OUTPUTDATAOPERATION);
	if (op == nullptr || m_iidc2 == nullptr || !m_iidc2->is_support_zigzagcorrection())
		return;
	zelo_property *mode = vexor2_property(ZELO_IDPROP_SENSORMODE);
	/* After the first update the switch is read again only on cameras
	 * that also offer AREA, whose zigzag support may differ by mode. */
	if (is_full_update() || (mode != nullptr && mode->is_support(SENSORMODE_AREA))) {
		unsigned int mask = 0, code = 0;
		if (capabilities && m_iidc2->getsupportzigzagcorrection(mask)) {
			array_long list;
			if (mask & 0x1)
				list.append(ZIGZAG_RAW);
			if (mask & 0x2)
				list.append(ZIGZAG_ALIGNED);
			op->reset_support();
			op->set_attribute(list.count() < 2 ? ATTR_READONLY : ATTR_READWRITE);
			op->set_attribute_busylocked();
			op->set_attribute_readylocked();
			op->support_modearray(list);
		}
		if (values && readable(op))
			update_property_value(op, 0, m_iidc2->getzigzagcorrection(code) && code == 2 ? ZIGZAG_ALIGNED : ZIGZAG_RAW);
	}
	if (capabilities)
		op->set_effective(property_value(ZELO_IDPROP_SENSORMODE, SENSORMODE_AREA) == SENSORMODE_TDI);
}

int viewvexor2coax::set_propertyvalue_alu(zelo_property *prop, int, double value)
{
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	if ((prop->get_id() & ~0xF) != ZELO_IDPROP_OUTPUTDATAOPERATION)
		return viewvexor2usb::set_propertyvalue_alu(prop, 0, value);
	if (m_iidc2 == nullptr || !m_iidc2->setzigzagcorrection(value == ZIGZAG_ALIGNED ? ZIGZAG_ALIGNED : ZIGZAG_RAW))
		return ZELOERR_FAILWRITECAMERA;
	prop->set_value(value);
	mark_pending(ZIGZAG_GROUPS);
	return 1;
}

int viewvexor2coax::devsetdata_lut(void *rec, int bytes)
{
	const int checked = viewgrab::devsetdata_lut(rec, bytes);
	return checked < 0 ? checked : (int)ZELOERR_NOTSUPPORT;
}
