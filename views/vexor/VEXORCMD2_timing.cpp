/*
 * The timing operations of VEXOR2_COMMAND: forwarded to the model's timing
 * object, the queries that snap a value to the camera's grid or step from
 * it, and the line-delay ranges of the multi-line sensors.
 */
#include "VEXORCMD2.h"

#include <math.h>

namespace {

/* Snaps (offset 0) or steps a rate on the grid of a range; false when the step leaves it. */
bool snap_rate(double &rate, int offset, double min, double max, double step)
{
	if (step <= 0 || !isfinite(rate))
		return false;
	// The grid counts from zero, not from min: with step 0.5 a rate of 10.7 gives n = 21 and snaps
	// to 10.5. The clamp comes after the snap, so a limit can be returned even if it is no
	// multiple of step.
	double n = floor(rate / step);
	if (offset == 0) {
		double r = n * step;
		rate = r < min ? min : r > max ? max : r;
		return true;
	}
	// A positive offset lowers the rate, and for query_exposure, which passes a reciprocal, that
	// means a longer exposure. With step 10, rate 1005 and offset 1, n is 100 and r is 990. On
	// failure rate keeps its old value.
	double r = (n - offset) * step;
	if (r < min || r > max)
		return false;
	rate = r;
	return true;
}

} // namespace

int VEXOR2_COMMAND::get_exposure_range(double &min, double &max, double &step, double &d) const
{
	// With no timing object the answer is 0 and the output arguments stay as the caller left them;
	// the forwards below behave the same way.
	return timing ? timing->get_exposure_range(*this, min, max, step, d) : 0;
}

int VEXOR2_COMMAND::get_exposure(double &seconds) const
{
	return timing ? timing->get_exposure(*this, seconds) : 0;
}

int VEXOR2_COMMAND::get_linerate_range(double &min, double &max, double &step, double &d) const
{
	return timing ? timing->get_linerate_range(*this, min, max, step, d) : 0;
}

int VEXOR2_COMMAND::get_linerate(double &hz) const
{
	return timing ? timing->get_linerate(*this, hz) : 0;
}

int VEXOR2_COMMAND::get_linespeed_range(double &min, double &max, double &step, double &d) const
{
	return timing ? timing->get_linespeed_range(*this, min, max, step, d) : 0;
}

int VEXOR2_COMMAND::get_linespeed(double &mps) const
{
	return timing ? timing->get_linespeed(*this, mps) : 0;
}

int VEXOR2_COMMAND::exposure_to_fb(double seconds, int &count) const
{
	return timing ? timing->exposure_to_fb(*this, seconds, count) : 0;
}

int VEXOR2_COMMAND::exposure_to_ae(double seconds, double &hz) const
{
	return timing ? timing->exposure_to_ae(*this, seconds, hz) : 0;
}

int VEXOR2_COMMAND::exposure_to_ss(double seconds, double &hz) const
{
	return timing ? timing->exposure_to_ss(*this, seconds, hz) : 0;
}

int VEXOR2_COMMAND::exposure_to_te(double seconds, double &hz) const
{
	return timing ? timing->exposure_to_te(*this, seconds, hz) : 0;
}

int VEXOR2_COMMAND::linespeed_to_ss(double mps, double &hz) const
{
	return timing ? timing->linespeed_to_ss(*this, mps, hz) : 0;
}

int VEXOR2_COMMAND::query_linerate(double &rate, int offset) const
{
	double min, max, step, d;
	if (!timing || !timing->get_cmd2SS_range(*this, min, max, step, d))
		return 0;
	return snap_rate(rate, offset, min, max, step);
}

int VEXOR2_COMMAND::query_linespeed(double &speed, int offset) const
{
	int h, v;
	get_binning(h, v);
	// One binned line covers v * pixelheight, so speed divided by k is the line rate. A speed of
	// 0.1 with k = 0.0001 asks query_linerate about 1000; the snapped rate is multiplied back, and
	// speed changes only on success.
	double k = v * pixelheight;
	if (k <= 0)
		return 0;
	double rate = speed / k;
	if (!query_linerate(rate, offset))
		return 0;
	speed = rate * k;
	return 1;
}

