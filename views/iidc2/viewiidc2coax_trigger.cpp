// The trigger group of the CoaXPress IIDC2 view: its own trigger code map
// (the software trigger on input source 125 has codes of its own), the
// connector mapped onto the camera's master-pulse trigger source, the
// trigger delay counted in lines before the next HSYNC where the camera has
// a writable line number, the master pulse started and stopped with the
// source during capture; the fire through the camera or the grabber with
// the wait for the camera's trigger recovery; and the pre-HSYNC delay
// number of the light-sheet readout of types 123 to 125. The inquiry of
// TRIGGER SOURCE is the shared one.
#include "viewiidc2coax.h"

#include <math.h>

#include "callback_fromview.h"
#include "myIIDC2.h"
#include "property.h"
#include "qMisc.h"
#include "syncTimer.h"
#include "zeloerr.h"

namespace {

// The combined trigger code of the camera and the TRIGGER SOURCE, MODE and
// ACTIVE values it stands for (0: the property keeps its value). Row 0 is
// code 1; the zero row ends the table.
const FGTRIGGERMAP triggerparam_map[] = {
	{ 1, 1, 0, 0 },	  // internal
	{ 2, 2, 1, 1 },	  // external, normal, edge
	{ 3, 2, 1, 2 },	  // external, normal, level
	{ 4, 2, 1, 3 },	  // external, normal, synchronous readout
	{ 5, 2, 6, 0 },	  // external start
	{ 7, 2, 9, 1 },	  // external sequential
	{ 16, 3, 1, 1 },  // software, normal
	{ 17, 3, 6, 0 },  // software start
	{ 18, 3, 9, 1 },  // software sequential
	{ 32, 3, 1, 1 },  // software through input source 125
	{ 33, 3, 6, 0 },  // software start through input source 125
	{ 256, 4, 1, 1 }, // master pulse
	{ 257, 4, 1, 3 }, // master pulse, synchronous readout
	{ 0, 0, 0, 0 },
};

const FGTRIGGERMAP &triggerparam_row(unsigned int code)
{
	if (code == 1)
		return triggerparam_map[0];
	const FGTRIGGERMAP *row = triggerparam_map + 1;
	while (row->code != 0 && (unsigned int)row->code != code)
		row++;
	return *row;
}

enum : int {
	TYPE_K50050_EARLY = 123,
	TYPE_K50050 = 124,
	TYPE_K50050_60_50P = 125,
};

// A pending tick as the recovery words hold it.
constexpr uint64_t TICK_PENDING = 1ull << 63;

inline uint64_t pending(uint64_t tick)
{
	return TICK_PENDING | tick;
}

// Milliseconds by which `tick` (a recovery word's) lies ahead of `now`;
// negative once it has passed, however long ago.
inline int64_t ahead(uint64_t at, uint64_t now)
{
	return (int64_t)((at & ~TICK_PENDING) - now);
}

void add_if(array_long &list, bool on, int value)
{
	if (on)
		list.append(value);
}

int onevalue_attribute(const array_long &list)
{
	return list.count() < 2 ? ZPROP_ATTR_READABLE : ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE;
}

// Whole milliseconds of `seconds`, 0 for what is not a positive time
// within the tick's range.
uint32_t milliseconds(double seconds)
{
	const double ms = seconds * 1000;
	return ms >= 1 && ms < 4294967295.0 ? (uint32_t)ms : 0;
}

} // namespace

/*
 * Writes.
 */

