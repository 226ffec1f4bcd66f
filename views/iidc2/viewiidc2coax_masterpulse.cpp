// The output trigger and master pulse writes of the CoaXPress IIDC2 view
// where they differ from the shared groups: OUTPUT TRIGGER KIND ANYROW
// EXPOSURE, the pre-HSYNC count
// applied where the line number is writable; the master pulse's SOFTWARE
// trigger on channel 3 where the model takes the software trigger on input
// 125 (both channels read back as SOFTWARE), and an interval off its
// default at open set back to it. The rest is the shared groups' work.
#include "viewiidc2coax.h"

#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// OUTPUT TRIGGER KIND of channel 0; channel c is 0x100 x c above.
constexpr int OUTPUTTRIGGERKIND = 0x1C0160;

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
	// Channel c of OUTPUT TRIGGER KIND: ANYROW EXPOSURE is code 4 here.
	const unsigned int c = (unsigned int)(id - OUTPUTTRIGGERKIND) / 0x100;
	if (id >= OUTPUTTRIGGERKIND && (id - OUTPUTTRIGGERKIND) % 0x100 == 0 && c < 16 && value == 6) {
		if (!m_iidc2->setoutputtriggerkind(4, c))
			return check_iidc2lasterror(ZELOERR_INVALIDVALUE);
		p->set_value(value);
		mark_both(0x8);
		return 1;
	}
	return viewiidc2common::set_propertyvalue_outputtrigger(p, index, value);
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
