// Value-text tables and value maps shared by every camera view: the texts an
// application sees for mode values, and the translation of the short codes a
// serial-command camera answers into property values.
#pragma once

#include <stdint.h>

// One row of a value-text table; a row whose text is null ends the table.
struct PVT
{
	double value;
	const char *text;
};

// A property whose value text is its value written as a decimal integer
// points at this object; it is compared by address only and has no rows.
extern const PVT PVT_LONGMODE[1];

// One row of a value map keyed by a character code (low byte of the key);
// a row whose key is 0 ends the map.
struct VALUEMAP
{
	int64_t code;
	double value;
};

// One row of a value map keyed by a code text; a row whose key is null ends
// the map (the maps whose names end in "_string").
struct VALUEMAP_STRING
{
	const char *code;
	double value;
};

// The value of the row of `map` whose character code (low byte) is `letter`;
// false when the map is null or has no such row.
bool valuemap_lookup(const VALUEMAP *map, int letter, double &value);

// First index i with x <= values[i]; count - 1 when there is none.
int search_from_valuemap(double x, const double *values, int count);

// Text of the first row of `table` whose value equals `value`, or null.
const char *pvt_text_of(const PVT *table, double value);

extern const PVT pvt__vxqfocus_mode[];
extern const PVT pvt__vxqfocus_vardate[];
extern const PVT pvt_attachbuffer_target[];
extern const PVT pvt_binning[];
extern const PVT pvt_calibdatastatus[];
extern const PVT pvt_camerastatus_calibration[];
extern const PVT pvt_camerastatus_inputtrigger[];
extern const PVT pvt_camerastatus_intensity[];
extern const PVT pvt_capturemode[];
extern const PVT pvt_ccdmode[];
extern const PVT pvt_cmosmode[];
extern const PVT pvt_colortype[];
extern const PVT pvt_confocal_scanmode[];
extern const PVT pvt_coolerstatus[];
extern const PVT pvt_darkcalib_target[];
extern const PVT pvt_defectcorrect_method[];
extern const PVT pvt_defectcorrect_mode[];
extern const PVT pvt_devbufmode[];
extern const PVT pvt_digitalbinning_method[];
extern const PVT pvt_emgainwarningstatus[];
extern const PVT pvt_exposuretime_control[];
extern const PVT pvt_firsttriggerbehavior[];
extern const PVT pvt_framestamp_producer[];
extern const PVT pvt_globalexposure[];
extern const PVT pvt_hotpixelcorrect_level[];
extern const PVT pvt_hv2_mode[];
extern const PVT pvt_image_bitdepthalignment[];
extern const PVT pvt_image_pixelformat[];
extern const PVT pvt_imagefilter[];
extern const PVT pvt_imagefooter_format[];
extern const PVT pvt_imageop_mode[];
extern const PVT pvt_intensitylut[];
extern const PVT pvt_interframealu[];
extern const PVT pvt_internalemulation[];
extern const PVT pvt_internallinerate_control[];
extern const PVT pvt_internalpreferredframerate_behavior[];
extern const PVT pvt_lightmode[];
extern const PVT pvt_m_shutter[];
extern const PVT pvt_masterpulse_control[];
extern const PVT pvt_masterpulse_mode[];
extern const PVT pvt_masterpulse_triggersource[];
extern const PVT pvt_mode[];
extern const PVT pvt_mppmode[];
extern const PVT pvt_multilinesensor_linedelayxrayfocus[];
extern const PVT pvt_multilinesensor_readoutmode[];
extern const PVT pvt_outputdata_operation[];
extern const PVT pvt_outputdata_orientation[];
extern const PVT pvt_outputintensity[];
extern const PVT pvt_outputtrigger_basesensor[];
extern const PVT pvt_outputtrigger_channelsync[];
extern const PVT pvt_outputtrigger_kind[];
extern const PVT pvt_outputtrigger_programablestart[];
extern const PVT pvt_outputtrigger_source[];
extern const PVT pvt_outputtriggeractive[];
extern const PVT pvt_pacectrlmode[];
extern const PVT pvt_primarybuffer_mode[];
extern const PVT pvt_readout_dir[];
extern const PVT pvt_readout_unit[];
extern const PVT pvt_sensorcooler[];
extern const PVT pvt_sensormode[];
extern const PVT pvt_sensormode_tdiexposure[];
extern const PVT pvt_sensortemperature_status[];
extern const PVT pvt_shadingcalib_capturechannel[];
extern const PVT pvt_shadingcalib_method[];
extern const PVT pvt_shiftroi_direction[];
extern const PVT pvt_shiftroi_mode[];
extern const PVT pvt_shutter_mode[];
extern const PVT pvt_subunit_control[];
extern const PVT pvt_subunit_pinholesize[];
extern const PVT pvt_syncreadout_systemblank[];
extern const PVT pvt_systemalive[];
extern const PVT pvt_tapgaincalib_method[];
extern const PVT pvt_testpatternkind[];
extern const PVT pvt_timestamp[];
extern const PVT pvt_timestamp_producer[];
extern const PVT pvt_timestamptrigger_impedance[];
extern const PVT pvt_timestamptrigger_polarity[];
extern const PVT pvt_timing_exposure[];
extern const PVT pvt_timing_integout[];
extern const PVT pvt_trigger_firstexposure[];
extern const PVT pvt_trigger_impedance[];
extern const PVT pvt_trigger_mode[];
extern const PVT pvt_trigger_pin[];
extern const PVT pvt_triggeractive[];
extern const PVT pvt_triggerenable_active[];
extern const PVT pvt_triggerenable_polarity[];
extern const PVT pvt_triggerenable_source[];
extern const PVT pvt_triggerpol[];
extern const PVT pvt_triggersource[];
extern const PVT pvt_whitebalance[];

