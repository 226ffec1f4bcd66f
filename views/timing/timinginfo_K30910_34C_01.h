/*
 * Timing of the K30910-34C: exposure in counts of 129 clocks after a fixed
 * 887.52 clocks, at a base frequency chosen by the scan speed ('H' 48 MHz,
 * 'S' 40 MHz), inside a count window per speed.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K30910_34C_01 : public timinginfo
{
public:
	timinginfo_K30910_34C_01();
	~timinginfo_K30910_34C_01() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const override;
	int query_exposuretime(const TAVO_COMMAND &cmd, double &t, int step) const override;
	int get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const override;

	/* Hz of the exposure counter for the scan speed. */
	double get_basefreq(const TAVO_COMMAND &cmd) const;
	/* An AET time as the exposure of its count: 0, or 5 at a scan speed without a count window. */
	int aet_to_exposuretime(const TAVO_COMMAND &cmd, double aet, double &t) const;

	int32_t exposure_count_min_h;
	int32_t exposure_count_max_h;
	int32_t exposure_count_min_s;
	int32_t exposure_count_max_s;

private:
	/* The count window of the scan speed; false for speeds other than 'H' and 'S'. */
	bool window(const TAVO_COMMAND &cmd, int32_t &lo, int32_t &hi) const;
	/* Count for a time, clamped into the window, and its time. */
	bool counted(const TAVO_COMMAND &cmd, double x, double &t) const;
};
