/*
 * Timing of the K24085-50E: the frame lasts the exposure plus the rows of
 * the table that do not expose, at most 35 frames per second; an internal
 * and an external table.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K24085_50E_50 : public timinginfo
{
public:
	timinginfo_K24085_50E_50();
	~timinginfo_K24085_50E_50() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	/* Seconds of the table's rows that do not expose, for the output area: 1, or 0 without area or values. */
	int get_unexposuretime(const TAVO_COMMAND &cmd, double &t) const;

	/* The AET time command's conversion of both K24085 models: clamped, else whole steps up. */
	static int aet_whole_steps(const TAVO_COMMAND &cmd, double t, double &aet);
	/* The larger of the AET default and minimum. */
	static int aet_default(const TAVO_COMMAND &cmd, double &t);

	const timingtable *table_internal;
	const timingtable *table_external;
	double max_frame_rate; // frames per second
};
