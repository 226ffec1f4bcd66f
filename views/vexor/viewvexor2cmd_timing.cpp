/*
 * viewvexor2cmd: the exposure group and the synchronous-timing group (line
 * rate, line speed and the frame rate and interval that follow from them),
 * in the regular form and the K4369 form, and the value queries of
 * EXPOSURE TIME, INTERNAL LINE RATE and INTERNAL LINE SPEED. The arithmetic
 * between times, rates and command values is the command table's.
 *
 * A query option's top byte steps in the property's own values (0x01 the
 * next higher, 0xFF the next lower); the command table counts its steps
 * towards longer exposures and lower rates, so the rate queries hand it the
 * count negated.
 */
#include "viewvexor2cmd.h"

#include <math.h>
#include <stdlib.h>

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

/* The rate a reply begins with, in decimal digits and an optional point
 * ("333.4"): the camera's rate with its fraction, not only its whole part. */
bool rate_of_reply(const char *text, double &rate)
{
	// Text that does not start with a digit is refused here, a leading point or sign included, so
	// strtod is sure to have at least one digit to convert.
	if (text == nullptr || text[0] < '0' || text[0] > '9')
		return false;
	char digits[32];
	int n = 0;
	bool point = false;
	// Copying ends at the first character that is neither a digit nor the first point, or after 31
	// characters, which leaves room for the closing zero. "333.4Hz" gives 333.4, "1.2.3" gives
	// 1.2, and "1e5" gives 1 because the exponent never reaches strtod.
	for (; n < (int)sizeof(digits) - 1 && ((text[n] >= '0' && text[n] <= '9') || (text[n] == '.' && !point)); n++) {
		point = point || text[n] == '.';
		digits[n] = text[n];
	}
	digits[n] = 0;
	rate = strtod(digits, nullptr);
	return isfinite(rate) != 0;
}

enum : int {
	SENSORMODE_AREA = 1,
	SENSORMODE_LINE = 3,
	SENSORMODE_WHOLELINES = 19,
	ATTR_WRITABLE_TIMING = 0x830000,
	ATTR_READONLY_TIMING = 0x810000,
	ATTR_WRITABLE_RATE = 0x834000,
	ATTR_READONLY_RATE = 0x814000,
	ATTR_DERIVED = 0x14000,
};

bool writable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_WRITABLE) != 0;
}

/* A range and default as a settings record with the property's own
 * attribute. */
void apply_range(zelo_property *p, double min, double max, double step, double valuedefault)
{
	propertysettings s;
	s.set_attribute((int)p->get_attribute());
	s.support_range(min, max, step);
	s.set_valuedefault(valuedefault);
	p->update_settings(s);
}

// Unlike apply_range, this replaces the attribute as well and leaves the default alone, so callers
// that have a default set it in a separate call.
void set_range(zelo_property *p, int attribute, double min, double max, double step)
{
	p->set_attribute(attribute);
	p->support_range(min, max, step);
}

} // namespace

/* Conversions. */

bool viewvexor2cmd::exposuretime_to_fb(double seconds, int &count) const
{
	// The presence test comes first, so the table is asked to convert only for a command the
	// camera has. On false, callers send nothing and answer ZELOERR_NOTSUPPORT.
	return present(command_table.FB) && command_table.exposure_to_fb(seconds, count);
}

bool viewvexor2cmd::exposuretime_to_ae(double seconds, double &hz) const
{
	return present(command_table.AE) && command_table.exposure_to_ae(seconds, hz);
}

bool viewvexor2cmd::exposuretime_to_ss(double seconds, double &hz) const
{
	// Either command is enough, because both take the rate in hertz. The caller decides which of
	// SS and SST carries it.
	return (present(command_table.SS) || present(command_table.SST)) && command_table.exposure_to_ss(seconds, hz);
}

bool viewvexor2cmd::exposuretime_to_te(double seconds, double &hz) const
{
	return present(command_table.TE) && command_table.exposure_to_te(seconds, hz);
}

bool viewvexor2cmd::linespeed_to_ss(double mps, double &hz) const
{
	return (present(command_table.SS) || present(command_table.SST)) && command_table.linespeed_to_ss(mps, hz);
}

/* Exposure. */

