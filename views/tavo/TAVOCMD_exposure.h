/*
 * The exposure and timing model of a TAVO camera as the view's exposure,
 * synchronous-timing, output-trigger and master-pulse groups read it, and
 * the state the exposure setter leaves behind. No setup written so far sets
 * the model's part: 0 keeps the plain rules of those groups.
 */
#pragma once

#include <stdint.h>

struct TAVOCMD_EXPOSUREMODEL
{
	/* The model. */
	int32_t tdi_stages = 0;			// TDI stages the exposure spreads over (0: unknown)
	int32_t exposure_count_mode = 0;	// 1 or 2: exposure made of a count of frames (exposure type 33)
	int32_t exposure_count_base = 0;
	uint8_t hln_deferred_when_idle = 0;	// "HLN" is stacked while the view is idle
	uint8_t wet_halves_swapped = 0;		// the light-sheet halves "WET/T" and "WET/B" swapped
	uint8_t skip_pulsegen_update = 0;	// no "PGI" follows an exposure change
	uint8_t splitview_per_view_exposure = 0; // split view holds one exposure per view
	uint8_t perview_exposure_busy_rule = 0;	// the per-view exposure copies are busy-locked under "IPR" 'I'
	uint8_t frameinterval_by_exposure = 0;	// the internal frame interval is made through the exposure
	int32_t globalexposure_kind = 0;
	int32_t readout_scheme = 0;
	int32_t default_frameskip = 0;
	double shading_extra_readout = 0;	// s, added to the readout while shading calibration captures
	double tdi_line_time = 0;		// s, one TDI line (0: not a TDI timing)
	double line_speed_length = 0;		// the length the light-sheet line speed is made of
	double ndr_extra_interval = 0;		// s, added to the non-destructive frame interval
	uint8_t integout_extra_modes = 0;
	uint8_t grabber_readout_timeout = 0;	// the grabber's readout time-out follows the line frame
	uint8_t grabber_reset_on_idle = 0;	// the grabber resets its line pipeline on idle
	uint8_t polarity_programmable_only = 0;	// an output's polarity counts only on programmable outputs

	/* What the exposure setter and the line-rate setter leave. */
	int32_t mst_last_used = 0;		// the last per-colour exposure went by "MST"
	int32_t exposure_count = 0;
	int32_t last_tgw_shutter = 0;
	int32_t last_rat_usec = 0;
	double grabber_line_interval = 0;	// s, the line interval the grabber makes
};
