/*
 * Exposure, line rate and line speed of the gen-1 cameras: the ranges the
 * model's option units and timing give the ET, SS and LS commands, their
 * update for the current binning, and the view's queries for valid values.
 */
#include "VEXORCMD.h"

#include <math.h>

#include "vexortext.h"
#include "xtiminginfo.h"

namespace {

double truncate3(double x)
{
	// The small addend keeps binary rounding from costing a thousandth: 1.005 * 1000 is
	// 1004.9999999999999 in a double, which floor alone would turn into 1004.
	return floor(x * 1000.0 + 1e-9) / 1000.0;
}

/* Data rate and top line rate of the option units, the first match winning; rows end with an empty row. */
struct OPTIONRATES
{
	const char *unit;
	double datarate;
	double toprate;
};

const OPTIONRATES optionrates[] = {
	{"W2926-02", 8e6, 2500},
	{"W2926-03", 1e7, 4166.666},
	{"W2926-04", 2e7, 4166.666},
	{"W2926-04A", 2e7, 5000},
	{nullptr, 5.33e6, 1666.666},
};

/* Clamps into [min, max]; the clamped value. */
double clamp(double x, double min, double max)
{
	return x < min ? min : x > max ? max : x;
}

} // namespace

void VEXOR_COMMAND::initialize_exposurecmd_attribute()
{
	double p = get_pixelsize_mm(pixel_size_index);
	// Millimetres per line times 60 / 1000 gives metres per minute: a pixel size of 0.4 makes this
	// 0.024.
	double perrate = p * 60 / 1000; // line speed of one line per second
	const OPTIONRATES *o = optionrates;
	// The closing row has no unit but does carry rates, so a camera without a matching option
	// still gets usable values for R and T.
	while (o->unit && !check_optiontype(o->unit))
		o++;
	double R = o->datarate, T = o->toprate;

	// The line rates of the line-rate family.
	double rmin = 1000, rmax = 8000;
	if (camera_model == CAMERAMODEL_K90950_501 || camera_model == CAMERAMODEL_K90950_502) {
		rmin = 38.023;
		rmax = 1358;
	} else if (camera_model == CAMERAMODEL_K90950 || camera_model == CAMERAMODEL_K90950_511) {
		// setup_K90950 fills slot 0 of both arrays, so it has to run before this method for its
		// limits to count; the literals by interface type serve when the slots are not positive.
		if (linerate_min[0] > 0 && linerate_max[0] > 0) {
			rmin = linerate_min[0];
			rmax = linerate_max[0];
		} else if (interface_type == 3) {
			rmin = 38.023;
			rmax = 1358;
		} else {
			rmin = 62;
			rmax = 2262;
		}
	}

	double lsmin, lsmax, lsdefault;
	if (!is_lineratefamily()) {
		// T has its decimals cut, and k makes up for that before truncate3 cuts again. At p = 0.4
		// a T of 1666.666 gives 39.99998, which would become 39.999, while 1666.6667 gives 40.
		double k = check_optiontype("W2926-02") && check_optiontype("W2926-04A") ? 0 : 7e-4;
		lsmax = (k + T) * perrate;
		lsmin = camera_model == CAMERAMODEL_K62865 ? 166.667 * perrate : p / 0.4;
		lsdefault = 416.667 * perrate;
	} else {
		lsmin = rmin * perrate;
		lsmax = rmax * perrate;
		lsdefault = lsmax;
	}
	bool capped = false;
	if ((camera_model == CAMERAMODEL_K1368 || camera_model == CAMERAMODEL_K13858 || camera_model == CAMERAMODEL_K77048) &&
	    sensor_width > 0) {
		// R / sensor_width is the line rate the data rate can carry, and L is that rate as a
		// speed. With p = 0.4, R = 8e6 and a width of 4096, L is 46.875 and m is 0.7; against an
		// lsmax of 60 the cap applies and leaves trunc(46.175) = 46.
		double L = perrate * R / sensor_width;
		double m = 0.7 * p / 0.4;
		if (L < lsmax + m) {
			lsmax = trunc(L - m);
			capped = true;
		}
	}
	LS->support_range(truncate3(lsmin), truncate3(lsmax), 0.001, truncate3(lsdefault));
	LS->set_mode(0);

	double ssmin, ssmax, ssdefault, ssstep = 0.001;
	if (timing) {
		timing->get_XSS_range(*this, ssmin, ssmax, ssstep, ssdefault);
		// Only the limits are kept from the timing object: the step is fixed at 0.001 and the
		// default is the top rate.
		ssstep = 0.001;
		ssdefault = ssmax;
	} else if (!is_lineratefamily()) {
		ssmin = camera_model == CAMERAMODEL_K62865 ? 166.667 : 41.667;
		// A capped speed is turned back into a rate so that SS and LS agree: 46 / 0.024 becomes
		// 1916.
		ssmax = capped && perrate > 0 ? trunc(lsmax / perrate) : T;
		ssdefault = 416.667;
	} else {
		ssmin = rmin;
		ssmax = rmax;
		ssdefault = rmax;
	}
	SS->support_range(ssmin, ssmax, ssstep, ssdefault);
	SS->set_mode(0);

	double etmin = 0, etmax = 0, etstep = 1e-6, etdefault = 0;
	if (timing) {
		timing->get_exposuretime_range(*this, etmin, etmax, etstep, etdefault);
	} else if (!is_lineratefamily()) {
		// Exposure limits are periods of the rate limits: 0.024 is 1 / 41.667, and the default
		// 0.0024 is 1 / 416.667.
		etmin = ssmax > 0 ? 1.0 / ssmax : 0;
		etmax = camera_model == CAMERAMODEL_K62865 && ssmin > 0 ? 1.0 / ssmin : 0.024;
		etdefault = 0.0024;
	} else if (sensor_type == 0x10100011) {
		etmin = 0.000736;
		etmax = 0.0263;
		etdefault = etmin;
	} else if (interface_type == 3) {
		bool older = !version_atleast("3.04.00");
		etmin = older ? 0.000736 : 0.00077;
		etmax = older ? 0.0263 : 0.026315;
		etdefault = etmin;
	} else {
		etmin = version_atleast("3.04.00") ? 0.000474 : 0.000442;
		etmax = 0.016129;
		etdefault = etmin;
	}
	if (!timing)
		etstep = 1e-6;
	ET->support_range(etmin, etmax, etstep, etdefault);
	ET->set_mode(0);
}

