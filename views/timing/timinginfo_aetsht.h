/*
 * Timing of the frame-transfer and EM-CCD models whose exposure is the AET
 * time: tables by scan mode, binning and trigger, TDI tables for AMD 'T'
 * and 'X', FBL and SHT maxima per binning and the AET rounding unit.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_aetsht : public timinginfo
{
public:
	timinginfo_aetsht();

	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_maxvalue_fblsht(const TAVO_COMMAND &cmd, int &fblmax, int &shtmax) const override;
	int get_maxvalue_sht(const TAVO_COMMAND &cmd, int &shtmax) const override;
	int get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	const timingtable *N;
	const timingtable *B2, *B4, *B8, *B16;
	const timingtable *A1, *A2, *A4, *A8, *A16;
	const timingtable *EN, *E2, *E4, *E8, *E16;
	const timingtable *T;  // AMD 'T'
	const timingtable *spare_t[4];
	const timingtable *X;  // AMD 'X'
	const timingtable *spare_x[4];
	/* Limits per binning 1, 2, 4, 8, 16. */
	int32_t fbl_max[5];
	int32_t sht_max[5];
	int32_t reserved;
	double aet_unit;

protected:
	/* Index of a binning value among 1, 2, 4, 8, 16; -1 for others. */
	static int binindex(int32_t binning);

	/*
	 * The per-speed table matrices of the luvari and K1369-14 classes: each
	 * group holds 4 speed slots of the full area, then 4 for each of the
	 * binnings 2, 4, 8, 16. `sync` is the external synchronous group (luvari
	 * only) or null. Answers false when the AMD letter is not one the
	 * matrices serve.
	 */
	bool matrix_table(const TAVO_COMMAND &cmd, const timingtable *const *normal, const timingtable *const *external,
		const timingtable *const *sync, bool luvari, const timingtable *&table) const;
};
