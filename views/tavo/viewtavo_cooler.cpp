/*
 * The TAVO view's sensor cooler (temperatures, target, status, switch and
 * fan), mechanical shutter (ASH or ACT, mirror baffle) and EM-gain warning
 * (status, level, alarm, protection, answered by the view itself under the
 * LUVARI v2 emulation) groups.
 */
#include "viewtavo.h"

#include <algorithm>
#include <vector>

#include "property.h"
#include "tavoproperty.h"
#include "valuetable.h"
#include "zeloapi4.h"
#include "zeloerr.h"

using namespace tavoproperty;

namespace {

enum {
	ATTR_READ = 0x10000,
	ATTR_READWRITE = 0x30000,
	ATTR_READ_CHANGING = 0x90000,
	ATTR_TARGET_WRITABLE = 0x800000,
	CAPTURE_LUVARI_V2 = 0x4,	// capture_flags: the view answers the EM-gain warning itself
	MODELFLAG_EMGAINWARNING = 0x1,	// model_flags2: the model has the EM-gain warning group
	FAMILY_ASH = 10,
	// A shown value only: it appears as the target while CSW reads 'M' on cooler kinds with target
	// 2 and is not sent from there.
	TARGET_MAXCOOLING = -100,
};

/* A cooler status letter as a mode and as the value shown. */
const struct {
	char letter;
	// The two differ where a letter has a mode of its own in the list but is shown as NONE: 'W'
	// adds mode 5 to the list yet shows 0, and 'E' adds -1 and shows 0.
	int mode, shown;
} cooler_status[] = {
	{ 'F', 1, 1 }, { 'P', 3, 3 }, { 'R', 2, 2 }, { 'W', 5, 0 }, { 'E', -1, 0 },
};

// A letter missing from the table also shows 0, the same as 'W' and 'E'.
int status_shown(char letter)
{
	for (const auto &row : cooler_status)
		if (row.letter == letter)
			return row.shown;
	return 0;
}

// Takes the list by value since it sorts it and drops repeats: 3, 1, 2, 2 is offered as 1, 2, 3.
// Callers may therefore collect modes in whatever order suits them.
void offer(zelo_property *p, std::vector<int> modes)
{
	std::sort(modes.begin(), modes.end());
	modes.erase(std::unique(modes.begin(), modes.end()), modes.end());
	p->support_modearray(modes.data(), (int)modes.size());
}

// Accepts a null property, and leaves the shown value alone when the map has no entry for the
// letter.
void show_mapped(zelo_property *p, const VALUEMAP *map, char letter, int force)
{
	double v;
	if (p != nullptr && valuemap_lookup(map, letter, v))
		p->set_value(v, 0, force);
}

/* Which switch and fan a cooler kind has. */
struct COOLERKIND {
	// Matched against cooler_scheme by coolerkind.
	int kind;
	const VALUEMAP *switchmap;	// null: no switch
	bool fan;
	int target;			// while CSW reads 'M': 1 TST's minimum, 2 -100 (else its default)
};

// Each kind appears once, so the order of the rows does not matter. Kind 1 has a fan and no
// switch; kind 5 is the one whose switch uses the general on/off map.
const COOLERKIND coolerkinds[] = {
	{ 1, nullptr, true, 0 },
	{ 3, valuemap_sensorcooler_wo_tst, false, 1 },
	{ 4, valuemap_sensorcooler_wo_tst, false, 1 },
	{ 8, valuemap_sensorcooler_wo_tst, false, 1 },
	{ 5, valuemap_general_mode, false, 0 },
	{ 6, valuemap_sensorcooler_wo_tst, true, 2 },
	{ 9, valuemap_sensorcooler_wo_tst, true, 2 },
	{ 7, valuemap_sensorcooler_wo_tst, false, 2 },
};

// Null for a kind without a row. Callers must test for it before they look at the switch or the
// fan.
const COOLERKIND *coolerkind(int kind)
{
	for (const COOLERKIND &row : coolerkinds)
		if (row.kind == kind)
			return &row;
	return nullptr;
}

} // namespace

