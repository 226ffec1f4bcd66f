// The trigger group of the IIDC2 register views: the support test of a
// trigger setting, writing the three application settings (source, mode, active) as one
// code and reading it back, the support queries with the generic view's
// model switches, the software trigger, the inquiry of TRIGGER SOURCE and
// the writes of every property of the group. The abstract view's own form
// of the code write serves the views built on it that keep the software
// trigger on TRIGGER SOURCE 125. The refresh is
// viewiidc2common_triggerrefresh.cpp, the codes' meanings
// viewiidc2common_triggermap.cpp.
#include "viewiidc2base.h"

#include <math.h>

#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// Mask bits of the trigger support.
enum : unsigned int {
	TS_EDGE = 0x1,
	TS_LEVEL = 0x2,
	TS_SYNCREADOUT = 0x4,
	TS_NORMAL = 0x10000,
	TS_START = 0x20000,
	TS_SEQUENTIAL = 0x40000,
	TS_INTERNAL = 0x1000000,
	TS_EXTERNAL = 0x2000000,
	TS_SOFTWARE = 0x4000000,
	TS_MASTERPULSE = 0x8000000,
};

} // namespace

/*
 * Support.
 */

int viewiidc2common::_getsupporttriggerparam(unsigned int &mask)
{
	if (m_iidc2 == nullptr || !m_iidc2->getsupporttriggerparam(mask))
		return mapped_error(ZELOERR_NOTSUPPORT);
	const uint32_t s = get_triggerswitches();
	// A camera with fixed capabilities answers, but what it says is not
	// what it does.
	if (s & TRIGGERSWITCH_FIXEDCAPS)
		mask = 0x7010003;
	if (s & TRIGGERSWITCH_NOLEVEL)
		mask &= ~(unsigned int)(TS_LEVEL | TS_SYNCREADOUT);
	return 1;
}

int viewiidc2common::_getsupportacquiretriggermode(unsigned int &mask)
{
	if ((get_triggerswitches() & TRIGGERSWITCH_FIXEDCAPS) || m_iidc2 == nullptr ||
	    !m_iidc2->getsupportacquiretriggermode(mask))
		return mapped_error(ZELOERR_NOTSUPPORT);
	return 1;
}

int viewiidc2common::_getsupporttriggerdelay(double &min, double &max, double &step, double &def)
{
	if ((get_triggerswitches() & TRIGGERSWITCH_FIXEDCAPS) || m_iidc2 == nullptr ||
	    !m_iidc2->getsupporttriggerdelay(min, max, step, def))
		return mapped_error(ZELOERR_NOTSUPPORT);
	return 1;
}

int viewiidc2common::_getsupporttriggertimes(double &min, double &max, double &step, double &def)
{
	if ((get_triggerswitches() & (TRIGGERSWITCH_FIXEDCAPS | TRIGGERSWITCH_NOLEVEL)) || m_iidc2 == nullptr ||
	    !m_iidc2->getsupporttriggertimes(min, max, step, def))
		return mapped_error(ZELOERR_NOTSUPPORT);
	return 1;
}

int viewiidc2common::_getsupportexternalsynchronousspeed(unsigned int &mask)
{
	if ((get_triggerswitches() & TRIGGERSWITCH_FIXEDCAPS) || m_iidc2 == nullptr ||
	    !m_iidc2->getsupportexternalsynchronousspeed(mask))
		return mapped_error(ZELOERR_NOTSUPPORT);
	return 1;
}

int viewiidc2common::is_support_triggermode(int source, int mode)
{
	unsigned int mask = 0;
	if (_getsupporttriggerparam(mask) < 0)
		return 0;
	if (source == 4) {
		if (!(mask & TS_MASTERPULSE))
			return 0;
		return mode == 1 && (mask & TS_NORMAL) ? 1 : 0;
	}
	const unsigned int need = source == 2 ? TS_EXTERNAL : source == 3 ? TS_SOFTWARE : TS_INTERNAL;
	if (!(mask & need))
		return 0;
	switch (mode) {
	case 1:
		return (mask & TS_NORMAL) ? 1 : 0;
	case 6:
		return (mask & TS_START) ? 1 : 0;
	case 9:
		return (mask & TS_SEQUENTIAL) ? 1 : 0;
	default:
		return 0;
	}
}

