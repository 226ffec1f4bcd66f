/*
 * AET models with a table per scan speed ('S', 'M', 'H') and binning, in a
 * normal and an external edge/level group.
 */
#pragma once

#include "timinginfo_aetsht.h"

class timinginfo_aetsht_K1369_14 : public timinginfo_aetsht
{
public:
	timinginfo_aetsht_K1369_14();

	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	/* Each group: speeds 0-3 of the full area, then binnings 2, 4, 8, 16 (4 speeds each; speed 3 unused). */
	const timingtable *normal[20];
	const timingtable *external[20];
};
