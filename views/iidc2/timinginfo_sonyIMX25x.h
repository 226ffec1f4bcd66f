// Sensor timing of the Sony sCMOS models of the generic IIDC2 view (model
// kinds 2, 4 and 6): one line clock count per model at a 74.25 MHz base
// clock.
#pragma once

#include <stdint.h>

#include "iidc2timinginfo.h"

class timinginfo_sonyIMX25x : public iidc2timinginfo
{
public:
	explicit timinginfo_sonyIMX25x(uint32_t clocks) : lineclocks(clocks) {}

	double get_clipped_minimumexposure(const zelo_property *const *props) const override;
	double get_invalidexposureperiod(const zelo_property *const *props, double t, int n) const override;
	double get_linereadouttime(const zelo_property *const *props) const override;
	double get_baseclock() const override;

	uint32_t lineclocks;
	double baseclock = 74250000.0;
	uint32_t internalextralines = 4;
	uint32_t edgelevellines = 3;
	uint32_t syncreadoutlines = 14;
};
