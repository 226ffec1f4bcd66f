/*
 * The gen-2 timing classes: exposure, line rate and line speed from the
 * timing commands of the table, bounded per vertical binning by the model,
 * and the K4369-JQ98803 variant with its time-valued rate commands.
 */
#include "xcmd2timinginfo.h"

#include <math.h>

#include "VEXORCMD2.h"

namespace {

// The upper limit is tested last, so it wins when the limits cross: clamp(5, 10, 3) first rises to
// 10 and then falls to 3.
double clamp(double x, double a, double b)
{
	if (x < a)
		x = a;
	if (x > b)
		x = b;
	return x;
}

// A factor of zero or less reads as 1, so callers can divide by the result without a test of their
// own.
int vbinning(const VEXOR2_COMMAND &t)
{
	int h = 1, v = 1;
	t.get_binning(h, v);
	return v > 0 ? v : 1;
}

/* Stages a binned line spans, rounded up. */
int stages_up(const VEXOR2_COMMAND &t)
{
	int v = vbinning(t);
	// 128 stages at binning 3 give 42 with a remainder of 2, hence 43.
	return t.vertpixelcount / v + (t.vertpixelcount % v ? 1 : 0);
}

bool gm_offers_8(const VEXOR2_COMMAND &t)
{
	return t.GM->is_supported() && t.GM->is_support(8);
}

/* floor(x / step) x step, or x for a step that is not positive. */
double on_step(double x, double step)
{
	// The test keeps a zero step out of the division. The grid of multiples starts at 0, not at
	// the lower end of a range.
	return step > 0 ? floor(x / step) * step : x;
}

} // namespace

// Everything starts at zero and the model classes fill in their constants. While fb_unit is 0,
// exposure_to_fb refuses.
xcmd2timinginfo::xcmd2timinginfo() : fb_unit(0), linerate_min{}, linerate_max{}
{
}

xcmd2timinginfo::~xcmd2timinginfo() = default;

// This is the virtual hook of the class: the line rate, the line speed and the rate-based exposure
// ranges are all derived from it, so an override that narrows the range changes them together.
int xcmd2timinginfo::get_cmd2SS_range(const VEXOR2_COMMAND &t, double &min, double &max, double &step, double &d) const
{
	if (!t.SS->is_supported())
		return 0;
	return t.SS->get_support_range_speed(min, max, step, d);
}

int xcmd2timinginfo::bounded_range(const VEXOR2_COMMAND &t, int i, double &min, double &max, double &step, double &d) const
{
	if (!t.SS->is_supported())
		return 0;
	double a, b, s, def;
	t.SS->get_support_range_speed(a, b, s, def);
	// The result is the overlap of the command's range and the model's: 100 to 40000 against
	// bounds of 200 and 30000 gives 200 to 30000. An index whose bounds were not filled in has an
	// upper bound of 0 and would pull max down to it.
	min = a > linerate_min[i] ? a : linerate_min[i];
	max = linerate_max[i] < b ? linerate_max[i] : b;
	step = s;
	// Narrowing can leave the command's default outside the new range, so it is pulled back in.
	d = clamp(def, min, max);
	return 1;
}

int xcmd2timinginfo::get_linerate_range(const VEXOR2_COMMAND &t, double &min, double &max, double &step, double &d) const
{
	return get_cmd2SS_range(t, min, max, step, d);
}

int xcmd2timinginfo::get_linerate(const VEXOR2_COMMAND &t, double &hz) const
{
	double min, max, step, d;
	if (!get_cmd2SS_range(t, min, max, step, d))
		return 0;
	// The stored rate can lie outside the range once binning changes: 45000 with an upper bound of
	// 40000 reports 40000.
	hz = clamp(t.SS->get_value_speed(), min, max);
	return 1;
}

int xcmd2timinginfo::get_linespeed_range(const VEXOR2_COMMAND &t, double &min, double &max, double &step, double &d) const
{
	double a, b, s, def;
	if (!get_cmd2SS_range(t, a, b, s, def))
		return 0;
	// A binned line covers as many pixel heights as the binning factor, so speed is rate times
	// this product. One factor scales all four outputs.
	double k = vbinning(t) * t.pixelheight;
	min = a * k;
	max = b * k;
	step = s * k;
	d = def * k;
	return 1;
}

