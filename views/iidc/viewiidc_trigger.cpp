/*
 * viewiidc: trigger control. The application's trigger properties become one
 * grabber trigger code (what the camera runs) and a trigger type (what the
 * user asked for); the two differ while a start trigger is emulated. Also the
 * software fire, the old interface's trigger answers and gating, the pulse
 * interval and the base answers of the sequential trigger (the USB view has
 * the registers).
 */
#include "viewiidc.h"

#include <math.h>
#include <string.h>

#include "gatingrecords.h"
#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

/* Grabber trigger codes by family. */
enum : int {
	TRIG_INTERNAL = 0x1,
	// TRIG_EXTERNAL and TRIG_SOFTWARE are masks over a family, not codes to send: 0x1FF0 covers
	// the single-bit codes 0x10 to 0x1000, 0x1F00000 those from 0x100000 to 0x1000000. The other
	// names here are single codes.
	TRIG_EXTERNAL = 0x1FF0,
	TRIG_SOFTWARE = 0x1F00000,
	TRIG_SOFTSTART = 0x100000,
	TRIG_SOFTEDGE = 0x200000,
	TRIG_SOFTMULTIFRAME = 0x800000,
	TRIG_SOFTSEQUENTIAL = 0x1000000,
};

// Marks a trigger source whose value may change without a write. getvalue_triggermode re-inquires
// the source while the bit is set, and inquire_propertyvalue_trigger takes it off once the start
// is seen to have happened.
const uint32_t ATTR_VOLATILE = 0x80000;

/* Trigger code to the properties it shows; 0 keeps the property's value.
 * Code 0x1 takes the first row, any other code the first row from the
 * second on; the empty row answers codes found nowhere. */
struct fgtriggerrow {
	int code;
	int source;
	int mode;
	int active;
};

// Row order matters: 0x1 must stay first and the row with code 0 last, since the search ends
// there. As an example, type 0x80 shows as source 2, mode 1, active 3, and 0x100000 as source 3,
// mode 6 with the active value kept.
const fgtriggerrow fgtrigger_map[] = {
	{ 0x1, 1, 0, 0 },	 { 0x20, 2, 1, 1 },	  { 0x100, 2, 1, 2 },	   { 0x80, 2, 1, 3 },
	{ 0x10, 2, 6, 0 },	 { 0x40, 2, 3, 1 },	  { 0x200, 2, 7, 1 },	   { 0x400, 2, 7, 2 },
	{ 0x800, 2, 8, 1 },	 { 0x1000, 2, 9, 1 },	  { 0x200000, 3, 1, 1 },   { 0x100000, 3, 6, 0 },
	{ 0x400000, 3, 3, 1 }, { 0x800000, 3, 8, 1 }, { 0x1000000, 3, 9, 1 }, { 0, 0, 0, 0 },
};

// Returns a reference into the static table. An unknown code gets the last row, whose zeros tell
// update_properties_trigger to fall back on other values.
const fgtriggerrow &fgtrigger_row(int code)
{
	if (code == 0x1)
		return fgtrigger_map[0];
	const fgtriggerrow *row = fgtrigger_map + 1;
	while (row->code != 0 && row->code != code)
		row++;
	return *row;
}

/* The old interface's trigger mode of a trigger type; 0 for none. */
struct oldmoderow {
	int type;
	int mode;
};

// The zero row ends the search. A type without a row, such as 0x800 or 0x100000, yields mode 0,
// which getvalue_triggermode turns into ZELOERR_NEWAPIREQUIRED.
const oldmoderow oldmodes[] = {
	{ 0x1, 1 },	{ 0x10, 0x200 }, { 0x20, 2 },	{ 0x40, 0x40 },	 { 0x80, 0x400 },
	{ 0x100, 4 }, { 0x200, 0x800 }, { 0x200000, 0x20 }, { 0, 0 },
};

// Reads what the user last asked for, not what the property shows now. property2fgtrigger builds
// on this value, so a request survives while the property shows something else. A missing property
// reads as 0.
int lastvalue_int(zelo_property *p)
{
	return p != nullptr ? (int)p->get_userset_lastvalue() : 0;
}

int value_int(zelo_property *p)
{
	return p != nullptr ? (int)p->get_value(0) : 0;
}

// Moves the shown value and the remembered request together. Setting just the shown value would
// let property2fgtrigger bring the old request back at the next update.
void set_both(zelo_property *p, double v, int force)
{
	if (p == nullptr)
		return;
	p->set_value(v, 0, 1);
	p->set_userset_lastvalue(v, force);
}

/* Readable, plus writable with more than one value. */
int listattribute(int count)
{
	return count > 1 ? 0x30000 : 0x10000;
}

} // namespace

/* The stored trigger type of the current sensor-mode kind. */
int32_t &viewiidc::triggertype_slot()
{
	// The result is a reference: iidc_getfgtrigger reads through it and iidc_setfgtrigger writes
	// through it. The slot is picked from the sensor mode at the time of the call, so changing the
	// mode brings back the type stored for that mode. The line slot serves whatever the three
	// tests do not match.
	if (is_sensormode_area())
		return triggertype_area;
	if (is_sensormode_splitview())
		return triggertype_split;
	if (is_prop_sensormode_cornerreadout())
		return triggertype_corner;
	return triggertype_line;
}

// The code comes from the grabber, the type from memory, because the grabber cannot tell an
// emulated start from free run. On failure the type is left untouched, so callers set it
// beforehand.
int viewiidc::iidc_getfgtrigger(int &code, int &type)
{
	const int r = m_grabber->iidc_getfgtrigger(code);
	if (r >= 0)
		type = triggertype_slot();
	return r;
}

// Writes the code first, then the sequential registers, and stores the type last, so a failure on
// the way leaves the remembered type and the start flags as they were.
int viewiidc::iidc_setfgtrigger(int code, int type)
{
	int previous = 0;
	bool remembered = false;
	zelo_property *mode = prop(ZELO_IDPROP_TRIGGERMODE);
	// The old code is needed just for undoing a failed sequential setup. Without mode 9
	// setup_sequentialtrigger returns 1 at once, so the extra read is saved.
	if (mode != nullptr && mode->is_support(9))
		remembered = m_grabber->iidc_getfgtrigger(previous) >= 0;
	int r = m_grabber->iidc_setfgtrigger(code);
	if (r < 0)
		return r;
	r = setup_sequentialtrigger(code, type);
	if (r < 0) {
		// Puts the former code back so that the grabber and the stored type still agree. The
		// result of this write is dropped; the caller gets the error of the sequential setup.
		if (remembered)
			m_grabber->iidc_setfgtrigger(previous);
		return r;
	}
	// While opening, the four sensor-mode kinds start from the same type. Later writes change the
	// slot of the current kind alone.
	if (m_opening)
		triggertype_area = triggertype_line = triggertype_corner = triggertype_split = type;
	else
		triggertype_slot() = type;
	// Armed means the user asked for a software start but the grabber runs something else in its
	// place. Type 0x100000 with code 0x1 gives 1; type 0x100000 with code 0x100000 gives 0, as the
	// camera then waits by itself.
	starttrigger_armed = type == TRIG_SOFTSTART && code != TRIG_SOFTSTART ? 1 : 0;
	// The grab base holds a capture start back while an emulated start
	// waits for its fire.
	m_softstart_supported = softstart_emulation ? 1 : 0;
	m_softstart_active = softstart_emulation && starttrigger_armed ? 1 : 0;
	return r;
}

