/*
 * Timing of the K50289-C01: the sensor block in use (LVW lines) scales
 * everything; area exposure in FBL units of LVW fixed lines, with an FBL
 * maximum per block size; TDI exposure in HLN line periods.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K50289_C01 : public timinginfo
{
public:
	timinginfo_K50289_C01();
	~timinginfo_K50289_C01() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_cyclictriggerperiod(const TAVO_COMMAND &cmd, double &t) const override;
	int query_linerate(const TAVO_COMMAND &cmd, double &rate, int step) const override;

	/* The HLN range when HLN and ADS are available: 1, else 0. */
	int get_hln_support_range(const TAVO_COMMAND &cmd, int32_t &min, int32_t &max, int32_t &step) const;
	/* The FBL range with the maximum of the block size: 1 when HLN and LVW are available, else 0. */
	int get_fbl_support_range(const TAVO_COMMAND &cmd, int32_t &min, int32_t &max, int32_t &step) const;

	int32_t fbl_max_lvw_other;
	int32_t fbl_max_lvw192;
	int32_t fbl_max_lvw128;
	int32_t fbl_max_lvw64;
	double line_unit; // s per line of an area frame
};