int xcmd2timinginfo::get_linespeed(const VEXOR2_COMMAND &t, double &mps) const
{
	double hz;
	if (!get_linerate(t, hz))
		return 0;
	mps = vbinning(t) * t.pixelheight * hz;
	return 1;
}

int xcmd2timinginfo::linespeed_to_ss(const VEXOR2_COMMAND &t, double x, double &hz) const
{
	if (!t.SS->is_supported() || t.pixelheight <= 0)
		return 0;
	// Inverse of get_linespeed; the test above keeps the divisor positive.
	double r = x / (vbinning(t) * t.pixelheight);
	double min, max, step, d;
	t.SS->get_support_range_speed(min, max, step, d);
	// The tiny addition stops a quotient that rounding left just under a multiple of the step from
	// losing a whole step.
	hz = clamp(on_step(r + 1e-10, step), min, max);
	return 1;
}

int xcmd2timinginfo::get_exposure_range(const VEXOR2_COMMAND &t, double &min, double &max, double &step, double &d) const
{
	// In area mode the exposure is a count of FB units and the line rate plays no part.
	if (t.is_areamode()) {
		int32_t a, b, s, def;
		t.FB->get_support_range(a, b, s, def);
		min = a * fb_unit;
		max = b * fb_unit;
		step = s * fb_unit;
		d = def * fb_unit;
		return 1;
	}
	double rmin, rmax, rstep, rdef;
	// The rates become divisors below, so zero is refused; rmax must exceed 1 because the step
	// divides by rmax - 1. Working on locals leaves the outputs untouched on refusal.
	if (!get_cmd2SS_range(t, rmin, rmax, rstep, rdef) || rmin <= 0 || rmax <= 1 || rdef <= 0)
		return 0;
	// Where GM offers 8, a point is exposed over all binned stages; otherwise a single line period
	// counts.
	double s = gm_offers_8(t) ? stages_up(t) : 1;
	// Inverting swaps the ends: the highest rate gives the shortest exposure. 128 stages at 200 to
	// 20000 Hz give 0.0064 to 0.64 s.
	min = s / rmax;
	max = s / rmin;
	d = s / rdef;
	// Difference between the line periods of the top rate and of a rate 1 Hz lower, about 2.5e-9 s
	// at 20000 Hz. It is the smallest such difference in the range, as periods lie closer together
	// at high rates.
	step = 1 / (rmax - 1) - 1 / rmax;
	return 1;
}

int xcmd2timinginfo::get_exposure(const VEXOR2_COMMAND &t, double &seconds) const
{
	if (t.is_areamode()) {
		seconds = t.FB->get_value() * fb_unit;
		return 1;
	}
	double hz;
	if (!get_linerate(t, hz) || hz <= 0)
		return 0;
	seconds = stages_up(t) / hz;
	return 1;
}

int xcmd2timinginfo::exposure_to_fb(const VEXOR2_COMMAND &t, double x, int &count) const
{
	if (fb_unit <= 0)
		return 0;
	int32_t a, b, s, d;
	t.FB->get_support_range(a, b, s, d);
	// Rounding up keeps the exposure from falling short of the request unless the upper limit cuts
	// it: 0.1 with a unit of 0.064 is 1.5625, so 2 counts.
	double n = ceil(x / fb_unit);
	// The clamp works on doubles before the cast, so a huge quotient is brought into integer range
	// first.
	count = (int)clamp(n, a, b);
	return 1;
}

int xcmd2timinginfo::fb_to_exposure(const VEXOR2_COMMAND &, int count, double &seconds) const
{
	seconds = count * fb_unit;
	return 1;
}