int viewiidc2coax::set_propertyvalue_trigger(zelo_property *p, double value)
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
		if (code == 0)
			return ZELOERR_INVALIDPARAM;
		if (!m_iidc2->setacquiretriggermode(code))
			return check_iidc2lasterror(ZELOERR_INVALIDPARAM);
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
		if (code == 0)
			return ZELOERR_INVALIDPARAM;
		if (!m_iidc2->settriggerpolarity(code, 0))
			return check_iidc2lasterror(ZELOERR_INVALIDPARAM);
		p->set_value(value);
		return 1;
	}
	case ZELO_IDPROP_TRIGGERCONNECTOR: {
		// The interface connector is the camera's input of the
		// master-pulse trigger: 64 or 125 as the model has it.
		const unsigned int code =
			value == 1 ? (unsigned int)m_softtriggersource : value == 2 ? 1 : value == 11 ? 4 : 0;
		if (code == 0)
			return ZELOERR_INVALIDPARAM;
		if (!m_iidc2->settriggerinputsource(code))
			return check_iidc2lasterror(ZELOERR_INVALIDPARAM);
		p->set_value(value);
		return 1;
	}
	case ZELO_IDPROP_TRIGGERDELAY:
		if (!effective(p)) {
			// Kept for the next trigger setting that uses a delay.
			p->set_userset_lastvalue(value);
			p->set_value(value);
			return 1;
		}
		if (is_horizontallinenumber_writable()) {
			const double old = p->get_value(0);
			p->set_value(value);
			const int r = update_lightsheet_perhsync_triggerdelay(nullptr, 0);
			if (r < 0) {
				p->set_value(old);
				return r;
			}
			// The delay as whole lines shows what the camera does.
			double d = 0, n = 0, m = 0, max = 0, step = 0, def = 0, line = 0;
			if (m_iidc2->getoutputprehsync_delaynumber(d) && m_iidc2->getoutputprehsync_pulsenumber(n) &&
			    m_iidc2->getsupportoutputprehsync_delaynumber(m, max, step, def) && get_frame_lineinterval(line) > 0)
				p->set_value((n > m ? d - n : d - m) * line);
			mark_both(0x10000);
			m_storedtriggerdelay = value;
			return 1;
		}
		if (!m_iidc2->setttriggerdelay(value))
			return ZELOERR_INVALIDPARAM;
		p->set_value(value);
		m_storedtriggerdelay = value;
		return 1;
	case ZELO_IDPROP_TRIGGERTIMES:
		if (!m_iidc2->setttriggertimes(value))
			return check_iidc2lasterror(ZELOERR_INVALIDPARAM);
		p->set_value(value);
		return 1;
	default:
		break;
	}

	// The properties that make the camera's trigger code.
	const int id = p->get_id();
	const double oldvalue = p->get_value(0);
	const double oldlast = p->get_userset_lastvalue();
	p->set_value(value);
	p->set_userset_lastvalue(value);
	if (!effective(p))
		return 1;
	update_triggersource_volatile();
	if (set_triggermode_to_iidc2reg(0, 0, 0) < 0) {
		p->set_value((int)oldvalue);
		p->set_userset_lastvalue((int)oldlast, 1);
		return ZELOERR_INVALIDPARAM;
	}

	// A later image-format switch restores this trigger.
	zelo_property *source = prop(ZELO_IDPROP_TRIGGERSOURCE);
	zelo_property *mode = prop(ZELO_IDPROP_TRIGGERMODE);
	zelo_property *active = prop(ZELO_IDPROP_TRIGGERACTIVE);
	for (int i = 0; i < m_formatrecordcount; i++) {
		m_formatrecords[i][7] = source != nullptr ? (int)source->get_userset_lastvalue() : 0;
		m_formatrecords[i][8] = mode != nullptr ? (int)mode->get_userset_lastvalue() : 0;
	}
	if (m_formatrecordcount > 0)
		m_formatrecords[0][9] = active != nullptr ? (int)active->get_userset_lastvalue() : 0;
	if (is_sensormode_tdi() && m_formatrecordcount > 5) {
		// TDI runs on its own clock and reads out synchronously.
		m_formatrecords[0][7] = 1;
		m_formatrecords[5][9] = 3;
	}

	reapply_triggerdelay();

	if (is_busy() && source != nullptr && source->is_support(4)) {
		if (is_triggersource_masterpulse())
			m_iidc2->setmasterpulsecontrol(2);
		else if (id == ZELO_IDPROP_TRIGGERSOURCE && oldvalue == 4)
			m_iidc2->setmasterpulsecontrol(1);
	}
	mark_both(0x1010E);
	if (source != nullptr && source->is_support(4))
		mark_both(0x800000);
	return 1;
}