/*
 * Sensor cooler.
 */

int viewtavo::update_properties_sensorcooler(const TAVO_COMMAND &, int values, int capabilities)
{
	// The temperatures, target and status depend only on which commands the camera has; the
	// switch, the fan and the target's special values depend on the cooler kind and come after.
	// The flags come as values, then capabilities.
	TAVO_COMMAND &t = tavocmd;
	zelo_property *temperature = work_property(ZELO_IDPROP_SENSORTEMPERATURE);
	zelo_property *target = work_property(ZELO_IDPROP_SENSORTEMPERATURETARGET);
	zelo_property *status = work_property(ZELO_IDPROP_SENSORCOOLERSTATUS);
	zelo_property *tstatus = work_property(ZELO_IDPROP_SENSORTEMPERATURESTATUS);
	zelo_property *cooler = work_property(ZELO_IDPROP_SENSORCOOLER);
	zelo_property *fan = work_property(ZELO_IDPROP_SENSORCOOLERFAN);

	// TMP is preferred and TMH steps in where TMP cannot be read.
	// inquire_propertyvalue_sensorcooler makes the same choice, and the two must stay alike or the
	// shown temperature would switch between sources.
	cmd_real *tmp = t.TMP.is_readable() ? &t.TMP : t.TMH.is_readable() ? &t.TMH : nullptr;
	if (tmp != nullptr && temperature != nullptr) {
		if (capabilities) {
			translate_attributes(temperature, tmp);
			translate_support_values(temperature, tmp);
		}
		if (values)
			temperature->set_value(tmp->get_value(), 0, 1);
	}
	if (t.TST.is_readable() && target != nullptr) {
		if (capabilities) {
			translate_attributes(target, &t.TST);
			translate_support_values(target, &t.TST);
			// Tested after the translation because that sets the attributes from which writable is
			// decided.
			if (writable(target))
				target->add_attribute(ATTR_TARGET_WRITABLE);
		}
		if (values)
			target->set_value(t.TST.get_value(), 0, 1);
	}
	if (t.CSS.is_readable() && status != nullptr) {
		if (capabilities) {
			translate_attributes(status, &t.CSS);
			// A letter shown as NONE stays NONE where the camera's
			// letters offer no such mode.
			status->set_value_notclipped();
			// Only letters the camera supports add a mode: with 'F', 'P' and 'R' the modes 1, 3
			// and 2 are collected and offered as 1, 2, 3.
			std::vector<int> modes;
			for (const auto &row : cooler_status)
				if (t.CSS.is_support(row.letter))
					modes.push_back(row.mode);
			offer(status, modes);
		}
		if (values)
			status->set_value(status_shown(t.CSS.get_value()), 0, 1);
	}
	if (t.WPT.is_supported() && tstatus != nullptr) {
		if (capabilities) {
			tstatus->set_attribute(ATTR_READ_CHANGING);
			offer(tstatus, { 0, 1 });
		}
		// Two states only: 1 while WPT reads 'W', 0 for any other letter.
		if (values)
			tstatus->set_value(t.WPT.get_value() == 'W' ? 1 : 0, 0, 1);
	}

	// An unknown cooler kind ends the update here, with the temperatures and status above already
	// done.
	const COOLERKIND *kind = coolerkind(t.cooler_scheme);
	if (kind == nullptr)
		return 1;
	if (kind->switchmap != nullptr && cooler != nullptr) {
		if (capabilities) {
			translate_attributes(cooler, &t.CSW);
			translate_support_values(cooler, &t.CSW, kind->switchmap);
		}
		if (values)
			show_mapped(cooler, kind->switchmap, t.CSW.get_value(), 0);
	}
	// Must follow the plain TST value written above, because it replaces it. While the switch
	// reads 'M' the target shows what the cooler is driving at instead of the set temperature.
	if (values && target != nullptr) {
		const bool max = t.CSW.get_value() == 'M';
		if (kind->target == 1 && t.CSW.is_support('M') && t.TST.is_readable()) {
			int32_t lo = 0, hi = 0, step = 0;
			t.TST.get_support_range(lo, hi, step);
			// With a TST range of -60 to 20, 'M' shows -60, and any other letter shows the TST
			// value.
			target->set_value(max ? lo : t.TST.get_value(), 0, 1);
		} else if (kind->target == 2) {
			// These kinds show the fixed -100 under 'M' and otherwise the default of TST, not its
			// current value.
			target->set_value(max ? TARGET_MAXCOOLING : t.TST.get_valuedefault(), 0, 1);
		}
	}
	if (kind->fan && fan != nullptr) {
		if (capabilities) {
			translate_attributes(fan, &t.FAN);
			translate_support_values(fan, &t.FAN, valuemap_general_mode);
		}
		if (values)
			show_mapped(fan, valuemap_general_mode, t.FAN.get_value(), 0);
	}
	return 1;
}

