/*
 * Trigger model of the view base: the old interface's single trigger mode
 * word translated to and from the four trigger properties, the yes/no tests
 * the frame path and the family views ask about the trigger state, and the
 * volatile attribute of the properties whose values change by themselves.
 */
#include "viewbase.h"

#include "property.h"
#include "zeloerr.h"

namespace {

// Indexes into m_workprop, not property ids; writes go through set_propertyvalue with the id
// instead.
enum {
	SLOT_SENSORMODE = 0,
	SLOT_TRIGGERSOURCE = 45,
	SLOT_TRIGGERMODE = 46,
	SLOT_TRIGGERACTIVE = 47,
	SLOT_TRIGGERENABLE_ACTIVE = 58,
	SLOT_MASTERPULSE_MODE = 5889,
	SLOT_MASTERPULSE_TRIGGERSOURCE = 5890,
};

const uint32_t ATTR_EFFECTIVE = 0x200;
const uint32_t ATTR_READABLE = 0x10000;
const uint32_t ATTR_VOLATILE = 0x80000;

/* Old trigger mode word and the property values it stands for (0: not written). */
struct TRIGGERMODEMAP {
	int32_t mode;
	int32_t sensormode;
	int32_t source;
	int32_t triggermode;
	int32_t active;
};

// Each word maps to one row: 4 stands for sensor mode 1, source 2, trigger mode 1 and active 2.
// getvalue_triggermode does the reverse with its own tests, so a new row needs a matching branch
// there.
const TRIGGERMODEMAP triggermodemap[] = {
	{ 1, 1, 1, 0, 0 },
	{ 2, 1, 2, 1, 1 },
	{ 4, 1, 2, 1, 2 },
	{ 32, 1, 3, 1, 1 },
	{ 64, 1, 2, 3, 1 },
	{ 128, 4, 2, 1, 3 },
	{ 256, 4, 1, 0, 0 },
	{ 512, 1, 2, 6, 1 },
	{ 1024, 1, 2, 1, 3 },
	{ 0, 0, 0, 0, 0 },
};

bool readable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ATTR_READABLE);
}

bool effective(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ATTR_EFFECTIVE);
}

// A missing property reads as 0, which matches none of the values tested below. Attributes are not
// looked at, so callers that need a readable property test that first.
int value_of(const zelo_property *p)
{
	return p != nullptr ? (int)p->get_value(0) : 0;
}

} // namespace

// Searches the table from the top. The outputs are written on a match and left alone when the word
// is unknown.
int viewbase::triggermode_to_triggerproperties(int mode, int &sensormode, int &source, int &triggermode,
					       int &active)
{
	for (const TRIGGERMODEMAP *row = triggermodemap; row->mode != 0; row++) {
		if (row->mode != mode)
			continue;
		sensormode = row->sensormode;
		source = row->source;
		triggermode = row->triggermode;
		active = row->active;
		return 1;
	}
	return ZELOERR_INVALIDPARAM;
}

int viewbase::getvalue_triggermode(int &mode)
{
	const int sm = (int)get_safe_propertyvalue(m_workprop[SLOT_SENSORMODE], 1);
	const int src = (int)get_safe_propertyvalue(m_workprop[SLOT_TRIGGERSOURCE], 1);
	const int tm = (int)get_safe_propertyvalue(m_workprop[SLOT_TRIGGERMODE], 1);
	const int ta = (int)get_safe_propertyvalue(m_workprop[SLOT_TRIGGERACTIVE], 1);

	// Zero means that no old mode word describes the present state.
	int result = 0;
	// With source 1 the trigger mode and active value do not matter; the sensor mode alone chooses
	// between 1 and 256.
	if (src == 1) {
		if (sm == 1)
			result = 1;
		else if (sm == 4)
			result = 256;
	} else if (sm != 1) {
		// Active 1 is read as 128 too, although setting 128 writes active 3.
		if (sm == 4 && tm == 1 && src == 2 && (ta == 1 || ta == 3))
			result = 128;
	} else if (src == 3) {
		if (tm == 1)
			result = 32;
	} else if (src == 2) {
		// Trigger mode 6 gives 512 whatever the active value is. With trigger mode 1 the active
		// values 1, 2 and 3 give 2, 4 and 1024.
		if (tm == 3 && ta == 1)
			result = 64;
		else if (tm == 6)
			result = 512;
		else if (tm == 1 && ta == 2)
			result = 4;
		else if (tm == 1 && ta == 3)
			result = 1024;
		else if (tm == 1 && ta == 1)
			result = 2;
	}
	// The state can be reached through the properties but has no old word; mode is left unwritten.
	if (result == 0)
		return ZELOERR_NEWAPIREQUIRED;
	mode = result;
	return 1;
}

