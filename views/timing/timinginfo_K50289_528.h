/*
 * Timing of the K50289-528: in area mode exposure in FBL units of 2 ms and
 * a frame of 8000-clock lines; in TDI mode (AMD 'T') the sensor height in
 * HLN line periods.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K50289_528 : public timinginfo
{
public:
	timinginfo_K50289_528();
	~timinginfo_K50289_528() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_cyclictriggerperiod(const TAVO_COMMAND &cmd, double &t) const override;
	int exposuretime_to_fbl(const TAVO_COMMAND &cmd, double t, int &fbl) const override;
	int query_exposuretime(const TAVO_COMMAND &cmd, double &t, int step) const override;

	int32_t blanking_lines;   // shortest lines of area blanking
	double fbl_unit;          // s per FBL count
	int32_t area_line_clocks; // clocks per line of an area frame
	int32_t area_extra_lines; // lines read beyond the sensor height
};
