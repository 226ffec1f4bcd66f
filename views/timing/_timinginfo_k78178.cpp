/*
 * _timinginfo_k78178: the clock counts of the normal setting, or of the
 * alternative one when value 2 (for the level-trigger minimum: the speed)
 * is 1.
 */
#include "_timinginfo_k78178.h"

#include "timingmath.h"

// Picks one of two clock counts for each result and converts it to seconds at the pixel clock. Any
// selector other than 1 takes the normal count, so an unknown setting never fails. The counts
// start at zero and have to be set before use.
_timinginfo_k78178::_timinginfo_k78178()
	: lineclocks(0), pixelclock(0), width(0), height(0), readout_clocks(0), readout_clocks_alt(0), invalid_clocks(0),
	  invalid_clocks_alt(0), level_min_clocks(0), level_min_clocks_alt(0)
{
}

_timinginfo_k78178::~_timinginfo_k78178() = default;

double _timinginfo_k78178::get_horizontalstep(double) const
{
	return seconds(lineclocks, pixelclock);
}

double _timinginfo_k78178::get_clipped_minimum_exposuretime(double) const
{
	return 0;
}

// No property snapshot is passed here, so the caller has to hand in the selector through speed.
double _timinginfo_k78178::get_minimumexposuretime_level(double speed) const
{
	return seconds(timing_int32(speed) == 1 ? level_min_clocks_alt : level_min_clocks, pixelclock);
}

double _timinginfo_k78178::get_sensor_readout(const IIDCUSB_PROPERTY &p, int, int, int, int) const
{
	return seconds(timing_int32(p.value2) == 1 ? readout_clocks_alt : readout_clocks, pixelclock);
}

double _timinginfo_k78178::get_invalidexposureperiod(const IIDCUSB_PROPERTY &p, double) const
{
	// The trigger source is tested first: with an internal one the period is 0 in both settings.
	if (!external_source(p))
		return 0;
	return seconds(timing_int32(p.value2) == 1 ? invalid_clocks_alt : invalid_clocks, pixelclock);
}

int _timinginfo_k78178::get_invalidexposureperiod_range(const IIDCUSB_PROPERTY &p, double &min, double &max, double &step) const
{
	return range_up_to_period(p, min, max, step);
}
