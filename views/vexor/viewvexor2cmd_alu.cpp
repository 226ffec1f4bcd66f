/*
 * viewvexor2cmd: the image-processing group of the regular models: dark
 * and shading correction with their calibrations (capture modes 2 and 3),
 * the camera's correction memories, the calibration parameters, the
 * status of the stored data and the sensor gap correction. The camera holds
 * the truth: what the group shows comes from the command table and from
 * fresh QF queries; a load that leaves no data of its kind is refused.
 */
#include "viewvexor2cmd.h"

#include "property.h"
#include "vexortext.h"
#include "zeloerr.h"

namespace {

// The identifiers end in a zero hex digit because the write path clears the low four bits of a
// property's id before comparing. OFF and ON are property values (1 and 2), not camera codes: GI,
// for example, takes 0 and 1. TARGET_MAXIMUM and TARGET_USER are what CM is sent, while
// METHOD_MAXIMUM and METHOD_TARGET are the property values that map to them.
enum : int {
	PROP_SUBTRACTMEMORY = 0x00380220,
	PROP_STORESUBTRACT = 0x00380230,
	PROP_DARKSTABLEMAX = 0x00380250,
	PROP_SHADING = 0x00380310,
	PROP_SHADINGMEMORY = 0x00380320,
	PROP_STORESHADING = 0x00380330,
	PROP_METHOD = 0x00380340,
	PROP_TARGET = 0x00380350,
	PROP_SHADINGSTABLEMIN = 0x00380360,
	PROP_SAMPLES = 0x00380370,
	PROP_TARGETMIN = 0x00380680,
	PROP_SUBTRACTSTATUS = 0x003802F0,
	PROP_SHADINGSTATUS = 0x00380300,
	PROP_GAPCORRECT = 0x00380620,
	OFF = 1,
	ON = 2,
	NORMAL = 1,
	DARK = 2,
	SHADINGCALIB = 3,
	METHOD_MAXIMUM = 2,
	METHOD_TARGET = 3,
	TARGET_MAXIMUM = 1,
	TARGET_USER = 1024,
	KIND_DARK = 1,
	KIND_SHADING = 2,
	GM_AREA = 8,
	WRITABLE = 0x30000,
	READONLY = 0x10000,
	ATTR2_MEMORY = 0x1,
	ATTR2_INHIBIT = (int)0x80000000,
	STATUS_NONE = 1,
	STATUS_FORWARD = 2,
	STATUS_BACKWARD = 3,
	STATUS_BOTH = 4,
};

// Stricter than present(): the CMD2_ALWAYSSEND flag must be set as well. The attribute pass offers
// captures, correction switches and memories only for commands that pass this test.
bool marked(const xcommand2 *c)
{
	return c != nullptr && c->is_supported() && (c->sendflags & CMD2_ALWAYSSEND) != 0;
}

// Accepts null. The attribute pass makes a property readable when its command exists, so later
// steps use this test to skip what the camera does not offer.
bool readable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE) != 0;
}

// The reset comes first so that modes offered by an earlier refresh do not stay in the list.
void set_list(zelo_property *p, const array_long &list)
{
	p->reset_support();
	p->support_modearray(list);
}

/* The data status of one kind from the flags of both directions. */
int data_status(int forward, int backward)
{
	return forward && backward ? STATUS_BOTH : forward ? STATUS_FORWARD : backward ? STATUS_BACKWARD : STATUS_NONE;
}

} // namespace

int make_modearraylong(array_long &list, int min, int max, int step)
{
	list.clear();
	if (max < min || step < 1)
		return 0;
	// The counter is 64 bits wide so that the last addition can pass max without overflowing when
	// max is near the int limit. With min 0, max 7 and step 3 the list is 0, 3, 6.
	for (int64_t v = min; v <= max; v += step)
		list.append((int)v);
	return 1;
}

bool viewvexor2cmd::is_areamode_alu() const
{
	return present(command_table.GM) && command_table.GM->get_value() == GM_AREA;
}

