/*
 * Timing of the K30910-22 split-readout area cameras: the K17816 design
 * (whole lines of a fixed clock count, line modes, invalid exposure period)
 * without the split-view exposure limits, with the minimum exposures switched
 * off by SSW itself and OMD 'P' read as a line mode.
 */
#pragma once

#include "timinginfo.h"

/* Holds the constants of one camera model, while the arithmetic lives in the splitreadout
   template, instantiated on this type. Most overrides pass the object and cmd on to it, so the
   fields act as parameters and renaming or removing one affects the template as well. The methods
   are const and keep no results, so each call works from the current command values. */
class timinginfo_K30910_22 : public timinginfo
{
public:
	timinginfo_K30910_22();
	~timinginfo_K30910_22() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	/* Both overloads are declared because overriding only one would hide the other from callers
	   that use this type directly. */
	int get_exposuretime(const TAVO_COMMAND &cmd, double &t1, double &t2) const override;
	int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_mintriggerblanking(const TAVO_COMMAND &cmd, double &t) const override;
	int get_invalidexposureperiod(const TAVO_COMMAND &cmd, double &t) const override;
	int get_invalidexposureperiod_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const override;
	int query_exposuretime(const TAVO_COMMAND &cmd, double &t, int step) const override;
	int get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;

	int get_hclockcount(const TAVO_COMMAND &cmd) const;
	int aet_to_exposuretime(const TAVO_COMMAND &cmd, double aet, double &t) const;
	int get_triggerdelayline_synchronous(const TAVO_COMMAND &cmd) const;

	/* Compile-time switches for the differences from the K17816 design listed above. They belong
	   to the type, so they are the same for every object and cannot be changed at run time, unlike
	   the fields below. */
	static constexpr bool splitview_limits = false;
	static constexpr bool ssw_channel1 = false;
	static constexpr bool omd_p_linemode = true;

	/* Members are initialised in the order declared here, and the constructor's list follows it. A
	   new field needs an entry there too, or it starts with an indeterminate value. */
	int32_t hclock_normal;
	int32_t hclock_normal_ext;
	int32_t hclock_slow;
	int32_t hclock_slow_ext;
	int32_t readout_extra_lines;
	double min_exposure;
	double min_exposure_ext;
	double min_exposure_slow;
	double min_exposure_slow_ext;
	/* Borrowed pointers: copying the object copies the addresses, and both copies then refer to
	   the same tables. */
	const timingtable *table_normal;
	const timingtable *table_normal_ext;
	const timingtable *table_slow;
	const timingtable *table_slow_ext;
	double invalid_exposure_max;
	double min_exposure_floor;
	double min_exposure_floor_ext;
	int32_t invalid_lines;
	int32_t sync_delay_lines;
	int32_t invalid_lines_subarray;
	/* Not used by get_blankingtime, which gives 0 whatever this holds. */
	int32_t blanking_extra_lines;
	int32_t invalid_lines_alt;
	int32_t line_mode_extra_lines;
};