int viewbase::setvalue_triggermode(int mode)
{
	zelo_property *smprop = m_workprop[SLOT_SENSORMODE];
	int sensormode = readable(smprop) ? value_of(smprop) : 0;
	int source = 0, triggermode = 0, active = 0;
	int r = triggermode_to_triggerproperties(mode, sensormode, source, triggermode, active);
	if (r < 0)
		return r;

	// The hook runs after the word is known to be valid and before the old values are read. From
	// here on there is no early return, so leave_setvalue_triggermode runs on failure as well.
	enter_setvalue_triggermode();

	// An unreadable property gives 0, which the restore below takes as nothing to put back.
	auto current = [this](int slot) {
		zelo_property *p = m_workprop[slot];
		return readable(p) ? value_of(p) : 0;
	};
	const int oldsm = current(SLOT_SENSORMODE);
	const int oldsrc = current(SLOT_TRIGGERSOURCE);
	const int oldtm = current(SLOT_TRIGGERMODE);

	r = 1;
	// The sensor mode goes first, and not at all when it already holds the wanted value.
	if (sensormode != 0 && sensormode != oldsm) {
		r = set_propertyvalue(0x400210, sensormode, 0, 1);
		if (r == ZELOERR_INVALIDPROPERTYID)
			r = 1; // a camera without sensor modes is always in AREA
		else if (r >= 0)
			update_properties();
	}

	// Written in this order: source, trigger mode, active. The restore below relies on active
	// being last.
	const struct {
		int id;
		int value;
	} writes[] = {
		{ 0x100110, source },
		{ 0x100210, triggermode },
		{ 0x100120, active },
	};
	// The first failure stops the writes, and zero values are skipped: mode 1 writes the source
	// alone, mode 2 writes all three. Properties are refreshed after each success, before the next
	// write.
	for (const auto &w : writes) {
		if (r < 0)
			break;
		if (w.value == 0)
			continue;
		r = set_propertyvalue(w.id, w.value, 0, 1);
		if (r >= 0)
			update_properties();
	}

	if (r < 0) {
		// Put back what was changed; the active value was the last write,
		// so a failure there left it as it was.
		if (oldsm != 0)
			set_propertyvalue(0x400210, oldsm, 0, 1);
		if (oldsrc != 0)
			set_propertyvalue(0x100110, oldsrc, 0, 1);
		if (oldtm != 0)
			set_propertyvalue(0x100210, oldtm, 0, 1);
	}

	leave_setvalue_triggermode();
	return r;
}

// The base has nothing to do around a mode change; 1 is success.
int viewbase::enter_setvalue_triggermode()
{
	return 1;
}

int viewbase::leave_setvalue_triggermode()
{
	return 1;
}

/*
 * Trigger tests.
 */

int viewbase::is_triggersource_internal()
{
	return value_of(m_workprop[SLOT_TRIGGERSOURCE]) == 1;
}

int viewbase::is_triggersource_external()
{
	return value_of(m_workprop[SLOT_TRIGGERSOURCE]) == 2;
}

int viewbase::is_triggersource_software()
{
	return value_of(m_workprop[SLOT_TRIGGERSOURCE]) == 3;
}

