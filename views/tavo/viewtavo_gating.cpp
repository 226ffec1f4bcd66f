/*
 * Gating of the TAVO cameras with an ultra shutter: the gate opens for a
 * width (USW) after a delay (USO), both in counts of the model's time
 * unit, and multigate models switch between normal gating and multigate by
 * EMD. The old interface's gating parameter reaches the view here; the
 * delay and width wait in the command set and go out together, a falling
 * delay before the width and a rising one after it, the width cut to the
 * model's limit on delay + width.
 */
#include "viewtavo.h"

#include <string.h>

#include "gatingrecords.h"
#include "property.h"
#include "zeloerr.h"

namespace {

enum {
	GATE_MODE = 0x1,
	GATE_INTERVAL = 0x2,
	GATE_DELAY = 0x4,
	GATE_WIDTH = 0x8,
	GATEATTR_INTERVAL = 0x1c,
	GATEATTR_DELAY = 0xe0,
	GATEATTR_WIDTH = 0x700,
	GATINGMODE_NORMAL = 1,
	GATINGMODE_MULTIGATE = 4,
};

int clamp_to(const cmd_long &c, int v)
{
	int lo = 0, hi = 0, step = 0;
	if (!c.get_support_range(lo, hi, step))
		return v;
	return v < lo ? lo : v > hi ? hi : v;
}

} // namespace

int viewtavo::get_gatingvalue(void *value)
{
	if (value == nullptr)
		return ZELOERR_INVALIDPARAM;
	gatingvalue v;
	memcpy(&v, value, sizeof(v));
	const TAVO_COMMAND &t = tavocmd;
	if (v.flags & GATE_MODE) {
		if (t.EMD.is_support('U') && t.gatekind == 2) {
			v.mode = t.EMD.is_same('U') ? GATINGMODE_MULTIGATE : GATINGMODE_NORMAL;
		} else if (t.gatekind == 0) {
			v.flags = 0;
			memcpy(value, &v, sizeof(v));
			return 1;
		} else {
			v.mode = GATINGMODE_MULTIGATE;
		}
	}
	if (v.flags & GATE_DELAY)
		t.get_ultra_shutter_offset(v.delay);
	if (v.flags & GATE_WIDTH)
		t.get_ultra_shutter_width(v.width);
	memcpy(value, &v, sizeof(v));
	return 1;
}

int viewtavo::get_gatingattr(_GATINGATTR &attr)
{
	/* The device hands its own smaller record through this reference. */
	gatingattr a;
	memcpy(&a, &attr, sizeof(a));
	a.flags &= ~GATEATTR_INTERVAL;
	if ((a.flags & GATEATTR_DELAY) && !tavocmd.get_ultra_shutter_offset_range(a.delay[0], a.delay[1], a.delay[2]))
		a.flags &= ~GATEATTR_DELAY;
	if ((a.flags & GATEATTR_WIDTH) && !tavocmd.get_ultra_shutter_width_range(a.width[0], a.width[1], a.width[2]))
		a.flags &= ~GATEATTR_WIDTH;
	memcpy(&attr, &a, sizeof(a));
	return 1;
}

int viewtavo::set_gatingvalue(void *value)
{
	if (value == nullptr)
		return ZELOERR_INVALIDPARAM;
	gatingvalue v;
	memcpy(&v, value, sizeof(v));
	TAVO_COMMAND &t = tavocmd;
	const int asked = v.flags;
	int applied = 0;
	bool go_on = true;
	if ((asked & GATE_MODE) && t.EMD.is_support('U') && t.gatekind == 2) {
		/* Multigate switched by EMD: FULL or NORMAL exposure control goes
		 * with it, without a command of its own. */
		int r = ZELOERR_NOTSUPPORT;
		double control = 0;
		if (v.mode == GATINGMODE_MULTIGATE) {
			r = _submit_char(&t.EMD, 'U', 0);
			control = 3;
		} else if (v.mode == GATINGMODE_NORMAL) {
			r = _submit_char(&t.EMD, 'E', 0);
			control = 2;
		}
		if (r >= 0) {
			applied |= GATE_MODE;
			zelo_property *p = work_property(ZELO_IDPROP_EXPOSURETIMECONTROL);
			if (p != nullptr)
				p->set_value(control);
		} else {
			go_on = false;
		}
	}
	bool any = false;
	if (go_on && (asked & GATE_DELAY)) {
		const int r = set_multigate_delay(v.delay);
		any = r >= 0;
		if (r >= 0 && (asked & GATE_WIDTH))
			any = set_multigate_width(v.width) >= 0 || any;
	} else if (go_on && (asked & GATE_WIDTH)) {
		any = set_multigate_width(v.width) >= 0;
	}
	if (any) {
		int uso = 0, usw = 0;
		submit_multigate_value(uso, usw);
		if (uso) {
			m_groupupdate[0] |= TAVOGROUP_TRIGGER;
			m_groupupdate[1] |= TAVOGROUP_EXPOSURE;
			applied |= GATE_DELAY;
		}
		if (usw) {
			m_groupupdate[0] |= TAVOGROUP_EXPOSURE;
			applied |= GATE_WIDTH;
		}
	}
	v.flags = applied;
	memcpy(value, &v, sizeof(v));
	return 1;
}

int viewtavo::set_multigate_delay(double seconds)
{
	TAVO_COMMAND &t = tavocmd;
	if (!t.USO.is_supported())
		return ZELOERR_NOTSUPPORT;
	int count = 0;
	t.delaytime_to_uso(seconds, count);
	if (t.USO.is_settable())
		t.multigate_delay = clamp_to(t.USO, count);
	return 1;
}

int viewtavo::set_multigate_width(double seconds)
{
	TAVO_COMMAND &t = tavocmd;
	if (!t.USW.is_supported())
		return ZELOERR_NOTSUPPORT;
	int count = 0;
	t.exposuretime_to_usw(seconds, count);
	if (t.USW.is_settable())
		t.multigate_width = clamp_to(t.USW, count);
	return 1;
}

int viewtavo::submit_multigate_value(int &uso_sent, int &usw_sent)
{
	uso_sent = usw_sent = 0;
	TAVO_COMMAND &t = tavocmd;
	const int delay = t.multigate_delay;
	int width = t.multigate_width;
	const int current_delay = t.USO.is_readable() ? t.USO.get_value() : 0;
	const int current_width = t.USW.is_readable() ? t.USW.get_value() : 0;
	/* Past the limit the width gives way, but never below what USW takes:
	 * a delay at the limit would otherwise ask for a negative width. */
	if (t.usousw_limit != 0 && (long long)delay + width > t.usousw_limit)
		width = clamp_to(t.USW, t.usousw_limit - delay);
	/* The outputs say what the camera took. */
	auto send_uso = [&]() { uso_sent = _submit_long(&t.USO, delay) >= 0; };
	auto send_usw = [&]() { usw_sent = _submit_long(&t.USW, width) >= 0; };
	if (width == current_width) {
		if (delay != current_delay)
			send_uso();
	} else if (delay == current_delay) {
		send_usw();
	} else if (delay < current_delay) {
		send_uso();
		send_usw();
	} else {
		send_usw();
		send_uso();
	}
	return 1;
}
