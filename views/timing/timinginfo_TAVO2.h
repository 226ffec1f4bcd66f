/*
 * Timing of the TAVO2 line: tables for scan 'S' (normal, sub-array,
 * binning) and scan 'H', and an AET unit per scan speed.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_TAVO2 : public timinginfo
{
public:
	timinginfo_TAVO2();

	int get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	/* Scan 'S'. */
	const timingtable *N, *A1, *A2, *A4, *A8, *B1, *B2, *B4, *B8;
	double aet_unit_s;
	/* Scan 'H' (HB* mirror the scan 'S' binning tables; the lookup does not read them). */
	const timingtable *HN, *H1, *H2, *H4, *H8, *HB1, *HB2, *HB4, *HB8;
	double aet_unit_h;

private:
	bool subarray_table(const TAVO_COMMAND &cmd) const;
};
