/*
 * viewvexor2usb: the camera-side image processing of the processing group:
 * line averaging, the image filter, the intensity look-up table (mode,
 * page, gamma and the table data), the advanced edge enhancement and the
 * sensor gap correction.
 *
 * The first update after open builds the lists and reads the values; later
 * updates refresh only what follows other properties (which LUT and edge
 * settings take effect, the sensor gap correction). The CoaXPress view
 * builds the same lists without the image filter and adds its zigzag
 * switch (viewvexor2coax_processing.cpp).
 */
#include "viewvexor2usb.h"

#include <limits.h>
#include <string.h>

#include <new>

#include "iidc2reg.h"
#include "myIIDC2.h"
#include "property.h"
#include "vexor2props.h"
#include "vexor2regmodels.h"
#include "zeloapi4.h"

using namespace vexor2props;

namespace {

enum : int {
	METHOD_OFF = 1,
	METHOD_AVERAGING = 3,
	LUT_THROUGH = 1,
	LUT_PAGE = 2,
	LUTTYPE_POINTS = 1,
	LUTTYPE_CURVE = 2,
	POINT_BYTES = 8,
	// The camera rebuilds its table when the LUT is switched.
	LUT_SWITCH_MS = 15000,
	ATTR_ROUNDING_READONLY = 0x810000,
	ATTR_ROUNDING_READWRITE = 0x830000,
	// Most averaging numbers a list takes from a camera's range. The
	// register's signed 32-bit maximum could ask for a list of two thousand
	// million values (8 GiB); 65536 is past what a camera averages (the
	// sum of 65536 lines of 16-bit samples already fills 32 bits), so a
	// range of step 1 from 2 is listed whole up to 65537.
	AVERAGING_ENTRIES_MAX = 65536,
};

/* Codes of bits 0 and 1 of a two-value support mask. */
void twovalues(unsigned int mask, int first, int second, array_long &list)
{
	if (mask & 0x1)
		list.append(first);
	if (mask & 0x2)
		list.append(second);
}

int access(const array_long &list)
{
	return list.count() < 2 ? ATTR_READONLY : ATTR_READWRITE;
}

} // namespace

void vexor2_averaginglist(double min, double max, double step, array_long &list)
{
	const long long first = (long long)min, by = (long long)step;
	if (max > 0) {
		// Room for 1 and the range's values (at most the guard's) at once.
		const double steps = by > 0 && max > first ? (max - (double)first) / (double)by + 1 : 1;
		list.reserve(2 + (steps < AVERAGING_ENTRIES_MAX ? (int)steps : AVERAGING_ENTRIES_MAX));
	}
	list.append(1);
	if (max <= 0)
		return;
	long long v = first;
	for (int n = 0; n < AVERAGING_ENTRIES_MAX && v <= INT_MAX; n++, v += by) {
		list.append((int)v);
		// A step of 0 (or below) never reaches the maximum: the range is
		// its first value.
		if (v >= max || by <= 0)
			break;
	}
}

void vexor2_pagelist(unsigned int mask, array_long &list)
{
	int bits = 0;
	for (int b = 0; b < 4; b++)
		bits += (mask >> b) & 1;
	for (int p = 1; p <= bits; p++)
		if (mask & (1u << (p - 1)))
			list.append(p);
}

