/*
 * The setter of the TAVO view's trigger group. Properties with a command of
 * their own send it; TRIGGER SOURCE, MODE, ACTIVE, TIMES, INTERNAL TRIGGER
 * HANDLING and the others change the camera's combination as a whole: the
 * slot that fits the sensor mode and every trigger property is chosen
 * (by the tables below) and its letters, the connector, the pulse
 * generator, the trigger count and the delay go out in a fixed order.
 */
#include "viewtavo.h"

#include <math.h>

#include "callback_fromview.h"
#include "camera_regparam.h"
#include "grabbase3.h"
#include "property.h"
#include "qMisc.h"
#include "tavoproperty.h"
#include "tavotriggervalues.h"
#include "valuetable.h"
#include "viewtavo_capture.h"
#include "zeloerr.h"

using tavoproperty::readable;
using tavoproperty::value_or;
using namespace tavotrigger;

namespace {

enum {
	// Negative so that it cannot match a real source; fits treats it as anything but internal.
	SRC_NOTINTERNAL = -1,	// a choice row for the external, software and master-pulse sources alike
	GROUPS_AFTER_TRIGGER = 0x86000e,	// trigger, exposure, output trigger, image information, system, master pulse
};

/* A choice row's conditions and what the chosen combination sends. */
enum {
	// These bits mix two uses: TIMES and DELAY travel on with the chosen slot and steer steps 11
	// and 12, ESCTDI, DUAL and IFFILLED filter rows during the search, and SLITSMD sends a letter
	// before the rest.
	CHOICE_TIMES = 0x1,	// TRIGGER TIMES goes to the camera
	CHOICE_DELAY = 0x2,	// TRIGGER DELAY goes to the camera
	CHOICE_IFFILLED = 0x4,	// an empty slot passes to the next row
	CHOICE_ESCTDI = 0x8,	// only with esc_switched_tdi
	CHOICE_DUAL = 0x10,	// only when the light sheet runs dual beam
	CHOICE_SINGLE = 0x20,	// only when it does not
	CHOICE_SLITSMD = 0x40,	// SMD 'B' goes first
};

/* The slot for a sensor mode other than AREA: the first row of the mode
 * whose source, mode and active fit (0: any) and whose conditions hold; a
 * null slot is no slot. */
struct SLOTCHOICE {
	int sensormode, source, mode, active;
	// A pointer to a member and not to a slot: one constant table can then serve any camera
	// object, and the slot is looked up in the commands at hand.
	const SYNCCMD *TAVO_COMMAND::*slot;
	int flags;
};

// Row order matters in the table below, because the first fitting row wins. Conditional rows stand
// before the plain row they specialise: internal TDI tries tdiinternal2, then tdiinternal3, then
// tdiinternal, and the dual-beam rows of mode 12 come before the light-sheet ones. A null slot at
// the end of a group stops the search with nothing to send. The row with sensor mode 0 ends the
// table.
typedef TAVO_COMMAND T;
// clang-format off
const SLOTCHOICE slotchoices[] = {
	{ 3, SRC_INTERNAL, 0, 0, &T::synccmd_lineinternal, 0 },
	{ 3, SRC_NOTINTERNAL, 0, ACT_LEVEL, &T::synccmd_linelevel, 0 },
	{ 3, SRC_NOTINTERNAL, 0, ACT_SYNCREADOUT, &T::synccmd_linepulse, CHOICE_TIMES },
	{ 3, SRC_NOTINTERNAL, 0, ACT_EDGE, &T::synccmd_lineedge, 0 },
	{ 3, SRC_NOTINTERNAL, 0, 0, nullptr, 0 },
	{ 4, SRC_INTERNAL, 0, 0, &T::synccmd_tdiinternal2, CHOICE_ESCTDI | CHOICE_IFFILLED },
	{ 4, SRC_INTERNAL, 0, 0, &T::synccmd_tdiinternal3, CHOICE_ESCTDI },
	{ 4, SRC_INTERNAL, 0, 0, &T::synccmd_tdiinternal, 0 },
	{ 4, SRC_EXTERNAL, MODE_START, 0, &T::synccmd_tdiextstart, 0 },
	{ 4, SRC_EXTERNAL, 0, ACT_EDGE, &T::synccmd_tdiedge, CHOICE_IFFILLED },
	{ 4, SRC_EXTERNAL, 0, ACT_LEVEL, &T::synccmd_tdilevel, CHOICE_IFFILLED },
	{ 4, SRC_EXTERNAL, 0, 0, &T::synccmd_tdipulse, CHOICE_TIMES },
	{ 4, SRC_SOFTWARE, 0, 0, &T::synccmd_tdisoftstart, 0 },
	{ 4, SRC_MASTERPULSE, 0, 0, &T::synccmd_tdi_masterpulse_pulse, 0 },
	{ 9, SRC_INTERNAL, 0, 0, &T::synccmd_lineinternal2, CHOICE_SLITSMD },
	{ 9, SRC_NOTINTERNAL, 0, ACT_EDGE, &T::synccmd_lineedge2, CHOICE_SLITSMD },
	{ 9, SRC_NOTINTERNAL, 0, ACT_POINT, &T::synccmd_linepoint2, CHOICE_SLITSMD },
	{ 9, SRC_NOTINTERNAL, 0, 0, nullptr, CHOICE_SLITSMD },
	{ 10, SRC_INTERNAL, 0, 0, &T::synccmd_tdi2internal, 0 },
	{ 10, SRC_NOTINTERNAL, MODE_START, 0, &T::synccmd_tdi2extstart, 0 },
	{ 10, SRC_NOTINTERNAL, 0, 0, &T::synccmd_tdi2pulse, CHOICE_TIMES },
	{ 12, SRC_INTERNAL, 0, 0, &T::synccmd_dualbeam_internal, CHOICE_DUAL },
	{ 12, SRC_INTERNAL, 0, 0, &T::synccmd_lightsheet_internal, 0 },
	{ 12, SRC_EXTERNAL, MODE_START, 0, &T::synccmd_dualbeam_extstart, CHOICE_DUAL },
	{ 12, SRC_EXTERNAL, MODE_START, 0, &T::synccmd_lightsheet_extstart, 0 },
	{ 12, SRC_EXTERNAL, 0, ACT_EDGE, &T::synccmd_dualbeam_extedge, CHOICE_DUAL | CHOICE_DELAY },
	{ 12, SRC_EXTERNAL, 0, ACT_EDGE, &T::synccmd_lightsheet_extedge, CHOICE_DELAY },
	{ 12, SRC_EXTERNAL, 0, ACT_LEVEL, &T::synccmd_dualbeam_extlevel, CHOICE_DUAL | CHOICE_DELAY },
	{ 12, SRC_EXTERNAL, 0, ACT_LEVEL, &T::synccmd_lightsheet_extlevel, CHOICE_DELAY },
	{ 12, SRC_EXTERNAL, 0, 0, nullptr, 0 },
	{ 12, SRC_SOFTWARE, MODE_START, 0, &T::synccmd_dualbeam_softstart, CHOICE_DUAL },
	{ 12, SRC_SOFTWARE, MODE_START, 0, &T::synccmd_lightsheet_softstart, 0 },
	{ 12, SRC_SOFTWARE, 0, 0, &T::synccmd_dualbeam_softedge, CHOICE_DUAL },
	{ 12, SRC_SOFTWARE, 0, 0, &T::synccmd_lightsheet_softedge, 0 },
	{ 12, SRC_MASTERPULSE, 0, 0, &T::synccmd_lightsheet_masterpulse_edge, 0 },
	{ 14, SRC_INTERNAL, 0, 0, &T::synccmd_splitview_internal, 0 },
	{ 14, SRC_EXTERNAL, MODE_START, 0, &T::synccmd_splitview_extstart, CHOICE_DELAY },
	{ 14, SRC_EXTERNAL, MODE_SHIFTROI, 0, &T::synccmd_shiftroi_extburst, CHOICE_DELAY },
	{ 14, SRC_EXTERNAL, 0, ACT_LEVEL, &T::synccmd_splitview_extlevel, CHOICE_DELAY },
	{ 14, SRC_EXTERNAL, 0, ACT_SYNCREADOUT, &T::synccmd_splitview_extpulse, CHOICE_TIMES | CHOICE_DELAY },
	{ 14, SRC_EXTERNAL, 0, ACT_EDGE, &T::synccmd_splitview_extedge, CHOICE_DELAY },
	{ 14, SRC_EXTERNAL, 0, 0, nullptr, 0 },
	{ 14, SRC_SOFTWARE, MODE_START, 0, &T::synccmd_splitview_softstart, 0 },
	{ 14, SRC_SOFTWARE, MODE_SHIFTROI, 0, &T::synccmd_shiftroi_softburst, 0 },
	{ 14, SRC_SOFTWARE, 0, 0, &T::synccmd_splitview_softedge, 0 },
	{ 14, SRC_MASTERPULSE, 0, ACT_SYNCREADOUT, &T::synccmd_splitview_masterpulse_pulse, 0 },
	{ 14, SRC_MASTERPULSE, 0, 0, &T::synccmd_splitview_masterpulse_edge, 0 },
	{ 16, SRC_INTERNAL, 0, 0, &T::synccmd_dualbeam_internal, 0 },
	{ 16, SRC_EXTERNAL, MODE_START, 0, &T::synccmd_dualbeam_extstart, 0 },
	{ 16, SRC_EXTERNAL, 0, ACT_EDGE, &T::synccmd_dualbeam_extedge, CHOICE_DELAY },
	{ 16, SRC_EXTERNAL, 0, ACT_LEVEL, &T::synccmd_dualbeam_extlevel, CHOICE_DELAY },
	{ 16, SRC_EXTERNAL, 0, 0, nullptr, 0 },
	{ 16, SRC_SOFTWARE, MODE_START, 0, &T::synccmd_dualbeam_softstart, 0 },
	{ 16, SRC_SOFTWARE, 0, 0, &T::synccmd_dualbeam_softedge, 0 },
	{ 16, SRC_MASTERPULSE, 0, 0, &T::synccmd_dualbeam_masterpulse_edge, 0 },
	{ 0, 0, 0, 0, nullptr, 0 },
};

/* AREA, external: the slot by TRIGGER ACTIVE once the mode chose none. */
const SLOTCHOICE areaexternal[] = {
	{ 1, SRC_EXTERNAL, 0, ACT_EDGE, &T::synccmd_extedge, CHOICE_DELAY },
	{ 1, SRC_EXTERNAL, 0, ACT_LEVEL, &T::synccmd_extlevel, CHOICE_DELAY },
	{ 1, SRC_EXTERNAL, 0, ACT_SYNCREADOUT, &T::synccmd_extpulse, CHOICE_TIMES | CHOICE_DELAY },
	{ 1, SRC_EXTERNAL, 0, ACT_POINT, &T::synccmd_extpoint, CHOICE_DELAY },
	{ 0, 0, 0, 0, nullptr, 0 },
};
// clang-format on

bool fits(const SLOTCHOICE &row, int source, int mode, int active)
{
	// A row's source must match exactly unless it is SRC_NOTINTERNAL, while a 0 in mode or active
	// matches anything. A row with mode 0 therefore also catches MODE_START if no earlier row did.
	if (row.source == SRC_NOTINTERNAL ? source == SRC_INTERNAL : row.source != source)
		return false;
	return (row.mode == 0 || row.mode == mode) && (row.active == 0 || row.active == active);
}

} // namespace

