/*
 * Feature accessors of the GenICam view for time, gain and temperature:
 * exposure time (in seconds, from a camera that may count microseconds),
 * the internal line interval and rate scaled by their multiplier and
 * divisor features, the line-rate control, the frame interval of a line
 * bundle, and gain and temperature rounded to their steps. A multiplier or
 * divisor that reads 0 counts as a failed read.
 */
#include "viewgenicam.h"

#include <math.h>
#include <string.h>

#include "properties.h"
#include "property.h"

namespace {

// value rounded to a multiple of step, halves away from zero.
double round_to_step(double value, double step)
{
	const double q = value / step;
	// Halves are pushed away from zero on both sides: with a step of 0.5, 1.25 gives q = 2.5 and
	// floor(3.0), so 1.5, while -1.25 gives ceil(-3.0), so -1.5. The step must not be 0; both
	// callers pass a ratio from get_ratio, which fails on a zero part.
	const double n = q > 0 ? floor(q + 0.5) : ceil(q - 0.5);
	return n * step;
}

// "INTERNAL LINE RATE CONTROL" is effective and says "SYNC EXPOSURETIME".
bool syncs_exposure(zelo_property *control)
{
	// A missing property or one that is not effective counts as not synchronised, so the setters
	// then leave the exposure mode alone.
	return control != nullptr && (control->get_attribute() & ZPROP_ATTR_EFFECTIVE) && control->get_value(0) == 1;
}

} // namespace

// On failure ratio stays untouched. Both parts are widened to double before the division, so 1 and
// 4 give 0.25 and not an integer 0.
int viewgenicam::get_ratio(const char *mult, const char *div, double &ratio)
{
	int64_t m = 0, d = 0;
	if (!genicam_getvalue_integer(mult, m) || !genicam_getvalue_integer(div, d) || m == 0 || d == 0)
		return 0;
	ratio = (double)m / (double)d;
	return 1;
}

// Fills attr for the limits as well as deciding the unit. Only the exact text "us" counts as
// microseconds; with another unit the numbers are taken as seconds.
int viewgenicam::get_exposure_attr(GICAttrFloat &attr, bool &microseconds)
{
	memset(&attr, 0, sizeof(attr));
	if (!genicam_getattr_float("ExposureTime", &attr))
		return 0;
	microseconds = strcmp(attr.unit, "us") == 0;
	return 1;
}

/*
 * Exposure time.
 */

int viewgenicam::get_exposuretime(double &s)
{
	float v = 0;
	alignas(8) GICAttrFloat attr;
	bool us = false;
	if (!genicam_getvalue_float("ExposureTime", v) || !get_exposure_attr(attr, us))
		return 0;
	// The division is done in float and widened afterwards, so the result carries float precision
	// only.
	s = us ? (double)(v / 1e6f) : (double)v;
	return 1;
}

int viewgenicam::set_exposuretime(double s)
{
	// Under the synchronised control exposure time and line rate exclude each other and the last
	// one written wins: this setter selects "Timed" and disables the rate, set_internallinerate
	// does the reverse. The switch comes before the exposure write, which is skipped if the switch
	// fails.
	if (syncs_exposure(prop(ZELO_IDPROP_INTERNALLINERATECONTROL))) {
		if (!genicam_setvalue_enumeration("ExposureMode", "Timed") ||
		    !genicam_setvalue_boolean("AcquisitionLineRateEnable", false))
			return 0;
	}
	alignas(8) GICAttrFloat attr;
	bool us = false;
	if (!get_exposure_attr(attr, us))
		return 0;
	const float v = (float)s;
	return genicam_setvalue_float("ExposureTime", us ? v * 1e6f : v);
}

int viewgenicam::get_support_expousretime(double &min, double &max, double &step)
{
	alignas(8) GICAttrFloat attr;
	bool us = false;
	double ratio = 0;
	if (!get_exposure_attr(attr, us) || !get_ratio("ExposureTimeMult", "ExposureTimeDiv", ratio))
		return 0;
	// Only the limits go through the unit conversion, 20 us becoming 0.00002 s; the step is the
	// bare multiplier over divisor.
	min = us ? attr.minimum / 1e6 : attr.minimum;
	max = us ? attr.maximum / 1e6 : attr.maximum;
	step = ratio;
	return 1;
}

/*
 * Line interval and rate.
 */

int viewgenicam::get_internallineinterval(double &s)
{
	int64_t interval = 0;
	double ratio = 0;
	if (!genicam_getvalue_integer("AcquisitionLineInterval", interval) ||
	    !get_ratio("AcquisitionLineIntervalMult", "AcquisitionLineIntervalDiv", ratio))
		return 0;
	// An interval of 200 with multiplier 1 and divisor 4 gives 200 * 0.25 = 50.
	s = (double)interval * ratio;
	return 1;
}

