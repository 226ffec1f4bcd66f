/*
 * _timinginfo_k57813_01: the line counts of its readout and invalid period.
 */
#include "_timinginfo_k57813_01.h"

// Adds three line counts into one readout length and derives the readout and the shortest exposure
// from it. The region, speed and trigger settings change none of the results.
_timinginfo_k57813_01::_timinginfo_k57813_01()
	: lineclocks(0), pixelclock(0), width(0), height(0), lines_p(0), lines_q(0), lines_r(0), invalid_lines(0)
{
}

_timinginfo_k57813_01::~_timinginfo_k57813_01() = default;

double _timinginfo_k57813_01::get_horizontalstep(double) const
{
	return seconds(lineclocks, pixelclock);
}

double _timinginfo_k57813_01::get_clipped_minimum_exposuretime(double) const
{
	// The minimum is 8 lines shorter than the readout plus 201 clocks: 100 lines of 1000 clocks
	// give 92 x 1000 + 201 = 92201 clocks.
	double lines = (double)lines_p + lines_q + lines_r - 8;
	return seconds(lines * lineclocks + 201, pixelclock);
}

double _timinginfo_k57813_01::get_minimumexposuretime_level(double) const
{
	return 0;
}

double _timinginfo_k57813_01::get_sensor_readout(const IIDCUSB_PROPERTY &, int, int, int, int) const
{
	return ((double)lines_p + lines_q + lines_r) * get_horizontalstep(0);
}

double _timinginfo_k57813_01::get_invalidexposureperiod(const IIDCUSB_PROPERTY &, double) const
{
	return invalid_lines * get_horizontalstep(0);
}

int _timinginfo_k57813_01::get_invalidexposureperiod_range(const IIDCUSB_PROPERTY &p, double &min, double &max, double &step) const
{
	// The period is a constant, so the range is a single point with step 0.
	min = max = get_invalidexposureperiod(p, 0);
	step = 0;
	return 1;
}