// Builds the type from the requested properties, then lets later steps replace the code, so their
// order decides which rule wins. It is not a pure calculation: the area-idle step also changes the
// exposure time control. keep asks update_iidctrigger for a fire after the write.
int viewiidc::property2fgtrigger(int &code, int &type, int &keep)
{
	zelo_property *srcp = prop(ZELO_IDPROP_TRIGGERSOURCE);
	zelo_property *modep = prop(ZELO_IDPROP_TRIGGERMODE);
	zelo_property *activep = prop(ZELO_IDPROP_TRIGGERACTIVE);
	const int src = lastvalue_int(srcp);
	int mode = lastvalue_int(modep);
	// The request may date from a source or sensor mode that offered other modes. If the present
	// list lacks it, the shown mode is used.
	if (modep != nullptr && !modep->is_support(mode))
		mode = value_int(modep);
	const int active = lastvalue_int(activep);
	keep = 0;

	if (src == 1) {
		type = code = TRIG_INTERNAL;
		// With a sync mode set, an internal trigger on a busy camera is continued by a fire,
		// except in sync mode 2. The trigger read there checks that the grabber answers; its value
		// is not used. An idle camera with its own software start gets that code while the type
		// stays internal.
		if (syncmode != 0) {
			if (is_busy()) {
				int current = 0;
				const int r = m_grabber->iidc_getfgtrigger(current);
				if (r < 0)
					return r;
				if (syncmode != 2)
					keep = 1;
			} else if (opt_camera_softstart && !softstart_emulation) {
				code = TRIG_SOFTSTART;
			}
		}
	} else if (src == 3) {
		// Software source: mode 6 becomes 0x100000, mode 8 becomes 0x800000, mode 9 becomes
		// 0x1000000, and other modes become the software edge 0x200000.
		type = mode == 6 ? TRIG_SOFTSTART : mode == 8 ? TRIG_SOFTMULTIFRAME : mode == 9 ? TRIG_SOFTSEQUENTIAL
												     : TRIG_SOFTEDGE;
		code = type;
	} else {
		// External source: the special modes fix the type by themselves. The active value counts
		// in the default case alone, where 2 gives 0x100, 3 gives 0x80 and the rest, a missing
		// property included, gives 0x20.
		switch (mode) {
		case 3:
			type = 0x40;
			break;
		case 6:
			type = 0x10;
			break;
		case 7:
			type = 0x200;
			break;
		case 8:
			type = 0x800;
			break;
		case 9:
			type = 0x1000;
			break;
		default:
			type = active == 2 ? 0x100 : active == 3 ? 0x80 : 0x20;
			break;
		}
		code = type;
	}

	// In TDI an external or software request is reduced to two types, 0x20 when the TDI exposure
	// property is 3 and 0x80 otherwise. Code and type are equal again after this step, which also
	// drops a start code chosen above for an internal trigger.
	if (is_sensormode_tdi()) {
		if (type != TRIG_INTERNAL)
			type = code = readable_is(ZELO_IDPROP_SENSORMODETDIEXPOSURE, 3) ? 0x20 : 0x80;
		else
			code = TRIG_INTERNAL;
	}

	// From here on the type stays and the code alone changes. Sequential triggers run on the plain
	// edge: type 0x1000 is sent as 0x20 and 0x1000000 as 0x200000, while setup_sequentialtrigger
	// switches the sequence on by looking at the type.
	if (type == TRIG_INTERNAL && internal_uses_softstart)
		code = TRIG_SOFTSTART;
	else if (type == 0x1000)
		code = 0x20;
	else if (type == TRIG_SOFTSEQUENTIAL)
		code = TRIG_SOFTEDGE;

	// With this option an idle camera in area mode runs internally although type 0x80 was asked
	// for. Once busy, the same call yields 0x80 again and restores the exposure time control, so
	// the trigger has to be worked out anew when the busy state changes.
	if (is_enable_internal_on_areaidle()) {
		if (type == 0x80 && !is_busy()) {
			code = TRIG_INTERNAL;
			m_grabber->iidc_setexposuretimecontrol(0x2000000);
		} else {
			update_exposuretimecontrol();
		}
	}

	// Stands after the steps above because several of them can produce the start code. The type
	// still says start, and that difference is what arms the emulation in iidc_setfgtrigger.
	if (code == TRIG_SOFTSTART && softstart_emulation)
		code = softstart_wait_by_software == 1 ? TRIG_SOFTEDGE : TRIG_INTERNAL;

	const double capture = value_of(ZELO_IDPROP_CAPTUREMODE, 0);
	if (capture == 6 || capture == 7) {
		const double vardata = value_of(ZELO_IDPROP_VXQFOCUSVARDATA, 0);
		if (vardata == 2)
			code = 0x10;
		else if (vardata == 1 || vardata == 3)
			code = 0x20;
	}
	if (((capture == 2 && readable(prop(ZELO_IDPROP_DARKCALIBSAMPLES))) ||
	     (capture == 3 && readable(prop(ZELO_IDPROP_SHADINGCALIBSAMPLES)))) &&
	    src == 3) {
		// One fire starts the whole calibration run.
		if (value_int(activep) == 1 && is_support_trigger_softwarestart())
			code = TRIG_SOFTSTART;
	}
	return 1;
}

