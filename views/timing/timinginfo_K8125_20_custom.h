/*
 * Timing of the customer variant of the K8125 video camera: sixteen readout
 * modes (four binnings by four sub-array presets), each with a fixed
 * exposure, frame period and readout time.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K8125_20_custom : public timinginfo
{
public:
	timinginfo_K8125_20_custom();
	~timinginfo_K8125_20_custom() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_cyclictriggerperiod(const TAVO_COMMAND &cmd, double &t) const override;

	/* 4 x binning index + sub-array preset index of the current settings, 0 to 15. */
	static int modeindex(const TAVO_COMMAND &cmd);

	/* s, by mode index. */
	double mode_exposure[16];
	double mode_frame_period[16];
	double mode_readout[16];
};
