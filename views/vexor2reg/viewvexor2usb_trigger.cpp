/*
 * viewvexor2usb: the trigger setting the view writes as one trigger code,
 * from the values the user last set.
 */
#include "viewvexor2usb.h"

#include "myIIDC2.h"
#include "property.h"
#include "vexor2trigger.h"
#include "vexor2props.h"
#include "zeloapi4.h"

// Uses the values the user last set, not the current ones, since the camera may report a
// combination that differs from the request. A property that is absent counts as 0.
int viewvexor2usb::set_triggermode_to_iidc2reg()
{
	zelo_property *source = work_property(ZELO_IDPROP_TRIGGERSOURCE);
	zelo_property *mode = work_property(ZELO_IDPROP_TRIGGERMODE);
	zelo_property *active = work_property(ZELO_IDPROP_TRIGGERACTIVE);
	const int s = source != nullptr ? (int)source->get_userset_lastvalue() : 0;
	const int m = mode != nullptr ? (int)mode->get_userset_lastvalue() : 0;
	const int a = active != nullptr ? (int)active->get_userset_lastvalue() : 0;
	return write_triggercode(s, m, a);
}

int viewvexor2usb::write_triggercode(int source, int mode, int active)
{
	// A mode the camera does not offer stays what it is.
	zelo_property *p = work_property(ZELO_IDPROP_TRIGGERMODE);
	// If only NORMAL (1) is offered and stored, a request for START (6) is turned into the code
	// for mode 1. Without the property the mode passes through as given.
	if (p != nullptr && !p->is_support(mode))
		mode = (int)p->get_value(0);
	const int32_t code = vexor2_triggercode(source, mode, active);
	return m_iidc2 != nullptr && m_iidc2->settriggerparam((unsigned int)code) ? 1 : ZELOERR_INVALIDPARAM;
}

/*
 * The trigger group's refresh and write.
 */

namespace {

enum : int {
	SOURCE_INTERNAL = 1,
	SOURCE_EXTERNAL = 2,
	SOURCE_SOFTWARE = 3,
	SOURCE_MASTERPULSE = 4,
	MODE_NORMAL = 1,
	MODE_START = 6,
	ACTIVE_EDGE = 1,
	ACTIVE_LEVEL = 2,
	ACTIVE_SYNCREADOUT = 3,
	POLARITY_NEGATIVE = 1,
	POLARITY_POSITIVE = 2,
	CONNECTOR_INTERFACE = 1,
	CONNECTOR_BNC = 2,
	CONNECTOR_USER = 11,
	ENABLE_ALWAYS = 2,
	ENABLE_START = 4,
	// Groups a trigger write asks to refresh: trigger, exposure, output
	// trigger, contrast enhance, synchronous timing.
	TRIGGER_REFRESH = 0x1010e,
	ATTR_VOLATILE = 0x80000,
};

// The list as the property's modes, read-only with one entry or none.
void offer_trigger(zelo_property *p, const array_long &list, int keep = 0)
{
	// The old modes have to go before the new list is added. set_attribute() replaces the whole
	// attribute, so bits that must survive are handed in through keep.
	p->reset_support();
	p->set_attribute((list.count() > 1 ? vexor2props::ATTR_READWRITE : vexor2props::ATTR_READONLY) | keep);
	p->support_modearray(list);
}

} // namespace

// Decides whether the trigger enable properties take part in a refresh. The argument is true for
// capabilities and false for values, but the answer here depends on the full update alone.
bool viewvexor2usb::refreshes_triggerenable(bool)
{
	return is_full_update() != 0;
}