int viewbase::is_triggersource_masterpulse()
{
	return value_of(m_workprop[SLOT_TRIGGERSOURCE]) == 4;
}

// Needs source 4 as well as value 2 in the master pulse's own source, which must be both readable
// and effective.
int viewbase::is_triggersource_masterpulse_software()
{
	zelo_property *mp = m_workprop[SLOT_MASTERPULSE_TRIGGERSOURCE];
	return readable(mp) && value_of(m_workprop[SLOT_TRIGGERSOURCE]) == 4 && effective(mp) && value_of(mp) == 2;
}

int viewbase::is_triggersource_internalemulation()
{
	return 0;
}

int viewbase::is_triggersource_externalemulation()
{
	return 0;
}

// The active value counts only while its property is effective and the source is not 1. A missing
// source property reads as 0 and so passes as not internal.
int viewbase::is_triggeractive_edge()
{
	zelo_property *a = m_workprop[SLOT_TRIGGERACTIVE];
	return !is_triggersource_internal() && effective(a) && value_of(a) == 1;
}

int viewbase::is_triggeractive_level()
{
	zelo_property *a = m_workprop[SLOT_TRIGGERACTIVE];
	return !is_triggersource_internal() && effective(a) && value_of(a) == 2;
}

// Needs source 2 or 4, trigger mode 1 and active 3 together; sources 1 and 3 fail whatever the
// rest says.
int viewbase::is_triggeractive_syncreadout()
{
	const int src = value_of(m_workprop[SLOT_TRIGGERSOURCE]);
	zelo_property *tm = m_workprop[SLOT_TRIGGERMODE];
	zelo_property *ta = m_workprop[SLOT_TRIGGERACTIVE];
	return (src == 2 || src == 4) && readable(tm) && value_of(tm) == 1 && readable(ta) && value_of(ta) == 3;
}

int viewbase::is_triggermode_normal()
{
	zelo_property *tm = m_workprop[SLOT_TRIGGERMODE];
	return !is_triggersource_internal() && readable(tm) && value_of(tm) == 1;
}

int viewbase::is_triggermode_start()
{
	zelo_property *tm = m_workprop[SLOT_TRIGGERMODE];
	return !is_triggersource_internal() && readable(tm) && value_of(tm) == 6;
}

int viewbase::is_triggermode_sequential()
{
	zelo_property *tm = m_workprop[SLOT_TRIGGERMODE];
	return !is_triggersource_internal() && readable(tm) && value_of(tm) == 9;
}

int viewbase::is_triggerenable_active_burst()
{
	zelo_property *p = m_workprop[SLOT_TRIGGERENABLE_ACTIVE];
	return readable(p) && value_of(p) == 6;
}

// With source 2 and trigger mode 1, active 2 or 3 makes the exposure time ineffective; with
// trigger mode 6 the same active values do not. With source 4, active 3 alone decides. The other
// sources leave it effective.
int viewbase::is_exposuretime_effective()
{
	if (is_sensormode_roiswitching())
		return 0;
	const int src = value_of(m_workprop[SLOT_TRIGGERSOURCE]);
	const int tm = value_of(m_workprop[SLOT_TRIGGERMODE]);
	const int ta = value_of(m_workprop[SLOT_TRIGGERACTIVE]);
	if (src == 2)
		return !(tm == 1 && (ta == 2 || ta == 3));
	if (src == 4)
		return ta != 3;
	return 1;
}

// Sensor modes 4, 12 and 16 rule it out first. Otherwise it takes a source other than 1, trigger
// mode 1 or 9, and active 1 or 2.
int viewbase::is_trigger_globalexposure_effective()
{
	zelo_property *sm = m_workprop[SLOT_SENSORMODE];
	if (readable(sm)) {
		const int v = value_of(sm);
		if (v == 4 || v == 12 || v == 16)
			return 0;
	}
	const int src = value_of(m_workprop[SLOT_TRIGGERSOURCE]);
	const int tm = value_of(m_workprop[SLOT_TRIGGERMODE]);
	const int ta = value_of(m_workprop[SLOT_TRIGGERACTIVE]);
	return src != 1 && (tm == 1 || tm == 9) && (ta == 1 || ta == 2);
}

