/*
 * Timing of the K50289-504 line/TDI camera: TDI exposure in HLN line
 * periods over the sensor height; in area mode whole frames (FBL) of the
 * sensor's line time, or, for a sub-array, the AET time through the
 * model's exposure divisor.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K50289_504 : public timinginfo
{
public:
	timinginfo_K50289_504();
	~timinginfo_K50289_504() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int exposuretime_to_index(const TAVO_COMMAND &cmd, double t, int &index) const override;
	int index_to_exposuretime(const TAVO_COMMAND &cmd, double &t, int index) const override;
	int exposuretime_to_fbl(const TAVO_COMMAND &cmd, double t, int &fbl) const override;
	int exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const override;
	int get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;
	int query_exposuretime_aet(const TAVO_COMMAND &cmd, double &t, int step) const override;

	double reserved_step; // s; kept by the model's description, read by nothing
};