int viewtavo::set_propertyvalue_trigger(zelo_property *p, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	// Refused before anything is stored or sent, so the cases below can rely on a value the
	// property offers.
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const int id = p->get_id();
	// These three carry fractions: compared as integers, delays of 0.0102 and 0.0105 would both be
	// 0 and the change would be dropped. The other properties hold whole numbers.
	const bool real = id == ZELO_IDPROP_TRIGGERDELAY || id == ZELO_IDPROP_TRIGGERTHRESHOLD ||
			  id == ZELO_IDPROP_TIMESTAMPTRIGGERTHRESHOLD;
	const double present = p->get_value(0);
	// Setting the present value again succeeds without sending a letter.
	if (real ? present == value : (int)present == (int)value)
		return 1;

	TAVO_COMMAND &t = tavocmd;
	const int negative_only = (m_grabspec.word[3] & GRABSPEC3_NEGATIVE_ONLY) != 0;
	const double source = value_or(work_property(ZELO_IDPROP_TRIGGERSOURCE), 0);
	int r;

	switch (id) {
	case ZELO_IDPROP_TRIGGERPOLARITY:
		// With a negative-only grabber the camera's polarity is the user's only for the external
		// source. Otherwise the value is just stored, and the common tail sends it when the source
		// changes.
		if (!negative_only || source == SRC_EXTERNAL) {
			r = set_propertyvalue_char(p, &t.ATP, value, valuemap_trigger_polarity);
			if (r >= 0 && !negative_only && m_grabber != nullptr)
				m_grabber->set_triggerpolarity(value != 1);
			return r;
		}
		p->set_value(value);
		return 1;
	case ZELO_IDPROP_TRIGGERCONNECTOR: {
		// Connector values 1 to 4 stand at positions 3 to 6 of the letter table. A zero letter
		// there means that the camera has no such connector, and the value is refused.
		const int position = value == 1 ? 3 : value == 2 ? 4 : value == 3 ? 5 : value == 4 ? 6 : -1;
		const char letter = position < 0 ? 0 : t.esc_letters[position];
		if (letter == 0)
			return ZELOERR_INVALIDVALUE;
		// ESC carries the connector unless the pulse generator occupies it; then PSC does. The
		// letter is remembered apart for external and software, so each source can return to its
		// own. Internal shares the external one.
		if (source != SRC_MASTERPULSE) {
			if (_submit_char(&t.ESC, letter, 0) < 0)
				return ZELOERR_INVALIDVALUE;
			if (source == SRC_INTERNAL || source == SRC_EXTERNAL)
				t.esc_external_letter = letter;
			else if (source == SRC_SOFTWARE)
				t.esc_software_letter = letter;
		} else {
			if (_submit_char(&t.PSC, letter, 0) < 0)
				return ZELOERR_INVALIDVALUE;
			if (value_or(work_property(ZELO_IDPROP_MASTERPULSETRIGGERSOURCE), 0) == 2)
				t.esc_software_letter = letter;
			else
				t.esc_external_letter = letter;
		}
		// Stored after the letter was accepted, so a refusal leaves both the property and the
		// remembered letters alone.
		p->set_value(value);
		return 1;
	}
	case ZELO_IDPROP_TRIGGERDELAY:
		// The commands are tried in the same order as in update_properties_trigger, so the delay
		// goes to the command whose range the property shows.
		if (t.USO.is_settable()) {
			set_multigate_delay(value);
			int uso = 0, usw = 0;
			// The call reports which of its two commands it changed, and each marks the exposure
			// group for its own kind of update.
			submit_multigate_value(uso, usw);
			if (uso)
				m_groupupdate[1] |= TAVOGROUP_EXPOSURE;
			if (usw)
				m_groupupdate[0] |= TAVOGROUP_EXPOSURE;
			break;	// then the combination change
		}
		if (t.OPH.is_supported() && (t.AMD.is_same('L') || t.AMD.is_same('D'))) {
			// With LSM at 'I' (internal) or 'S' (start), or a software source, the light sheet
			// takes no delay. The value is then only stored, and a later combination change sends
			// it.
			if (source != SRC_SOFTWARE && !t.LSM.is_same('I') && !t.LSM.is_same('S')) {
				const double old = present;
				// The new value is stored before the sending and taken back if the camera refuses.
				p->set_value(value);
				r = send_lightsheet_triggerdelay(value);
				if (r < 0) {
					p->set_value(old);
					return r;
				}
				// The camera holds whole lines, so the property takes over what was really set: 25
				// us at 10 us per line shows as 30 us.
				double shown = 0;
				if (get_lightsheet_triggerdelay(shown))
					p->set_value(shown);
				return r;
			}
			p->set_value(value);
			return 1;
		}
		if (t.ATD.is_settable()) {
			if (source != SRC_SOFTWARE)
				return set_propertyvalue_real(p, 0, &t.ATD, value);
			p->set_value(value);
			return 1;
		}
		if (t.ATD_long.is_settable()) {
			if (source != SRC_SOFTWARE) {
				// Rounds to tens of microseconds: 0.000123 s gives 12.3, plus 0.5 and cut to 12,
				// so 120 us. Step 12 below uses the same formula.
				const int us = (int)(value * 100000 + 0.5) * 10;
				r = set_propertyvalue_long(p, 0, &t.ATD_long, us, 1);
				if (r >= 0)
					p->set_value(value);
				return r;
			}
			p->set_value(value);
			return 1;
		}
		return ZELOERR_UNREACH;
	case ZELO_IDPROP_TRIGGERGLOBALEXPOSURE:
	case ZELO_IDPROP_FIRSTTRIGGERBEHAVIOR: {
		const bool global = id == ZELO_IDPROP_TRIGGERGLOBALEXPOSURE;
		r = 1;
		// Without effect the value is only stored; update_properties_trigger sends the letter once
		// the setting takes effect.
		if (p->get_attribute() & ZPROP_ATTR_EFFECTIVE) {
			const char letter = global ? (value == 4 || value == 5 ? 'O' : 'F') : (value == 1 ? 'F' : 'O');
			r = _submit_char(global ? &t.ATG : &t.ATC, letter, 0);
			p->set_value(value);
			// Two cases make the camera expose for at least its default: global exposure value 4,
			// and a first-trigger behaviour other than 1 while AMD is 'S'.
			const bool aet_default = global ? value == 4 : (value != 1 && t.AMD.is_same('S'));
			if (aet_default) {
				/* The camera exposes at least its default. */
				if (t.AET.is_settable() && t.AET.get_valuedefault() > t.AET.get_value())
					_submit_real(&t.AET, t.AET.get_valuedefault());
				m_groupupdate[0] |= TAVOGROUP_EXPOSURE;
				m_groupupdate[1] |= TAVOGROUP_EXPOSURE;
				// Leaves before the user's exposure is set again below, which would undo the value
				// just raised.
				return r;
			}
		} else {
			p->set_value(value);
		}
		// In the other cases the user's last exposure is set once more, so an exposure raised by
		// an earlier choice does not remain.
		zelo_property *exposure = work_property(ZELO_IDPROP_EXPOSURETIME);
		if (readable(exposure))
			on_set_propertyvalue(exposure, ZELO_IDPROP_EXPOSURETIME, exposure->get_userset_lastvalue());
		m_groupupdate[0] |= TAVOGROUP_EXPOSURE;
		m_groupupdate[1] |= TAVOGROUP_EXPOSURE;
		return r;
	}
	case ZELO_IDPROP_TRIGGERENABLEACTIVE:
		if (t.DEM.is_supported()) {
			if (value == 2) {
				r = _submit_char(&t.DEM, 'N', 0);
			} else {
				// The old count is kept because two commands must change together: DEN goes first,
				// and if DEM then refuses 'E', the old DEN is put back.
				const int den = t.DEN.get_value();
				r = 1;
				// Value 4 is DEM 'E' with a count of 0; value 6 takes the burst count, or the
				// present DEN if that property is absent.
				if (value == 4)
					r = _submit_long(&t.DEN, 0);
				else if (value == 6)
					r = _submit_long(&t.DEN, (int)value_or(work_property(ZELO_IDPROP_TRIGGERENABLEBURSTTIMES), den));
				if (r >= 0) {
					r = _submit_char(&t.DEM, 'E', 0);
					if (r < 0)
						_submit_long(&t.DEN, den);
				}
			}
			if (r < 0)
				return r;
		} else if (source != SRC_INTERNAL && t.CSC.is_supported()) {
			// One CSC letter holds two properties: active 2 is 'S', and otherwise the enable
			// source decides, 6 for 'O' and anything else for 'B'. With an internal source nothing
			// is sent, since the tail keeps CSC at 'S'.
			const double enablesource = value_or(work_property(ZELO_IDPROP_TRIGGERENABLESOURCE), 0);
			r = _submit_char(&t.CSC, value == 2 ? 'S' : enablesource == 6 ? 'O' : 'B', 0);
			if (r < 0)
				return r;
		}
		p->set_value(value);
		return 1;
	case ZELO_IDPROP_TRIGGERENABLESOURCE:
		// With the enable active at 2 the letter must stay 'S', so the source is only stored until
		// the active value changes.
		if (source != SRC_INTERNAL && value_or(work_property(ZELO_IDPROP_TRIGGERENABLEACTIVE), 0) != 2 &&
		    t.CSC.is_supported()) {
			r = _submit_char(&t.CSC, value == 6 ? 'O' : 'B', 0);
			if (r < 0)
				return r;
		}
		p->set_value(value);
		return 1;
	case ZELO_IDPROP_TRIGGERENABLEPOLARITY:
		// DEP and ACP belong to the two designs of the trigger enable; the refresh fills the
		// property from the same one.
		return set_propertyvalue_char(p, t.DEP.is_supported() ? &t.DEP : &t.ACP, value, valuemap_trigger_polarity);
	case ZELO_IDPROP_TRIGGERENABLEBURSTTIMES:
		// DEN carries the burst count only for active value 6. Sending it under 4 would turn that
		// setting into 6, so it waits in the property until 6 is chosen.
		if (value_or(work_property(ZELO_IDPROP_TRIGGERENABLEACTIVE), 0) == 6) {
			r = _submit_long(&t.DEN, (int)value);
			if (r < 0)
				return r;
		}
		p->set_value(value);
		return 1;
	case ZELO_IDPROP_TRIGGERIMPEDANCE:
		return set_propertyvalue_char(p, &t.ATI, value, valuemap_trigger_impedance);
	case ZELO_IDPROP_TRIGGERTHRESHOLD:
	case ZELO_IDPROP_TIMESTAMPTRIGGERTHRESHOLD: {
		cmd_long &c = id == ZELO_IDPROP_TRIGGERTHRESHOLD ? t.ATT : t.TTT;
		// The command counts thousandths, so 1.2345 becomes 1234, which is then held within the
		// camera's range.
		int count = (int)floor(value * 1000);
		int lo = 0, hi = 0, step = 0;
		if (c.get_support_range(lo, hi, step))
			count = count < lo ? lo : count > hi ? hi : count;
		r = _submit_long(&c, count);
		if (r < 0)
			return r;
		p->set_value(value);
		return 1;
	}
	case ZELO_IDPROP_TIMESTAMPTRIGGERPOLARITY:
		return set_propertyvalue_char(p, &t.TTP, value, valuemap_trigger_polarity);
	case ZELO_IDPROP_TIMESTAMPTRIGGERIMPEDANCE:
		return set_propertyvalue_char(p, &t.TTI, value, valuemap_trigger_impedance);
	case ZELO_IDPROP_SYNCREADOUTSYSTEMBLANK:
		r = _submit_char(&t.ESP, value == 2 ? 'F' : 'N', 0);
		if (r < 0)
			return r;
		p->set_value(value);
		m_groupupdate[0] |= TAVOGROUP_SYNCHRONOUSTIMING;
		m_groupupdate[1] |= TAVOGROUP_SYNCHRONOUSTIMING;
		return 1;
	default:
		break;
	}

	/*
	 * The combination change.
	 */
	int emulation = get_internalemulation_mode();
	if (id == ZELO_IDPROP_INTERNALTRIGGERHANDLING) {
		if (t.internal_emulation_handling)
			emulation = value == 1 || value == 3;
		else if (t.individual_exposure_supported)
			t.individual_exposure_on = value == 7;
	}
	const double previous = present;
	// Stored before the combination is worked out, because source, mode and active are read again
	// from the properties below and one of them may be the one being set.
	p->set_value(value);

	int m = get_sensormode();
	// With this flag an AREA camera is driven by the light-sheet rows of the table, so from here
	// on m may differ from the sensor mode shown to the user.
	if (m == 1 && (t.optflags18 & 0x04))
		m = 12;
	const int s = (int)value_or(work_property(ZELO_IDPROP_TRIGGERSOURCE), SRC_INTERNAL);
	const int mode = (int)value_or(work_property(ZELO_IDPROP_TRIGGERMODE), 1);
	// If the property is missing, active is 0 and fits only the rows that do not ask for an active
	// value.
	const int active = (int)value_or(work_property(ZELO_IDPROP_TRIGGERACTIVE), 0);
	zelo_property *handling = work_property(ZELO_IDPROP_INTERNALTRIGGERHANDLING);
	const double handlingvalue = value_or(handling, 0);
	const int sync = get_syncmode() != 0;
	if (m == 8)
		return ZELOERR_UNREACH;	// MULTI LINE: the value stays stored

	/* Step 4: the slot. */
	const SYNCCMD *slot = nullptr;
	int flags = 0;
	int levelmark = 0;
	bool found = false;
	// True if the camera has the dual-beam letter 'D' and runs at readout speed 2.
	const int dual = t.AMD.is_support('D') && readoutspeed_value == 2;
	for (const SLOTCHOICE *row = slotchoices; row->sensormode != 0 && !found; row++) {
		if (row->sensormode != m || !fits(*row, s, mode, active))
			continue;
		if ((row->flags & CHOICE_ESCTDI) && !t.esc_switched_tdi())
			continue;
		if ((row->flags & CHOICE_DUAL) && !dual)
			continue;
		const SYNCCMD *candidate = row->slot != nullptr ? t.*(row->slot) : nullptr;
		// Without this flag an empty slot ends the search, as it means that the camera lacks the
		// combination. With it a more general row gets its chance: external edge in TDI falls
		// through to tdipulse if tdiedge is empty.
		if ((row->flags & CHOICE_IFFILLED) && candidate == nullptr)
			continue;
		slot = candidate;
		flags = row->flags;
		// Kept apart from slot because a row may deliberately give null. In that case no letter of
		// the combination is sent and only the common tail runs.
		found = true;
	}
	// These are the sensor modes with rows in slotchoices. A mode added to the table must be added
	// here too, or the AREA rules below would replace the slot just found.
	const bool areamode = m != 3 && m != 4 && m != 9 && m != 10 && m != 12 && m != 14 && m != 16;
	if (areamode) {
		if (s == SRC_MASTERPULSE) {
			slot = active == ACT_SYNCREADOUT ? t.synccmd_masterpulse_pulse : t.synccmd_masterpulse_edge;
		} else if (s == SRC_INTERNAL || (s == SRC_SOFTWARE && mode == MODE_START && sync)) {
			// Outside sync mode a true internal trigger is used unless emulation is on, where the
			// host fires software triggers in its place. The level slot is preferred to the edge
			// slot and sets levelmark, which is handed to the grabber in step 16.
			if (!sync) {
				if (emulation && t.synccmd_cmdsoftlevel != nullptr) {
					slot = t.synccmd_cmdsoftlevel;
					levelmark = 1;
				} else if (emulation && t.synccmd_cmdsoftedge != nullptr) {
					slot = t.synccmd_cmdsoftedge;
				} else {
					slot = t.synccmd_internal;
				}
			} else if (t.synccmd_cmdsoftpulse != nullptr && readable(handling) && handlingvalue == 2) {
				slot = t.synccmd_cmdsoftpulse;
			} else if (t.synccmd_cmdsoftedge != nullptr) {
				slot = t.synccmd_cmdsoftedge;
			} else {
				slot = s == SRC_INTERNAL ? t.synccmd_internal : nullptr;
			}
		} else if (s == SRC_SOFTWARE) {
			if (mode == MODE_START) {
				// Handling value 1 prefers the alternative start slot if the camera has one; an
				// external start below does the same.
				slot = handlingvalue == 1 && t.synccmd_softstart_alt != nullptr ? t.synccmd_softstart_alt
												   : t.synccmd_softstart;
			} else if (t.reread_trigger_interval()) {
				// The pulse slot comes before the level slot asked for by the registry setting,
				// and edge is the rest.
				slot = t.synccmd_softpulse;
			} else if (regparam->enable_softwaretrigger_by_level && t.synccmd_softlevel != nullptr) {
				slot = t.synccmd_softlevel;
				levelmark = 1;
			} else {
				slot = t.synccmd_softedge;
			}
		} else if (s == SRC_EXTERNAL) {
			// External triggers take a delay unless the row chosen further down says otherwise.
			flags = CHOICE_DELAY;
			bool chosen = false;
			if (mode == MODE_PIV) {
				if (t.synccmd_extpivpulse != nullptr) {
					// The pulse slot is preferred; either way the PIV choice is final, even if the
					// slot is empty.
					slot = t.synccmd_extpivpulse;
					m_groupupdate[1] |= TAVOGROUP_TRIGGER;
				} else {
					slot = t.synccmd_extpivedge;
				}
				chosen = true;
			} else if (mode == MODE_START) {
				slot = handlingvalue == 1 && t.synccmd_extstart_alt != nullptr ? t.synccmd_extstart_alt
												  : t.synccmd_extstart;
				// An empty start slot is not final: the selection goes on by TRIGGER ACTIVE as for
				// a normal trigger.
				chosen = slot != nullptr;
			} else if (mode == MODE_MULTIGATE) {
				slot = t.synccmd_extmultigate;
				flags |= CHOICE_TIMES;
				chosen = true;
			}
			if (!chosen) {
				slot = nullptr;
				// This scheme takes the edge slot whatever TRIGGER ACTIVE says.
				if (t.triggerscheme == 11) {
					slot = t.synccmd_extedge;
				} else {
					for (const SLOTCHOICE *row = areaexternal; row->sensormode != 0; row++)
						if (row->active == active) {
							slot = t.*(row->slot);
							// The flags are replaced and not added to, so TRIGGER TIMES goes out
							// only for the sync-readout row.
							flags = row->flags;
							break;
						}
				}
			}
		}
	}

	// Read once before any letter goes out, so all decisions below and the wait at the end rest on
	// the same state.
	const int capturing = t.is_capturing();
	int refusal = 0;	// the first refused send of steps 6 to 10
	if (slot != nullptr) {
		if (flags & CHOICE_SLITSMD)
			_submit_char(&t.SMD, 'B', 0);
		/* Step 5: the connector. */
		char c = 0;
		const char mp = get_esc_letter(2);
		// Some slots demand the pulse generator's connector themselves. An internal trigger needs
		// a connector only where the host does the triggering: under emulation, in sync mode or
		// with the switched TDI. Otherwise c stays 0 and ESC is not sent.
		if (slot->source == 3)
			c = mp;
		else if (s == SRC_INTERNAL)
			c = ((m == 4 ? t.esc_switched_tdi() : emulation) || sync) ? get_esc_letter(0) : 0;
		else if (s == SRC_SOFTWARE)
			c = get_esc_letter(0);
		else if (s == SRC_EXTERNAL)
			c = get_esc_letter(1);
		else
			c = mp;
		// A letter of 0 means that the slot has nothing to say about this command. After the first
		// refusal every further call does nothing, so the camera gets no more of a combination it
		// has rejected, and the first error is the one reported.
		auto send = [&](cmd_char &cmd, char letter, int force) {
			if (refusal != 0 || letter == 0)
				return;
			const int rr = _submit_char(&cmd, letter, force);
			if (rr < 0)
				refusal = rr;
		};
		/* Step 6: the pulse generator. */
		bool pgo_stopped = false;
		// mp is 0 on a camera without that connector, so the test for 0 keeps an unset c from
		// matching it.
		if (c != 0 && c == mp) {
			// A running generator is stopped while its settings change and started again after the
			// last of them.
			if (capturing && t.PGO.is_same('O')) {
				send(t.PGO, 'F', 0);
				pgo_stopped = true;
			}
			if (s == SRC_MASTERPULSE) {
				const double pmode = value_or(work_property(ZELO_IDPROP_MASTERPULSEMODE), 1);
				// Master pulse mode 1 is 'N', 2 is the start letter 'S' and 3 the burst letter
				// 'B'. The burst count below is sent in any mode.
				send(t.PMD, pmode == 2 ? 'S' : pmode == 3 ? 'B' : 'N', 0);
				zelo_property *mps = work_property(ZELO_IDPROP_MASTERPULSETRIGGERSOURCE);
				if (readable(mps))
					send(t.PSC, mps->get_value(0) == 2 ? get_esc_letter(0) : get_esc_letter(1), 0);
				const double interval = value_or(work_property(ZELO_IDPROP_MASTERPULSEINTERVAL), 0);
				if (refusal == 0 && interval > 0) {
					const int rr = submit_pulsegenerator_interval(interval);
					if (rr < 0)
						refusal = rr;
				}
				zelo_property *burst = work_property(ZELO_IDPROP_MASTERPULSEBURSTTIMES);
				if (refusal == 0 && readable(burst)) {
					const int rr = _submit_long(&t.PGN, (int)burst->get_value(0));
					if (rr < 0)
						refusal = rr;
				}
			} else if (s == SRC_INTERNAL) {
				// For an internal trigger the generator runs on its own, without an input.
				send(t.PMD, 'N', 0);
			} else {
				// Here the generator stands between an external or software trigger and the
				// sensor. It waits for the connector of that source, and pulse_generator_routed
				// keeps inquire_propertyvalue_trigger from taking this state for a fall-back to
				// internal.
				send(t.PMD, 'S', 0);
				t.pulse_generator_routed = 1;
				send(t.PSC, s == SRC_SOFTWARE ? get_esc_letter(0) : get_esc_letter(1), 0);
			}
		} else if (t.PGO.is_supported() && t.PGO.is_same('O')) {
			// The new combination no longer uses the generator, so it must not go on pulsing.
			send(t.PGO, 'F', 0);
		}
		/* Step 7: leaving the running TDI pulse combination. */
		const bool flush = t.tdi_exit_trigger_flush() && t.AMD.get_cameravalue() == 'T' &&
				   t.TMD.get_cameravalue() == 'E';
		// The camera's own letter is saved before ESC goes to 'I' for the flush. It is the one to
		// restore when the new combination names no connector.
		const char esc_before = t.ESC.get_cameravalue();
		const bool act_idle = flush && t.ACT.is_same('I');
		const char c_restore = c;
		if (flush) {
			// ACT is moved off 'I' only for the flush and put back after it.
			if (act_idle)
				send(t.ACT, 'S', 0);
			c = 'I';
		}
		/* Step 8: the letters. */
		const char *L = slot->letters;	// AMD, EMD, TMD, LSM, WMD
		// On this model IPR has to change together with the trigger: it leaves 'I' for a start or
		// edge combination and returns to it for 'N'.
		if (t.cameramodel == 97) {
			zelo_property *subarray = work_property(ZELO_IDPROP_SUBARRAYMODE);
			if (t.IPR.is_same('I') && (L[0] == 'S' || L[0] == 'E')) {
				send(t.IPR, 'F', 0);
				// The subarray, subtraction and shading correction the user had chosen are
				// switched on again once IPR has left 'I'.
				if (refusal == 0 && value_or(subarray, 1) == 2) {
					if (is_enable_camerasubarray() && t.SPX.get_value() != 1) {
						const int rr = _submit_long(&t.SPX, 1);
						if (rr < 0)
							refusal = rr;
					}
					const char smd = t.is_subarray_available() ? 'A' : 'N';
					if (refusal == 0 && !t.SMD.is_same(smd))
						_stack_char(&t.SMD, smd);
				}
				zelo_property *subtract = work_property(ZELO_IDPROP_SUBTRACT);
				zelo_property *shading = work_property(ZELO_IDPROP_SHADINGCORRECTION);
				if (subtract != nullptr && subtract->get_userset_lastvalue() == 2)
					send(t.BGC, 'O', 0);
				if (shading != nullptr && shading->get_userset_lastvalue() == 2)
					send(t.SHC, 'O', 0);
			} else if (t.IPR.is_same('F') && L[0] == 'N') {
				zelo_property *imageop = work_property(ZELO_IDPROP_IMAGEOPMODE);
				// The way back is taken only if the user last chose image operation mode 6 and
				// binning is 1. Subarray, subtraction, shading and ACN are switched off first, and
				// IPR changes last.
				if (imageop != nullptr && imageop->get_userset_lastvalue() == 6 &&
				    value_or(work_property(ZELO_IDPROP_BINNING), 1) == 1) {
					send(t.SMD, 'N', 0);
					send(t.BGC, 'F', 0);
					send(t.SHC, 'F', 0);
					if (refusal == 0) {
						const int rr = _submit_long(&t.ACN, 0);
						if (rr < 0)
							refusal = rr;
					}
					send(t.AMD, 'N', 0);
					send(t.IPR, 'I', 0);
				}
			}
		}
		// For an external start on such a camera AMD is not sent with the other letters but
		// stacked in step 10, when the rest of the combination is in place.
		const bool defer_amd = t.amd_start_deferred && s == SRC_EXTERNAL && mode == MODE_START;
		// Two orders exist: cameras with amd_first get the main mode before its details, the
		// others get the details first and switch over with AMD last.
		if (t.amd_first) {
			send(t.ESC, c, 0);
			if (!defer_amd)
				send(t.AMD, L[0], 0);
			send(t.EMD, L[1], 0);
			send(t.TMD, L[2], 0);
			send(t.LSM, L[3], 0);
			send(t.WMD, L[4], 0);
		} else if (t.triggerscheme == 8) {
			// This scheme sends EMD and AMD only. Outside a capture they are stacked, during one
			// they are sent directly.
			if (!capturing) {
				if (L[1] != 0)
					_stack_char(&t.EMD, L[1]);
				if (L[0] != 0)
					_stack_char(&t.AMD, L[0]);
			} else {
				send(t.EMD, L[1], 0);
				send(t.AMD, L[0], 0);
			}
		} else {
			send(t.ESC, c, 0);
			send(t.EMD, L[1], 0);
			send(t.TMD, L[2], 0);
			send(t.LSM, L[3], 0);
			send(t.WMD, L[4], 0);
			if (!defer_amd)
				send(t.AMD, L[0], 0);
		}
		/* Step 9: two grabber triggers empty the TDI pipeline, then the
		 * connector comes back. */
		if (flush) {
			// The grabber fires negative pulses, so a different ATP is set to 'N' for the flush
			// and put back afterwards.
			char atp = 0;
			if (negative_only && !t.ATP.is_same('N')) {
				atp = t.ATP.get_value();
				_submit_char(&t.ATP, 'N', 0);
			}
			// The pause after each trigger gives the camera time to take it before the next letter
			// or trigger arrives.
			for (int i = 0; i < 2 && m_grabber != nullptr; i++) {
				m_grabber->firetrigger(0x8000001);
				t.clocksource->sleep(100);
			}
			if (atp != 0)
				_submit_char(&t.ATP, atp, 0);
			// Sent directly and not through the lambda: after a refusal the lambda would do
			// nothing, and the connector would stay at 'I'.
			_submit_char(&t.ESC, c_restore != 0 ? c_restore : esc_before, 0);
			if (L[2] == 'S')
				_submit_char(&t.TMD, 'S', 1);
			if (act_idle)
				_submit_char(&t.ACT, 'I', 0);
		}
		/* Step 10. */
		if (defer_amd && L[0] != 0)
			_stack_char(&t.AMD, L[0]);

		// Count, delay and pulse pacing belong to the new combination, so they are left alone if a
		// letter of it was refused.
		if (refusal == 0) {
			/* Step 11: the trigger count. */
			cmd_long *times = nullptr;
			// The same choice of counter as in update_properties_trigger.
			if (t.ATN.is_settable())
				times = t.TDN.is_settable() && m != 1 ? &t.TDN : &t.ATN;
			else if (t.MGS.is_settable())
				times = &t.MGS;
			else if (t.TDN.is_settable())
				times = &t.TDN;
			zelo_property *timesprop = work_property(ZELO_IDPROP_TRIGGERTIMES);
			if (times != nullptr) {
				// A slot that does not count gets 1: with TRIGGER TIMES at 5, an edge trigger
				// sends 1 and the property keeps 5 for the next pulse combination.
				const int n = (flags & CHOICE_TIMES) ? (int)value_or(timesprop, 1) : 1;
				_submit_long(times, n);
				if (timesprop != nullptr)
					timesprop->set_effective((flags & CHOICE_TIMES) != 0);
			}
			/* Step 12: the delay. */
			zelo_property *delayprop = work_property(ZELO_IDPROP_TRIGGERDELAY);
			// A combination without a delay sends 0, so the value of an earlier one does not
			// linger in the camera; the property itself is not changed.
			const double delay = (flags & CHOICE_DELAY) ? value_or(delayprop, 0) : 0;
			// Stays true only if one of the three delay commands exists. Otherwise, as on a camera
			// with USO alone, the property's effect is left for the refresh to decide.
			bool delaycmd = true;
			if (t.OPH.is_settable() && (t.AMD.is_same('L') || t.AMD.is_same('D')))
				send_lightsheet_triggerdelay(delay);
			else if (t.ATD.is_settable())
				_submit_real(&t.ATD, delay);
			else if (t.ATD_long.is_settable())
				_submit_long(&t.ATD_long, (int)(delay * 100000 + 0.5) * 10);
			else
				delaycmd = false;
			if (delaycmd && delayprop != nullptr)
				delayprop->set_effective((flags & CHOICE_DELAY) != 0);
			/* Step 13. */
			if (id == ZELO_IDPROP_INTERNALTRIGGERHANDLING && t.internal_emulation_handling)
				set_internalemulation_mode(emulation);
			/* Step 14: the pulse generator paces the other sources. */
			if (c == mp && c != 0 && s != SRC_MASTERPULSE) {
				// A generator that only passes on another source's triggers runs at the shortest
				// interval the camera allows in the combination just set.
				double interval = 0;
				if (t.get_minimum_trigger_interval(interval))
					submit_pulsegenerator_interval(interval);
			}
			/* Steps 15 and 16. */
			if (pgo_stopped)
				_submit_char(&t.PGO, 'O', 0);
			t.set_grabber_pulse_exposure(levelmark);
		}
	}

	/*
	 * The common tail.
	 */
	zelo_property *polarity = work_property(ZELO_IDPROP_TRIGGERPOLARITY);
	// The tail runs even without a slot. Software triggers come from the grabber as negative
	// pulses, so they force 'N'; the other sources get the user's last polarity, and the grabber
	// is told the same.
	if (negative_only && readable(polarity)) {
		const char atp = s == SRC_SOFTWARE ? 'N' : polarity->get_userset_lastvalue() == 2 ? 'P' : 'N';
		if (_submit_char(&t.ATP, atp, 0) >= 0 && m_grabber != nullptr)
			m_grabber->set_triggerpolarity(s == SRC_SOFTWARE ? 0 : polarity->get_userset_lastvalue() != 1);
	}
	if (t.CSC.is_supported()) {
		zelo_property *ea = work_property(ZELO_IDPROP_TRIGGERENABLEACTIVE);
		zelo_property *es = work_property(ZELO_IDPROP_TRIGGERENABLESOURCE);
		// For an internal source the enable is put to 'S', while the user's choice survives in the
		// last values that update_properties_trigger shows.
		char csc;
		if (s == SRC_INTERNAL || (ea != nullptr && ea->get_userset_lastvalue() == 2))
			csc = 'S';
		else
			csc = es != nullptr && es->get_userset_lastvalue() == 5 ? 'B' : 'O';
		_submit_char(&t.CSC, csc, 0);
	}
	// Must come before the refresh on the next line, which asks the command object whether the
	// trigger is internal.
	t.set_triggersource(s == SRC_SOFTWARE ? 4 : s == SRC_MASTERPULSE ? 5 : s == SRC_EXTERNAL ? 3 : sync ? 2 : 1);
	update_properties_trigger(t, 1, 1);
	// Split view has an exposure for each half, sent again here because the range may differ in
	// the new combination.
	if (m == 14) {
		double lo = 0, hi = 0, step = 0;
		if (t.get_exposuretime_range(lo, hi, step)) {
			auto clamp = [&](double v) { return v < lo ? lo : v > hi ? hi : v; };
			zelo_property *exposure = work_property(ZELO_IDPROP_EXPOSURETIME);
			// Both halves share the main exposure unless handling is 7; then views 2 and 3 supply
			// their own.
			double top = exposure != nullptr ? exposure->get_userset_lastvalue() : lo, bottom = top;
			if (handlingvalue == 7) {
				zelo_property *v1 = get_viewcopy(ZELO_IDPROP_EXPOSURETIME, 2);
				zelo_property *v2 = get_viewcopy(ZELO_IDPROP_EXPOSURETIME, 3);
				if (v1 != nullptr)
					top = v1->get_userset_lastvalue();
				if (v2 != nullptr)
					bottom = v2->get_userset_lastvalue();
			}
			// Some cameras number the halves the other way round, so the values are exchanged just
			// before they are sent.
			if (t.expo.wet_halves_swapped) {
				const double x = top;
				top = bottom;
				bottom = x;
			}
			// The bottom half follows only if the camera took the top one.
			if (t.WET_T.is_settable() && _submit_real(&t.WET_T, clamp(top)) >= 0 && t.WET_B.is_settable())
				_submit_real(&t.WET_B, clamp(bottom));
		}
	} else if (t.cameramodel == 97) {
		// The same two cases in which the ATG and ATC setter keeps the exposure at the camera's
		// default or above. In any other combination the user's last exposure is set again.
		if ((t.ATG.is_supported() || t.ATC.is_supported()) &&
		    ((t.ATC.is_same('O') && t.AMD.is_same('S')) ||
		     (t.ATG.is_same('O') && t.expo.globalexposure_kind == 1 && t.AMD.is_same('E') &&
		      (t.EMD.is_same('E') || t.EMD.is_same('L'))))) {
			if (t.AET.is_settable() && t.AET.get_valuedefault() > t.AET.get_value())
				_submit_real(&t.AET, t.AET.get_valuedefault());
		} else {
			zelo_property *exposure = work_property(ZELO_IDPROP_EXPOSURETIME);
			if (readable(exposure))
				on_set_propertyvalue(exposure, ZELO_IDPROP_EXPOSURETIME, exposure->get_userset_lastvalue());
		}
	}
	// Tells inquire_propertyvalue_trigger that a software start is in force, so that it does not
	// read AMD 'N' as the end of one.
	if (t.softstart_fallback)
		t.softstart_active = mode == MODE_START && s == SRC_SOFTWARE;
	update_inhibit_properties_alu();
	update_triggersource_volatile();
	if (id == ZELO_IDPROP_TRIGGERSOURCE && get_internalemulation_mode()) {
		if (s == SRC_INTERNAL) {
			// The flag is set before the first trigger is fired, so whatever handles that frame
			// already finds automatic firing on.
			m_cap.flags.fetch_or(TAVOCAP_AUTOFIRE);
			// Under emulation the camera waits for triggers, so the host has to give the first
			// one.
			firetrigger(1, 0);
		} else if (m_cap.flags.fetch_and(~(uint32_t)TAVOCAP_AUTOFIRE) & TAVOCAP_AUTOFIRE) {
			if (m_callback != nullptr)
				m_callback->do_callback(9);
		}
	}
	int result = 1;
	if (t.nmd_resend_on_internal() && t.is_triggersource_internal()) {
		// The letter is unchanged, so it has to be forced out again. A refusal here is returned,
		// but the property keeps its new value because the combination itself stands.
		const int rr = _submit_char(&t.NMD, t.NMD.get_value(), 1);
		if (rr < 0)
			result = rr;
	}
	if (negative_only && t.softstart_on_internal())
		_submit_char(&t.ATP, s == SRC_EXTERNAL && value_or(polarity, 1) == 2 ? 'P' : 'N', 0);
	// Other groups depend on the combination, so their values and capabilities are marked for
	// refresh here and not updated one by one.
	m_groupupdate[1] |= GROUPS_AFTER_TRIGGER;
	m_groupupdate[0] |= GROUPS_AFTER_TRIGGER | TAVOGROUP_SYNCHRONOUSTIMING;
	if (t.alu_type != 0) {
		m_groupupdate[0] |= TAVOGROUP_ALU;
		m_groupupdate[1] |= TAVOGROUP_ALU;
	}
	// A capture in progress goes on with the new combination, so the call returns only after
	// waiting for the camera to be ready for triggers.
	if (capturing)
		t.wait_triggerready();
	if (refusal != 0) {
		/* A refused letter: the camera keeps its combination, the
		 * property its previous value. */
		p->set_value(previous);
		return refusal;
	}
	return result;
}
