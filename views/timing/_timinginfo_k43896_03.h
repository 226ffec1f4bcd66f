/*
 * USB IIDC timing of the K43896-03 InGaAs camera: readout, invalid period and
 * level-trigger minimum as clock counts, each in a normal and an
 * alternative setting.
 */
#pragma once

#include <stdint.h>

#include "_timinginfo.h"

class _timinginfo_k43896_03 : public _timinginfo
{
public:
	_timinginfo_k43896_03();
	~_timinginfo_k43896_03() override;

	double get_horizontalstep(double speed) const override;
	double get_clipped_minimum_exposuretime(double speed) const override;
	double get_invalidexposureperiod(const IIDCUSB_PROPERTY &p, double exposure) const override;
	int get_invalidexposureperiod_range(const IIDCUSB_PROPERTY &p, double &min, double &max, double &step) const override;
	double get_sensor_readout(const IIDCUSB_PROPERTY &p, int hpos, int hsize, int voffset, int vsize) const override;
	double get_minimumexposuretime_level(double speed) const override;

	double lineclocks;
	double pixelclock;    // Hz
	double width, height; // sensor size, not read here
	int32_t readout_clocks, readout_clocks_alt;
	int32_t invalid_clocks, invalid_clocks_alt;
	int32_t level_min_clocks, level_min_clocks_alt;
};