// Works out the trigger from the properties and sends it under the property lock. A new early
// return must release the lock as the present ones do.
int viewiidc::update_iidctrigger(unsigned fire)
{
	lock_update_properties();
	int code = 0, type = 0, keep = 0;
	int r = property2fgtrigger(code, type, keep);
	if (r < 0) {
		unlock_update_properties();
		return r;
	}
	// Has to be taken before the write: is_exposuretime_effective looks at the stored type, which
	// iidc_setfgtrigger replaces.
	const int wasexposure = is_exposuretime_effective();
	r = iidc_setfgtrigger(code, type);
	if (r < 0) {
		unlock_update_properties();
		return r;
	}
	zelo_property *control = prop(ZELO_IDPROP_EXPOSURETIMECONTROL);
	// Going from type 0x80 or 0x100 to another one makes the exposure time count again, so the
	// exposure control's present value is sent once more.
	if (writable(control) && !wasexposure && is_exposuretime_effective())
		r = set_propertyvalue_exposure(control, 0, control->get_value(0));

	zelo_property *src = prop(ZELO_IDPROP_TRIGGERSOURCE);
	if (src != nullptr) {
		// A start trigger becomes free run once fired: the source is
		// re-inquired.
		const int s = value_int(src);
		if ((value_of(ZELO_IDPROP_TRIGGERMODE, 0) == 6 && s == 2) || (s == 3 && opt_camera_softstart))
			src->add_attribute(ATTR_VOLATILE);
		else
			src->remove_attribute(ATTR_VOLATILE);
	}
	if (keep && fire)
		r = m_grabber->firetrigger(0);
	raise_groups(0x101000E, 0x100000E);
	unlock_update_properties();
	return r;
}

int viewiidc::enter_setvalue_triggermode()
{
	// Starts a batch. Until leave_setvalue_triggermode, set_propertyvalue_trigger changes
	// properties without sending a trigger, so the camera does not see half-changed combinations.
	// The two calls must be paired, or later trigger writes stay in the properties.
	in_triggermode_set = 1;
	return 1;
}

int viewiidc::leave_setvalue_triggermode()
{
	// Cleared before the update, since update_properties_trigger takes the trigger from the
	// properties while the flag stands and from the grabber afterwards.
	in_triggermode_set = 0;
	return update_iidctrigger(1);
}

// Switches the sequence on (2) for the two sequential types and off (1) for others. The state is
// read first to spare a needless write; if the read fails, the write is tried anyway.
int viewiidc::setup_sequentialtrigger(int, int type)
{
	zelo_property *mode = prop(ZELO_IDPROP_TRIGGERMODE);
	if (mode == nullptr || !mode->is_support(9))
		return 1;
	double onoff = 0;
	const int read = iidc_getsequentialtrigger_onoff(onoff);
	if (type == 0x1000 || type == TRIG_SOFTSEQUENTIAL) {
		if (read >= 0 && onoff == 2)
			return 1;
		const int presets = (int)value_of(ZELO_IDPROP_SEQUENTIALTRIGGERNUMBEROFPRESET, 0);
		zelo_property *start = prop(ZELO_IDPROP_SEQUENTIALTRIGGERSTARTINDEX);
		const int index = (int)value_of(ZELO_IDPROP_SEQUENTIALTRIGGERSTARTINDEX, 0);
		// The start index counts from 0 and must lie below the number of presets: with 4 presets
		// index 3 passes and index 4 is refused. Missing properties read as 0 and 0, which is
		// refused too.
		if (presets <= index)
			return ZELOERR_INVALIDSEQUENTIALTRIGGER;
		// The index is written before the switch so that the sequence does not begin from a stale
		// one.
		const int r = iidc_setsequentialtrigger_startindex(start != nullptr ? start->get_userset_lastvalue() : 0);
		if (r < 0)
			return r;
		return iidc_setsequentialtrigger_onoff(2);
	}
	if (read >= 0 && onoff == 1)
		return 1;
	return iidc_setsequentialtrigger_onoff(1);
}

// Changes over between a camera-run and an emulated software start. It acts when the stored type
// is a software start; otherwise the emulation flag stays as it is.
void viewiidc::use_triggersoftstart_emulate(unsigned on)
{
	if ((on ? 1 : 0) == softstart_emulation)
		return;
	int code = 0, type = 0;
	if (iidc_getfgtrigger(code, type) < 0 || type != TRIG_SOFTSTART)
		return;
	if (on) {
		// The flag must change before iidc_setfgtrigger, which derives m_softstart_supported and
		// m_softstart_active from it. The same holds for switching off below.
		softstart_emulation = 1;
		starttrigger_fired = 0;
		starttrigger_armed = 1;
		iidc_setfgtrigger(softstart_wait_by_software == 1 ? TRIG_SOFTEDGE : TRIG_INTERNAL, TRIG_SOFTSTART);
	} else {
		softstart_emulation = 0;
		iidc_setfgtrigger(TRIG_SOFTSTART, TRIG_SOFTSTART);
		starttrigger_fired = 0;
		starttrigger_armed = 0;
	}
}

// Either begins a capture that was held back for an emulated start or passes the fire to the
// grabber. Kind 4 does not reach the grabber; it just marks an armed emulated start as fired if no
// capture is pending.
int viewiidc::firetrigger(int kind, int param)
{
	// Two values go on: 0 and 0xFE011428, which is negative as an int. Other negative values are
	// accepted without an effect, other positive ones are refused.
	if (param != 0 && param != (int)0xFE011428)
		return param < 0 ? 1 : ZELOERR_INVALIDPARAM;
	const bool emulated = softstart_emulation && starttrigger_armed && !starttrigger_fired;
	if (kind == 4) {
		if (emulated && !m_softstart_pending) {
			starttrigger_fired = 1;
			inquire_propertyvalue_trigger(prop(ZELO_IDPROP_TRIGGERSOURCE));
		}
		return 1;
	}
	int r;
	if (emulated && m_softstart_pending) {
		// The capture held back for the start begins now.
		m_softstart_fired = 1;
		// The fired mark is set before the capture call and taken back if that fails, so the start
		// can be fired again.
		r = m_grabber->captureex(m_softstart_count);
		if (r < 0) {
			m_softstart_fired = 0;
			return r;
		}
		if (softstart_wait_by_software == 1)
			iidc_setfgtrigger(TRIG_INTERNAL, TRIG_INTERNAL);
		// Set before the inquiry, because for an armed emulated start is_starttrigger_fired
		// answers from this flag.
		starttrigger_fired = 1;
		inquire_propertyvalue_trigger(prop(ZELO_IDPROP_TRIGGERSOURCE));
		r = 1;
	} else {
		r = m_grabber->firetrigger(param);
		if (r < 0)
			return r;
		r = param == (int)0xFE011428 || m_grabber->is_support_devicereset() ? 3 : 1;
	}
	// Start and multi-frame triggers are left out, as one fire there covers more than a single
	// frame; fires of kind 3 are left out as well.
	if (!is_triggermode_start() && !is_triggermode_multiframe() && kind != 3)
		trigger_fired = 1;
	return r;
}

