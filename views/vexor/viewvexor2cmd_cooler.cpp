/*
 * viewvexor2cmd: the sensor-cooler group (temperatures, their status and
 * the temperature protection) and the multi-line sensor line-delay group
 * (on/off, the delay in whole delay units, the X-ray focus), with the
 * refresh that brings the delay back into the range the line timing
 * allows after a timing, trigger, mode or binning change. Both groups have
 * one path for every model.
 */
#include "viewvexor2cmd.h"

#include <math.h>

#include "property.h"
#include "vexortext.h"
#include "zeloerr.h"

namespace {

// The property ids end in a zero hex digit, so an id masked with ~0xF can be compared with them
// directly. OFF and ON are property values 1 and 2, whereas the commands take 0 and 1, so each
// path converts between the two.
enum : int {
	PROP_TEMPERATURE = 0x00200310,
	PROP_TEMPERATUREAVE = 0x00200360,
	PROP_TEMPERATUREMIN = 0x00200370,
	PROP_TEMPERATUREMAX = 0x00200380,
	PROP_TEMPERATURESTATUS = 0x00200390,
	PROP_TEMPERATUREPROTECT = 0x00200400,
	PROP_LINEDELAYCONTROL = 0x00B00000,
	PROP_LINEDELAYTIME = 0x00B00010,
	PROP_LINEDELAYFOCUS = 0x00B00020,
	PROP_MULTILINEHEIGHT = 0x004003A0,
	OFF = 1,
	ON = 2,
	FOCUS_DISTANT = 2,
	GM_AREA = 8,
	NAK = 0x15,
};

const double TOLERANCE = 1.1920928955078125e-07; // 2^-23

/* The numbers of a temperature reply, comma-separated, read within the
 * reply; how many were read (at most n), or -1 when a number does not fit. */
int read_numbers(const char *text, int length, int32_t *numbers, int n)
{
	// "30,41,18" gives three numbers, and "30," gives one because the loop ends at the length
	// after the comma.
	int got = 0, at = 0;
	while (got < n && at < length) {
		int end = 0;
		int32_t v = 0;
		if (!vexortext_number(text + at, length - at, v, &end)) {
			// A failed read has two meanings, told apart by counting digits: digits present mean
			// the number does not fit and the whole reply is refused, no digits just end the list.
			int digits = 0;
			vexortext_decimal(text + at, length - at, nullptr, &digits);
			if (digits)
				return -1;
			break;
		}
		numbers[got++] = v;
		at += end;
		if (at >= length || text[at] != ',')
			break;
		at++;
	}
	return got;
}

/* Whole delay units of a time: the integer part, one more when the rest
 * exceeds the tolerance. */
int delay_units(double time, double unit, bool singleprecision)
{
	// The negated comparisons also catch a NaN, which would pass a plain "<= 0" test.
	if (!(unit > 0) || !(time > 0))
		return 0;
	const double q = time / unit;
	// Below this limit whole is at most 2147483646, so neither the cast nor the extra unit can
	// overflow an int.
	if (!(q < 2147483647.0))
		return 2147483647;
	const double whole = floor(q);
	// The float cast makes the comparison stricter: from 2 units on, whole + 2^-23 rounds back to
	// whole. A quotient of 3.00000005 therefore counts as 4 units in single precision and as 3 in
	// double, while 10.5 counts as 11 in both.
	const double bound = singleprecision ? (double)(float)(whole + TOLERANCE) : whole + TOLERANCE;
	return (int)whole + (q > bound ? 1 : 0);
}

} // namespace

/* The cooler group. */

bool viewvexor2cmd::is_enable_temperature_protect_mode() const
{
	// Answers from the values the commands already hold, without asking the camera. When RW is
	// present it decides alone, and WO is not looked at.
	const VEXOR2_COMMAND &t = command_table;
	if (present(t.RW))
		return vexortext_decimal(t.RW->get_text()) == 1;
	return present(t.WO) && t.WO->get_value() == 1;
}

