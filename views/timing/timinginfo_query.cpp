/*
 * timinginfo: moving an exposure to the nearest value the camera can take,
 * or a number of steps further, by the exposure scheme of the current
 * settings (index, AET grid, frames, lines, line clocks, USW counts).
 */
#include "timinginfo.h"

#include <math.h>

#include "TAVOCMD.h"
#include "timingmath.h"

// Moves an exposure onto the camera's grid, or a number of steps along it, and writes the result
// back into t with a status. query_exposuretime chooses the scheme from the trigger state and
// exposure type and passes the work to one method. The counting schemes turn seconds into an
// integer, shift it within a command's range, often through step_count, and convert it back; the
// schemes with a minimum, maximum and step in seconds use query_on_range. Some failures still
// change t, so callers must test the status before using it.
int timinginfo::query_on_range(double &t, int step, double min, double max, double s, double tolerance)
{
	if (step == 0 && !(s > 0)) {
		// No grid to snap to: the nearest value is the clamped one.
		if (t < min)
			t = min;
		if (t > max)
			t = max;
		return TIMING_OK;
	}
	if (!(s > 0))
		return TIMING_NOTSUPPORTED;
	double x = t;
	// A move up is clamped only at the minimum and a move down only at the maximum, so a move
	// further out from beyond a bound ends as out of range below.
	if (step == 0) {
		if (x < min)
			x = min;
		if (x > max)
			x = max;
	} else if (step > 0) {
		if (x < min)
			x = min;
	} else {
		if (x > max)
			x = max;
	}
	// A negative tolerance asks for the default. Steps of 1e-6 or finer use a tenth of the step,
	// because a fixed 1e-6 would swallow a whole step.
	double tol = tolerance >= 0 ? tolerance : (s <= 1e-6 ? s / 10 : 1e-6);
	double n = floor((x - min) / s);
	// Off-grid values go up: with min 0.01, s 0.01 and x 0.025, n goes from 1 to 2 and a step of 0
	// gives 0.03.
	if (x - (n * s + min) > tol)
		n += 1;
	double r = (n + step) * s + min;
	// A value a hair past a bound from the grid arithmetic is still on it.
	double slack = s * 1e-9;
	if (r < min - slack || r > max + slack) {
		// On failure t holds the clamped start value, not the rejected one.
		t = x;
		return TIMING_OUTOFRANGE;
	}
	t = r;
	return TIMING_OK;
}

// Changes c in place, even when the result is out of range. It does not align c to multiples of s:
// with min 100, s 5 and c 95, two steps up give 100 and then 110.
int timinginfo::step_count(int64_t &c, int step, int32_t min, int32_t max, int32_t s, bool ranged)
{
	if (!ranged) {
		c += step;
		return TIMING_OK;
	}
	if (s < 1)
		s = 1;
	if (step == 0)
		c = timing_clamp64(c, min, max);
	else if (step > 0 && c < min)
		c = min;
	else if (step < 0 && c > max)
		c = max;
	c += (int64_t)step * s;
	if (c < min || c > max)
		return TIMING_OUTOFRANGE;
	return TIMING_OK;
}

int timinginfo::query_by_index(const TAVO_COMMAND &cmd, double &t, int step) const
{
	int k = 0;
	int r = exposuretime_to_index(cmd, t, k);
	if (r != TIMING_OK)
		return r;
	// Index 1 is the lowest a move down may reach; the 64-bit sum cannot overflow.
	if (step < 0 && (int64_t)k + step < 1)
		return TIMING_OUTOFRANGE;
	return index_to_exposuretime(cmd, t, timing_sat32((int64_t)k + step));
}