int viewvexor2cmd::set_propertyvalue_exposure(zelo_property *prop, int option, double value)
{
	if (is_use_tempprocess(VEXOR2_GROUP_EXPOSURE))
		return temp_set_propertyvalue_exposure(prop, option, value);
	// The low four bits of the id are masked off before the comparison. A write to another
	// property of the group sends nothing, but still asks for a timing refresh and reports
	// success, where the K4369 form answers ZELOERR_UNREACH.
	if ((prop->get_id() & ~0xF) != VEXOR2_PROP_EXPOSURETIME) {
		m_groupupdate[0] |= VEXOR2_GROUP_SYNCHRONOUSTIMING;
		return 1;
	}
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	VEXOR2_COMMAND &t = command_table;
	int r;
	// Area mode expresses the time as a count for FB. The other modes express it as a rate for SS,
	// whose current mode is sent along unchanged so that an exposure write does not alter the
	// trigger setting.
	if (get_sensormode() == SENSORMODE_AREA) {
		int count = 0;
		r = exposuretime_to_fb(value, count) ? _submit_long1(t.FB, count) : ZELOERR_NOTSUPPORT;
	} else {
		double hz = 0;
		r = exposuretime_to_ss(value, hz) ? _submit_SS(t.SS, t.SS->get_value_mode(), hz) : ZELOERR_NOTSUPPORT;
	}
	// The property takes the exposure the command table now yields, not the requested one, since
	// the conversion to a count or rate may not hit the request exactly.
	double actual = 0;
	if (r >= 0 && t.get_exposure(actual))
		prop->set_value(actual);
	m_groupupdate[0] |= VEXOR2_GROUP_SYNCHRONOUSTIMING;
	/* A refused or failed exchange is the write's answer: the property
	 * keeps its value. */
	return r < 0 ? r : 1;
}

int viewvexor2cmd::temp_set_propertyvalue_exposure(zelo_property *prop, int, double value)
{
	if ((prop->get_id() & ~0xF) != VEXOR2_PROP_EXPOSURETIME) {
		m_groupupdate[0] |= VEXOR2_GROUP_SYNCHRONOUSTIMING;
		return ZELOERR_UNREACH;
	}
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	VEXOR2_COMMAND &t = command_table;
	// Both factors start at 1, so the multiplications by vb below leave the time unchanged unless
	// get_binning reports otherwise.
	int hb = 1, vb = 1;
	t.get_binning(hb, vb);
	/* The exposure plus the line delay of a multi-line sensor in edge
	 * trigger mode. */
	const auto linedelay_sum = [&](double v) {
		// With a unit of 2 us, TI at 3 (k = 2) and an exposure of 10 us, a delay count of 4 is cut
		// to floor(10 / 4) = 2, so the total delay never exceeds the exposure. The result is 2 * 2
		// * 2 + 10 = 18 us. With k or the unit at zero, the exposure comes back unchanged.
		const double unit = t.LD->unittime;
		const int k = t.TI->get_value(1) - 1;
		int n = t.LD->get_unitcount();
		if (unit > 0 && k > 0) {
			const int d = (int)floor(v / (unit * k));
			if (n > d) {
				t.LD->set_values(d, t.LD->get_direction());
				n = d;
			}
		}
		return n * unit * (k > 0 ? k : 0) + v;
	};
	// This form always uses SS, even on a camera that has SST; send_time_ss below prefers SST.
	// When the conversion fails, neither sends anything.
	const auto send_ss = [&](double v) {
		double hz = 0;
		if (!exposuretime_to_ss(v, hz))
			return (int)ZELOERR_NOTSUPPORT;
		return _submit_SS(t.SS, t.SS->get_value_mode(), hz);
	};
	const auto send_time_ss = [&](double v) {
		double hz = 0;
		if (!exposuretime_to_ss(v, hz))
			return (int)ZELOERR_NOTSUPPORT;
		return present(t.SST) ? _submit_time(t.SST, hz) : _submit_SS(t.SS, t.SS->get_value_mode(), hz);
	};
	const auto send_te = [&](double te) {
		double hz = 0;
		if (!exposuretime_to_te(te, hz))
			return (int)ZELOERR_NOTSUPPORT;
		return _submit_time(t.TE, hz);
	};
	const int mode = get_sensormode();
	const bool edge = is_triggeractive_edge() != 0;
	const bool df = present(t.DF);
	bool linebranch = false;
	int r;
	if (mode == SENSORMODE_AREA) {
		if (present(t.AE)) {
			double hz = 0;
			r = exposuretime_to_ae(value, hz) ? _submit_time(t.AE, hz) : ZELOERR_NOTSUPPORT;
			// After AE is accepted, the camera is asked for the rate it really took, and AE is
			// corrected before get_exposure reads the table further down. A failed inquiry or
			// unreadable reply leaves r alone, so the write still counts as done.
			VEXOR_VIEWERR err = { 1 };
			double actual = 0;
			if (r >= 0 && inquire_vexorcmd(err, t.AQ) && rate_of_reply(t.AQ->get_text(), actual))
				t.AE->set_value(actual);
		} else {
			int count = 0;
			r = exposuretime_to_fb(value, count) ? _submit_long1(t.FB, count) : ZELOERR_NOTSUPPORT;
		}
	} else if (mode == SENSORMODE_LINE) {
		// Marks the modes in which the exposure just sent can change the line delay, so that LD is
		// recalculated after a successful write.
		linebranch = true;
		if (!present(t.TR)) {
			r = send_ss(value);
		} else if (edge) {
			// The edge trigger takes a time through TE. For 10 us, a delay sum of 14 us and vb =
			// 2, DF at 1 gives 28 us and any other DF value gives 20 us. Without DF the 10 us go
			// out as they are.
			double te = value;
			if (df)
				te = t.DF->get_value() == 1 ? linedelay_sum(value) * vb : value * vb;
			r = send_te(te);
		} else {
			r = send_time_ss(df ? value * vb : value);
		}
	} else if (mode == SENSORMODE_WHOLELINES) {
		// The same choice between TE and the line rate as in line mode, but vertical binning does
		// not stretch the time here.
		linebranch = true;
		if (edge)
			r = send_te(df && t.DF->get_value() == 1 ? linedelay_sum(value) : value);
		else
			r = send_time_ss(value);
	} else {
		r = send_ss(value);
	}
	// This comes before the error return, so a refused exposure also leads to a refresh of the
	// timing group.
	m_groupupdate[0] |= VEXOR2_GROUP_SYNCHRONOUSTIMING;
	if (r < 0)
		return r;
	// The delay is brought up to date before the exposure is read back, and only after the camera
	// has accepted the new value.
	if (linebranch && present(t.LD))
		update_LD_value();
	double actual = 0;
	if (t.get_exposure(actual))
		prop->set_value(actual);
	return r;
}

