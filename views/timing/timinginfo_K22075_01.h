/*
 * Timing of the K22075-01: the table-driven base operations over a table
 * per scan speed (slow or 'H'), trigger (internal or external) and binning
 * (1x1, 2x2, 4x4, 8x8), with an AET step per speed.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K22075_01 : public timinginfo
{
public:
	timinginfo_K22075_01();
	~timinginfo_K22075_01() override;

	int get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	/* Slow scan (SSP not 'H'): internal, then external, by binning 1, 2, 4, 8. */
	const timingtable *slow_internal[4];
	const timingtable *slow_external[4];
	double aet_step_slow;
	/* SSP 'H'. */
	const timingtable *fast_internal[4];
	const timingtable *fast_external[4];
	double aet_step_fast;
};
