/*
 * timinginfo_K43896_11v021: AET exposure, range and default, a fixed frame
 * time, and the AET conversion rounded up onto the grid.
 */
#include "timinginfo_K43896_11v021.h"

#include <math.h>

#include "TAVOCMD.h"

// Reports exposure, default and range directly from the AET command, with constant frame and
// blanking times that depend on no setting. Only the conversion of a time to AET computes
// anything: it fetches the range, clamps to it, and raises a time inside it to the next grid
// point.
timinginfo_K43896_11v021::timinginfo_K43896_11v021() = default;

timinginfo_K43896_11v021::~timinginfo_K43896_11v021() = default;

int timinginfo_K43896_11v021::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = cmd.AET.get_value();
	return 1;
}

int timinginfo_K43896_11v021::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = cmd.AET.get_valuedefault();
	return 1;
}

int timinginfo_K43896_11v021::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	return cmd.AET.get_support_range(min, max, step) ? 1 : 0;
}

int timinginfo_K43896_11v021::get_framereadouttime(const TAVO_COMMAND &, double &t) const
{
	t = 0.05535;
	return 1;
}

int timinginfo_K43896_11v021::get_blankingtime(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}

int timinginfo_K43896_11v021::exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const
{
	double min = 0, max = 0, step = 0;
	if (!get_exposuretime_range(cmd, min, max, step))
		return TIMING_NOTSUPPORTED;
	double v = t;
	if (v < min) {
		v = min;
	} else if (v > max) {
		v = max;
	} else if (step > 0) {
		double r = fmod(v - min, step);
		if (r > 1e-6)
			v += step - r;
	}
	aet = v;
	return TIMING_OK;
}
