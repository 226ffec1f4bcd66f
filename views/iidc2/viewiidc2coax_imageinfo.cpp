// The CoaXPress view's output data mode: BIT PER CHANNEL as the camera's
// pixel format (12 bits packed where the board takes packed data), kept for
// every sensor mode, with the high dynamic range interlock of the K50050
// firmware that ties 16 bits to its high dynamic range mode.
#include "viewiidc2coax.h"

#include "myIIDC2.h"
#include "property.h"
#include "zeloapi4.h"
#include "zeloerr.h"

int viewiidc2coax::set_propertyvalue_outputdatamode(zelo_property *p, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	if (p->get_id() != ZELO_IDPROP_BITPERCHANNEL)
		return viewiidc2common::set_propertyvalue_outputdatamode(p, value);
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	unsigned int format;
	switch ((int)value) {
	case 8:
		format = 1;
		break;
	case 12:
		format = is_support_pixeltype_packedmono12() ? 3 : 2;
		break;
	case 16:
		format = 4;
		break;
	default:
		return ZELOERR_INVALIDPARAM;
	}
	if (m_iidc2 == nullptr || !m_iidc2->setpixelformat(format))
		return check_iidc2lasterror(ZELOERR_FAILWRITECAMERA); // the property keeps its value
	m_currentpixelformat = format;
	p->set_value(value, 0, 1);
	for (int i = 0; i < m_formatrecordcount; i++)
		m_formatrecords[i][0] = value;

	if (m_restrictions & COAXHIDE_HDRINTERLOCK) {
		// This firmware reads 16 bits only in its high dynamic range mode,
		// which takes the LUT along.
		zelo_property *hdr = prop(ZELO_IDPROP_HIGHDYNAMICRANGEMODE);
		zelo_property *lut = prop(ZELO_IDPROP_INTENSITYLUTMODE);
		const bool on = (int)value == 16 || (hdr != nullptr && hdr->get_userset_lastvalue() == 2);
		const unsigned int hdrmode = on ? 2 : 1;
		const unsigned int lutmode = on && lut != nullptr && lut->get_userset_lastvalue() == 2 ? 2 : 1;
		m_iidc2->sethighdynamicrangemode(hdrmode);
		m_iidc2->setintensitylutmode(lutmode, -1);
		if (hdr != nullptr)
			hdr->set_value(hdrmode, 0, 1);
		if (lut != nullptr)
			lut->set_value(lutmode, 0, 1);
		mark_both(0x1100);
	}
	mark_both(0x2072004);
	if (is_sensormode_area())
		reflect_propertyvalue_exposuretime();
	return 1;
}
