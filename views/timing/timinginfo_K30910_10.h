/*
 * Timing of the K30910-10: the exposure follows one timing table (the
 * nearest count of its exposure lines for the output area), falling back
 * to the AET grid; the frame is the output height plus 45 lines of 2200
 * clocks.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K30910_10 : public timinginfo
{
public:
	timinginfo_K30910_10();
	~timinginfo_K30910_10() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_invalidexposureperiod(const TAVO_COMMAND &cmd, double &t) const override;
	int exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const override;
	int get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

private:
	enum rounding
	{
		ROUNDED,    // t is the table's or the grid's time
		NOADDRESS,  // no output area: t unchanged
		NOTKNOWN,   // the table's values are not known: nothing given
	};
	/* A time as the camera makes it: the table's time of its count, else t on the AET grid. */
	rounding round_time(const TAVO_COMMAND &cmd, double &t, int32_t *count) const;
};