int viewvexor2usb::_update_properties_alu(int values, int capabilities)
{
	if ((!values && !capabilities) || m_iidc2 == nullptr)
		return 1;
	const bool full = is_full_update() != 0;
	zelo_property *averaging = vexor2_property(ZELO_IDPROP_LINEAVERAGING);
	zelo_property *filter = offers_imagefilter() ? vexor2_property(ZELO_IDPROP_IMAGEFILTER) : nullptr;
	zelo_property *lutmode = vexor2_property(ZELO_IDPROP_INTENSITYLUTMODE);
	zelo_property *lutpage = vexor2_property(ZELO_IDPROP_INTENSITYLUTPAGE);
	zelo_property *gamma = vexor2_property(ZELO_IDPROP_INTENSITYGAMMA);
	zelo_property *edgemode = vexor2_property(ZELO_IDPROP_ADVANCEDEDGEENHANCEMENTMODE);
	zelo_property *edgelevel = vexor2_property(ZELO_IDPROP_ADVANCEDEDGEENHANCEMENTLEVEL);
	zelo_property *gap = vexor2_property(ZELO_IDPROP_SENSORGAPCORRECTMODE);
	unsigned int mask = 0, code = 0;
	double min, max, step, def, v;

	if (full && capabilities) {
		if (averaging != nullptr && m_iidc2->getsupportprocessingmethodall(mask) && (mask & 0x2) &&
		    m_iidc2->getsupportaveragingnumber(min, max, step, def)) {
			array_long list;
			vexor2_averaginglist(min, max, step, list);
			averaging->reset_support();
			averaging->support_modearray(list);
			averaging->set_attribute(min < max ? ATTR_READWRITE : ATTR_READONLY);
			averaging->set_attribute_busylocked();
		}
		if (filter != nullptr && m_iidc2->getsupportimagefiltermode(mask)) {
			array_long list;
			twovalues(mask, 0, 1, list);
			filter->reset_support();
			filter->set_attribute(access(list));
			filter->support_modearray(list);
			filter->set_valuedefault(0);
		}
		if (lutmode != nullptr && m_iidc2->getsupportintensitylutmode(mask)) {
			array_long list;
			twovalues(mask, LUT_THROUGH, LUT_PAGE, list);
			lutmode->reset_support();
			lutmode->set_attribute(access(list));
			lutmode->set_attribute_busylocked();
			lutmode->support_modearray(list);
			lutmode->set_valuedefault(LUT_THROUGH);
		}
		if (lutpage != nullptr && readable(lutmode) && m_iidc2->getsupportintensitylutpage(mask)) {
			array_long list;
			vexor2_pagelist(mask, list);
			if (list.count() > 0) {
				lutpage->reset_support();
				lutpage->set_attribute(access(list));
				lutpage->set_attribute_busylocked();
				lutpage->support_modearray(list);
				lutpage->set_valuedefault(1);
			}
		}
		if (gamma != nullptr && m_iidc2->getsupportgamma(min, max, step, def)) {
			gamma->set_attribute(max > min ? ATTR_ROUNDING_READWRITE : ATTR_ROUNDING_READONLY);
			gamma->set_attribute_busylocked();
			if (def > min && def > max)
				def = min;
			gamma->support_range(min, max, step);
			gamma->set_valuedefault(def);
		}
		if (edgemode != nullptr && m_iidc2->getsupportadvancededgeenhancementmode(mask)) {
			array_long list;
			twovalues(mask, 1, 2, list);
			edgemode->reset_support();
			edgemode->set_attribute(access(list));
			edgemode->support_modearray(list);
		}
		if (edgelevel != nullptr && readable(edgemode) && m_iidc2->getsupportadvancededgeenhancementlevel(mask)) {
			array_long list;
			vexor2_pagelist(mask, list);
			if (list.count() > 0) {
				edgelevel->reset_support();
				edgelevel->set_attribute(access(list));
				edgelevel->support_modearray(list);
			}
		}
	}
	if (full && values) {
		if (readable(averaging) && m_iidc2->getprocessingmethodall(code)) {
			if (code != METHOD_AVERAGING)
				update_property_value(averaging, 0, 1);
			else if (m_iidc2->getaveragingnumber(v))
				update_property_value(averaging, 0, v);
		}
		if (readable(filter))
			update_property_value(filter, 0,
					      !m_iidc2->getimagefiltermode(code) ? filter->get_valuedefault() : code == 2 ? 1 : 0);
		if (readable(lutmode))
			update_property_value(lutmode, 0, m_iidc2->getintensitylutmode(code) && code == 2 ? 2 : 1);
		if (readable(edgemode))
			update_property_value(edgemode, 0, m_iidc2->getadvancededgeenhancementmode(code) && code == 2 ? 2 : 1);
		if (readable(lutpage))
			update_property_value(lutpage, 0, m_iidc2->getintensitylutpage(code) && code >= 2 && code <= 4 ? code : 1);
		if (readable(edgelevel))
			update_property_value(edgelevel, 0,
					      m_iidc2->getadvancededgeenhancementlevel(code) && code >= 2 && code <= 4 ? code : 1);
		if (readable(gamma) && m_iidc2->getgamma(v))
			update_property_value(gamma, 0, v);
	}
	update_properties_alu_zigzag(values, capabilities);

	if (capabilities) {
		const double mode = readable(lutmode) ? lutmode->get_value(0) : 0;
		if (readable(lutpage))
			lutpage->set_effective(mode == LUT_PAGE);
		if (readable(gamma))
			gamma->set_effective(mode != LUT_THROUGH);
		// Edge enhancement works on the sensor's image, not a test pattern.
		const bool sensorimage = property_value(ZELO_IDPROP_OUTPUTINTENSITY, 1) == 1;
		for (zelo_property *p : { edgemode, edgelevel })
			if (readable(p))
				p->set_effective(sensorimage);
		if (gap != nullptr && m_iidc2->getsupportsensorgapcorrection(mask)) {
			array_long list;
			twovalues(mask, 1, 2, list);
			gap->reset_support();
			gap->support_modearray(list);
			gap->set_attribute(access(list));
		}
	}
	if (values && readable(gap) && m_iidc2->getsensorgapcorrection(code)) {
		int now = code == 1 ? 1 : 2;
		if (m_flags & VEXOR2USB_FLAG_GAPFOLLOWSBINNING) {
			/* These models switch the correction with the binning: the
			 * user's choice is written back once binning is 1 again. */
			if (full)
				gap->set_userset_lastvalue(now, 1);
			else {
				const int last = (int)gap->get_userset_lastvalue();
				if (property_value(ZELO_IDPROP_BINNING, 1) == 1 && last != now &&
				    set_propertyvalue_alu_sensorgapcorrect_mode(last) == 1)
					now = last;
			}
		}
		update_property_value(gap, 0, now);
	}
	return 1;
}

