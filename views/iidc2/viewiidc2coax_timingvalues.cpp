// The timing figures of the CoaXPress IIDC2 view and the queries that round
// exposure and line timing onto the camera's grid. The early K50050
// firmware (type 123) lacks the base clock, readout time and exposure delay
// registers: they follow from its exposure divisor and its line interval.
// The light-sheet types 123 to 125 count the frame interval from the
// exposure, the readout and the pre-HSYNC delay lines.
#include "viewiidc2coax.h"

#include <math.h>

#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

namespace {

enum : int {
	TYPE_K50050_EARLY = 123,
	TYPE_K50050_22 = 124,
	TYPE_K50050_60_50P = 125,
};

constexpr int OPTION_NEAREST = (int)0x80000000;
constexpr int OPTION_SINGLE = (int)0x81000000;

} // namespace

/*
 * The grid: v(k) = min + k x step, k = 0..n.
 */

int coax_gridquery(double &value, int option, const COAXGRID &grid)
{
	const double min = grid.min, max = grid.max, step = grid.step;
	// A camera step of 0 makes a grid of one point.
	long long n = 0;
	if (step > 0 && max > min) {
		const double count = floor((max - min) / step + 0.5);
		n = count < 1e15 ? (long long)count : 0;
	}
	auto at = [&](long long k) { return min + (double)k * step; };
	const bool rate = grid.ratemode != 0;
	const double v = value;
	long long k;

	if (option == OPTION_SINGLE) {
		const float fv = (float)v;
		if (fv <= (float)min) {
			k = 0;
		} else if (fv >= (float)max || n == 0) {
			k = n;
		} else {
			k = (long long)ceil((v - min) / step);
			if (k > n)
				k = n;
			// The search settles where single precision says so.
			while (k > 0 && fv <= (float)at(k - 1))
				k--;
			while (k < n && fv > (float)at(k))
				k++;
			if (rate && grid.raterounding && k > 0)
				k--;
		}
		value = at(k);
		return 1;
	}

	const double tolerance = grid.tolerance ? step / 1000 : 0;
	if (!(v > min)) {
		k = 0;
	} else if (v >= max || n == 0) {
		k = n;
	} else {
		k = (long long)ceil((v - tolerance - min) / step);
		if (k < 0)
			k = 0;
		if (k > n)
			k = n;
		while (k > 0 && v - tolerance <= at(k - 1))
			k--;
		while (k < n && v - tolerance > at(k))
			k++;
		if (rate && grid.raterounding && k > 0 && at(k) - v > tolerance)
			k--;
	}

	if (option == 0) {
		value = at(k);
		return 1;
	}
	if (option == OPTION_NEAREST) {
		long long low = n > 0 && step > 0 ? (long long)floor((v - min) / step) : 0;
		if (low < 0)
			low = 0;
		if (low > n)
			low = n;
		const long long high = low < n ? low + 1 : n;
		auto distance = [&](double g) {
			if (!rate)
				return fabs(g - v);
			return g > 0 && v > 0 ? fabs(1 / g - 1 / v) : HUGE_VAL;
		};
		// The lower one on a tie.
		value = distance(at(low)) <= distance(at(high)) ? at(low) : at(high);
		return 1;
	}
	const unsigned int top = (unsigned int)option >> 24;
	long long to;
	if (top != 0)
		to = rate ? k - (long long)top : k + (long long)top;
	else
		to = k - 1;
	if (to < 0 || to > n)
		return ZELOERR_OUTOFRANGE;
	value = at(to);
	return 1;
}

int viewiidc2coax::_on_query_propertyvalue_internallineinterval(double &value, int option, int ratemode)
{
	COAXGRID grid;
	double def = 0;
	if (m_iidc2 == nullptr || !m_iidc2->getsupportlineinterval(grid.min, grid.max, grid.step, def))
		return ZELOERR_NOTSUPPORT;
	grid.tolerance = 1;
	grid.ratemode = ratemode;
	grid.raterounding = (m_timingflags & COAXTIMING_RATEROUNDING) ? 1 : 0;
	return coax_gridquery(value, option, grid);
}

int viewiidc2coax::on_query_propertyvalue_exposuretime(double &value, int option)
{
	if (is_sensormode_line() || is_sensormode_tdi()) {
		const double height = m_sensor_height > 0 ? m_sensor_height : 1;
		double line = value / height;
		const int r = _on_query_propertyvalue_internallineinterval(line, option, 0);
		if (r >= 0)
			value = line * height;
		return r;
	}
	COAXGRID grid;
	double def = 0;
	if (m_iidc2 == nullptr || !m_iidc2->getsupportexpousretime(grid.min, grid.max, grid.step, def))
		return ZELOERR_NOTSUPPORT;
	return coax_gridquery(value, option, grid);
}

