/*
 * Timing of the K43896-11 before firmware 0.21: a fixed frame time, the
 * exposure on the AET grid from its minimum.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K43896_11v021 : public timinginfo
{
public:
	timinginfo_K43896_11v021();
	~timinginfo_K43896_11v021() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const override;
};
