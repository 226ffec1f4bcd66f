/*
 * timinginfo_K53110_10: HLN exposure, line and frame times by trigger, and
 * the line rate stepped on HLN (a longer line is a lower rate).
 */
#include "timinginfo_K53110_10.h"

#include "TAVOCMD.h"
#include "timingmath.h"

// The factory fills the constants.
timinginfo_K53110_10::timinginfo_K53110_10() : line_extra_clocks(0), edge_line_overhead1_us(0), edge_line_overhead2_us(0)
{
}

timinginfo_K53110_10::~timinginfo_K53110_10() = default;

int timinginfo_K53110_10::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	// Written as a negated comparison so that a NaN clock is refused along with zero and negative
	// ones.
	if (!(cmd.baseclock > 0))
		return 0;
	t = cmd.HLN.get_value() / cmd.baseclock;
	return 1;
}

int timinginfo_K53110_10::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	if (!(cmd.baseclock > 0))
		return 0;
	t = cmd.HLN.get_valuedefault() / cmd.baseclock;
	return 1;
}

int timinginfo_K53110_10::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	int32_t lo = 0, hi = 0, st = 0;
	// The limits are HLN counts; dividing each by the clock gives seconds, so the step is one HLN
	// increment in time.
	if (!(cmd.baseclock > 0) || !cmd.HLN.get_support_range(lo, hi, st))
		return 0;
	min = lo / cmd.baseclock;
	max = hi / cmd.baseclock;
	step = st / cmd.baseclock;
	return 1;
}

int timinginfo_K53110_10::get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	double clock = cmd.baseclock;
	if (!(clock > 0))
		return 0;
	// An edge-triggered line does not depend on HLN here. With 10 extra clocks at 10 MHz and
	// overheads of 1 and 2 us, it lasts 2 + 3 = 5 us.
	if (cmd.AMD.is_same('E')) {
		t = 2.0 * line_extra_clocks / clock + (edge_line_overhead1_us + edge_line_overhead2_us) / 1000000;
	} else if (cmd.AMD.is_same('R')) {
		int32_t lo = 0, hi = 0, st = 0;
		cmd.HLN.get_support_range(lo, hi, st);
		// AMD 'R' takes the shortest supported HLN, not the current one.
		t = ((double)lo + line_extra_clocks) / clock;
	} else {
		t = ((double)cmd.HLN.get_value() + line_extra_clocks) / clock;
	}
	return 1;
}

int timinginfo_K53110_10::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	if (!(cmd.baseclock > 0))
		return 0;
	if (!cmd.is_triggersource_internal() && cmd.is_triggeractive_edge()) {
		// Each edge starts a line that exposes, then reads out.
		double line = 0, exposure = 0;
		if (!get_linereadouttime(cmd, line) || !get_exposuretime(cmd, exposure))
			return 0;
		// The edge line time leaves HLN out, so the exposure is added for each line before
		// multiplying by the line count.
		t = (line + exposure) * cmd.framelines;
		return 1;
	}
	t = (double)cmd.framelines * ((double)cmd.HLN.get_value() + line_extra_clocks) / cmd.baseclock;
	return 1;
}

int timinginfo_K53110_10::get_blankingtime(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}

int timinginfo_K53110_10::get_mintriggerblanking(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}

// The rate is both input and output: it becomes an HLN count, is stepped by k and is written back
// only on success. At 10 MHz with 10 extra clocks, 50000 lines/s is 200 clocks or HLN 190; k = 1
// with an HLN step of 1 gives 189, so 199 clocks and about 50251 lines/s.
int timinginfo_K53110_10::query_linerate(const TAVO_COMMAND &cmd, double &rate, int k) const
{
	double clock = cmd.baseclock;
	int32_t lo = 0, hi = 0, st = 0;
	if (!(clock > 0) || !cmd.HLN.get_support_range(lo, hi, st))
		return TIMING_NOTSUPPORTED;
	// No rate asked: the longest line, the slowest rate.
	int64_t d = rate > 0 ? timing_count((1 / rate - line_extra_clocks / clock) * clock + 0.999999999) : hi;
	int64_t m;
	// A step up in rate is a step down in HLN.
	if (k > 0) {
		// A count above the range starts from hi, so the first step already moves inside the
		// range. The cast makes the product 64-bit.
		m = (d < hi ? d : hi) - (int64_t)k * st;
		if (m < lo)
			return TIMING_OUTOFRANGE;
	} else if (k < 0) {
		// k is negative here, so the subtraction lengthens the line.
		m = (d > lo ? d : lo) - (int64_t)k * st;
		if (m > hi)
			return TIMING_OUTOFRANGE;
	} else {
		// Without a step, a rate outside the range moves to the nearest limit and is not refused.
		m = timing_clamp64(d, lo, hi);
	}
	// HLN and the extra clocks could add up to zero, so the period is tested before it is
	// inverted.
	double period = ((double)m + line_extra_clocks) / clock;
	if (!(period > 0))
		return TIMING_OUTOFRANGE;
	rate = 1 / period;
	return TIMING_OK;
}