int timinginfo::query_exposuretime(const TAVO_COMMAND &cmd, double &t, int step) const
{
	if (!isfinite(t))
		return TIMING_OUTOFRANGE;
	bool external = !cmd.is_triggersource_internal() && !cmd.is_triggermode_start() && cmd.exposuretype_external > 1;
	int type = exposuretype(cmd, external);
	// Alternate triggering overrides whatever scheme the type would select.
	if (cmd.is_alternatetrigger())
		return query_by_index(cmd, t, step);
	switch (type) {
	case 2:
	case 6:
	case 7:
	case 10:
	case 13:
	case 14:
	case 15:
	case 16:
	case 17:
	case 21:
	case 23:
	case 25:
	case 26:
	case 29:
		return query_by_index(cmd, t, step);
	case 1:
		return TIMING_NOTHINGTODO;
	case 3:
		return query_exposuretime_aet(cmd, t, step);
	case 4:
		return query_exposuretime_fblsht(cmd, t, step);
	case 5:
		return query_exposuretime_fbl(cmd, t, step);
	case 8:
		return query_exposuretime_hlntdi(cmd, t, step);
	case 9:
		return query_exposuretime_hln(cmd, t, step);
	case 11:
		return query_exposuretime_frameaet(cmd, t, step);
	case 12:
		return query_exposuretime_aet_signicant(cmd, t, step);
	case 18:
		return query_exposuretime_K50289_401v090(cmd, t, step);
	case 19:
		return query_exposuretime_K50289_506(cmd, t, step);
	case 28:
		return query_exopsuretime_K1369_51(cmd, t, step);
	case 30:
		return query_exposuretime_multigate(cmd, t, step);
	case 31:
		return query_exposuretime_K1369_10(cmd, t, step);
	case 32:
		return query_exposuretime_K1369_10T(cmd, t, step);
	case 33:
	case 35:
		return query_exposuretime_K60487_34(cmd, t, step);
	case 34:
		return query_exposuretime_K43896_11(cmd, t, step);
	case 36:
		return query_exposuretime_K22075_01(cmd, t, step);
	case 37:
		return query_exposuretime_K30910(cmd, t, step);
	case 38:
		return query_exposuretime_K1898TDI(cmd, t, step);
	case 40:
		return query_exposuretime_shtonly(cmd, t, step);
	default:
		return TIMING_NOTSUPPORTED;
	}
}

int timinginfo::query_exposuretime_aet(const TAVO_COMMAND &cmd, double &t, int step) const
{
	double min = 0, max = 0, s = 0;
	if (!cmd.AET.get_support_range(min, max, s))
		return TIMING_NOTSUPPORTED;
	return query_on_range(t, step, min, max, s, -1);
}

int timinginfo::query_exposuretime_aet_signicant(const TAVO_COMMAND &cmd, double &t, int step) const
{
	double min = 0, max = 0, s = 0;
	if (!cmd.AET.get_support_range(min, max, s))
		return TIMING_NOTSUPPORTED;
	if (step != 0 && !(s > 0))
		return TIMING_NOTSUPPORTED;
	double x = t;
	if (step >= 0 && x < min)
		x = min;
	if (step <= 0 && x > max)
		x = max;
	// The grid of the significant digits the camera keeps at this size.
	if (x > 0) {
		double e = floor(log10(x));
		// The place value of the last digit kept: for x 0.01234 and 3 digits, e is -2 and g is
		// 0.0001, so a step of 0 gives 0.0124 if s is no coarser.
		double g = pow(10.0, e - cmd.AET.get_significant_digits() + 1);
		if (g > s)
			s = g;
	}
	if (!(s > 0)) {
		t = x;
		return TIMING_OK;
	}
	// This grid counts from 0, not from min as in query_on_range.
	double n = floor(x / s);
	if (x - n * s > 1e-6)
		n += 1;
	double r = (n + step) * s;
	double slack = s * 1e-9;
	if (r < min - slack || r > max + slack) {
		t = x;
		return TIMING_OUTOFRANGE;
	}
	t = r;
	return TIMING_OK;
}

int timinginfo::query_exposuretime_fbl(const TAVO_COMMAND &cmd, double &t, int step) const
{
	int fbl = 0;
	int r = exposuretime_to_fbl(cmd, t, fbl);
	if (r != TIMING_OK)
		return r;
	double R = 0;
	if (!get_framereadouttime(cmd, R))
		return TIMING_NOADDRESS;
	int32_t lo = 0, hi = 0, st = 0;
	bool ranged = cmd.FBL.get_support_range(lo, hi, st) != 0;
	int64_t n = fbl;
	if (int q = step_count(n, step, lo, hi, st, ranged))
		return q;
	t = (double)n * R;
	return TIMING_OK;
}

