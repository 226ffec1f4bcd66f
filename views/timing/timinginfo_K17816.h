/*
 * Timing of the K17816 split-readout area camera: exposure in whole sensor
 * lines of a fixed clock count, read from the centre both ways, with line
 * modes, a split view with its own exposure limits, and the invalid part of
 * an exposure. Everything is computed from the constants its factory stores
 * and the command state; the tables are only handed out.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K17816 : public timinginfo
{
public:
	timinginfo_K17816();
	~timinginfo_K17816() override;

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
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

	/* Clocks of one line in the current mode (the HLN value in the line modes). */
	int get_hclockcount(const TAVO_COMMAND &cmd) const;
	/* An AET time as the exposure the camera makes of it; 0. */
	int aet_to_exposuretime(const TAVO_COMMAND &cmd, double aet, double &t) const;
	/* Lines the trigger is delayed by with synchronous readout. */
	int get_triggerdelayline_synchronous(const TAVO_COMMAND &cmd) const;

	/* The model has split-view exposure limits. */
	static constexpr bool splitview_limits = true;
	/* The SSW word that switches the minimum exposures off is SSW "/1". */
	static constexpr bool ssw_channel1 = true;
	/* OMD 'P' is a line mode like OMD 'D'. */
	static constexpr bool omd_p_linemode = false;

	int32_t hclock_normal;          // clocks per line, normal scan
	int32_t hclock_normal_ext;      // normal scan, external edge/level trigger
	int32_t hclock_slow;            // slow scan (SSP 'S')
	int32_t hclock_slow_ext;
	int32_t readout_extra_lines;    // added to the half-height readout of a full frame
	double min_exposure;            // s, normal scan, internal
	double min_exposure_ext;        // normal scan, external edge/level
	double min_exposure_slow;
	double min_exposure_slow_ext;
	double invalid_exposure_max;    // s; 0 or less: no invalid exposure period
	double min_exposure_floor;      // absolute lower limit, internal
	double min_exposure_floor_ext;  // external edge/level
	double split_exposure_min;      // split view, normal scan
	double split_exposure_max;
	double split_exposure_min_slow; // split view, slow scan
	double split_exposure_max_slow;
	const timingtable *table_normal;
	const timingtable *table_normal_ext;
	const timingtable *table_slow;
	const timingtable *table_slow_ext;
	int32_t invalid_lines;          // line modes, level/edge full frame
	int32_t sync_delay_lines;       // trigger delay of synchronous readout
	int32_t invalid_lines_subarray; // SMD 'W'
	int32_t blanking_extra_lines;   // added to the trigger blanking
	int32_t invalid_lines_alt;      // ATG 'O'
	int32_t line_mode_extra_lines;  // added to the frame height in the line modes
};