void viewiidc2coax::reapply_triggerdelay()
{
	zelo_property *delay = prop(ZELO_IDPROP_TRIGGERDELAY);
	if (delay == nullptr)
		return;
	const bool external = is_triggersource_external() != 0;
	const bool masterpulse = is_triggersource_masterpulse() != 0;
	bool applies;
	if (is_sensormode_kindof_lightsheet())
		applies = (external && !is_triggermode_start()) || masterpulse;
	else
		applies = external || masterpulse;
	double target = applies ? delay->get_userset_lastvalue() : 0;
	// The kept delay is what the camera has: nothing to write.
	if (m_storedtriggerdelay == target)
		return;
	if (target > delay->get_valuemax())
		target = delay->get_valuemax();
	else if (target < delay->get_valuemin())
		target = delay->get_valuemin();
	// The write's outcome is not the trigger setting's: the kept delay
	// stays the application's.
	if (is_horizontallinenumber_writable())
		update_lightsheet_perhsync_triggerdelay(nullptr, 0);
	else
		m_iidc2->setttriggerdelay(target);
}

/*
 * Refresh.
 */

int viewiidc2coax::update_properties_trigger(int values, int attributes)
{
	const bool complete = m_opening != 0;
	if (!values && !attributes)
		return 1;
	unsigned int code = 0;
	if (get_triggermode_from_iidc2reg(code) < 0)
		code = 0; // no row holds it
	zelo_property *source = prop(ZELO_IDPROP_TRIGGERSOURCE);
	zelo_property *mode = prop(ZELO_IDPROP_TRIGGERMODE);
	zelo_property *active = prop(ZELO_IDPROP_TRIGGERACTIVE);

	if (attributes) {
		unsigned int mask = 0;
		if (_getsupporttriggerparam(mask) < 0)
			mask = 0x1000000;
		if (complete && !((mask & 0x4000000) && (mask & 0x20000)))
			clear_softwarestart_emulation();

		if (source != nullptr) {
			array_long list;
			add_if(list, mask & 0x1000000, 1);
			add_if(list, mask & 0x2000000, 2);
			add_if(list, mask & 0x4000000, 3);
			add_if(list, mask & 0x8000000, 4);
			const uint32_t keep = source->get_attribute() & 0x80000;
			source->reset_support();
			source->set_attribute((int)(onevalue_attribute(list) | keep));
			source->support_modearray(list);
			source->set_effective(1);
		}

		// What the present code lets MODE and ACTIVE offer.
		unsigned int modes = 0x70000, actives = 7;
		if (code >= 2 && code <= 7) {
			actives = code == 7 ? 1 : 7;
		} else if (code >= 16 && code <= 18) {
			actives = 1;
		} else if (code == 32 || code == 33) {
			modes = 0x30000;
			actives = 1;
		} else if (code == 256 || code == 257) {
			modes = 0x10000;
			actives = 5;
		}
		array_long list;
		add_if(list, mask & modes & 0x10000, 1);
		add_if(list, mask & modes & 0x20000, 6);
		add_if(list, mask & modes & 0x40000, 9);
		if (mode != nullptr && list.count() > 0) {
			mode->reset_support();
			offer(mode, list, true);
			mode->set_effective(code != 1);
		}
		list.clear();
		add_if(list, mask & actives & 0x1, 1);
		add_if(list, mask & actives & 0x2, 2);
		add_if(list, mask & actives & 0x4, 3);
		if (active != nullptr && list.count() > 0) {
			active->reset_support();
			offer(active, list, true);
			active->set_effective(code != 1 && code != 5 && code != 33);
		}

		const int src = (int)value_of(ZELO_IDPROP_TRIGGERSOURCE);
		const bool mpcontinuous = value_is(ZELO_IDPROP_MASTERPULSEMODE, 1);
		const int mpsource = (int)value_of(ZELO_IDPROP_MASTERPULSETRIGGERSOURCE);

		refresh_trigger_globalexposure();

		zelo_property *polarity = prop(ZELO_IDPROP_TRIGGERPOLARITY);
		if (complete && polarity != nullptr && source != nullptr && source->is_support(2) &&
		    m_iidc2->getsupporttriggerpolarity(mask, 0)) {
			list.clear();
			add_if(list, mask & 0x2, 1);
			add_if(list, mask & 0x1, 2);
			polarity->reset_support();
			offer(polarity, list, false);
		}
		if (readable(polarity))
			polarity->set_effective(src == 2 || (src == 4 && !mpcontinuous && mpsource == 1));

		zelo_property *connector = prop(ZELO_IDPROP_TRIGGERCONNECTOR);
		if (connector != nullptr && m_iidc2->getsupporttriggerinputsource(mask)) {
			// Through which input the trigger arrives.
			int via = 0; // 2 external, 3 software, else none
			if (src == 2 || src == 3)
				via = src;
			else if (src == 4 && !mpcontinuous)
				via = mpsource == 1 ? 2 : mpsource == 2 ? 3 : -1;
			list.clear();
			bool on = false;
			if (via == 2) {
				add_if(list, mask & 0x1, 2);
				add_if(list, mask & 0x8, 11);
				on = true;
			} else if (via == 3) {
				add_if(list, mask & 0x12, 1);
				on = true;
			} else if (via == 0) {
				list.append(2);
			}
			connector->reset_support();
			connector->set_attribute(onevalue_attribute(list));
			connector->support_modearray(list);
			connector->set_effective(on);
			if (connector->is_support(2))
				connector->set_valuedefault(2);
		}

		update_triggerdelay_coax(src, (int)value_of(ZELO_IDPROP_TRIGGERMODE));

		zelo_property *times = prop(ZELO_IDPROP_TRIGGERTIMES);
		double min = 0, max = 0, step = 0, def = 0;
		if (times != nullptr && _getsupporttriggertimes(min, max, step, def) >= 0) {
			times->reset_support();
			times->set_attribute(step > 0 ? 0x30000 : 0x10000);
			times->support_longrange((int)min, (int)max, (int)step);
			times->set_valuedefault(def);
			times->set_effective(is_triggertimes_effective());
		}
	}

	if (values) {
		const FGTRIGGERMAP &row = triggerparam_row(code);
		if (complete) {
			// The camera's trigger as it stands becomes the user's.
			if (row.code != 0 && source != nullptr) {
				source->set_value(row.source, 0, 1);
				source->set_userset_lastvalue(row.source, 1);
			}
			if (row.code != 0 && row.mode != 0) {
				if (mode != nullptr) {
					mode->set_value(row.mode, 0, 1);
					mode->set_userset_lastvalue(row.mode, 1);
				}
				if (active != nullptr) {
					active->set_value(row.active, 0, 1);
					active->set_userset_lastvalue(row.active, 1);
				}
			} else {
				for (zelo_property *q : { mode, active }) {
					if (readable(q)) {
						q->set_value(q->get_valuedefault(), 0, 1);
						q->set_userset_lastvalue(q->get_valuedefault(), 1);
					}
				}
			}
		} else {
			// What the code leaves open stays the user's.
			const double s = row.source != 0 || source == nullptr ? row.source : source->get_userset_lastvalue();
			const double m = row.mode != 0 || mode == nullptr ? row.mode : mode->get_userset_lastvalue();
			const double a = row.active != 0 || active == nullptr ? row.active : active->get_userset_lastvalue();
			if (source != nullptr)
				source->set_value(s, 0, 1);
			if (mode != nullptr)
				mode->set_value(m, 0, 1);
			if (active != nullptr)
				active->set_value(a, 0, 1);
		}
		update_triggervalues_coax();
	}
	return 1;
}

