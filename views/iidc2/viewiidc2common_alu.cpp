// The image processing group of the IIDC2 register views: the camera's
// defect pixel correction, hot-pixel level and intensity look-up table with
// its pages, and the look-up table block the application writes through the
// device's set-data call.
#include "viewiidc2common.h"

#include <vector>

#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

// Answers 0 with no camera object or while m_withhold is set, even if the camera itself has the
// table. reset_lutparam relies on this to skip its write.
int viewiidc2common::_is_support_intensitylutmode()
{
	return m_iidc2 != nullptr && !m_withhold && m_iidc2->is_support_intensitylutmode() ? 1 : 0;
}

int viewiidc2common::_getsupportintensitylutmode(unsigned int &mask)
{
	// The withheld case is answered before the camera is asked, so it returns a plain
	// ZELOERR_NOTSUPPORT; a null camera or a failed query goes through mapped_error instead.
	if (m_withhold)
		return ZELOERR_NOTSUPPORT;
	if (m_iidc2 != nullptr && m_iidc2->getsupportintensitylutmode(mask))
		return 1;
	return mapped_error(ZELOERR_NOTSUPPORT);
}

int viewiidc2common::_getsupporthotpixelcorrectionlevel(unsigned int &mask)
{
	if (m_withhold)
		return ZELOERR_NOTSUPPORT;
	if (m_iidc2 != nullptr && m_iidc2->getsupporthotpixelcorrectionlevel(mask))
		return 1;
	return mapped_error(ZELOERR_NOTSUPPORT);
}

// Works in two stages. While the view opens, the camera supplies the choices, defaults and current
// values; then every call with either flag set recomputes which properties are effective, using
// the values now held.
int viewiidc2common::update_properties_alu(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	zelo_property *lutmode = prop(ZELO_IDPROP_INTENSITYLUTMODE);
	zelo_property *lutpage = prop(ZELO_IDPROP_INTENSITYLUTPAGE);
	zelo_property *defect = prop(ZELO_IDPROP_DEFECTCORRECTMODE);
	zelo_property *hotpixel = prop(ZELO_IDPROP_HOTPIXELCORRECTLEVEL);

	// The camera is read only while the view opens; afterwards the setters
	// keep the properties current.
	if (m_opening && attributes) {
		unsigned int mask = 0;
		array_long list;
		if (lutmode != nullptr && _getsupportintensitylutmode(mask) >= 0) {
			// Bit v - 1 of the mask stands for value v, here and in the loops below: a mask of 0x2
			// puts only 2 in the list.
			for (int v = 1; v <= 2; v++)
				if (mask & (1u << (v - 1)))
					list.append(v);
			offer(lutmode, list, true);
			lutmode->set_valuedefault(1);
		}
		list.clear();
		if (lutpage != nullptr && readable(lutmode) && m_iidc2->getsupportintensitylutpage(mask)) {
			for (int page = 1; page <= 4; page++)
				if (mask & (1u << (page - 1)))
					list.append(page);
			offer(lutpage, list, true);
			lutpage->set_valuedefault(1);
		}
		list.clear();
		if (defect != nullptr && m_iidc2->getsupportdefectcorrectionmode(mask)) {
			for (int v = 1; v <= 2; v++)
				if (mask & (1u << (v - 1)))
					list.append(v);
			offer(defect, list, false);
			defect->set_valuedefault(2);
		}
		list.clear();
		if (hotpixel != nullptr && _getsupporthotpixelcorrectionlevel(mask) >= 0) {
			for (int v = 1; v <= 3; v++)
				if (mask & (1u << (v - 1)))
					list.append(v);
			offer(hotpixel, list, false);
			// The generic view's cameras keep their default level in the
			// soft DIP switch word.
			int level = 1;
			if (!m_usbview) {
				// Takes bits 4 to 6 of the switch word. A word of 0x10 gives 1 and so level 2,
				// 0x20 gives 2 and so level 3, and any other pattern falls back to level 1.
				const uint32_t dip = (m_softdipswitch >> 4) & 0x7;
				level = dip == 1 ? 2 : dip == 2 ? 3 : 1;
			}
			hotpixel->set_valuedefault(level);
		}
	}
	if (m_opening && values) {
		unsigned int code = 0;
		// Table mode and page fall back to 1 when the read fails or the code is out of range, so a
		// page code of 5 becomes 1. Defect mode and hot-pixel level below keep their present value
		// when the read fails.
		if (readable(lutmode))
			lutmode->set_value(m_iidc2->getintensitylutmode(code) && code == 2 ? 2 : 1, 0, 1);
		if (readable(lutpage))
			lutpage->set_value(m_iidc2->getintensitylutpage(code) && code >= 2 && code <= 4 ? code : 1, 0, 1);
		if (readable(defect) && m_iidc2->getdefectcorrectionmode(code))
			defect->set_value(code == 2 ? 2 : 1, 0, 1);
		if (readable(hotpixel) && m_iidc2->gethotpixelcorrectionlevel(code))
			hotpixel->set_value(code == 2 || code == 3 ? code : 1, 0, 1);
	}

	// This has to follow the value updates above: the page takes effect only in table mode 2, and
	// the hot-pixel level only in defect mode 2.
	const bool photonnumber = m_usbview && is_sensormode_photonnumberresolving();
	if (lutpage != nullptr)
		lutpage->set_effective(!photonnumber && value_is(ZELO_IDPROP_INTENSITYLUTMODE, 2));
	if (hotpixel != nullptr)
		hotpixel->set_effective(!photonnumber && value_is(ZELO_IDPROP_DEFECTCORRECTMODE, 2));
	if (m_usbview) {
		if (lutmode != nullptr)
			lutmode->set_effective(!photonnumber);
		if (defect != nullptr)
			defect->set_effective(!photonnumber);
	}
	return update_properties_alu_capturemode(values, attributes);
}

