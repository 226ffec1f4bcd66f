/*
 * viewvexor: exposure, line timing and pace control. EXPOSURE TIME goes to
 * the camera as the line time of ET (in TDI the pixel's exposure is the line
 * time times the sensor lines over the vertical binning) or, in area mode, as
 * a frame-blanking count of FB; the pace-control profile is a list of line
 * groups the camera takes through DF, IL and GM before a capture.
 */
#include "viewvexor.h"

#include <math.h>

#include "property.h"
#include "zeloerr.h"

namespace {

// The two pace arrays hold 256 slots of 16 ids each, which is 0x1000 and exactly the distance from
// the line counts at 0x004A1000 to the intervals at 0x004A2000.
enum : int {
	PROP_EXPOSURETIME = 0x001F0110,
	PROP_TRIGGERFIRSTEXPOSURE = 0x001F0200,
	PROP_TRIGGERSOURCE = 0x00100110,
	PROP_TRIGGERACTIVE = 0x00100120,
	PROP_TRIGGERMODE = 0x00100210,
	PROP_LINEBUNDLEHEIGHT = 0x00400250,
	PROP_BINNING = 0x00401110,
	PROP_BINNINGINDEPENDENT = 0x00401120,
	PROP_BINNINGVERT = 0x00401140,
	PROP_PACECONTROLMODE = 0x004A0110,
	PROP_NUMBEROFPACECONTROL = 0x004A0120,
	PROP_PACECONTROLLINECOUNT = 0x004A1000,
	PROP_PACECONTROLLINEINTERVAL = 0x004A2000,
	SENSORTYPE_LINERATE_PACE = 0x10100011,
	/* The array slots of the pace profile. */
	PACE_SLOTS = 256,
	// These bits repeat the ones the property dispatch uses and must stay equal to them, or a mark
	// set here would refresh the wrong group.
	GROUP_SENSORMODE = 0x1,
	GROUP_TRIGGER = 0x2,
	GROUP_READOUTAREA = 0x400,
	GROUP_SYNCHRONOUSTIMING = 0x10000,
	GROUP_IMAGEINFORMATION = 0x20000,
	GROUP_PACECONTROL = 0x80000,
};

} // namespace

/* The pixel exposure is the line time times this factor in TDI, else 1.
 * Writes and reads use the same integer quotient, so a value round-trips. */
int viewvexor::get_tdi_factor()
{
	// Sensor mode 4 is the only one with a factor other than 1.
	if (sensormode() != 4)
		return 1;
	const int b = command.get_vertical_binning();
	// Integer division: 128 lines at a vertical binning of 3 give 42. A binning below 1 counts as
	// 1.
	const int f = get_device_vsize() / (b > 0 ? b : 1);
	// A quotient of 0 becomes 1 because callers divide by this factor.
	return f > 0 ? f : 1;
}

// Sends the line time through one of three commands, picked by type: ET, SS or LS. The value is a
// line time, so callers must have divided out the TDI factor already.
int viewvexor::set_exposuretime(int type, int mode, double value)
{
	int r;
	switch (type) {
	case 1:
		// An unchanged setting skips the exchange and all the follow-up below. Exact comparison is
		// enough, since a value that differs only slightly is simply sent.
		if (command.ET->get_value() == value && command.ET->get_mode() == mode)
			return 1;
		r = _submit_ET(command.ET, mode, value);
		break;
	case 2:
		if (command.SS->get_value() == value && command.SS->get_mode() == mode)
			return 1;
		r = _submit_SS(command.SS, mode, value);
		break;
	case 3:
		if (command.LS->get_value() == value && command.LS->get_mode() == mode)
			return 1;
		r = _submit_LS(command.LS, mode, value);
		break;
	default:
		return ZELOERR_NOTIMPLEMENT;
	}
	if (r < 0)
		return r;
	// Reached only after the submit succeeded. The result of the TL read-back is not passed on, so
	// a failed read does not turn an accepted setting into an error.
	exposure_command = type;
	set_darkcorrect_flag(0);
	update_ExposureValue(0);
	return r;
}

