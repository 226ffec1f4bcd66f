/*
 * _timinginfo_k30910_36: readout, level-trigger minimum and the invalid
 * period by trigger kind.
 */
#include "_timinginfo_k30910_36.h"

// Builds its times from one line time: get_horizontalstep gives it, and the readout, the
// level-trigger minimum and the invalid period add to it or multiply it. The constructor zeroes
// every number, so they must be set before a result means anything.
_timinginfo_k30910_36::_timinginfo_k30910_36()
	: lineclocks(0), pixelclock(0), width(0), height(0), invalid_lines_12(0), invalid_lines_3(0), extra_readout_lines(0),
	  min_exposure_offset(0)
{
}

_timinginfo_k30910_36::~_timinginfo_k30910_36() = default;

double _timinginfo_k30910_36::get_horizontalstep(double) const
{
	return seconds(lineclocks, pixelclock);
}

double _timinginfo_k30910_36::get_clipped_minimum_exposuretime(double) const
{
	return 0;
}

double _timinginfo_k30910_36::get_minimumexposuretime_level(double speed) const
{
	return get_horizontalstep(speed) + min_exposure_offset;
}

double _timinginfo_k30910_36::get_sensor_readout(const IIDCUSB_PROPERTY &, int, int, int, int vsize) const
{
	// Only the region height counts: 2048 rows with 10 extra lines take 2058 line times, summed as
	// double so that no int can overflow.
	return ((double)vsize + extra_readout_lines) * get_horizontalstep(0);
}

double _timinginfo_k30910_36::get_invalidexposureperiod(const IIDCUSB_PROPERTY &p, double) const
{
	if (!external_source(p))
		return 0;
	// Kinds outside 1 to 3 have no invalid period even with an external source.
	switch (triggerkind(p)) {
	case 1:
	case 2:
		return invalid_lines_12 * get_horizontalstep(0);
	case 3:
		return invalid_lines_3 * get_horizontalstep(0);
	default:
		return 0;
	}
}

int _timinginfo_k30910_36::get_invalidexposureperiod_range(const IIDCUSB_PROPERTY &p, double &min, double &max, double &step) const
{
	return range_up_to_period(p, min, max, step);
}
