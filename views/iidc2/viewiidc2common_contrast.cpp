// The contrast enhancement group of the IIDC2 register views: CONTRAST GAIN
// over the camera's GAIN register, shown as the gain ratio of the direct
// gain table in direct gain mode, and the high dynamic range mode.
#include "viewiidc2common.h"

#include "myIIDC2.h"
#include "property.h"
#include "valuetable.h"
#include "zeloerr.h"

// Keeps CONTRAST GAIN in one of two scales: the register value itself, or, with direct gain mode
// on and a table present, the table entry at that index. Updates go from register to ratio through
// directgain_of(); the setter goes back by searching the table and writing the index found. The
// direct gain mode is held in its property alone, so switching it changes how the gain is shown
// and not the camera's register. The high dynamic range mode is refreshed at the end of each gain
// update and shares the setter.
int viewiidc2common::is_directgainmode_on()
{
	return value_is(ZELO_IDPROP_DIRECTGAINMODE, 2) ? 1 : 0;
}

// The caller makes sure that the table exists and has at least one entry; with a count of 0 the
// upper clamp would give index -1. A fraction is cut off, so 3.7 reads entry 3.
double viewiidc2common::directgain_of(double gainvalue) const
{
	// The table is indexed by what the camera reports: a value outside it
	// takes the nearer end.
	int index = (int)gainvalue;
	if (index < 0)
		index = 0;
	if (index > m_directgaincount - 1)
		index = m_directgaincount - 1;
	return m_directgainlist[index];
}

int viewiidc2common::update_properties_contrastenhance(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	zelo_property *gain = prop(ZELO_IDPROP_CONTRASTGAIN);
	zelo_property *direct = prop(ZELO_IDPROP_DIRECTGAINMODE);
	const bool table = m_directgainlist != nullptr && m_directgaincount > 0;

	double min = 0, max = 0, step = 0, def = 0;
	if (gain != nullptr && m_iidc2 != nullptr && m_iidc2->getsupportgain(min, max, step, def)) {
		// The mode is offered only while the view opens and only with a table; it starts at 1, so
		// the gain begins in register units.
		if (m_opening && table && direct != nullptr) {
			if (attributes) {
				static const int modes[] = { 1, 2 };
				direct->set_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
				direct->support_modearray(modes, 2);
			}
			if (values)
				direct->set_value(1, 0, 1);
		}
		if (attributes) {
			if (is_directgainmode_on() && table) {
				// The range ends are the entries at the register's own minimum and maximum, so the
				// entries between must not be assumed evenly spaced; the fixed step of 0.01 is no
				// promise that each value exists.
				const double low = directgain_of(min), high = directgain_of(max);
				gain->set_attribute(low < high ? 0x30000 : 0x10000);
				gain->add_attribute(ZPROP_ATTR_AUTOROUNDING | ZPROP_ATTR_STEPPING_INCONSISTENT);
				gain->support_range(low, high, 0.01);
				gain->set_valuedefault(directgain_of(def));
			} else {
				gain->set_attribute(max > min ? 0x30000 : 0x10000);
				gain->remove_attribute(ZPROP_ATTR_AUTOROUNDING | ZPROP_ATTR_STEPPING_INCONSISTENT);
				gain->support_range(min, max, step);
				gain->set_valuedefault(def);
			}
			// The sequential trigger presets bring their own gain.
			gain->set_effective(!(is_triggermode_sequential() && readable(arrayelement(0x901000))));
		}
	}
	if (values && readable(gain)) {
		double g = 0;
		// With a table of 1.0, 1.5, 2.0 and 4.0, a register value of 2 is shown as 2.0 in direct
		// gain mode and as 2 otherwise.
		if (m_iidc2->getgain(g))
			gain->set_value(is_directgainmode_on() && table ? directgain_of(g) : g, 0, 1);
	}

	update_property_highdynamicrange(values, attributes);
	return 1;
}

void viewiidc2common::update_property_highdynamicrange(int values, int attributes)
{
	zelo_property *hdr = prop(ZELO_IDPROP_HIGHDYNAMICRANGEMODE);
	if (m_iidc2 == nullptr)
		return;
	// The USB3 view renews the offered modes at each attribute update, the generic view only while
	// opening; the value below is read in both at any time.
	if (attributes && hdr != nullptr && (m_usbview || m_opening)) {
		unsigned int mask = 0;
		if (m_iidc2->getsupporthighdynamicrangemode(mask)) {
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
			// The mode the camera is in at this moment becomes the default.
			if (m_iidc2->gethighdynamicrangemode(code))
				hdr->set_valuedefault(code == 2 ? 2 : 1);
		}
	}
	if (values && readable(hdr)) {
		unsigned int code = 0;
		if (m_iidc2->gethighdynamicrangemode(code))
			hdr->set_value(code == 2 ? 2 : 1, 0, 1);
	}
}

int viewiidc2common::set_propertyvalue_contrastenhance(zelo_property *p, int, double value)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const bool table = m_directgainlist != nullptr && m_directgaincount > 0;
	switch (p->get_id()) {
	case ZELO_IDPROP_CONTRASTGAIN:
		if (is_directgainmode_on() && table) {
			// The camera takes the index, the property the exact entry: if the search picks index
			// 1 of 1.0, 1.5, 2.0 for a request of 1.6, the camera gets 1 and the property shows
			// 1.5.
			const int index = search_from_valuemap(value, m_directgainlist, m_directgaincount);
			if (index < 0 || !m_iidc2->setgain(index))
				return ZELOERR_INVALIDPARAM;
			value = m_directgainlist[index];
		} else if (!m_iidc2->setgain(value)) {
			return ZELOERR_INVALIDPARAM;
		}
		break;
	case ZELO_IDPROP_DIRECTGAINMODE: {
		// Stored ahead of the common store below, so that is_directgainmode_on() already answers
		// for the new mode while the gain's value type changes.
		p->set_value(value);
		zelo_property *gain = prop(ZELO_IDPROP_CONTRASTGAIN);
		// Ratios need a real type, register values are whole numbers.
		if (gain != nullptr)
			gain->change_valuetype(value == 2 ? ZPROP_TYPE_REAL : ZPROP_TYPE_LONG);
		zelo_property *mode = prop(ZELO_IDPROP_TRIGGERMODE);
		if (readable(mode) && mode->is_support(9))
			mark_both(0x1000000);
		break;
	}
	case ZELO_IDPROP_HIGHDYNAMICRANGEMODE:
		if (!m_iidc2->sethighdynamicrangemode(value == 2 ? 2 : 1))
			return ZELOERR_INVALIDPARAM;
		break;
	default:
		return ZELOERR_NOTIMPLEMENT;
	}
	// Reached only when the setting was taken; refused ones have returned with the property
	// unchanged.
	mark_both(0x40100);
	p->set_value(value);
	return 1;
}
