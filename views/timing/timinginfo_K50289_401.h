/*
 * Timing of the K50289-401 TDI camera: area exposure counted in SHT shortest
 * line periods that include the readout lines; TDI exposure from HLN.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K50289_401 : public timinginfo
{
public:
	timinginfo_K50289_401();
	~timinginfo_K50289_401() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int exposuretime_to_sht(const TAVO_COMMAND &cmd, double t, int &sht) const override;
	int exposuretime_from_sht(const TAVO_COMMAND &cmd, double &t, int sht) const override;
	int query_exposuretime(const TAVO_COMMAND &cmd, double &t, int step) const override;
	int get_maxvalue_sht(const TAVO_COMMAND &cmd, int &shtmax) const override;
	int get_minvalue_sht(const TAVO_COMMAND &cmd, int &shtmin) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;
};