/*
 * The trigger setting as one code.
 */

namespace {

// The three settings with each 0 replaced by the user's last value, and a
// pair the camera does not take replaced: first by TRIGGER MODE's present
// value, then by NORMAL.
struct triggersetting {
	int source, mode, active;
};

} // namespace

static triggersetting complete_setting(viewiidc2common &view, zelo_property *source, zelo_property *mode,
				       zelo_property *active, int s, int m, int a)
{
	triggersetting t = { s, m, a };
	if (t.source == 0 && source != nullptr)
		t.source = (int)source->get_userset_lastvalue();
	if (t.mode == 0 && mode != nullptr)
		t.mode = (int)mode->get_userset_lastvalue();
	if (t.active == 0 && active != nullptr)
		t.active = (int)active->get_userset_lastvalue();
	if (!view.is_support_triggermode(t.source, t.mode)) {
		const int present = mode != nullptr ? (int)mode->get_value(0) : 1;
		t.mode = view.is_support_triggermode(t.source, present) ? present : 1;
	}
	return t;
}

// Before a sequential code: the start index must lie below the number of
// presets, and the user's start index goes to the camera first.
static int check_sequential(myIIDC2 *map, zelo_property *count, zelo_property *start)
{
	const int index = start != nullptr ? (int)start->get_value(0) : 0;
	const int presets = count != nullptr ? (int)count->get_value(0) : 0;
	if (index >= presets)
		return ZELOERR_INVALIDSEQUENTIALTRIGGER;
	if (map == nullptr || !map->setsequentialstartindex(start->get_userset_lastvalue()))
		return ZELOERR_UNREACH;
	return 1;
}

int viewiidc2common::set_triggermode_to_iidc2reg(int source, int mode, int active)
{
	const triggersetting t = complete_setting(*this, prop(ZELO_IDPROP_TRIGGERSOURCE), prop(ZELO_IDPROP_TRIGGERMODE),
						  prop(ZELO_IDPROP_TRIGGERACTIVE), source, mode, active);
	unsigned int code;
	int r;
	switch (t.source) {
	case 1:
		code = (get_triggerswitches() & TRIGGERSWITCH_SOFTWARESTART) ? 17 : 1;
		break;
	case 4:
		code = t.active == 3 ? 257 : 256;
		break;
	case 3:
		// A software trigger has neither a level nor a synchronous
		// readout form.
		if (t.mode == 6) {
			code = 17;
		} else if (t.mode == 9) {
			r = check_sequential(m_iidc2, prop(ZELO_IDPROP_SEQUENTIALTRIGGERNUMBEROFPRESET),
					     prop(ZELO_IDPROP_SEQUENTIALTRIGGERSTARTINDEX));
			if (r != 1)
				return r;
			code = 18;
		} else {
			code = 16;
		}
		break;
	default:
		if (t.mode == 6) {
			code = 5;
		} else if (t.mode == 9) {
			r = check_sequential(m_iidc2, prop(ZELO_IDPROP_SEQUENTIALTRIGGERNUMBEROFPRESET),
					     prop(ZELO_IDPROP_SEQUENTIALTRIGGERSTARTINDEX));
			if (r != 1)
				return r;
			code = 7;
		} else {
			code = t.active == 2 ? 3 : t.active == 3 ? 4 : 2;
		}
		break;
	}
	// A refused code leaves the camera's three registers as they were.
	if (m_iidc2 == nullptr || !m_iidc2->settriggerparam(code))
		return ZELOERR_INVALIDPARAM;
	return 1;
}

