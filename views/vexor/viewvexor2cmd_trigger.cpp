/*
 * viewvexor2cmd: the trigger group. The camera runs from its internal line
 * clock or from an external line trigger (on the edge or in sync with it);
 * the regular models say so through the mode of SS, the K4369 models
 * through TR, and GM 18 holds the acquisition until a start trigger.
 */
#include "viewvexor2cmd.h"

#include "property.h"
#include "zeloerr.h"

namespace {

// SS and TR number the same states differently: synchronous readout is 2 in SS but 1 in TR, and
// the edge is 3 in SS but 2 in TR. The codes must not be mixed.
enum : int {
	PROP_TRIGGERMODE = 0x00100210,
	PROP_TRIGGERPOLARITY = 0x00100220,
	INTERNAL = 1,
	EXTERNAL = 2,
	NORMAL = 1,
	EDGE = 1,
	SYNCREADOUT = 3,
	NEGATIVE = 1,
	ALWAYS = 2,
	START = 4,
	SENSORMODE_AREA = 1,
	SENSORMODE_LINE = 3,
	SENSORMODE_TDI = 4,
	SENSORMODE_WHOLELINES = 19,
	GM_AREA = 8,
	GM_STARTTRIGGER = 18,
	SS_RUN = 1,
	SS_STOP = 2,
	SS_REVERSE = 3,
	TR_INTERNAL = 0,
	TR_SYNCREADOUT = 1,
	TR_EDGE = 2,
};

/* Offered values in ascending order, then read-only below two. */
struct offer
{
	// There is room for four values and add does not check the count. The lists built below hold
	// two at most.
	int values[4];
	int count = 0;
	void add(int v) { values[count++] = v; }
	void apply(zelo_property *p) const
	{
		if (p == nullptr)
			return;
		// Support is cleared first, so values offered for an earlier camera mode do not linger.
		// This also replaces the whole attribute, so extra attribute settings must follow apply.
		p->reset_support();
		for (int i = 0; i < count; i++)
			p->support_mode(values[i]);
		p->set_attribute(count < 2 ? 0x10000 : 0x30000);
	}
};

} // namespace

int viewvexor2cmd::update_properties_trigger(int values, int attributes)
{
	const bool k4369 = is_use_tempprocess(VEXOR2_GROUP_TRIGGER);
	update_properties_triggersource(values, attributes, k4369);
	zelo_property *polarity = vexor2_property(PROP_TRIGGERPOLARITY);
	// The polarity has a single fixed value that no camera reading changes, so setting it on a
	// full update is enough.
	if (polarity != nullptr && is_full_update()) {
		if (attributes) {
			polarity->reset_support();
			polarity->support_mode(NEGATIVE);
			polarity->set_attribute(0x10000);
		}
		if (values)
			update_property_value(polarity, 0, NEGATIVE);
	}
	return 1;
}

