/*
 * USB IIDC timing of the K30910-57: a fixed readout line count and a fixed
 * invalid period with an external trigger source.
 */
#pragma once

#include <stdint.h>

#include "_timinginfo.h"

class _timinginfo_k30910_57 : public _timinginfo
{
public:
	_timinginfo_k30910_57();
	~_timinginfo_k30910_57() override;

	double get_horizontalstep(double speed) const override;
	double get_clipped_minimum_exposuretime(double speed) const override;
	double get_invalidexposureperiod(const IIDCUSB_PROPERTY &p, double exposure) const override;
	int get_invalidexposureperiod_range(const IIDCUSB_PROPERTY &p, double &min, double &max, double &step) const override;
	double get_sensor_readout(const IIDCUSB_PROPERTY &p, int hpos, int hsize, int voffset, int vsize) const override;
	double get_minimumexposuretime_level(double speed) const override;

	double lineclocks;
	double pixelclock;    // Hz
	double width, height; // sensor size, not read here
	int32_t invalid_lines;
	int32_t reserved;     // kept by the view, read by nothing here
	int32_t readout_lines;
};
