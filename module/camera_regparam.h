// Per-camera settings handed to every camera view at creation: read from the
// grabber module's registry section and the sections named after the
// grabber, then overridden by the application's OEM mode and option words.
#pragma once

#include <stdint.h>

class qRegistry;
class qXml;

struct CAMERA_REGPARAM
{
	char cmdline[256];
	char trigger_source_software[64];
	char trigger_source_external[64];
	int32_t sleeptime_transferinfo;

	// flag byte A
	uint8_t force_support_tdi : 1;
	uint8_t accept_smear : 1;
	uint8_t force_support_framereadouttime : 1;
	uint8_t flag_a_unused3 : 1;
	uint8_t internal_emulation : 1;
	uint8_t output_mirror : 1;
	uint8_t enable_softwaretrigger_by_level : 1;
	uint8_t flag_a_unused7 : 1;

	// flag byte B
	uint8_t primary_buffer_direct : 1;
	uint8_t disable_multitap : 1;
	uint8_t fifooverflow_signal : 1;
	uint8_t writable_internalframerate : 1;
	uint8_t disable_camera_subarray : 1;
	uint8_t disable_threadprotection_lockdata : 1;
	uint8_t enable_directemgain : 1;
	uint8_t flag_b_unused7 : 1;

	int32_t property_apilevel; // "enable.property2", normalised
	int32_t primary_buffer_count;
	int32_t use_timestamp;
	int32_t use_tdi_as_tdi_extended;
	int32_t unlimited_camerafunction;
	int32_t lostframe_margin;
	int32_t clear_lostframetimer_at;
	int32_t enable_rotate;
	int32_t initialize_buffer;
	int32_t trigger_softwarestart;

	// flag byte C
	uint8_t option_k60487 : 1;
	uint8_t force_enable_softwaretrigger : 1;
	uint8_t force_use_singlesnap_as_softwaretrigger : 1;

	char override_exposure_max[16];
	int32_t quicklock;
	int32_t internalalloc_mincount_on_normal;
	int32_t internalalloc_mincount_on_recording;
	int32_t disable_keep_exposuretime_at_changing_readout_format;

	// flag byte D
	uint8_t disable_shortest_exposure : 1;

	int32_t mosaic_control;

	// flag byte E
	uint8_t force_disable_pixel_correction : 1;
	uint8_t force_enable_framebundle : 1;
	uint8_t use_sensormode_area_as_progressive : 1;
	uint8_t disable_auto_cornerreadout : 1;

	int32_t support_digital_binning;
	int32_t driftbinning_offset;
	char force_control_sensorcoolerfan[16];

	// flag byte F
	uint8_t enable_extended_pixelcorrect : 1;
	uint8_t disable_lostframe_timer : 1;
	uint8_t support_splitview_emulation : 1;
	uint8_t sensormode_normal_work_as_splitview : 1;
	uint8_t control_lightsheet_direction_on_area : 1;
	uint8_t emulate_highcontrastmode : 1;

	int32_t emulate_highcontrastmode_filtertype;
	int32_t emulate_imageop;

	// flag byte G
	uint8_t force_extra_primary_buffer : 1;
	uint8_t force_disable_extraction_limitation : 1;
	uint8_t directio_highoffset : 1;
	uint8_t force_internal_on_area_idle : 1;
	uint8_t oemflag : 1;
	uint8_t v3emulation_use_scanspeed_superslow : 1;
	uint8_t use_multiframe_in_snap : 1;
	uint8_t hold_priorityclass : 1;

	// flag byte H
	uint8_t enable_log_subarraycondition : 1;
	uint8_t enable_unknown_iidc2camera : 1;

	int32_t expand_device_buffercount;
	int32_t copy_buffer_threadcount;
	int32_t apilog_enable;
	int32_t enable_adjustment_mode;
	int32_t enable_shrink_imagedata;
	int32_t writable_distortioncorrection;
	int32_t alt_camerastamp_imageattribute;

	// flag byte I
	uint8_t support_idprop_photonnumberresolving_mode : 1;
	uint8_t embedded_linefooter : 1;
	uint8_t disable_block_nobuffering_recording : 1;

	int32_t disable_recording;

	// flag byte J
	uint8_t disable_imagingdevice_footer : 1;
	uint8_t visible_primarybuffer_totalbytes : 1;

	int32_t initialize_primarybuffer_totalbytes;

	// The overrides only set bits; they never clear what a key set.
	void overwrite_by_viewoemmode(int mode);
	// Walks the words up to the first 0.
	void overwrite_by_initoption(const int *words);
	// Walks at most `count` words, stopping early at a 0.
	void overwrite_by_initoption(const int *words, int count);
};

// A zero-filled record with the lost-frame margin preset to 100, as every
// maker of a record starts.
void clear_camera_regparam(CAMERA_REGPARAM &record);

// Fills the record from the registry at `registrypath` (the section, or the
// root when `section` is null), with the parent levels below "\Modules\"
// first when `inherit` is set, then applies the option object's OEM mode and
// option words.
void init_camera_regparam(const char *registrypath, const char *section, CAMERA_REGPARAM &record,
			  qXml *settings, unsigned inherit);

// One fill from one open registry.
void _init_camera_regparam(qRegistry &reg, const char *section, CAMERA_REGPARAM &record, qXml *settings);
