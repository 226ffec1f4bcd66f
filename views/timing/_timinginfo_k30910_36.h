/*
 * USB IIDC timing of the K30910-36: readout of the region plus extra
 * lines, an invalid period of a line count per trigger kind.
 */
#pragma once

#include <stdint.h>

#include "_timinginfo.h"

class _timinginfo_k30910_36 : public _timinginfo
{
public:
	_timinginfo_k30910_36();
	~_timinginfo_k30910_36() override;

	double get_horizontalstep(double speed) const override;
	double get_clipped_minimum_exposuretime(double speed) const override;
	double get_invalidexposureperiod(const IIDCUSB_PROPERTY &p, double exposure) const override;
	int get_invalidexposureperiod_range(const IIDCUSB_PROPERTY &p, double &min, double &max, double &step) const override;
	double get_sensor_readout(const IIDCUSB_PROPERTY &p, int hpos, int hsize, int voffset, int vsize) const override;
	double get_minimumexposuretime_level(double speed) const override;

	double lineclocks;
	double pixelclock;        // Hz
	double width, height;     // sensor size, not read here
	int32_t invalid_lines_12; // trigger kinds 1 and 2
	int32_t invalid_lines_3;  // trigger kind 3
	int32_t extra_readout_lines;
	double min_exposure_offset; // s
};
