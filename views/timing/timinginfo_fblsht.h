/*
 * Timing of the frame-blanking/shutter models: exposure in FBL frames and
 * SHT lines, one table per binning for internal, sub-array and external
 * triggering, with FBL and SHT maxima per binning.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_fblsht : public timinginfo
{
public:
	timinginfo_fblsht();

	int get_maxvalue_fblsht(const TAVO_COMMAND &cmd, int &fblmax, int &shtmax) const override;
	int get_maxvalue_sht(const TAVO_COMMAND &cmd, int &shtmax) const override;
	int exposuretime_from_sht(const TAVO_COMMAND &cmd, double &t, int sht) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	/* Table slots: internal N and binning B*, sub-array A*, external E*; 816 is the binning code 816. */
	const timingtable *N, *B2, *B4, *B8, *B816;
	const timingtable *A1, *A2, *A4, *A8, *A816;
	const timingtable *E1, *E2, *E4, *E8, *E816;
	const timingtable *spare[5];
	/* Limits per binning 1, 2, 4, 8, 816. */
	int32_t fbl_max[5];
	int32_t sht_max_fbl[5]; // with FBL
	int32_t sht_max[5];     // SHT alone

private:
	/* Index of a binning value among 1, 2, 4, 8, 816; -1 for others. */
	static int binindex(int32_t binning);
};
