// The output trigger group of the IIDC2 register views: the camera's output
// connectors (connector i is IO line i + 1 and timer i), what each carries,
// the source, delay and period of its programmable pulse, its polarity, the
// sensor view it follows, and the pre-HSYNC count of the light-sheet modes.
// The tables below translate between the property values and the register
// map's codes; every camera-given connector count is kept within the 16
// elements of the properties.
#include "viewiidc2common.h"

#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// Connector i's property is its family's first id plus 0x100 * i, while the families lie only 0x10
// apart, so their id ranges interleave. The delay of connector 2 is 0x1C0140 + 0x200 = 0x1C0340.
enum {
	CONNECTORS = 16,
	ID_SOURCE = 0x1C0110,
	ID_POLARITY = 0x1C0120,
	ID_ACTIVE = 0x1C0130,
	ID_DELAY = 0x1C0140,
	ID_PERIOD = 0x1C0150,
	ID_KIND = 0x1C0160,
	ID_BASESENSOR = 0x1C0170,
};

// One property value, its register map code and its support mask bit.
struct OUTPUTCODE {
	int value;
	unsigned int code;
	unsigned int bit;
};

// Values and codes do not run in step: value 3 has code 4 and value 4 has code 3. A row with value
// 0 ends each table, so 0 can never be a property value here.
const OUTPUTCODE sourcecodes[] = {
	{ 1, 1, 0x1 }, // EXPOSURE
	{ 2, 2, 0x2 }, // READOUT END
	{ 3, 4, 0x8 }, // VSYNC
	{ 4, 3, 0x4 }, // HSYNC
	{ 6, 5, 0x10 }, // TRIGGER
	{ 0, 0, 0 },
};

const OUTPUTCODE basesensorcodes[] = {
	{ 1, 8, 0x10 }, // VIEW 1
	{ 2, 9, 0x20 }, // VIEW 2
	{ 15, 2, 0x2 }, // ANY VIEW
	{ 16, 1, 0x1 }, // ALL VIEWS
	{ 0, 0, 0 },
};

// The kinds in value order; PROGRAMABLE's code depends on the connector and
// ANYROW EXPOSURE is never written.
const OUTPUTCODE kindcodes[] = {
	{ 1, 1, 0x1 }, // LOW
	{ 2, 2, 0x2 }, // EXPOSURE
	{ 3, 8, 0x70 }, // PROGRAMABLE
	{ 4, 3, 0x4 }, // TRIGGER READY
	{ 5, 15, 0x8000 }, // HIGH
	{ 6, 4, 0x8 }, // ANYROW EXPOSURE
	{ 0, 0, 0 },
};

// The list follows the table's order, not the order of the mask bits. A row whose bit field holds
// several bits is offered when one of them is set: with kindcodes, 0x22 gives values 2 and 3, the
// latter through 0x20 within 0x70.
array_long list_of(const OUTPUTCODE *table, unsigned int mask)
{
	array_long list;
	for (const OUTPUTCODE *row = table; row->value != 0; row++) {
		if (mask & row->bit)
			list.append(row->value);
	}
	return list;
}

// Gives null for a value without a row, which the setter turns into ZELOERR_INVALIDVALUE.
const OUTPUTCODE *row_of_value(const OUTPUTCODE *table, double value)
{
	for (const OUTPUTCODE *row = table; row->value != 0; row++) {
		if (row->value == value)
			return row;
	}
	return nullptr;
}

// Gives null for a code without a row; each caller picks its own answer, either keeping the old
// value or showing a fallback.
const OUTPUTCODE *row_of_code(const OUTPUTCODE *table, unsigned int code)
{
	for (const OUTPUTCODE *row = table; row->value != 0; row++) {
		if (row->code == code)
			return row;
	}
	return nullptr;
}

} // namespace

/*
 * Support getters.
 */

