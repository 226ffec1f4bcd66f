/*
 * timinginfo_fake: answers from its three constants.
 */
#include "timinginfo_fake.h"

// Stores the three values without checking them and hands them back whatever the command set
// holds, so each getter here returns 1 and the blanking time is fixed at 0.
timinginfo_fake::timinginfo_fake(double min, double max, double step)
	: exposure_min(min), exposure_max(max), exposure_step(step)
{
}

int timinginfo_fake::get_exposuretime_range(const TAVO_COMMAND &, double &min, double &max, double &step) const
{
	min = exposure_min;
	max = exposure_max;
	step = exposure_step;
	return 1;
}

int timinginfo_fake::get_framereadouttime(const TAVO_COMMAND &, double &t) const
{
	t = exposure_min;
	return 1;
}

int timinginfo_fake::get_defaultexposuretime(const TAVO_COMMAND &, double &t) const
{
	t = exposure_min;
	return 1;
}

int timinginfo_fake::get_blankingtime(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}
