/*
 * Timing of the K78561-01: in area mode the exposure counts SHT units of a
 * fixed time; in TDI mode (AMD 'T') it is the sensor height in HLN line
 * periods.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K78561_01 : public timinginfo
{
public:
	timinginfo_K78561_01();
	~timinginfo_K78561_01() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int exposuretime_to_sht(const TAVO_COMMAND &cmd, double t, int &sht) const override;
	int query_exposuretime(const TAVO_COMMAND &cmd, double &t, int step) const override;
	int query_linerate(const TAVO_COMMAND &cmd, double &rate, int step) const override;

	int32_t area_line_clocks; // clocks per line of an area frame
	double sht_unit;          // s per SHT count
	int32_t area_extra_lines; // lines read beyond the sensor height
};