extern const VALUEMAP valuemap_amplifiergain[];
extern const VALUEMAP valuemap_ccdmode[];
extern const VALUEMAP valuemap_cmosmode[];
extern const VALUEMAP valuemap_contrast_control[];
extern const VALUEMAP valuemap_defectcorrect_mode[];
extern const VALUEMAP valuemap_emgainwarning_alarm[];
extern const VALUEMAP valuemap_emgainwarning_status[];
extern const VALUEMAP valuemap_exposuretime_control_dce[];
extern const VALUEMAP valuemap_frame_readout_direction_char[];
extern const VALUEMAP valuemap_framebundle_horizontally[];
extern const VALUEMAP valuemap_framebundle_vertically[];
extern const VALUEMAP valuemap_general_mode[];
extern const VALUEMAP valuemap_hotpixelcorrect_level[];
extern const VALUEMAP valuemap_ipr_frameaverageingmode[];
extern const VALUEMAP valuemap_ipr_recursivefilter[];
extern const VALUEMAP valuemap_ipr_spotnoisereducer[];
extern const VALUEMAP valuemap_lightmode[];
extern const VALUEMAP valuemap_mechanicalshutter_act[];
extern const VALUEMAP valuemap_mechanicalshutter_ash[];
extern const VALUEMAP valuemap_mppmode[];
extern const VALUEMAP valuemap_outputtrigger_source_char[];
extern const VALUEMAP_STRING valuemap_outputtrigger_source_string[];
extern const VALUEMAP valuemap_readout_direction_char[];
extern const VALUEMAP_STRING valuemap_readout_direction_string[];
extern const VALUEMAP valuemap_readoutspeed_ssp_sh[];
extern const VALUEMAP valuemap_readoutspeed_ssp_shu[];
extern const VALUEMAP valuemap_readoutspeed_ssp_sm[];
extern const VALUEMAP valuemap_readoutspeed_ssp_smh[];
extern const VALUEMAP valuemap_sensitivitymode[];
extern const VALUEMAP valuemap_sensorcooler_wo_tst[];
extern const VALUEMAP valuemap_shutter_mode[];
extern const VALUEMAP valuemap_timestamp_mode_lineoverwriteleft[];
extern const VALUEMAP valuemap_trigger_connector[];
extern const VALUEMAP valuemap_trigger_impedance[];
extern const VALUEMAP valuemap_trigger_polarity[];