int viewiidc2base::set_triggermode_to_iidc2reg(int source, int mode, int active)
{
	const triggersetting t = complete_setting(*this, prop(ZELO_IDPROP_TRIGGERSOURCE), prop(ZELO_IDPROP_TRIGGERMODE),
						  prop(ZELO_IDPROP_TRIGGERACTIVE), source, mode, active);
	const bool source125 = m_softtriggersource == 5;
	unsigned int code;
	switch (t.source) {
	case 1:
		// While capturing, the camera runs on its own trigger.
		if ((get_triggerswitches() & TRIGGERSWITCH_SOFTWARESTART) && !is_busy())
			code = source125 ? 33 : 17;
		else
			code = 1;
		break;
	case 4:
		code = t.active == 3 ? 257 : 256;
		break;
	case 3:
		if (source125) {
			code = t.mode == 6 ? 33 : 32;
		} else if (t.mode == 6) {
			code = 17;
		} else if (t.mode == 9) {
			const int r = check_sequential(m_iidc2, prop(ZELO_IDPROP_SEQUENTIALTRIGGERNUMBEROFPRESET),
						       prop(ZELO_IDPROP_SEQUENTIALTRIGGERSTARTINDEX));
			if (r != 1)
				return r;
			code = 18;
		} else {
			code = 16;
		}
		break;
	default:
		if (t.mode == 6)
			code = 5;
		else if (t.mode == 9)
			code = 7;
		else
			code = t.active == 2 ? 3 : t.active == 3 ? 4 : 2;
		break;
	}
	if (m_iidc2 == nullptr || !m_iidc2->settriggerparam(code))
		return check_iidc2lasterror(ZELOERR_INVALIDPARAM);
	return 1;
}

int viewiidc2common::get_triggermode_from_iidc2reg(unsigned int &code)
{
	unsigned int c = 0;
	if (m_iidc2 == nullptr || !m_iidc2->gettriggerparam(c))
		return mapped_error(ZELOERR_FAILREADCAMERA);
	// The emulated internal trigger waits as a software START.
	const bool emulated = c == 17 || (m_usbview && c == 33);
	if (emulated && (get_triggerswitches() & TRIGGERSWITCH_SOFTWARESTART) && value_is(ZELO_IDPROP_TRIGGERSOURCE, 1))
		c = 1;
	code = c;
	return 1;
}

int viewiidc2common::is_triggertimes_effective()
{
	unsigned int code = 0;
	return get_triggermode_from_iidc2reg(code) >= 0 && (code == 4 || code == 257) ? 1 : 0;
}

/*
 * The software trigger.
 */

int viewiidc2common::get_firetrigger_timeout()
{
	const double ms = get_estimated_bufferfilled() * 1000;
	// Not a number, none or past what the register map counts: its own
	// bound.
	if (!(ms >= 1) || ms >= 2147483647.0)
		return 0;
	return (int)ms;
}

int viewiidc2common::firetrigger(int, int)
{
	if (m_iidc2 != nullptr && m_iidc2->setfiretrigger((unsigned int)get_firetrigger_timeout(), 0))
		return 1;
	return mapped_error(ZELOERR_NOTRIGGER);
}

/*
 * Inquiry.
 */

int viewiidc2common::inquire_propertyvalue_trigger(zelo_property *p)
{
	if (p == nullptr || p->get_id() != ZELO_IDPROP_TRIGGERSOURCE)
		return ZELOERR_NOTIMPLEMENT;
	unsigned int code = 0;
	const int r = get_triggermode_from_iidc2reg(code);
	if (r < 0)
		return r;
	if (code != 1)
		return 1;
	// The camera runs on its own: the properties follow it.
	p->set_value(1, 0, 1);
	p->set_userset_lastvalue(1, 1);
	p->remove_attribute(0x80000);
	static const int follow[] = { ZELO_IDPROP_TRIGGERACTIVE, ZELO_IDPROP_TRIGGERMODE, ZELO_IDPROP_TRIGGERPOLARITY,
				      ZELO_IDPROP_TRIGGERTIMES };
	for (int id : follow) {
		zelo_property *q = prop(id);
		if (q != nullptr)
			q->set_effective(0);
	}
	return 1;
}

/*
 * Writes.
 */

namespace {

// Whether TRIGGER DELAY acts with the trigger setting as it stands.
bool delay_follows(int source, int mode, bool lightsheet)
{
	if (lightsheet)
		return (source == 2 && mode != 6) || source == 4;
	return source == 2 || source == 4;
}

} // namespace