bool VEXOR_COMMAND::get_exposuretime_range(double &min, double &max, double &step, double &valuedefault) const
{
	// The sources are tried in order: the timing object, the FB count in area mode, the range
	// stored in ET, and last the line timing for the current binning.
	if (timing)
		return timing->get_exposuretime_range(*this, min, max, step, valuedefault);
	if (is_areamode() && FB->is_present()) {
		// FB counts in units of u, so a range of 1 to 255 with u = 0.0005 becomes 0.0005 to 0.1275
		// seconds.
		double u = get_fb_unit();
		int32_t imin, imax, istep;
		FB->get_support_range(imin, imax, istep);
		min = imin * u;
		max = imax * u;
		step = istep * u;
		valuedefault = FB->get_defaultvalue() * u;
		return true;
	}
	if (!line_timing_valid) {
		ET->get_support_range(min, max, step);
		valuedefault = ET->get_defaultvalue();
		return true;
	}
	int b = get_vertical_binning();
	// The shortest period at this binning is both the lower limit and the default.
	min = valuedefault = get_line_timing(b).shortest_period(b);
	max = exposure_max;
	step = 1e-6;
	return true;
}

bool VEXOR_COMMAND::get_exposuretime_range(double &min, double &max, double &step) const
{
	double d;
	return get_exposuretime_range(min, max, step, d);
}

bool VEXOR_COMMAND::update_exposuretime_range()
{
	if (timing) {
		double e[4], r[4], l[4];
		// All three ranges are fetched before the first is stored, so a failure leaves ET, SS and
		// LS as they were.
		if (!timing->get_exposuretime_range(*this, e[0], e[1], e[2], e[3]) || !timing->get_XSS_range(*this, r[0], r[1], r[2], r[3]) ||
		    !timing->get_XLS_range(*this, l[0], l[1], l[2], l[3]))
			return false;
		ET->support_range(e[0], e[1], e[2], e[3]);
		SS->support_range(r[0], r[1], r[2], r[3]);
		LS->support_range(l[0], l[1], l[2], l[3]);
		return true;
	}
	int b = get_vertical_binning();
	double p = get_pixelsize_mm(pixel_size_index);
	double emin, emax, estep, edefault;
	// Both limits become divisors for the line rates below, so zero or negative ones end the
	// update here.
	if (!get_exposuretime_range(emin, emax, estep, edefault) || emin <= 0 || emax <= 0)
		return false;
	ET->support_range(emin, emax, estep, edefault);
	int i = 0;
	// Halving turns the binning into its slot in the bound arrays: 1 gives 0, 2 gives 1, 4 gives
	// 2, and 8 gives 3, which the test below shuts out.
	for (int v = b; v >= 2 && v % 2 == 0; v /= 2)
		i++;
	double rmin = 1.0 / emax, rmax = 1.0 / emin;
	// Bounds exist for binning 1, 2 and 4 only; another binning takes none.
	if (i <= 2) {
		// A bound of 1 or less counts as not given, and a bound can only narrow the range. An emax
		// of 0.0263 gives 38.0228, which a bound of 38.023 raises.
		if (linerate_min[i] > 1 && linerate_min[i] > rmin)
			rmin = linerate_min[i];
		if (linerate_max[i] > 1 && linerate_max[i] < rmax)
			rmax = linerate_max[i];
	}
	rmin = truncate3(rmin);
	rmax = truncate3(rmax);
	SS->support_range(rmin, rmax, 0.001, rmax);
	// A binned line advances b pixels, so binning 2 with p = 0.4 gives 0.048 metres per minute for
	// each line per second. The rates are truncated before the speeds are derived from them.
	double f = b * p / 1000 * 60;
	LS->support_range(truncate3(rmin * f), truncate3(rmax * f), 0.001, truncate3(rmax * f));
	return true;
}

