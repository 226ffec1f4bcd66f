/*
 * Timing of the K50289-201: an area frame is 128 lines of 592 clocks and
 * the area exposure whole frames (FBL); TDI exposure is 128 HLN line
 * periods, up to the exposure maximum on the AET step.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K50289_201 : public timinginfo
{
public:
	timinginfo_K50289_201();
	~timinginfo_K50289_201() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_cyclictriggerperiod(const TAVO_COMMAND &cmd, double &t) const override;
	int get_maxvalue_sht(const TAVO_COMMAND &cmd, int &shtmax) const override;
	int get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const override;

	const timingtable *table_bin1; // its exposure-step lines bound SHT
	double aet_step;               // s
};