int viewvexor2cmd::update_properties_exposure(int values, int attributes)
{
	if (is_use_tempprocess(VEXOR2_GROUP_EXPOSURE))
		return _temp_update_properties_exposure(values, attributes);
	return _update_properties_exposure(values, attributes);
}

int viewvexor2cmd::_update_properties_exposure(int values, int attributes)
{
	zelo_property *p = vexor2_property(VEXOR2_PROP_EXPOSURETIME);
	// A camera view without the property is no error: there is simply nothing to update.
	if (p == nullptr)
		return 1;
	const VEXOR2_COMMAND &t = command_table;
	double min = 0, max = 0, step = 0, def = 0;
	// If the table has no range to give, the property keeps its old one. A full update also sets
	// the attribute; later updates go through apply_range, which keeps whatever attribute the
	// property has by then.
	if (attributes && t.get_exposure_range(min, max, step, def)) {
		if (is_full_update()) {
			set_range(p, ATTR_WRITABLE_TIMING, min, max, step);
			p->set_valuedefault(def);
		} else {
			apply_range(p, min, max, step, def);
		}
	}
	double e = 0;
	if (values && t.get_exposure(e))
		p->set_value(e);
	return 1;
}

int viewvexor2cmd::_temp_update_properties_exposure(int values, int attributes)
{
	zelo_property *p = vexor2_property(VEXOR2_PROP_EXPOSURETIME);
	if (p == nullptr)
		return 1;
	const VEXOR2_COMMAND &t = command_table;
	if (attributes) {
		// Without DC the exposure can always be set. With DC it can be set only while GM is 8 or
		// TR is 2, and is otherwise shown read-only.
		const bool settable = !present(t.DC) || t.GM->get_value() == 8 || (present(t.TR) && t.TR->get_value() == 2);
		double min = 0, max = 0, step = 0, def = 0;
		t.get_exposure_range(min, max, step, def);
		set_range(p, settable ? ATTR_WRITABLE_TIMING : ATTR_READONLY_TIMING, min, max, step);
		p->set_valuedefault(def);
	}
	double e = 0;
	// The last argument depends on the attribute, which the block above may just have changed, so
	// attributes have to be handled before values.
	if (values && t.get_exposure(e))
		p->set_value(e, 0, writable(p) ? 0 : 1);
	return 1;
}

