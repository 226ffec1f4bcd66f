/*
 * timinginfo: conversions between an exposure time and the counts the
 * camera's exposure commands take (exposure index, FBL frames, SHT lines,
 * HLN line clocks, AET time).
 */
#include "timinginfo.h"

#include <math.h>

#include "TAVOCMD.h"
#include "timingmath.h"

namespace {

/* Why sums over this context cannot be made: 0 when they can. */
template <class C> int unusable(const C &c)
{
	if (c.unknown || !(c.clock > 0))
		return TIMING_NOTSUPPORTED;
	if (!c.address)
		return TIMING_NOADDRESS;
	return TIMING_OK;
}

} // namespace

int timinginfo::exposuretime_to_index(const TAVO_COMMAND &cmd, double t, int &index) const
{
	tablecontext c = context(cmd, TRIGGERSOURCE_CURRENT);
	if (int r = unusable(c))
		return r;
	int32_t k = 0;
	::exposuretime_to_index(k, cmd, c.table, t, c.V, c.H, c.W);
	index = k;
	return TIMING_OK;
}

int timinginfo::index_to_exposuretime(const TAVO_COMMAND &cmd, double &t, int index) const
{
	tablecontext c = context(cmd, TRIGGERSOURCE_CURRENT);
	if (int r = unusable(c))
		return r;
	t = sht_time(cmd, c, index);
	return TIMING_OK;
}

int timinginfo::exposuretime_to_fblsht(const TAVO_COMMAND &cmd, double t, int &fbl, int &sht) const
{
	tablecontext c = context(cmd, TRIGGERSOURCE_CURRENT);
	if (int r = unusable(c))
		return r;
	int fblmax = 0, shtmax = 0;
	get_maxvalue_fblsht(cmd, fblmax, shtmax);
	double F = calc_frameexposuretime(c.clock, c.table, c.V, c.H, c.W);
	// Whole frames once the exposure exceeds one frame's exposure part
	// (a frame without exposure part has no frames to count).
	if (F > 0 && F < t) {
		int32_t q = timing_int32(t / F);
		// One frame is added when the whole frames fall short of t: F = 0.03 and t = 0.1 give q =
		// 3, which covers 0.09, so 4 are used. The INT32_MAX test keeps the addition from
		// overflowing.
		if ((double)q * F < t && q < INT32_MAX)
			q += 1;
		fbl = fblmax < q ? fblmax : q;
		sht = 0;
		return TIMING_OK;
	}
	int32_t n = 0;
	if (calc_sht_from_exposuretime(n, cmd, c.table, t, c.V, c.H, c.W) && n <= shtmax) {
		fbl = 0;
		sht = n;
	} else {
		// No line count fits, or it exceeds the SHT maximum, so one whole frame is used instead.
		fbl = 1;
		sht = 0;
	}
	return TIMING_OK;
}

int timinginfo::exposuretime_to_fbl(const TAVO_COMMAND &cmd, double t, int &fbl) const
{
	if (is_timingtable_unknown(cmd))
		return TIMING_NOTSUPPORTED;
	double R = 0;
	if (!get_framereadouttime(cmd, R))
		return TIMING_NOADDRESS;
	if (!(R > 0) || !isfinite(t))
		return TIMING_NOTSUPPORTED;
	// Rounded up to whole frame readouts: t = 0.12 with R = 0.05 gives 3. The count stays in 64
	// bits until it has been clamped to the FBL range.
	int64_t n = timing_count(ceil(t / R));
	int32_t lo = 0, hi = 0, st = 0;
	if (cmd.FBL.get_support_range(lo, hi, st))
		n = timing_clamp64(n, lo, hi);
	fbl = timing_sat32(n);
	return TIMING_OK;
}

int timinginfo::exposuretime_to_sht(const TAVO_COMMAND &cmd, double t, int &sht) const
{
	tablecontext c = context(cmd, TRIGGERSOURCE_CURRENT);
	if (int r = unusable(c))
		return r;
	int m = 0;
	get_maxvalue_sht(cmd, m);
	// Without an SHT maximum the limit has to be applied to the time before counting; with one,
	// the count is cut afterwards.
	if (m == 0 && t > get_exposuretime_max())
		t = get_exposuretime_max();
	int32_t n = 0;
	// No count fits (the camera may not expose during readout): nothing to hand back.
	if (!calc_sht_from_exposuretime(n, cmd, c.table, t, c.V, c.H, c.W))
		return TIMING_NOTSUPPORTED;
	if (m != 0 && n > m)
		n = m;
	sht = n;
	return TIMING_OK;
}

int timinginfo::exposuretime_to_hln(const TAVO_COMMAND &cmd, double t, int &hln) const
{
	if (!cmd.HLN.is_readable())
		return TIMING_NOTHINGTODO;
	if (!(cmd.baseclock > 0) || !isfinite(t))
		return TIMING_NOTSUPPORTED;
	double x = t * cmd.baseclock;
	int64_t n = timing_count(trunc(x));
	// A started clock counts as a whole one, so 1000.3 becomes 1001. A remainder up to 1e-10 is
	// taken as floating-point noise and adds nothing.
	if (x - (double)n > 1e-10)
		n += 1;
	int32_t lo = 0, hi = 0, st = 0;
	bool ranged = cmd.HLN.get_support_range(lo, hi, st) != 0;
	// Rounded up to a multiple of the step, counted from zero: 1001 with step 4 becomes 1004.
	// Clamping comes afterwards because this rounding can pass the upper limit.
	if (ranged && st > 1)
		n = (n + st - 1) / st * st;
	if (ranged)
		n = timing_clamp64(n, lo, hi);
	hln = timing_sat32(n);
	return TIMING_OK;
}

int timinginfo::exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const
{
	tablecontext c = context(cmd, TRIGGERSOURCE_CURRENT);
	// Without a table only the address is required, since the AET can still be rounded by its
	// unit.
	if (c.table) {
		if (int r = unusable(c))
			return r;
	} else if (!c.address) {
		return TIMING_NOADDRESS;
	}
	double aetmax = 0, unit = 0;
	get_maxvalue_aet(cmd, aetmax, unit);
	int32_t n = 0;
	// A positive line count is turned back into its time, so the AET is an exposure the table can
	// really give. Otherwise t is rounded to the AET unit.
	if (c.table && calc_sht_from_exposuretime(n, cmd, c.table, t, c.V, c.H, c.W) && n > 0)
		aet = sht_time(cmd, c, n);
	else
		aet = unit > 0 ? timing_roundup(t, unit) : t;
	// The cap comes last because either way of rounding can lift the value above the maximum.
	if (aet > aetmax)
		aet = aetmax;
	return TIMING_OK;
}
