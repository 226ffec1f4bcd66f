/*
 * timinginfo_16VODUDUD: table choice by scan speed, AMD and binning; no
 * table at any other speed.
 */
#include "timinginfo_16VODUDUD.h"

#include "TAVOCMD.h"

// Chooses a timing table from the command state: SSP and AMD pick a group, then SMD and SPX pick
// the table in it. The trigger source and option are ignored, so every source gets the same table.
// The groups start out null and must be filled before lookups can return a table.
timinginfo_16VODUDUD::timinginfo_16VODUDUD() : sspS{}, sspS_amdE{}, sspH{}, sspH_amdE{}
{
}

const timingtable *timinginfo_16VODUDUD::get_timingtable(triggersource, const TAVO_COMMAND &cmd, int) const
{
	const group *g;
	bool external = cmd.AMD.is_same('E');
	if (cmd.SSP.is_same('H'))
		g = external ? &sspH_amdE : &sspH;
	else if (cmd.SSP.is_same('S'))
		g = external ? &sspS_amdE : &sspS;
	else
		return nullptr;
	int32_t b = cmd.SPX.get_value();
	// SPX matters only with SMD 'S'; other values use the normal table. SSP 'H', AMD 'E', SMD 'S'
	// and SPX 4 give sspH_amdE.spx4.
	if (cmd.SMD.is_same('S')) {
		if (b == 2)
			return g->spx2;
		if (b == 4)
			return g->spx4;
		if (b == 8)
			return g->spx8;
	}
	return g->normal;
}

int timinginfo_16VODUDUD::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	cmd.AET.get_support_range(min, max, step);
	return 1;
}

int timinginfo_16VODUDUD::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = cmd.AET.get_valuedefault();
	return 1;
}

int timinginfo_16VODUDUD::get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const
{
	double min = 0;
	cmd.AET.get_support_range(min, max, unit);
	return 1;
}