// Tells whether a start trigger has turned into free run. An emulated start is judged by its
// flags, since its code may be internal even before the fire. Otherwise the code tells: type 0x10
// with code 0x10 still waits, type 0x10 with code 0x1 has started.
int viewiidc::is_starttrigger_fired(int code, int type)
{
	if (type == TRIG_INTERNAL)
		return 0;
	if ((type == TRIG_SOFTSTART || type == TRIG_SOFTMULTIFRAME) && softstart_emulation)
		return starttrigger_armed ? (int)starttrigger_fired : 0;
	return code == TRIG_INTERNAL ? 1 : 0;
}

int viewiidc::getvalue_triggermode(int &mode)
{
	zelo_property *src = prop(ZELO_IDPROP_TRIGGERSOURCE);
	// Comes before property2fgtrigger, which reads the requested values: if the start has
	// happened, the inquiry rewrites the source to internal and the answer follows suit.
	if (src != nullptr && (src->get_attribute() & ATTR_VOLATILE))
		inquire_propertyvalue_trigger(src);
	int code = 0, type = 0, keep = 0;
	const int r = property2fgtrigger(code, type, keep);
	if (r < 0)
		return r;
	const oldmoderow *row = oldmodes;
	while (row->type != 0 && row->type != type)
		row++;
	mode = row->mode;
	if (mode == 0)
		return ZELOERR_NEWAPIREQUIRED;
	// In sensor mode 4 the old interface has just two answers: 1 becomes 0x100, and 2, 4 and 0x400
	// become 0x80. The rest cannot be expressed, so the mode is cleared and the newer interface is
	// asked for.
	if (readable_is(ZELO_IDPROP_SENSORMODE, 4)) {
		if (mode == 1) {
			mode = 0x100;
		} else if (mode == 2 || mode == 4 || mode == 0x400) {
			mode = 0x80;
		} else {
			mode = 0;
			return ZELOERR_NEWAPIREQUIRED;
		}
	}
	return 1;
}

int viewiidc::property2trigpol(int &pol)
{
	// The numbering is crossed: property value 2 is 1 for the grabber, anything else is 2.
	// update_properties_trigger and set_propertyvalue_trigger use the same exchange, so the three
	// must stay in step.
	pol = value_of(ZELO_IDPROP_TRIGGERPOLARITY) == 2 ? 1 : 2;
	return 1;
}

// Translates the two multi-gate codes: 0x200 gives bit 2, 0x400 gives bit 4. If the grabber does
// not answer, the result is still success with no bits set.
int viewiidc::getvalue_gating_supporttrigger(int &bits)
{
	int s = 0;
	bits = 0;
	if (m_grabber->iidc_getsupportfgtrigger(s) >= 0) {
		if (s & 0x200)
			bits |= 2;
		if (s & 0x400)
			bits |= 4;
	}
	return 1;
}

int viewiidc::getvalue_timing_integout()
{
	// The versions are compared as text, which works while the fields keep their width: "1.02.10"
	// sorts before "1.03.00" and gives 2, "1.10.00" sorts after it and gives 1.
	if (viewbase_match_modelpattern("K79991-*", model_text) || viewbase_match_modelpattern("K56507", model_text))
		return strncmp(cameraversion_text, "1.03.00", 8) < 0 ? 2 : 1;
	if (viewbase_match_modelpattern("K30910-22CU", model_text)) {
		if (opt_camera_softstart && internal_uses_softstart)
			return softstart_emulation ? 0 : 1;
		return 0;
	}
	return 0;
}

int viewiidc::update_pulse_interval()
{
	const double seconds = value_of(ZELO_IDPROP_INTERNALFRAMEINTERVAL, 0);
	// Rounded up to whole microseconds so the interval is not shorter than asked: 0.0333333 s is
	// 33333.3 and is written as 33334. A missing property, zero or a negative value writes 0.
	const double us = ceil(seconds * 1000000.0);
	return m_grabber->iidc_regwrite(0x11E4, (uint32_t)(us > 0 ? us : 0));
}

int viewiidc::set_syncmode(int mode)
{
	const int r = viewgrab::set_syncmode(mode);
	const int stored = syncmode;
	// The new sync mode and the emulation flag below must be in place before update_iidctrigger,
	// because property2fgtrigger reads both. While opening, nothing is sent from here.
	syncmode = mode;
	m_frameeventscheme = mode == 0 ? 1 : 13;
	if (viewbase_match_modelpattern("K77262-10B*", model_text))
		softstart_emulation = mode == 0 ? 1 : 0;
	if (m_opening)
		return r;
	// A change of sync mode can alter the data type in effect, so it is read back and the wanted
	// one set again if they differ.
	if (mode != stored) {
		int current = 0;
		if (getvalue_datatype(current, 1) >= 0 && current != m_datatype)
			setvalue_datatype(m_datatype);
	}
	update_iidctrigger(1);
	return r;
}

int viewiidc::wait_until_recover_trigger()
{
	return 1;
}

void viewiidc::on_canceltrigger()
{
}

/*
 * The trigger group's refresh.
 */

