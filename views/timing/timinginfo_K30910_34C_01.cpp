/*
 * timinginfo_K30910_34C_01: the count window per scan speed, the count
 * conversions, and stepping on the AET grid.
 */
#include "timinginfo_K30910_34C_01.h"

#include <math.h>

#include "TAVOCMD.h"
#include "timingmath.h"

// Turns a requested time into an exposure the camera can make at the current scan speed. Reading
// the exposure and converting a time to AET share one path: look up the count window, round the
// time up to a whole count, clamp the count, and turn it back into a time. The conversion to AET
// then also clamps to the command's own range. The range query reports the ends of the count
// window as times, while stepping works on the AET range without the count window.
timinginfo_K30910_34C_01::timinginfo_K30910_34C_01()
	: exposure_count_min_h(366), exposure_count_max_h(372087), exposure_count_min_s(304), exposure_count_max_s(310071)
{
}

timinginfo_K30910_34C_01::~timinginfo_K30910_34C_01() = default;

double timinginfo_K30910_34C_01::get_basefreq(const TAVO_COMMAND &cmd) const
{
	if (cmd.SSP.is_same('H'))
		return 48000000.0;
	if (cmd.SSP.is_same('S'))
		return 40000000.0;
	return cmd.baseclock;
}

bool timinginfo_K30910_34C_01::window(const TAVO_COMMAND &cmd, int32_t &lo, int32_t &hi) const
{
	if (cmd.SSP.is_same('H')) {
		lo = exposure_count_min_h;
		hi = exposure_count_max_h;
		return true;
	}
	if (cmd.SSP.is_same('S')) {
		lo = exposure_count_min_s;
		hi = exposure_count_max_s;
		return true;
	}
	return false;
}

// At 'H', x = 10 ms is 480000 clocks; less 887.52 and divided by 129 that is 3714.05, so the count
// is 3715 and t becomes 10.00255 ms. Without a window t is left untouched.
bool timinginfo_K30910_34C_01::counted(const TAVO_COMMAND &cmd, double x, double &t) const
{
	int32_t lo = 0, hi = 0;
	if (!window(cmd, lo, hi))
		return false;
	double f = get_basefreq(cmd);
	// The 1e-10 keeps a time that came from this same formula on its own count, where division
	// noise could otherwise lift it to the next one.
	double n = ceil((x * f - 887.52) / 129 - 1e-10);
	if (n > hi)
		n = hi;
	if (n < lo)
		n = lo;
	t = (n * 129 + 887.52) / f;
	return true;
}

int timinginfo_K30910_34C_01::aet_to_exposuretime(const TAVO_COMMAND &cmd, double aet, double &t) const
{
	return counted(cmd, aet, t) ? TIMING_OK : TIMING_NOTSUPPORTED;
}

int timinginfo_K30910_34C_01::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	return aet_to_exposuretime(cmd, cmd.AET.get_value(), t) == TIMING_OK ? 1 : 0;
}

int timinginfo_K30910_34C_01::exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const
{
	double v = 0;
	if (!counted(cmd, t, v))
		return TIMING_NOTSUPPORTED;
	double min = 0, max = 0, step = 0;
	// The AET limits are applied after the count rounding, so a value clamped here may lie between
	// two counts.
	if (cmd.AET.get_support_range(min, max, step)) {
		if (v > max)
			v = max;
		if (v < min)
			v = min;
	}
	aet = v;
	return TIMING_OK;
}

int timinginfo_K30910_34C_01::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	int32_t lo = 0, hi = 0;
	if (!window(cmd, lo, hi))
		return 0;
	double f = get_basefreq(cmd);
	double amin = 0, amax = 0, astep = 0;
	cmd.AET.get_support_range(amin, amax, astep);
	min = (lo * 129.0 + 887.52) / f;
	max = (hi * 129.0 + 887.52) / f;
	// The step is that of the AET command, not the 129 clocks between two counts.
	step = astep;
	return 1;
}

int timinginfo_K30910_34C_01::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	double f = get_basefreq(cmd);
	double n = cmd.get_sensor_height();
	if (cmd.SVW.is_supported() && cmd.SMD.is_same('A'))
		n = cmd.SVW.get_value();
	// A line takes 129 clocks here, 2.6875 us at 48 MHz, and the constant equals 18 such lines.
	if (cmd.SSP.is_same('H')) {
		t = (n + 1) * 129 / f + 4.8375e-5;
		return 1;
	}
	// A line takes 516 clocks here, 12.9 us at 40 MHz, and the constant equals 6 such lines.
	if (cmd.SSP.is_same('S')) {
		t = (n + 1) * 516 / f + 7.74e-5;
		return 1;
	}
	return 0;
}

int timinginfo_K30910_34C_01::get_blankingtime(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}

int timinginfo_K30910_34C_01::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = cmd.AET.get_valuedefault();
	return 1;
}

int timinginfo_K30910_34C_01::get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const
{
	return aet_maxvalue(cmd, max, unit);
}

int timinginfo_K30910_34C_01::query_exposuretime(const TAVO_COMMAND &cmd, double &t, int k) const
{
	double min = 0, max = 0, step = 0;
	if (!cmd.AET.get_support_range(min, max, step))
		return TIMING_NOTSUPPORTED;
	return timing_query_grid(t, k, min, max, step);
}