/*
 * Writes: the processing group's dispatch (viewgrab) has checked the
 * writable attribute and the value list, and stores the value on success.
 */

int viewvexor2usb::set_propertyvalue_alu_lineaveraging(int n)
{
	if (n < 1 || m_iidc2 == nullptr)
		return ZELOERR_INVALIDPARAM;
	if (n == 1) {
		if (!m_iidc2->setprocessingmethodall(METHOD_OFF))
			return ZELOERR_INVALIDPARAM;
	} else {
		const bool wasoff = property_value(ZELO_IDPROP_LINEAVERAGING, 1) == 1;
		if (wasoff && !m_iidc2->setprocessingmethodall(METHOD_AVERAGING))
			return ZELOERR_INVALIDPARAM;
		if (!m_iidc2->setaveragingnumber(n)) {
			// Averaging switched on for a number the camera refused.
			if (wasoff)
				m_iidc2->setprocessingmethodall(METHOD_OFF);
			return ZELOERR_INVALIDPARAM;
		}
	}
	mark_pending(VEXOR2_GROUP_SYNCHRONOUSTIMING);
	return 1;
}

int viewvexor2usb::set_propertyvalue_alu_imagefilter(int v)
{
	if (v != 0 && v != 1)
		return ZELOERR_INVALIDVALUE;
	return m_iidc2 != nullptr && m_iidc2->setimagefiltermode((unsigned int)v + 1) ? 1 : (int)ZELOERR_INVALIDPARAM;
}

int viewvexor2usb::set_propertyvalue_alu_intensity_gamma(double g)
{
	return m_iidc2 != nullptr && m_iidc2->setgamma(g) ? 1 : (int)ZELOERR_INVALIDVALUE;
}

int viewvexor2usb::set_propertyvalue_alu_sensorgapcorrect_mode(int v)
{
	if (v != 1 && v != 2)
		return ZELOERR_INVALIDVALUE;
	return m_iidc2 != nullptr && m_iidc2->setsensorgapcorrection((unsigned int)v) ? 1 : (int)ZELOERR_INVALIDVALUE;
}