// The capabilities part builds the lists from the camera's capability word and its current trigger
// code, and the values part translates that code back into source, mode and active. Both share one
// read of the code. Nothing is done if one of these three properties is absent.
int viewvexor2usb::update_properties_trigger(int values, int capabilities)
{
	using namespace vexor2props;
	if (!values && !capabilities)
		return 1;
	const bool full = is_full_update() != 0;
	zelo_property *source = vexor2_property(ZELO_IDPROP_TRIGGERSOURCE);
	zelo_property *mode = vexor2_property(ZELO_IDPROP_TRIGGERMODE);
	zelo_property *active = vexor2_property(ZELO_IDPROP_TRIGGERACTIVE);
	zelo_property *polarity = vexor2_property(ZELO_IDPROP_TRIGGERPOLARITY);
	zelo_property *connector = vexor2_property(ZELO_IDPROP_TRIGGERCONNECTOR);
	zelo_property *enable = vexor2_property(ZELO_IDPROP_TRIGGERENABLEACTIVE);
	zelo_property *enablepolarity = vexor2_property(ZELO_IDPROP_TRIGGERENABLEPOLARITY);
	if (source == nullptr || mode == nullptr || active == nullptr)
		return 1;
	unsigned int code = 0;
	bool known = false;
	if (capabilities) {
		// Bits 24 to 26 of the word give the sources, bits 16 and 17 the modes NORMAL and START,
		// and bits 0 to 2 the actives EDGE, LEVEL and SYNCREADOUT.
		const uint32_t cap = vexor2_triggercapability(m_iidc2);
		known = m_iidc2->gettriggerparam(code);
		array_long sources, modes, actives;
		if (cap & (1u << 24))
			sources.append(SOURCE_INTERNAL);
		if (cap & (1u << 25))
			sources.append(SOURCE_EXTERNAL);
		if (cap & (1u << 26))
			sources.append(SOURCE_SOFTWARE);
		const int c = known ? (int)code : 0;
		// The current code decides how much is offered. Codes 2 to 5 get the full lists, as do
		// other codes except 16 and 17 if the number of sources is not one. So code 1 with
		// internal and external sources gets the full lists, but code 1 with a single source falls
		// to the last branch, with just NORMAL and EDGE. An unread code counts as 0.
		if ((c >= 2 && c <= 5) || (c != 16 && c != 17 && sources.count() != 1)) {
			// NORMAL needs its own bit and at least one active to go with it; START needs only its
			// own bit.
			if ((cap & 0x10000) && (cap & 0x7))
				modes.append(MODE_NORMAL);
			if (cap & 0x20000)
				modes.append(MODE_START);
			if (cap & 0x1)
				actives.append(ACTIVE_EDGE);
			if (cap & 0x2)
				actives.append(ACTIVE_LEVEL);
			if (cap & 0x4)
				actives.append(ACTIVE_SYNCREADOUT);
		} else if (c == 16 || c == 17) {
			// Under codes 16 and 17 EDGE is the only active offered, so NORMAL depends on the EDGE
			// bit here.
			if ((cap & 0x10000) && (cap & 0x1))
				modes.append(MODE_NORMAL);
			if (cap & 0x20000)
				modes.append(MODE_START);
			if (cap & 0x1)
				actives.append(ACTIVE_EDGE);
		} else {
			modes.append(MODE_NORMAL);
			actives.append(ACTIVE_EDGE);
		}
		// offer_trigger() replaces the attribute, so a volatile bit already on the source is
		// carried over by hand.
		const int keep = (int)(source->get_attribute() & ATTR_VOLATILE);
		offer_trigger(source, sources, keep);
		source->set_effective(1);
		mode->reset_support();
		// SEQUENTIAL (9) is a value the camera may report, never one offered.
		mode->set_value_notclipped();
		// An empty list leaves the property with no modes and with its earlier attribute and
		// effective flag.
		if (modes.count() > 0) {
			offer_trigger(mode, modes);
			mode->set_effective(c != 1);
		}
		active->reset_support();
		if (actives.count() > 0) {
			offer_trigger(active, actives);
			active->set_effective(c != 1);
		}
		unsigned int mask = 0;
		if (full && polarity != nullptr) {
			array_long list;
			// If the camera cannot say what it supports, NEGATIVE alone is offered, which makes
			// the property read-only.
			if (!m_iidc2->getsupporttriggerpolarity(mask, 0)) {
				list.append(POLARITY_NEGATIVE);
			} else {
				if (mask & 0x2)
					list.append(POLARITY_NEGATIVE);
				if (mask & 0x1)
					list.append(POLARITY_POSITIVE);
			}
			offer_trigger(polarity, list);
		}
		// This is the source stored before the values part below runs, so the polarity and
		// connector choices follow that one.
		const int s = (int)source->get_value(0);
		if (readable(polarity)) {
			// The polarity also matters when the master pulse is the source and is itself
			// triggered from outside: its mode is not 1 and its own trigger source is 1.
			const bool masterexternal = s == SOURCE_MASTERPULSE &&
						    property_value(ZELO_IDPROP_MASTERPULSEMODE, 1) != 1 &&
						    property_value(ZELO_IDPROP_MASTERPULSETRIGGERSOURCE, 0) == 1;
			polarity->set_effective(s == SOURCE_EXTERNAL || masterexternal);
		}
		if (connector != nullptr && m_iidc2->getsupporttriggerinputsource(mask)) {
			array_long list;
			// The connectors depend on the source. EXTERNAL with mask 0x9 offers BNC and USER and
			// is writable; SOFTWARE with mask 0x2 offers INTERFACE alone and is read-only. If
			// nothing matches, BNC fills the list so that it is not empty.
			if (s == SOURCE_EXTERNAL) {
				if (mask & 0x1)
					list.append(CONNECTOR_BNC);
				if (mask & 0x8)
					list.append(CONNECTOR_USER);
			} else if (s == SOURCE_SOFTWARE && (mask & 0x2)) {
				list.append(CONNECTOR_INTERFACE);
			}
			if (list.count() == 0)
				list.append(CONNECTOR_BNC);
			offer_trigger(connector, list);
			connector->set_effective(s == SOURCE_EXTERNAL || s == SOURCE_SOFTWARE);
			// The default is set only if it is in the list, so a software trigger that offers
			// INTERFACE alone does not get BNC as its default here.
			if (list.contains(CONNECTOR_BNC))
				connector->set_valuedefault(CONNECTOR_BNC);
		}
		if (refreshes_triggerenable(true) && enable != nullptr && m_iidc2->getsupporttriggerenable(mask)) {
			array_long list;
			if (mask & 0x1)
				list.append(ENABLE_ALWAYS);
			if (mask & 0x2)
				list.append(ENABLE_START);
			offer_trigger(enable, list);
			enable->set_attribute_busylocked();
			if (list.count() > 0 && enablepolarity != nullptr) {
				// The enable polarity is fixed: NEGATIVE is its only mode, and it cannot be
				// written.
				const int negative = POLARITY_NEGATIVE;
				enablepolarity->reset_support();
				enablepolarity->set_attribute(ATTR_READONLY);
				enablepolarity->support_modearray(&negative, 1);
			}
		}
		// Comes after offer_trigger(), which would overwrite an attribute bit added earlier.
		if (readable(mode))
			add_attr_busylocked(mode);
		if (readable(active))
			add_attr_busylocked(active);
	}
	if (!values)
		return 1;
	// Reads the code only if the capabilities part has not already got it.
	if (!known)
		known = m_iidc2->gettriggerparam(code);
	// A code that cannot be read is looked up as 0.
	const VEXOR2TRIGGER &row = vexor2_triggerrow(known ? (int32_t)code : 0);
	// In a partial update a 0 in the row means the code does not settle that field, so the user's
	// last request is shown. A full update takes the camera's state and makes it the last request
	// too, which later calls of set_triggermode_to_iidc2reg() then build on.
	if (!full) {
		update_property_value(source, 0, row.source != 0 ? row.source : source->get_userset_lastvalue());
		update_property_value(mode, 0, row.mode != 0 ? row.mode : mode->get_userset_lastvalue());
		update_property_value(active, 0, row.active != 0 ? row.active : active->get_userset_lastvalue());
	} else {
		store_property(ZELO_IDPROP_SENSORMODE, get_sensormode());
		update_property_value(source, 0, row.source);
		source->set_userset_lastvalue(row.source);
		for (zelo_property *p : { mode, active }) {
			if (!readable(p))
				continue;
			// A code with a mode but no active (5, 17) keeps the property's
			// default rather than a 0 outside its list.
			const int from = p == mode ? row.mode : row.active;
			// A row without a mode sends both mode and active to their defaults, while a row that
			// lacks only the active keeps its mode.
			const double v = row.mode == 0 || from == 0 ? p->get_valuedefault() : from;
			update_property_value(p, 0, v);
			p->set_userset_lastvalue(v);
		}
	}
	unsigned int polaritycode = 0;
	if (readable(polarity) && m_iidc2->gettriggerpolarity(polaritycode, 0))
		update_property_value(polarity, 0, polaritycode == 1 ? POLARITY_POSITIVE : POLARITY_NEGATIVE);
	if (readable(connector)) {
		// The default stands if the read fails or the input code is unknown. Input 3 does not name
		// a connector by itself, so the master pulse's trigger source decides: 1 gives BNC,
		// anything else INTERFACE.
		double v = connector->get_valuedefault();
		unsigned int input = 0;
		if (m_iidc2->gettriggerinputsource(input)) {
			if (input == 1)
				v = CONNECTOR_BNC;
			else if (input == 2)
				v = CONNECTOR_INTERFACE;
			else if (input == 4)
				v = CONNECTOR_USER;
			else if (input == 3)
				v = property_value(ZELO_IDPROP_MASTERPULSETRIGGERSOURCE, 0) == 1 ? CONNECTOR_BNC
												 : CONNECTOR_INTERFACE;
		}
		update_property_value(connector, 0, v);
	}
	unsigned int enablecode = 0;
	if (refreshes_triggerenable(false) && readable(enable) && m_iidc2->gettriggerenable(enablecode)) {
		update_property_value(enable, 0, enablecode == 2 ? ENABLE_START : ENABLE_ALWAYS);
		if (readable(enablepolarity))
			update_property_value(enablepolarity, 0, 1);
	}
	return 1;
}

