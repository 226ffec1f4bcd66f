/*
 * timinginfo_K50289_528: FBL exposure and line frames in area mode, HLN
 * line periods in TDI mode, and the FBL conversion and stepping.
 */
#include "timinginfo_K50289_528.h"

#include "TAVOCMD.h"
#include "timinginfo_linesensor.h"
#include "timingmath.h"

// Area mode works in fixed FBL units that do not depend on the clock, while TDI mode (AMD 'T')
// multiplies the HLN line period by the sensor height. Stepping an area exposure goes through
// exposuretime_to_fbl first, which rounds up and clamps, and then moves by whole counts. The four
// fields set here are plain model parameters that the area formulas read on each call, so
// assigning them changes later results at once.
timinginfo_K50289_528::timinginfo_K50289_528()
	: blanking_lines(0), fbl_unit(0.002), area_line_clocks(8000), area_extra_lines(1)
{
}

timinginfo_K50289_528::~timinginfo_K50289_528() = default;

int timinginfo_K50289_528::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	if (!cmd.AMD.is_same('T')) {
		// Needs no baseclock, so area exposure can be read even while the clock is unset.
		t = cmd.FBL.get_value() * fbl_unit;
		return 1;
	}
	if (!(cmd.baseclock > 0))
		return 0;
	t = cmd.HLN.get_value() / cmd.baseclock * cmd.get_sensor_height();
	return 1;
}

int timinginfo_K50289_528::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	if (!cmd.AMD.is_same('T')) {
		t = cmd.FBL.get_valuedefault() * fbl_unit;
		return 1;
	}
	if (!(cmd.baseclock > 0))
		return 0;
	t = cmd.HLN.get_valuedefault() / cmd.baseclock * cmd.get_sensor_height();
	return 1;
}

int timinginfo_K50289_528::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	int32_t lo = 0, hi = 0, st = 0;
	double unit;
	if (!cmd.AMD.is_same('T')) {
		if (!cmd.FBL.get_support_range(lo, hi, st))
			return 0;
		unit = fbl_unit;
	} else {
		if (!(cmd.baseclock > 0) || !cmd.HLN.get_support_range(lo, hi, st))
			return 0;
		// One HLN count lengthens every line of the sensor by one clock, so the unit is height
		// clocks.
		unit = cmd.get_sensor_height() / cmd.baseclock;
	}
	min = lo * unit;
	max = hi * unit;
	step = st * unit;
	return 1;
}

int timinginfo_K50289_528::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	double clock = cmd.baseclock;
	if (!(clock > 0))
		return 0;
	// A sensor height of 2048 gives 2049 lines of 8000 clocks with the default fields.
	if (!cmd.AMD.is_same('T'))
		t = area_line_clocks / clock * ((double)area_extra_lines + cmd.get_sensor_height());
	else
		t = cmd.HLN.get_value() / clock * cmd.framelines;
	return 1;
}

int timinginfo_K50289_528::get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	double clock = cmd.baseclock;
	if (!(clock > 0))
		return 0;
	if (!cmd.AMD.is_same('T'))
		t = area_line_clocks / clock;
	else
		t = (cmd.TMD.is_same('I') ? cmd.HLN.get_value() : linesensor_hlnmin(cmd)) / clock;
	// With TMD 'I' the line lasts HLN clocks; other trigger modes report the shortest line.
	return 1;
}

int timinginfo_K50289_528::get_blankingtime(const TAVO_COMMAND &cmd, double &t) const
{
	if (cmd.AMD.is_same('T')) {
		t = 0;
		return 1;
	}
	if (!(cmd.baseclock > 0))
		return 0;
	// Zero until blanking_lines is assigned, as the constructor sets it to 0.
	t = linesensor_hlnmin(cmd) / cmd.baseclock * blanking_lines;
	return 1;
}

int timinginfo_K50289_528::get_cyclictriggerperiod(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}

int timinginfo_K50289_528::exposuretime_to_fbl(const TAVO_COMMAND &cmd, double t, int &fbl) const
{
	if (!(fbl_unit > 0))
		return TIMING_NOTSUPPORTED;
	int64_t n = timing_count(t / fbl_unit);
	// Any part of a unit takes one more: 5 ms with 2 ms units gives 3. The 0.1 ns margin keeps
	// rounding noise on an exact 4 ms from making it 3.
	if (t - 1e-10 > n * fbl_unit)
		n += 1;
	int32_t lo = 0, hi = 0, st = 0;
	if (cmd.FBL.get_support_range(lo, hi, st))
		n = timing_clamp64(n, lo, hi);
	fbl = timing_sat32(n);
	return TIMING_OK;
}

int timinginfo_K50289_528::query_exposuretime(const TAVO_COMMAND &cmd, double &t, int k) const
{
	if (cmd.AMD.is_same('T'))
		return timinginfo::query_exposuretime(cmd, t, k);
	int n = 0;
	int r = exposuretime_to_fbl(cmd, t, n);
	if (r != TIMING_OK)
		return r;
	int32_t lo = 0, hi = 0, st = 0;
	bool ranged = cmd.FBL.get_support_range(lo, hi, st) != 0;
	// Added in 64 bits so that a large step cannot overflow.
	int64_t m = (int64_t)n + k;
	// Only the limit in the direction of the step is tested; n was already clamped when a range
	// exists. From 5 ms, one step up goes from count 3 to 4 and returns 8 ms.
	if (ranged && ((k < 0 && m < lo) || (k > 0 && m > hi)))
		return TIMING_OUTOFRANGE;
	t = m * fbl_unit;
	return TIMING_OK;
}