int viewiidc::update_properties_trigger(int values, int attributes)
{
	// Works in three steps: the attributes rebuild the lists and ranges from what the grabber
	// supports, the values then fill the properties from the current type, and the last block
	// settles what depends on both.
	if (!values && !attributes)
		return 1;
	int code = 0, type = 0, keep = 0;
	// During a batch the grabber still has the old trigger, so the type is derived from the
	// properties being changed.
	if (in_triggermode_set)
		property2fgtrigger(code, type, keep);
	else
		iidc_getfgtrigger(code, type);
	zelo_property *srcp = prop(ZELO_IDPROP_TRIGGERSOURCE);
	zelo_property *modep = prop(ZELO_IDPROP_TRIGGERMODE);
	zelo_property *activep = prop(ZELO_IDPROP_TRIGGERACTIVE);
	zelo_property *polp = prop(ZELO_IDPROP_TRIGGERPOLARITY);
	zelo_property *delayp = prop(ZELO_IDPROP_TRIGGERDELAY);
	zelo_property *timesp = prop(ZELO_IDPROP_TRIGGERTIMES);
	zelo_property *handling = prop(ZELO_IDPROP_INTERNALTRIGGERHANDLING);
	zelo_property *countp = prop(ZELO_IDPROP_TRIGGERMULTIFRAMECOUNT);
	zelo_property *globalp = prop(ZELO_IDPROP_TRIGGERGLOBALEXPOSURE);
	zelo_property *firstp = prop(ZELO_IDPROP_FIRSTTRIGGERBEHAVIOR);
	const bool splitview = is_sensormode_splitview() != 0;
	int r = 1;

	if (attributes) {
		int s = 0;
		m_grabber->iidc_getsupportfgtrigger(s);
		// Taken before the emulation adds its bit, so on USB the option tells what the camera
		// itself can do. The emulated start then counts as supported, which puts the software
		// source and mode 6 into the lists.
		if (is_interface_usb())
			opt_camera_softstart = (s & TRIG_SOFTSTART) ? 1 : 0;
		if (softstart_emulation)
			s |= TRIG_SOFTSTART;
		if (camerasetting_option & 0x4)
			s &= ~(0x800 | TRIG_SOFTMULTIFRAME);
		// Adds the external (0x1000) and the software (0x1000000) sequential bit.
		if (opt_sequential_trigger)
			s |= 0x1001000;
		const double capture = value_of(ZELO_IDPROP_CAPTUREMODE, 0);
		if (capture == 6 || capture == 7)
			s = TRIG_INTERNAL;
		if (m_opening && !(s & TRIG_SOFTSTART))
			internal_uses_softstart = 0;

		if (handling != nullptr) {
			double min = 0, max = 0, step = 0, def = 0;
			if (m_opening && opt_viewoem_0x80) {
				if (m_grabber->get_zeloprop_attr(ZELO_IDPROP_TIMINGFRAMESKIPNUMBER, min, max, step, def) >=
				    0) {
					static const int modes[] = { 4, 6 };
					handling->reset_support();
					handling->support_modearray(modes, 2);
					handling->set_attribute(0x30000);
					handling->set_valuedefault(4);
					handling->set_attribute_busylocked();
				}
			} else if (opt_splitview_handling && !opt_viewoem_0x80) {
				array_long list;
				list.append(1);
				if (splitview)
					list.append(7);
				handling->reset_support();
				handling->support_modearray(list);
				handling->set_attribute(listattribute(list.count()));
				handling->set_attribute_busylocked();
				handling->set_valuedefault(opt_area_as_splitview && is_sensormode_area() ? 7 : 1);
			}
		}

		array_long sources;
		if (s & TRIG_INTERNAL)
			sources.append(1);
		if (s & TRIG_EXTERNAL)
			sources.append(2);
		if (s & TRIG_SOFTWARE)
			sources.append(3);

		bool multigate = false, multiframe = false, sequential = false, normal = false, start = false,
		     piv = false, edge = false, sync = false, level = false;
		// Modes follow the family in use. With support 0x100021, type 0x20 offers mode 1, as the
		// software start bit is passed over; type 0x1 belongs to neither family and offers modes 1
		// and 6.
		if (!(type & TRIG_SOFTWARE)) {
			multigate = (s & 0x600) != 0;
			multiframe = (s & 0x800) != 0;
			sequential = (s & 0x1000) != 0;
			normal = (s & 0x1A0) != 0;
			start = (s & 0x10) != 0;
			piv = (s & 0x40) != 0;
			// These types are tied to the edge, matching active 1 in their table rows, so the
			// other two active values are not offered.
			if (type == 0x40 || type == 0x200 || type == 0x800 || type == 0x1000) {
				edge = true;
			} else {
				edge = (s & 0x20) != 0;
				sync = (s & 0x80) != 0;
				level = (s & 0x100) != 0;
			}
		}
		if (!(type & TRIG_EXTERNAL)) {
			multiframe = multiframe || (s & TRIG_SOFTMULTIFRAME);
			sequential = sequential || (s & TRIG_SOFTSEQUENTIAL);
			if (s & TRIG_SOFTEDGE)
				edge = normal = true;
			start = start || (s & TRIG_SOFTSTART);
			piv = piv || (s & 0x400000);
		}
		array_long modes, actives;
		if (normal)
			modes.append(1);
		if (piv)
			modes.append(3);
		if (start)
			modes.append(6);
		if (multigate)
			modes.append(7);
		if (multiframe && is_using_multichannelsync())
			modes.append(8);
		if (sequential)
			modes.append(9);
		if (edge)
			actives.append(1);
		if (level)
			actives.append(2);
		if (sync)
			actives.append(3);

		if (readable(handling)) {
			if (m_opening) {
				handling->set_value(handling->get_valuedefault(), 0, 1);
				handling->set_effective(1);
			} else if (opt_splitview_handling) {
				// In split view the user's last choice returns, or 7 if there was none. Outside it
				// the value goes back to 1, without touching the remembered request.
				if (splitview) {
					handling->set_effective(is_triggersource_internal() || is_triggermode_start());
					const double last = handling->get_userset_lastvalue();
					handling->set_value(last > 0 ? last : 7, 0, 1);
				} else {
					handling->set_value(1, 0, 1);
					handling->set_effective(1);
				}
			} else {
				handling->set_effective(is_triggersource_internal() || is_triggermode_start());
			}
		}

		if (multiframe && countp != nullptr) {
			double min = 0, max = 0, step = 0, def = 0;
			if (m_grabber->get_zeloprop_attr(ZELO_IDPROP_TRIGGERMULTIFRAMECOUNT, min, max, step, def) >= 0) {
				// The camera counts at most three frames per trigger.
				countp->set_attribute(0x10000);
				countp->reset_support();
				countp->support_longrange((int)min, (int)(max > 3 ? 3 : max), step > 0 ? (int)step : 1);
				countp->set_valuedefault(def);
				countp->set_attribute_busylocked();
			}
		}

		if (srcp != nullptr) {
			// Carried across the set_attribute below; if it got lost, a start that is still to
			// fire would no longer be re-inquired.
			const uint32_t keepvolatile = srcp->get_attribute() & ATTR_VOLATILE;
			srcp->reset_support();
			srcp->support_modearray(sources);
			srcp->set_attribute(listattribute(sources.count()));
			if (keepvolatile)
				srcp->add_attribute(ATTR_VOLATILE);
			srcp->set_effective(1);
		}
		if (modep != nullptr) {
			modep->reset_support();
			if (modes.count() > 0) {
				modep->support_modearray(modes);
				modep->set_attribute(listattribute(modes.count()));
				modep->set_effective(type != TRIG_INTERNAL);
			}
		}
		if (delayp != nullptr) {
			int flags = 0;
			double min = 0, max = 0, step = 0, def = 0;
			// Feature 257 carries the trigger delay here, in the value step and in
			// set_propertyvalue_trigger. The delay counts with the external source, and with some
			// cameras in mode 7 alone.
			if (m_grabber->iidc_getfeatureinfo(257, flags, min, max, step, def) >= 0) {
				if (triggerdelay_step_override && triggerdelay_step > 0)
					step = triggerdelay_step;
				delayp->reset_support();
				delayp->set_attribute(0x830000);
				delayp->support_range(min, max, step);
				delayp->set_valuedefault(def);
				bool eff = value_of(ZELO_IDPROP_TRIGGERSOURCE, 0) == 2;
				if (opt_delay_multigate_only)
					eff = eff && value_of(ZELO_IDPROP_TRIGGERMODE, 0) == 7;
				delayp->set_effective(eff);
			}
		}
		if (activep != nullptr) {
			const bool tdi = is_sensormode_tdi() != 0;
			if (tdi) {
				actives = array_long();
				actives.append(3);
			}
			activep->reset_support();
			if (actives.count() > 0) {
				activep->support_modearray(actives);
				activep->set_attribute(listattribute(actives.count()));
			}
			activep->set_effective(!tdi && type != TRIG_INTERNAL && actives.count() > 0);
		}
		if (m_opening) {
			int a = 0;
			if (m_grabber->iidc_getsupportacquiretrigger(a) >= 0) {
				// Value 3 stands for both bits clear, so it is offered along with whichever of 4
				// (0x80000000) and 5 (0x20000000) the camera has.
				if (globalp != nullptr && (a & (int)0xA0000000)) {
					array_long list;
					list.append(3);
					if (a & (int)0x80000000)
						list.append(4);
					if (a & 0x20000000)
						list.append(5);
					globalp->reset_support();
					globalp->support_modearray(list);
					globalp->set_attribute(0x230000);
					globalp->set_attribute_readylocked();
					globalp->set_valuedefault(3);
				}
				if (firstp != nullptr && (a & 0x40000000)) {
					static const int both[] = { 1, 2 };
					firstp->reset_support();
					firstp->support_modearray(both, 2);
					firstp->set_attribute(0x230000);
					firstp->set_attribute_readylocked();
					firstp->set_valuedefault(1);
				}
			}
		}
		if (polp != nullptr) {
			// Opening without the camera's polarity support leaves the
			// polarity not effective, whatever it showed before.
			bool unsupported = false;
			if (m_opening) {
				int p = 0;
				if ((s & TRIG_EXTERNAL) && m_grabber->iidc_getsupporttrigpol(p) >= 0) {
					array_long list;
					if (p & 0x2)
						list.append(1);
					if (p & 0x1)
						list.append(2);
					polp->reset_support();
					polp->support_modearray(list);
					polp->set_attribute(list.count() > 1 ? 0x30000 : 0x10000);
				} else {
					unsupported = true;
					polp->set_effective(0);
				}
			}
			if (readable(polp)) {
				// While inhibited, set_propertyvalue_trigger stores a new polarity without sending
				// it.
				polp->set_inhibit(readable_is(ZELO_IDPROP_SENSORMODE, 15));
				if (!unsupported)
					polp->set_effective((type & TRIG_EXTERNAL) != 0);
			}
		}
		if (timesp != nullptr) {
			double min = 0, max = 0, step = 0, def = 0;
			if (m_grabber->get_zeloprop_attr(ZELO_IDPROP_TRIGGERTIMES, min, max, step, def) >= 0) {
				timesp->reset_support();
				timesp->set_attribute(0x30000);
				timesp->support_longrange((int)min, (int)max, step > 0 ? (int)step : 1);
				timesp->set_valuedefault(def);
				timesp->set_effective(is_triggertimes_effective());
			}
		}
		if (is_support_trigger_softwarestart()) {
			add_attr_busylocked(srcp);
			add_attr_busylocked(activep);
			add_attr_busylocked(modep);
		}
		if (readable(countp))
			countp->set_effective(is_triggermode_multiframe());
	}

	if (values) {
		// Looked up by type, not by code, so an emulated start still shows as source 3, mode 6
		// while the grabber runs 0x1.
		const fgtriggerrow &row = fgtrigger_row(type);
		if (m_opening) {
			zelo_property *sensormode = prop(ZELO_IDPROP_SENSORMODE);
			if (readable(sensormode))
				sensormode->set_value(sensormode->get_value(0), 0, 1);
			set_both(srcp, row.source, 1);
			if (row.mode != 0) {
				set_both(modep, row.mode, 1);
				set_both(activep, row.active, 1);
			} else {
				// The internal row has no mode or active value. On opening there is no earlier
				// request to keep, so the defaults are taken.
				if (readable(modep))
					set_both(modep, modep->get_valuedefault(), 1);
				if (readable(activep))
					set_both(activep, activep->get_valuedefault(), 1);
			}
		} else {
			// A zero in the row keeps the user's request: going internal changes the source to 1
			// and leaves the mode and active value as last asked for.
			const int source = row.source != 0 ? row.source : lastvalue_int(srcp);
			const int mode = row.mode != 0 ? row.mode : lastvalue_int(modep);
			const int active = row.active != 0 ? row.active : lastvalue_int(activep);
			if (srcp != nullptr)
				srcp->set_value(source, 0, 1);
			if (modep != nullptr)
				modep->set_value(mode, 0, 1);
			if (activep != nullptr)
				activep->set_value(active, 0, 1);
		}
		if (readable(delayp)) {
			double v = 0;
			// On opening the camera's delay is taken over. Later the user's request is shown,
			// rounded to the allowed steps, and 0 if the delay cannot be written.
			if (m_opening) {
				if (m_grabber->iidc_getfeaturevalue(257, v) < 0)
					v = 0;
			} else if (writable(delayp)) {
				v = delayp->get_userset_lastvalue();
				update_propertyvalue_autorounding(delayp, v);
			}
			delayp->set_value(v, 0, 1);
		}
		if (polp != nullptr) {
			int pol = 0;
			if (m_grabber->iidc_gettrigpol(pol) >= 0)
				polp->set_value(pol == 1 ? 2 : 1, 0, 1);
		}
		if (m_opening) {
			int g = 0;
			if (m_grabber->iidc_getacquiretrigger(g) >= 0) {
				if (readable(globalp))
					globalp->set_value((g & (int)0x80000000) ? 4 : (g & 0x20000000) ? 5 : 3, 0, 1);
				if (readable(firstp))
					firstp->set_value((g & 0x40000000) ? 2 : 1, 0, 1);
			}
		}
		double v = 0;
		if (readable(timesp) && m_grabber->get_zeloprop_value(ZELO_IDPROP_TRIGGERTIMES, v) >= 0 &&
		    is_triggertimes_effective())
			timesp->set_value(v, 0, 1);
		if (readable(countp) && m_grabber->get_zeloprop_value(ZELO_IDPROP_TRIGGERMULTIFRAMECOUNT, v) >= 0)
			countp->set_value(v, 0, 1);
	}

	if (attributes) {
		// Left to the end so that these conditions are judged with the new values in place.
		if (writable(globalp))
			globalp->set_effective(is_trigger_globalexposure_effective());
		if (writable(firstp))
			firstp->set_effective(is_firsttrigger_behavior_effective());
		update_triggersource_volatile();
	}
	return r;
}

