/*
 * The TAVO Kelto 2.8 formulas: lines of a horizontal clock count at
 * 74.25 MHz, 45 lines of overhead per frame, and the USB transfer of a
 * frame in 125 us packets rounded up to whole readouts.
 */
#include "iidctiming.h"

#include <math.h>

#include "timingmath.h"

int get_hclock(int type, int flag)
{
	if (flag != 0)
		return 1100;
	switch (type) {
	case 2:
	case 4:
		return 1666;
	case 1:
		return 1100;
	default:
		return 0;
	}
}

/* Whole microseconds of lines + 45 lines. */
static double readout_us(int type, int lines, int flag)
{
	return trunc(get_hclock(type, flag) / 74.25 * ((double)lines + 45));
}

double get_sensorreadouttime_tavokelto28(int type, int, int, int, int lines, int flag)
{
	return readout_us(type, lines, flag) / 1000000;
}

double get_defaultexposuretime_tavokelto28(int type, int, int, int, int lines, int flag)
{
	// A readout too short for the 8.68 us margin (none at all for an unknown type) leaves no exposure.
	double us = trunc(readout_us(type, lines, flag) - 8.68);
	return us > 0 ? us / 1000000 : 0;
}

double get_triggerblanking_tavokelto28(int type, int flag)
{
	if (flag != 0)
		return 0;
	return trunc(get_hclock(type, flag) / 74.25 * 45) / 1000000;
}

double get_transfertime_tavokelto28(int type, int binning, int, int width, int, int lines, int wide, int flag)
{
	int g, p;
	switch (type) {
	case 1:
		g = 8;
		p = 8192;
		break;
	case 2:
		g = 16;
		p = 8192;
		break;
	case 4:
		g = 12;
		p = 8160;
		break;
	default:
		return 0;
	}
	double r = get_sensorreadouttime_tavokelto28(type, 0, 0, 0, lines, flag);
	// No binning or no readout gives no transfer to count in readouts.
	if (binning <= 0 || !(r > 0))
		return 0;
	double bits = (double)(width / binning) * (double)(lines / binning) * g;
	int32_t n = timing_ceil32(bits / ((wide ? 16 : 8) * (double)p));
	double readouts = timing_ceil32(((double)n + 4) * 0.000125 / r);
	return readouts * r - 0.0005;
}