void viewiidc2coax::update_triggerdelay_coax(int src, int tmode)
{
	zelo_property *delay = prop(ZELO_IDPROP_TRIGGERDELAY);
	if (delay == nullptr)
		return;
	double min = 0, max = 0, step = 0, def = 0;
	const bool lightsheet = is_sensormode_kindof_lightsheet() != 0;
	if (lightsheet) {
		// Whole lines after the pulses of OUTPUT TRIGGER PRE HSYNC COUNT.
		double m = 0, M = 0, t = 0, d = 0, P = 0, L = 0;
		if (!m_iidc2->getsupportoutputprehsync_delaynumber(m, M, t, d))
			return;
		if (!m_iidc2->getoutputprehsync_pulsenumber(P))
			P = m;
		get_frame_lineinterval(L);
		const double lines = M - (P > m ? P : m);
		if (lines > 0) {
			max = lines * L;
			step = t * L;
		}
	} else if (_getsupporttriggerdelay(min, max, step, def) < 0) {
		return;
	}
	delay->reset_support();
	delay->set_attribute(step > 0 ? 0x830000 : 0x810000);
	delay->support_range(min, max, step);
	delay->set_valuedefault(def);
	if (lightsheet)
		delay->set_effective((src == 2 && tmode != 6) || src == 4);
	else
		delay->set_effective(src == 2 || src == 4);
}