int viewvexor2usb::set_propertyvalue_alu_intensitylut(zelo_property *prop, int v)
{
	const int id = prop != nullptr ? prop->get_id() & ~0xF : 0;
	bool ok;
	if (id == ZELO_IDPROP_INTENSITYLUTMODE) {
		if (v != LUT_THROUGH && v != LUT_PAGE)
			return ZELOERR_INVALIDVALUE;
		ok = m_iidc2 != nullptr && m_iidc2->setintensitylutmode((unsigned int)v, LUT_SWITCH_MS);
	} else if (id == ZELO_IDPROP_INTENSITYLUTPAGE) {
		if (v < 1 || v > 4)
			return ZELOERR_INVALIDVALUE;
		ok = m_iidc2 != nullptr && m_iidc2->setintensitylutpage((unsigned int)v);
	} else
		return ZELOERR_INVALIDPROPERTYID;
	return ok ? 1 : (int)ZELOERR_INVALIDPARAM;
}

int viewvexor2usb::set_propertyvalue_alu_advancededgeenhancement(zelo_property *prop, int v)
{
	const int id = prop != nullptr ? prop->get_id() & ~0xF : 0;
	bool ok;
	if (id == ZELO_IDPROP_ADVANCEDEDGEENHANCEMENTMODE) {
		if (v != 1 && v != 2)
			return ZELOERR_INVALIDVALUE;
		ok = m_iidc2 != nullptr && m_iidc2->setadvancededgeenhancementmode((unsigned int)v);
	} else if (id == ZELO_IDPROP_ADVANCEDEDGEENHANCEMENTLEVEL) {
		if (v < 1 || v > 4)
			return ZELOERR_INVALIDVALUE;
		ok = m_iidc2 != nullptr && m_iidc2->setadvancededgeenhancementlevel((unsigned int)v);
	} else
		return ZELOERR_INVALIDPROPERTYID;
	return ok ? 1 : (int)ZELOERR_INVALIDPARAM;
}

/*
 * The look-up table data.
 */

int viewvexor2usb::getvalue_capability_lut_linearpointmax()
{
	double min, max, step, def;
	if (m_iidc2 == nullptr || !m_iidc2->getsupportnumberoflutsegments(min, max, step, def))
		return viewgrab::getvalue_capability_lut_linearpointmax();
	return max > INT_MAX ? INT_MAX : max < 0 ? 0 : (int)max;
}

int viewvexor2usb::devsetdata_lut(void *rec, int bytes)
{
	const int checked = viewgrab::devsetdata_lut(rec, bytes);
	if (checked < 0)
		return checked;
	const ZELODATA_LUT *lut = (const ZELODATA_LUT *)rec;
	zelo_property *pages = vexor2_property(ZELO_IDPROP_INTENSITYLUTPAGE);
	const int page = lut->page == 0 ? (int)property_value(ZELO_IDPROP_INTENSITYLUTPAGE, 1) : lut->page;
	if (page < 1 || pages == nullptr || page > pages->get_valuemax())
		return ZELOERR_INVALIDVALUE;
	if (lut->luttype != LUTTYPE_POINTS)
		return lut->luttype == LUTTYPE_CURVE ? ZELOERR_NOTSUPPORT : ZELOERR_INVALIDVALUE;
	const int n = lut->datasize / POINT_BYTES;
	if (lut->datasize < 0 || n < 2 || n > getvalue_capability_lut_linearpointmax())
		return ZELOERR_INVALIDVALUE;
	_LUTVALUE *points = new (std::nothrow) _LUTVALUE[n];
	if (points == nullptr)
		return ZELOERR_NOMEMORY;
	memcpy(points, lut->data, (size_t)n * sizeof(_LUTVALUE));
	const bool ok = m_iidc2 != nullptr && m_iidc2->setlutvalue((unsigned int)page, (unsigned int)n, points, 0);
	delete[] points;
	if (!ok)
		return ZELOERR_INVALIDPARAM;
	mark_pending(VEXOR2_GROUP_SYSTEM);
	return 1;
}

int viewvexor2usb::reset_lutparam(int page, int from, int to)
{
	if (m_iidc2 == nullptr || !m_iidc2->is_support_intensitylutmode())
		return 1;
	_LUTVALUE points[2] = { { (uint32_t)from, (uint32_t)from }, { (uint32_t)to, (uint32_t)to } };
	return m_iidc2->setlutvalue((unsigned int)page, 2, points, 0) ? 1 : (int)ZELOERR_INVALIDPARAM;
}
