/*
 * timinginfo_K50289_C01: the HLN and FBL ranges of the block in use, area
 * and TDI exposure and readout, and the line rate stepped on HLN. Without
 * a range the clamps are skipped.
 */
#include "timinginfo_K50289_C01.h"

#include "TAVOCMD.h"
#include "timinginfo_linesensor.h"
#include "timingmath.h"

// Exposure and readout follow the block height LVW: area mode counts FBL frames of LVW lines at
// line_unit each, and TDI mode counts HLN line periods. The two range helpers come first in almost
// every path, and the raw HLN or FBL value is clamped to their result before it becomes a time.
// The FBL maxima set here are chosen by LVW, so the longest area exposure depends on the block.
// query_linerate works on line lengths in clocks and turns them back into a rate at the end.
timinginfo_K50289_C01::timinginfo_K50289_C01()
	: fbl_max_lvw_other(391), fbl_max_lvw192(521), fbl_max_lvw128(782), fbl_max_lvw64(1563), line_unit(1e-5)
{
}

timinginfo_K50289_C01::~timinginfo_K50289_C01() = default;

int timinginfo_K50289_C01::get_hln_support_range(const TAVO_COMMAND &cmd, int32_t &min, int32_t &max, int32_t &step) const
{
	// ADS support is only a condition here; the numbers come from HLN alone.
	if (!cmd.HLN.is_supported() || !cmd.ADS.is_supported())
		return 0;
	return cmd.HLN.get_support_range(min, max, step) ? 1 : 0;
}

int timinginfo_K50289_C01::get_fbl_support_range(const TAVO_COMMAND &cmd, int32_t &min, int32_t &max, int32_t &step) const
{
	if (!cmd.HLN.is_supported() || !cmd.LVW.is_supported())
		return 0;
	int32_t lo = 0, hi = 0, st = 0;
	cmd.FBL.get_support_range(lo, hi, st);
	// The maximum is replaced in every case, while min and step stay those of FBL. The maxima
	// shrink as the block grows, keeping the longest exposure close to 1 s: 192 * 521 * 10 us is
	// 1.00032 s and 64 * 1563 * 10 us is the same.
	switch (cmd.LVW.get_value()) {
	case 192:
		hi = fbl_max_lvw192;
		break;
	case 128:
		hi = fbl_max_lvw128;
		break;
	case 64:
		hi = fbl_max_lvw64;
		break;
	default:
		hi = fbl_max_lvw_other;
		break;
	}
	min = lo;
	max = hi;
	step = st;
	return 1;
}

/* v inside the range when there is one. */
static int64_t clamped(int64_t v, bool ranged, int32_t lo, int32_t hi)
{
	return ranged ? timing_clamp64(v, lo, hi) : v;
}

int timinginfo_K50289_C01::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	int32_t lo = 0, hi = 0, st = 0;
	double lvw = cmd.LVW.get_value();
	if (!cmd.AMD.is_same('T')) {
		bool ranged = get_fbl_support_range(cmd, lo, hi, st) != 0;
		// FBL 10 with LVW 128 gives 10 * 128 * 10 us = 12.8 ms.
		t = clamped(cmd.FBL.get_value(), ranged, lo, hi) * lvw * line_unit;
		return 1;
	}
	int h = 1, v = 1;
	cmd.get_binning(h, v);
	// v divides LVW below, so zero must be refused here.
	if (!(cmd.baseclock > 0) || v <= 0)
		return 0;
	bool ranged = get_hln_support_range(cmd, lo, hi, st) != 0;
	// The quotient is whole lines: LVW 128 with vertical binning 2 exposes for 64 line periods.
	// get_exposuretime_range uses the same quotient and must stay in step.
	t = clamped(cmd.HLN.get_value(), ranged, lo, hi) / cmd.baseclock * (int64_t)(cmd.LVW.get_value() / v);
	return 1;
}