/* Synchronous timing. */

int viewvexor2cmd::set_propertyvalue_synchronoustiming(zelo_property *prop, double value)
{
	if (is_use_tempprocess(VEXOR2_GROUP_SYNCHRONOUSTIMING))
		return temp_set_propertyvalue_synchronoustiming(prop, value);
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	VEXOR2_COMMAND &t = command_table;
	switch (prop->get_id() & ~0xF) {
	case VEXOR2_PROP_LINERATE: {
		double min = 0, max = 0, step = 0, def = 0;
		t.SS->get_support_range_speed(min, max, step, def);
		// The rate is rounded down to a whole step: 1234.7 with a step of 0.5 becomes 1234.5. A
		// step of zero leaves it alone. Clamping comes second because rounding down can fall below
		// the minimum: with a minimum of 0.3, 0.4 becomes 0 and then 0.3.
		double v = step > 0 ? floor(value / step) * step : value;
		v = v < min ? min : v > max ? max : v;
		const int r = _submit_SS(t.SS, t.SS->get_value_mode(), v);
		if (r < 0)
			return r;
		prop->set_value(v);
		break;
	}
	case VEXOR2_PROP_LINESPEED: {
		// A speed has no command of its own, so it is sent as the line rate that produces it. The
		// property then shows the speed the table works out from the rate in force.
		double hz = 0;
		if (!linespeed_to_ss(value, hz))
			return ZELOERR_NOTSUPPORT;
		const int r = _submit_SS(t.SS, t.SS->get_value_mode(), hz);
		if (r < 0)
			return r;
		double speed = 0;
		if (t.get_linespeed(speed))
			prop->set_value(speed);
		break;
	}
	default:
		return ZELOERR_NOTSUPPORT;
	}
	// In line modes the exposure is sent through the same SS command, so a new line rate also
	// makes the exposure's values out of date.
	mark_pending(VEXOR2_GROUP_SYNCHRONOUSTIMING | VEXOR2_GROUP_EXPOSURE);
	return 1;
}

int viewvexor2cmd::temp_set_propertyvalue_synchronoustiming(zelo_property *prop, double value)
{
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	VEXOR2_COMMAND &t = command_table;
	switch (prop->get_id() & ~0xF) {
	case VEXOR2_PROP_LINERATE: {
		double min = 0, max = 0, step = 0, def = 0;
		// SST has its own range, so the rounding and clamping below must use the limits of the
		// command that will really be sent.
		const bool timess = present(t.SST);
		if (timess)
			t.SST->get_support_realrange(min, max, step, def);
		else
			t.SS->get_support_range_speed(min, max, step, def);
		double v = step > 0 ? floor(value / step) * step : value;
		v = v < min ? min : v > max ? max : v;
		const int r = timess ? _submit_time(t.SST, v) : _submit_SS(t.SS, t.SS->get_value_mode(), v);
		if (r < 0)
			return r;
		prop->set_value(v);
		// A rate sent through SS ends here without recalculating the line delay. A rate sent
		// through SST, and a speed sent through either command, go on to the LD update at the end.
		if (!timess) {
			mark_pending(VEXOR2_GROUP_SYNCHRONOUSTIMING | VEXOR2_GROUP_EXPOSURE);
			return 1;
		}
		break;
	}
	case VEXOR2_PROP_LINESPEED: {
		double hz = 0;
		if (!linespeed_to_ss(value, hz))
			return ZELOERR_NOTSUPPORT;
		const int r = present(t.SST) ? _submit_time(t.SST, hz) : _submit_SS(t.SS, t.SS->get_value_mode(), hz);
		if (r < 0)
			return r;
		double speed = 0;
		if (t.get_linespeed(speed))
			prop->set_value(speed);
		break;
	}
	default:
		return ZELOERR_NOTSUPPORT;
	}
	mark_pending(VEXOR2_GROUP_SYNCHRONOUSTIMING | VEXOR2_GROUP_EXPOSURE);
	if (present(t.LD))
		update_LD_value();
	return 1;
}