void viewiidc2coax::update_triggervalues_coax()
{
	unsigned int code = 0;
	zelo_property *global = prop(ZELO_IDPROP_TRIGGERGLOBALEXPOSURE);
	if (readable(global) && m_iidc2->getacquiretriggermode(code))
		global->set_value(code == 4 ? 5 : 3, 0, 1);

	zelo_property *polarity = prop(ZELO_IDPROP_TRIGGERPOLARITY);
	if (readable(polarity) && m_iidc2->gettriggerpolarity(code, 0))
		polarity->set_value(code == 1 ? 2 : 1, 0, 1);

	zelo_property *connector = prop(ZELO_IDPROP_TRIGGERCONNECTOR);
	if (readable(connector)) {
		double v = connector->get_valuedefault();
		if (m_iidc2->gettriggerinputsource(code)) {
			if (code == 1)
				v = 2;
			else if (code == 2 || code == 5)
				v = 1;
			else if (code == 4)
				v = 11;
			else if (code == 3 && value_is(ZELO_IDPROP_MASTERPULSETRIGGERSOURCE, 1))
				v = 2;
			else if (code == 3 && value_is(ZELO_IDPROP_MASTERPULSETRIGGERSOURCE, 2))
				v = 1;
		}
		connector->set_value(v, 0, 1);
	}

	zelo_property *delay = prop(ZELO_IDPROP_TRIGGERDELAY);
	if (readable(delay)) {
		double v = delay->get_userset_lastvalue();
		bool set = true;
		if (effective(delay)) {
			if (is_sensormode_kindof_lightsheet()) {
				double D = 0, m = 0, M = 0, t = 0, d = 0, P = 0, L = 0;
				set = m_iidc2->getoutputprehsync_delaynumber(D) &&
				      m_iidc2->getsupportoutputprehsync_delaynumber(m, M, t, d);
				if (!m_iidc2->getoutputprehsync_pulsenumber(P))
					P = m;
				get_frame_lineinterval(L);
				v = (D - (P > m ? P : m)) * L;
			} else {
				set = m_iidc2->gettriggerdelay(v);
			}
		}
		if (set)
			delay->set_value(v, 0, 1);
	}

	zelo_property *times = prop(ZELO_IDPROP_TRIGGERTIMES);
	double t = 0;
	if (readable(times) && m_iidc2->gettriggertimes(t))
		times->set_value(t, 0, 1);
}

/*
 * The per-HSYNC delay of the light-sheet readout.
 */

