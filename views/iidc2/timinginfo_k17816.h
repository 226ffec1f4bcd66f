// Sensor timing of the K17816 and K30910-52U-50 models (generic IIDC2 view,
// model kinds 1 and 5): two line clocks by readout speed at a 266 MHz base
// clock, and the invalid exposure period of each trigger scheme.
#pragma once

#include <stdint.h>

#include "iidc2timinginfo.h"

class timinginfo_k17816 : public iidc2timinginfo
{
public:
	double get_clipped_minimumexposure(const zelo_property *const *props) const override;
	double get_invalidexposureperiod(const zelo_property *const *props, double t, int n) const override;
	double get_linereadouttime(const zelo_property *const *props) const override;
	double get_baseclock() const override;

	// The slow line clocks apply: READOUT SPEED offers more than 1 and is at 1.
	bool is_slowreadout(const zelo_property *const *props) const;

	uint32_t fastlineclocks = 2592;
	uint32_t slowlineclocks = 8640;
	double baseclock = 266000000.0;
	double fastclippedexposure = 0.0010036691729323308; // 103 fast lines
	double slowclippedexposure = 0.0030207518796992482; // 93 slow lines
	double threshold = 0.1;
	uint32_t fixedlines = 10;
	uint32_t standardblanklines = 5;
	uint32_t minimumblankextralines = 2;
	uint32_t globalresetlines = 10;
};
