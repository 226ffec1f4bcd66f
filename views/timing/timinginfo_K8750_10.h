/*
 * The K8750-10: binning and sub-array tables per binning (1, 2, 4, 8) and
 * scan speed ('S', 'M', 'H'), exposure counted in frames by the AET count.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K8750_10 : public timinginfo
{
public:
	timinginfo_K8750_10();

	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_maxvalue_frameaet(const TAVO_COMMAND &cmd, int &max, int &min) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	/* [binning 1, 2, 4, 8][speed 'S', 'M', 'H']. */
	const timingtable *binning[4][3];
	const timingtable *subarray[4][3];
};
