/*
 * timinginfo_K45272_01: the FBL formula both ways and its stepping.
 */
#include "timinginfo_K45272_01.h"

#include "TAVOCMD.h"
#include "timingmath.h"

// Maps a whole number of FBL units to an exposure time and back. Reading, default and range apply
// the linear formula directly, while the inverse rounds up to a whole unit and clamps it to the
// command's range. Stepping runs the inverse first, moves the count, and returns to a time by the
// same formula. Frame and blanking times are constants.
timinginfo_K45272_01::timinginfo_K45272_01() : fbl_offset(0.00013), fbl_unit(0.00001)
{
}

timinginfo_K45272_01::~timinginfo_K45272_01() = default;

// An FBL of 87 gives 87 x 10 us + 130 us = 1 ms.
int timinginfo_K45272_01::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = cmd.FBL.get_value() * fbl_unit + fbl_offset;
	return 1;
}

int timinginfo_K45272_01::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = cmd.FBL.get_valuedefault() * fbl_unit + fbl_offset;
	return 1;
}

int timinginfo_K45272_01::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	int32_t lo = 0, hi = 0, st = 0;
	if (!cmd.FBL.get_support_range(lo, hi, st))
		return 0;
	min = lo * fbl_unit + fbl_offset;
	max = hi * fbl_unit + fbl_offset;
	// A step is a difference between two exposures, so the offset does not enter it.
	step = st * fbl_unit;
	return 1;
}

int timinginfo_K45272_01::get_framereadouttime(const TAVO_COMMAND &, double &t) const
{
	t = 0.014;
	return 1;
}

int timinginfo_K45272_01::get_blankingtime(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}

// A time of 1.003 ms leaves 873 us after the offset, 87.3 units, so fbl is 88 and the exposure
// 1.01 ms. Without a range the count is limited only by what 32 bits can hold.
int timinginfo_K45272_01::exposuretime_to_fbl(const TAVO_COMMAND &cmd, double t, int &fbl) const
{
	if (!(fbl_unit > 0))
		return TIMING_NOTSUPPORTED;
	double x = t - fbl_offset;
	// Whole units, and one more for any excess beyond the rounding noise of the division.
	int64_t n = timing_count(timing_ceilq(x / fbl_unit));
	int32_t lo = 0, hi = 0, st = 0;
	if (cmd.FBL.get_support_range(lo, hi, st))
		n = timing_clamp64(n, lo, hi);
	fbl = timing_sat32(n);
	return TIMING_OK;
}

int timinginfo_K45272_01::query_exposuretime_fbl(const TAVO_COMMAND &cmd, double &t, int k) const
{
	int n = 0;
	int r = exposuretime_to_fbl(cmd, t, n);
	if (r != TIMING_OK)
		return r;
	int32_t lo = 0, hi = 0, st = 0;
	bool ranged = cmd.FBL.get_support_range(lo, hi, st) != 0;
	// Held in 64 bits so that adding k cannot overflow near the ends of int32_t.
	int64_t m = n;
	if (ranged) {
		if (k < 0 && m > hi)
			m = hi;
		if (k > 0 && m < lo)
			m = lo;
		if (k == 0)
			m = timing_clamp64(m, lo, hi);
	}
	// From 1.003 ms the count is 88, so k = 1 gives 89 or 1.02 ms, and k = -1 gives 87 or 1 ms,
	// the nearest exposures beyond and below. Leaving the range returns an error with t unchanged.
	m += k;
	if (ranged && (m < lo || m > hi))
		return TIMING_OUTOFRANGE;
	t = m * fbl_unit + fbl_offset;
	return TIMING_OK;
}
