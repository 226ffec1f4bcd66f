// The output trigger and master pulse writes of the CoaXPress IIDC2 view
// where they differ from the shared groups: OUTPUT TRIGGER KIND ANYROW
// EXPOSURE, a refused write answered with what the camera said, the
// pre-HSYNC count applied where the line number is writable; the master
// pulse's SOFTWARE trigger on channel 3 where the model takes the software
// trigger on input 125 (both channels read back as SOFTWARE), and an
// interval off its default at open set back to it. The rest is the shared groups' work.
#include "viewiidc2coax.h"

#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// The per-channel families: channel 0's id, channel c is 0x100 x c above.
enum : int {
	OUTPUTTRIGGERSOURCE = 0x1C0110,
	OUTPUTTRIGGERPOLARITY = 0x1C0120,
	OUTPUTTRIGGERDELAY = 0x1C0140,
	OUTPUTTRIGGERPERIOD = 0x1C0150,
	OUTPUTTRIGGERKIND = 0x1C0160,
	OUTPUTTRIGGERBASESENSOR = 0x1C0170,
};

// The values each family writes (0: any), ending with 0.
const struct {
	int family;
	int values[7];
} outputvalues[] = {
	{ OUTPUTTRIGGERSOURCE, { 1, 2, 3, 4, 6, 0 } },
	{ OUTPUTTRIGGERPOLARITY, { 1, 2, 0 } },
	{ OUTPUTTRIGGERDELAY, { 0 } },
	{ OUTPUTTRIGGERPERIOD, { 0 } },
	{ OUTPUTTRIGGERKIND, { 1, 2, 3, 4, 5, 6, 0 } },
	{ OUTPUTTRIGGERBASESENSOR, { 1, 2, 15, 16, 0 } },
	{ 0, { 0 } },
};

// -1 when `id` is no channel of a family, else the row; `channel` set.
int family_of(int id, int &channel)
{
	for (int k = 0; outputvalues[k].family != 0; k++) {
		const int offset = id - outputvalues[k].family;
		if (offset >= 0 && offset < 0x100 * 16 && offset % 0x100 == 0) {
			channel = offset / 0x100;
			return k;
		}
	}
	return -1;
}

} // namespace

int viewiidc2coax::set_propertyvalue_outputtrigger(zelo_property *p, int index, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const int id = p->get_id();
	if (id == ZELO_IDPROP_OUTPUTTRIGGERPREHSYNCCOUNT)
		return write_prehsynccount(p, value, is_horizontallinenumber_writable());
	int c = 0;
	const int k = family_of(id, c);
	if (k < 0)
		return ZELOERR_UNREACH;
	// Values outside the family's list are refused before any write, so
	// that a refusal of the shared write below is the camera's.
	bool listed = outputvalues[k].values[0] == 0;
	for (int i = 0; !listed && outputvalues[k].values[i] != 0; i++)
		listed = outputvalues[k].values[i] == value;
	if (!listed || (outputvalues[k].family == OUTPUTTRIGGERKIND && value == 3 && c > 2))
		return ZELOERR_INVALIDVALUE;
	// ANYROW EXPOSURE is code 4 here.
	if (outputvalues[k].family == OUTPUTTRIGGERKIND && value == 6) {
		if (!m_iidc2->setoutputtriggerkind(4, (unsigned int)c))
			return check_iidc2lasterror(ZELOERR_INVALIDVALUE);
		p->set_value(value);
		mark_both(0x8);
		return 1;
	}
	const int r = viewiidc2common::set_propertyvalue_outputtrigger(p, index, value);
	return r == ZELOERR_INVALIDVALUE ? check_iidc2lasterror(ZELOERR_INVALIDVALUE) : r;
}

int viewiidc2coax::set_propertyvalue_masterpulse(zelo_property *p, double value)
{
	if (p == nullptr || p->get_id() != ZELO_IDPROP_MASTERPULSETRIGGERSOURCE)
		return viewiidc2base::set_propertyvalue_masterpulse(p, value);
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	if (value != 1 && value != 2)
		return ZELOERR_INVALIDVALUE;
	const unsigned int channel = value == 1 ? 1 : m_softtriggersource == 5 ? 3 : 2;
	if (!m_iidc2->setmasterpulsesynchronouschannel(channel))
		return ZELOERR_NOTIMPLEMENT;
	p->set_value(value);
	mark_both(0x2);
	return 1;
}

int viewiidc2coax::update_properties_masterpulse(int values, int attributes)
{
	const int r = viewiidc2base::update_properties_masterpulse(values, attributes);
	if (r < 0 || !m_opening)
		return r;
	zelo_property *mode = prop(ZELO_IDPROP_MASTERPULSEMODE);
	zelo_property *channel = prop(ZELO_IDPROP_MASTERPULSETRIGGERSOURCE);
	unsigned int mask = 0;
	// SOFTWARE is the channel of the model's software trigger input.
	if (attributes && channel != nullptr && readable(mode) && (mode->is_support(2) || mode->is_support(3)) &&
	    m_iidc2->getsupportmasterpulsesynchronouschannel(mask)) {
		array_long list;
		if (mask & 0x1)
			list.append(1);
		if (mask & (m_softtriggersource == 5 ? 0x4u : 0x2u))
			list.append(2);
		offer(channel, list, false);
		channel->set_effective(is_triggersource_masterpulse() && !value_is(ZELO_IDPROP_MASTERPULSEMODE, 1));
	}
	unsigned int code = 0;
	if (values && readable(channel) && m_iidc2->getmasterpulsesynchronouschannel(code))
		channel->set_value(code == 2 || code == 3 ? 2 : 1, 0, 1);
	zelo_property *interval = prop(ZELO_IDPROP_MASTERPULSEINTERVAL);
	if (values && readable(interval) && interval->get_value(0) != interval->get_valuedefault())
		set_propertyvalue_masterpulse(interval, interval->get_valuedefault());
	return r;
}
