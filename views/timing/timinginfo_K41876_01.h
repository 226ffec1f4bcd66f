/*
 * Timing of the K41876-01: two exposure channels on the per-channel AET
 * command, each exposing in steps of 338 clocks after a fixed offset; a
 * fixed frame of 411,008 clocks in a 1/30 s period.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K41876_01 : public timinginfo
{
public:
	timinginfo_K41876_01();
	~timinginfo_K41876_01() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime(const TAVO_COMMAND &cmd, double &t1, double &t2) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int exposuretime_to_aet_vw(const TAVO_COMMAND &cmd, double t, int view, double &aet) const override;
	int query_exposuretime(const TAVO_COMMAND &cmd, double &t, int step) const override;

	/* What the camera exposes for an AET time x of the current channel: clamped, then on the 338-clock grid. */
	int get_real_exposuretime(const TAVO_COMMAND &cmd, double x, double &t) const;

	double exposure_offset; // s

private:
	/* The channel's AET value through the grid. */
	bool channel_exposure(const TAVO_COMMAND &cmd, int channel, double &t) const;
};