// Treats the exposures as one ladder: SHT lines up to shtmax, then whole frames from fmin up to
// fblmax. An exposure of at least one frame time starts on the frame part, a shorter one on the
// line part, and a move may cross from one to the other.
int timinginfo::query_exposuretime_fblsht(const TAVO_COMMAND &cmd, double &t, int step) const
{
	tablecontext c = context(cmd, TRIGGERSOURCE_CURRENT);
	if (c.unknown || !(c.clock > 0))
		return TIMING_NOTSUPPORTED;
	if (!c.address)
		return TIMING_NOADDRESS;
	double F = calc_frameexposuretime(c.clock, c.table, c.V, c.H, c.W);
	int f = 0, s = 0;
	int r = exposuretime_to_fblsht(cmd, t, f, s);
	if (r != TIMING_OK)
		return r;
	int32_t fmin = 0, fmax = 0, fst = 0, smin = 0, smax = 0, sst = 0;
	bool fbl = cmd.FBL.get_support_range(fmin, fmax, fst) != 0;
	bool sht = cmd.SHT.get_support_range(smin, smax, sst) != 0;
	int fblmax = 0, shtmax = 0;
	// The result is not tested: a limit still at 0 means none was given, and the command's own
	// range takes its place.
	get_maxvalue_fblsht(cmd, fblmax, shtmax);
	if (fblmax <= 0)
		fblmax = fmax;
	if (shtmax <= 0)
		shtmax = smax;

	// Converts into a copy, so t changes only on success.
	auto from_sht = [&](int64_t n) -> int {
		double v = t;
		int q = exposuretime_from_sht(cmd, v, timing_sat32(n));
		if (q == TIMING_OK)
			t = v;
		return q;
	};

	if (F > 0 && F <= t) {
		// Counted in frames.
		int64_t n = (int64_t)f + step;
		if (step >= 0) {
			if (n < fmin)
				n = fmin;
			if (step == 0 && n > fblmax)
				n = fblmax;
			if (n > fblmax)
				return TIMING_OUTOFRANGE;
			t = (double)n * F;
			return TIMING_OK;
		}
		if (n >= fmin) {
			t = (double)n * F;
			return TIMING_OK;
		}
		// Below the fewest frames the exposure goes on in SHT lines, from the most lines down.
		if (!sht || !cmd.SHT.is_supported())
			return TIMING_OUTOFRANGE;
		// With fmin 1 and shtmax 2047, three steps down from 2 frames give n = -1 and k = 2046: 1
		// frame, 2047 lines, 2046 lines.
		int64_t k = (int64_t)shtmax - (fmin - n - 1);
		if (k < smin)
			return TIMING_OUTOFRANGE;
		return from_sht(k);
	}
	// Counted in SHT lines.
	if (!sht)
		return TIMING_OUTOFRANGE;
	int64_t k = (int64_t)s + step;
	if (k > shtmax) {
		if (!fbl || !cmd.FBL.is_supported())
			return TIMING_OUTOFRANGE;
		// The first step past shtmax lands on fmin: with fmin 1, k = shtmax + 2 gives 2 frames.
		int64_t n = (int64_t)fmin + (k - shtmax) - 1;
		if (n > fblmax)
			return TIMING_OUTOFRANGE;
		t = (double)n * F;
		return TIMING_OK;
	}
	if (k < smin)
		return TIMING_OUTOFRANGE;
	return from_sht(k);
}

int timinginfo::query_exposuretime_hlntdi(const TAVO_COMMAND &cmd, double &t, int step) const
{
	double clock = cmd.baseclock;
	int64_t h = cmd.LVW.is_supported() ? cmd.LVW.get_value() : cmd.get_sensor_height();
	int64_t b = cmd.SMD.is_same('S') ? cmd.SPX.get_value() : 1;
	if (!(clock > 0) || h <= 0 || b <= 0)
		return TIMING_NOTSUPPORTED;
	int64_t c = timing_count(clock * t / (double)h * (double)b + 0.9999999999);
	int32_t lo = 0, hi = 0, st = 0;
	bool ranged = cmd.HLN.get_support_range(lo, hi, st) != 0;
	// Rounds up to a multiple of the HLN step, which step_count does not do: 10 with st 4 becomes
	// 12.
	if (ranged && st > 1)
		c = (c + st - 1) / st * st;
	if (int q = step_count(c, step, lo, hi, st, ranged))
		return q;
	// The division is done in integers, so a fraction of a clock is dropped: 5 * 3 / 2 counts as
	// 7.
	t = (double)(h * c / b) / clock;
	return TIMING_OK;
}