int viewiidc2common::set_propertyvalue_trigger(zelo_property *p, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	switch (p->get_id()) {
	case ZELO_IDPROP_TRIGGERGLOBALEXPOSURE: {
		const unsigned int code = value == 3 ? 1 : value == 5 ? 4 : 0;
		if (code == 0 || m_iidc2 == nullptr || !m_iidc2->setacquiretriggermode(code))
			return ZELOERR_INVALIDPARAM;
		p->set_value(value);
		m_groupupdate[1] |= 0x6;
		m_groupupdate[0] |= 0x1000E;
		return 1;
	}
	case ZELO_IDPROP_TRIGGERPOLARITY: {
		if (p->get_attribute2() & ZPROP_ATTR2_INHIBIT) {
			p->set_userset_lastvalue(value, 1);
			p->set_value(value);
			return 1;
		}
		const unsigned int code = value == 1 ? 2 : value == 2 ? 1 : 0;
		if (code == 0 || m_iidc2 == nullptr || !m_iidc2->settriggerpolarity(code, 0))
			return ZELOERR_INVALIDPARAM;
		p->set_value(value);
		return 1;
	}
	case ZELO_IDPROP_TRIGGERCONNECTOR: {
		const unsigned int code = value == 2 ? 1 : value == 11 ? 4 : value == 1 ? 2 : 0;
		if (code == 0 || m_iidc2 == nullptr || !m_iidc2->settriggerinputsource(code))
			return ZELOERR_INVALIDPARAM;
		p->set_value(value);
		return 1;
	}
	case ZELO_IDPROP_TRIGGERTIMES:
		if (m_iidc2 == nullptr || !m_iidc2->setttriggertimes(value))
			return ZELOERR_INVALIDPARAM;
		p->set_value(value);
		return 1;
	case ZELO_IDPROP_TRIGGERDELAY:
		return set_triggerdelay(p, value);
	case ZELO_IDPROP_SYNCREADOUTSYSTEMBLANK: {
		const unsigned int code = value == 1 ? 1 : value == 2 ? 2 : 0;
		if (code == 0 || m_iidc2 == nullptr || !m_iidc2->setexternalsynchronousspeed(code))
			return ZELOERR_INVALIDPARAM;
		p->set_value(value);
		mark_both(0x10000);
		return 1;
	}
	default:
		return set_triggersetting(p, value);
	}
}

int viewiidc2common::set_triggerdelay(zelo_property *p, double value)
{
	if (!effective(p)) {
		// Kept for the next trigger setting that uses a delay.
		p->set_userset_lastvalue(value);
		p->set_value(value);
		return 1;
	}
	if (!is_sensormode_kindof_lightsheet()) {
		if (m_iidc2 == nullptr || !m_iidc2->setttriggerdelay(value))
			return ZELOERR_INVALIDPARAM;
		p->set_value(value);
		m_storedtriggerdelay = value;
		return 1;
	}
	// The light-sheet modes delay by idle lines before the next
	// horizontal sync.
	const double old = p->get_value(0);
	p->set_value(value);
	if (update_lightsheet_perhsync_triggerdelay(nullptr, 0) < 0) {
		p->set_value(old);
		return ZELOERR_INVALIDPARAM;
	}
	double d = 0, n = 0, m = 0, max = 0, step = 0, def = 0, line = 0;
	if (m_iidc2 != nullptr && m_iidc2->getoutputprehsync_delaynumber(d) &&
	    m_iidc2->getoutputprehsync_pulsenumber(n) &&
	    m_iidc2->getsupportoutputprehsync_delaynumber(m, max, step, def) && get_frame_lineinterval(line))
		p->set_value((d - (m > n ? m : n)) * line);
	mark_both(0x10000);
	m_storedtriggerdelay = value;
	return 1;
}

