// The contrast enhancement and intensity LUT of the CoaXPress IIDC2 view.
// HIGH DYNAMIC RANGE MODE goes to the high full well register where the
// camera has one (16 or 12 bits per channel in every sensor mode's record
// then). On the K50050 firmware that ties them together, the high dynamic
// range mode, the 16-bit pixel format and the intensity LUT are one
// setting: each write rewrites the others and marks their groups, and the
// capability answers hide the combinations the camera cannot run. The
// temperature and cooler status reads are paced on the view's own tick.
#include "viewiidc2coax.h"

#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// The high dynamic range mode reads OFF.
bool hdr_reads_off(myIIDC2 *map)
{
	unsigned int code = 0;
	return map != nullptr && map->gethighdynamicrangemode(code) && code == 1;
}

} // namespace

uint64_t viewiidc2coax::get_readingtick() const
{
	return gettick();
}

int viewiidc2coax::set_propertyvalue_contrastenhance(zelo_property *p, int, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	if (!p->is_support(value))
		return ZELOERR_INVALIDVALUE;
	if ((int)p->get_value(0) == (int)value)
		return 1;
	if (m_iidc2 == nullptr)
		return ZELOERR_INVALIDVALUE;
	const bool interlock = (m_restrictions & COAXHIDE_HDRINTERLOCK) != 0;
	switch (p->get_id()) {
	case ZELO_IDPROP_CONTRASTGAIN:
		if (!m_iidc2->setgain(value))
			return ZELOERR_INVALIDPARAM;
		break;
	case ZELO_IDPROP_HIGHDYNAMICRANGEMODE: {
		const bool on = value == 2;
		if (m_iidc2->is_support_highfullwellmode()) {
			if (!m_iidc2->sethighfullwellmode(on ? 2 : 1))
				return ZELOERR_INVALIDVALUE;
			// The full well decides the bits of every mode's output.
			for (int i = 0; i < m_formatrecordcount; i++) {
				if (m_formatrecords[i][1] != 0) {
					m_formatrecords[i][0] = on ? 16 : 12;
					m_formatrecords[i][1] = 2;
				}
			}
			m_datatype = 2;
			if (is_sensormode_area()) {
				mark_both(0x4);
				reflect_propertyvalue_exposuretime();
			}
			mark_both(0x31004);
			break;
		}
		if (!m_iidc2->sethighdynamicrangemode(on ? 2 : 1))
			return ZELOERR_INVALIDVALUE;
		zelo_property *lut = prop(ZELO_IDPROP_INTENSITYLUTMODE);
		if (interlock) {
			// The LUT runs only with the high dynamic range mode on.
			const unsigned int mode = on && lut != nullptr && lut->get_userset_lastvalue() == 2 ? 2 : 1;
			m_iidc2->setintensitylutmode(mode, -1);
			if (lut != nullptr)
				lut->set_value(mode, 0, 1);
		} else if ((m_restrictions & COAXHIDE_HDRPIXELFORMAT) && !on) {
			zelo_property *bits = prop(ZELO_IDPROP_BITPERCHANNEL);
			if (writable(bits))
				set_propertyvalue_outputdatamode(bits, 12);
		}
		break;
	}
	default:
		return ZELOERR_INVALIDVALUE;
	}
	mark_both(0x60100 | (interlock ? 0x1000 : 0));
	p->set_value(value);
	return 1;
}

void viewiidc2coax::update_property_highdynamicrange(int values, int attributes)
{
	zelo_property *hdr = prop(ZELO_IDPROP_HIGHDYNAMICRANGEMODE);
	if (hdr == nullptr || m_iidc2 == nullptr)
		return;
	if (attributes) {
		unsigned int mask = 0;
		// The capability's own register gives the default.
		bool fullwell = false;
		bool offered = _getsupporthighdynamicrangemode(mask) >= 0;
		if (!offered) {
			mask = 0;
			offered = fullwell = m_iidc2->getsupporthighfullwellmode(mask);
		}
		if (offered) {
			array_long list;
			if (mask & 0x1)
				list.append(1);
			if (mask & 0x2)
				list.append(2);
			hdr->set_attribute(list.count() < 2 ? 0x10000 : 0x30000);
			hdr->set_attribute_readylocked();
			hdr->reset_support();
			hdr->support_modearray(list);
			unsigned int code = 0;
			if (fullwell ? m_iidc2->gethighfullwellmode(code) : m_iidc2->gethighdynamicrangemode(code))
				hdr->set_valuedefault(code == 2 ? 2 : 1);
		}
	}
	if (values && readable(hdr)) {
		unsigned int code = 0, fullwell = 0;
		const bool on = (m_iidc2->gethighdynamicrangemode(code) && code == 2) ||
				(m_iidc2->gethighfullwellmode(fullwell) && fullwell == 2);
		hdr->set_value(on ? 2 : 1, 0, 1);
	}
}

