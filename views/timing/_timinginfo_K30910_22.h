/*
 * USB IIDC timing of the K30910-22 split-readout sensor: lines of a fixed
 * clock count read from the centre line 1024 both ways; the invalid period
 * by trigger kind, or around the global exposure.
 */
#pragma once

#include <stdint.h>

#include "_timinginfo.h"

class _timinginfo_K30910_22 : public _timinginfo
{
public:
	_timinginfo_K30910_22();
	~_timinginfo_K30910_22() override;

	double get_horizontalstep(double speed) const override;
	double get_clipped_minimum_exposuretime(double speed) const override;
	double get_invalidexposureperiod(const IIDCUSB_PROPERTY &p, double exposure) const override;
	int get_invalidexposureperiod_range(const IIDCUSB_PROPERTY &p, double &min, double &max, double &step) const override;
	double get_sensor_readout(const IIDCUSB_PROPERTY &p, int hpos, int hsize, int voffset, int vsize) const override;
	double get_minimumexposuretime_level(double speed) const override;

	double fixed_linetime;        // s, read by the V250 variant only
	double pixelclock;            // Hz
	double width, height;         // sensor size, not read here
	double invalid_offset;        // s
	int32_t invalid_lines_a;      // edge/level trigger
	int32_t invalid_lines_b;      // trigger kind 3, and the global exposure
	int32_t invalid_lines_c;      // edge/level trigger with value 7 = 5
	double lineclocks_normal;
	double lineclocks_slow;       // V250
	double clipped_min_exposure;  // s
	double min_exposure_slow;     // s, V250

protected:
	/* The invalid period of the trigger kinds (no global exposure). */
	double kind_period(const IIDCUSB_PROPERTY &p, double step) const;
	static bool global_exposure(const IIDCUSB_PROPERTY &p);
};