int viewvexor2cmd::set_propertyvalue_sensorcooler(zelo_property *prop, double value)
{
	if (!(prop->get_attribute() & ZPROP_ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	// The property takes the new value before the camera is asked, so the old one is kept to put
	// back if the submit fails.
	const double old = prop->get_value(0);
	prop->set_value(value);
	int r = 1;
	if ((prop->get_id() & ~0xF) == PROP_TEMPERATUREPROTECT) {
		// ON (2) goes out as 1 and OFF (1) as 0. The other properties of the group send nothing
		// here and keep r at 1.
		r = _submit_long1(command_table.WO, value == ON ? 1 : 0);
		if (r < 0) {
			prop->set_value(old);
			return r;
		}
	}
	mark_pending(VEXOR2_GROUP_SENSORCOOLER);
	return r;
}

int viewvexor2cmd::store_temperatures(const char *text, int size)
{
	const int length = vexortext_length(text, size);
	int32_t n[3] = { 0, 0, 0 };
	const int got = read_numbers(text, length, n, 3);
	// No first number, or a number that does not fit: the reply is not one.
	if (got < 1)
		return ZELOERR_WRONGHANDSHAKE;
	// The reply's order is fixed: first the average or plain temperature, depending on the MT3
	// feature, then the maximum, then the minimum. "30,41,18" stores 41 as maximum and 18 as
	// minimum; a shorter reply leaves the later properties as they were.
	store_property(command_table.featureflags & VEXOR2_FEATURE_MT3 ? PROP_TEMPERATUREAVE : PROP_TEMPERATURE, n[0]);
	if (got >= 2)
		store_property(PROP_TEMPERATUREMAX, n[1]);
	if (got >= 3)
		store_property(PROP_TEMPERATUREMIN, n[2]);
	return 1;
}

int viewvexor2cmd::inquire_propertyvalue_sensorcooler(zelo_property *prop)
{
	VEXOR2_COMMAND &t = command_table;
	// inquire_vexorcmd can fail without writing a code, for instance when the command has no query
	// text. The starting value 1 then remains, and the callers below turn it into
	// ZELOERR_NOTSUPPORT.
	VEXOR_VIEWERR err = { 1 };
	switch (prop->get_id() & ~0xF) {
	case PROP_TEMPERATURESTATUS:
		if (!inquire_vexorcmd(err, t.WF))
			return err.code < 0 ? err.code : ZELOERR_NOTSUPPORT;
		// inquire_vexorcmd also returns 1 within the cache time, so a held refusal is reported as
		// denied again without a new query.
		if ((unsigned char)t.WF->get_text()[0] == NAK)
			return ZELOERR_ACCESSDENY;
		store_property(PROP_TEMPERATURESTATUS, vexortext_decimal(t.WF->get_text()));
		return 1;
	case PROP_TEMPERATURE:
	case PROP_TEMPERATUREAVE:
	case PROP_TEMPERATUREMAX:
	case PROP_TEMPERATUREMIN: {
		// MT2 goes first when it is readable and yields a single number for PROP_TEMPERATURE; MT1
		// may carry up to three and goes through store_temperatures.
		cmd2_xnoparam *mt = t.MT2->is_readable() ? t.MT2 : t.MT1;
		if (!inquire_vexorcmd(err, mt))
			return err.code < 0 ? err.code : ZELOERR_NOTSUPPORT;
		const char *text = mt->get_text();
		if ((unsigned char)text[0] == NAK)
			return ZELOERR_ACCESSDENY;
		if (mt == t.MT2) {
			int32_t v = 0;
			if (!vexortext_number(text, vexortext_length(text, mt->get_buffersize()), v))
				return ZELOERR_WRONGHANDSHAKE;
			store_property(PROP_TEMPERATURE, v);
			return 1;
		}
		return store_temperatures(text, mt->get_buffersize());
	}
	default:
		return ZELOERR_NOTSUPPORT;
	}
}

int viewvexor2cmd::update_properties_sensorcooler(int values, int attributes)
{
	return _update_properties_sensorcooler(values, attributes);
}

int viewvexor2cmd::_update_properties_sensorcooler(int values, int attributes)
{
	const VEXOR2_COMMAND &t = command_table;
	zelo_property *status = vexor2_property(PROP_TEMPERATURESTATUS);
	zelo_property *protect = vexor2_property(PROP_TEMPERATUREPROTECT);
	const bool mt3 = (t.featureflags & VEXOR2_FEATURE_MT3) != 0;
	const bool rw = present(t.RW);
	const bool rwon = rw && vexortext_decimal(t.RW->get_text()) == 1;
	if (attributes && is_full_update()) {
		if (t.WF->is_readable() && status != nullptr) {
			// The bits are those of translate_attributes: 0x10000 readable plus 0x80000 volatile,
			// with no writable bit.
			status->set_attribute(0x90000);
			status->set_attribute2(1, 0);
			/* PROTECTION is offered only with the protection, yet
			 * the status is the number the camera reports. */
			status->set_value_notclipped();
			// The list is built anew so that mode 2 follows the present state of the protection.
			status->reset_support();
			status->support_mode(0);
			status->support_mode(1);
			if (is_enable_temperature_protect_mode())
				status->support_mode(2);
		}
		/* The first MT ranges three properties, the second one. */
		const int ranged[3] = { t.MT1->is_readable() && mt3 ? PROP_TEMPERATUREAVE : PROP_TEMPERATURE,
					PROP_TEMPERATUREMAX, PROP_TEMPERATUREMIN };
		// MT1 wins when both commands are readable. With MT2 alone, just the first entry of the
		// array is used, which is then PROP_TEMPERATURE.
		const int rangedcount = t.MT1->is_readable() ? 3 : t.MT2->is_readable() ? 1 : 0;
		for (int i = 0; i < rangedcount; i++) {
			zelo_property *p = vexor2_property(ranged[i]);
			if (p == nullptr)
				continue;
			p->set_attribute(0x90000);
			p->support_range(-128, 127, 1);
		}
		if (protect != nullptr) {
			protect->reset_support();
			if (rw) {
				// With RW the property is read-only and offers just the state the camera reported;
				// with WO it is writable and offers both.
				protect->set_attribute(0x10000);
				protect->support_mode(rwon ? ON : OFF);
			} else if (present(t.WO)) {
				protect->set_attribute(0x30000);
				protect->support_mode(ON);
				protect->support_mode(OFF);
			}
		}
	}
	if (values) {
		// The values pass sends no query: it publishes the texts the commands hold and skips those
		// that begin with NAK, leaving the former value in place.
		if (t.WF->is_readable() && (unsigned char)t.WF->get_text()[0] != NAK)
			store_property(PROP_TEMPERATURESTATUS, vexortext_decimal(t.WF->get_text()));
		if (t.MT1->is_readable()) {
			if ((unsigned char)t.MT1->get_text()[0] != NAK)
				store_temperatures(t.MT1->get_text(), t.MT1->get_buffersize());
		} else if (t.MT2->is_readable()) {
			const char *text = t.MT2->get_text();
			int32_t v = 0;
			if ((unsigned char)text[0] != NAK &&
			    vexortext_number(text, vexortext_length(text, t.MT2->get_buffersize()), v))
				store_property(PROP_TEMPERATURE, v);
		}
		if (protect != nullptr) {
			if (rw) {
				// For RW the one supported mode is rebuilt in a full update, so the value is
				// stored at that time as well and the two stay in step.
				if (is_full_update())
					store_property(PROP_TEMPERATUREPROTECT, rwon ? ON : OFF);
			} else if (present(t.WO)) {
				store_property(PROP_TEMPERATUREPROTECT, t.WO->get_value() == 1 ? ON : OFF);
			}
		}
	}
	return 1;
}

/* The line-delay group. */

int viewvexor2cmd::update_properties_multilinesensorlinedelay(int values, int attributes)
{
	return _update_properties_multilinesensorlinedelay(values, attributes);
}

int viewvexor2cmd::_update_properties_multilinesensorlinedelay(int values, int attributes)
{
	const VEXOR2_COMMAND &t = command_table;
	zelo_property *control = vexor2_property(PROP_LINEDELAYCONTROL);
	zelo_property *focus = vexor2_property(PROP_LINEDELAYFOCUS);
	zelo_property *time = vexor2_property(PROP_LINEDELAYTIME);
	// The three properties depend on each other, so the group is left alone unless all of them
	// exist.
	if (control == nullptr || focus == nullptr || time == nullptr)
		return 1;
	if (attributes && present(t.DF)) {
		// The delay can be switched on outside area mode, with TR present and not 1, and with the
		// second value of TI not 1. Otherwise the control is read-only with OFF as its sole mode
		// and default.
		const bool on = !(present(t.GM) && t.GM->get_value() == GM_AREA) && present(t.TR) &&
				t.TR->get_value() != 1 && t.TI->get_value(1) != 1;
		control->reset_support();
		control->support_mode(OFF);
		if (on)
			control->support_mode(ON);
		control->set_attribute(on ? 0x30000 : 0x10000);
		control->set_attribute_readylocked();
		control->set_valuedefault(on && t.DF->get_valuedefault() == 1 ? ON : OFF);
		focus->reset_support();
		focus->support_mode(1);
		focus->support_mode(FOCUS_DISTANT);
		focus->set_attribute(0x30000);
		focus->set_attribute_readylocked();
		focus->set_valuedefault(t.LD->get_valuedefault_dir() == 1 ? FOCUS_DISTANT : 1);
		double min = 0, max = 0, step = 0, valuedefault = 0;
		t.get_multilinesensor_linedelay_range(min, max, step, valuedefault);
		// The two masks differ in the writable bit 0x20000. A range with a single value, or one
		// left at the zeros above, leaves nothing to set and makes the time read-only.
		time->set_attribute(max > min ? 0x830000 : 0x810000);
		time->set_attribute_readylocked();
		time->support_range(min, max, step);
		time->set_valuedefault(valuedefault);
		// set_propertyvalue_multilinesensorlinedelay tests this mark: while DF is off, a new time
		// or focus is kept in its property and not sent until the control is turned on.
		const bool effective = t.DF->get_value() == 1;
		focus->set_effective(effective);
		time->set_effective(effective);
	}
	if (values) {
		const bool timereadable = (time->get_attribute() & ZPROP_ATTR_READABLE) != 0;
		// Copies LD's count and direction into the time and focus properties; direction 1 is
		// FOCUS_DISTANT, 0 is mode 1.
		const auto delay = [&] {
			focus->set_value(t.LD->get_direction() == 1 ? FOCUS_DISTANT : 1);
			time->set_value_notclipped();
			time->set_value(t.LD->get_unitcount() * t.LD->unittime);
		};
		if (is_full_update() && timereadable)
			delay();
		if (control->get_attribute() & ZPROP_ATTR_READABLE)
			control->set_value(t.DF->get_value() == 1 ? ON : OFF);
		// Must follow the control's own update, as it tests the new value. With the control off, a
		// partial update leaves time and focus alone, so a choice not yet sent is not overwritten
		// by LD.
		if (timereadable && control->get_value(0) == ON)
			delay();
	}
	return 1;
}

int viewvexor2cmd::set_propertyvalue_multilinesensorlinedelay(zelo_property *prop, double value)
{
	if (!(prop->get_attribute() & ZPROP_ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	VEXOR2_COMMAND &t = command_table;
	const int id = prop->get_id() & ~0xF;
	// The fallback height of 1 makes the (height - 1) factor zero, so the delay adds nothing to
	// the exposure.
	const double height = property_value(PROP_MULTILINEHEIGHT, 1);
	int hbin = 1, vbin = 1;
	get_binning(hbin, vbin);
	const double exposure = property_value(VEXOR2_PROP_EXPOSURETIME, 0);
	const bool edge = is_triggeractive_edge() != 0;
	// TE takes a rate in hertz, not seconds. The cast below gives both returns the type int, which
	// the lambda's deduced return type requires.
	const auto send_te = [&](double seconds) {
		double hz = 0;
		if (!exposuretime_to_te(seconds, hz))
			return (int)ZELOERR_NOTSUPPORT;
		return _submit_time(t.TE, hz);
	};
	int r = 1;
	if (id == PROP_LINEDELAYCONTROL) {
		if (value == ON) {
			const int focus = property_value(PROP_LINEDELAYFOCUS, 1) == FOCUS_DISTANT ? 1 : 0;
			const double time = property_value(PROP_LINEDELAYTIME, 0);
			const int n = delay_units(time, t.LD->unittime, true);
			if (edge && t.TE->get_value() > 0) {
				// TE's present period is extended by the delay of the lines after the first. At
				// 100 Hz, vbin 2, height 5 and 0.001 s this is (0.01 / 2 + 4 * 0.001) * 2 = 0.018
				// s. The test above keeps a zero rate out of the division.
				const double te = (1 / t.TE->get_value() / vbin + (height - 1) * time) * vbin;
				r = send_te(te);
				if (r < 0)
					return r;
			}
			// Delay and direction go out before DF, so the delay is switched on with its settings
			// in place; if LD fails, DF is not sent.
			r = _submit_LD(t.LD, n, focus);
			if (r >= 0)
				r = _submit_long1(t.DF, 1);
			if (r < 0)
				return r;
			prop->set_value(ON);
		} else {
			if (edge) {
				// Takes the delay's share out of TE again, leaving the plain exposure scaled by
				// the binning.
				r = send_te(exposure * vbin);
				if (r < 0)
					return r;
			}
			r = _submit_long1(t.DF, 0);
			if (r < 0)
				return r;
			prop->set_value(OFF);
		}
	} else if (id == PROP_LINEDELAYTIME || id == PROP_LINEDELAYFOCUS) {
		const double old = prop->get_value(0);
		prop->set_value_notclipped();
		prop->set_value(value);
		// Both settings are read back after the new value was stored, so the one being changed is
		// new and the other is current, and LD gets the pair.
		const int focus = property_value(PROP_LINEDELAYFOCUS, 1) == FOCUS_DISTANT ? 1 : 0;
		const double time = property_value(PROP_LINEDELAYTIME, 0);
		const double unit = t.LD->unittime;
		int n = delay_units(time, unit, false);
		int umin = 0, umax = 0, ustep = 0, udefault = 0;
		if (!t.get_multilinesensor_linedelayunit_range(umin, umax, ustep, udefault)) {
			int32_t a, b, s, d;
			t.LD->get_support_range_unitcount(a, b, s, d);
			umin = a;
			umax = b;
			ustep = s;
		}
		// Rounds up to the next step counted from umin: with umin 4 and step 4, 9 units become 4 +
		// 2 * 4 = 12. The clamps come afterwards because rounding up may pass umax.
		if (ustep > 1)
			n = umin + (int)ceil((double)(n - umin) / ustep) * ustep;
		if (n > umax)
			n = umax;
		if (n < umin)
			n = umin;
		if (prop->get_attribute() & ZPROP_ATTR_EFFECTIVE) {
			// In edge mode TE covers exposure and delay together: 12 units of 0.0001 s, height 5,
			// exposure 0.01 s and vbin 2 give (0.0048 + 0.01) * 2 = 0.0296 s.
			if (edge)
				r = send_te((n * unit * (height - 1) + exposure) * vbin);
			if (r >= 0)
				r = _submit_LD(t.LD, n, focus);
			if (r < 0) {
				prop->set_value(old);
				return r;
			}
		}
		// The time property ends up with the delay in whole units after rounding and clamping,
		// even when nothing was sent.
		if (id == PROP_LINEDELAYTIME)
			prop->set_value(n * unit);
	} else {
		return ZELOERR_NOTIMPLEMENT;
	}
	// TE may have changed along with the delay, so the timing and exposure groups are marked too.
	mark_pending(VEXOR2_GROUP_MULTILINEDELAY | VEXOR2_GROUP_SYNCHRONOUSTIMING | VEXOR2_GROUP_EXPOSURE);
	return r;
}

void viewvexor2cmd::update_LD_value()
{
	VEXOR2_COMMAND &t = command_table;
	if (!present(t.LD))
		return;
	int min = 0, max = 0, step = 0, valuedefault = 0;
	if (t.get_multilinesensor_linedelayunit_range(min, max, step, valuedefault)) {
		/* The user's delay stays where the new timing allows it: the count
		 * clamped into the range, not dropped to its bottom. */
		int n = t.LD->get_unitcount();
		if (n > max)
			n = max;
		if (n < min)
			n = min;
		// The clamped count goes to the camera when a resend is due; otherwise just the held
		// values change. _submit_common clears the flag on an accepted reply, so a failed send
		// leaves it set for the next call.
		if (t.LD->sendflags & CMD2_RESENDONCE)
			_submit_LD(t.LD, n, t.LD->get_direction());
		else
			t.LD->set_values(n, t.LD->get_direction());
	}
	mark_pending(VEXOR2_GROUP_MULTILINEDELAY);
}