// Asks the camera for TL and hands the answer to interpret_XTL together with flag. It returns 1
// after an answer, otherwise the error code of the exchange.
int viewvexor::update_ExposureValue(int flag)
{
	VEXOR_VIEWERR err = { 1 };
	const int r = inquire_vexorcmd(err, command.TL);
	if (r)
		interpret_XTL(command.TL->get_cameravalue(), flag);
	return r ? 1 : err.code;
}

// If the range could not be worked out it returns 0 and TL is not asked. The flag of 1 marks a
// range refresh; callers that only refresh the value pass 0.
int viewvexor::update_ExposureCommandRange()
{
	if (!command.update_exposuretime_range())
		return 0;
	update_ExposureValue(1);
	return 1;
}

// Works out the mode argument for ET from the trigger properties. Source 1 gives 0 and source 3
// keeps the mode the camera already has. For other sources the active setting decides: 1 gives 1,
// 3 gives 2 and anything else gives 0.
int viewvexor::camera_triggermode_by_props()
{
	const int source = (int)property_value(PROP_TRIGGERSOURCE, 1);
	if (source == 1)
		return 0;
	if (source == 3)
		return command.get_vexor_triggermode();
	const int active = (int)property_value(PROP_TRIGGERACTIVE, 1);
	return active == 1 ? 1 : active == 3 ? 2 : 0;
}

// Gives the pixel exposure, not the line time. In area mode it is the FB count times its unit;
// otherwise a line time of 0.0001 with a factor of 64 reads as 0.0064.
int viewvexor::get_exposuretime(double &value)
{
	if (is_areamode() && present(command.FB))
		value = command.FB->get_value() * command.get_fb_unit();
	else
		value = command.ET->get_value() * get_tdi_factor();
	return 1;
}

int viewvexor::exposuretime_to_fb(double seconds, int &count)
{
	if (!command.FB->is_supported())
		return 0;
	int32_t min, max, step;
	command.FB->get_support_range(min, max, step);
	const double unit = command.get_fb_unit();
	// Rounds up so that the exposure is not shorter than asked, then up again to a multiple of
	// step. With a unit of 0.001, 0.0101 becomes 11, and a step of 4 makes it 12. The limits are
	// applied last and win over both roundings.
	count = (int)ceil(seconds / unit);
	if (step > 1)
		count = (count + step - 1) / step * step;
	if (count < min)
		count = min;
	if (count > max)
		count = max;
	return 1;
}