// Sends first and stores the value in the property only when the command was accepted, so a
// refused value is never shown. The status and temperature readings have no case here and are
// turned down.
int viewtavo::set_propertyvalue_sensorcooler(zelo_property *p, double v)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(v))
		return ZELOERR_INVALIDPARAM;
	TAVO_COMMAND &t = tavocmd;
	const COOLERKIND *kind = coolerkind(t.cooler_scheme);
	int r;
	switch (p->get_id()) {
	case ZELO_IDPROP_SENSORTEMPERATURETARGET:
		r = set_propertyvalue_long(p, 0, &t.TST, v, 1);
		break;
	case ZELO_IDPROP_SENSORCOOLER:
		// Kinds 3 to 9 are the rows of coolerkinds that have a switch; kind 1 has a fan alone.
		if (t.cooler_scheme < 3 || t.cooler_scheme > 9)
			return ZELOERR_UNREACH;
		r = set_propertyvalue_char(p, &t.CSW, v, valuemap_sensorcooler_wo_tst);
		break;
	case ZELO_IDPROP_SENSORCOOLERFAN:
		// Not each kind has a fan, so the row decides; an unlisted kind is refused as well.
		if (kind == nullptr || !kind->fan)
			return ZELOERR_UNREACH;
		r = set_propertyvalue_char(p, &t.FAN, v, valuemap_general_mode);
		break;
	default:
		return ZELOERR_UNREACH;
	}
	if (r < 0)
		return r;
	p->set_value(v);
	return 1;
}

// Reads the camera anew for the three values that change by themselves: status, temperature and
// temperature status. The settings (target, switch, fan) are not inquired and return
// ZELOERR_NOTSUPPORT.
int viewtavo::inquire_propertyvalue_sensorcooler(zelo_property *p)
{
	TAVO_COMMAND &t = tavocmd;
	VIEWERR err = 1;
	switch (p->get_id()) {
	case ZELO_IDPROP_SENSORCOOLERSTATUS:
		if (!inquire_tavocmd(err, &t.CSS))
			return err;
		p->set_value(status_shown(t.CSS.get_value()), 0, 1);
		return 1;
	case ZELO_IDPROP_SENSORTEMPERATURE: {
		cmd_real *tmp = t.TMP.is_readable() ? &t.TMP : t.TMH.is_readable() ? &t.TMH : nullptr;
		if (tmp == nullptr)
			return ZELOERR_UNREACH;
		if (!inquire_tavocmd(err, tmp))
			return err;
		p->set_value(tmp->get_value(), 0, 1);
		return 1;
	}
	case ZELO_IDPROP_SENSORTEMPERATURESTATUS:
		if (!t.WPT.is_supported())
			return ZELOERR_UNREACH;
		if (!inquire_tavocmd(err, &t.WPT))
			return err;
		p->set_value(t.WPT.get_value() == 'W' ? 1 : 0, 0, 1);
		return 1;
	default:
		return ZELOERR_NOTSUPPORT;
	}
}