// Polarity, connector and enable each have a camera setting of their own and are stored once it is
// accepted. Other ids take the default case, where the values last set for source, mode and active
// are written together as one code.
int viewvexor2usb::set_propertyvalue_trigger(zelo_property *prop, double value)
{
	using namespace vexor2props;
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const int v = (int)value;
	switch (prop->get_id()) {
	case ZELO_IDPROP_TRIGGERPOLARITY:
		// While the property is inhibited the polarity is only stored, as value and as last
		// request, and the camera is not written.
		if (prop->get_attribute2() & ZPROP_ATTR2_INHIBIT) {
			prop->set_value(value, 0, 1);
			prop->set_userset_lastvalue(value, 1);
			return 1;
		}
		// Property and camera number the polarities the other way round: NEGATIVE is 1 here and 2
		// in the camera.
		if ((v != POLARITY_NEGATIVE && v != POLARITY_POSITIVE) ||
		    !m_iidc2->settriggerpolarity(v == POLARITY_NEGATIVE ? 2 : 1, 0))
			return ZELOERR_INVALIDPARAM;
		break;
	case ZELO_IDPROP_TRIGGERCONNECTOR: {
		// A value without an input code gives 0 and is refused before the camera is written.
		const unsigned int input = v == CONNECTOR_BNC ? 1 : v == CONNECTOR_USER ? 4 : v == CONNECTOR_INTERFACE ? 2 : 0;
		if (input == 0 || !m_iidc2->settriggerinputsource(input))
			return ZELOERR_INVALIDPARAM;
		break;
	}
	case ZELO_IDPROP_TRIGGERENABLEACTIVE: {
		const unsigned int enable = v == ENABLE_ALWAYS ? 1 : v == ENABLE_START ? 2 : 0;
		if (enable == 0 || !m_iidc2->settriggerenable(enable))
			return ZELOERR_INVALIDPARAM;
		break;
	}
	default: {
		// The value has to be stored before the write, because set_triggermode_to_iidc2reg()
		// builds the code from the last requests. Both old values are kept so that a refused code
		// can be undone.
		const double old = prop->get_value(0), lastold = prop->get_userset_lastvalue();
		prop->set_value(value, 0, 1);
		prop->set_userset_lastvalue(value);
		// A property that has no effect now keeps the request without a camera write; it goes into
		// the code the next time one is written.
		if (!effective(prop))
			return 1;
		update_triggersource_volatile();
		if (set_triggermode_to_iidc2reg() < 0) {
			prop->set_value(old, 0, 1);
			prop->set_userset_lastvalue(lastold, 1);
			return ZELOERR_INVALIDPARAM;
		}
		mark_pending(TRIGGER_REFRESH);
		return 1;
	}
	}
	// Reached only by the cases that break out after the camera took the setting.
	prop->set_value(value, 0, 1);
	return 1;
}
