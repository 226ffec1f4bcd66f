/*
 * timinginfo_shtonly: table choice by trigger, EMD and binning, SHT limits
 * and the line-count conversions of one line period.
 */
#include "timinginfo_shtonly.h"

#include "TAVOCMD.h"
#include "timingmath.h"

namespace {

// Picks a timing table from the camera's mode, trigger and binning, and converts between an
// exposure time and an SHT line count on it. Both conversions take their table, clock and sizes
// from context(), give an error code when one is unusable, and leave the row arithmetic to the
// on_shtonly functions. binindex supplies the slot shared by the three table arrays.
int binindex(int32_t b)
{
	switch (b) {
	case 2:
		return 1;
	case 4:
		return 2;
	case 8:
		return 3;
	case 16:
		return 4;
	default:
		return 0;
	}
}

} // namespace

timinginfo_shtonly::timinginfo_shtonly() : internal{}, external{}, external_sync{}, sht_max{0, 0, 0}
{
}

const timingtable *timinginfo_shtonly::get_timingtable(triggersource, const TAVO_COMMAND &cmd, int) const
{
	char smd = cmd.SMD.get_value();
	// Binning counts only with SMD 'A' or 'S'. SPX 4 then selects slot 2, while the same SPX under
	// another SMD selects slot 0.
	int i = smd == 'A' || smd == 'S' ? binindex(cmd.SPX.get_value()) : 0;
	if (cmd.AMD.get_value() == 'E' || cmd.is_external_lineperiod())
		return cmd.EMD.get_value() == 'S' ? external_sync[i] : external[i];
	return internal[i];
}

int timinginfo_shtonly::get_maxvalue_sht(const TAVO_COMMAND &cmd, int &shtmax) const
{
	int32_t b = cmd.SPX.get_value();
	shtmax = sht_max[0];
	// Only binnings 2 and 4 have limits of their own; 8 and 16 keep the limit of binning 1.
	if (cmd.SMD.get_value() != 'N' && (b == 2 || b == 4))
		shtmax = sht_max[b == 2 ? 1 : 2];
	return 1;
}

int timinginfo_shtonly::get_minvalue_sht(const TAVO_COMMAND &cmd, int &shtmin) const
{
	if (cmd.AMD.get_value() == 'E') {
		shtmin = 1;
		return 1;
	}
	const timingtable *t = get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1);
	if (timingtable_unknown(t))
		return 0;
	int64_t svo = cmd.SVO.get_value(), svw = cmd.SVW.get_value();
	int64_t sum = 0;
	// The sum runs on past end rows to the terminator. It is kept in 64 bits and saturated only
	// when stored.
	for (; t && t->flags != 0; ++t) {
		if (!(t->flags & TIMINGTABLE_EXPOSURE))
			continue;
		sum += t->lines;
		if (t->voffset_divisor != 0)
			sum += svo / t->voffset_divisor;
		if (t->vsize_divisor != 0)
			sum += svw / t->vsize_divisor;
	}
	shtmin = timing_sat32(sum);
	return 1;
}

int timinginfo_shtonly::exposuretime_from_sht(const TAVO_COMMAND &cmd, double &t, int sht) const
{
	tablecontext c = context(cmd, TRIGGERSOURCE_CURRENT);
	if (c.unknown || !(c.clock > 0))
		return TIMING_NOTSUPPORTED;
	if (!c.address)
		return TIMING_NOADDRESS;
	t = calc_exposuretime_from_sht_on_shtonly(cmd, c.table, sht, c.V, c.H, c.W);
	return TIMING_OK;
}

int timinginfo_shtonly::exposuretime_to_sht(const TAVO_COMMAND &cmd, double t, int &sht) const
{
	tablecontext c = context(cmd, TRIGGERSOURCE_CURRENT);
	if (c.unknown || !(c.clock > 0))
		return TIMING_NOTSUPPORTED;
	if (!c.address)
		return TIMING_NOADDRESS;
	// A zero limit means there is no line cap, so the time is capped before the conversion.
	// Otherwise the count is cut afterwards: with m 1000, a result of 1200 becomes 1000.
	int m = 0;
	get_maxvalue_sht(cmd, m);
	if (m == 0 && t > exposuretime_max)
		t = exposuretime_max;
	int32_t n = 0;
	if (!calc_sht_from_exposuretime_on_shtonly(n, cmd, c.table, t, c.V, c.H, c.W))
		return TIMING_NOTSUPPORTED;
	if (m != 0 && n > m)
		n = m;
	sht = n;
	return TIMING_OK;
}