int xcmd2timinginfo::exposure_to_ae(const VEXOR2_COMMAND &t, double x, double &hz) const
{
	double min, max, step, d;
	t.AE->get_support_range(min, max, step, d);
	// The grid starts at min here, so min is taken off before rounding and added back: with min
	// 10.5 and step 1, an exposure of 0.05 asks for 20 Hz, 9.5 becomes 9 and the result is 19.5
	// Hz.
	hz = clamp(on_step(1 / x - min, step) + min, min, max);
	return 1;
}

int xcmd2timinginfo::ae_to_exposure(const VEXOR2_COMMAND &, double hz, double &seconds) const
{
	seconds = 1 / hz;
	return 1;
}

int xcmd2timinginfo::exposure_to_ss(const VEXOR2_COMMAND &t, double x, double &hz) const
{
	double rmin, rmax, rstep, rdef;
	if (!get_cmd2SS_range(t, rmin, rmax, rstep, rdef))
		return 0;
	// A multi-line sensor counts as one line even where GM offers 8. With 128 stages, 0.01 s asks
	// for 12800 Hz; with one line, 100 Hz.
	double s = gm_offers_8(t) && !t.is_multilinesensor() ? stages_up(t) : 1;
	hz = clamp(on_step(s / x, rstep), rmin, rmax);
	return 1;
}

// The bracketed integer division must come before the division by hz: 129 stages at binning 2
// count as 64, where stages_up gives 65.
int xcmd2timinginfo::ss_to_exposure(const VEXOR2_COMMAND &t, double hz, double &seconds) const
{
	// The stage count rounded down, as the table's exposure query steps.
	seconds = gm_offers_8(t) ? (t.vertpixelcount / vbinning(t)) / hz : 1 / hz;
	return 1;
}

// The base has no TE conversion and leaves the output unset, so callers must test the result; the
// K4369-JQ98803 class overrides it.
int xcmd2timinginfo::exposure_to_te(const VEXOR2_COMMAND &, double, double &) const
{
	return 0;
}

/* Model bounds */

xcmd2timinginfo_K59952::xcmd2timinginfo_K59952(CAMERAMODEL model)
{
	// Slot 0 holds the bounds without binning, slot 1 those for vertical binning 2. Slot 2 stays 0
	// and must not be selected for this class.
	if (model == CAMERAMODEL_K59952_121) {
		fb_unit = 0.04778;
		linerate_min[0] = linerate_min[1] = 300;
		linerate_max[0] = 50000;
		linerate_max[1] = 40000;
	} else if (model == CAMERAMODEL_K59952_322 || model == CAMERAMODEL_K59952_461B) {
		fb_unit = 0.086;
		linerate_min[0] = linerate_min[1] = 200;
		linerate_max[0] = 30000;
		linerate_max[1] = 25000;
	} else {
		// Any model not named above lands here with the lowest line rates; none is refused.
		fb_unit = 0.086;
		linerate_min[0] = linerate_min[1] = 200;
		linerate_max[0] = 20000;
		linerate_max[1] = 15000;
	}
}

int xcmd2timinginfo_K59952::get_cmd2SS_range(const VEXOR2_COMMAND &t, double &min, double &max, double &step, double &d) const
{
	// Factors other than 2 use slot 0.
	return bounded_range(t, vbinning(t) == 2 ? 1 : 0, min, max, step, d);
}

xcmd2timinginfo_K49235::xcmd2timinginfo_K49235()
{
	fb_unit = 0.064;
	// This class fills all three slots, for vertical binning 1, 2 and 4.
	linerate_min[0] = linerate_min[1] = linerate_min[2] = 200;
	linerate_max[0] = 8000;
	linerate_max[1] = 6400;
	linerate_max[2] = 4500;
}

int xcmd2timinginfo_K49235::get_cmd2SS_range(const VEXOR2_COMMAND &t, double &min, double &max, double &step, double &d) const
{
	int v = vbinning(t);
	// A factor outside 1, 2 and 4 falls back to the bounds without binning.
	return bounded_range(t, v == 2 ? 1 : v == 4 ? 2 : 0, min, max, step, d);
}

xcmd2timinginfo_K27160_30_50::xcmd2timinginfo_K27160_30_50()
{
	fb_unit = 0.02;
	// Slot 2 stays 0, so the index chosen below must remain 0 or 1.
	linerate_min[0] = linerate_min[1] = 200;
	linerate_max[0] = 17500;
	linerate_max[1] = 17000;
}