int VEXOR2_COMMAND::query_exposure(double &exposure, int offset) const
{
	// Written as a negated comparison so that NaN is refused along with zero and negative values.
	if (!timing || !(exposure > 0))
		return 0;
	double min, max, step, d;
	// Outside area mode the exposure spans s binned lines, so the rate is s / exposure: 128 lines
	// at binning 2 give s = 64, and 0.064 seconds gives 1000. The rate is snapped on the SS grid
	// and the timing object turns it back into an exposure.
	if (!is_areamode()) {
		int h, v;
		get_binning(h, v);
		int s = vertpixelcount / (v > 0 ? v : 1);
		if (!timing->get_cmd2SS_range(*this, min, max, step, d))
			return 0;
		double rate = s / exposure;
		if (!snap_rate(rate, offset, min, max, step))
			return 0;
		return timing->ss_to_exposure(*this, rate, exposure);
	}
	// In area mode the AE rate is used where AE is supported; otherwise the exposure goes through
	// an FB count below.
	if (AE->is_supported()) {
		AE->get_support_range(min, max, step, d);
		double rate = 1 / exposure;
		if (!snap_rate(rate, offset, min, max, step))
			return 0;
		return timing->ae_to_exposure(*this, rate, exposure);
	}
	int f;
	if (!timing->exposure_to_fb(*this, exposure, f))
		return 0;
	int32_t fmin, fmax, fstep, fdef;
	FB->get_support_range(fmin, fmax, fstep, fdef);
	// Here a positive offset raises the count itself. Offset 0 clamps into the FB range, while a
	// step that leaves the range fails before exposure is written.
	if (offset == 0) {
		f = f < fmin ? fmin : f > fmax ? fmax : f;
	} else {
		f += offset;
		if (f < fmin || f > fmax)
			return 0;
	}
	return timing->fb_to_exposure(*this, f, exposure);
}

int VEXOR2_COMMAND::get_multilinesensor_linedelayunit_range(int &min, int &max, int &step, int &d) const
{
	if (!LD->is_supported())
		return 0;
	int32_t umin, umax, ustep, udefault;
	LD->get_support_range_unitcount(umin, umax, ustep, udefault);
	double t = LD->unittime;
	// In these modes the delay cannot be chosen: the range collapses to umin, and step 0 tells the
	// caller so.
	if (is_areamode() || (TR->is_supported() && TR->get_value() == 1)) {
		min = max = d = umin;
		step = 0;
		return 1;
	}
	if (!TR->is_supported())
		return 0;
	// h is the TI value at index 1, except that with DC at 3 the upper bound of that TI range
	// takes its place.
	int h = DC->get_value() == 3 ? 0 : TI->get_value(1);
	if (DC->get_value() == 3) {
		int32_t tmin, tmax, tstep, tdef;
		TI->get_support_range(1, tmin, tmax, tstep, tdef);
		h = tmax;
	}
	// A single line has no delay to spread, and h - 1 would be a zero divisor in the formulas
	// below.
	if (h == 1) {
		min = max = d = umin;
		step = 0;
		return 1;
	}
	if (h < 1 || t <= 0)
		return 0;
	int hb, v;
	get_binning(hb, v);
	double top;
	if (TR->get_value() == 0) {
		double r = SST->get_value();
		if (r <= 0 || v <= 0)
			return 0;
		// Half of the line period, divided by v, is shared among h - 1 delays of t each. With r =
		// 900, v = 1, h = 5 and t = 1e-6 that is 1 / 0.0072 = 138.9, so top is 138.
		top = floor(1 / (2 * r * v * (h - 1) * t));
	} else if (TR->get_value() == 2) {
		double te = TE->get_value();
		if (te <= 0 || v <= 0)
			return 0;
		// g is the TE period divided by v; with DF at 1 the delay now set, over h - 1 gaps, is
		// taken off first.
		double g = 1 / (te * v);
		if (DF->get_value() == 1)
			g -= LD->get_unitcount() * t * (h - 1);
		top = floor(g / ((h - 1) * t));
		if (top > umax)
			top = umax;
	} else {
		return 0;
	}
	// Casting a double outside the int range is undefined, so top is limited before the cast. The
	// negated test also catches NaN, which becomes the negative limit.
	if (!(top > -2147483648.0 && top < 2147483647.0))
		top = top > 0 ? 2147483647.0 : -2147483647.0;
	min = umin;
	max = (int)top;
	step = ustep;
	int def = udefault;
	// The upper limit is applied last, so d equals max whenever max has fallen below min.
	if (def < min)
		def = min;
	if (def > max)
		def = max;
	d = def;
	return 1;
}

int VEXOR2_COMMAND::get_multilinesensor_linedelay_range(double &min, double &max, double &step, double &d) const
{
	int a, b, s, def;
	if (!get_multilinesensor_linedelayunit_range(a, b, s, def))
		return 0;
	double t = LD->unittime;
	min = a * t;
	max = b * t;
	step = s * t;
	d = def * t;
	return 1;
}
