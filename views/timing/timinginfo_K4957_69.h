/*
 * Timing of the K4957-69 CCD: one or four taps (TNS), a table per tap count
 * for scan mode 'N' and for the others, frame readout summed from the
 * table's rows or, for a sub-array, from a formula in 8-us units; exposure
 * is the AET time.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K4957_69 : public timinginfo
{
public:
	timinginfo_K4957_69();
	~timinginfo_K4957_69() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_cyclictriggerperiod(const TAVO_COMMAND &cmd, double &t) const override;
	int exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	/*
	 * Readout of the early CCD tables: every row until an end row or the
	 * terminator adds lines x (clocks + clocks per pixel x sensor width).
	 * 0 when there is no table, its values are not known, or no clock.
	 */
	static int rowsum_readout(const TAVO_COMMAND &cmd, const timingtable *table, double &t);
	/* The sub-array readout in seconds from SHW and SVW. */
	static double subarray_readout(const TAVO_COMMAND &cmd);
	/*
	 * An exposure onto the grid of a range from its minimum (never below
	 * it, not clamped to its maximum), one AET step longer when the model
	 * asks for it.
	 */
	static int stepped_aet(const timinginfo &timing, const TAVO_COMMAND &cmd, double t, double &aet);

	const timingtable *table_tns1;    // scan mode 'N'
	const timingtable *table_tns4;
	const timingtable *table_tns1_nd; // other scan modes
	const timingtable *table_tns4_nd;
};
