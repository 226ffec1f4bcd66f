/*
 * TAVO2 models whose exposure range and default are the AET command's own,
 * optionally not below the frame readout time.
 */
#pragma once

#include "timinginfo_TAVO2.h"

class timinginfo_TAVO2BT : public timinginfo_TAVO2
{
public:
	timinginfo_TAVO2BT();

	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_cyclictriggerperiod(const TAVO_COMMAND &cmd, double &t) const override;

	int32_t minreadout; // the shortest exposure is the frame readout time
};