void viewvexor2cmd::get_dataflags(int &dark, int &shading)
{
	// The flags are cleared before the call because its result is ignored: where the query stores
	// nothing, both kinds count as having no data.
	dark = shading = 0;
	get_calibration_enableflag(dark, shading, -1);
}

int viewvexor2cmd::update_properties_alu(int values, int attributes)
{
	if (is_use_tempprocess(VEXOR2_GROUP_ALU))
		return _temp_update_properties_alu(values, attributes);
	return _update_properties_alu(values, attributes);
}

void viewvexor2cmd::store_datastatus()
{
	const VEXOR2_COMMAND &t = command_table;
	zelo_property *substatus = vexor2_property(PROP_SUBTRACTSTATUS);
	zelo_property *shstatus = vexor2_property(PROP_SHADINGSTATUS);
	// The regular update makes the status properties readable only when QF is supported, so this
	// test also keeps the queries below from running without it.
	if (!readable(substatus))
		return;
	int dark = 0, shade = 0;
	// With twostatus, direction 1 fills the forward flags and direction 2 the backward ones. Dark
	// data in forward only gives STATUS_FORWARD (2); shading data in both gives STATUS_BOTH (4).
	// Otherwise just direction 1 is asked and the result is NONE or FORWARD, matching the modes
	// offered for these properties.
	if (t.QF->twostatus) {
		int fd = 0, fs = 0, bd = 0, bs = 0;
		get_calibration_enableflag(fd, fs, 1);
		get_calibration_enableflag(bd, bs, 2);
		dark = data_status(fd, bd);
		shade = data_status(fs, bs);
	} else {
		int fd = 0, fs = 0;
		get_calibration_enableflag(fd, fs, 1);
		dark = fd ? STATUS_FORWARD : STATUS_NONE;
		shade = fs ? STATUS_FORWARD : STATUS_NONE;
	}
	update_property_value(substatus, 0, dark);
	if (readable(shstatus))
		update_property_value(shstatus, 0, shade);
}

void viewvexor2cmd::support_alu_stabilitylevels(zelo_property *darkmax, zelo_property *shmin)
{
	/* BS parameter 0 is the dark maximum, 1 the shading minimum; the
	 * four-parameter form keeps one per channel. */
	const VEXOR2_COMMAND &t = command_table;
	// The loop index doubles as the BS parameter index. With BS4 the range of the first pair,
	// parameters 0 and 1, stands for both channels. A camera with neither form leaves the two
	// properties as they were.
	for (int i = 0; i < 2; i++) {
		zelo_property *p = i == 0 ? darkmax : shmin;
		int32_t min = 0, max = 0, step = 0, def = 0;
		if (present(t.BS2)) {
			translate_attributes(p, t.BS2);
			t.BS2->get_support_range(i, min, max, step, def);
		} else if (present(t.BS4)) {
			translate_attributes(p, t.BS4);
			t.BS4->get_support_range(i, min, max, step, def);
			p->support_channel(2);
		} else {
			continue;
		}
		p->set_attribute_busylocked();
		p->support_range(min, max, step);
		p->set_valuedefault(def);
	}
}

void viewvexor2cmd::support_alu_samples(zelo_property *samples, bool area)
{
	/* JS gives the sample count as a power of two. */
	const VEXOR2_COMMAND &t = command_table;
	if (!present(t.JS))
		return;
	int32_t jmin = 0, jmax = 0, jstep = 0, jdef = 0;
	// The exponent is the third JS parameter, index 2, the same one the value pass reads and the
	// SAMPLES write sends.
	t.JS->get_support_range(2, jmin, jmax, jstep, jdef);
	samples->set_attribute(area ? READONLY : WRITABLE);
	samples->set_attribute_busylocked();
	samples->reset_support();
	// An exponent range of 8 to 11 with step 1 would offer 256, 512, 1024 and 2048. The test on
	// jstep prevents an endless loop, and k stays below 31 because 1 << 31 does not fit a positive
	// int.
	for (int k = jmin; jstep > 0 && k <= jmax && k < 31; k += jstep)
		samples->support_mode(1 << k);
	samples->set_valuedefault(jdef >= 0 && jdef < 31 ? 1 << jdef : 1);
}

