/*
 * The K7003: binning, sub-array (vertical offset above 0) and external
 * tables for binning 1, 2 and 4, with SHT maxima by vertical binning.
 */
#pragma once

#include "timinginfo_aetsht.h"

class timinginfo_K7003 : public timinginfo_aetsht
{
public:
	timinginfo_K7003();

	int get_maxvalue_sht(const TAVO_COMMAND &cmd, int &shtmax) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	/* Slots for binning 1, 2, 4. */
	const timingtable *normal[3];   // binning (also a sub-array starting at the top)
	const timingtable *subarray[3]; // sub-array below the top
	const timingtable *external[3];
	int32_t sht_max_v[3];           // by vertical binning 1, 2, 4
};