int viewiidc2common::_getnumberof_outputtrigerconnector(unsigned int &n)
{
	// A generic view with fixed capabilities has one connector and does not ask the camera, so
	// this works even without m_iidc2.
	if (!m_usbview && (get_triggerswitches() & TRIGGERSWITCH_FIXEDCAPS)) {
		n = 1;
		return 1;
	}
	if (m_iidc2 == nullptr || !m_iidc2->getnumberof_outputtrigerconnector(n))
		return ZELOERR_NOTSUPPORT;
	return 1;
}

int viewiidc2common::_getsupportoutputtriggersource(unsigned int &mask, unsigned int timer)
{
	// Either switch takes the programmable pulse away: source, delay and period all fail this way,
	// and the refresh then stops their loops at connector 0 without failing itself.
	if ((get_triggerswitches() & (TRIGGERSWITCH_FIXEDCAPS | TRIGGERSWITCH_NOLEVEL)) || m_iidc2 == nullptr ||
	    !m_iidc2->getsupportoutputtriggersource(mask, timer))
		return mapped_error(ZELOERR_NOTSUPPORT);
	return 1;
}

int viewiidc2common::_getsupportoutputtriggerkind(unsigned int &mask, unsigned int connector)
{
	if (get_triggerswitches() & (TRIGGERSWITCH_FIXEDCAPS | TRIGGERSWITCH_NOLEVEL)) {
		// Bit 0x4 is TRIGGER READY in kindcodes. A list of that one entry makes offer_element mark
		// the kind readable but not writable.
		mask = 0x4;
		return 1;
	}
	if (m_iidc2 == nullptr || !m_iidc2->getsupportoutputtriggerkind(mask, connector))
		return mapped_error(ZELOERR_NOTSUPPORT);
	return 1;
}

int viewiidc2common::_getsupportoutputtriggerbasesensor(unsigned int &mask, unsigned int connector)
{
	if ((get_triggerswitches() & TRIGGERSWITCH_FIXEDCAPS) || m_iidc2 == nullptr ||
	    !m_iidc2->getsupportoutputtriggerbasesensor(mask, connector))
		return ZELOERR_NOTSUPPORT;
	return 1;
}

int viewiidc2common::_getsupportoutputtriggerdelay(double &min, double &max, double &step, double &def,
						     unsigned int timer)
{
	if ((get_triggerswitches() & (TRIGGERSWITCH_FIXEDCAPS | TRIGGERSWITCH_NOLEVEL)) || m_iidc2 == nullptr ||
	    !m_iidc2->getsupportoutputtriggerdelay(min, max, step, def, timer))
		return mapped_error(ZELOERR_NOTSUPPORT);
	return 1;
}

int viewiidc2common::_getsupportoutputtriggerperiod(double &min, double &max, double &step, double &def,
						      unsigned int timer)
{
	if ((get_triggerswitches() & (TRIGGERSWITCH_FIXEDCAPS | TRIGGERSWITCH_NOLEVEL)) || m_iidc2 == nullptr ||
	    !m_iidc2->getsupportoutputtriggerperiod(min, max, step, def, timer))
		return mapped_error(ZELOERR_NOTSUPPORT);
	return 1;
}

int viewiidc2common::_getsupportoutputprehsync_delaynumber(double &min, double &max, double &step, double &def)
{
	if ((get_triggerswitches() & TRIGGERSWITCH_FIXEDCAPS) || m_iidc2 == nullptr ||
	    !m_iidc2->getsupportoutputprehsync_delaynumber(min, max, step, def))
		return mapped_error(ZELOERR_NOTSUPPORT);
	return 1;
}

int viewiidc2common::_getsupportoutputprehsync_pulsenumber(double &min, double &max, double &step, double &def)
{
	if ((get_triggerswitches() & TRIGGERSWITCH_FIXEDCAPS) || m_iidc2 == nullptr ||
	    !m_iidc2->getsupportoutputprehsync_pulsenumber(min, max, step, def))
		return mapped_error(ZELOERR_NOTSUPPORT);
	return 1;
}

