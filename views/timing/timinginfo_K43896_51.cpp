/*
 * timinginfo_K43896_51: the AET exposure on its grid, its range and limits,
 * and the conversion with the significant-digit rounding.
 */
#include "timinginfo_K43896_51.h"

#include <math.h>

#include "TAVOCMD.h"
#include "timinginfo_K43896_11.h"
#include "timingmath.h"

// Reads the exposure by raising the AET value to the command's step grid, but writes it by a
// different rule, the significant-digit rounding borrowed from timinginfo_K43896_11. Both
// directions start from the same range query, which is the command's own range with no minimum
// derived from the readout. Blanking is a constant 0, and the readout depends only on sensor
// height and base clock.
timinginfo_K43896_51::timinginfo_K43896_51() = default;

timinginfo_K43896_51::~timinginfo_K43896_51() = default;

int timinginfo_K43896_51::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	return timinginfo_K43896_11::readout(cmd, t);
}

// Grid points are counted from min: with min 1 ms and step 0.1 ms, an AET of 1.25 ms is 2.5 steps,
// so 3 steps are taken and t = 1.3 ms. A command without a positive step has no grid and its value
// is returned as read, which also avoids dividing by zero.
int timinginfo_K43896_51::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	double min = 0, max = 0, step = 0;
	if (!get_exposuretime_range(cmd, min, max, step))
		return 0;
	double aet = cmd.AET.get_value();
	if (!(step > 0)) {
		t = aet;
		return 1;
	}
	// The grid point at or above the AET value, a hundredth of a step of slack.
	t = trunc(ceil((aet - min) / step - step / 100)) * step + min;
	return 1;
}

int timinginfo_K43896_51::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	return cmd.AET.get_support_range(min, max, step) ? 1 : 0;
}

int timinginfo_K43896_51::get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const
{
	return aet_maxvalue(cmd, max, unit);
}

int timinginfo_K43896_51::exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const
{
	double min = 0, max = 0, step = 0;
	if (!get_exposuretime_range(cmd, min, max, step))
		return TIMING_NOTSUPPORTED;
	// v starts as t because the rounding leaves it untouched when the command gives no digits.
	// With 2 digits and a finer AET step, 0.0333 s becomes 0.034 s.
	double v = t;
	if (v < min)
		v = min;
	else if (v > max)
		v = max;
	else
		timinginfo_K43896_11::significant_digits(cmd, t, v);
	aet = v;
	return TIMING_OK;
}

int timinginfo_K43896_51::get_blankingtime(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}

int timinginfo_K43896_51::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = cmd.AET.get_valuedefault();
	return 1;
}

const timingtable *timinginfo_K43896_51::get_timingtable(triggersource, const TAVO_COMMAND &, int) const
{
	return nullptr;
}

int timinginfo_K43896_51::get_clockcount(const TAVO_COMMAND &, int32_t &, int32_t &) const
{
	return 0;
}
