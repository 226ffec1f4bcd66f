/*
 * viewvexor2cmd: dark and shading correction of the K4369 models. They
 * switch each correction on and off per readout direction (CF), report
 * which memories hold dark and which shading data (FC) and which correction
 * is in use (QH); no calibration runs in area or whole-lines mode. The
 * intensity look-up table belongs to this group on them
 * (viewvexor2cmd_lut.cpp).
 */
#include "viewvexor2cmd.h"

#include "property.h"
#include "zeloerr.h"

namespace {

// Translates what the camera reports about correction data into the modes, ranges and values that
// the properties offer, and turns property writes back into commands. The update runs an attribute
// pass first and a value pass second, because the value pass restores defaults that the attribute
// pass has set. Both passes read the shared command table, whose cached answers are asked for
// again once marked stale. The setter submits a command, marks the answers it outdates as stale
// and marks the group pending. Cases it does not handle itself go on to the regular setter.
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
	PROP_SUBTRACTSTATUS = 0x003802F0,
	PROP_SHADINGSTATUS = 0x00380300,
	PROP_GAPCORRECT = 0x00380620,
	PROP_LUTMODE = 0x00380510,
	PROP_GAMMA = 0x00380560,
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
	DC_WHOLELINES = 3,
	WRITABLE = 0x30000,
	READONLY = 0x10000,
	ATTR2_MEMORY = 0x1,
	STATUS_NONE = 1,
	STATUS_FORWARD = 2,
	STATUS_BOTH = 4,
};

// Null-safe and needs both support and CMD2_ALWAYSSEND. The attribute pass changes the on/off,
// memory and store properties only behind this test, so a command without the flag leaves its
// properties untouched.
bool marked(const xcommand2 *c)
{
	return c != nullptr && c->is_supported() && (c->sendflags & CMD2_ALWAYSSEND) != 0;
}

bool readable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE) != 0;
}

} // namespace

// Clears both flags before asking, because some callers ignore the result and then read the flags.
int viewvexor2cmd::get_inuseflags(int &dark, int &shading)
{
	dark = shading = 0;
	return get_calibration_usedflag(dark, shading, -1);
}

