/*
 * timinginfo_K43896_11: readout, the significant-digit rounding of the
 * exposure, the range with its readout minimum, and the invalid period.
 */
#include "timinginfo_K43896_11.h"

#include <math.h>

#include "TAVOCMD.h"
#include "timingmath.h"

// Takes the exposure straight from the AET command and shapes only the times going the other way,
// which are rounded to a number of significant digits the command supplies. The same rounding is
// applied to the readout time when that time sets the shortest exposure, so the reported minimum
// is itself a value the conversion can yield. Readout and rounding are static and need no object,
// only the command. Scan, shutter and trigger modes decide the minimum, the blanking and the
// invalid period.
timinginfo_K43896_11::timinginfo_K43896_11() = default;

timinginfo_K43896_11::~timinginfo_K43896_11() = default;

// Rounds up to the last significant digit. For x = 0.012345 and 3 digits, e is -2 and the unit
// 0.0001; the floor 0.0123 leaves more than 1 us, so t = 0.0124. On a 0 return t is untouched, and
// callers rely on that to keep the value they had.
int timinginfo_K43896_11::significant_digits(const TAVO_COMMAND &cmd, double x, double &t)
{
	int d = cmd.AET.get_significant_digits();
	// A time of no length (or no number) has no leading digit.
	if (d < 1 || !(x > 0) || !isfinite(x))
		return 0;
	// The decimal exponent of x: 10^e <= x < 10^(e+1).
	int e = 0;
	double y = x;
	while (y >= 10) {
		y /= 10;
		++e;
	}
	while (y < 1) {
		y *= 10;
		--e;
	}
	double unit = pow(10.0, e + 1 - d);
	double min = 0, max = 0, step = 0;
	cmd.AET.get_support_range(min, max, step);
	// When the command's step is coarser than the digit unit, the step takes over as the grid.
	double g = step > unit ? step : unit;
	double v = timing_floorstep(x, g);
	if (x - v > 1e-6)
		v += g;
	t = v;
	return 1;
}

int timinginfo_K43896_11::get_exposure_to_significant_digits_aet(const TAVO_COMMAND &cmd, double x, double &t) const
{
	return significant_digits(cmd, x, t);
}

int timinginfo_K43896_11::readout(const TAVO_COMMAND &cmd, double &t)
{
	if (!(cmd.baseclock > 0))
		return 0;
	t = ((double)cmd.get_sensor_height() * 2704 + 6 + 10) / cmd.baseclock;
	return 1;
}

int timinginfo_K43896_11::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	return readout(cmd, t);
}

int timinginfo_K43896_11::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	double lo = 0, hi = 0, s = 0;
	if (!cmd.AET.get_support_range(lo, hi, s))
		return 0;
	if (cmd.SMD.get_value() == 'D' || cmd.ASH.get_value() == 'R') {
		// Exposures that follow the readout last at least one readout; without digits the AET minimum stays.
		double R = 0;
		// With 1000 lines at 100 MHz the readout is 27.04016 ms, so at 3 digits the minimum
		// becomes 27.1 ms.
		if (readout(cmd, R))
			get_exposure_to_significant_digits_aet(cmd, R, lo);
	}
	min = lo;
	max = hi;
	step = s;
	return 1;
}

int timinginfo_K43896_11::exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const
{
	double min = 0, max = 0, step = 0;
	if (!get_exposuretime_range(cmd, min, max, step))
		return TIMING_NOTSUPPORTED;
	// Limits are returned as they are; only a time within them is rounded, and it passes unchanged
	// when the command gives no digits.
	double v = t;
	if (v < min)
		v = min;
	else if (v > max)
		v = max;
	else
		get_exposure_to_significant_digits_aet(cmd, t, v);
	aet = v;
	return TIMING_OK;
}

int timinginfo_K43896_11::get_blankingtime(const TAVO_COMMAND &cmd, double &t) const
{
	if (cmd.ASH.get_value() == 'R') {
		t = 0;
		return 1;
	}
	return get_framereadouttime(cmd, t);
}

int timinginfo_K43896_11::get_invalidexposureperiod(const TAVO_COMMAND &cmd, double &t) const
{
	// Trigger mode 'N' is tested first and gives 0 whatever the shutter mode.
	if (cmd.AMD.get_value() == 'N')
		t = 0;
	else if (cmd.ASH.get_value() == 'G')
		t = 5.5e-6;
	else
		t = 2e-7;
	return 1;
}

int timinginfo_K43896_11::get_invalidexposureperiod_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	double t = 0;
	get_invalidexposureperiod(cmd, t);
	// The period is a single value for the current modes, so both ends are equal and the step is
	// 0.
	min = max = t;
	step = 0;
	return 1;
}

int timinginfo_K43896_11::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = cmd.AET.get_value();
	return 1;
}

int timinginfo_K43896_11::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = cmd.AET.get_valuedefault();
	return 1;
}

int timinginfo_K43896_11::get_maxvalue_aet(const TAVO_COMMAND &, double &, double &) const
{
	return 0;
}

const timingtable *timinginfo_K43896_11::get_timingtable(triggersource, const TAVO_COMMAND &, int) const
{
	return nullptr;
}

int timinginfo_K43896_11::get_clockcount(const TAVO_COMMAND &, int32_t &, int32_t &) const
{
	return 0;
}
