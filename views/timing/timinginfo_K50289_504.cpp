/*
 * timinginfo_K50289_504: readout and exposure by mode, the FBL and index
 * conversions on the frame grid, and the AET time through the exposure
 * divisor.
 */
#include "timinginfo_K50289_504.h"

#include <math.h>

#include "TAVOCMD.h"
#include "timinginfo_linesensor.h"
#include "timingmath.h"

// Each query first decides between three exposure models: TDI (AMD 'T') counts HLN periods over
// the sensor height, a full area frame counts FBL frames of line time times height, and a
// sub-array (SMD 'A') uses the AET time divided by the model's divisor. Conversions to FBL or
// index take their step from get_exposuretime_range, so a change to that range moves them as well.
// AET conversions multiply by the divisor on the way in and divide on the way out.
timinginfo_K50289_504::timinginfo_K50289_504() : reserved_step(1e-5)
{
	exposuretime_max = 1.0;
}

timinginfo_K50289_504::~timinginfo_K50289_504() = default;

int timinginfo_K50289_504::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	double clock = cmd.baseclock, L = 0;
	// The line time is fetched before the mode is known, so a failure here fails every mode,
	// although only the full frame uses L.
	if (!linesensor_linetime(cmd, L))
		return 0;
	double H = cmd.get_sensor_height();
	if (cmd.AMD.is_same('T')) {
		t = (double)cmd.framelines * cmd.HLN.get_value() / clock;
	} else if (cmd.SMD.get_value() != 'A') {
		t = L * H;
	} else {
		// A sub-array: the exposure, the shift over the whole sensor, then its own lines.
		double d = linesensor_divisor(cmd);
		// Without a usable divisor the AET value counts as the exposure itself.
		if (!(d > 0))
			d = 1;
		double shift = cmd.linetiming[2];
		// linetiming[2] is used directly as seconds, while linetiming[1] is in clocks and needs
		// the division.
		t = cmd.AET.get_value() / d + H * shift + ((double)cmd.SVW.get_value() + 5) * (cmd.linetiming[1] / clock) +
		    cmd.SVO.get_value() * shift;
	}
	return 1;
}

int timinginfo_K50289_504::get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	return linesensor_tdi_linereadouttime(cmd, t);
}

int timinginfo_K50289_504::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	bool area_n = cmd.AMD.get_value() == 'N' && cmd.SMD.is_readable();
	if (area_n && cmd.SMD.get_value() != 'A' && cmd.FBL.is_supported()) {
		double L = 0;
		if (!linesensor_linetime(cmd, L))
			return 0;
		t = roundup(cmd.FBL.get_value() * L * cmd.get_sensor_height());
		return 1;
	}
	double v = 0;
	// The base result goes into a local, so t keeps its old value when the call fails.
	if (!timinginfo::get_exposuretime(cmd, v))
		return 0;
	double d = linesensor_divisor(cmd);
	// The divisor applies to the sub-array alone; the other modes that get here return the base
	// value as it is.
	if (area_n && cmd.SMD.get_value() == 'A' && d > 0)
		v /= d;
	t = v;
	return 1;
}

int timinginfo_K50289_504::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	double clock = cmd.baseclock;
	int32_t lo = 0, hi = 0, st = 0;
	if (cmd.AMD.is_same('T')) {
		if (!(clock > 0) || !cmd.HLN.get_support_range(lo, hi, st))
			return 0;
		int32_t b = 1;
		// Only SMD 'S' bins; otherwise the full height counts.
		if (cmd.SMD.get_value() == 'S')
			b = cmd.SPX.get_cameravalue();
		if (b <= 0)
			b = 1;
		double H = cmd.get_sensor_height();
		// Each limit is cut to whole clocks before the division: HLN 101, height 127 and binning 2
		// give 6413.5, so 6413 clocks.
		min = trunc(lo * H / b) / clock;
		max = trunc(hi * H / b) / clock;
		step = trunc(st * H / b) / clock;
		return 1;
	}
	if (cmd.SMD.get_value() != 'A' && cmd.FBL.is_supported()) {
		double L = 0;
		if (!linesensor_linetime(cmd, L) || !cmd.FBL.get_support_range(lo, hi, st))
			return 0;
		double unit = L * cmd.get_sensor_height();
		min = lo * unit;
		max = hi * unit;
		step = st * unit;
		return 1;
	}
	double a = 0, b = 0, s = 0;
	if (!cmd.AET.get_support_range(a, b, s))
		return 0;
	double d = linesensor_divisor(cmd);
	// AET limits become exposure limits: with divisor 4, an AET range of 0.01 to 1 s is reported
	// as 0.0025 to 0.25 s.
	if (d > 0) {
		a /= d;
		b /= d;
		s /= d;
	}
	min = a;
	max = b;
	step = s;
	return 1;
}

