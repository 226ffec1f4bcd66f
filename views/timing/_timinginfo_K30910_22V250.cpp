/*
 * _timinginfo_K30910_22V250: the line time and minimum exposure by readout
 * speed (2 and above normal, below slow).
 */
#include "_timinginfo_K30910_22V250.h"

#include <math.h>

_timinginfo_K30910_22V250::_timinginfo_K30910_22V250() = default;

_timinginfo_K30910_22V250::~_timinginfo_K30910_22V250() = default;

double _timinginfo_K30910_22V250::get_horizontalstep(double speed) const
{
	if (fixed_linetime != 0)
		return fixed_linetime;
	return seconds(speed >= 2 ? lineclocks_normal : lineclocks_slow, pixelclock);
}

double _timinginfo_K30910_22V250::get_clipped_minimum_exposuretime(double speed) const
{
	if (speed >= 2)
		return trunc(clipped_min_exposure * 1e8) / 1e8; // to 10 ns
	return min_exposure_slow;
}
