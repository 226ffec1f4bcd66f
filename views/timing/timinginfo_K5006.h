/*
 * The K5006: sequence-output, sub-array and binning tables for binning 1, 2,
 * 4 and 8 (the tables count nanoseconds).
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K5006 : public timinginfo
{
public:
	timinginfo_K5006();

	int get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_maxvalue_sht(const TAVO_COMMAND &cmd, int &shtmax) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	/* Per binning 1, 2, 4, 8. */
	const timingtable *sequence[4];
	const timingtable *subarray[4];
	const timingtable *binning[4];
};
