/*
 * Timing of the K50289 test fixture: AMD 'N' exposes on a 6.2528 us grid
 * (sent in whole microseconds); the other modes expose TSG line periods.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K50289JIG : public timinginfo
{
public:
	timinginfo_K50289JIG();
	~timinginfo_K50289JIG() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	/* The exposure grid of AMD 'N', s. */
	static constexpr double grid = 6.2528e-6;
};