void viewvexor2cmd::update_properties_triggersource(int values, int attributes, bool k4369)
{
	const VEXOR2_COMMAND &t = command_table;
	zelo_property *source = vexor2_property(VEXOR2_PROP_TRIGGERSOURCE);
	zelo_property *mode = vexor2_property(PROP_TRIGGERMODE);
	zelo_property *active = vexor2_property(VEXOR2_PROP_TRIGGERACTIVE);
	zelo_property *enable = vexor2_property(VEXOR2_PROP_TRIGGERENABLEACTIVE);
	if (source == nullptr || mode == nullptr || active == nullptr || enable == nullptr)
		return;
	const bool gm = present(t.GM);
	// Regular models do not use the sensor mode here: they recognise area mode by GM being 8, and
	// the zero is never compared.
	const int sensormode = k4369 ? get_sensormode() : 0;
	const bool area = k4369 ? sensormode == SENSORMODE_AREA : gm && t.GM->get_value() == GM_AREA;
	const bool tr = k4369 && present(t.TR);
	const bool ss = present(t.SS);
	if (attributes) {
		offer src, md, act, en;
		md.add(NORMAL);
		if (area) {
			src.add(INTERNAL);
			act.add(EDGE);
		} else if (tr) {
			if (t.TR->is_support(TR_INTERNAL))
				src.add(INTERNAL);
			if (t.TR->is_support(TR_EDGE) || t.TR->is_support(TR_SYNCREADOUT))
				src.add(EXTERNAL);
			if (t.TR->is_support(TR_EDGE))
				act.add(EDGE);
			if (t.TR->is_support(TR_SYNCREADOUT))
				act.add(SYNCREADOUT);
		} else if (!k4369 || ss) {
			if (ss && t.SS->is_support_mode(SS_RUN))
				src.add(INTERNAL);
			if (ss && (t.SS->is_support_mode(SS_REVERSE) || t.SS->is_support_mode(SS_STOP)))
				src.add(EXTERNAL);
			if (ss && t.SS->is_support_mode(SS_REVERSE))
				act.add(EDGE);
			if (ss && t.SS->is_support_mode(SS_STOP))
				act.add(SYNCREADOUT);
		} else {
			src.add(INTERNAL);
		}
		// An empty list would make set_propertyvalue_trigger refuse each value for the property,
		// so the edge stands in when the camera reports neither form.
		if (act.count == 0)
			act.add(EDGE);
		// A start trigger needs GM to support 18. On the K4369 models the sensor must also be in
		// one of the three line-type modes.
		const bool startable = gm && t.GM->is_support(GM_STARTTRIGGER) &&
				       (!k4369 || sensormode == SENSORMODE_LINE || sensormode == SENSORMODE_TDI ||
					sensormode == SENSORMODE_WHOLELINES);
		if (!area && startable) {
			en.add(ALWAYS);
			en.add(START);
		}
		if (en.count == 0)
			en.add(ALWAYS);
		src.apply(source);
		md.apply(mode);
		act.apply(active);
		en.apply(enable);
		if (is_full_update()) {
			if (md.count == 1)
				mode->set_userset_lastvalue(md.values[0], 1);
			if (act.count == 1)
				active->set_userset_lastvalue(act.values[0], 1);
		}
		// This has to come after apply, which sets the attribute anew.
		enable->set_attribute_busylocked();
		if (!k4369) {
			// On regular models the enable setting matters only while SS is in one of its two
			// external modes, and never in area mode.
			const int m = ss ? t.SS->get_value_mode() : 0;
			enable->set_effective(!area && (m == SS_STOP || m == SS_REVERSE));
		}
	}
	if (!values)
		return;
	/* A last value the application never set offers nothing to default
	 * to. */
	if (is_full_update() && (source->get_attribute() & ZPROP_ATTR_READABLE) &&
	    !(source->get_attribute() & ZPROP_ATTR_WRITABLE) && source->is_support(source->get_userset_lastvalue()))
		source->set_valuedefault(source->get_userset_lastvalue());
	if (area) {
		update_property_value(source, 0, INTERNAL);
		update_property_value(mode, 0, NORMAL);
	} else {
		if (tr || !k4369 || ss) {
			// Brings the two numberings to one scale. SS mode 3 and TR 2 both become 2, which is
			// then reported as an external source on the edge.
			int external = 0; // 1 sync readout, 2 edge
			if (tr)
				external = t.TR->get_value() == TR_SYNCREADOUT ? 1 : t.TR->get_value() == TR_EDGE ? 2 : 0;
			else if (ss)
				external = t.SS->get_value_mode() == SS_STOP ? 1 : t.SS->get_value_mode() == SS_REVERSE ? 2 : 0;
			update_property_value(source, 0, external ? EXTERNAL : INTERNAL);
			// On the internal clock the property is left as it is, so the kind of external trigger
			// chosen earlier is still there when the source goes back to external.
			if (external)
				update_property_value(active, 0, external == 1 ? SYNCREADOUT : EDGE);
			update_property_value(mode, 0, NORMAL);
		}
		if (gm && t.GM->is_support(GM_STARTTRIGGER))
			update_property_value(enable, 0, t.GM->get_value() == GM_STARTTRIGGER ? START : ALWAYS);
	}
	/* What the camera's reading leaves unchanged has nothing to keep at
	 * the opening (TRIGGER ACTIVE on the internal clock, every property
	 * of a camera without TR and SS): it starts at its default, not at a
	 * value it does not offer. */
	if (is_full_update()) {
		for (zelo_property *p : { source, mode, active, enable }) {
			// Properties that are unreadable, offer nothing or already hold an offered value are
			// skipped. The count test also guarantees that the first list entry used below exists.
			if (!(p->get_attribute() & ZPROP_ATTR_READABLE) || p->get_supportcount() < 1 ||
			    p->is_support(p->get_value(0)))
				continue;
			const double d = p->get_valuedefault();
			update_property_value(p, 0, p->is_support(d) ? d : p->get_supportlist()[0]);
		}
	}
}