/*
 * Writes and the source's inquiry.
 */

int viewiidc::set_propertyvalue_trigger(zelo_property *p, double v)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(v))
		return ZELOERR_INVALIDPARAM;
	// While the partner is busy the value is shown but not sent, and success is returned.
	if (m_partner != nullptr && m_partner->is_busy()) {
		p->set_value(v, 0, 1);
		return 1;
	}
	int r;
	// The properties in this switch have a grabber setting of their own and return from here.
	// Source, mode, active and handling fall through, because together they make one trigger code.
	switch (p->get_id()) {
	case ZELO_IDPROP_TRIGGERTIMES:
	case ZELO_IDPROP_TRIGGERMULTIFRAMECOUNT:
		r = m_grabber->set_zeloprop_value(p->get_id(), v);
		if (r >= 0)
			p->set_value(v, 0, 1);
		return r;
	case ZELO_IDPROP_TRIGGERPOLARITY:
		if (p->get_attribute2() & ZPROP_ATTR2_INHIBIT) {
			p->set_userset_lastvalue(v, 1);
			p->set_value(v, 0, 1);
			return 1;
		}
		if (is_not_changed_triggerparam_in_busystate() && is_busy()) {
			p->set_userset_lastvalue(v, 0);
			p->set_value(v, 0, 1);
			return 1;
		}
		r = m_grabber->iidc_settrigpol(v == 2 ? 1 : 2);
		if (r < 0)
			return r;
		p->set_value(v, 0, 1);
		return 1;
	case ZELO_IDPROP_TRIGGERDELAY:
		update_propertyvalue_autorounding(p, v);
		// A delay that does not count now is kept as the user's request. The end of this method
		// sends it once the source becomes external.
		if (effective(p)) {
			r = m_grabber->iidc_setfeaturevalue(257, v);
			if (r < 0)
				return r;
			last_triggerdelay = v;
		} else {
			p->set_userset_lastvalue(v, 1);
		}
		p->set_value(v, 0, 1);
		return 1;
	case ZELO_IDPROP_TRIGGERGLOBALEXPOSURE:
		r = v == 4 ? m_grabber->iidc_setacquiretrigger((int)0x80000000)
		    : v == 5 ? m_grabber->iidc_setacquiretrigger(0x20000000)
			     : m_grabber->iidc_clearacquiretrigger((int)0xA0000000);
		if (r < 0)
			return r;
		p->set_value(v, 0, 1);
		raise_groups(0x1000E, 0x6);
		return 1;
	case ZELO_IDPROP_FIRSTTRIGGERBEHAVIOR:
		r = v == 2 ? m_grabber->iidc_setacquiretrigger(0x40000000)
			   : m_grabber->iidc_clearacquiretrigger(0x40000000);
		if (r < 0)
			return r;
		p->set_value(v, 0, 1);
		return 1;
	default:
		break;
	}

	// Kept for undoing the change if the grabber refuses the combined trigger. The new values must
	// be in the property first, since update_iidctrigger reads them from there.
	const int oldlast = (int)p->get_userset_lastvalue(), oldvalue = (int)p->get_value(0);
	p->set_value(v, 0, 1);
	p->set_userset_lastvalue(v, 0);
	if (p->get_id() == ZELO_IDPROP_INTERNALTRIGGERHANDLING) {
		if (opt_viewoem_0x80)
			update_internal_maximumframerate(0);
		const uint32_t bits = 0x10002 | (opt_splitview_handling ? 0x4 : 0);
		raise_groups(bits, bits);
	}
	// A property without effect keeps its new value for later and leaves the camera alone.
	if (!effective(p))
		return 1;
	update_triggersource_volatile();
	if (in_triggermode_set) {
		raise_groups(0x1000E, 0x6);
		return 1;
	}
	r = update_iidctrigger(1);
	if (r < 0) {
		p->set_value(oldvalue, 0, 1);
		p->set_userset_lastvalue(oldlast, 1);
		return r;
	}
	if (p->get_id() == ZELO_IDPROP_TRIGGERSOURCE)
		update_inhibit_properties_alu();
	zelo_property *delay = prop(ZELO_IDPROP_TRIGGERDELAY);
	if (readable(delay)) {
		double want = 0;
		bool needed;
		// The camera's delay must be 0 unless the source is external. With a request of 0.001,
		// changing to source 1 sends 0 and changing back to 2 sends 0.001 again. last_triggerdelay
		// holds what was last sent, so an unchanged delay is not repeated.
		if (value_of(ZELO_IDPROP_TRIGGERSOURCE, 0) == 2) {
			want = delay->get_userset_lastvalue();
			needed = want != last_triggerdelay;
		} else {
			needed = last_triggerdelay != 0;
		}
		if (needed) {
			update_propertyvalue_autorounding(delay, want);
			r = m_grabber->iidc_setfeaturevalue(257, want);
			if (r >= 0)
				last_triggerdelay = want;
		}
	}
	return r;
}

