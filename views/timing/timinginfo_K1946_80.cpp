/*
 * timinginfo_K1946_80: the operations that the readout-sequence model answers.
 */
#include "timinginfo_K1946_80.h"

#include <math.h>

#include "k1946_80.h"

timinginfo_K1946_80::timinginfo_K1946_80() : timinginfo_FFT(0)
{
}

int timinginfo_K1946_80::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = k1946_80_getexposure(cmd);
	return 1;
}

int timinginfo_K1946_80::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	k1946_80_getexposure_range(cmd, min, max, step);
	return 1;
}

int timinginfo_K1946_80::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	t = k1946_80_getframetime(cmd);
	return 1;
}

int timinginfo_K1946_80::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = k1946_80_get_defaultexposuretime(cmd);
	return 1;
}

// Works on the line count rather than on seconds: t becomes lines, the step is added, and the sum
// is turned back into a time. The result is assigned to t only after both conversions have
// succeeded.
int timinginfo_K1946_80::query_exposuretime(const TAVO_COMMAND &cmd, double &t, int step) const
{
	int64_t v = 0;
	if (!isfinite(t) || !k1946_80_exposure_to_vline(cmd, t, v))
		return TIMING_OUTOFRANGE;
	// Stepping below no lines at all leaves the range.
	if (v + step < 0)
		return TIMING_OUTOFRANGE;
	// Three lines with a step of -3 make zero lines and still get here, because only a negative
	// sum is refused above.
	double e = 0;
	if (!k1946_80_vline_to_exposure(cmd, v + step, e))
		return TIMING_OUTOFRANGE;
	t = e;
	return TIMING_OK;
}
