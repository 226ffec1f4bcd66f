/*
 * timinginfo_standardline: line and frame times from HLN and the blanking.
 */
#include "timinginfo_standardline.h"

#include "TAVOCMD.h"

// Turns clock counts into seconds for a line camera. Each getter returns 0 and leaves its outputs
// untouched unless the clock is above zero; the frame getter inherits that check from the line
// getter. The blanking adds nothing until lineblanking is set.
timinginfo_standardline::timinginfo_standardline() : lineblanking(0)
{
}

int timinginfo_standardline::get_blankingtime(const TAVO_COMMAND &cmd, double &t) const
{
	if (!(cmd.baseclock > 0))
		return 0;
	t = lineblanking / cmd.baseclock;
	return 1;
}

int timinginfo_standardline::get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	if (!(cmd.baseclock > 0))
		return 0;
	t = ((double)cmd.HLN.get_value() + lineblanking) / cmd.baseclock;
	return 1;
}

int timinginfo_standardline::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	double line = 0;
	if (!get_linereadouttime(cmd, line))
		return 0;
	// HLN 1000 with blanking 24 at 1 MHz is a 1.024 ms line, so 100 lines take 0.1024 s.
	t = line * cmd.lines_per_frame;
	return 1;
}

int timinginfo_standardline::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	if (!(cmd.baseclock > 0))
		return 0;
	t = cmd.HLN.get_valuedefault() / cmd.baseclock;
	return 1;
}

int timinginfo_standardline::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	if (!(cmd.baseclock > 0))
		return 0;
	int32_t lo = 0, hi = 0, st = 0;
	cmd.HLN.get_support_range(lo, hi, st);
	// The exposure limits come from HLN alone, without the blanking.
	min = lo / cmd.baseclock;
	max = hi / cmd.baseclock;
	step = st / cmd.baseclock;
	return 1;
}