// Serves the trigger source alone. Once the start has happened it rewrites the stored type, the
// flags and the properties to internal, so later reads agree with the free-running camera.
int viewiidc::inquire_propertyvalue_trigger(zelo_property *p)
{
	if (p == nullptr || p->get_id() != ZELO_IDPROP_TRIGGERSOURCE)
		return ZELOERR_NOTIMPLEMENT;
	int code = 0, type = 0;
	const int r = iidc_getfgtrigger(code, type);
	if (r < 0)
		return r;
	if (!is_starttrigger_fired(code, type))
		return 1;
	// The start has happened: the camera runs free.
	triggertype_slot() = TRIG_INTERNAL;
	// An emulated start is used up by its fire: it is disarmed and its held-back capture
	// forgotten, so a later fire goes to the grabber.
	if (starttrigger_fired) {
		starttrigger_armed = 0;
		m_softstart_pending = 0;
		starttrigger_fired = 0;
	}
	// Both values change, or the next property2fgtrigger would ask for the start trigger again.
	set_both(p, 1, 1);
	p->remove_attribute(ATTR_VOLATILE);
	for (int id : { ZELO_IDPROP_TRIGGERACTIVE, ZELO_IDPROP_TRIGGERMODE, ZELO_IDPROP_TRIGGERPOLARITY,
			ZELO_IDPROP_TRIGGERTIMES }) {
		zelo_property *q = prop(id);
		if (q != nullptr)
			q->set_effective(0);
	}
	return 1;
}

