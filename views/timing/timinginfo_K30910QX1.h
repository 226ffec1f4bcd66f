/*
 * Timing of the K30910QX1: exposure in lines of 660 clocks after 201
 * clocks, on the AET grid; a fixed frame of 2,059,200 clocks.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K30910QX1 : public timinginfo
{
public:
	timinginfo_K30910QX1();
	~timinginfo_K30910QX1() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_mintriggerblanking(const TAVO_COMMAND &cmd, double &t) const override;
	int get_invalidexposureperiod(const TAVO_COMMAND &cmd, double &t) const override;
	int exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const override;
	int get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

private:
	/* A time as whole lines on the AET grid inside the AET range; false without clock or range. */
	static bool convert(const TAVO_COMMAND &cmd, double t, double &v);
};