int viewiidc2coax::update_lightsheet_perhsync_triggerdelay(zelo_property *p, double value)
{
	const int type = get_cameratype();
	if (type < TYPE_K50050_EARLY || type > TYPE_K50050_60_50P)
		return viewiidc2base::update_lightsheet_perhsync_triggerdelay(p, value);
	if (type == TYPE_K50050_EARLY ? !is_sensormode_kindof_lightsheet() : !is_horizontallinenumber_writable())
		return ZELOERR_UNREACH;

	const int id = p != nullptr ? p->get_id() : 0;
	double R = 0, L = 0;
	get_sensor_readouttime(R);
	get_frame_lineinterval(L);
	zelo_property *interval = prop(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
	const double FI = id == ZELO_IDPROP_INTERNALFRAMEINTERVAL ? value
			  : interval != nullptr			  ? interval->get_userset_lastvalue()
								  : 0;
	double m = 0, M = 0, t = 0, d = 0;
	if (!m_iidc2->getsupportoutputprehsync_delaynumber(m, M, t, d))
		return check_iidc2lasterror(ZELOERR_INVALIDPARAM);
	const double count = value_of(ZELO_IDPROP_OUTPUTTRIGGERPREHSYNCCOUNT);
	// Counts outside the integers are none the camera takes.
	if (!(count >= 0 && count <= 2147483647.0) || !(m >= 0 && m <= 2147483647.0) ||
	    !(M >= 0 && M <= 2147483647.0))
		return ZELOERR_INVALIDPARAM;
	const int P = (int)count;
	const int b = P > (int)m ? P : (int)m;

	double D;
	if (is_camera_freerun()) {
		double E = value_of(ZELO_IDPROP_EXPOSURETIME);
		double offset = 0;
		if (type != TYPE_K50050_EARLY && m_iidc2->getexposuretimeoffset(offset))
			E -= offset;
		const int k = type == TYPE_K50050_EARLY ? 1 : 2;
		D = FI - (E + R + (b + k) * L);
		if (D < 0)
			D = 0;
	} else {
		const int src = (int)value_of(ZELO_IDPROP_TRIGGERSOURCE);
		if (src != 2 && src != 3 && src != 4)
			return ZELOERR_UNREACH;
		if (type != TYPE_K50050_EARLY &&
		    (id == ZELO_IDPROP_INTERNALLINEINTERVAL || id == ZELO_IDPROP_INTERNALLINESPEED))
			return 1;
		D = src == 3 ? 0 : value_of(ZELO_IDPROP_TRIGGERDELAY);
	}
	// Without a line interval no delay can be counted in lines.
	if (!(L > 0))
		return ZELOERR_INVALIDPARAM;
	// A hundredth of a line of rounding noise is no further line.
	double n = ceil(D / L - 0.01);
	if (!(n >= 0))
		n = 0;
	const double N = (double)b + n < M ? (double)b + n : (double)(int)M;
	if (!m_iidc2->setoutputprehsync_delaynumber(N) || !m_iidc2->setoutputprehsync_pulsenumber(P))
		return check_iidc2lasterror(ZELOERR_INVALIDPARAM);
	return 1;
}

/*
 * The software trigger and the camera's trigger recovery.
 */

uint64_t viewiidc2coax::gettick() const
{
	return qMisc::tickcount64();
}

int viewiidc2coax::wait_trigger_available(int ms)
{
	return m_triggeravailable->wait(ms);
}

int viewiidc2coax::firetrigger(int type, int param)
{
	// The capture control fires without asking first: a camera that needs
	// its recovery time is waited for here.
	if (type != 3)
		wait_until_recover_trigger();
	unsigned int input = 0;
	if (!m_iidc2->gettriggerinputsource(input))
		return check_iidc2lasterror(ZELOERR_FAILREADCAMERA);
	const int r = input == 2 ? viewiidc2base::firetrigger(type, param) : viewgrab::firetrigger(type, param);
	if (r < 0 || type == 3)
		return r;
	const uint64_t now = gettick();
	double E = 0, F = 0;
	if (!m_iidc2->getexposuretime(E))
		E = 0;
	if (get_frameinterval(F) <= 0)
		F = 0;
	m_exposureend.store(pending(now + milliseconds(E)));
	m_recoverat.store(pending(now + milliseconds(F) + 3));
	update_trigger_available();
	return r;
}

uint32_t viewiidc2coax::tickcount_for_recover_trigger()
{
	const uint64_t at = m_recoverat.load();
	if (!(at & TICK_PENDING))
		return 0;
	const int64_t left = ahead(at, gettick());
	return left <= 0 ? 0 : left < UINT32_MAX ? (uint32_t)left : UINT32_MAX;
}

void viewiidc2coax::update_trigger_available()
{
	const uint32_t left = tickcount_for_recover_trigger();
	if (left == 0) {
		m_triggeravailable->setevent();
		return;
	}
	// A signal from before would end the wait at once.
	m_triggeravailable->resetevent();
	m_triggeravailable->settimer((int)left);
}

int viewiidc2coax::wait_until_recover_trigger()
{
	if (!m_waittriggerrecovery)
		return viewiidc2base::wait_until_recover_trigger();
	uint32_t left = tickcount_for_recover_trigger();
	if (left == 0)
		return 1;
	while (left > 0) {
		wait_trigger_available((int)left);
		left = tickcount_for_recover_trigger();
	}
	m_exposureend.store(0);
	m_recoverat.store(0);
	update_trigger_available();
	return 1;
}

void viewiidc2coax::update_trigprotect_by_TGReset()
{
	const uint64_t end = m_exposureend.exchange(0);
	if ((end & TICK_PENDING) && ahead(end, gettick()) > 0 && m_callback != nullptr)
		m_callback->do_callback(12); // the running exposure lost its frame
	m_recoverat.store(0);
	update_trigger_available();
}

void viewiidc2coax::clear_trigger_recovery()
{
	m_exposureend.store(0);
	m_recoverat.store(0);
	m_triggeravailable->setevent();
}
