/*
 * What the view's sensor-mode group reads of a TAVO camera model beside the
 * command set's own state, and what a mode change leaves behind. No setup
 * written so far sets the model's part beyond the few the setups name: 0
 * keeps the plain rules of the group.
 */
#pragma once

#include <stdint.h>

struct TAVOCMD_SENSORMODEMODEL
{
	/* The model. */
	uint8_t svb_follows_binning = 0;	// "SVB" is sent again on every mode change
	uint8_t frd_forward_during_switch = 0;	// "FRD" stands at 'F' while "AMD" leaves 'L'
	uint8_t tdi_stage_deferred = 0;		// the TDI stage ("LVW") is not sent while in AREA
	uint8_t tdi_stage_resend = 0;		// ... and goes out again on every mode change
	uint8_t resend_readout_direction = 0;	// READOUT DIRECTION follows every mode change
	uint8_t line_restart_on_mode_change = 0; // the line trigger restarts at its shortest period
	uint8_t hsync_outputtrigger_always = 0;	// every output-trigger kind is refitted to the line
	uint8_t pulse_generator_output = 0;	// a TDI camera's mode change refreshes the master pulse
	uint8_t cmosmode_via_amd = 0;		// CMOS MODE also switches "AMD"
	uint8_t slitline_enabled = 0;		// the slit-line slots are offered
	int32_t bg_sh_off_outside_area = 0;	// corrections off in area modes, on in line modes
	int32_t datareduction_kind = 0;		// > 0: data reduction follows a light-sheet change

	/* What a mode change leaves. */
	int32_t bg_auto_off = 0, sh_auto_off = 0; // switched off by a change, to come back on
	int32_t line_bundle_height = 0;		// lines per bundle the timing uses
};