void viewvexor2cmd::support_alu_gapcorrect(zelo_property *gap)
{
	if (!present(command_table.GI))
		return;
	gap->set_attribute(WRITABLE);
	gap->reset_support();
	gap->support_mode(OFF);
	gap->support_mode(ON);
}

// Works in two passes that may be asked for separately: attributes decide what is offered,
// writable and effective, then values store the numbers. Ranges and defaults are set up only in a
// full update; other refreshes redo what follows from area mode, the capture mode and the camera's
// data flags. Area mode takes away the calibration captures and holds both corrections at OFF.
int viewvexor2cmd::_update_properties_alu(int values, int attributes)
{
	const VEXOR2_COMMAND &t = command_table;
	const bool area = is_areamode_alu();
	const bool full = is_full_update() != 0;
	zelo_property *capture = vexor2_property(VEXOR2_PROP_CAPTUREMODE);
	zelo_property *subtract = vexor2_property(VEXOR2_PROP_SUBTRACT);
	zelo_property *submemory = vexor2_property(PROP_SUBTRACTMEMORY);
	zelo_property *substore = vexor2_property(PROP_STORESUBTRACT);
	zelo_property *darkmax = vexor2_property(PROP_DARKSTABLEMAX);
	zelo_property *shading = vexor2_property(PROP_SHADING);
	zelo_property *shmemory = vexor2_property(PROP_SHADINGMEMORY);
	zelo_property *shstore = vexor2_property(PROP_STORESHADING);
	zelo_property *method = vexor2_property(PROP_METHOD);
	zelo_property *target = vexor2_property(PROP_TARGET);
	zelo_property *shmin = vexor2_property(PROP_SHADINGSTABLEMIN);
	zelo_property *samples = vexor2_property(PROP_SAMPLES);
	zelo_property *targetmin = vexor2_property(PROP_TARGETMIN);
	zelo_property *substatus = vexor2_property(PROP_SUBTRACTSTATUS);
	zelo_property *shstatus = vexor2_property(PROP_SHADINGSTATUS);
	zelo_property *gap = vexor2_property(PROP_GAPCORRECT);
	// The group is handled as a whole: if one property is missing nothing is touched, and the call
	// still reports success.
	if (capture == nullptr || subtract == nullptr || submemory == nullptr || substore == nullptr ||
	    darkmax == nullptr || shading == nullptr || shmemory == nullptr || shstore == nullptr || method == nullptr ||
	    target == nullptr || shmin == nullptr || samples == nullptr || targetmin == nullptr || substatus == nullptr ||
	    shstatus == nullptr || gap == nullptr)
		return 1;
	int d = 0, s = 0;
	if (attributes) {
		get_dataflags(d, s);
		array_long list;
		list.append(NORMAL);
		if (!area && marked(t.DB))
			list.append(DARK);
		// Shading calibration is offered only once dark data exists for the current direction, so
		// a dark calibration or a dark load has to come first.
		if (!area && d && marked(t.BA))
			list.append(SHADINGCALIB);
		capture->set_attribute(list.count() > 1 ? WRITABLE : READONLY);
		capture->set_attribute_busylocked();
		set_list(capture, list);

		if (full)
			support_alu_stabilitylevels(darkmax, shmin);
		if (marked(t.DB)) {
			subtract->reset_support();
			subtract->support_mode(OFF);
			if (area) {
				subtract->set_attribute(READONLY);
			} else {
				subtract->support_mode(ON);
				subtract->set_attribute(WRITABLE);
				subtract->set_attribute_busylocked();
			}
		}
		array_long memories;
		int32_t mmin = 0, mmax = 0, mstep = 0, mdef = 0;
		if (marked(t.CL)) {
			t.CL->get_support_range(0, mmin, mmax, mstep, mdef);
			make_modearraylong(memories, mmin, mmax, mstep);
			for (int i = 0; i < 2; i++) {
				zelo_property *p = i == 0 ? submemory : shmemory;
				translate_attributes(p, t.CL);
				p->set_attribute2(ATTR2_MEMORY, 0);
				p->set_attribute_busylocked();
				// The shading memory follows the same rule as the shading switch: without dark
				// data it cannot be written.
				if (area || (i == 1 && !d))
					p->remove_attribute(ZPROP_ATTR_WRITABLE);
				set_list(p, memories);
				p->set_valuedefault(mmin);
				if (p->get_attribute() & ZPROP_ATTR_WRITABLE)
					p->set_effective(i == 0 ? d : s);
			}
		}
		if (marked(t.CS)) {
			int32_t smin = 0, smax = 0, sstep = 0, sdef = 0;
			t.CS->get_support_range(0, smin, smax, sstep, sdef);
			array_long stores;
			make_modearraylong(stores, smin, smax, sstep);
			for (int i = 0; i < 2; i++) {
				zelo_property *p = i == 0 ? substore : shstore;
				translate_attributes(p, t.CS);
				p->set_attribute2(ATTR2_MEMORY, 0);
				p->set_attribute_busylocked();
				// Storing has a purpose only when there is data of that kind. The write path
				// checks this effective bit and answers ZELOERR_NOCORRECTIONDATA without it.
				p->set_effective(!area && (i == 0 ? d : s));
				set_list(p, stores);
				p->set_valuedefault(smin);
			}
		}
		const int m = (int)capture->get_value(0);
		/* Dark correction as the value pass below sets SUBTRACT from the
		 * data flags just read: its stored value is the one before the
		 * open or before the calibration that changed the data. */
		const bool subtracting = readable(subtract) ? d && !area : subtract->get_value(0) == ON;
		// The dark maximum matters during a dark calibration, or in a normal capture while dark
		// correction is off. The shading minimum further down takes the opposite normal case, so
		// outside area mode subtracting decides which of the two applies.
		if (darkmax->get_attribute() & ZPROP_ATTR_WRITABLE)
			darkmax->set_effective(m == DARK || (m != SHADINGCALIB && !area && !subtracting));

		if (full) {
			bool usetarget = false;
			if (present(t.CM)) {
				method->reset_support();
				if (t.CM->is_support_target(TARGET_MAXIMUM))
					method->support_mode(METHOD_MAXIMUM);
				if (t.CM->is_support_target(TARGET_USER)) {
					method->support_mode(METHOD_TARGET);
					usetarget = true;
				}
				// With a single method there is nothing to choose, so the property is read-only
				// even outside area mode.
				method->set_attribute(method->get_supportcount() < 2 || area ? READONLY : WRITABLE);
				method->set_attribute_busylocked();
				method->set_valuedefault(t.CM->get_targetdefault() == TARGET_USER ? METHOD_TARGET : METHOD_MAXIMUM);
			}
			if (usetarget) {
				int32_t umin = 0, umax = 0, ustep = 0, udef = 0;
				t.CM->get_support_range_userset(umin, umax, ustep, udef);
				const int floor = t.usersetfloor;
				int def = udef;
				int low = umin;
				// The camera accepts levels below the floor, so TARGET MIN lets the user pick
				// which lower bound applies. Take umin 0, floor 2000 and udef 1000: regular models
				// default to a bound of 2000 and a target of 2000, while OEM models default to a
				// bound of 0 and a target of 1000. TARGET's range starts at the floor here and is
				// corrected below where the bound differs.
				if (umin < floor) {
					targetmin->reset_support();
					targetmin->support_mode(umin);
					targetmin->support_mode(floor);
					targetmin->set_attribute(area ? READONLY : WRITABLE);
					targetmin->set_attribute_busylocked();
					const int mindef = (t.featureflags & VEXOR2_FEATURE_OEM) ? umin : floor;
					targetmin->set_valuedefault(mindef);
					def = udef > mindef ? udef : mindef;
					low = floor;
				}
				target->set_attribute(area ? READONLY : WRITABLE);
				target->set_attribute_busylocked();
				target->support_range(low, umax, ustep);
				target->set_valuedefault(def);
			}
			support_alu_samples(samples, area);
		}
		if (marked(t.BA)) {
			shading->reset_support();
			shading->support_mode(OFF);
			if (area) {
				shading->set_attribute(READONLY);
			} else {
				shading->support_mode(ON);
				// Shading correction can be switched only while dark data is present.
				shading->set_attribute(d ? WRITABLE : READONLY);
				shading->set_attribute_busylocked();
			}
		}
		if (readable(method))
			method->set_effective(m == SHADINGCALIB);
		if (readable(samples))
			samples->set_effective(m == SHADINGCALIB);
		// Asks CM for the target it currently holds, not the METHOD property, so the level is
		// effective only when the calibration will use it.
		const bool bytarget = m == SHADINGCALIB && t.CM->get_target() == TARGET_USER;
		if (readable(target))
			target->set_effective(bytarget);
		if (readable(targetmin)) {
			targetmin->set_effective(bytarget);
			/* TARGET MIN is TARGET's lower bound. */
			const int low = (int)(full ? targetmin->get_valuedefault() : targetmin->get_value(0));
			if (low != (int)target->get_valuemin()) {
				int32_t umin = 0, umax = 0, ustep = 0, udef = 0;
				t.CM->get_support_range_userset(umin, umax, ustep, udef);
				target->support_range(low, umax, ustep);
				target->set_valuedefault(udef > low ? udef : low);
			}
		}
		if (readable(shmin))
			shmin->set_effective(m == SHADINGCALIB || (m != DARK && !area && subtracting));
		if (full && t.QF->is_supported()) {
			for (zelo_property *p : { substatus, shstatus }) {
				p->set_attribute(READONLY);
				p->reset_support();
				for (int v = STATUS_NONE; v <= (t.QF->twostatus ? STATUS_BOTH : STATUS_FORWARD); v++)
					p->support_mode(v);
			}
		}
		if (full)
			support_alu_gapcorrect(gap);
	}
	if (values) {
		// The flags are asked again because this pass can run without the attribute pass, which
		// would leave both at 0.
		get_dataflags(d, s);
		const auto to_default = [&](zelo_property *p) {
			if (readable(p))
				update_property_value(p, 0, p->get_valuedefault());
		};
		if (full) {
			to_default(submemory);
			to_default(substore);
			to_default(darkmax);
		}
		// The switch mirrors the camera: it shows ON whenever dark data is in place, whatever was
		// last written to the property. SHADING below works the same way.
		if (readable(subtract))
			update_property_value(subtract, 0, d && !area ? ON : OFF);
		if (full) {
			to_default(shmemory);
			to_default(shstore);
			if (present(t.JS)) {
				// Unlike its neighbours, SAMPLES takes the exponent the command table holds rather
				// than the default; an exponent outside 0 to 30 gives 1.
				const int k = t.JS->get_value(2);
				update_property_value(samples, 0, k >= 0 && k < 31 ? 1 << k : 1);
			}
			to_default(method);
			to_default(target);
			to_default(shmin);
			to_default(targetmin);
		}
		if (readable(shading))
			update_property_value(shading, 0, s && !area ? ON : OFF);
		store_datastatus();
		if (full && present(t.GI))
			update_property_value(gap, 0, t.GI->get_value() == 1 ? ON : OFF);
	}
	return 1;
}

