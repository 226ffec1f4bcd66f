/*
 * Timing of a customer variant of the K5101: a normal mode exposing 4.4 us
 * plus up to 85 steps of 20.85 us (SHT 1 to 86), and fast modes with one
 * fixed exposure. No tables.
 */
#pragma once

#include "timinginfo_fblsht.h"

class timinginfo_K5101_forYQJ : public timinginfo_fblsht
{
public:
	timinginfo_K5101_forYQJ();
	~timinginfo_K5101_forYQJ() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_cyclictriggerperiod(const TAVO_COMMAND &cmd, double &t) const override;
	int exposuretime_to_fblsht(const TAVO_COMMAND &cmd, double t, int &fbl, int &sht) const override;
	int exposuretime_to_sht(const TAVO_COMMAND &cmd, double t, int &sht) const override;
	int exposuretime_from_sht(const TAVO_COMMAND &cmd, double &t, int sht) const override;
	int get_maxvalue_fblsht(const TAVO_COMMAND &cmd, int &fblmax, int &shtmax) const override;
	int get_maxvalue_sht(const TAVO_COMMAND &cmd, int &shtmax) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;
	void get_exposuretime_range_leveltrigger(double &min, double &max, double &step) const override;

	static constexpr double first_exposure = 4.4e-6;            // SHT 1
	static constexpr double step_exposure = 20.85e-6;           // each further SHT
	static constexpr double fast_exposure = 0.0006043501121069458;
	static constexpr double longest_exposure = 0.0017766500000000005; // 85 steps
	static constexpr int32_t sht_max = 86;
};
