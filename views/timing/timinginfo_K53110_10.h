/*
 * Timing of the K53110-10 line camera: exposure = HLN clocks, a line is HLN
 * plus a few clocks (with an edge trigger a fixed overhead), a frame the
 * view's frame line count of lines.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K53110_10 : public timinginfo
{
public:
	timinginfo_K53110_10();
	~timinginfo_K53110_10() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_mintriggerblanking(const TAVO_COMMAND &cmd, double &t) const override;
	int query_linerate(const TAVO_COMMAND &cmd, double &rate, int step) const override;

	int32_t line_extra_clocks;     // clocks a line lasts beyond HLN
	double edge_line_overhead1_us; // us of an edge-triggered line
	double edge_line_overhead2_us;
};