int timinginfo::query_exposuretime_hln(const TAVO_COMMAND &cmd, double &t, int step) const
{
	double clock = cmd.baseclock;
	if (!(clock > 0))
		return TIMING_NOTSUPPORTED;
	int64_t c = timing_count(t * clock + 0.9999999999);
	int32_t lo = 0, hi = 0, st = 0;
	bool ranged = cmd.HLN.get_support_range(lo, hi, st) != 0;
	if (int q = step_count(c, step, lo, hi, st, ranged))
		return q;
	t = (double)c / clock;
	return TIMING_OK;
}

int timinginfo::query_exposuretime_frameaet(const TAVO_COMMAND &cmd, double &t, int step) const
{
	int32_t lo = 0, hi = 0, st = 0;
	bool ranged = cmd.AET_long.get_support_range(lo, hi, st) != 0;
	if (st == 0 && step != 0)
		return TIMING_NOTSUPPORTED;
	double R = 0;
	if (is_timingtable_unknown(cmd))
		return TIMING_NOTSUPPORTED;
	if (!get_framereadouttime(cmd, R))
		return TIMING_NOADDRESS;
	if (!(R > 0))
		return TIMING_NOTSUPPORTED;
	int64_t n = timing_count(ceil(t / R));
	if (ranged)
		n = timing_clamp64(n, lo, hi);
	// Aligned before the move, so steps run from a multiple of st: 7 with st 3 becomes 9, and one
	// step up gives 12.
	if (st > 1)
		n = (n + st - 1) / st * st;
	n += (int64_t)step * st;
	// Needed even for a step of 0, since the rounding up can pass hi.
	if (ranged && (n < lo || n > hi))
		return TIMING_OUTOFRANGE;
	t = (double)n * R;
	return TIMING_OK;
}

int timinginfo::query_hlncounts_svb(const TAVO_COMMAND &cmd, double &t, int step) const
{
	double clock = cmd.baseclock;
	if (!(clock > 0))
		return TIMING_NOTSUPPORTED;
	int64_t c = timing_count(ceil(t * clock));
	int32_t lo = 0, hi = 0, st = 0;
	bool ranged = cmd.HLN.get_support_range(lo, hi, st) != 0;
	int32_t v = cmd.SVB.get_value();
	// Above 81, SVB sets the shortest line itself: 100 gives 3570 clocks.
	int64_t floor_count = v > 81 ? 30 * (int64_t)v + 570 : lo;
	if (c < floor_count)
		c = floor_count;
	// Raising lo as well keeps a move down from going under that floor.
	if (ranged && floor_count > lo)
		lo = timing_sat32(floor_count);
	if (int q = step_count(c, step, lo, hi, st, ranged))
		return q;
	t = (double)c / clock;
	return TIMING_OK;
}

int timinginfo::query_estcounts(const TAVO_COMMAND &cmd, double &t, int step) const
{
	// A count n stands for n - 1 units of 1e-5 s, so the 1 added here must match the one taken off
	// below: 0.000253 s gives 27 and comes back as 0.00026 s.
	int64_t n = timing_count(ceil(t / 1e-5)) + 1;
	int32_t lo = 0, hi = 0, st = 0;
	bool ranged = cmd.EST.get_support_range(lo, hi, st) != 0;
	if (int q = step_count(n, step, lo, hi, st, ranged))
		return q;
	t = (double)(n - 1) * 1e-5;
	return TIMING_OK;
}

int timinginfo::query_exposuretime_K50289_401v090(const TAVO_COMMAND &cmd, double &t, int step) const
{
	char amd = cmd.AMD.get_value();
	if (amd == 'N' && cmd.SMD.get_value() == 'B')
		return query_hlncounts_svb(cmd, t, step);
	if (amd == 'N')
		return query_by_index(cmd, t, step);
	return query_estcounts(cmd, t, step);
}

int timinginfo::query_exposuretime_K50289_506(const TAVO_COMMAND &cmd, double &t, int step) const
{
	char amd = cmd.AMD.get_value();
	if (amd == 'I' && cmd.SMD.get_value() == 'N')
		return query_by_index(cmd, t, step);
	if (amd != 'N' && amd != 'I')
		return query_estcounts(cmd, t, step);
	// Reached with AMD 'N', or with 'I' when SMD is not 'N'.
	return query_hlncounts_svb(cmd, t, step);
}

