/*
 * timinginfo_K78561_01: SHT-counted area exposure, HLN-counted TDI
 * exposure and line rate, and their stepping.
 */
#include "timinginfo_K78561_01.h"

#include <math.h>

#include "TAVOCMD.h"
#include "timingmath.h"

// Answers timing queries in two modes that AMD selects: 'T' counts HLN clocks, anything else
// counts SHT units or fixed-length area lines. The queries in seconds scale the current settings
// or their supported ranges. The stepping queries go the other way: they turn a time or rate into
// a count, let step_within move and check it, then turn the count back. They overwrite the
// caller's value only on success.
timinginfo_K78561_01::timinginfo_K78561_01() : area_line_clocks(150), sht_unit(0.0001), area_extra_lines(0)
{
}

timinginfo_K78561_01::~timinginfo_K78561_01() = default;

int timinginfo_K78561_01::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	double clock = cmd.baseclock;
	if (!(clock > 0))
		return 0;
	// A TDI frame is framelines periods of HLN clocks. An area frame ignores HLN: 2048 lines of
	// 150 clocks at 15 MHz with no extra lines take 20.48 ms.
	if (cmd.AMD.is_same('T'))
		t = (double)cmd.HLN.get_value() * cmd.framelines / clock;
	else
		t = ((double)cmd.get_sensor_height() + area_extra_lines) * area_line_clocks / clock;
	return 1;
}

int timinginfo_K78561_01::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	if (cmd.AMD.is_same('T')) {
		// Only the TDI branch needs the clock, since sht_unit is already in seconds.
		if (!(cmd.baseclock > 0))
			return 0;
		t = (double)cmd.get_sensor_height() * cmd.HLN.get_value() / cmd.baseclock;
	} else {
		t = cmd.SHT.get_value() * sht_unit;
	}
	return 1;
}

int timinginfo_K78561_01::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	int32_t lo = 0, hi = 0, st = 0;
	double unit;
	if (cmd.AMD.is_same('T')) {
		if (!(cmd.baseclock > 0) || !cmd.HLN.get_support_range(lo, hi, st))
			return 0;
		// One HLN count lengthens every line period of the exposure, so it is worth the sensor
		// height in clocks.
		unit = cmd.get_sensor_height() / cmd.baseclock;
	} else {
		if (!cmd.SHT.get_support_range(lo, hi, st))
			return 0;
		unit = sht_unit;
	}
	min = lo * unit;
	max = hi * unit;
	step = st * unit;
	return 1;
}

int timinginfo_K78561_01::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	double min = 0, max = 0, step = 0;
	if (!get_exposuretime_range(cmd, min, max, step))
		return 0;
	// The default is the shortest exposure of the current mode, not a default value of SHT or HLN.
	t = min;
	return 1;
}

int timinginfo_K78561_01::get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	if (!(cmd.baseclock > 0))
		return 0;
	int32_t v = cmd.HLN.get_value();
	if (cmd.AMD.is_same('T') && cmd.TMD.is_same('E')) {
		int32_t hi = 0, st = 0;
		// With TMD 'E' in TDI mode the lower HLN limit replaces the current value; v is passed as
		// the minimum to be filled in.
		cmd.HLN.get_support_range(v, hi, st);
	}
	t = v / cmd.baseclock;
	return 1;
}

int timinginfo_K78561_01::get_blankingtime(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}

int timinginfo_K78561_01::exposuretime_to_sht(const TAVO_COMMAND &cmd, double t, int &sht) const
{
	// Adding just under 1 takes a part count up, yet leaves a whole count alone despite tiny
	// floating-point errors. With a unit of 0.1 ms, 0.25 ms is 2.5 counts and becomes SHT 3.
	int64_t n = timing_count(t / sht_unit + 0.999999999);
	int32_t lo = 0, hi = 0, st = 0;
	if (cmd.SHT.get_support_range(lo, hi, st))
		n = timing_clamp64(n, lo, hi);
	sht = (int)n;
	return TIMING_OK;
}

/*
 * A count n stepped k times by s inside [lo, hi]: a downward step starts at
 * most from hi, an upward one at least from lo, no step clamps.
 */
static int step_within(int64_t n, int k, int64_t s, int64_t lo, int64_t hi, int64_t &m)
{
	// With hi = 100 and s = 1, a count of 120 stepped by -1 gives 99, while a step of +1 is
	// refused. m is written even when the result is out of range, so callers must test the return
	// value before using it.
	if (k < 0) {
		if (n > hi)
			n = hi;
		m = n + k * s;
		return m < lo ? TIMING_OUTOFRANGE : TIMING_OK;
	}
	if (k > 0) {
		if (n < lo)
			n = lo;
		m = n + k * s;
		return m > hi ? TIMING_OUTOFRANGE : TIMING_OK;
	}
	m = timing_clamp64(n, lo, hi);
	return TIMING_OK;
}

int timinginfo_K78561_01::query_exposuretime(const TAVO_COMMAND &cmd, double &t, int k) const
{
	int32_t lo = 0, hi = 0, st = 0;
	int64_t m = 0;
	if (cmd.AMD.is_same('T')) {
		double clock = cmd.baseclock;
		int32_t h = cmd.get_sensor_height();
		if (!(clock > 0) || h <= 0 || !cmd.HLN.get_support_range(lo, hi, st))
			return TIMING_NOTSUPPORTED;
		// The time is spread over h line periods and rounded up to whole HLN clocks. At 10 MHz and
		// a height of 1000, 12.35 ms needs 123.5 clocks, so HLN 124 and 12.4 ms come back.
		int64_t n = timing_count(clock * t / h + 0.999999999);
		int r = step_within(n, k, st, lo, hi, m);
		if (r != TIMING_OK)
			return r;
		t = (double)m * h / clock;
		return TIMING_OK;
	}
	if (!(sht_unit > 0) || !cmd.SHT.get_support_range(lo, hi, st))
		return TIMING_NOTSUPPORTED;
	int64_t n = timing_count(t / sht_unit + 0.999999999);
	// Area exposure moves by single SHT counts; the supported step st is not used here.
	int r = step_within(n, k, 1, lo, hi, m);
	if (r != TIMING_OK)
		return r;
	t = m * sht_unit;
	return TIMING_OK;
}

int timinginfo_K78561_01::query_linerate(const TAVO_COMMAND &cmd, double &rate, int k) const
{
	double clock = cmd.baseclock;
	int32_t lo = 0, hi = 0, st = 0;
	if (!(clock > 0) || !cmd.HLN.get_support_range(lo, hi, st))
		return TIMING_NOTSUPPORTED;
	// No rate asked: start from the longest line, the slowest rate.
	int64_t d = rate > 0 ? timing_count(clock / rate + 0.999999999) : hi;
	int64_t m = 0;
	int r = step_within(d, k, st, lo, hi, m);
	if (r != TIMING_OK)
		return r;
	// A range that reaches down to 0 would otherwise lead to a division by zero.
	if (m <= 0)
		return TIMING_OUTOFRANGE;
	rate = clock / m;
	return TIMING_OK;
}
