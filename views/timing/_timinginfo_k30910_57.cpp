/*
 * _timinginfo_k30910_57: readout and invalid period in lines.
 */
#include "_timinginfo_k30910_57.h"

// Multiplies fixed line counts by the line time of get_horizontalstep, so neither the region nor
// the exposure changes a result. The counts start at zero and have to be set first.
_timinginfo_k30910_57::_timinginfo_k30910_57()
	: lineclocks(0), pixelclock(0), width(0), height(0), invalid_lines(0), reserved(0), readout_lines(0)
{
}

_timinginfo_k30910_57::~_timinginfo_k30910_57() = default;

double _timinginfo_k30910_57::get_horizontalstep(double) const
{
	return seconds(lineclocks, pixelclock);
}

double _timinginfo_k30910_57::get_clipped_minimum_exposuretime(double) const
{
	return 0;
}

double _timinginfo_k30910_57::get_minimumexposuretime_level(double) const
{
	return 0;
}

double _timinginfo_k30910_57::get_sensor_readout(const IIDCUSB_PROPERTY &, int, int, int, int) const
{
	return readout_lines * get_horizontalstep(0);
}

// The period exists only with an external source: 4 invalid lines then cost 4 line times, whatever
// the trigger kind or the exposure.
double _timinginfo_k30910_57::get_invalidexposureperiod(const IIDCUSB_PROPERTY &p, double) const
{
	return external_source(p) ? invalid_lines * get_horizontalstep(0) : 0;
}

int _timinginfo_k30910_57::get_invalidexposureperiod_range(const IIDCUSB_PROPERTY &p, double &min, double &max, double &step) const
{
	return range_up_to_period(p, min, max, step);
}
