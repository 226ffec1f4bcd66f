/*
 * timinginfo_freerun: the fixed times, each available only when above 0.
 */
#include "timinginfo_freerun.h"

// Answers from three fixed times and one table pointer, which stay 0 and null until they are set
// from outside. The getters write their output before testing it, so an unset time reaches the
// caller as 0 together with a return of 0. The exposure range is a single point with step 0.
timinginfo_freerun::timinginfo_freerun() : exposure(0), blanking(0), framereadout(0), table(nullptr)
{
}

int timinginfo_freerun::get_exposuretime(const TAVO_COMMAND &, double &t) const
{
	t = exposure;
	return exposure > 0 ? 1 : 0;
}

int timinginfo_freerun::get_defaultexposuretime(const TAVO_COMMAND &, double &t) const
{
	t = exposure;
	return exposure > 0 ? 1 : 0;
}

int timinginfo_freerun::get_blankingtime(const TAVO_COMMAND &, double &t) const
{
	t = blanking;
	return blanking > 0 ? 1 : 0;
}

int timinginfo_freerun::get_framereadouttime(const TAVO_COMMAND &, double &t) const
{
	t = framereadout;
	return framereadout > 0 ? 1 : 0;
}

int timinginfo_freerun::get_exposuretime_range(const TAVO_COMMAND &, double &min, double &max, double &step) const
{
	min = max = exposure;
	step = 0;
	return exposure > 0 ? 1 : 0;
}

int timinginfo_freerun::get_cyclictriggerperiod(const TAVO_COMMAND &, double &) const
{
	return 0;
}

const timingtable *timinginfo_freerun::get_timingtable(triggersource, const TAVO_COMMAND &, int) const
{
	return table;
}
