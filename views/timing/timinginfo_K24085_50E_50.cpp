/*
 * timinginfo_K24085_50E_50: the unexposed part of the frame from the
 * table, the frame time at the frame-rate limit, and the AET conversion
 * shared with the K24085-51E.
 */
#include "timinginfo_K24085_50E_50.h"

#include <math.h>

#include "TAVOCMD.h"
#include "timingmath.h"

timinginfo_K24085_50E_50::timinginfo_K24085_50E_50()
	: table_internal(nullptr), table_external(nullptr), max_frame_rate(35.0)
{
}

timinginfo_K24085_50E_50::~timinginfo_K24085_50E_50() = default;

const timingtable *timinginfo_K24085_50E_50::get_timingtable(triggersource, const TAVO_COMMAND &cmd, int) const
{
	return cmd.is_triggersource_internal() ? table_internal : table_external;
}

// Adds up the clocks of the rows that do not expose, each row's clocks times its line count in the
// output area, and divides the sum by the base clock. The exposing rows are left out because
// get_framereadouttime adds the AET time in their place.
int timinginfo_K24085_50E_50::get_unexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	// This class's get_timingtable ignores both the source and the option; the trigger setting in
	// cmd decides.
	const timingtable *table = get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1);
	if (timingtable_unknown(table) || !(cmd.baseclock > 0))
		return 0;
	CAMERAADDRESS a = {0, 0, 0, 0};
	if (!cmd.get_output_cameraaddress(a))
		return 0;
	// Summed in 64 bits so that no row can wrap.
	int64_t sum = 0;
	// A row with no flags or with the END flag stops the walk and is not itself counted.
	for (const timingtable *r = table; r && r->flags != 0 && !(r->flags & TIMINGTABLE_END); ++r) {
		if (r->flags & TIMINGTABLE_EXPOSURE)
			continue;
		// A row without lines or divisors is one fixed phase.
		int64_t count = timingtable_fixedphase(*r) ? 1 : timingtable_count(*r, a.voffset, a.height);
		sum += count * timingtable_rowclocks(*r, a.width);
	}
	t = sum / cmd.baseclock;
	return 1;
}

int timinginfo_K24085_50E_50::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	double u = 0;
	if (!get_unexposuretime(cmd, u) || !(max_frame_rate > 0))
		return 0;
	// With 10 ms of AET and 5 ms unexposed the frame would be 15 ms, which the limit of 35 frames
	// per second stretches to 1/35 s, about 28.6 ms. With 50 ms of AET it is 55 ms and the limit
	// has no effect.
	double frame = cmd.AET.get_value() + u;
	double shortest = 1 / max_frame_rate;
	t = frame > shortest ? frame : shortest;
	return 1;
}

// Static, and working on cmd alone, because the K24085-51E class calls it without deriving from
// this one. A time outside the range takes the nearer limit as it is; only a time inside is
// rounded to the step.
int timinginfo_K24085_50E_50::aet_whole_steps(const TAVO_COMMAND &cmd, double t, double &aet)
{
	double min = 0, max = 0, step = 0;
	if (!cmd.AET.get_support_range(min, max, step))
		return TIMING_NOTSUPPORTED;
	if (t < min)
		aet = min;
	else if (t > max)
		aet = max;
	else
		aet = timing_roundup(t, step);
	return TIMING_OK;
}

int timinginfo_K24085_50E_50::aet_default(const TAVO_COMMAND &cmd, double &t)
{
	double min = 0, max = 0, step = 0;
	cmd.AET.get_support_range(min, max, step);
	double d = cmd.AET.get_valuedefault();
	// A default of 10 us with a minimum of 100 us gives 100 us.
	t = d > min ? d : min;
	return 1;
}

int timinginfo_K24085_50E_50::exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const
{
	return aet_whole_steps(cmd, t, aet);
}

int timinginfo_K24085_50E_50::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = cmd.AET.get_value();
	return 1;
}

int timinginfo_K24085_50E_50::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	return aet_default(cmd, t);
}

int timinginfo_K24085_50E_50::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	return cmd.AET.get_support_range(min, max, step) ? 1 : 0;
}

int timinginfo_K24085_50E_50::get_blankingtime(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}