int timinginfo::query_lineclocks(const TAVO_COMMAND &cmd, double &t, int step, bool hlx) const
{
	double clock = cmd.baseclock;
	int64_t h = cmd.get_sensor_height();
	if (!(clock > 0) || h <= 0)
		return TIMING_NOTSUPPORTED;
	// The exposure spans h lines of c clocks each: at a clock of 1e6 and h 1000, 0.0105 s gives
	// 10.5, so c is 11 and t becomes 0.011 s.
	int64_t c = timing_count(ceil(clock * t / (double)h));
	int32_t lo = 0, hi = 0, st = 0;
	bool ranged = (hlx ? cmd.HLX : cmd.HLN).get_support_range(lo, hi, st) != 0;
	if (int q = step_count(c, step, lo, hi, st, ranged))
		return q;
	t = (double)(h * c) / clock;
	return TIMING_OK;
}

int timinginfo::query_exopsuretime_K1369_51(const TAVO_COMMAND &cmd, double &t, int step) const
{
	char amd = cmd.AMD.get_value();
	if (amd == 'N' || amd == 'E')
		return query_by_index(cmd, t, step);
	if (amd == 'T' || amd == 'X')
		return query_lineclocks(cmd, t, step, amd == 'X');
	return TIMING_NOTSUPPORTED;
}

int timinginfo::query_exposuretime_K1369_10T(const TAVO_COMMAND &cmd, double &t, int step) const
{
	// Any AMD other than 'T' takes the HLX range here, while query_exopsuretime_K1369_51 refuses
	// values it does not list.
	return query_lineclocks(cmd, t, step, cmd.AMD.get_value() != 'T');
}

int timinginfo::query_exposuretime_multigate(const TAVO_COMMAND &cmd, double &t, int step) const
{
	if (!cmd.is_triggermode_multigate())
		return TIMING_NOTSUPPORTED;
	int count = 0;
	if (!cmd.exposuretime_to_usw(t, count))
		return TIMING_NOTSUPPORTED;
	int32_t lo = 0, hi = 0, st = 0;
	bool ranged = cmd.USW.get_support_range(lo, hi, st) != 0;
	int64_t n = count;
	if (int q = step_count(n, step, lo, hi, st, ranged))
		return q;
	t = (double)n * cmd.us_unit + cmd.usw_base;
	return TIMING_OK;
}

int timinginfo::query_exposuretime_K1369_10(const TAVO_COMMAND &cmd, double &t, int step) const
{
	if (cmd.AMD.is_same('E') && !cmd.EMD.is_same('S') && !cmd.EMD.is_same('E')) {
		tablecontext c = context(cmd, TRIGGERSOURCE_CURRENT);
		if (c.unknown || !(c.clock > 0))
			return TIMING_NOTSUPPORTED;
		if (!c.address)
			return TIMING_NOADDRESS;
		// Raises t before the scheme is chosen, so both paths below start from at least this
		// minimum.
		double lo = nonexposing_minimum(cmd, c);
		if (t < lo)
			t = lo;
	}
	if (cmd.is_clip_by_readout_internal() && cmd.is_clip_by_readout_external())
		return query_exposuretime_aet(cmd, t, step);
	return query_by_index(cmd, t, step);
}

int timinginfo::query_exposuretime_K60487_34(const TAVO_COMMAND &cmd, double &t, int step) const
{
	if (cmd.SMD.is_same('D') && cmd.timing_variant == 2)
		return TIMING_NOTHINGTODO;
	double min = 0, max = 0, s = 0;
	if (!get_exposuretime_range(cmd, min, max, s))
		return TIMING_NOTSUPPORTED;
	return query_on_range(t, step, min, max, s, 1e-6);
}

int timinginfo::query_exposuretime_K43896_11(const TAVO_COMMAND &cmd, double &t, int step) const
{
	double min = 0, max = 0, s = 0;
	if (!get_exposuretime_range(cmd, min, max, s))
		return TIMING_NOTSUPPORTED;
	return query_on_range(t, step, min, max, s, 1e-6);
}