// Trigger modes 1 and 9 qualify with active 3 alone, mode 6 with whatever active value is set, and
// source 1 not at all.
int viewbase::is_firsttrigger_behavior_effective()
{
	const int src = value_of(m_workprop[SLOT_TRIGGERSOURCE]);
	if (src == 1)
		return 0;
	const int tm = value_of(m_workprop[SLOT_TRIGGERMODE]);
	if (tm == 1 || tm == 9)
		return value_of(m_workprop[SLOT_TRIGGERACTIVE]) == 3;
	return tm == 6;
}

// The attribute is set or removed from the current values, so this has to run again after the
// source or trigger mode changes.
void viewbase::update_triggersource_volatile()
{
	zelo_property *p = m_workprop[SLOT_TRIGGERSOURCE];
	if (p == nullptr)
		return;
	const int src = value_of(p);
	// Volatile in trigger mode 6, unless the source is 1 or 4.
	const bool on = src != 1 && src != 4 && value_of(m_workprop[SLOT_TRIGGERMODE]) == 6;
	if (on)
		p->add_attribute(ATTR_VOLATILE);
	else
		p->remove_attribute(ATTR_VOLATILE);
}

// Volatile while the source is 4 and the pulse mode is 2. An unreadable property keeps its
// attributes as they are.
void viewbase::update_masterpulse_mode_volatile()
{
	zelo_property *p = m_workprop[SLOT_MASTERPULSE_MODE];
	if (!readable(p))
		return;
	if (value_of(m_workprop[SLOT_TRIGGERSOURCE]) == 4 && value_of(p) == 2)
		p->add_attribute(ATTR_VOLATILE);
	else
		p->remove_attribute(ATTR_VOLATILE);
}

// The base cannot fire, so index 0 is refused. A negative index succeeds without doing anything
// and a positive one is invalid.
int viewbase::firetrigger(int, int index)
{
	if (index == 0)
		return ZELOERR_NOTSUPPORT;
	return index < 0 ? 1 : ZELOERR_INVALIDPARAM;
}

// Nothing to recover in the base, so it reports success without waiting.
int viewbase::wait_until_recover_trigger()
{
	return 1;
}

// The number is left unwritten; callers must look at the result before using it.
int viewbase::get_triggernumber_forfirstimage(int &)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::get_triggernumber_fornextimage(int &)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::use_interfacetrigger(int)
{
	return ZELOERR_NOTSUPPORT;
}

// From here on the base gives fixed answers: it emulates no trigger and asks for no extra trigger
// handling.
int viewbase::is_trigger_softwarestart_emulated()
{
	return 0;
}

int viewbase::is_support_triggeractivepulse_on_interface()
{
	return 0;
}

int viewbase::is_support_triggeractivelevel_on_interface()
{
	return 0;
}

int viewbase::is_support_triggersyncslave_independent()
{
	return 0;
}

int viewbase::is_automatic_firetrigger_necessary(int)
{
	return 0;
}

int viewbase::enable_interframealu_in_triggermode(int)
{
	return 0;
}

int viewbase::require_firetrigger_for_ccu(int)
{
	return 0;
}

int viewbase::is_capturing_calibration_with_softtrg_start()
{
	return 0;
}

int viewbase::get_internalemulation_mode()
{
	return 0;
}

int viewbase::is_camera_freerun()
{
	return 0;
}

int viewbase::is_support_internalemulation_selftrigger()
{
	return 0;
}

// Nothing to switch in the base, so this and the two setters after it are empty.
void viewbase::disable_softtrig_by_leveltrig()
{
}

void viewbase::use_triggersyncreadout_as_softtrig(int)
{
}

void viewbase::use_triggersoftstart_emulate(unsigned)
{
}