int xcmd2timinginfo_K27160_30_50::get_cmd2SS_range(const VEXOR2_COMMAND &t, double &min, double &max, double &step, double &d) const
{
	return bounded_range(t, vbinning(t) == 2 ? 1 : 0, min, max, step, d);
}

/* K4369-JQ98803 */

xcmd2timinginfo_K4369_JQ98803::xcmd2timinginfo_K4369_JQ98803()
{
	// Only slot 0 is used, and only in area mode. fb_unit stays 0, so the inherited exposure_to_fb
	// answers 0 for this class.
	linerate_min[0] = 333.333;
	linerate_max[0] = 10000;
}

bool xcmd2timinginfo_K4369_JQ98803::areamode(const VEXOR2_COMMAND &t) const
{
	return t.GM->get_value() == 8;
}

// When true, the BG2 factor is left out of line speed and exposure.
bool xcmd2timinginfo_K4369_JQ98803::wholelines(const VEXOR2_COMMAND &t) const
{
	return t.DC->get_value() == 3;
}

int xcmd2timinginfo_K4369_JQ98803::get_cmd2SS_range(const VEXOR2_COMMAND &t, double &min, double &max, double &step, double &d) const
{
	if (!t.SST->is_supported())
		return 0;
	// The range is taken from SST as it stands, without the model bounds of bounded_range.
	return t.SST->get_support_realrange(min, max, step, d);
}

int xcmd2timinginfo_K4369_JQ98803::get_linerate_range(const VEXOR2_COMMAND &t, double &min, double &max, double &step, double &d) const
{
	if (areamode(t)) {
		min = linerate_min[0];
		max = d = linerate_max[0];
		step = 0.001;
		return 1;
	}
	return get_cmd2SS_range(t, min, max, step, d);
}

int xcmd2timinginfo_K4369_JQ98803::get_linerate(const VEXOR2_COMMAND &t, double &hz) const
{
	if (areamode(t)) {
		hz = linerate_max[0];
		return 1;
	}
	// Without TR, or with TR at 0, the rate is the SST value. TR at 1 takes the top of the TE
	// range, and other values take the TE value.
	if (t.TR->is_supported() && t.TR->get_value() != 0) {
		if (t.TR->get_value() == 1) {
			double min, max, step, d;
			t.TE->get_support_realrange(min, max, step, d);
			hz = max;
		} else {
			hz = t.TE->get_value();
		}
		return 1;
	}
	hz = t.SST->get_value();
	return 1;
}

int xcmd2timinginfo_K4369_JQ98803::get_linespeed(const VEXOR2_COMMAND &t, double &mps) const
{
	if (areamode(t)) {
		mps = t.pixelheight * linerate_max[0];
		return 1;
	}
	double hz;
	// This class's get_linerate sets hz and answers 1 on every path; a failing path added there
	// would need a test here.
	get_linerate(t, hz);
	mps = wholelines(t) ? hz * t.pixelheight : hz * t.BG2->get_value(0) * t.pixelheight;
	return 1;
}

int xcmd2timinginfo_K4369_JQ98803::get_linespeed_range(const VEXOR2_COMMAND &t, double &min, double &max, double &step, double &d) const
{
	if (areamode(t)) {
		min = t.pixelheight * linerate_min[0];
		max = t.pixelheight * linerate_max[0];
		step = t.pixelheight * 0.001;
		d = t.pixelheight * linerate_max[0];
		return 1;
	}
	double a, b, s, def;
	if (!get_cmd2SS_range(t, a, b, s, def))
		return 0;
	double k = wholelines(t) ? t.pixelheight : t.BG2->get_value(1) * t.pixelheight;
	min = a * k;
	max = b * k;
	step = s * t.pixelheight;
	d = def * k;
	return 1;
}

