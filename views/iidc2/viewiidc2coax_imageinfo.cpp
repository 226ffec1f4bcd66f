// The CoaXPress view's output data mode: BIT PER CHANNEL as the camera's
// pixel format (12 bits packed where the board takes packed data), kept for
// every sensor mode, with the high dynamic range interlock of the K50050
// firmware that ties 16 bits to its high dynamic range mode; frame bundles
// the board makes where the camera makes none.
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
		// OFF is offered again, or no more, with the new format.
		if (hdr != nullptr)
			update_property_highdynamicrange(1, 1);
		if (lut != nullptr)
			lut->set_value(lutmode, 0, 1);
		mark_both(0x1100);
	}
	mark_both(0x2072004);
	if (is_sensormode_area())
		reflect_propertyvalue_exposuretime();
	return 1;
}

int viewiidc2coax::update_properties_framebundle(int values, int attributes)
{
	if (!(m_coaxflags & COAXFLAG_GRABBERBUNDLE))
		return viewiidc2common::update_properties_framebundle(values, attributes);
	zelo_property *mode = prop(ZELO_IDPROP_FRAMEBUNDLEMODE);
	zelo_property *number = prop(ZELO_IDPROP_FRAMEBUNDLENUMBER);
	if (mode == nullptr || number == nullptr || (!values && !attributes))
		return 1;
	const bool roi = is_sensormode_roiswitching() != 0;
	if (attributes) {
		// The board bundles as many frames as one full frame's bytes hold.
		const int most = get_restricted_framebundlenumbermax();
		array_long list;
		list.append(1);
		if (!roi && most != 1)
			list.append(2);
		mode->reset_support();
		mode->set_attribute(list.count() == 2 ? 0x230000 : 0x210000);
		mode->set_attribute_readylocked();
		mode->support_modearray(list);
		const int max = most < 2 ? 2 : most;
		const int step = max == 2 ? 0 : 1;
		number->set_attribute(roi || step == 0 ? 0x210000 : 0x230000);
		number->set_attribute_readylocked();
		number->support_range(2, max, step);
		number->set_valuedefault(2);
		number->set_effective(is_framebundlemode_on() != 0);
	}
	// The bundle's rows and frame step as the board lays the frames one
	// after the other; a values-only refresh (after buffers are attached)
	// works them out again from the same settings.
	zelo_property *rowbytes = prop(ZELO_IDPROP_FRAMEBUNDLEROWBYTES);
	zelo_property *framestep = prop(ZELO_IDPROP_FRAMEBUNDLEFRAMESTEPBYTES);
	int r = 0, e = 0;
	if (readable(mode))
		boardbundle_bytes(r, e);
	if (attributes && readable(mode)) {
		if (rowbytes != nullptr) {
			rowbytes->set_attribute(0x14000);
			rowbytes->support_range(r, r, r);
		}
		if (framestep != nullptr) {
			framestep->set_attribute(0x14000);
			framestep->support_range(e, e, e);
		}
	}
	if (values && !viewgrab::is_busy()) {
		mode->set_value((m_coaxflags & COAXFLAG_GRABBERBUNDLE_ON) ? 2 : 1, 0, 1);
		const double last = number->get_userset_lastvalue();
		if (last >= 2)
			number->set_value(last, 0, 1);
		if (readable(rowbytes))
			rowbytes->set_value(r, 0, 1);
		if (readable(framestep))
			framestep->set_value(e, 0, 1);
	}
	return 1;
}

