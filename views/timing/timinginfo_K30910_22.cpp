/*
 * timinginfo_K30910_22: the operations of the K30910-22 split-readout cameras, each the shared
 * split-readout computation (timinginfo_splitreadout.h) on this class's constants.
 */
#include "timinginfo_K30910_22.h"

#include "timinginfo_splitreadout.h"

using split = splitreadout<timinginfo_K30910_22>;

// The factory sets every constant; the table and clock fields start empty too so that nothing is read unset.
timinginfo_K30910_22::timinginfo_K30910_22()
	: hclock_normal(0), hclock_normal_ext(0), hclock_slow(0), hclock_slow_ext(0), readout_extra_lines(0), min_exposure(0),
	  min_exposure_ext(0), min_exposure_slow(0), min_exposure_slow_ext(0), table_normal(nullptr), table_normal_ext(nullptr),
	  table_slow(nullptr), table_slow_ext(nullptr), invalid_exposure_max(0), min_exposure_floor(0),
	  min_exposure_floor_ext(0), invalid_lines(0), sync_delay_lines(0), invalid_lines_subarray(0), blanking_extra_lines(0),
	  invalid_lines_alt(0), line_mode_extra_lines(0)
{
}

// The tables are pointed to and not owned: nothing is freed here, so they must outlive this
// object.
timinginfo_K30910_22::~timinginfo_K30910_22() = default;

int timinginfo_K30910_22::get_hclockcount(const TAVO_COMMAND &cmd) const
{
	// The object itself is handed over because the clock counts are its fields. They are zero
	// after construction, so they have to be set before timings are asked for.
	return split::hclockcount(*this, cmd);
}

// Takes the AET time as an argument instead of reading it from cmd, so a time other than the
// current setting can be converted under the current modes.
int timinginfo_K30910_22::aet_to_exposuretime(const TAVO_COMMAND &cmd, double aet, double &t) const
{
	return split::aet_to_exposuretime(*this, cmd, aet, t);
}

int timinginfo_K30910_22::get_triggerdelayline_synchronous(const TAVO_COMMAND &cmd) const
{
	return split::triggerdelay_synchronous(*this, cmd);
}

// The two get_exposuretime overloads go to separately named functions, one giving a single time
// and the other a pair.
int timinginfo_K30910_22::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	return split::exposuretime_single(*this, cmd, t);
}

int timinginfo_K30910_22::get_exposuretime(const TAVO_COMMAND &cmd, double &t1, double &t2) const
{
	return split::exposuretime_pair(*this, cmd, t1, t2);
}

int timinginfo_K30910_22::get_blankingtime(const TAVO_COMMAND &, double &t) const
{
	// Zero in every mode, without asking the shared computation.
	t = 0;
	return 1;
}

int timinginfo_K30910_22::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	return split::exposuretime_range(*this, cmd, min, max, step);
}

int timinginfo_K30910_22::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	return split::framereadouttime(*this, cmd, t);
}

int timinginfo_K30910_22::get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	// The only forwarded call that does not pass the object, so the fields of this class cannot
	// influence the line time; it follows from cmd.
	return split::linereadouttime(cmd, t);
}

int timinginfo_K30910_22::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	// The AET default as it stands, not passed through aet_to_exposuretime and not compared with
	// the minimum exposure fields.
	t = cmd.AET.get_valuedefault();
	return 1;
}

int timinginfo_K30910_22::get_mintriggerblanking(const TAVO_COMMAND &cmd, double &t) const
{
	return split::mintriggerblanking(*this, cmd, t);
}

int timinginfo_K30910_22::get_invalidexposureperiod(const TAVO_COMMAND &cmd, double &t) const
{
	return split::invalidexposureperiod(*this, cmd, t);
}

int timinginfo_K30910_22::get_invalidexposureperiod_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	return split::invalidexposureperiod_range(*this, cmd, min, max, step);
}

// The opposite direction to aet_to_exposuretime: t is the wanted exposure, and aet receives the
// time for the AET command.
int timinginfo_K30910_22::exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const
{
	return split::exposuretime_to_aet(*this, cmd, t, aet);
}

// t is both the request and the answer, so a caller that still needs the requested time must keep
// a copy.
int timinginfo_K30910_22::query_exposuretime(const TAVO_COMMAND &cmd, double &t, int step) const
{
	return split::query_exposuretime(*this, cmd, t, step);
}

int timinginfo_K30910_22::get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const
{
	// Goes to the common AET helper, not to the split-readout computation, so none of this class's
	// constants are passed to it.
	return aet_maxvalue(cmd, max, unit);
}

// The trigger source and option arguments are ignored. The choice is made from cmd and the table
// pointers of this object, which are null until they are set.
const timingtable *timinginfo_K30910_22::get_timingtable(triggersource, const TAVO_COMMAND &cmd, int) const
{
	return split::timingtable_of(*this, cmd);
}