int viewvexor2cmd::update_properties_synchronoustiming(int values, int attributes)
{
	if (is_use_tempprocess(VEXOR2_GROUP_SYNCHRONOUSTIMING))
		return _temp_update_properties_synchronoustiming(values, attributes);
	return _update_properties_synchronoustiming(values, attributes);
}

int viewvexor2cmd::_update_properties_synchronoustiming(int values, int attributes)
{
	const VEXOR2_COMMAND &t = command_table;
	zelo_property *rate = vexor2_property(VEXOR2_PROP_LINERATE);
	zelo_property *speed = vexor2_property(VEXOR2_PROP_LINESPEED);
	zelo_property *framerate = vexor2_property(VEXOR2_PROP_FRAMERATE);
	zelo_property *interval = vexor2_property(VEXOR2_PROP_FRAMEINTERVAL);
	zelo_property *bundle = vexor2_property(VEXOR2_PROP_LINEBUNDLEHEIGHT);
	// The five properties depend on one another, so if one is missing none of them is touched.
	if (rate == nullptr || speed == nullptr || framerate == nullptr || interval == nullptr || bundle == nullptr)
		return 1;
	double emin = 0, emax = 0, estep = 0, edef = 0;
	// This is read even when only values are wanted, because the area frame interval below adds
	// the shortest exposure to the current one.
	t.get_exposure_range(emin, emax, estep, edef);
	double rmin = 0, rmax = 0, rstep = 0, rdef = 0;
	const bool hasrate = t.get_linerate_range(rmin, rmax, rstep, rdef) != 0;
	const bool area = t.is_areamode();
	if (attributes) {
		if (hasrate) {
			set_range(rate, ATTR_WRITABLE_RATE, rmin, rmax, rstep);
			rate->set_valuedefault(rdef);
		}
		double smin = 0, smax = 0, sstep = 0, sdef = 0;
		if (t.get_linespeed_range(smin, smax, sstep, sdef)) {
			set_range(speed, ATTR_WRITABLE_RATE, smin, smax, sstep);
			speed->set_valuedefault(sdef);
		}
		if (area) {
			// A frame takes its exposure plus the shortest exposure. With limits of 0.001 s and
			// 0.099 s the interval runs from 0.002 to 0.1 s and the frame rate from 10 to 500. The
			// test on emin keeps zero out of the divisions.
			if (emin > 0) {
				set_range(framerate, ATTR_DERIVED, 1 / (emin + emax), 1 / (2 * emin), 0);
				set_range(interval, ATTR_DERIVED, 2 * emin, emin + emax, estep);
			}
			rate->set_effective(0);
			speed->set_effective(0);
		} else if (rmin > 0 && rmax > 0) {
			// A frame is one bundle of lines, so the fewest lines at the highest rate give the
			// shortest frame. 100 lines at 10000 Hz take 0.01 s, and 1000 lines at 100 Hz take 10
			// s, which makes the frame rate range 0.1 to 100.
			const double fmin = bundle->get_valuemin() / rmax, fmax = bundle->get_valuemax() / rmin;
			if (fmin > 0 && fmax > 0) {
				set_range(framerate, ATTR_DERIVED, 1 / fmax, 1 / fmin, 0);
				set_range(interval, ATTR_DERIVED, fmin, fmax, 0);
			}
			// The line rate and speed have an effect only while the camera runs on its internal
			// clock, which is trigger source 1.
			const int internal = property_value(VEXOR2_PROP_TRIGGERSOURCE, 1) == 1;
			rate->set_effective(internal);
			speed->set_effective(internal);
		}
	}
	if (values) {
		double r = 0, s = 0, e = 0;
		if (t.get_linerate(r))
			rate->set_value(r);
		if (t.get_linespeed(s))
			speed->set_value(s);
		// Zero stands for an unknown interval, in which case both derived properties keep their
		// values. 500 lines at 10000 Hz give 0.05 s and 20 frames per second.
		double fi = 0;
		if (area && t.get_exposure(e))
			fi = emin + e;
		else if (!area && r > 0)
			fi = bundle->get_value(0) / r;
		if (fi > 0) {
			interval->set_value(fi, 0, 1);
			framerate->set_value(1 / fi, 0, 1);
		}
	}
	return 1;
}

