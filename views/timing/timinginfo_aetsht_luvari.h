/*
 * AET models with a table per scan speed ('S', 'M', 'H', 'U') and binning,
 * in three groups: normal, external edge/level, external synchronous.
 */
#pragma once

#include "timinginfo_aetsht.h"

class timinginfo_aetsht_luvari : public timinginfo_aetsht
{
public:
	timinginfo_aetsht_luvari();

	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	/* Each group: speeds 0-3 of the full area, then binnings 2, 4, 8, 16 (4 speeds each). */
	const timingtable *normal[20];
	const timingtable *external[20];
	const timingtable *synchronous[20];
};
