/*
 * timinginfo_K41876_01: the two channel exposures on the 338-clock grid,
 * the blanking to the 1/30 s period, and the conversion and stepping of
 * the per-channel AET time.
 */
#include "timinginfo_K41876_01.h"

#include <math.h>

#include "TAVOCMD.h"
#include "timingmath.h"

// Models a camera whose two channels each have their own AET value, and reports the longer of the
// two exposures as the exposure of the frame. An AET value is clamped to the channel's range and
// then raised to the next point of the line grid; blanking is computed from that result and the
// readout. The AET command holds one selected channel as shared state, so a method selects its
// channel before it reads a value or a range, and the selection stays in place afterwards.
timinginfo_K41876_01::timinginfo_K41876_01() : exposure_offset(4.997e-6)
{
}

timinginfo_K41876_01::~timinginfo_K41876_01() = default;

// Works on whichever channel is selected at the time of the call. With a 25 MHz clock a line is
// 13.52 us: x = 1000 us less the 4.997 us offset is 73.6 lines, so 74 lines are exposed and t =
// 1005.477 us.
int timinginfo_K41876_01::get_real_exposuretime(const TAVO_COMMAND &cmd, double x, double &t) const
{
	double min = 0, max = 0, step = 0, clock = cmd.baseclock;
	if (!(clock > 0) || !cmd.AET_ch.get_support_range(min, max, step))
		return 0;
	if (x < min) {
		t = min;
	} else if (x > max) {
		t = max;
	} else {
		double g = timing_ceilq((x - exposure_offset) * clock / 338) * (338 / clock) + exposure_offset;
		// Rounding up can pass the maximum even when x did not, hence the second cap.
		t = g < max ? g : max;
	}
	return 1;
}

bool timinginfo_K41876_01::channel_exposure(const TAVO_COMMAND &cmd, int channel, double &t) const
{
	cmd.AET_ch.set_target_channel(channel);
	return get_real_exposuretime(cmd, cmd.AET_ch.get_value(), t) != 0;
}

int timinginfo_K41876_01::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	double a = 0, b = 0;
	if (!channel_exposure(cmd, 1, a) || !channel_exposure(cmd, 2, b))
		return 0;
	t = a > b ? a : b;
	return 1;
}

int timinginfo_K41876_01::get_exposuretime(const TAVO_COMMAND &cmd, double &t1, double &t2) const
{
	if (!cmd.AET_ch.is_readable())
		return 0;
	// Both channels are computed into locals first, so a failure on either leaves t1 and t2
	// unchanged.
	double a = 0, b = 0;
	if (!channel_exposure(cmd, 1, a) || !channel_exposure(cmd, 2, b))
		return 0;
	t1 = a;
	t2 = b;
	return 1;
}

int timinginfo_K41876_01::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	cmd.AET_ch.set_target_channel(1);
	return get_real_exposuretime(cmd, cmd.AET_ch.get_valuedefault(), t);
}

int timinginfo_K41876_01::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	cmd.AET_ch.set_target_channel(1);
	return cmd.AET_ch.get_support_range(min, max, step) ? 1 : 0;
}

int timinginfo_K41876_01::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	if (!(cmd.baseclock > 0))
		return 0;
	// 411008 clocks are 1216 lines of 338, or 16.44 ms at 25 MHz.
	t = 411008 / cmd.baseclock;
	return 1;
}

int timinginfo_K41876_01::get_blankingtime(const TAVO_COMMAND &cmd, double &t) const
{
	if (cmd.IPR.is_same('I')) {
		t = 0;
		return 1;
	}
	double R = 0, E = 0;
	if (!get_framereadouttime(cmd, R) || !get_exposuretime(cmd, E))
		return 0;
	// What is left of the 1/30 s period after readout and the longer exposure, never below 0.
	double b = 1.0 / 30 - (R + E);
	t = b > 0 ? b : 0;
	return 1;
}

int timinginfo_K41876_01::exposuretime_to_aet_vw(const TAVO_COMMAND &cmd, double t, int, double &aet) const
{
	double min = 0, max = 0, step = 0, clock = cmd.baseclock;
	cmd.AET_ch.set_target_channel(1);
	if (!(clock > 0) || !cmd.AET_ch.get_support_range(min, max, step))
		return TIMING_NOTSUPPORTED;
	double v = t;
	if (step > 0)
		v = (double)timing_int64(timing_ceilq((t - 338 / clock) / step)) * step;
	if (v < min)
		v = min;
	if (v > max)
		v = max;
	aet = v;
	return TIMING_OK;
}

int timinginfo_K41876_01::query_exposuretime(const TAVO_COMMAND &cmd, double &t, int k) const
{
	double min = 0, max = 0, step = 0, clock = cmd.baseclock;
	cmd.AET_ch.set_target_channel(1);
	if (!(clock > 0) || !cmd.AET_ch.get_support_range(min, max, step))
		return TIMING_NOTSUPPORTED;
	double e = t;
	if (!(step > 0)) {
		// No AET grid: only the nearest value can be given, the clamped one.
		if (k != 0)
			return TIMING_NOTSUPPORTED;
		return timing_query_grid(t, 0, min, max, 0);
	}
	// A step back into the range starts from the limit that was passed; a step further out is left
	// to fail the range check below.
	if (k < 0 && e > max)
		e = max;
	if (k > 0 && e < min)
		e = min;
	if (k == 0) {
		if (e < min)
			e = min;
		if (e > max)
			e = max;
	}
	double line = 338 / clock;
	// Steps k AET units, then finds the exposure of that setting. At 25 MHz with a 10 us step, t =
	// 1005.477 us and k = 1 give g = 1010 us, which is 74.3 lines and so becomes 75 lines,
	// 1018.997 us.
	double g = (timing_ceilq((e - line) / step) + k) * step;
	double o = floor((g - exposure_offset) * clock / 338);
	double w = o * line + exposure_offset;
	// An excess of up to a hundredth of a line, at most 1 us, counts as rounding noise and does
	// not cost another line.
	double tol = line / 100 < 1e-6 ? line / 100 : 1e-6;
	if (g - w > tol)
		w = (o * 338 + 338) / clock + exposure_offset;
	if (k == 0 && w > max)
		w = max;
	if (w < min || w > max)
		return TIMING_OUTOFRANGE;
	t = w;
	return TIMING_OK;
}
