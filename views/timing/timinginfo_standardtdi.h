/*
 * TDI cameras: in TDI mode (AMD 'T') a line is HLN clocks and the exposure
 * spans the sensor height; in area mode the exposure is FBL frames of the
 * shortest line time.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_standardtdi : public timinginfo
{
public:
	timinginfo_standardtdi();

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_cyclictriggerperiod(const TAVO_COMMAND &cmd, double &t) const override;

	int32_t blankinglines;

private:
	/* The shortest line time (HLN minimum); false without a clock. */
	static bool shortestline(const TAVO_COMMAND &cmd, double &L);
};
