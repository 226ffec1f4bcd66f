/*
 * Timing of the full-frame-transfer models without tables: frame readout
 * from a pixel time, line overhead and frame overhead per scan speed and
 * binning; exposure from the AET command, indexed on a grid of segments
 * (0.02 s to 1 s in 1 ms steps, to 10 s in 10 ms, to 600 s in 0.1 s, then 1 s).
 */
#pragma once

#include "timinginfo.h"

class timinginfo_FFT : public timinginfo
{
public:
	explicit timinginfo_FFT(int mode);

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_cyclictriggerperiod(const TAVO_COMMAND &cmd, double &t) const override;
	int exposuretime_to_index(const TAVO_COMMAND &cmd, double t, int &index) const override;
	int index_to_exposuretime(const TAVO_COMMAND &cmd, double &t, int index) const override;
	int get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	int32_t mode; // 1: scan 'H' has its own speed column
	/* [speed column][binning row], seconds. */
	double pixeltime[3][4];
	double lineoverhead[3][4];
	double frameoverhead[3][4];
	/* The exposure grid: its start, then {end of segment, step}; an end of 0 leaves the last segment open. */
	double exposure_min;
	struct segment
	{
		double boundary;
		double step;
	};
	segment segments[4];

protected:
	int column(const TAVO_COMMAND &cmd) const;
	static int row(const TAVO_COMMAND &cmd);
	/* Seconds of one output line; false without a camera address. */
	bool linetime(const TAVO_COMMAND &cmd, double &L) const;
	/* Steps of a closed segment. */
	static int64_t segment_steps(double start, const segment &s);
};
