/*
 * _timinginfo_k43896_52: the clock counts in seconds.
 */
#include "_timinginfo_k43896_52.h"

// Converts stored clock counts to seconds at the pixel clock. The line length enters only
// get_horizontalstep; readout, invalid period and level-trigger minimum are whole clock counts and
// do not follow it. All fields start at zero and must be set before use.
_timinginfo_k43896_52::_timinginfo_k43896_52()
	: lineclocks(0), pixelclock(0), width(0), height(0), readout_clocks(0), invalid_clocks(0), level_min_clocks(0)
{
}

_timinginfo_k43896_52::~_timinginfo_k43896_52() = default;

double _timinginfo_k43896_52::get_horizontalstep(double) const
{
	return seconds(lineclocks, pixelclock);
}

double _timinginfo_k43896_52::get_clipped_minimum_exposuretime(double) const
{
	return 0;
}

double _timinginfo_k43896_52::get_minimumexposuretime_level(double) const
{
	return seconds(level_min_clocks, pixelclock);
}

double _timinginfo_k43896_52::get_sensor_readout(const IIDCUSB_PROPERTY &, int, int, int, int) const
{
	return seconds(readout_clocks, pixelclock);
}

// Without an external source the period is 0, and the exposure plays no part.
double _timinginfo_k43896_52::get_invalidexposureperiod(const IIDCUSB_PROPERTY &p, double) const
{
	return external_source(p) ? seconds(invalid_clocks, pixelclock) : 0;
}

int _timinginfo_k43896_52::get_invalidexposureperiod_range(const IIDCUSB_PROPERTY &p, double &min, double &max, double &step) const
{
	return range_up_to_period(p, min, max, step);
}