int viewiidc2coax::on_query_propertyvalue_internallinerate(double &value, int option)
{
	if (!(value > 0))
		return ZELOERR_OUTOFRANGE;
	double line = 1 / value;
	const int r = _on_query_propertyvalue_internallineinterval(line, option, 1);
	if (r < 0)
		return r;
	if (!(line > 0))
		return ZELOERR_OUTOFRANGE;
	value = 1 / line;
	return r;
}

int viewiidc2coax::on_query_propertyvalue_internallinespeed(double &value, int option)
{
	const double pixel = value_of(ZELO_IDPROP_IMAGEDETECTORPIXELHEIGHT) * 1e-6;
	if (!(value > 0) || !(pixel > 0))
		return ZELOERR_OUTOFRANGE;
	double line = pixel / value;
	const int r = _on_query_propertyvalue_internallineinterval(line, option, 1);
	if (r < 0)
		return r;
	if (!(line > 0))
		return ZELOERR_OUTOFRANGE;
	value = pixel / line;
	return r;
}

/*
 * Timing figures: 1 with the figure, 0 when it is unknown.
 */

int viewiidc2coax::get_baseclock(double &clock)
{
	if (viewiidc2base::get_baseclock(clock))
		return 1;
	unsigned int divisor = 0;
	if (get_cameratype() == TYPE_K50050_EARLY && m_iidc2 != nullptr && m_iidc2->getexposuretime_valuediv(divisor) &&
	    divisor > 0) {
		clock = divisor;
		return 1;
	}
	return 0;
}

int viewiidc2coax::get_sensor_readouttime(double &seconds)
{
	if (viewiidc2base::get_sensor_readouttime(seconds))
		return 1;
	if (get_cameratype() != TYPE_K50050_EARLY)
		return 0;
	int hpos = 0, vpos = 0, hsize = 0, vsize = 0, hbin = 1, vbin = 1;
	double line = 0;
	if (property2subarrayparam(hpos, vpos, hsize, vsize) < 0 || get_binning(hbin, vbin) < 0 ||
	    !get_frame_lineinterval(line))
		return 0;
	// Four rows read at once, two lines to start.
	seconds = (double)((long long)vsize * vbin / 4 + 2) * line;
	return 1;
}

int viewiidc2coax::get_exposuredelay(double &value)
{
	if (viewiidc2base::get_exposuredelay(value))
		return 1;
	double line = 0;
	if (get_cameratype() != TYPE_K50050_EARLY || !get_frame_lineinterval(line))
		return 0;
	value = 2 * line;
	return 1;
}

int viewiidc2coax::get_frameinterval(double &seconds)
{
	if (!is_sensormode_line() && !is_sensormode_tdi())
		return viewiidc2base::get_frameinterval(seconds);
	// A frame of the line modes is a bundle of lines.
	zelo_property *bundle = prop(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
	double line = 0;
	if (!readable(bundle) || !get_lineinterval(line))
		return 0;
	seconds = bundle->get_value(0) * line;
	return 1;
}

int viewiidc2coax::get_frameinterval_range(double &min, double &max, double &step)
{
	const int type = get_cameratype();
	if (type < TYPE_K50050_EARLY || type > TYPE_K50050_60_50P || m_iidc2 == nullptr)
		return viewiidc2base::get_frameinterval_range(min, max, step);
	const bool set = writable(prop(ZELO_IDPROP_INTERNALFRAMERATE)) || writable(prop(ZELO_IDPROP_INTERNALFRAMEINTERVAL));
	if (!set) {
		if (type == TYPE_K50050_EARLY)
			return viewiidc2base::get_frameinterval_range(min, max, step);
		double def = 0;
		return m_iidc2->getsupportframeinterval(min, max, step, def) ? 1 : 0;
	}
	zelo_property *exposure = prop(ZELO_IDPROP_EXPOSURETIME);
	double e = readable(exposure) ? exposure->get_value(0) : 0;
	double offset = 0;
	if (type != TYPE_K50050_EARLY && m_iidc2->getexposuretimeoffset(offset))
		e -= offset;
	double readout = 0, line = 0;
	get_sensor_readouttime(readout);
	get_frame_lineinterval(line);
	double dmin = 0, dmax = 0, dstep = 0, ddef = 0;
	if (!m_iidc2->getsupportoutputprehsync_delaynumber(dmin, dmax, dstep, ddef))
		dmin = dmax = 0;
	// The later firmware adds a line before the delay lines.
	const int lines = type == TYPE_K50050_EARLY ? 1 : 2;
	min = (dmin + lines) * line + e + readout;
	max = (dmax + lines) * line + e + readout;
	step = exposure != nullptr ? exposure->get_valuestep() : 0;
	double actual = 0;
	if (get_acutalframereadouttime(actual) && actual > min)
		min = actual;
	return 1;
}