/*
 * Predicates.
 */

int viewiidc::is_triggeractive_level()
{
	return viewgrab::is_triggeractive_level();
}

int viewiidc::is_triggermode_multiframe()
{
	return !is_triggersource_internal() && readable_is(ZELO_IDPROP_TRIGGERMODE, 8) ? 1 : 0;
}

int viewiidc::is_support_trigger_softwarestart()
{
	zelo_property *src = prop(ZELO_IDPROP_TRIGGERSOURCE);
	// Needs source 3 in the property's list, so the answer depends on update_properties_trigger
	// having built it.
	return src != nullptr && src->is_support(3) && (opt_camera_softstart || softstart_emulation) ? 1 : 0;
}

int viewiidc::is_triggertimes_effective()
{
	int code = 0, type = 0;
	if (iidc_getfgtrigger(code, type) < 0)
		return 0;
	return type == 0x80 || type == 0x200 || type == 0x400 ? 1 : 0;
}

int viewiidc::is_exposuretime_effective()
{
	// If the trigger cannot be read, the exposure time counts as effective. Types 0x80 and 0x100,
	// shown as active 3 and 2, are those where it does not.
	int code = 0, type = 0;
	if (iidc_getfgtrigger(code, type) < 0)
		return 1;
	return type != 0x80 && type != 0x100 ? 1 : 0;
}

int viewiidc::is_not_changed_triggerparam_in_busystate()
{
	return is_triggersource_internal() && (camerasetting_option & 0x40) ? 1 : 0;
}

int viewiidc::is_enable_internal_on_areaidle()
{
	return opt_internal_on_areaidle && is_sensormode_area() ? 1 : 0;
}

/*
 * Gating of the old interface on cameras with the multi-gate trigger: the
 * gate delay is "TRIGGER DELAY" and the gate width "EXPOSURE TIME"; the
 * ranges are the grabber's.
 */

namespace {

enum : int32_t {
	// The first two are request bits of a gating value; the GATEATTR masks select parts of the
	// attribute record, three bits each for delay and width.
	GATE_DELAY = 0x4,
	GATE_WIDTH = 0x8,
	GATEATTR_KIND = 0x1,
	GATEATTR_DELAY = 0xE0, /* minimum, maximum, step */
	GATEATTR_WIDTH = 0x700,
};

/* The grabber's record: its size and request words, then from this byte on
 * the interval's, the delay's and the width's minimum, maximum and step. */
const size_t GRABGATE_VALUES = 8;

} // namespace

// Repacks between the old interface's record and the grabber's. On failure the caller's record is
// left as it was.
int viewiidc::get_gatingattr(_GATINGATTR &attr)
{
	gatingattr a;
	memcpy(&a, &attr, sizeof a);
	_GATINGATTR g;
	memset(&g, 0, sizeof g);
	g.size = (int32_t)sizeof g;
	g.word[0] = a.flags & (GATEATTR_KIND | GATEATTR_DELAY | GATEATTR_WIDTH);
	// Nine doubles in the grabber's order: 0 to 2 interval, 3 to 5 delay, 6 to 8 width. The
	// interval goes out as zeros and is not handed back. Copying by bytes keeps the layouts
	// independent of alignment.
	double v[9] = {};
	memcpy(v + 3, a.delay, sizeof a.delay);
	memcpy(v + 6, a.width, sizeof a.width);
	memcpy(reinterpret_cast<char *>(&g) + GRABGATE_VALUES, v, sizeof v);
	const int r = m_grabber->get_gatingattr(g);
	if (r < 0)
		return r;
	memcpy(v, reinterpret_cast<const char *>(&g) + GRABGATE_VALUES, sizeof v);
	memcpy(a.delay, v + 3, sizeof a.delay);
	memcpy(a.width, v + 6, sizeof a.width);
	a.flags = g.word[0] & (GATEATTR_KIND | GATEATTR_DELAY | GATEATTR_WIDTH);
	memcpy(&attr, &a, sizeof a);
	return r;
}

int viewiidc::get_gatingvalue(void *value)
{
	return serve_gatingvalue(value, false);
}

int viewiidc::set_gatingvalue(void *value)
{
	return serve_gatingvalue(value, true);
}

// Reads or writes the requested parts through the ordinary properties, so their checks and
// rounding apply. It needs trigger 0x200 on the grabber.
int viewiidc::serve_gatingvalue(void *value, bool write)
{
	int s = 0;
	if (value == nullptr || m_grabber->iidc_getsupportfgtrigger(s) < 0 || !(s & 0x200))
		return ZELOERR_NOTSUPPORT;
	gatingvalue g;
	memcpy(&g, value, sizeof g);
	auto serve = [&](int id, double &seconds) {
		return write ? set_propertyvalue(id, seconds, 0, 0) : get_propertyvalue(id, seconds, 0, 1);
	};
	int served = 0;
	if ((g.flags & GATE_DELAY) && serve(ZELO_IDPROP_TRIGGERDELAY, g.delay) >= 0)
		served |= GATE_DELAY;
	if ((g.flags & GATE_WIDTH) && serve(ZELO_IDPROP_EXPOSURETIME, g.width) >= 0)
		served |= GATE_WIDTH;
	// The returned flags tell what worked, the return value does not: a request of 0xC whose width
	// is refused comes back as 0x4 with result 1.
	g.flags = served;
	memcpy(value, &g, sizeof g);
	return 1;
}

/*
 * The sequential trigger of the base view: the USB view has the registers.
 */

int viewiidc::update_properties_sequentialtrigger(int, int)
{
	return 1;
}

int viewiidc::set_propertyvalue_sequentialtrigger(zelo_property *, double)
{
	return ZELOERR_UNREACH;
}

int viewiidc::iidc_getsupportsequentialtrigger_numberofpreset(double &, double &, double &, double &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getsequentialtrigger_numberofpreset(double &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_setsequentialtrigger_numberofpreset(double)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getsequentialtrigger_onoff(double &)
{
	// setup_sequentialtrigger takes this failure as an unknown state and goes on to write, which
	// fails here too. A view that offers trigger mode 9 therefore has to override these calls, or
	// iidc_setfgtrigger ends in an error and puts the old code back.
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_setsequentialtrigger_onoff(double)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getsequentialtrigger_startindex(double &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_setsequentialtrigger_startindex(double)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getsequentialtrigger_status()
{
	return ZELOERR_NOTIMPLEMENT;
}
