/*
 * timinginfo: construction, the per-operation table context, the exposure
 * scheme type, and the simple operations (readout, blanking, cyclic and
 * delayed times, limits, setters).
 */
#include "timinginfo.h"

#include <math.h>

#include "TAVOCMD.h"
#include "timingmath.h"

// Computes blanking, readout, cyclic and delayed times by summing timing table rows in clocks and
// dividing by the base clock. Those operations first build a context, which joins the table from
// the virtual get_timingtable with the camera address and clock, and return 0 unless it is usable.
// The base lookup returns null, so a model supplies tables by overriding it. Many other operations
// are fixed answers meant to be overridden.
timinginfo::timinginfo() : exposuretime_max(0), exposuretime_roundupstep(0)
{
}

timinginfo::~timinginfo() = default;

int timinginfo::aet_maxvalue(const TAVO_COMMAND &cmd, double &max, double &unit)
{
	double min = 0, m = 0, s = 0;
	// The range's minimum is dropped; on failure max and unit keep the caller's values.
	if (!cmd.AET.get_support_range(min, m, s))
		return 0;
	max = m;
	unit = s;
	return 1;
}

double timinginfo::roundup(double t) const
{
	return timing_roundup(t, exposuretime_roundupstep);
}

timinginfo::tablecontext timinginfo::context(const TAVO_COMMAND &cmd, triggersource source, int option) const
{
	tablecontext c;
	c.table = get_timingtable(source, cmd, option);
	c.unknown = timingtable_unknown(c.table);
	CAMERAADDRESS a = {0, 0, 0, 0};
	c.address = cmd.get_output_cameraaddress(a) != 0;
	// Without an address V, H and W stay 0 and usable() is false, so the getters below answer 0
	// instead of a time for an empty frame. usable() also demands a positive clock, which protects
	// their division by c.clock.
	if (c.address) {
		c.V = a.voffset;
		c.H = a.height;
		c.W = a.width;
	}
	c.clock = cmd.baseclock;
	return c;
}

double timinginfo::sht_time(const TAVO_COMMAND &cmd, const tablecontext &c, int32_t sht) const
{
	return calc_exposuretime_from_sht(cmd, c.table, sht, c.V, c.H, c.W);
}

int timinginfo::exposuretype(const TAVO_COMMAND &cmd, bool external)
{
	// Alternate trigger outranks the trigger branch: the type is 10 whatever external says.
	if (cmd.is_alternatetrigger())
		return 10;
	return external ? cmd.cmdtype_exposuretime_external() : cmd.cmdtype_exposuretime_i();
}

int timinginfo::is_timingtable_unknown(const TAVO_COMMAND &cmd) const
{
	if (timingtable_unknown(get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1)))
		return 1;
	if (timingtable_unknown(get_timingtable(TRIGGERSOURCE_INTERNAL, cmd, 1)))
		return 1;
	// The cyclic table counts only while cyclic trigger is on, so its unknown mark does not affect
	// other modes.
	if (cmd.is_cyclic_trigger() && timingtable_unknown(get_timingtable(TRIGGERSOURCE_CYCLIC, cmd, 1)))
		return 1;
	return 0;
}

int timinginfo::get_exposuretime(const TAVO_COMMAND &, double &, double &) const
{
	return 0;
}

int timinginfo::get_blankingtime(const TAVO_COMMAND &cmd, double &t) const
{
	tablecontext c = context(cmd, TRIGGERSOURCE_CURRENT);
	if (!c.usable())
		return 0;
	double sum = 0;
	static const timingtable none = {0, 0, 0, 0, 0, 0};
	// Sums the rows ahead of the first exposure row; a row with flags 0 ends the table just as END
	// does. For a null table the all-zero row stops the loop at once, giving t = 0 with result 1.
	// Rows of 100 and 50 clocks at a clock of 1000000 give 0.00015 s.
	for (const timingtable *r = c.table ? c.table : &none;
	     r->flags != 0 && !(r->flags & (TIMINGTABLE_EXPOSURE | TIMINGTABLE_END)); ++r)
		sum += timingtable_rowsum(*r, c.V, c.H, c.W);
	t = sum / c.clock;
	return 1;
}

int timinginfo::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	tablecontext c = context(cmd, TRIGGERSOURCE_INTERNAL);
	if (!c.usable())
		return 0;
	t = calc_framereadouttime(c.clock, c.table, c.V, c.H, c.W);
	return 1;
}