void viewiidc2coax::boardbundle_bytes(int &rowbytes, int &framestep)
{
	int hbin = 1, vbin = 1;
	get_binning(hbin, vbin);
	if (hbin < 1 || vbin < 1)
		hbin = vbin = 1;
	zelo_property *hsize = prop(ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *vsize = prop(ZELO_IDPROP_SUBARRAYVSIZE);
	// With the sub-array off the frame is the whole sensor, whatever the
	// sizes were last set to.
	const bool on = is_subarraymode_actualon() != 0;
	const int width = hsize == nullptr ? 0 : (int)(on ? hsize->get_value(0) : hsize->get_valuemax());
	const int height = vsize == nullptr ? 0 : (int)(on ? vsize->get_value(0) : vsize->get_valuemax());
	streamtype st;
	get_cameraoutput_type(st, -1);
	rowbytes = stream_linebytes(st, width / hbin);
	long long step = (long long)rowbytes * (height / vbin);
	// A frame the module allocates carries the footer in a row of its own.
	if (is_support_primaryallocframe() && m_footerbytes > 0)
		step += rowbytes;
	framestep = step > 0x7FFFFFFF ? 0x7FFFFFFF : (int)step;
}

int viewiidc2coax::set_propertyvalue_framebundle(zelo_property *p, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return p->get_id() == ZELO_IDPROP_FRAMEBUNDLENUMBER ? ZELOERR_INVALIDVALUE : ZELOERR_INVALIDPARAM;
	if (p->get_id() != ZELO_IDPROP_FRAMEBUNDLEMODE && p->get_id() != ZELO_IDPROP_FRAMEBUNDLENUMBER)
		return ZELOERR_NOTIMPLEMENT;
	if (!(m_coaxflags & COAXFLAG_GRABBERBUNDLE)) {
		// The camera bundles: a write it refuses answers with the reason
		// the camera gives (its cooling, a busy handshake).
		const int r = viewiidc2common::set_propertyvalue_framebundle(p, value);
		return r == ZELOERR_FAILWRITECAMERA ? check_iidc2lasterror(r) : r;
	}
	switch (p->get_id()) {
	case ZELO_IDPROP_FRAMEBUNDLEMODE:
		// The board bundles: the camera is not told.
		if (value == 2)
			m_coaxflags |= COAXFLAG_GRABBERBUNDLE_ON;
		else
			m_coaxflags &= (uint8_t)~COAXFLAG_GRABBERBUNDLE_ON;
		mark_both(0x32002);
		break;
	case ZELO_IDPROP_FRAMEBUNDLENUMBER:
		if (!is_framebundlemode_on()) {
			p->set_userset_lastvalue(value, 1);
			break;
		}
		mark_both(0x32000);
		break;
	default:
		return ZELOERR_NOTIMPLEMENT;
	}
	p->set_value(value, 0, 1);
	return 1;
}

int viewiidc2coax::update_properties_imageinformation(int values, int attributes)
{
	const int r = viewiidc2common::update_properties_imageinformation(values, attributes);
	if (r < 0 || !attributes)
		return r;
	// The image and the frame are any size up to what the board grabs of
	// the camera's area.
	GRABAREAUNIT unit;
	if (r > 0 && get_grabareaunit(unit, 0, 0) > 0) {
		const struct {
			int id;
			int32_t max;
		} sizes[] = {
			{ ZELO_IDPROP_IMAGEWIDTH, unit.hsize_max },
			{ ZELO_IDPROP_FRAMEWIDTH, unit.hsize_max },
			{ ZELO_IDPROP_IMAGEHEIGHT, unit.vsize_max },
			{ ZELO_IDPROP_FRAMEHEIGHT, unit.vsize_max },
		};
		for (const auto &row : sizes) {
			zelo_property *p = prop(row.id);
			if (p != nullptr && row.max >= 1)
				p->support_range(1, row.max, 1);
		}
	}
	if (!m_opening)
		return r;
	// Who stamps the frames: the camera where its footer carries the
	// stamp, else the module.
	const struct {
		int id;
		uint32_t footerbit;
	} producers[] = {
		{ ZELO_IDPROP_TIMESTAMPPRODUCER, 0x1 },
		{ ZELO_IDPROP_FRAMESTAMPPRODUCER, 0x2 },
	};
	for (const auto &row : producers) {
		zelo_property *p = prop(row.id);
		if (p == nullptr)
			continue;
		const int producer = (m_footerinq & row.footerbit) ? 5 : 2;
		p->set_attribute(0x10000);
		p->reset_support();
		p->support_mode(producer);
		p->set_value(producer, 0, 1);
	}
	return r;
}
