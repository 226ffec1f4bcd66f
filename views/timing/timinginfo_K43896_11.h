/*
 * Timing of the K43896-11: a frame of 2704 clocks per sensor line plus 16,
 * exposures rounded to the AET command's significant digits, and a short
 * invalid period by trigger and shutter mode.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K43896_11 : public timinginfo
{
public:
	timinginfo_K43896_11();
	~timinginfo_K43896_11() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_invalidexposureperiod(const TAVO_COMMAND &cmd, double &t) const override;
	int get_invalidexposureperiod_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const override;
	int get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	/* No clock grid: 0. */
	int get_clockcount(const TAVO_COMMAND &cmd, int32_t &c0, int32_t &c1) const;
	/* x at the AET command's significant digits (never finer than its step): 1, or 0 without digits. */
	int get_exposure_to_significant_digits_aet(const TAVO_COMMAND &cmd, double x, double &t) const;

	/* The rule itself, shared with the K43896-51. */
	static int significant_digits(const TAVO_COMMAND &cmd, double x, double &t);
	/* (height x 2704 + 16) clocks. */
	static int readout(const TAVO_COMMAND &cmd, double &t);
};