// The switch is the first choice and the fan the second. If neither is readable the switch's id is
// still returned, so the caller gets a valid id but must not take it as proof that the property
// exists.
int viewtavo::get_idprop_for_idfeaturemode_temperature()
{
	if (readable(work_property(ZELO_IDPROP_SENSORCOOLER)))
		return ZELO_IDPROP_SENSORCOOLER;
	if (readable(work_property(ZELO_IDPROP_SENSORCOOLERFAN)))
		return ZELO_IDPROP_SENSORCOOLERFAN;
	return ZELO_IDPROP_SENSORCOOLER;
}

/*
 * Mechanical shutter.
 */

int viewtavo::update_properties_mechanicalshutter(const TAVO_COMMAND &, int values, int capabilities)
{
	TAVO_COMMAND &t = tavocmd;
	zelo_property *shutter = work_property(ZELO_IDPROP_MECHANICALSHUTTER);
	zelo_property *baffle = work_property(ZELO_IDPROP_MECHANICALMIRRORBAFFLE);
	// A readable ASH is not enough for the update: outside this family the shutter is shown
	// through ACT instead.
	const bool ash = t.ASH.is_readable() && t.model_family == FAMILY_ASH;

	if (capabilities && shutter != nullptr) {
		if (ash) {
			translate_attributes(shutter, &t.ASH);
			translate_support_values(shutter, &t.ASH, valuemap_mechanicalshutter_ash);
		} else if (t.ACT.is_readable()) {
			// Mode 1 is there without a test; mode 2 needs ACT to support 'D' and mode 3 needs
			// 'O'. A camera with 'O' alone is thus offered 1 and 3.
			std::vector<int> modes = { 1 };
			if (t.ACT.is_support('D'))
				modes.push_back(2);
			if (t.ACT.is_support('O'))
				modes.push_back(3);
			/* With one mode the property keeps the attributes it has. */
			if (modes.size() > 1) {
				shutter->set_attribute(ATTR_READWRITE);
				offer(shutter, modes);
			}
		}
	}
	// The baffle's attributes and range are set once, at open.
	if (capabilities && m_opening && baffle != nullptr && t.BFL.is_supported()) {
		translate_attributes(baffle, &t.BFL);
		translate_support_values(baffle, &t.BFL);
		baffle->set_effective(1);
	}
	// An ASH shutter follows the camera's letter at each update. Under ACT the property starts at
	// mode 1 at open and is then left alone, because ACT also carries the stopped state 'S' and so
	// cannot always tell the user's choice.
	if (values && shutter != nullptr) {
		if (ash)
			show_mapped(shutter, valuemap_mechanicalshutter_ash, t.ASH.get_value(), 0);
		else if (t.ACT.is_readable() && m_opening)
			shutter->set_value(1, 0, 1);
	}
	// Readable only after the block above has set the baffle up, which makes this test stand for
	// BFL support too.
	if (values && readable(baffle))
		baffle->set_value(t.BFL.get_value());
	return 1;
}

// For ACT the property is what remembers the choice, so it is stored even when nothing is sent.
int viewtavo::set_propertyvalue_mechanicalshutter(zelo_property *p, double v)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(v))
		return ZELOERR_INVALIDPARAM;
	TAVO_COMMAND &t = tavocmd;
	switch (p->get_id()) {
	case ZELO_IDPROP_MECHANICALSHUTTER:
		if (t.ASH.is_readable()) {
			/* A refused ASH keeps the shutter as it was. */
			const int r = set_propertyvalue_char(p, &t.ASH, v, valuemap_mechanicalshutter_ash);
			return r < 0 ? r : 1;
		}
		if (t.ACT.is_readable()) {
			/* ACT 'S' stops the camera: the choice waits for the next start. */
			if (t.ACT.get_value() != 'S')
				set_propertyvalue_char(p, &t.ACT, v, valuemap_mechanicalshutter_act);
			p->set_value(v);
			return 1;
		}
		return ZELOERR_NOTSUPPORT;
	case ZELO_IDPROP_MECHANICALMIRRORBAFFLE:
		return set_propertyvalue_long(p, 0, &t.BFL, v, 1);
	default:
		return ZELOERR_NOTSUPPORT;
	}
}

