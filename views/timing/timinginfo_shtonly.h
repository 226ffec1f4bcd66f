/*
 * Timing of the models whose exposure is SHT lines of one line period:
 * internal, external and external-synchronous tables per binning.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_shtonly : public timinginfo
{
public:
	timinginfo_shtonly();

	int exposuretime_to_sht(const TAVO_COMMAND &cmd, double t, int &sht) const override;
	int exposuretime_from_sht(const TAVO_COMMAND &cmd, double &t, int sht) const override;
	int get_maxvalue_sht(const TAVO_COMMAND &cmd, int &shtmax) const override;
	int get_minvalue_sht(const TAVO_COMMAND &cmd, int &shtmin) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	/* Per binning 1, 2, 4, 8, 16. */
	const timingtable *internal[5];
	const timingtable *external[5];
	const timingtable *external_sync[5]; // EMD 'S'
	int32_t sht_max[3];                  // binning 1, 2, 4
};
