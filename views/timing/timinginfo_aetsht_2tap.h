/*
 * Timing of the two-tap models: a one-tap and a two-tap group of binning
 * and sub-array tables (TNS 2 picks the two-tap group), SHT maxima and
 * minimum trigger blanking per binning. With an external trigger the table
 * is handed out from its end row, so the exposure counts in end-row units.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_aetsht_2tap : public timinginfo
{
public:
	timinginfo_aetsht_2tap();

	int get_mintriggerblanking(const TAVO_COMMAND &cmd, double &t) const override;
	int get_maxvalue_sht(const TAVO_COMMAND &cmd, int &shtmax) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	struct tapgroup
	{
		/* Binning 1 (the normal table), 2, 4, 6, 8, 12, 16; sub-array 1, 2, 4, 8. */
		const timingtable *B1, *B2, *B4, *B6, *B8, *B12, *B16;
		const timingtable *A1, *A2, *A4, *A8;
		const timingtable *spare[2];
		/* Per binning 1, 2, 4, 6, 8, 12, 16. */
		int32_t sht_max[7];
		int32_t mintriggerblanking[7]; // clocks
	};
	tapgroup tap1;
	tapgroup tap2;

protected:
	const tapgroup &group(const TAVO_COMMAND &cmd) const;
	/* Index of a binning value among 1, 2, 4, 6, 8, 12, 16; 0 for others. */
	static int binindex(int32_t binning);
};
