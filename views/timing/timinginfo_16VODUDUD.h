/*
 * The 16VODUDUD: tables per scan speed ('S', 'H'), external or not, and
 * binning; range, default and AET limits from the AET command.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_16VODUDUD : public timinginfo
{
public:
	timinginfo_16VODUDUD();

	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	struct group
	{
		const timingtable *normal, *spx2, *spx4, *spx8;
	};
	group sspS;      // AMD not 'E'
	group sspS_amdE;
	group sspH;
	group sspH_amdE;
};