int viewvexor2cmd::_temp_update_properties_synchronoustiming(int values, int attributes)
{
	const VEXOR2_COMMAND &t = command_table;
	zelo_property *rate = vexor2_property(VEXOR2_PROP_LINERATE);
	zelo_property *speed = vexor2_property(VEXOR2_PROP_LINESPEED);
	zelo_property *framerate = vexor2_property(VEXOR2_PROP_FRAMERATE);
	zelo_property *interval = vexor2_property(VEXOR2_PROP_FRAMEINTERVAL);
	zelo_property *bundle = vexor2_property(VEXOR2_PROP_LINEBUNDLEHEIGHT);
	if (rate == nullptr || speed == nullptr || framerate == nullptr || interval == nullptr || bundle == nullptr)
		return 1;
	double emin = 0, emax = 0, estep = 0, edef = 0;
	t.get_exposure_range(emin, emax, estep, edef);
	double rmin = 0, rmax = 0, rstep = 0, rdef = 0, smin = 0, smax = 0, sstep = 0, sdef = 0;
	t.get_linerate_range(rmin, rmax, rstep, rdef);
	t.get_linespeed_range(smin, smax, sstep, sdef);
	const bool area = t.is_areamode();
	const bool internal = is_triggersource_internal() != 0;
	if (attributes) {
		// Area mode makes the rate and speed read-only whatever the trigger source. In the other
		// modes they can be written only on the internal trigger.
		const int attr = area ? ATTR_READONLY_RATE : internal ? ATTR_WRITABLE_RATE : ATTR_READONLY_RATE;
		set_range(rate, attr, rmin, rmax, rstep);
		rate->set_valuedefault(rdef);
		set_range(speed, attr, smin, smax, sstep);
		speed->set_valuedefault(sdef);
		if (area) {
			rate->set_effective(0);
			speed->set_effective(0);
			if (emin > 0) {
				set_range(framerate, ATTR_DERIVED, 1 / (emin + emax), 1 / (2 * emin), 0);
				if (present(t.AE))
					set_range(interval, ATTR_DERIVED, emin, emax, estep);
				else
					set_range(interval, ATTR_DERIVED, 2 * emin, emin + emax, estep);
			}
		} else {
			rate->set_effective(internal);
			speed->set_effective(internal);
			if (rmin > 0 && rmax > 0) {
				const double fmin = bundle->get_valuemin() / rmax, fmax = bundle->get_valuemax() / rmin;
				if (fmin > 0 && fmax > 0) {
					set_range(framerate, ATTR_DERIVED, 1 / fmax, 1 / fmin, 0);
					set_range(interval, ATTR_DERIVED, fmin, fmax, 0);
				}
			}
		}
	}
	if (values) {
		double r = 0, s = 0, e = 0, fi = 0;
		// Mirrors the attribute choice above: 1 exactly when the rate and speed are read-only.
		const int fixed = area || !internal ? 1 : 0;
		if (t.get_linerate(r))
			rate->set_value(r, 0, fixed);
		if (t.get_linespeed(s))
			speed->set_value(s, 0, fixed);
		if (area) {
			// Only a camera with FB adds the shortest exposure to the interval. For an exposure of
			// 0.009 s and a minimum of 0.001 s that gives 0.010 s with FB and 0.009 s without.
			if (t.get_exposure(e))
				fi = e + (present(t.FB) ? emin : 0);
		} else if (r > 0) {
			fi = bundle->get_value(0) / r;
		}
		if (fi > 0) {
			interval->set_value(fi, 0, 1);
			framerate->set_value(1 / fi, 0, 1);
		}
		// Both settings start at zero and are handed to the grabber on each value update, so
		// leaving the internal trigger puts them back to zero instead of keeping the old times.
		if (grabber_kind() == 0x01) {
			const int mode = get_sensormode();
			double timeout = 0, period = 0;
			if (internal) {
				// The longest possible line period serves as the timeout: a lowest rate of 100 Hz
				// gives 0.01 s. Without SST or a positive minimum it stays zero.
				if (mode == SENSORMODE_WHOLELINES) {
					double min = 0, max = 0, step = 0, def = 0;
					if (present(t.SST) && t.SST->get_support_realrange(min, max, step, def) && min > 0)
						timeout = 1 / min;
				} else if (area) {
					timeout = emin;
				} else {
					// This reads the interval property set just above, so the grabber part has to
					// follow that update.
					timeout = interval->get_value(0);
				}
				// In area mode the shortest exposure is spread over the rows: 0.001 s over 1000
				// rows gives 1 us. A row count of zero gives a period of zero instead of a
				// division by it.
				if (mode != SENSORMODE_WHOLELINES)
					period = area ? (t.vertpixelcount > 0 ? emin / t.vertpixelcount : 0)
						      : property_value(VEXOR2_PROP_LINEINTERVAL, 0);
			}
			m_grabber->gige_set_readout_timeout(timeout);
			m_grabber->gige_setup_resetonidle((int)property_value(0x00420230, 0), period);
		}
	}
	return 1;
}

