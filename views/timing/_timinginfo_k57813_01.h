/*
 * USB IIDC timing of the K57813-01: a readout of three line counts, an
 * invalid period of a fixed number of lines.
 */
#pragma once

#include <stdint.h>

#include "_timinginfo.h"

class _timinginfo_k57813_01 : public _timinginfo
{
public:
	_timinginfo_k57813_01();
	~_timinginfo_k57813_01() override;

	double get_horizontalstep(double speed) const override;
	double get_clipped_minimum_exposuretime(double speed) const override;
	double get_invalidexposureperiod(const IIDCUSB_PROPERTY &p, double exposure) const override;
	int get_invalidexposureperiod_range(const IIDCUSB_PROPERTY &p, double &min, double &max, double &step) const override;
	double get_sensor_readout(const IIDCUSB_PROPERTY &p, int hpos, int hsize, int voffset, int vsize) const override;
	double get_minimumexposuretime_level(double speed) const override;

	double lineclocks;
	double pixelclock;    // Hz
	double width, height; // sensor size, not read here
	int32_t lines_p, lines_q, lines_r;
	int32_t invalid_lines;
};
