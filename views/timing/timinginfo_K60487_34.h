/*
 * Timing of the K60487-34 CCD: one or four taps (TNS), exposure on a clock
 * grid whose minimum and step depend on tap count, scan mode, trigger and
 * firmware; a dual mode in scan mode 'D'; frame readout summed from the
 * table's rows.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K60487_34 : public timinginfo
{
public:
	timinginfo_K60487_34();
	~timinginfo_K60487_34() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_cyclictriggerperiod(const TAVO_COMMAND &cmd, double &t) const override;
	int get_invalidexposureperiod(const TAVO_COMMAND &cmd, double &t) const override;
	int get_invalidexposureperiod_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const override;
	int get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	/* Minimum exposure c0 and exposure step c1 in clocks; 0 for a tap count without them. */
	int get_clockcount(const TAVO_COMMAND &cmd, int32_t &c0, int32_t &c1) const;

	const timingtable *table_tns1;
	const timingtable *table_tns4;
	const timingtable *table_ext; // AMD 'E'
};
