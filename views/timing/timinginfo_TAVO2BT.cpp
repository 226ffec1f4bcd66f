/*
 * timinginfo_TAVO2BT: range and default from the AET command.
 */
#include "timinginfo_TAVO2BT.h"

#include "TAVOCMD.h"

timinginfo_TAVO2BT::timinginfo_TAVO2BT() : minreadout(0)
{
}

int timinginfo_TAVO2BT::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	if (!cmd.AET.get_support_range(min, max, step))
		return 0;
	// With minreadout set, the frame readout time is a floor: a command minimum of 0.01 s and a
	// readout of 0.03 s give 0.03 s. The maximum and step stay as the command gave them.
	if (minreadout) {
		double r = 0;
		if (!get_framereadouttime(cmd, r))
			return 0;
		if (min < r)
			min = r;
	}
	return 1;
}

int timinginfo_TAVO2BT::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = cmd.AET.get_valuedefault();
	return 1;
}

int timinginfo_TAVO2BT::get_cyclictriggerperiod(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}
