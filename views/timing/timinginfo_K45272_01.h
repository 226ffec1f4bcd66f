/*
 * Timing of the K45272-01: exposure = FBL units of 10 us after a fixed
 * 130 us; a fixed frame time.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K45272_01 : public timinginfo
{
public:
	timinginfo_K45272_01();
	~timinginfo_K45272_01() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int exposuretime_to_fbl(const TAVO_COMMAND &cmd, double t, int &fbl) const override;
	int query_exposuretime_fbl(const TAVO_COMMAND &cmd, double &t, int step) const override;

	double fbl_offset; // s
	double fbl_unit;   // s per FBL count
};
