/*
 * The test model: a given exposure range; readout and default are its minimum.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_fake : public timinginfo
{
public:
	timinginfo_fake(double min, double max, double step);

	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;

	double exposure_min;
	double exposure_max;
	double exposure_step;
};