int viewvexor2cmd::_temp_update_properties_alu(int values, int attributes)
{
	VEXOR2_COMMAND &t = command_table;
	const bool area = is_areamode_alu();
	const bool full = is_full_update() != 0;
	const bool possible = is_support_calibration_current_sensormode();
	const bool cf = present(t.CF);
	// False in area mode and when DC is 3. Further down it decides whether the two stability
	// levels can take effect.
	const bool modeallows = !area && !(present(t.DC) && t.DC->get_value() == DC_WHOLELINES);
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
	zelo_property *substatus = vexor2_property(PROP_SUBTRACTSTATUS);
	zelo_property *shstatus = vexor2_property(PROP_SHADINGSTATUS);
	zelo_property *gap = vexor2_property(PROP_GAPCORRECT);
	// All fifteen properties must exist, since the code below uses them without further null
	// tests. If one is missing, nothing is changed, the look-up table update is skipped too, and
	// the result is still 1.
	if (capture == nullptr || subtract == nullptr || submemory == nullptr || substore == nullptr ||
	    darkmax == nullptr || shading == nullptr || shmemory == nullptr || shstore == nullptr || method == nullptr ||
	    target == nullptr || shmin == nullptr || samples == nullptr || substatus == nullptr || shstatus == nullptr ||
	    gap == nullptr)
		return 1;
	// Declared outside both passes because each fills them for itself: either pass can run without
	// the other.
	int d = 0, s = 0;
	if (attributes) {
		get_dataflags(d, s);
		array_long list;
		list.append(NORMAL);
		if (possible) {
			if (marked(t.DB))
				list.append(DARK);
			// With CF, shading calibration is offered only while dark correction is in use.
			// Without CF it is enough that dark data exists.
			if (cf) {
				int ud = 0, us = 0;
				if (marked(t.BA) && get_inuseflags(ud, us) && ud)
					list.append(SHADINGCALIB);
			} else if (d && marked(t.BA)) {
				list.append(SHADINGCALIB);
			}
		}
		// NORMAL is in the list in every case, so a count of 1 means there is nothing to choose
		// and the property becomes read-only.
		capture->set_attribute(list.count() > 1 ? WRITABLE : READONLY);
		capture->set_attribute_busylocked();
		capture->reset_support();
		capture->support_modearray(list);

		if (full) {
			/* Stability levels, method, target (its whole user range: no
			 * TARGET MIN here), samples, status modes and gap correction. */
			support_alu_stabilitylevels(darkmax, shmin);
			if (present(t.CM)) {
				method->reset_support();
				if (t.CM->is_support_target(TARGET_MAXIMUM))
					method->support_mode(METHOD_MAXIMUM);
				if (t.CM->is_support_target(TARGET_USER))
					method->support_mode(METHOD_TARGET);
				// Read-only when the camera supports fewer than two methods, as there is no choice
				// then, and in area mode.
				method->set_attribute(method->get_supportcount() < 2 || area ? READONLY : WRITABLE);
				method->set_attribute_busylocked();
				method->set_valuedefault(t.CM->get_targetdefault() == TARGET_USER ? METHOD_TARGET : METHOD_MAXIMUM);
				// The target level gets its range and default only where the user target is
				// supported; otherwise the property is left alone.
				if (method->is_support(METHOD_TARGET)) {
					int32_t umin = 0, umax = 0, ustep = 0, udef = 0;
					t.CM->get_support_range_userset(umin, umax, ustep, udef);
					target->set_attribute(area ? READONLY : WRITABLE);
					target->set_attribute_busylocked();
					target->support_range(umin, umax, ustep);
					target->set_valuedefault(udef);
				}
			}
			support_alu_samples(samples, area);
			if (t.QF->is_supported()) {
				for (zelo_property *p : { substatus, shstatus }) {
					p->set_attribute(READONLY);
					p->reset_support();
					// With twostatus and modeflag the modes are 1 and 4 only. With twostatus alone
					// they run from 1 to 4, and without it they are 1 and 2.
					if (t.QF->twostatus && t.QF->modeflag) {
						p->support_mode(STATUS_NONE);
						p->support_mode(STATUS_BOTH);
					} else {
						for (int v = STATUS_NONE; v <= (t.QF->twostatus ? STATUS_BOTH : STATUS_FORWARD); v++)
							p->support_mode(v);
					}
				}
			}
			support_alu_gapcorrect(gap);
		}
		if (marked(t.DB)) {
			subtract->reset_support();
			subtract->support_mode(OFF);
			// With CF, ON needs existing dark data; without CF it is offered whenever the sensor
			// mode permits calibration. With CF and no data only OFF remains, so the count is 1
			// and the property turns read-only.
			if (possible && (!cf || d))
				subtract->support_mode(ON);
			subtract->set_attribute(subtract->get_supportcount() > 1 ? WRITABLE : READONLY);
			subtract->set_attribute_busylocked();
		}
		if (marked(t.BA)) {
			shading->reset_support();
			shading->support_mode(OFF);
			// Kept apart from the mode count because the two can differ: without CF, ON is listed
			// even when no dark data exists, but the property is writable only with dark data.
			bool w = false;
			if (possible && cf) {
				if (s) {
					shading->support_mode(ON);
					w = true;
				}
			} else if (possible) {
				shading->support_mode(ON);
				w = d != 0;
			}
			shading->set_attribute(w ? WRITABLE : READONLY);
			shading->set_attribute_busylocked();
		}
		if (marked(t.CL)) {
			int32_t min = 0, max = 0, step = 0, def = 0;
			t.CL->get_support_range(0, min, max, step, def);
			array_long all, darklist, shadinglist;
			make_modearraylong(all, min, max, step);
			bool darkmemory = true, shadingmemory = true;
			if (cf) {
				// Asks the camera again only when the answer is stale, which a successful store
				// causes in the setter below.
				if (is_stale(t.FC)) {
					VEXOR_VIEWERR err = { 1 };
					inquire_vexorcmd(err, t.FC);
					t.FC->flags &= (uint8_t)~CMD2_VIEWMARK;
				}
				// Sorts the memories by content. If memories 1 to 4 exist and only 1 and 3 hold
				// dark data, darklist becomes 1, 3; a memory holding both kinds lands in both
				// lists.
				for (int i = 0; i < all.count(); i++) {
					const int m = all.values()[i];
					if (t.FC->is_enable_dark(m))
						darklist.append(m);
					if (t.FC->is_enable_shading(m))
						shadinglist.append(m);
				}
				// An empty list is replaced by all memories so that the property still has
				// supported values; the flag then takes away its writability.
				if (darklist.count() == 0) {
					darklist = all;
					darkmemory = false;
				}
				if (shadinglist.count() == 0) {
					shadinglist = all;
					shadingmemory = false;
				}
			} else {
				darklist = all;
				shadinglist = all;
			}
			// Index 0 is the dark memory and index 1 the shading memory. With FC the flags found
			// above decide writability; without it the shading memory needs dark data, while the
			// dark memory needs only a suitable sensor mode.
			for (int i = 0; i < 2; i++) {
				zelo_property *p = i == 0 ? submemory : shmemory;
				translate_attributes(p, t.CL);
				p->set_attribute2(ATTR2_MEMORY, 0);
				p->set_attribute_busylocked();
				bool w = true;
				if (!possible)
					w = false;
				else if (present(t.FC))
					w = i == 0 ? darkmemory : shadingmemory;
				else if (i == 1)
					w = d != 0;
				// Removes just the writable bit, so the other attributes translated from CL
				// survive.
				if (!w)
					p->remove_attribute(ZPROP_ATTR_WRITABLE);
				p->reset_support();
				p->support_modearray(i == 0 ? darklist : shadinglist);
			}
		}
		if (marked(t.CS)) {
			int32_t min = 0, max = 0, step = 0, def = 0;
			t.CS->get_support_range(0, min, max, step, def);
			array_long stores;
			make_modearraylong(stores, min, max, step);
			for (int i = 0; i < 2; i++) {
				zelo_property *p = i == 0 ? substore : shstore;
				const bool data = (i == 0 ? d : s) != 0;
				translate_attributes(p, t.CS);
				// Without data of this kind there is nothing to store, so the attributes taken
				// from CS are replaced by read-only.
				if (!data)
					p->set_attribute(READONLY);
				p->set_attribute2(ATTR2_MEMORY, 0);
				p->set_attribute_busylocked();
				p->set_effective(possible && data);
				p->reset_support();
				p->support_modearray(stores);
				p->set_valuedefault(min);
			}
		}
		// Read after the mode list has been rebuilt; the effective states below all depend on this
		// mode.
		const int m = (int)capture->get_value(0);
		int ud = 0, us = 0;
		const bool qh = t.QH->is_supported();
		if (qh)
			get_inuseflags(ud, us);
		// QH is the better source where supported; otherwise the on/off property stands in for it.
		const bool inuse = qh ? ud != 0 : subtract->get_value(0) == ON;
		// The dark level has no effect in shading calibration. In dark calibration it follows
		// modeallows, and in normal capture it also needs dark correction to be out of use. The
		// shading level below is the mirror image.
		if (darkmax->get_attribute() & ZPROP_ATTR_WRITABLE)
			darkmax->set_effective(m == SHADINGCALIB ? false : m == DARK ? modeallows : !inuse && modeallows);
		if (readable(shmin))
			shmin->set_effective(m == DARK ? false : m == SHADINGCALIB ? modeallows : inuse && modeallows);
		if (readable(method))
			method->set_effective(m == SHADINGCALIB);
		if (readable(samples))
			samples->set_effective(m == SHADINGCALIB);
		if (readable(target))
			target->set_effective(m == SHADINGCALIB && t.CM->get_target() == TARGET_USER);
	}
	// Runs whichever pass was asked for, and before the value pass.
	update_properties_lut(values, attributes);
	if (values) {
		get_dataflags(d, s);
		const auto to_default = [&](zelo_property *p) {
			if (readable(p))
				update_property_value(p, 0, p->get_valuedefault());
		};
		if (full) {
			// These values are not read from the camera: a full update sets them to their
			// defaults, such as the lowest store memory set above.
			for (zelo_property *p : { submemory, substore, darkmax, shmemory, shstore, method, target, shmin })
				to_default(p);
			if (present(t.JS)) {
				const int k = t.JS->get_value(2);
				// JS holds an exponent: 5 gives 32 samples. Values outside 0 to 30 give 1, which
				// keeps the shift within a positive 32-bit int.
				update_property_value(samples, 0, k >= 0 && k < 31 ? 1 << k : 1);
			}
			if (readable(gap))
				update_property_value(gap, 0, t.GI->get_value() == 1 ? ON : OFF);
		}
		if (t.QH->is_supported()) {
			int ud = 0, us = 0;
			get_inuseflags(ud, us);
			if (readable(subtract))
				update_property_value(subtract, 0, ud ? ON : OFF);
			if (readable(shading))
				update_property_value(shading, 0, us ? ON : OFF);
		} else {
			// Without QH the state in use is inferred: a correction counts as on when its data
			// exists and the sensor mode permits calibration.
			const bool possible_now = is_support_calibration_current_sensormode();
			if (readable(subtract))
				update_property_value(subtract, 0, d && possible_now ? ON : OFF);
			if (readable(shading))
				update_property_value(shading, 0, s && possible_now ? ON : OFF);
		}
		store_datastatus();
	}
	return 1;
}