int viewvexor2cmd::set_propertyvalue_trigger(zelo_property *prop, double value)
{
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	VEXOR2_COMMAND &t = command_table;
	const bool k4369 = is_use_tempprocess(VEXOR2_GROUP_TRIGGER);
	// The new value is stored before anything is sent, because the code below reads source and
	// active back from the properties to combine them. The old value is kept so that a failure can
	// restore it.
	const double old = prop->get_value(0);
	prop->set_value(value);
	if ((prop->get_id() & ~0xF) == VEXOR2_PROP_TRIGGERENABLEACTIVE) {
		const int r = send_GM(value == START ? GM_STARTTRIGGER : 0);
		if (r < 0)
			prop->set_value(old);
		return r;
	}
	// In area mode the choice is only stored: nothing is sent and no group is marked for update.
	if (get_sensormode() == SENSORMODE_AREA)
		return 1;
	const int source = (int)property_value(VEXOR2_PROP_TRIGGERSOURCE, INTERNAL);
	const int active = (int)property_value(VEXOR2_PROP_TRIGGERACTIVE, EDGE);
	int r;
	if (k4369 && present(t.TR)) {
		// One TR code carries both properties: external with the edge becomes 2, external with
		// synchronous readout becomes 1. On the internal source the active setting plays no part.
		int code;
		if (source == INTERNAL)
			code = TR_INTERNAL;
		else if (source == EXTERNAL && active == EDGE)
			code = TR_EDGE;
		else if (source == EXTERNAL && active == SYNCREADOUT)
			code = TR_SYNCREADOUT;
		else {
			prop->set_value(old);
			return ZELOERR_UNREACH;
		}
		r = _submit_long1(t.TR, code);
		if (r < 0) {
			prop->set_value(old);
			return r;
		}
		// DF follows the new trigger: its defaults for synchronous readout, zero otherwise. The
		// result of sending the zero does not affect the answer, since TR has already been
		// accepted.
		if (present(t.DF)) {
			if (code == TR_SYNCREADOUT)
				t.DF->set_defaultvalue_to_allparameter();
			else
				_submit_long1(t.DF, 0);
			mark_pending(VEXOR2_GROUP_MULTILINEDELAY);
		}
		if (present(t.LD))
			update_LD_value();
	} else {
		int mode;
		if (source == INTERNAL)
			mode = SS_RUN;
		else if (source == EXTERNAL)
			mode = SS_STOP;
		else {
			prop->set_value(old);
			return ZELOERR_UNREACH;
		}
		// SS is sent with mode and rate together, so the current line rate goes along with the new
		// mode. Regular models get it without its fraction: 333.4 is sent as 333.
		double rate = property_value(VEXOR2_PROP_LINERATE, t.SS->get_value_speed());
		if (!k4369)
			rate = (double)(int64_t)rate;
		r = _submit_SS(t.SS, mode, rate);
		if (r < 0) {
			prop->set_value(old);
			return r;
		}
	}
	// The trigger source decides whether the line rate and speed take effect, so the timing group
	// is refreshed along with the exposure and trigger groups. The second word leaves timing out.
	m_groupupdate[0] |= VEXOR2_GROUP_SYNCHRONOUSTIMING | VEXOR2_GROUP_EXPOSURE | VEXOR2_GROUP_TRIGGER;
	m_groupupdate[1] |= VEXOR2_GROUP_EXPOSURE | VEXOR2_GROUP_TRIGGER;
	return r;
}