int viewgenicam::set_internallineinterval(double s)
{
	int64_t m = 0, d = 0;
	if (!genicam_getvalue_integer("AcquisitionLineIntervalMult", m) ||
	    !genicam_getvalue_integer("AcquisitionLineIntervalDiv", d) || m == 0 || d == 0)
		return 0;
	// Inverse of get_internallineinterval: 50 with multiplier 1 and divisor 4 gives 4 * 50 / 1 =
	// 200 ticks. Using the two integers directly avoids rounding an intermediate ratio.
	const double ticks = (double)d * s / (double)m;
	// Casting a double outside the int64_t range is undefined, and the bounds lie just inside it.
	// The negated form also rejects NaN, for which both comparisons are false.
	if (!(ticks > -9.2e18 && ticks < 9.2e18))
		return 0;
	return genicam_setvalue_integer("AcquisitionLineInterval", (int64_t)ticks);
}

int viewgenicam::get_support_internallineinterval(double &min, double &max, double &step)
{
	alignas(8) GICAttrInteger attr;
	memset(&attr, 0, sizeof(attr));
	double ratio = 0;
	if (!get_ratio("AcquisitionLineIntervalMult", "AcquisitionLineIntervalDiv", ratio) ||
	    !genicam_getattr_integer("AcquisitionLineInterval", &attr))
		return 0;
	step = ratio;
	min = (double)attr.minimum * ratio;
	max = (double)attr.maximum * ratio;
	return 1;
}

int viewgenicam::get_internallinerate(double &hz)
{
	double s = 0;
	// An interval of 0 has no rate, so it fails here instead of dividing by zero.
	if (!get_internallineinterval(s) || s == 0)
		return 0;
	hz = 1 / s;
	return 1;
}

int viewgenicam::set_internallinerate(double hz)
{
	// Checked before the mode switch, so a rate of 0 changes nothing on the camera.
	if (hz == 0)
		return 0;
	if (syncs_exposure(prop(ZELO_IDPROP_INTERNALLINERATECONTROL))) {
		if (!genicam_setvalue_enumeration("ExposureMode", "Off") ||
		    !genicam_setvalue_boolean("AcquisitionLineRateEnable", true))
			return 0;
	}
	return set_internallineinterval(1 / hz);
}

int viewgenicam::get_support_internallinerate(double &min, double &max, double &step)
{
	double imin = 0, imax = 0, istep = 0;
	// All three divisors used below must be positive, including the second longest interval, imax
	// - istep.
	if (!get_support_internallineinterval(imin, imax, istep) || imin <= 0 || imax <= 0 || imax - istep <= 0)
		return 0;
	min = 1 / imax;
	max = 1 / imin;
	// Rates are not evenly spaced, so the step is the gap at the slow end, where it is smallest.
	// Intervals 0.25 to 1 in steps of 0.25 give rates 1 to 4 and a step of 1 / 0.75 - 1, about
	// 0.33.
	step = 1 / (imax - istep) - 1 / imax;
	return 1;
}

/*
 * Frame interval of a line bundle.
 */

int viewgenicam::get_internalframeinterval(double &s)
{
	double height = 0, interval = 0;
	if (!is_sensormode_line() || !read_property(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, height) ||
	    !get_internallineinterval(interval))
		return 0;
	// Both factors start at 1, and the result of get_binning is not tested. Only the vertical one
	// enters the product: 100 lines of 0.5 s with vbin 2 give 100 s.
	int hbin = 1, vbin = 1;
	get_binning(hbin, vbin);
	s = (double)(int)height * interval * vbin;
	return 1;
}