int viewiidc2coax::update_properties_alu(int values, int attributes)
{
	const int r = viewiidc2common::update_properties_alu(values, attributes);
	if (r < 0 || !attributes || m_iidc2 == nullptr)
		return r;
	zelo_property *hotpixel = prop(ZELO_IDPROP_HOTPIXELCORRECTLEVEL);
	if (m_opening && readable(hotpixel)) {
		// The level the camera stands at is the default (0 when it
		// cannot be read).
		unsigned int level = 0;
		if (m_iidc2->gethotpixelcorrectionlevel(level))
			hotpixel->set_valuedefault(level == 2 || level == 3 ? level : 1);
		else
			hotpixel->set_valuedefault(0);
	}
	zelo_property *lutmode = prop(ZELO_IDPROP_INTENSITYLUTMODE);
	// The shared refresh offers the LUT modes once, while the view opens;
	// with the firmware's ties PAGE comes and goes with the high dynamic
	// range mode.
	unsigned int mask = 0;
	if (m_opening || !readable(lutmode) || _getsupportintensitylutmode(mask) < 0)
		return r;
	const bool on = effective(lutmode);
	array_long list;
	for (int v = 1; v <= 2; v++) {
		if (mask & (1u << (v - 1)))
			list.append(v);
	}
	offer(lutmode, list, true);
	lutmode->set_valuedefault(1);
	lutmode->set_effective(on);
	return r;
}

int viewiidc2coax::set_propertyvalue_alu_intensitylut(zelo_property *p, int value)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDVALUE;
	if (m_iidc2 == nullptr)
		return ZELOERR_FAILWRITECAMERA;
	switch (p->get_id()) {
	case ZELO_IDPROP_INTENSITYLUTMODE:
		if (value != 1 && value != 2)
			return ZELOERR_INVALIDVALUE;
		if (!m_iidc2->setintensitylutmode((unsigned int)value, -1))
			return check_iidc2lasterror(ZELOERR_FAILWRITECAMERA);
		// The high dynamic range mode follows on the tied firmware.
		if (m_restrictions & COAXHIDE_HDRINTERLOCK)
			mark_both(0x20100);
		break;
	case ZELO_IDPROP_INTENSITYLUTPAGE:
		if (value < 1 || value > 4)
			return ZELOERR_INVALIDVALUE;
		if (!m_iidc2->setintensitylutpage((unsigned int)value))
			return check_iidc2lasterror(ZELOERR_FAILWRITECAMERA);
		break;
	default:
		return ZELOERR_INVALIDPROPERTYID;
	}
	p->set_value(value);
	return 1;
}

int viewiidc2coax::lutwrite_refused()
{
	return check_iidc2lasterror(ZELOERR_INVALIDPARAM);
}

/*
 * What the tied firmware cannot run.
 */

int viewiidc2coax::_getsupporthighdynamicrangemode(unsigned int &mask)
{
	if (m_restrictions & COAXHIDE_HDR)
		return ZELOERR_NOTSUPPORT;
	const int r = viewiidc2common::_getsupporthighdynamicrangemode(mask);
	unsigned int format = 0;
	// 16-bit output needs the high dynamic range mode: OFF is gone.
	if (r >= 0 && (m_restrictions & COAXHIDE_HDRINTERLOCK) && m_iidc2 != nullptr &&
	    m_iidc2->getpixelformat(format) && format == 4)
		mask &= ~0x1u;
	return r;
}

int viewiidc2coax::_getsupportintensitylutmode(unsigned int &mask)
{
	if (m_restrictions & COAXHIDE_LUT)
		return ZELOERR_NOTSUPPORT;
	const int r = viewiidc2common::_getsupportintensitylutmode(mask);
	if (r >= 0 && (m_restrictions & COAXHIDE_HDRINTERLOCK) && hdr_reads_off(m_iidc2))
		mask &= ~0x2u;
	return r;
}