bool VEXOR_COMMAND::get_linerate_range(double &min, double &max, double &step) const
{
	return SS->get_support_range(min, max, step) != 0;
}

bool VEXOR_COMMAND::get_linespeed_range(double &min, double &max, double &step) const
{
	LS->get_support_range(min, max, step);
	// LS holds metres per minute, while the callers of this method get metres per second.
	min /= 60;
	max /= 60;
	step /= 60;
	return true;
}

bool VEXOR_COMMAND::query_exposuretime(double &value, int direction) const
{
	double min, max, step;
	if (is_areamode() && FB->is_present()) {
		double u = get_fb_unit();
		int32_t imin, imax, istep;
		FB->get_support_range(imin, imax, istep);
		min = imin * u;
		max = imax * u;
		step = istep * u;
	} else {
		ET->get_support_range(min, max, step);
	}
	auto us = [](double x) { return (int64_t)(x / 1e-6 + 5e-8); };
	if (direction == 0) {
		value = clamp(value, min, max);
	} else {
		if (step == 0)
			return false;
		// A step that starts beyond the limit it moves away from begins at that limit: a value
		// above max with direction -1 steps down from max. A step further outwards is left to fail
		// the range test below.
		if (direction < 0 && value > max)
			value = max;
		if (direction > 0 && value < min)
			value = min;
	}
	int64_t ustep = us(step);
	// A step below one microsecond cannot serve as a divisor; a plain query still succeeds with
	// the clamped value.
	if (ustep <= 0)
		return direction == 0;
	int64_t k = (us(value) - us(min)) / ustep;
	// A value between grid points moves up before the direction is added. With min 0.001 and step
	// 0.0001, 0.00125 gives k = 2, then 3, so direction 0 answers 0.0013 and direction -1 answers
	// 0.0012.
	if (value > k * step + min + 1e-9)
		k++;
	double answer = (k + direction) * step + min;
	if (answer < min - 1e-12 || answer > max + 1e-12)
		return false;
	value = answer;
	return true;
}

namespace {

/* Rounds up to the grid of the range and moves `direction` steps; false outside the range. */
bool step_on_grid(double &value, int direction, double min, double max, double step)
{
	if (step <= 0 || !isfinite(value))
		return direction == 0;
	double k = floor((value - min) / step);
	// The tolerance keeps a value that lies on a grid point, give or take rounding, from being
	// pushed to the next one.
	if (value > k * step + min + 1e-6)
		k += 1;
	double answer = (k + direction) * step + min;
	if (answer < min - 1e-9 || answer > max + 1e-9)
		return false;
	value = answer;
	return true;
}

} // namespace

bool VEXOR_COMMAND::query_linerate(double &value, int direction) const
{
	double min, max, step;
	SS->get_support_range(min, max, step);
	if (direction == 0) {
		value = clamp(value, min, max);
	} else {
		if (step == 0)
			return false;
		if (direction < 0 && value > max)
			value = max;
		if (direction > 0 && value < min)
			value = min;
	}
	return step_on_grid(value, direction, min, max, step);
}

bool VEXOR_COMMAND::query_linespeed(double &value, int direction) const
{
	double min, max, step;
	LS->get_support_range(min, max, step);
	// The search runs in the per-minute unit of LS on a copy, so value stays untouched on failure;
	// query_linerate clamps its argument in place instead.
	double v = value * 60;
	if (direction == 0) {
		v = clamp(v, min, max);
	} else {
		if (step == 0)
			return false;
		if (direction < 0 && v > max)
			v = max;
		if (direction > 0 && v < min)
			v = min;
	}
	if (!step_on_grid(v, direction, min, max, step))
		return false;
	value = v / 60;
	return true;
}