int xcmd2timinginfo_K4369_JQ98803::get_exposure(const VEXOR2_COMMAND &t, double &seconds) const
{
	if (areamode(t)) {
		double ae = t.AE->get_value();
		if (ae <= 0)
			return 0;
		seconds = 1 / ae;
		return 1;
	}
	double r;
	bool delay = false;
	if (!t.TR->is_supported()) {
		r = t.SST->get_value();
	} else if (t.TR->get_value() == 1) {
		double min, max, step, d;
		t.SST->get_support_realrange(min, max, step, d);
		r = max;
	} else {
		r = t.TR->get_value() == 2 ? t.TE->get_value() : t.SST->get_value();
		// The delay applies only with TR present and not 1, and DF at 1.
		delay = t.DF->get_value() == 1;
	}
	if (r <= 0)
		return 0;
	double e = 1 / r;
	int b = t.BG2->get_value(0);
	// With the feature flag, one line period is shared among the BG2 count: 1000 Hz and a factor
	// of 4 give 0.00025 s.
	if (!wholelines(t) && (t.featureflags & VEXOR2_FEATURE_EXPOSUREBYBG) && b > 0)
		e /= b;
	// Taken off after the division, so the delay itself is not divided. A TI value of 1 removes
	// nothing, 3 removes two LD units.
	if (delay)
		e -= (t.TI->get_value(1) - 1) * (t.LD->get_unitcount() * t.LD->unittime);
	seconds = e;
	return 1;
}

int xcmd2timinginfo_K4369_JQ98803::get_exposure_range(const VEXOR2_COMMAND &t, double &min, double &max, double &step, double &d) const
{
	if (areamode(t)) {
		double a, b, s, def;
		t.AE->get_support_range(a, b, s, def);
		// All three rates become divisors, so one that is zero or negative refuses the whole
		// range.
		if (a <= 0 || b <= 0 || def <= 0)
			return 0;
		min = 1 / b;
		max = 1 / a;
		step = 1e-6;
		d = 1 / def;
		return 1;
	}
	double a, b, s, def;
	if (!get_cmd2SS_range(t, a, b, s, def) || a <= 0 || b <= 0 || def <= 0)
		return 0;
	int bg = t.BG2->get_value(0);
	if (wholelines(t)) {
		min = 1 / b;
		max = 1 / a;
		step = 1e-6;
		d = 1 / def;
	} else if ((t.featureflags & VEXOR2_FEATURE_EXPOSUREBYBG) && bg > 0) {
		// Rates of 100 to 10000 Hz with a BG2 factor of 2 give 0.00005 to 0.005 s.
		min = 1 / (b * bg);
		max = 1 / (a * bg);
		step = 1e-7;
		d = 1 / (def * bg);
	} else {
		min = 1 / b;
		max = 1 / a;
		step = 1e-7;
		d = 1 / def;
	}
	return 1;
}

int xcmd2timinginfo_K4369_JQ98803::exposure_to_ss(const VEXOR2_COMMAND &t, double x, double &hz) const
{
	double min, max, step, d;
	t.SST->get_support_realrange(min, max, step, d);
	// Rounding the rate down lengthens the exposure: 0.003 s with a step of 1 gives 333 Hz, about
	// 0.003003 s.
	hz = clamp(on_step(1 / x, step), min, max);
	return 1;
}

int xcmd2timinginfo_K4369_JQ98803::exposure_to_te(const VEXOR2_COMMAND &t, double x, double &hz) const
{
	double min, max, step, d;
	t.TE->get_support_realrange(min, max, step, d);
	// Same rounding as exposure_to_ss, but on the grid and limits of TE.
	hz = clamp(on_step(1 / x, step), min, max);
	return 1;
}

int xcmd2timinginfo_K4369_JQ98803::linespeed_to_ss(const VEXOR2_COMMAND &t, double x, double &hz) const
{
	// Tests SST, the rate command of this variant, where the base tests SS.
	if (!t.SST->is_supported() || t.pixelheight <= 0)
		return 0;
	double r = x / (vbinning(t) * t.pixelheight);
	double min, max, step, d;
	t.SST->get_support_realrange(min, max, step, d);
	hz = clamp(on_step(r + 1e-10, step), min, max);
	return 1;
}