// Shutter and baffle values are not read back on request; the properties hold what the last update
// or set put there.
int viewtavo::inquire_propertyvalue_mechanicalshutter(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

/*
 * EM-gain warning.
 */

int viewtavo::update_properties_emgainwarning(const TAVO_COMMAND &, int values, int capabilities)
{
	// Models without the group return success, so a common update over all groups goes on.
	if (!(model_flags2 & MODELFLAG_EMGAINWARNING))
		return 1;
	TAVO_COMMAND &t = tavocmd;
	// The emulation fills in only for commands that cannot be read; where the camera has the
	// command, the camera's answer is used.
	const bool emulated = (capture_flags & CAPTURE_LUVARI_V2) != 0;
	zelo_property *status = work_property(ZELO_IDPROP_EMGAINWARNINGSTATUS);
	zelo_property *level = work_property(ZELO_IDPROP_EMGAINWARNINGLEVEL);
	zelo_property *alarm = work_property(ZELO_IDPROP_EMGAINWARNINGALARM);
	zelo_property *protect = work_property(ZELO_IDPROP_EMGAINPROTECTMODE);
	zelo_property *after = work_property(ZELO_IDPROP_EMGAINPROTECTAFTERFRAMES);

	if (status != nullptr) {
		if (t.EMW.is_readable()) {
			if (capabilities) {
				translate_attributes(status, &t.EMW);
				translate_support_values(status, &t.EMW, valuemap_emgainwarning_status);
			}
			if (values)
				show_mapped(status, valuemap_emgainwarning_status, t.EMW.get_value(), 1);
		} else if (emulated) {
			if (capabilities) {
				status->set_attribute(ATTR_READ_CHANGING);
				offer(status, { 1, 2, 3 });
			}
			// Emulated values are set at open alone. No camera stands behind them, so a later
			// update would wipe out what has been set since.
			if (values && m_opening)
				status->set_value(1, 0, 1);
		}
	}
	if (level != nullptr) {
		if (t.EML.is_readable()) {
			if (capabilities) {
				translate_attributes(level, &t.EML);
				translate_support_values(level, &t.EML);
			}
			if (values)
				level->set_value(t.EML.get_value(), 0, 1);
		} else if (emulated) {
			if (capabilities) {
				level->set_attribute(ATTR_READWRITE);
				level->support_longrange(1, 3, 1);
				level->set_valuedefault(3);
			}
			if (values && m_opening)
				level->set_valuedefault(3);
		}
	}
	if (alarm != nullptr) {
		if (t.EMA.is_readable()) {
			if (capabilities) {
				translate_attributes(alarm, &t.EMA);
				translate_support_values(alarm, &t.EMA, valuemap_emgainwarning_alarm);
			}
			if (values)
				show_mapped(alarm, valuemap_emgainwarning_alarm, t.EMA.get_value(), 0);
		} else if (emulated) {
			if (capabilities) {
				alarm->set_attribute(ATTR_READWRITE);
				offer(alarm, { 1, 2 });
			}
			if (values && m_opening)
				alarm->set_value(1, 0, 1);
		}
	}
	// Protection mode and frame count share the single command EMP: 0 means protection is off, and
	// n means it acts after n frames. Both properties must exist, since each is meaningless
	// without the other.
	if (protect != nullptr && after != nullptr) {
		if (t.EMP.is_readable()) {
			if (capabilities) {
				translate_attributes(protect, &t.EMP);
				offer(protect, { 1, 2 });
				translate_attributes(after, &t.EMP);
				int32_t lo = 0, hi = 0, step = 0;
				t.EMP.get_support_range(lo, hi, step);
				// The range starts at 1 because 0 is the command's way to say off, which belongs
				// to the mode property.
				after->support_longrange(1, hi, step);
				// A command default of 0 would lie outside that range, so 1 takes its place.
				after->set_valuedefault(t.EMP.get_valuedefault() != 0 ? t.EMP.get_valuedefault() : 1);
			}
			if (values) {
				const int n = t.EMP.get_value();
				// At open a count of 5 sets the mode to 2 (on) and the frames to 5. Later a count
				// other than 0 changes nothing here, as the properties already hold the user's
				// setting.
				if (n != 0) {
					if (m_opening) {
						protect->set_value(2, 0, 1);
						after->set_value(n, 0, 1);
					}
				} else {
					// Off is shown at each update, but the frame count gets its default only at
					// open: afterwards the user's number is kept for when protection is turned on
					// again.
					protect->set_value(1, 0, 1);
					if (m_opening)
						after->set_value(after->get_valuedefault(), 0, 1);
				}
			}
		} else if (emulated) {
			if (capabilities) {
				protect->set_attribute(ATTR_READWRITE);
				offer(protect, { 1, 2 });
				after->set_attribute(ATTR_READWRITE);
				after->support_longrange(1, 255, 1);
				after->set_valuedefault(1);
			}
			if (values && m_opening) {
				protect->set_value(1, 0, 1);
				after->set_value(after->get_valuedefault(), 0, 1);
			}
		}
	}
	return 1;
}

// Checks the value against the property first, so the emulated path is held to the same attributes
// and ranges as the camera path.
int viewtavo::set_propertyvalue_emgainwarning(zelo_property *p, double v)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(v))
		return ZELOERR_INVALIDPARAM;
	// Under the emulation the property itself is the setting: the value is stored and no command
	// goes out.
	if (capture_flags & CAPTURE_LUVARI_V2) {
		p->set_value(v);
		return 1;
	}
	TAVO_COMMAND &t = tavocmd;
	switch (p->get_id()) {
	case ZELO_IDPROP_EMGAINWARNINGLEVEL:
		return set_propertyvalue_long(p, 0, &t.EML, v, 1);
	case ZELO_IDPROP_EMGAINWARNINGALARM:
		return set_propertyvalue_char(p, &t.EMA, v, valuemap_emgainwarning_alarm);
	case ZELO_IDPROP_EMGAINPROTECTMODE:
	case ZELO_IDPROP_EMGAINPROTECTAFTERFRAMES: {
		const double old = p->get_value(0);
		// Stored before sending because the count below is worked out from both properties, and
		// one of them is the property being set. The old value is kept to undo this if the camera
		// refuses.
		p->set_value(v, 0, 1);
		zelo_property *protect = work_property(ZELO_IDPROP_EMGAINPROTECTMODE);
		zelo_property *after = work_property(ZELO_IDPROP_EMGAINPROTECTAFTERFRAMES);
		// With the mode at 2 and 5 frames EMP gets 5; with the mode at 1 it gets 0. Changing the
		// frames while protection is off therefore still sends 0, and the new number takes effect
		// once the mode goes to 2.
		const int n = protect == nullptr || protect->get_value(0) == 1 || after == nullptr
				      ? 0
				      : (int)after->get_value(0);
		const int r = _submit_long(&t.EMP, n);
		if (r < 0) {
			// Puts the old value back so that the two properties again match what the camera runs
			// with.
			p->set_value(old, 0, 1);
			return r;
		}
		return 1;
	}
	default:
		return ZELOERR_NOTSUPPORT;
	}
}

int viewtavo::inquire_propertyvalue_emgainwarning(zelo_property *p)
{
	// The status is the only value of the group that is read back on request.
	if (p->get_id() != ZELO_IDPROP_EMGAINWARNINGSTATUS)
		return ZELOERR_NOTSUPPORT;
	TAVO_COMMAND &t = tavocmd;
	if (!t.EMW.is_readable()) {
		// Without a readable EMW the status is given as 1, the same value the emulation starts
		// with at open.
		p->set_value(1, 0, 1);
		return 1;
	}
	VIEWERR err = 1;
	if (!inquire_tavocmd(err, &t.EMW))
		return err;
	show_mapped(p, valuemap_emgainwarning_status, t.EMW.get_value(), 1);
	return 1;
}