int timinginfo_K50289_504::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	double H = cmd.get_sensor_height();
	if (cmd.AMD.is_same('T')) {
		if (!(cmd.baseclock > 0))
			return 0;
		t = H * cmd.HLN.get_valuedefault() / cmd.baseclock;
		return 1;
	}
	if (cmd.SMD.get_value() != 'A') {
		double L = 0;
		if (!linesensor_linetime(cmd, L))
			return 0;
		// The default is 16 whole frames, the time that FBL 16 gives.
		t = L * H * 16;
		return 1;
	}
	t = 0.2;
	return 1;
}

int timinginfo_K50289_504::get_blankingtime(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}

int timinginfo_K50289_504::exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const
{
	double min = 0, max = 0, step = 0;
	if (!cmd.AET.get_support_range(min, max, step))
		return TIMING_NOTSUPPORTED;
	double d = linesensor_divisor(cmd);
	double v = d > 0 ? t * d : t;
	// Raising to the minimum first keeps the remainder below from going negative.
	if (v < min)
		v = min;
	if (step != 0) {
		double r = fmod(v - min, step);
		// Rounds up to the step counted from min: with min and step 0.01, 0.034 leaves 0.004 and
		// becomes 0.04. A remainder up to 1e-6 is taken as rounding noise and left.
		if (r > 1e-6)
			v += step - r;
	}
	aet = v;
	return TIMING_OK;
}

int timinginfo_K50289_504::query_exposuretime_aet(const TAVO_COMMAND &cmd, double &t, int step) const
{
	double d = linesensor_divisor(cmd);
	if (!(d > 0))
		return timinginfo::query_exposuretime_aet(cmd, t, step);
	// The camera's AET time is the exposure times the divisor: step there, report here.
	double v = t * d;
	int r = timinginfo::query_exposuretime_aet(cmd, v, step);
	// On failure t stays in exposure seconds, as the caller gave it.
	if (r == TIMING_OK)
		t = v / d;
	return r;
}

int timinginfo_K50289_504::exposuretime_to_fbl(const TAVO_COMMAND &cmd, double t, int &fbl) const
{
	double min = 0, max = 0, step = 0;
	if (!get_exposuretime_range(cmd, min, max, step) || !(step > 0))
		return TIMING_NOTSUPPORTED;
	// Whole frames, one more for any part of a frame (beyond rounding noise).
	int64_t n = timing_count(timing_ceilq(t / step));
	// Without an FBL range the count is not limited here, only narrowed to 32 bits at the end.
	int32_t lo = 0, hi = 0, st = 0;
	if (cmd.FBL.get_support_range(lo, hi, st)) {
		if (n < lo)
			n += 1;
		if (n > hi)
			n = hi;
	}
	fbl = timing_sat32(n);
	return TIMING_OK;
}

int timinginfo_K50289_504::exposuretime_to_index(const TAVO_COMMAND &cmd, double t, int &index) const
{
	double min = 0, max = 0, step = 0;
	if (!get_exposuretime_range(cmd, min, max, step) || !(step > 0))
		return TIMING_NOTSUPPORTED;
	int64_t idx = 0;
	// A time below min keeps offset 0 and one above max counts as max, so the index stays within
	// the range.
	if (t >= min)
		idx = timing_count(timing_ceilq(((t < max ? t : max) - min) / step));
	int32_t lo = 0, hi = 0, st = 0;
	cmd.FBL.get_support_range(lo, hi, st);
	// The index is an FBL value, not an offset: with FBL from 1 in steps of 1 and 10 ms frames, 35
	// ms is 2.5 steps above min, rounded to 3, giving index 4.
	index = timing_sat32(idx * st + lo);
	return TIMING_OK;
}

int timinginfo_K50289_504::index_to_exposuretime(const TAVO_COMMAND &cmd, double &t, int index) const
{
	double min = 0, max = 0, step = 0;
	if (!get_exposuretime_range(cmd, min, max, step))
		return TIMING_NOTSUPPORTED;
	// No min is added because the index already includes the lowest FBL: index 4 with a 10 ms step
	// is 40 ms.
	double v = index * step;
	t = v < max ? v : max;
	return TIMING_OK;
}

int timinginfo_K50289_504::get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const
{
	return aet_maxvalue(cmd, max, unit);
}

const timingtable *timinginfo_K50289_504::get_timingtable(triggersource, const TAVO_COMMAND &, int) const
{
	// Base operations that ask for a table get null in every mode.
	return nullptr;
}
