/*
 * timinginfo_K30910QX1: the line conversion on the AET grid and the fixed
 * frame time.
 */
#include "timinginfo_K30910QX1.h"

#include <math.h>

#include "TAVOCMD.h"
#include "timingmath.h"
#include "timingtables.h"

timinginfo_K30910QX1::timinginfo_K30910QX1() = default;

timinginfo_K30910QX1::~timinginfo_K30910QX1() = default;

// Takes the 201 clocks off the time, rounds the rest up to lines of 660 clocks, and puts the 201
// back. At 66 MHz, 1 ms is 66000 clocks; 65799 / 660 is 99.7, so 100 lines or 66201 clocks, about
// 1.003 ms, which a 10 us grid brings down to 1.00 ms. A time under 201 clocks gives no positive
// line count and ends at the range check.
bool timinginfo_K30910QX1::convert(const TAVO_COMMAND &cmd, double t, double &v)
{
	double clock = cmd.baseclock, min = 0, max = 0, step = 0;
	if (!(clock > 0) || !cmd.AET.get_support_range(min, max, step))
		return false;
	// The clock difference is whole clocks before it is divided into lines.
	double n = ceil(trunc(clock * t - 201) / 660.0);
	double x = timing_floorstep((n * 660 + 201) / clock, step);
	if (x > max)
		x = max;
	// The limits are applied after the grid step, since stepping down can carry a time below the
	// minimum.
	if (x < min)
		x = min;
	v = x;
	return true;
}

int timinginfo_K30910QX1::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	return convert(cmd, cmd.AET.get_value(), t) ? 1 : 0;
}

int timinginfo_K30910QX1::exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const
{
	return convert(cmd, t, aet) ? TIMING_OK : TIMING_NOTSUPPORTED;
}

int timinginfo_K30910QX1::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	double lo = 0, hi = 0, s = 0;
	// Both ends go through the same conversion as an exposure, so the range agrees with what
	// get_exposuretime can report. Locals are used so that a failure leaves the caller's values
	// alone.
	if (!cmd.AET.get_support_range(lo, hi, s) || !convert(cmd, lo, lo) || !convert(cmd, hi, hi))
		return 0;
	min = lo;
	max = hi;
	// One line, not the AET grid step in s. The division is sound here because convert has already
	// refused a clock that is not positive.
	step = 660 / cmd.baseclock;
	return 1;
}

int timinginfo_K30910QX1::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	if (!(cmd.baseclock > 0))
		return 0;
	// Equal to 3120 lines of 660 clocks, whatever the exposure or output area.
	t = 2059200 / cmd.baseclock;
	return 1;
}

int timinginfo_K30910QX1::get_blankingtime(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}

int timinginfo_K30910QX1::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = cmd.AET.get_valuedefault();
	return 1;
}

int timinginfo_K30910QX1::get_mintriggerblanking(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}

int timinginfo_K30910QX1::get_invalidexposureperiod(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}

int timinginfo_K30910QX1::get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const
{
	return aet_maxvalue(cmd, max, unit);
}

const timingtable *timinginfo_K30910QX1::get_timingtable(triggersource, const TAVO_COMMAND &, int) const
{
	return timingtable_K30910QX1_temp;
}