int timinginfo::query_exposuretime_K22075_01(const TAVO_COMMAND &cmd, double &t, int step) const
{
	double min = 0, max = 0, s = 0;
	if (!cmd.AET.get_support_range(min, max, s))
		return TIMING_NOTSUPPORTED;
	// query_on_range counts its steps from min, so this moves the whole grid and not just the
	// lower bound.
	if (cmd.EMD.is_same('E') || cmd.EMD.is_same('L'))
		min = cmd.SSP.is_same('H') ? 0.02 : 0.4;
	return query_on_range(t, step, min, max, s, 1e-6);
}

int timinginfo::query_exposuretime_K30910(const TAVO_COMMAND &cmd, double &t, int step) const
{
	tablecontext c = context(cmd, TRIGGERSOURCE_CURRENT);
	if (c.unknown || !(c.clock > 0))
		return TIMING_NOTSUPPORTED;
	if (!c.address)
		return TIMING_NOADDRESS;
	// The line period: the step row that spans the region or half the sensor.
	const uint32_t linerow = TIMINGTABLE_EXPOSURE | TIMINGTABLE_EXPOSURESTEP;
	double L = 0;
	bool found = false;
	for (const timingtable *r = c.table; r && r->flags != 0; ++r) {
		if ((uint32_t)r->flags != linerow)
			continue;
		// Set before the test, so when no row qualifies L keeps the clocks of the last matching
		// row.
		L = r->clocks;
		if (r->vsize_divisor != 0 || r->lines >= cmd.get_sensor_height() / 2) {
			found = true;
			break;
		}
	}
	(void)found;
	if (!(L > 0))
		return TIMING_NOTSUPPORTED;
	double min = 0, max = 0, s = 0;
	if (!get_exposuretime_range(cmd, min, max, s))
		return TIMING_NOTSUPPORTED;
	double x = t;
	if (x < min)
		x = min;
	if (x > max)
		x = max;
	double clocks = (x - min) * c.clock;
	double u = floor(clocks / L);
	// A remainder under one clock is ignored: with L 1000, 2000.4 clocks stay 2 periods while 2500
	// become 3.
	if (clocks - u * L >= 1)
		u += 1;
	if (step < 0 && u < -step)
		return TIMING_OUTOFRANGE;
	double r = ((u + step) * L + min * c.clock) / c.clock;
	// Accepted within one line period (in seconds) of the range; the last
	// factor keeps a value computed exactly one period out inside.
	double tol = L / c.clock * (1 + 1e-9);
	if (r < min - tol || r > max + tol)
		return TIMING_OUTOFRANGE;
	t = r;
	return TIMING_OK;
}

int timinginfo::query_exposuretime_K1898TDI(const TAVO_COMMAND &cmd, double &t, int step) const
{
	double clock = cmd.baseclock;
	if (!(clock > 0) || !(cmd.linerate_max > 0))
		return TIMING_NOTSUPPORTED;
	double b = cmd.get_sensor_height() / cmd.linerate_max;
	double c = 1200 / clock;
	// The grid starts at b and rises in units of 1200 clocks: with b 0.01 and c 0.001, 0.0125 s
	// goes up to 0.013 s.
	double d = ceil((t - b) / c) * c + b;
	// A t below b gives a d at or below b, so the start is held at b; only a move down can then go
	// under it.
	double base = b > d ? b : d;
	if (step < 0) {
		double r = base + step * c;
		if (r < b)
			return TIMING_OUTOFRANGE;
		t = r;
	} else {
		t = base + step * c;
	}
	return TIMING_OK;
}

int timinginfo::query_exposuretime_shtonly(const TAVO_COMMAND &cmd, double &t, int step) const
{
	int32_t lo = 0, hi = 0, st = 0;
	cmd.SHT.get_support_range(lo, hi, st);
	int m = 0;
	// A limit above 0 from these two calls replaces the SHT range; 0 leaves the range in force.
	get_maxvalue_sht(cmd, m);
	if (m > 0)
		hi = m;
	int n = 0;
	get_minvalue_sht(cmd, n);
	if (n > 0)
		lo = n;
	int sht = 0;
	int r = exposuretime_to_sht(cmd, t, sht);
	if (r != TIMING_OK)
		return r;
	int64_t k = (int64_t)sht + step;
	// A step of 0 is refused outside the limits too, not clamped.
	if (k < lo || k > hi)
		return TIMING_OUTOFRANGE;
	double v = t;
	r = exposuretime_from_sht(cmd, v, timing_sat32(k));
	if (r == TIMING_OK)
		t = v;
	return r;
}
