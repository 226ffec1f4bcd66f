/*
 * Video-rate cameras: fixed exposure, blanking and frame readout.
 */
#pragma once

#include "timinginfo.h"

/* Gives the same times whatever the command set holds, through overrides that read the public
   fields. Set the fields after construction, since a time left at 0 is reported as not available. */
class timinginfo_freerun : public timinginfo
{
public:
	timinginfo_freerun();

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_cyclictriggerperiod(const TAVO_COMMAND &cmd, double &t) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	double exposure;
	double blanking;
	double framereadout;
	/* Not freed by this class, so it must outlive its use here. */
	const timingtable *table;
};