/* The group's writes. */

int viewvexor2cmd::load_check(int kind)
{
	VEXOR2_COMMAND &t = command_table;
	int r = 1;
	if (t.QF->is_supported()) {
		// The reply from before the load must not be used, so QF is marked stale and the flags
		// come from a new query. Without QF the load is accepted unchecked.
		mark_stale(t.QF);
		int d = 0, s = 0;
		get_dataflags(d, s);
		if (!(kind == KIND_DARK ? d : s))
			r = ZELOERR_NOCORRECTIONDATA;
	}
	if (t.featureflags & VEXOR2_FEATURE_CMTARGET) {
		// CM is given the target and level it already holds, so the flag is raised first to have
		// them sent again. This happens even when the data check failed, and that earlier error is
		// kept over one from CM.
		t.CM->sendflags |= CMD2_RESENDONCE;
		const int cm = _submit_CM(t.CM, t.CM->get_target(), t.CM->get_userlevel());
		if (cm < 0 && r >= 0)
			r = cm;
	}
	return r;
}

int viewvexor2cmd::set_propertyvalue_alu(zelo_property *prop, int option, double value)
{
	if (is_use_tempprocess(VEXOR2_GROUP_ALU))
		return temp_set_propertyvalue_alu(prop, option, value);
	return set_propertyvalue_alu_regular(prop, option, value);
}

