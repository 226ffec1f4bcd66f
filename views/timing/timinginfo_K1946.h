/*
 * The K1946: frame readout as seconds per output line plus a constant,
 * chosen by vertical binning and the SHA preset letter (or scan 'H').
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K1946 : public timinginfo
{
public:
	timinginfo_K1946();

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_cyclictriggerperiod(const TAVO_COMMAND &cmd, double &t) const override;
	int get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	struct coeff
	{
		double perline;  // seconds per output line
		double constant; // seconds
	};
	/* The pair in use for the current settings. */
	const coeff &get_coeff(const TAVO_COMMAND &cmd) const;

	/* Vertical binning 1, 2, 4, 8 x SHA letter (other, 'H', 'Q', 'E'), then scan 'H' by vertical binning. */
	coeff coeffs[20];
};