int viewvexor2cmd::temp_set_propertyvalue_alu(zelo_property *prop, int option, double value)
{
	// Drops the low four bits, so that 0x00380221 is handled as 0x00380220.
	const int id = prop->get_id() & ~0xF;
	// The look-up table properties leave before the writability and range checks below, which
	// therefore do not apply to them.
	if (id == PROP_LUTMODE || id == PROP_GAMMA)
		return viewgrab::set_propertyvalue_alu(prop, value);
	if (!(prop->get_attribute() & ZPROP_ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	VEXOR2_COMMAND &t = command_table;
	const bool cf = present(t.CF);
	const int v = (int)value;
	switch (id) {
	case VEXOR2_PROP_SUBTRACT:
	case PROP_SHADING: {
		// Without CF the switch is left here and the regular setter at the end does the work.
		if (!cf)
			break;
		if (prop->get_value(0) == value)
			return 1;
		// TD value 2 selects direction 1; any other value, or no TD, selects 0. Switching shading
		// on with TD at 2 submits 2, 1, 1.
		const int direction = present(t.TD) && t.TD->get_value() == 2 ? 1 : 0;
		const int r = _submit_long3(t.CF, id == VEXOR2_PROP_SUBTRACT ? KIND_DARK : KIND_SHADING, v == ON ? 1 : 0,
					    direction);
		// The property takes the value only on success, and QH goes stale because its answer may
		// have changed. The group is marked pending in either case.
		if (r >= 0) {
			mark_stale(t.QH);
			prop->set_value(value);
		}
		mark_pending(VEXOR2_GROUP_ALU);
		return r;
	}
	case PROP_SUBTRACTMEMORY:
	case PROP_SHADINGMEMORY: {
		if (!cf)
			break;
		const int kind = id == PROP_SUBTRACTMEMORY ? KIND_DARK : KIND_SHADING;
		int r = _submit_long2(t.CL, v, kind);
		if (r < 0) {
			mark_pending(VEXOR2_GROUP_ALU);
			return r;
		}
		// Checks that the memory just selected holds data of the wanted kind. If not, the call
		// reports ZELOERR_NOCORRECTIONDATA although CL succeeded, and the property keeps its old
		// value.
		if (t.QF->is_supported()) {
			mark_stale(t.QF);
			int d = 0, s = 0;
			get_dataflags(d, s);
			if (kind == KIND_DARK ? d : s)
				mark_stale(t.QH);
			else
				r = ZELOERR_NOCORRECTIONDATA;
		}
		// Submits the current target and level once more after the memory change. The resend flag
		// must be set before the call because the values themselves are unchanged. A failure here
		// does not replace an earlier error.
		if (t.featureflags & VEXOR2_FEATURE_CMTARGET) {
			t.CM->sendflags |= CMD2_RESENDONCE;
			const int cm = _submit_CM(t.CM, t.CM->get_target(), t.CM->get_userlevel());
			if (cm < 0 && r >= 0)
				r = cm;
		}
		mark_pending(VEXOR2_GROUP_ALU);
		if (r >= 0)
			prop->set_value(value);
		return r;
	}
	case PROP_STORESUBTRACT:
	case PROP_STORESHADING: {
		const int r = set_propertyvalue_alu_regular(prop, option, value);
		// A successful store can change which memories hold data, so FC must be read again before
		// the memory lists are rebuilt.
		if (r >= 0 && present(t.FC)) {
			mark_stale(t.FC);
			mark_pending(VEXOR2_GROUP_ALU);
		}
		return r;
	}
	default:
		break;
	}
	return set_propertyvalue_alu_regular(prop, option, value);
}