int viewvexor2cmd::set_propertyvalue_alu_regular(zelo_property *prop, int option, double value)
{
	// Both tests run before a command is built, so the cases below can rely on a writable property
	// and a value from its offered range or list.
	if (!(prop->get_attribute() & ZPROP_ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	VEXOR2_COMMAND &t = command_table;
	const int id = prop->get_id() & ~0xF;
	const int v = (int)value;
	const auto alu_pending = [&] { mark_pending(VEXOR2_GROUP_ALU); };
	switch (id) {
	case VEXOR2_PROP_CAPTUREMODE:
		// Nothing is sent to the camera here. The mode decides which calibration parameters are
		// effective, hence the pending refresh of this group along with the camera status.
		prop->set_value(value);
		mark_pending(VEXOR2_GROUP_ALU | VEXOR2_GROUP_CAMERASTATUS);
		return 1;
	case VEXOR2_PROP_SUBTRACT:
	case PROP_SHADING: {
		if (prop->get_value(0) == value)
			return 1;
		const bool dark = id == VEXOR2_PROP_SUBTRACT;
		int r;
		// Switching on means loading the selected memory with CL and checking that data of that
		// kind arrived. Switching off sends CI, which carries no kind, so QF is marked stale and
		// the refresh takes both corrections from a new reply.
		if (v == ON) {
			const int memory = (int)property_value(dark ? PROP_SUBTRACTMEMORY : PROP_SHADINGMEMORY, 0);
			r = _submit_long2(t.CL, memory, dark ? KIND_DARK : KIND_SHADING);
			if (r >= 0)
				r = load_check(dark ? KIND_DARK : KIND_SHADING);
		} else {
			r = _submit_noparam(t.CI);
			if (t.QF->is_supported())
				mark_stale(t.QF);
		}
		if (r >= 0)
			prop->set_value(value);
		// Marked pending on failure too: a refused load may still have changed the data flags, and
		// the refresh brings the switches back in line with them.
		alu_pending();
		return r;
	}
	case PROP_SUBTRACTMEMORY:
	case PROP_SHADINGMEMORY: {
		const bool dark = id == PROP_SUBTRACTMEMORY;
		// While the correction is off the number is only remembered, and the next switch to ON
		// loads it. While it is on, the new memory is loaded at once and the number kept only if
		// the load passes its check.
		if (property_value(dark ? (int)VEXOR2_PROP_SUBTRACT : (int)PROP_SHADING, OFF) != ON) {
			prop->set_value(value);
			return 1;
		}
		int r = _submit_long2(t.CL, v, dark ? KIND_DARK : KIND_SHADING);
		if (r >= 0)
			r = load_check(dark ? KIND_DARK : KIND_SHADING);
		alu_pending();
		if (r < 0)
			return r;
		prop->set_value(value);
		return r;
	}
	case PROP_STORESUBTRACT:
	case PROP_STORESHADING: {
		// A store without data of its kind is refused before CS is sent, unless the ATTR2_INHIBIT
		// bit is set on the property.
		if (!(prop->get_attribute() & ZPROP_ATTR_EFFECTIVE) && !(prop->get_attribute2() & (uint32_t)ATTR2_INHIBIT))
			return ZELOERR_NOCORRECTIONDATA;
		int d = 0, s = 0;
		get_dataflags(d, s);
		const int r = _submit_long2(t.CS, v, id == PROP_STORESUBTRACT ? KIND_DARK : KIND_SHADING);
		if (r >= 0)
			prop->set_value(value);
		return r;
	}
	case PROP_DARKSTABLEMAX:
	case PROP_SHADINGSTABLEMIN: {
		const bool darkside = id == PROP_DARKSTABLEMAX;
		int r;
		if (present(t.BS2)) {
			// BS2 always carries both levels, so the one not being written is filled in from its
			// property.
			const int other = (int)property_value(darkside ? PROP_SHADINGSTABLEMIN : PROP_DARKSTABLEMAX, 0);
			r = darkside ? _submit_long2(t.BS2, v, other) : _submit_long2(t.BS2, other, v);
		} else if (present(t.BS4)) {
			/* Channel 1 is the first pair, channel 2 the second; channel 0
			 * both. */
			int32_t x[4] = { t.BS4->get_value(0), t.BS4->get_value(1), t.BS4->get_value(2),
					 t.BS4->get_value(3) };
			// The other levels are resent as the command holds them. A shading minimum written for
			// channel 2 changes only x[3]; written for channel 0 it changes x[1] and x[3].
			const int at = darkside ? 0 : 1;
			if (option == 0 || option == 1)
				x[at] = v;
			if (option == 0 || option == 2)
				x[at + 2] = v;
			r = _submit_long4(t.BS4, x[0], x[1], x[2], x[3]);
		} else {
			return ZELOERR_NOTSUPPORT;
		}
		if (r >= 0)
			prop->set_value(value, option);
		return r;
	}
	case PROP_METHOD:
	case PROP_TARGET: {
		// METHOD and TARGET share the one CM command, so each write supplies the other half from
		// its property. Writing TARGET while the method is METHOD_MAXIMUM sends target 1 with the
		// new level, which leaves the method unchanged.
		const int targetkind = id == PROP_METHOD ? (v == METHOD_TARGET ? TARGET_USER : TARGET_MAXIMUM)
							 : (property_value(PROP_METHOD, METHOD_MAXIMUM) == METHOD_TARGET
								    ? TARGET_USER
								    : TARGET_MAXIMUM);
		const int level = id == PROP_TARGET ? v : (int)property_value(PROP_TARGET, t.CM->get_userlevel());
		const int r = _submit_CM(t.CM, targetkind, level);
		if (r >= 0) {
			prop->set_value(value);
			alu_pending();
		}
		return r;
	}
	case PROP_TARGETMIN: {
		int r = 1;
		// Keeps TARGET from falling below its new lower bound. With TARGET at 1500 and a new bound
		// of 2000, TARGET becomes 2000, and CM is sent first if the target method is in use. If CM
		// is refused, neither property changes. The range of TARGET itself follows in the pending
		// refresh.
		if (value > property_value(PROP_TARGET, 0)) {
			if (property_value(PROP_METHOD, METHOD_MAXIMUM) == METHOD_TARGET) {
				r = _submit_CM(t.CM, TARGET_USER, v);
				if (r < 0)
					return r;
			}
			store_property(PROP_TARGET, value);
		}
		prop->set_value(value);
		alu_pending();
		return r;
	}
	case PROP_SAMPLES: {
		int n = 0;
		// Finds the largest n whose power of two does not exceed v, the reverse of the shift used
		// when the counts were offered: 1024 gives n = 10, since 2048 is already too large.
		while (n < 31 && (1 << (n + 1)) <= v)
			n++;
		const int r = _submit_long3(t.JS, 0, 0, n);
		if (r >= 0) {
			prop->set_value(value);
			alu_pending();
		}
		return r;
	}
	case PROP_GAPCORRECT: {
		const int r = _submit_long1(t.GI, v == ON ? 1 : 0);
		if (r >= 0) {
			prop->set_value(value);
			alu_pending();
		}
		return r;
	}
	default:
		return ZELOERR_NOTSUPPORT;
	}
}
