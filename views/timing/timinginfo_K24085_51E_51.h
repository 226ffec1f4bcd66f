/*
 * Timing of the K24085-51E: a readout of 500 lines at the camera's pixel
 * clock (CLK) with fixed line overheads, stretched to at most 35 frames per
 * second.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K24085_51E_51 : public timinginfo
{
public:
	timinginfo_K24085_51E_51();
	~timinginfo_K24085_51E_51() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	double max_frame_rate;        // frames per second
	double exposure_overhead;     // s
	double line_overhead;         // s
	double line_gap;              // s
	int32_t line_clocks;          // pixel clocks per line
	int32_t readout_lines;
	int32_t extra_line_overheads; // line overheads of a frame beyond its lines
	int32_t reserved;             // kept by the camera's description, read by nothing
};