int viewiidc2common::update_properties_alu_capturemode(int, int)
{
	return 1;
}

// The camera is written before the property, so a refused write leaves the property at its old
// value.
int viewiidc2common::set_propertyvalue_alu_defectcorrect_mode(int mode)
{
	zelo_property *p = prop(ZELO_IDPROP_DEFECTCORRECTMODE);
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(mode))
		return ZELOERR_INVALIDPARAM;
	if (mode != 1 && mode != 2)
		return ZELOERR_INVALIDVALUE;
	if (!m_iidc2->setdefectcorrectionmode((unsigned int)mode))
		return ZELOERR_FAILWRITECAMERA;
	p->set_value(mode);
	return 1;
}

int viewiidc2common::set_propertyvalue_alu_hotpixelcorrect_level(int level)
{
	zelo_property *p = prop(ZELO_IDPROP_HOTPIXELCORRECTLEVEL);
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(level))
		return ZELOERR_INVALIDPARAM;
	if (level < 1 || level > 3)
		return ZELOERR_INVALIDVALUE;
	if (!m_iidc2->sethotpixelcorrectionlevel((unsigned int)level))
		return ZELOERR_FAILWRITECAMERA;
	p->set_value(level);
	return 1;
}

// Serves both table properties, told apart by the id. An unsupported value gives
// ZELOERR_INVALIDVALUE here, where the two setters above give ZELOERR_INVALIDPARAM.
int viewiidc2common::set_propertyvalue_alu_intensitylut(zelo_property *p, int value)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDVALUE;
	bool ok;
	switch (p->get_id()) {
	case ZELO_IDPROP_INTENSITYLUTMODE:
		if (value != 1 && value != 2)
			return ZELOERR_INVALIDVALUE;
		ok = m_iidc2->setintensitylutmode((unsigned int)value, -1);
		break;
	case ZELO_IDPROP_INTENSITYLUTPAGE:
		if (value < 1 || value > 4)
			return ZELOERR_INVALIDVALUE;
		ok = m_iidc2->setintensitylutpage((unsigned int)value);
		break;
	default:
		return ZELOERR_INVALIDPROPERTYID;
	}
	if (!ok)
		return ZELOERR_FAILWRITECAMERA;
	p->set_value(value);
	return 1;
}

int viewiidc2common::getvalue_capability_lut_linearpointmax()
{
	double min = 0, max = 0, step = 0, def = 0;
	if (m_iidc2 != nullptr && m_iidc2->getsupportnumberoflutsegments(min, max, step, def))
		return (int)max;
	return viewbase::getvalue_capability_lut_linearpointmax();
}

int viewiidc2common::devsetdata_lut(void *rec, int bytes)
{
	// The base class handles the record first, and a negative result ends the call before anything
	// reaches the camera.
	const int r = viewbase::devsetdata_lut(rec, bytes);
	if (r < 0)
		return r;
	const ZELODATA_LUT *lut = static_cast<const ZELODATA_LUT *>(rec);
	zelo_property *pages = prop(ZELO_IDPROP_INTENSITYLUTPAGE);
	int page = lut->page;
	// Page 0 means the page currently selected: with the page property at 3, the table goes to
	// page 3.
	if (page == 0)
		page = pages != nullptr ? (int)pages->get_value(0) : 0;
	if (page <= 0 || pages == nullptr || page > pages->get_valuemax())
		return ZELOERR_INVALIDVALUE;
	if (lut->luttype == 2)
		return ZELOERR_NOTSUPPORT;
	if (lut->luttype != 1)
		return ZELOERR_INVALIDVALUE;
	// Two points at least, and no more than a page takes.
	if (lut->datasize <= 15)
		return ZELOERR_INVALIDVALUE;
	// A point is two 32-bit words, 8 bytes. A datasize of 20 gives 2 points and the last 4 bytes
	// are ignored.
	const int n = lut->datasize / 8;
	if (n > getvalue_capability_lut_linearpointmax())
		return ZELOERR_INVALIDVALUE;
	std::vector<_LUTVALUE> points((size_t)n);
	const uint32_t *words = static_cast<const uint32_t *>(lut->data);
	// Point i takes words 2i and 2i + 1, so point 3 is built from words 6 and 7.
	for (int i = 0; i < n; i++)
		points[(size_t)i] = { words[2 * i], words[2 * i + 1] };
	if (!m_iidc2->setlutvalue((unsigned int)page, (unsigned int)n, points.data(), m_usbview ? 0 : m_lutcheck))
		return lutwrite_refused();
	mark_both_async(0x40000);
	return 1;
}

// Writes a straight line of two points, each with equal halves: first 0 and last 4095 give (0, 0)
// and (4095, 4095). Without table support it returns 1 and leaves the camera alone.
int viewiidc2common::reset_lutparam(int page, int first, int last)
{
	if (!_is_support_intensitylutmode())
		return 1;
	_LUTVALUE line[2] = { { (uint32_t)first, (uint32_t)first }, { (uint32_t)last, (uint32_t)last } };
	return m_iidc2->setlutvalue((unsigned int)page, 2, line, m_usbview ? 0 : m_lutcheck) ? 1
											: (int)ZELOERR_INVALIDPARAM;
}
