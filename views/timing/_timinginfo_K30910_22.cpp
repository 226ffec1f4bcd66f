/*
 * _timinginfo_K30910_22: line time, readout from the centre line, minimum
 * exposures and the invalid period.
 */
#include "_timinginfo_K30910_22.h"

// Until the owner fills in pixelclock, seconds() returns 0, so every time counted in lines is 0
// too.
_timinginfo_K30910_22::_timinginfo_K30910_22()
	: fixed_linetime(0), pixelclock(0), width(0), height(0), invalid_offset(0), invalid_lines_a(0), invalid_lines_b(0),
	  invalid_lines_c(0), lineclocks_normal(0), lineclocks_slow(0), clipped_min_exposure(0), min_exposure_slow(0)
{
}

_timinginfo_K30910_22::~_timinginfo_K30910_22() = default;

double _timinginfo_K30910_22::get_horizontalstep(double) const
{
	return seconds(lineclocks_normal, pixelclock);
}

double _timinginfo_K30910_22::get_clipped_minimum_exposuretime(double) const
{
	return clipped_min_exposure;
}

double _timinginfo_K30910_22::get_minimumexposuretime_level(double speed) const
{
	// Both calls are virtual, so a subclass that varies them by speed gets its own values here.
	return get_clipped_minimum_exposuretime(speed) + 5 * get_horizontalstep(speed);
}

double _timinginfo_K30910_22::get_sensor_readout(const IIDCUSB_PROPERTY &p, int, int, int voffset, int vsize) const
{
	double step = get_horizontalstep(p.value3);
	// Here the lines count one after another, without the split at 1024.
	if (p.value1 == 14)
		return vsize * step;
	// The two halves are read from line 1024 outwards at once: the longer one counts.
	int64_t top = voffset, bottom = (int64_t)voffset + vsize;
	// Offset 900 with 300 lines ends at 1200: 124 lines lie below 1024 and 176 from it up, so the
	// readout takes 176 steps.
	int64_t lower = (bottom < 1024 ? bottom : 1024) - top;
	int64_t upper = bottom - (top > 1024 ? top : 1024);
	// A window wholly on one side makes the other count negative, which means no lines there.
	if (lower < 0)
		lower = 0;
	if (upper < 0)
		upper = 0;
	return (double)(lower > upper ? lower : upper) * step;
}

bool _timinginfo_K30910_22::global_exposure(const IIDCUSB_PROPERTY &p)
{
	return p.value4 == 1 || p.value5 == 6 || p.value5 == 8;
}

double _timinginfo_K30910_22::kind_period(const IIDCUSB_PROPERTY &p, double step) const
{
	switch (triggerkind(p)) {
	case 1:
	case 2:
		return (p.value7 == 5 ? invalid_lines_c : invalid_lines_a) * step;
	case 3:
		return invalid_lines_b * step;
	default:
		return 0;
	}
}

double _timinginfo_K30910_22::get_invalidexposureperiod(const IIDCUSB_PROPERTY &p, double exposure) const
{
	double step = get_horizontalstep(p.value3);
	// Without global exposure the period depends on the trigger kind alone and the exposure is
	// ignored.
	if (!global_exposure(p))
		return kind_period(p, step);
	double b = p.value8;
	// Testing this first keeps b - exposure below positive. With b 0.010, an exposure of 0.015
	// gives 0.005.
	if (exposure >= b)
		return exposure - b;
	if (b < invalid_offset)
		return b - exposure;
	return (invalid_lines_b - 1) * step + invalid_offset;
}

int _timinginfo_K30910_22::get_invalidexposureperiod_range(const IIDCUSB_PROPERTY &p, double &min, double &max, double &step) const
{
	double line = get_horizontalstep(p.value3);
	min = 0;
	// This is the same constant that get_invalidexposureperiod falls back to, so change both
	// together.
	max = global_exposure(p) ? (invalid_lines_b - 1) * line + invalid_offset : kind_period(p, line);
	step = line;
	return 1;
}
