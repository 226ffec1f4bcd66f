/*
 * timinginfo_TAVO2NR: the AET exposure rounded up to whole line times.
 */
#include "timinginfo_TAVO2NR.h"

#include <math.h>

#include "TAVOCMD.h"

timinginfo_TAVO2NR::timinginfo_TAVO2NR() : timinginfo_FFT(0)
{
}

int timinginfo_TAVO2NR::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	double e = cmd.AET.get_value();
	if (e < exposure_min) {
		t = exposure_min;
		return 1;
	}
	double L = 0;
	if (!linetime(cmd, L) || !(L > 0))
		return 0;
	t = ceil(e / L) * L;
	return 1;
}