/* Value queries. */

int viewvexor2cmd::query_by_option(int (VEXOR2_COMMAND::*query)(double &, int) const, double &value, int option,
				   int direction, bool exposure) const
{
	// The member pointer lets exposure, rate and speed share this logic. The caller's value is
	// overwritten only on success, since each path works on a copy.
	const VEXOR2_COMMAND &t = command_table;
	const uint32_t o = (uint32_t)option;
	if (o == 0) {
		double v = value;
		if (!(t.*query)(v, 0))
			return ZELOERR_INVALIDVALUE;
		value = v;
		return 1;
	}
	if (o == 0x80000000u || (o == 0x81000000u && exposure)) {
		/* The allowed values next to the value, below and above it. */
		double c[3] = { value, value, value };
		// The candidates are the value's own step and its two neighbours. Which neighbour is
		// larger depends on the query, so the loop sorts them by comparison and not by position;
		// an exact match becomes both lo and hi.
		bool ok[3] = { (t.*query)(c[0], 0) != 0, (t.*query)(c[1], 1) != 0, (t.*query)(c[2], -1) != 0 };
		bool has_lo = false, has_hi = false;
		double lo = 0, hi = 0;
		for (int i = 0; i < 3; i++) {
			if (!ok[i])
				continue;
			if (c[i] >= value && (!has_hi || c[i] < hi)) {
				hi = c[i];
				has_hi = true;
			}
			if (c[i] <= value && (!has_lo || c[i] > lo)) {
				lo = c[i];
				has_lo = true;
			}
		}
		if (!has_lo && !has_hi)
			return ZELOERR_INVALIDVALUE;
		// For an exposure, 0x81 takes the lower value if the request lies above it by no more than
		// about 0.36 millionths, and otherwise the higher one. With lo at 1000, a request of
		// 1000.0002 gives 1000 and 1000.001 gives hi. Option 0x80 takes the nearer value, and a
		// tie goes up: 10.5 between 10 and 11 gives 11.
		if (o == 0x81000000u)
			value = has_lo && (!has_hi || value <= lo * (1 + 3 * ldexp(1.0, -23))) ? lo : hi;
		else if (has_lo && has_hi)
			value = (hi - value) <= (value - lo) ? hi : lo;
		else
			value = has_hi ? hi : lo;
		return 1;
	}
	// Only the rate and speed queries get here, as the exposure handled 0x81 above. The result is
	// rounded to single precision.
	if (o == 0x81000000u) {
		double v = value;
		if (!(t.*query)(v, 0))
			return ZELOERR_INVALIDVALUE;
		value = (double)(float)v;
		return 1;
	}
	/* The top byte counts steps in the property's own values. */
	const int steps = (int8_t)(uint8_t)(o >> 24);
	double v = value;
	// Option 0xFF000000 is -1 step. For a rate, direction -1 turns it into +1, one step towards a
	// longer exposure and so a lower rate. The lower 24 bits are ignored, so an option with only
	// those set asks for zero steps.
	if (!(t.*query)(v, steps * direction))
		return ZELOERR_OUTOFRANGE;
	value = v;
	return 1;
}

int viewvexor2cmd::on_query_propertyvalue_exposuretime(double &value, int option)
{
	return query_by_option(&VEXOR2_COMMAND::query_exposure, value, option, 1, true);
}

int viewvexor2cmd::on_query_propertyvalue_internallinerate(double &value, int option)
{
	return query_by_option(&VEXOR2_COMMAND::query_linerate, value, option, -1, false);
}

int viewvexor2cmd::on_query_propertyvalue_internallinespeed(double &value, int option)
{
	return query_by_option(&VEXOR2_COMMAND::query_linespeed, value, option, -1, false);
}