int viewiidc2common::set_triggersetting(zelo_property *p, double value)
{
	const int id = p->get_id();
	const double oldlast = p->get_userset_lastvalue();
	const double oldvalue = p->get_value(0);
	p->set_value(value);
	p->set_userset_lastvalue(value);
	if (id == ZELO_IDPROP_INTERNALTRIGGERHANDLING) {
		// The line sensor mode shortens the exposure through the control.
		if (m_usbview && is_sensormode_line() && m_iidc2 != nullptr)
			m_iidc2->setexposuretimecontrol(value == 1 ? 2 : 1);
		mark_both(0x10006);
	}
	if (!effective(p))
		return 1;
	update_triggersource_volatile();
	if (set_triggermode_to_iidc2reg(0, 0, 0) < 0) {
		p->set_value((int)oldvalue);
		p->set_userset_lastvalue((int)oldlast, 1);
		return ZELOERR_INVALIDPARAM;
	}

	zelo_property *source = prop(ZELO_IDPROP_TRIGGERSOURCE);
	zelo_property *mode = prop(ZELO_IDPROP_TRIGGERMODE);
	zelo_property *active = prop(ZELO_IDPROP_TRIGGERACTIVE);
	store_trigger_in_records(source != nullptr ? (int)source->get_userset_lastvalue() : 0,
				 mode != nullptr ? (int)mode->get_userset_lastvalue() : 0,
				 active != nullptr ? active->get_userset_lastvalue() : 0);

	// The exposure control the camera may have changed with the trigger.
	zelo_property *control = prop(ZELO_IDPROP_EXPOSURETIMECONTROL);
	unsigned int code = 0;
	if (writable(control) && is_exposuretime_effective() && get_exposurecontrol(code) >= 0 &&
	    control->get_userset_lastvalue() != code)
		set_propertyvalue_exposure(control, ZELO_IDPROP_EXPOSURETIMECONTROL, control->get_userset_lastvalue());

	// The delay goes with the triggers that use one; the others run
	// without.
	zelo_property *delay = prop(ZELO_IDPROP_TRIGGERDELAY);
	const int src = (int)value_of(ZELO_IDPROP_TRIGGERSOURCE);
	const bool lightsheet = is_sensormode_kindof_lightsheet() != 0;
	if (delay != nullptr) {
		const bool follows = delay_follows(src, (int)value_of(ZELO_IDPROP_TRIGGERMODE), lightsheet);
		double apply = NAN;
		if (follows && m_storedtriggerdelay != delay->get_userset_lastvalue())
			apply = delay->get_userset_lastvalue();
		else if (!follows && m_storedtriggerdelay != 0)
			apply = 0;
		if (!isnan(apply)) {
			if (apply > delay->get_valuemax())
				apply = delay->get_valuemax();
			if (apply < delay->get_valuemin())
				apply = delay->get_valuemin();
			if (lightsheet) {
				update_lightsheet_perhsync_triggerdelay(nullptr, 0);
			} else if (m_iidc2 != nullptr) {
				m_iidc2->setttriggerdelay(apply);
			}
		}
	}

	mark_both(0x1010E);
	if (mode != nullptr && mode->is_support(9))
		mark_both(0x1000000);

	if (source == nullptr || !source->is_support(4))
		return 1;
	const bool busy = is_busy() != 0;
	zelo_property *interval = prop(ZELO_IDPROP_MASTERPULSEINTERVAL);
	if (!m_usbview) {
		if (id == ZELO_IDPROP_TRIGGERSOURCE && busy && value == 4) {
			if (interval != nullptr)
				set_propertyvalue_masterpulse_interval(interval->get_userset_lastvalue());
			if (m_iidc2 != nullptr)
				m_iidc2->setmasterpulsecontrol(2);
		} else if (id == ZELO_IDPROP_TRIGGERSOURCE && busy && oldvalue == 4) {
			if (m_iidc2 != nullptr)
				m_iidc2->setmasterpulsecontrol(1);
			if (interval != nullptr)
				set_propertyvalue_masterpulse_interval(interval->get_userset_lastvalue());
		} else if (interval != nullptr) {
			set_propertyvalue_masterpulse_interval(interval->get_userset_lastvalue());
		}
	} else if (busy && m_iidc2 != nullptr) {
		if (src == 4)
			m_iidc2->setmasterpulsecontrol(2);
		else if (id == ZELO_IDPROP_TRIGGERSOURCE && oldvalue == 4)
			m_iidc2->setmasterpulsecontrol(1);
	}
	mark_both(0x800000);
	return 1;
}

void viewiidc2common::store_trigger_in_records(int source, int mode, double active)
{
	for (int i = 0; i < m_formatrecordcount; i++) {
		m_formatrecords[i][7] = source;
		m_formatrecords[i][8] = mode;
	}
	// TRIGGER ACTIVE belongs to the kind of sensor mode: the area-type
	// records or the light-sheet records, as this view numbers them.
	const bool lightsheet = is_sensormode_kindof_lightsheet() != 0;
	const int modes[2] = { lightsheet ? 12 : 1, lightsheet ? 16 : 14 };
	for (int mode : modes) {
		const int index = get_sensormodeindex(mode);
		if (index >= 0 && index < m_formatrecordcount)
			m_formatrecords[index][9] = active;
	}
}
