/*
 * Line cameras: a line is HLN clocks plus a fixed line blanking; a frame is
 * the lines per output frame.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_standardline : public timinginfo
{
public:
	timinginfo_standardline();

	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;

	int32_t lineblanking; // clocks
};
