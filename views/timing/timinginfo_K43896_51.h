/*
 * Timing of the K43896-51: the K43896-11 readout and significant-digit
 * rounding, the exposure read on the AET grid.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K43896_51 : public timinginfo
{
public:
	timinginfo_K43896_51();
	~timinginfo_K43896_51() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const override;
	int get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	/* No clock grid: 0. */
	int get_clockcount(const TAVO_COMMAND &cmd, int32_t &c0, int32_t &c1) const;
};