int viewiidc2common::get_default_basesensor(int connector)
{
	if (m_usbview)
		return 16;
	// Each connector's field of the soft DIP switch word.
	const int shift = connector == 1 ? 10 : connector == 2 ? 8 : 12;
	static const int views[4] = { 16, 15, 1, 2 };
	return views[(m_softdipswitch >> shift) & 0x3];
}

/*
 * Refresh.
 */

namespace {

// Offers a list on element i of n connectors, with the array marks.
void offer_element(zelo_property *p, const array_long &list, int i, int n)
{
	p->reset_support();
	// With fewer than two entries there is nothing to choose, so the property can only be read.
	p->set_attribute(list.count() < 2 ? ZPROP_ATTR_READABLE : ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
	p->support_modearray(list);
	p->set_attribute2(0, 0xC000000);
	// A lone connector carries neither mark; with several, the first element has one mark and
	// those after it the other.
	if (n != 1)
		p->set_attribute2(i == 0 ? 0x8000000 : 0x4000000, 0);
}

void mark_element(zelo_property *p, int i, int n)
{
	p->set_attribute2(0, 0xC000000);
	if (n != 1)
		p->set_attribute2(i == 0 ? 0x8000000 : 0x4000000, 0);
}

} // namespace

int viewiidc2common::update_properties_outputtrigger(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	zelo_property *count = prop(ZELO_IDPROP_NUMBEROFOUTPUTTRIGGERCONNECTOR);
	int n;
	// While opening, the count comes from the camera and is stored; later refreshes take it from
	// the property and so use the same number without another register read. A missing count then
	// means there is nothing to refresh.
	if (m_opening) {
		unsigned int c = 0;
		const int r = _getnumberof_outputtrigerconnector(c);
		if (r < 0)
			return r;
		// The properties have 16 elements, whatever the camera says.
		n = c > CONNECTORS ? CONNECTORS : (int)c;
		if (count != nullptr) {
			count->set_attribute(ZPROP_ATTR_READABLE);
			count->support_longrange(n, n, 1);
			count->set_value(n, 0, 1);
		}
	} else {
		if (!readable(count))
			return 1;
		const double v = count->get_value(0);
		n = v > CONNECTORS ? CONNECTORS : (int)v;
	}
	if (n < 1)
		return 1;
	unsigned int mask = 0, code = 0;
	double min = 0, max = 0, step = 0, def = 0, v = 0;
	const OUTPUTCODE *kept;
	// Remembers the source connector 0 had at opening, to serve as the default of all connectors
	// that offer it. It has to run before the source loop, which sets the defaults. A code without
	// a row leaves the remembered value as it was.
	if (m_opening && keeps_outputsource_default() && m_iidc2 != nullptr && m_iidc2->getoutputtriggersource(code, 0) &&
	    (kept = row_of_code(sourcecodes, code)) != nullptr)
		m_outputsourcedefault = kept->value;

	for (int i = 0; i < n; i++) {
		zelo_property *p = arrayelement(ID_SOURCE + 0x100 * i);
		// The first timer the camera refuses ends the loop, so connectors are taken to be
		// supported from 0 upwards without gaps. A property that does not exist only skips its own
		// turn.
		if (_getsupportoutputtriggersource(mask, (unsigned int)i) < 0)
			break;
		if (p == nullptr)
			continue;
		if (attributes) {
			offer_element(p, list_of(sourcecodes, mask), i, n);
			if (keeps_outputsource_default() && m_outputsourcedefault != 0 && p->is_support(m_outputsourcedefault))
				p->set_valuedefault(m_outputsourcedefault);
		}
		const OUTPUTCODE *row;
		// A code without a row leaves the property's value unchanged.
		if (values && m_iidc2 != nullptr && m_iidc2->getoutputtriggersource(code, (unsigned int)i) &&
		    (row = row_of_code(sourcecodes, code)) != nullptr)
			p->set_value(row->value, 0, 1);
	}
	for (int i = 0; i < n; i++) {
		zelo_property *p = arrayelement(ID_POLARITY + 0x100 * i);
		if (m_iidc2 == nullptr || !m_iidc2->getsupportoutputtriggerpolarity(mask, (unsigned int)i))
			break;
		if (p == nullptr)
			continue;
		if (attributes) {
			array_long list;
			// Mask bits and values are crossed: bit 0x2 offers value 1 and bit 0x1 offers value 2.
			// The codes are crossed too, code 1 reading as value 2, and the setter turns them
			// round the same way.
			if (mask & 0x2)
				list.append(1);
			if (mask & 0x1)
				list.append(2);
			offer_element(p, list, i, n);
		}
		if (values && m_iidc2->getoutputtriggerpolarity(code, (unsigned int)i))
			p->set_value(code == 1 ? 2 : 1, 0, 1);
	}
	// This property has the single value 1 and needs no answer from the camera, so the loop has no
	// break for a refused connector.
	for (int i = 0; i < n; i++) {
		zelo_property *p = arrayelement(ID_ACTIVE + 0x100 * i);
		if (p == nullptr)
			continue;
		if (attributes) {
			array_long list;
			list.append(1);
			offer_element(p, list, i, n);
		}
		if (values)
			p->set_value(1, 0, 1);
	}
	// Pass 0 does the delays and pass 1 the periods. The break leaves only the inner loop, so
	// periods are still set up when the delays are not supported.
	for (int k = 0; k < 2; k++) {
		for (int i = 0; i < n; i++) {
			zelo_property *p = arrayelement((k == 0 ? ID_DELAY : ID_PERIOD) + 0x100 * i);
			const int r = k == 0 ? _getsupportoutputtriggerdelay(min, max, step, def, (unsigned int)i)
					     : _getsupportoutputtriggerperiod(min, max, step, def, (unsigned int)i);
			if (r < 0)
				break;
			if (p == nullptr)
				continue;
			if (attributes) {
				p->reset_support();
				p->set_attribute(0x830000);
				p->support_range(min, max, step);
				p->set_valuedefault(def);
				mark_element(p, i, n);
			}
			if (values && m_iidc2 != nullptr &&
			    (k == 0 ? m_iidc2->getoutputtriggerdelay(v, (unsigned int)i)
				    : m_iidc2->getoutputtriggerperiod(v, (unsigned int)i)))
				p->set_value(v, 0, 1);
		}
	}
	for (int i = 0; i < n; i++) {
		zelo_property *p = arrayelement(ID_KIND + 0x100 * i);
		if (_getsupportoutputtriggerkind(mask, (unsigned int)i) < 0)
			break;
		if (p == nullptr)
			continue;
		if (attributes) {
			// ANYROW EXPOSURE only where the USB3 view knows it.
			offer_element(p, list_of(kindcodes, m_usbview ? mask : mask & ~0x8u), i, n);
		}
		if (!values)
			continue;
		if (m_iidc2 != nullptr && m_iidc2->getoutputtriggerkind(code, (unsigned int)i)) {
			// Codes 8, 9 and 10 name the pulse of one timer each and all show as value 3. Code 4
			// is value 6 in the USB3 view, but 1 in the generic view, where value 6 is not
			// offered. A code without a row also ends as 1.
			int kind = 1;
			if (code == 8 || code == 9 || code == 10)
				kind = 3;
			else if (code == 4)
				kind = m_usbview ? 6 : 1;
			else if (const OUTPUTCODE *row = row_of_code(kindcodes, code))
				kind = row->value;
			p->set_value(kind, 0, 1);
		}
		// Taken from the property and not from the code, so the flags below are still worked out
		// from the last known kind when the camera read fails.
		const double kind = p->get_value(0);
		static const int followers[] = { ID_SOURCE, ID_ACTIVE, ID_DELAY, ID_PERIOD };
		for (int id : followers) {
			// Source, active, delay and period describe the programmable pulse and have an effect
			// only with kind 3.
			zelo_property *q = arrayelement(id + 0x100 * i);
			if (readable(q))
				q->set_effective(kind == 3);
		}
		zelo_property *polarity = arrayelement(ID_POLARITY + 0x100 * i);
		// A constant LOW or HIGH output (kinds 1 and 5) has no pulse whose polarity could matter.
		if (readable(polarity))
			polarity->set_effective(kind != 1 && kind != 5);
	}
	for (int i = 0; i < n; i++) {
		zelo_property *p = arrayelement(ID_BASESENSOR + 0x100 * i);
		if (_getsupportoutputtriggerbasesensor(mask, (unsigned int)i) < 0)
			break;
		if (p == nullptr)
			continue;
		if (attributes) {
			offer_element(p, list_of(basesensorcodes, mask), i, n);
			p->set_valuedefault(get_default_basesensor(i));
		}
		zelo_property *kind = arrayelement(ID_KIND + 0x100 * i);
		zelo_property *source = arrayelement(ID_SOURCE + 0x100 * i);
		// Needs the kinds and sources already refreshed, which is why this loop comes after
		// theirs. A view counts when the output follows the exposure: kind 2 directly, or kind 3
		// with source 1.
		const double k = readable(kind) ? kind->get_value(0) : 0;
		p->set_effective(k == 2 || (k == 3 && readable(source) && source->get_value(0) == 1));
		if (values && m_iidc2 != nullptr && m_iidc2->getoutputtriggerbasesensor(code, (unsigned int)i)) {
			const OUTPUTCODE *row = row_of_code(basesensorcodes, code);
			// A code without a row shows as 16, ALL VIEWS, unlike the source loop, which would
			// keep the old value.
			p->set_value(row != nullptr ? row->value : 16, 0, 1);
		}
	}

	zelo_property *prehsync = prop(ZELO_IDPROP_OUTPUTTRIGGERPREHSYNCCOUNT);
	const bool lightsheet = is_sensormode_kindof_lightsheet() != 0;
	double dmin = 0, dmax = 0, dstep = 0, ddef = 0;
	if (attributes && prehsync != nullptr && _getsupportoutputprehsync_delaynumber(dmin, dmax, dstep, ddef) >= 0 &&
	    _getsupportoutputprehsync_pulsenumber(min, max, step, def) >= 0) {
		prehsync->reset_support();
		prehsync->set_attribute(0x30000);
		prehsync->support_longrange((int)min, (int)dmax, (int)step);
		prehsync->set_valuedefault(def);
		prehsync->set_effective(is_prehsynccount_effective());
	}
	// The pulse count is read back only in the light-sheet modes; in other modes the property
	// keeps the value it has.
	if (values && lightsheet && readable(prehsync) && m_iidc2 != nullptr &&
	    m_iidc2->getoutputprehsync_pulsenumber(v))
		prehsync->set_value(v, 0, 1);
	return 1;
}

/*
 * Writes.
 */

// OUTPUT TRIGGER PRE HSYNC COUNT; where the count times the camera's
// per-HSYNC delay (`redelay`), the delay is counted again and a refusal
// keeps the old count.
int viewiidc2common::write_prehsynccount(zelo_property *p, double value, bool redelay)
{
	const double old = p->get_value(0);
	// The new count is stored before the delay is counted again and taken back if that fails, so
	// the property and the delay do not drift apart.
	p->set_value(value);
	if (redelay) {
		const int r = update_lightsheet_perhsync_triggerdelay(nullptr, 0);
		if (r < 0) {
			p->set_value((int)old);
			return r;
		}
	}
	mark_both(0x10002);
	p->set_value(value);
	mark_both(0x8);
	return 1;
}

int viewiidc2common::set_propertyvalue_outputtrigger(zelo_property *p, int, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const int id = p->get_id();
	// This property is single, not one of a connector array, so it is handled before the id is
	// split up. In a light-sheet mode the delay is counted again as well.
	if (id == ZELO_IDPROP_OUTPUTTRIGGERPREHSYNCCOUNT)
		return write_prehsynccount(p, value, is_sensormode_kindof_lightsheet());
	// ID_ACTIVE is missing on purpose of the search: its one value is never sent, so an id of that
	// family ends in ZELOERR_UNREACH. The closing 0 stops the loop.
	static const int families[] = { ID_SOURCE, ID_POLARITY, ID_DELAY, ID_PERIOD, ID_KIND, ID_BASESENSOR, 0 };
	int family = 0, i = -1;
	for (int k = 0; families[k] != 0; k++) {
		// Because the ranges interleave, the remainder decides the family. Id 0x1C0340 lies 0x230
		// above ID_SOURCE and 0x220 above ID_POLARITY, both with a remainder, but exactly 0x200
		// above ID_DELAY, so it is the delay of connector 2.
		if (id >= families[k] && id < families[k] + 0x100 * CONNECTORS && (id - families[k]) % 0x100 == 0) {
			family = families[k];
			i = (id - families[k]) / 0x100;
			break;
		}
	}
	if (family == 0)
		return ZELOERR_UNREACH;
	if (m_iidc2 == nullptr)
		return ZELOERR_INVALIDVALUE;
	const unsigned int c = (unsigned int)i;
	const OUTPUTCODE *row;
	bool ok;
	switch (family) {
	case ID_SOURCE:
		if ((row = row_of_value(sourcecodes, value)) == nullptr)
			return ZELOERR_INVALIDVALUE;
		ok = m_iidc2->setoutputtriggersource(row->code, c, 0);
		// Only a source the camera has taken is remembered as the user's choice.
		if (ok)
			p->set_userset_lastvalue(value);
		break;
	case ID_POLARITY:
		if (value != 1 && value != 2)
			return ZELOERR_INVALIDVALUE;
		// The inverse of the refresh: value 1 is sent as code 2 and value 2 as code 1.
		ok = m_iidc2->setoutputtriggerpolarity(value == 1 ? 2 : 1, c);
		break;
	case ID_DELAY:
		ok = m_iidc2->setoutputtriggerdelay(value, c);
		break;
	case ID_PERIOD:
		ok = m_iidc2->setoutputtriggerperiod(value, c);
		break;
	case ID_KIND: {
		unsigned int code;
		if (value == 3) {
			// A programmable pulse comes from the connector's own
			// timer: there are three.
			if (i > 2)
				return ZELOERR_INVALIDVALUE;
			// Codes 8, 9 and 10 belong to connectors 0, 1 and 2, the same three codes the refresh
			// folds into value 3. Connector 1 therefore sends 9.
			code = 8 + c;
		} else if (value == 6 || (row = row_of_value(kindcodes, value)) == nullptr) {
			return ZELOERR_INVALIDVALUE;
		} else {
			code = row->code;
		}
		ok = m_iidc2->setoutputtriggerkind(code, c);
		break;
	}
	default:
		// The family left over is ID_BASESENSOR, as the search lets no id through that is not in
		// its list.
		if ((row = row_of_value(basesensorcodes, value)) == nullptr)
			return ZELOERR_INVALIDVALUE;
		ok = m_iidc2->setoutputtriggerbasesensor(row->code, c);
		break;
	}
	if (!ok)
		return ZELOERR_INVALIDVALUE;
	// Reached only after the camera has accepted the write, so on a refusal the property still
	// shows the old value.
	p->set_value(value);
	mark_both(0x8);
	return 1;
}