int timinginfo_K50289_C01::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	int32_t lo = 0, hi = 0, st = 0;
	double lvw = cmd.LVW.get_value();
	if (!cmd.AMD.is_same('T')) {
		bool ranged = get_fbl_support_range(cmd, lo, hi, st) != 0;
		t = clamped(cmd.FBL.get_valuedefault(), ranged, lo, hi) * lvw * line_unit;
		return 1;
	}
	if (!(cmd.baseclock > 0))
		return 0;
	bool ranged = get_hln_support_range(cmd, lo, hi, st) != 0;
	t = clamped(cmd.HLN.get_valuedefault(), ranged, lo, hi) / cmd.baseclock * lvw;
	return 1;
}

int timinginfo_K50289_C01::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	int32_t lo = 0, hi = 0, st = 0;
	double unit;
	if (!cmd.AMD.is_same('T')) {
		// Unlike the exposure itself, which goes on unclamped, the limits cannot be given without
		// a range.
		if (!get_fbl_support_range(cmd, lo, hi, st))
			return 0;
		unit = cmd.LVW.get_value() * line_unit;
	} else {
		int h = 1, v = 1;
		cmd.get_binning(h, v);
		if (!(cmd.baseclock > 0) || v <= 0 || !get_hln_support_range(cmd, lo, hi, st))
			return 0;
		unit = (double)(int64_t)(cmd.LVW.get_value() / v) / cmd.baseclock;
	}
	min = lo * unit;
	max = hi * unit;
	step = st * unit;
	return 1;
}

int timinginfo_K50289_C01::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	double lvw = cmd.LVW.get_value();
	if (!cmd.AMD.is_same('T')) {
		// One frame, which is also the exposure of a single FBL count.
		t = lvw * line_unit;
		return 1;
	}
	if (!(cmd.baseclock > 0))
		return 0;
	int32_t lo = 0, hi = 0, st = 0;
	bool ranged = get_hln_support_range(cmd, lo, hi, st) != 0;
	t = clamped(cmd.HLN.get_value(), ranged, lo, hi) / cmd.baseclock * lvw;
	return 1;
}

int timinginfo_K50289_C01::get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	if (!cmd.AMD.is_same('T')) {
		t = line_unit;
		return 1;
	}
	if (!(cmd.baseclock > 0))
		return 0;
	int32_t lo = 0, hi = 0, st = 0;
	bool ranged = get_hln_support_range(cmd, lo, hi, st) != 0;
	int32_t v = cmd.TMD.is_same('I') ? cmd.HLN.get_value() : linesensor_hlnmin(cmd);
	// The shortest line is clamped as well, so the HLN range wins if the two differ.
	t = clamped(v, ranged, lo, hi) / cmd.baseclock;
	return 1;
}

int timinginfo_K50289_C01::get_blankingtime(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}

int timinginfo_K50289_C01::get_cyclictriggerperiod(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}

int timinginfo_K50289_C01::query_linerate(const TAVO_COMMAND &cmd, double &rate, int k) const
{
	double clock = cmd.baseclock;
	int32_t lo = 0, hi = 0, st = 0;
	if (!(clock > 0) || !get_hln_support_range(cmd, lo, hi, st))
		return TIMING_NOTSUPPORTED;
	// No rate asked: the longest line, the slowest rate.
	int64_t d = rate > 0 ? timing_count(clock / rate + 0.999999999) : hi;
	// d is the line length in clocks, rounded up so the rate does not exceed the one asked: a 10
	// MHz clock and 3000 Hz give 3334 clocks.
	int64_t m;
	if (k < 0) {
		// A negative k shortens the line and raises the rate. A length beyond hi starts from hi,
		// so the first step already lands inside the range.
		m = (d < hi ? d : hi) + (int64_t)k * st;
		if (m < lo)
			return TIMING_OUTOFRANGE;
	} else if (k > 0) {
		// A positive k lengthens the line and lowers the rate: one step of 1 from 3334 gives 3335
		// clocks, about 2998.5 Hz.
		m = (d > lo ? d : lo) + (int64_t)k * st;
		if (m > hi)
			return TIMING_OUTOFRANGE;
	} else {
		m = timing_clamp64(d, lo, hi);
	}
	// Guards the division in case the range itself reaches zero or below; rate is left unchanged.
	if (m <= 0)
		return TIMING_OUTOFRANGE;
	rate = clock / m;
	return TIMING_OK;
}