// Handles two properties by sending commands. Any other id in the group only marks the synchronous
// timing for refresh and leaves the storing to the view base.
int viewvexor::set_propertyvalue_exposure(zelo_property *prop, double value)
{
	const int id = prop->get_id();
	if (id != PROP_EXPOSURETIME && id != PROP_TRIGGERFIRSTEXPOSURE) {
		mark_valueupdate(GROUP_SYNCHRONOUSTIMING);
		return 1;
	}
	if (!(prop->get_attribute() & ZPROP_ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	if (id == PROP_TRIGGERFIRSTEXPOSURE) {
		const double previous = prop->get_value(0);
		// The property is changed before the camera is asked because set_IL_value_by_prop reads it
		// from the property table. The old value is put back if IL is refused.
		update_property_value(prop, 0, value);
		const int r = set_IL_value_by_prop();
		if (r < 0) {
			update_property_value(prop, 0, previous);
			return r;
		}
		m_groupupdate[1] |= GROUP_SENSORMODE;
		mark_valueupdate(GROUP_IMAGEINFORMATION | GROUP_SYNCHRONOUSTIMING);
		return 1;
	}
	const int mode = camera_triggermode_by_props();
	int r;
	// FB is used only in area mode and only when its range is known; in all other cases the
	// exposure goes out as a line time.
	if (is_areamode() && (command.FB->flags & XCMD_RANGED)) {
		int count = 0;
		exposuretime_to_fb(value, count);
		r = _submit_long1(command.FB, count);
	} else {
		double min, max, step;
		command.ET->get_support_range(min, max, step);
		const int f = get_tdi_factor();
		if (sensormode() == 4) {
			double def;
			command.get_exposuretime_range(min, max, step, def);
			// The limits are line times, so the division has to come before the clamping: 0.0064
			// with a factor of 64 is compared as 0.0001.
			value /= f;
		}
		if (value < min)
			value = min;
		if (value > max)
			value = max;
		r = set_exposuretime(1, mode, value);
	}
	if (r < 0)
		return r;
	double now = 0;
	// The property takes the value computed from what the command objects now hold, so a clamped
	// or rounded request shows its real result.
	get_exposuretime(now);
	update_property_value(prop, 0, now);
	mark_valueupdate(GROUP_SYNCHRONOUSTIMING);
	return 1;
}

/* Pace control. */

int viewvexor::pace_entrycount()
{
	// Keeps every loop over the profile inside the 256 slots, whatever the count property holds.
	int n = (int)property_value(PROP_NUMBEROFPACECONTROL, 0);
	return n < 0 ? 0 : n > PACE_SLOTS ? PACE_SLOTS : n;
}

// Adds up the line counts of the active entries and caps the sum at the upper limit of DF's second
// argument.
int viewvexor::get_DF_total_line()
{
	int32_t min, max, step;
	command.DF->get_support_range(1, min, max, step);
	const int n = pace_entrycount();
	// A 64-bit sum keeps 256 large counts from overflowing before the cap is applied.
	int64_t sum = 0;
	for (int i = 0; i < n; i++)
		sum += (int64_t)property_value(PROP_PACECONTROLLINECOUNT + 16 * i, 0);
	return (int)(sum > max ? max : sum);
}

// Sums like get_DF_total_line but caps by IL's limit. Without IL it returns 0 and leaves lines
// unset, so callers must test the result first.
int viewvexor::get_IL_total_line(int &lines)
{
	if (!command.IL->is_supported())
		return 0;
	int32_t min, max, step;
	command.IL->get_support_range(1, min, max, step);
	const int n = pace_entrycount();
	int64_t sum = 0;
	for (int i = 0; i < n; i++)
		sum += (int64_t)property_value(PROP_PACECONTROLLINECOUNT + 16 * i, 0);
	lines = (int)(sum > max ? max : sum);
	// The sensor's lines are added after the cap, so the result may exceed IL's limit by that
	// amount.
	if ((int)property_value(PROP_TRIGGERFIRSTEXPOSURE, 1) == 2)
		lines += get_device_vsize();
	return 1;
}

// Sends IL from the current properties, so a caller must store its new property value before
// calling. Both the exposure and the pace control setter depend on this.
int viewvexor::set_IL_value_by_prop()
{
	const int first = (int)property_value(PROP_TRIGGERFIRSTEXPOSURE, 1) == 2 ? 1 : 0;
	int lines;
	if ((int)property_value(PROP_PACECONTROLMODE, 1) == 1) {
		// With pace control off, the line count is sent only for trigger source 2; for other
		// sources nothing goes out and the call succeeds.
		if ((int)property_value(PROP_TRIGGERSOURCE, 1) != 2)
			return 1;
		lines = (int)property_value(PROP_LINEBUNDLEHEIGHT, 0);
		// A first argument of 1 takes the CAI height off the bundle: a height of 1000 with 128
		// sensor lines sends 872.
		if (first == 1)
			lines -= command.CAI->get_V();
	} else {
		// With pace control on, the count is the sum of the profile's lines, capped at the limit,
		// and first does not change it.
		int32_t min, max, step;
		command.IL->get_support_range(1, min, max, step);
		const int n = pace_entrycount();
		int64_t sum = 0;
		for (int i = 0; i < n; i++)
			sum += (int64_t)property_value(PROP_PACECONTROLLINECOUNT + 16 * i, 0);
		lines = (int)(sum > max ? max : sum);
	}
	/* A refused IL is the caller's failure: the camera keeps its old line
	 * count, which no longer matches the frames the view sizes. */
	const int r = _submit_long2(command.IL, first, lines);
	return r < 0 ? r : 1;
}

void viewvexor::make_DF_param(double seconds, int &ticks)
{
	// The same truncating conversion that flush_XDF_stack applies when it sends the entries.
	ticks = (int)(seconds * command.pixel_clock);
}

// Gives the duration of the whole profile: each entry's lines times its interval, followed by one
// sensor height at the first entry's interval.
void viewvexor::calc_pacecontrol_exposure(double &seconds)
{
	int32_t min, max, step;
	command.DF->get_support_range(1, min, max, step);
	const int n = pace_entrycount();
	seconds = 0;
	int64_t total = 0;
	for (int i = 0; i < n && total < max; i++) {
		int64_t lines = (int64_t)property_value(PROP_PACECONTROLLINECOUNT + 16 * i, 0);
		// The entry that crosses the limit counts only in part. With a limit of 12000 and entries
		// of 10000 and 5000 lines, the second adds 2000 and the loop ends.
		if (total + lines > max)
			lines = max - total;
		total += lines;
		seconds += (double)lines * property_value(PROP_PACECONTROLLINEINTERVAL + 16 * i, 0);
	}
	seconds += get_device_vsize() * property_value(PROP_PACECONTROLLINEINTERVAL, 0);
}

// Profile lines plus, when the first-exposure setting is not 1 and the binning is above 1, the
// sensor height divided by the binning: 128 lines at binning 2 add 64.
int viewvexor::get_PaceContorlBufferSize()
{
	int size = get_DF_total_line();
	if ((int)property_value(PROP_TRIGGERFIRSTEXPOSURE, 1) != 1) {
		// The vertical binning has its own property only while independent binning is set to 2;
		// otherwise the common one applies.
		const int b = (int)(property_value(PROP_BINNINGINDEPENDENT, 1) == 2 ? property_value(PROP_BINNINGVERT, 1)
										       : property_value(PROP_BINNING, 1));
		if (b > 1)
			size += get_device_vsize() / b;
	}
	return size;
}

// A mode change reaches the camera at once. Entry counts, line counts and intervals are only
// recorded and marked, and flush_XDF_stack sends them later; just the line total in IL follows
// them immediately.
int viewvexor::set_propertyvalue_pacecontrol(zelo_property *prop, double value)
{
	const int id = prop->get_id();
	const bool entry = (id >= PROP_PACECONTROLLINECOUNT && id < PROP_PACECONTROLLINECOUNT + 16 * PACE_SLOTS) ||
			   (id >= PROP_PACECONTROLLINEINTERVAL && id < PROP_PACECONTROLLINEINTERVAL + 16 * PACE_SLOTS);
	int r = 1;
	if (id == PROP_PACECONTROLMODE) {
		const int previous = (int)prop->get_value(0);
		// Stored first because set_IL_value_by_prop below reads the mode from the property. The
		// previous value returns if the trigger mode or GM is refused.
		update_property_value(prop, 0, value);
		const int source = (int)property_value(PROP_TRIGGERSOURCE, 1);
		int gm = 0;
		// Mode 2 needs camera trigger mode 2 and mode 3 needs trigger mode 1, and either is sent
		// only if it is not already in force. The trigger source then picks the GM value: source 2
		// gives 5 in both modes and source 3 gives 6.
		switch ((int)value) {
		case 1:
			gm = sensormode() == 1 ? 10 : source == 2 ? 1 : 0;
			break;
		case 2:
			if (command.get_vexor_triggermode() != 2)
				r = set_xtriggermode(2);
			gm = source == 2 ? 5 : 6;
			break;
		case 3:
			if (command.get_vexor_triggermode() != 1)
				r = set_xtriggermode(1);
			gm = source == 3 ? 6 : 5;
			break;
		}
		// GM is sent only if the trigger mode it depends on was accepted.
		if (r >= 0)
			r = _submit_GM(command.GM, gm);
		if (r < 0) {
			update_property_value(prop, 0, previous);
			return r;
		}
		r = set_IL_value_by_prop();
	} else if (id == PROP_NUMBEROFPACECONTROL || entry) {
		update_property_value(prop, 0, value);
		// Without this flag the next flush would skip DF and the camera would keep the old
		// profile.
		command.DF->flags2 |= XCMD2_STACKED;
		r = set_IL_value_by_prop();
	}
	// Marked even when IL was refused, because the property has changed and the dependent groups
	// must be refreshed either way.
	mark_groupupdate(GROUP_PACECONTROL | GROUP_IMAGEINFORMATION | GROUP_READOUTAREA | GROUP_TRIGGER);
	/* The setting stays recorded; a refused IL line count reaches the
	 * caller. */
	return r < 0 ? r : 1;
}

/* Value queries: option 0 rounds up to the camera's grid, 0x80000000 and
 * 0x81000000 take a neighbouring step, and a signed top byte steps that
 * many values up or down. */

namespace {

enum : uint32_t {
	QUERY_NEAREST = 0x80000000u,
	QUERY_NEARESTUP = 0x81000000u,
};

} // namespace

// The caller's value is a pixel exposure, while query_exposuretime works on line times. The limits
// are therefore multiplied by the factor, the clamped value is divided by it, and the answer is
// multiplied back.
int viewvexor::on_query_propertyvalue_exposuretime(double &value, int option)
{
	double min, max, step;
	if (!command.get_exposuretime_range(min, max, step))
		return ZELOERR_INVALIDVALUE;
	const double f = get_tdi_factor();
	min *= f, max *= f, step *= f;
	const double c = value < min ? min : value > max ? max : value;
	double g = c / f;
	const uint32_t top = (uint32_t)option & 0xFF000000u;
	if (top == 0) {
		if (!command.query_exposuretime(g, 0))
			return ZELOERR_INVALIDVALUE;
		value = f * g;
		return 1;
	}
	if (top == QUERY_NEAREST || top == QUERY_NEARESTUP) {
		// Finds the grid values on both sides; if only one exists it is the answer.
		double up = g, down = g;
		const bool hasup = command.query_exposuretime(up, 0);
		const bool hasdown = command.query_exposuretime(down, -1);
		if (!hasup && !hasdown)
			return ZELOERR_INVALIDVALUE;
		// For the nearest choice a tie goes up: 11 between 10 and 12 gives 12. The other option
		// also goes up, except when g exceeds the lower value by no more than a tiny fraction of
		// it. That margin stops rounding noise from pushing a value already on the grid to the
		// next step.
		double choice;
		if (!hasdown)
			choice = up;
		else if (!hasup)
			choice = down;
		else if (top == QUERY_NEAREST)
			choice = up - g <= g - down ? up : down;
		else
			choice = g - down > down * 3 * 1.1920928955078125e-7 ? up : down;
		value = f * choice;
		return 1;
	}
	// The top byte is read as signed: 0x01 is one step up, 0xFF one step down and 0xFE two down.
	const int direction = (int8_t)(top >> 24);
	// A value in the same step as the maximum has nothing above it. Comparing whole step counts
	// keeps small floating-point differences from hiding that.
	if (direction > 0 && step > 0 && (int64_t)(max / step) == (int64_t)(c / step))
		return ZELOERR_OUTOFRANGE;
	// A value below the minimum was already raised to it, so it takes direction 0 and does not
	// move a further step.
	if (!command.query_exposuretime(g, value < min ? 0 : direction))
		return ZELOERR_OUTOFRANGE;
	value = f * g;
	return 1;
}

// Serves line rate and line speed, which differ only in their range and in the stepping call at
// the end.
int viewvexor::query_rate(double &value, int option, bool speed)
{
	double min, max, step;
	if (speed)
		command.get_linespeed_range(min, max, step);
	else
		command.get_linerate_range(min, max, step);
	const uint32_t top = (uint32_t)option & 0xFF000000u;
	if (top == QUERY_NEARESTUP) {
		// Single precision drops differences too small for a float, so a value that is a hair
		// above a grid point stays there. With a minimum of 10 and a step of 4, 13 becomes 14.
		const float v = (float)value, fmin = (float)min, fmax = (float)max, fstep = (float)step;
		value = v <= fmin ? fmin : v >= fmax ? fmax : fmin + ceilf((v - fmin) / fstep) * fstep;
		return 1;
	}
	// Values outside the range go to the nearer limit for all remaining options, including a
	// request to step.
	if (value < min) {
		value = min;
		return 1;
	}
	if (value > max) {
		value = max;
		return 1;
	}
	// Inside the range, option 0 returns the value unchanged.
	if (top == 0)
		return 1;
	if (top == QUERY_NEAREST) {
		if (step <= 0)
			return 1;
		// The grid starts at min, not at zero. A grid point at or past the maximum gives the
		// maximum, and a tie between two points goes up.
		const double up = min + ceil((value - min) / step) * step;
		if (up >= max) {
			value = max;
			return 1;
		}
		const double down = up - step;
		value = up - value <= value - down ? up : down;
		return 1;
	}
	const int direction = (int8_t)(top >> 24);
	if (direction > 0 && step > 0 && (int64_t)(value / step) == (int64_t)(max / step))
		return ZELOERR_OUTOFRANGE;
	const bool ok = speed ? command.query_linespeed(value, direction) : command.query_linerate(value, direction);
	return ok ? 1 : ZELOERR_OUTOFRANGE;
}

/* Group refreshes. */

int viewvexor::is_exposuretime_effective()
{
	// A pace control mode above 1 takes its line times from the profile, so the exposure setting
	// has no effect.
	if (is_property_readable(PROP_PACECONTROLMODE) && property_value(PROP_PACECONTROLMODE, 1) > 1)
		return 0;
	const int active = (int)property_value(PROP_TRIGGERACTIVE, 1);
	// With trigger source 2 and trigger mode 1, active settings 2 and 3 also make the exposure
	// setting ineffective.
	if ((int)property_value(PROP_TRIGGERSOURCE, 1) == 2 && (int)property_value(PROP_TRIGGERMODE, 1) == 1 &&
	    (active == 2 || active == 3))
		return 0;
	return 1;
}

// A non-zero init rebuilds the attributes and range, and a non-zero update refreshes the value.
// The range comes first, so a new value is stored against current limits.
int viewvexor::update_properties_exposure(const VEXOR_COMMAND &cmd, int update, int init)
{
	zelo_property *p = vexor_property(PROP_EXPOSURETIME);
	if (p == nullptr)
		return 1;
	const double f = get_tdi_factor();
	if (init) {
		double min, max, step, def;
		// While the view opens, the limits and the default come straight from ET, and a missing
		// range ends the refresh with an error. Later refreshes take the range that holds for the
		// present camera state.
		if (m_opening) {
			p->set_attribute(0x830000);
			if (!cmd.ET->get_support_range(min, max, step))
				return ZELOERR_INVALIDSUBARRAY;
			def = cmd.ET->get_defaultvalue();
			// Only this sensor type offers the first-exposure property, and IL must have a range
			// for its first argument before the property is set up.
			if (cmd.sensor_type == SENSORTYPE_LINERATE_PACE) {
				int32_t lo, hi, st;
				if (!cmd.IL->get_support_range(0, lo, hi, st))
					return ZELOERR_WRONGPROPERTYVALUE;
				if (zelo_property *t = vexor_property(PROP_TRIGGERFIRSTEXPOSURE)) {
					t->set_attribute(0x230000);
					t->set_attribute_readylocked();
					t->reset_support();
					t->support_mode(1);
					t->support_mode(2);
					t->set_valuedefault(1);
					update_property_value(t, 0, 1);
				}
			}
		} else {
			command.get_exposuretime_range(min, max, step, def);
		}
		// ET's limits are line times; the factor turns them and the default into the pixel
		// exposures the property shows.
		p->support_range(min * f, max * f, step * f);
		p->set_valuedefault(def * f);
		p->set_effective(is_exposuretime_effective());
	}
	if (update) {
		// TL is asked before the value is read, so that anything interpret_XTL changes in the
		// command objects is already in the exposure computed below.
		if (cmd.line_timing_valid)
			update_ExposureValue(0);
		double e = 0;
		get_exposuretime(e);
		update_property_value(p, 0, e);
	}
	return 1;
}

// For other sensor types this returns at once and the pace properties are not touched.
int viewvexor::update_properties_pacecontrol(const VEXOR_COMMAND &cmd, int update, int init)
{
	if (cmd.sensor_type != SENSORTYPE_LINERATE_PACE)
		return 1;
	if (init) {
		zelo_property *mode = vexor_property(PROP_PACECONTROLMODE);
		if (m_opening) {
			if (mode != nullptr) {
				mode->set_attribute(0x230000);
				mode->set_attribute_readylocked();
				mode->reset_support();
				mode->support_mode(1);
				mode->support_mode(3);
			}
			int32_t lo, hi, st;
			if (zelo_property *n = vexor_property(PROP_NUMBEROFPACECONTROL)) {
				n->set_attribute(0x230000);
				n->set_attribute2(0x10000000, 0);
				n->set_attribute_readylocked();
				if (cmd.DF->get_support_range(0, lo, hi, st))
					n->support_longrange(lo, hi, st > 0 ? st : 1);
			}
			// The highest line rate gives the shortest interval. Both limits are cut to whole
			// microseconds: a maximum of 300000 lines per second gives 3.33, so 3 microseconds.
			const double imin = (int)(1e6 / pace_linerate_max) * 1e-6, imax = (int)(1e6 / pace_linerate_min) * 1e-6;
			// Only the first ten entries are set up here, although the id range has room for 256.
			// The first entry gets a different second attribute from the rest.
			for (int i = 0; i < 10; i++) {
				const int second = i == 0 ? 0x8000000 : 0x4000000;
				if (zelo_property *c = vexor_property(PROP_PACECONTROLLINECOUNT + 16 * i)) {
					c->set_attribute(0x230000);
					c->set_attribute2(second, 0);
					c->set_attribute_readylocked();
					if (cmd.DF->get_support_range(1, lo, hi, st))
						c->support_longrange(lo, hi, st > 0 ? st : 1);
					c->set_valuedefault(5000);
					update_property_value(c, 0, 5000);
				}
				if (zelo_property *t = vexor_property(PROP_PACECONTROLLINEINTERVAL + 16 * i)) {
					t->set_attribute(0xA30000);
					t->set_attribute2(second, 0);
					t->set_attribute_readylocked();
					t->support_range(imin, imax, 1e-6);
					t->set_valuedefault(imin);
					update_property_value(t, 0, imin);
				}
			}
		} else if (mode != nullptr) {
			// After opening, mode 3 is offered only in sensor mode 4, so the list is rebuilt
			// whenever the attributes are refreshed.
			mode->reset_support();
			mode->support_mode(1);
			if (sensormode() == 4)
				mode->support_mode(3);
		}
		if (is_property_readable(PROP_PACECONTROLMODE)) {
			const bool on = (int)property_value(PROP_PACECONTROLMODE, 1) != 1;
			if (zelo_property *n = vexor_property(PROP_NUMBEROFPACECONTROL))
				n->set_effective(on);
			const int count = pace_entrycount();
			// An entry is effective only with pace control on and its index below the count: a
			// count of 3 enables entries 0 to 2.
			for (int i = 0; i < 10; i++) {
				if (zelo_property *c = vexor_property(PROP_PACECONTROLLINECOUNT + 16 * i))
					c->set_effective(on && i < count);
				if (zelo_property *t = vexor_property(PROP_PACECONTROLLINEINTERVAL + 16 * i))
					t->set_effective(on && i < count);
			}
		}
	}
	if (update) {
		// While the view opens the mode is simply 1. Later it is derived from the camera's state:
		// GM 5 or 6 means pace control is on, and trigger mode 0 or 1 then shows as mode 3, any
		// other as 0. All other GM values show as mode 1.
		if (m_opening) {
			store_property(PROP_PACECONTROLMODE, 1);
		} else if (present(cmd.GM) && (cmd.GM->get_value() == 5 || cmd.GM->get_value() == 6)) {
			const int t = cmd.get_vexor_triggermode();
			store_property(PROP_PACECONTROLMODE, t == 0 || t == 1 ? 3 : 0);
		} else {
			store_property(PROP_PACECONTROLMODE, 1);
		}
	}
	return 1;
}