int viewgenicam::get_support_internalframeinterval(double &min, double &max, double &step)
{
	zelo_property *bundle = prop(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
	double imin = 0, imax = 0, istep = 0;
	if (!is_sensormode_line() || bundle == nullptr || !(bundle->get_attribute() & ZPROP_ATTR_READABLE) ||
	    !get_support_internallineinterval(imin, imax, istep))
		return 0;
	// Lowest height times shortest interval, and greatest height times longest: heights 1 to 4
	// with intervals 0.5 to 2 give 0.5 to 8.
	min = bundle->get_valuemin() * imin;
	max = bundle->get_valuemax() * imax;
	step = istep;
	return 1;
}

int viewgenicam::get_accessflag_internallineinterval(bool &available, bool &writable)
{
	GICAttrHead attr;
	memset(&attr, 0, sizeof(attr));
	if (!genicam_getattr("AcquisitionLineInterval", &attr))
		return 0;
	// A write-only feature counts as available too. Other access values give false for both flags,
	// yet the call succeeds.
	available = attr.access == GICACCESS_WRITEONLY || attr.access == GICACCESS_READONLY ||
		    attr.access == GICACCESS_READWRITE;
	writable = attr.access == GICACCESS_WRITEONLY || attr.access == GICACCESS_READWRITE;
	return 1;
}

int viewgenicam::get_accessflag_internallinerate(bool &available, bool &writable)
{
	// The rate is stored on the camera as the line interval, so it shares that feature's access.
	return get_accessflag_internallineinterval(available, writable);
}

int viewgenicam::get_accessflag_internalframeinterval(bool &available, bool &writable)
{
	if (!is_sensormode_line())
		return 0;
	return get_accessflag_internallineinterval(available, writable);
}

/*
 * Line-rate control.
 */

int viewgenicam::get_internallineratecontrol(int &mode)
{
	bool enabled = false;
	char name[64];
	memset(name, 0, sizeof(name));
	int64_t index = 0;
	if (!genicam_getvalue_boolean("AcquisitionLineRateEnable", enabled) ||
	    !genicam_getvalue_enumeration("ExposureMode", index, name, (int)sizeof(name)))
		return 0;
	// Both states that the synchronised control switches between read as 1: "Timed" with the rate
	// disabled, and "Off" with it enabled. Only "Timed" with the rate enabled reads as 2, and an
	// unlisted mode name fails.
	const bool timed = strcmp(name, "Timed") == 0;
	if (!timed && strcmp(name, "Off") != 0 && strcmp(name, "TriggerControlled") != 0)
		return 0;
	mode = enabled && timed ? 2 : 1;
	return 1;
}

int viewgenicam::set_internallineratecontrol(int mode)
{
	if (mode != 1 && mode != 2)
		return 0;
	// Both modes use "Timed" and differ only in the rate enable, matching what
	// get_internallineratecontrol tells apart.
	if (!genicam_setvalue_enumeration("ExposureMode", "Timed"))
		return 0;
	return genicam_setvalue_boolean("AcquisitionLineRateEnable", mode == 2);
}

int viewgenicam::get_support_internallineratecontrol(array_long &set)
{
	GICAttrBoolean flag;
	memset(&flag, 0, sizeof(flag));
	alignas(8) GICAttrEnumeration mode;
	memset(&mode, 0, sizeof(mode));
	// The attributes serve only as proof that both features exist; their contents are not used.
	if (!genicam_getattr_boolean("AcquisitionLineRateEnable", &flag) ||
	    !genicam_getattr_enumeration("ExposureMode", &mode))
		return 0;
	set.append(1);
	set.append(2);
	return 1;
}

/*
 * Gain and temperature.
 */

int viewgenicam::get_contrastgain(double &g)
{
	float v = 0;
	double step = 0;
	if (!genicam_getvalue_float("Gain", v) || !get_ratio("GainMult", "GainDiv", step))
		return 0;
	// Takes off the noise of the float: 2.3f is slightly below 2.3, and with a step of 0.1 the
	// quotient of nearly 23 rounds to 23 steps.
	g = round_to_step(v, step);
	return 1;
}

int viewgenicam::set_contrastgain(double g)
{
	return genicam_setvalue_float("Gain", (float)g);
}

int viewgenicam::get_support_contrastgain(double &min, double &max, double &step)
{
	alignas(8) GICAttrFloat attr;
	memset(&attr, 0, sizeof(attr));
	double ratio = 0;
	// The range needs the ratio as well, so without a usable multiplier and divisor no limits are
	// reported.
	if (!genicam_getattr_float("Gain", &attr) || !get_ratio("GainMult", "GainDiv", ratio))
		return 0;
	min = attr.minimum;
	max = attr.maximum;
	step = ratio;
	return 1;
}

int viewgenicam::get_sensortemperature(double &t)
{
	float v = 0;
	double step = 0;
	if (!genicam_getvalue_float("DeviceTemperature", v) ||
	    !get_ratio("DeviceTemperatureMult", "DeviceTemperatureDiv", step))
		return 0;
	// Values below zero round symmetrically: -2.25 with a step of 0.5 becomes -2.5.
	t = round_to_step(v, step);
	return 1;
}

int viewgenicam::get_support_sensortemperature(double &min, double &max, double &step)
{
	alignas(8) GICAttrFloat attr;
	memset(&attr, 0, sizeof(attr));
	double ratio = 0;
	if (!genicam_getattr_float("DeviceTemperature", &attr) ||
	    !get_ratio("DeviceTemperatureMult", "DeviceTemperatureDiv", ratio))
		return 0;
	min = attr.minimum;
	max = attr.maximum;
	step = ratio;
	return 1;
}