int timinginfo::get_linereadouttime(const TAVO_COMMAND &, double &) const
{
	return 0;
}

int timinginfo::get_cyclictriggerperiod(const TAVO_COMMAND &cmd, double &t) const
{
	if (!cmd.is_cyclic_trigger())
		return 0;
	tablecontext c = context(cmd, TRIGGERSOURCE_CYCLIC);
	if (!c.usable())
		return 0;
	static const timingtable none = {0, 0, 0, 0, 0, 0};
	const timingtable *r = c.table ? c.table : &none;
	while (r->flags != 0 && !(r->flags & (TIMINGTABLE_CYCLIC | TIMINGTABLE_END)))
		++r;
	double sum = 0;
	// The period runs from the first CYCLIC row up to the end row, including later rows without
	// the CYCLIC flag. If the search met the end first, a period of 0 is still returned as
	// produced.
	if (r->flags != 0 && !(r->flags & TIMINGTABLE_END)) {
		for (; r->flags != 0 && !(r->flags & TIMINGTABLE_END); ++r)
			sum += timingtable_rowsum(*r, c.V, c.H, c.W);
	}
	t = sum / c.clock;
	return 1;
}

int timinginfo::get_delayed_frametime(const TAVO_COMMAND &cmd, double &t) const
{
	tablecontext c = context(cmd, TRIGGERSOURCE_CURRENT);
	if (!c.usable())
		return 0;
	t = calc_delayed_frametime(c.clock, c.table, c.V, c.H, c.W);
	return 1;
}

int timinginfo::get_mintriggerblanking(const TAVO_COMMAND &, double &) const
{
	return 0;
}

int timinginfo::get_invalidexposureperiod(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}

int timinginfo::get_invalidexposureperiod_range(const TAVO_COMMAND &, double &, double &, double &) const
{
	return 0;
}

int timinginfo::exposuretime_to_aet_vw(const TAVO_COMMAND &, double, int, double &) const
{
	// As a conversion result, 1 means nothing to do, not produced; aet is left untouched.
	return 1;
}

int timinginfo::exposuretime_from_sht(const TAVO_COMMAND &, double &, int) const
{
	return 1;
}

double timinginfo::get_exposuretime_max() const
{
	return exposuretime_max;
}

void timinginfo::set_exposuretime_max(double max)
{
	exposuretime_max = max;
}

int timinginfo::query_linerate(const TAVO_COMMAND &, double &, int) const
{
	return TIMING_NOTSUPPORTED;
}

void timinginfo::set_exposuretime_roundupstep(double step)
{
	exposuretime_roundupstep = step;
}

int timinginfo::get_maxvalue_fblsht(const TAVO_COMMAND &, int &, int &) const
{
	return 0;
}

int timinginfo::get_maxvalue_sht_auto(const TAVO_COMMAND &cmd, int &shtmax) const
{
	int m = 0;
	get_maxvalue_sht(cmd, m);
	// Only a nonzero m counts, not the result code. Otherwise the limit is exposuretime_max
	// converted to lines, so that field must be set beforehand; it starts at 0.
	if (m != 0) {
		shtmax = m;
		return 1;
	}
	tablecontext c = context(cmd, TRIGGERSOURCE_CURRENT);
	if (!c.usable())
		return 0;
	int32_t n = 0;
	if (!calc_sht_from_exposuretime(n, cmd, c.table, exposuretime_max, c.V, c.H, c.W))
		return 0;
	shtmax = n;
	return 1;
}

int timinginfo::get_maxvalue_sht(const TAVO_COMMAND &, int &) const
{
	return 0;
}

int timinginfo::get_maxvalue_aet(const TAVO_COMMAND &, double &, double &) const
{
	return 0;
}

int timinginfo::get_minvalue_sht(const TAVO_COMMAND &, int &shtmin) const
{
	shtmin = 1;
	return 1;
}

int timinginfo::get_maxvalue_frameaet(const TAVO_COMMAND &, int &, int &) const
{
	return 0;
}

const timingtable *timinginfo::get_timingtable(triggersource, const TAVO_COMMAND &, int) const
{
	return nullptr;
}

void timinginfo::get_exposuretime_range_leveltrigger(double &, double &, double &) const
{
}
