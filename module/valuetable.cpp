// The value-text tables and value maps shared by the camera views. Data
// only: each table ends with a row whose text (or key) is null.
#include "valuetable.h"

// Translates between numbers, texts and letters for the camera views. The text tables word a
// property's value, the value maps turn a code letter into a value, and many maps yield the
// numbers that a text table of similar name puts into words. pvt_text_of stops at a null text, not
// at value 0, while valuemap_lookup stops at code 0, so a table without its last row would be read
// past its end. Both take the first match, so row order matters only between rows with equal keys.
// The data is constant and no call leaves state behind.
const PVT PVT_LONGMODE[1] = { { 0, nullptr } };

const PVT pvt__vxqfocus_mode[] = {
	{ 1, "ROUGH" },
	{ 2, "FINE" },
	{ 0, nullptr },
};

const PVT pvt__vxqfocus_vardate[] = {
	{ 1, "Y COORD AND VARIANCE" },
	{ 2, "VARIANCE AND Z COORD" },
	{ 3, "Y COORD AND Z COORD" },
	{ 0, nullptr },
};

const PVT pvt_attachbuffer_target[] = {
	{ 1, "EACH FRAME" },
	{ 2, "EVERY CHANNEL" },
	{ 0, nullptr },
};

// Square binning is stored as its single factor, 4 for "4x4". Unequal factors are packed as first
// * 100 + second: "1x16" is 1 * 100 + 16 = 116 and "2x4" is 204. The square values listed stay
// below 100, so the two forms do not collide.
const PVT pvt_binning[] = {
	{ 1, "1x1" },
	{ 2, "2x2" },
	{ 4, "4x4" },
	{ 6, "6x6" },
	{ 8, "8x8" },
	{ 12, "12x12" },
	{ 16, "16x16" },
	{ 32, "32x32" },
	{ 102, "1x2" },
	{ 103, "1x3" },
	{ 104, "1x4" },
	{ 108, "1x8" },
	{ 116, "1x16" },
	{ 204, "2x4" },
	{ 0, nullptr },
};

const PVT pvt_calibdatastatus[] = {
	{ 1, "NONE" },
	{ 2, "FORWARD" },
	{ 3, "BACKWARD" },
	{ 4, "BOTH" },
	{ 0, nullptr },
};

const PVT pvt_camerastatus_calibration[] = {
	{ 1, "DONE" },
	{ 2, "NOT YET" },
	{ 3, "NO TRIGGER" },
	{ 4, "TOO FREQUENT TRIGGER" },
	{ 5, "OUT OF ADJUSTABLE RANGE" },
	{ 6, "UNSUITABLE TABLE" },
	{ 7, "TOO DARK" },
	{ 8, "TOO BRIGHT" },
	{ 9, "NOT DETECT OBJECT" },
	{ 0, nullptr },
};

const PVT pvt_camerastatus_inputtrigger[] = {
	{ 1, "GOOD" },
	{ 2, "NONE" },
	{ 3, "TOO FREQUENT" },
	{ 0, nullptr },
};

// 5 and 6 have no row, so pvt_text_of gives null for them.
const PVT pvt_camerastatus_intensity[] = {
	{ 1, "GOOD" },
	{ 2, "TOO DARK" },
	{ 3, "TOO BRIGHT" },
	{ 4, "UNCARE" },
	{ 7, "NO DATA" },
	{ 0, nullptr },
};

const PVT pvt_capturemode[] = {
	{ 1, "NORMAL DATA" },
	{ 2, "DARK CALIBRATION" },
	{ 3, "SHADING CALIBRATION" },
	{ 4, "TAP GAIN CALIBRATION" },
	{ 5, "BACK FOCUS CALIBRATION" },
	{ 6, "VXQ FOCUS" },
	{ 7, "VXQ FOCUS IMAGING" },
	{ 0, nullptr },
};

const PVT pvt_ccdmode[] = {
	{ 1, "NORMAL CCD" },
	{ 2, "EM CCD" },
	{ 0, nullptr },
};

const PVT pvt_cmosmode[] = {
	{ 1, "NORMAL" },
	{ 2, "NON DESTRUCTIVE" },
	{ 0, nullptr },
};

const PVT pvt_colortype[] = {
	{ 1, "B/W" },
	{ 2, "RGB" },
	{ 3, "BGR" },
	{ 6, "YUV422" },
	{ 0, nullptr },
};

const PVT pvt_confocal_scanmode[] = {
	{ 1, "SIMULTANEOUS" },
	{ 2, "SEQUENTIAL" },
	{ 0, nullptr },
};

// A negative value carries the error number with its sign turned: -7 reads ERROR7. NONE is a real
// entry of value 0; the last row has the same value and ends the table only through its null text.
const PVT pvt_coolerstatus[] = {
	{ -16, "ERROR16" },
	{ -15, "ERROR15" },
	{ -14, "ERROR14" },
	{ -13, "ERROR13" },
	{ -12, "ERROR12" },
	{ -11, "ERROR11" },
	{ -10, "ERROR10" },
	{ -9, "ERROR9" },
	{ -8, "ERROR8" },
	{ -7, "ERROR7" },
	{ -6, "ERROR6" },
	{ -5, "ERROR5" },
	{ -4, "ERROR4" },
	{ -3, "ERROR3" },
	{ -2, "ERROR2" },
	{ -1, "ERROR1" },
	{ 0, "NONE" },
	{ 1, "OFF" },
	{ 2, "READY" },
	{ 3, "BUSY" },
	{ 4, "ALWAYS" },
	{ 5, "WARNING" },
	{ 0, nullptr },
};

const PVT pvt_darkcalib_target[] = {
	{ 1, "ALL" },
	{ 2, "ANALOG" },
	{ 3, "DIGITAL" },
	{ 0, nullptr },
};

// Values start at 3, so a row's position cannot stand in for its value.
const PVT pvt_defectcorrect_method[] = {
	{ 3, "CEILING" },
	{ 4, "PREVIOUS" },
	{ 5, "NEXT" },
	{ 0, nullptr },
};

// ON stands before OFF although its value is higher. The search goes by value, so 2 gives ON and 1
// gives OFF wherever the rows stand.
const PVT pvt_defectcorrect_mode[] = {
	{ 2, "ON" },
	{ 1, "OFF" },
	{ 3, "DEFECT" },
	{ 4, "NOISY" },
	{ 0, nullptr },
};

const PVT pvt_devbufmode[] = {
	{ 1, "THRU" },
	{ 2, "SNAPSHOT" },
	{ 6, "SNAPSHOTEX" },
	{ 0, nullptr },
};

const PVT pvt_digitalbinning_method[] = {
	{ 1, "MINIMUM" },
	{ 2, "MAXIMUM" },
	{ 3, "ODD" },
	{ 4, "EVEN" },
	{ 5, "ADDITION" },
	{ 6, "AVERAGE" },
	{ 0, nullptr },
};

const PVT pvt_emgainwarningstatus[] = {
	{ 1, "NORMAL" },
	{ 2, "WARNING" },
	{ 3, "PROTECTED" },
	{ 0, nullptr },
};

const PVT pvt_exposuretime_control[] = {
	{ 1, "OFF" },
	{ 2, "NORMAL" },
	{ 3, "FULL" },
	{ 4, "DARK EMULATION" },
	{ 0, nullptr },
};

const PVT pvt_firsttriggerbehavior[] = {
	{ 1, "START EXPOSURE" },
	{ 2, "START READOUT" },
	{ 0, nullptr },
};

// Same numbers and texts as pvt_timestamp_producer; a change to one table must be repeated in the
// other if the two are to keep agreeing.
const PVT pvt_framestamp_producer[] = {
	{ 1, "NONE" },
	{ 2, "ZELO MODULE" },
	{ 3, "KERNEL DRIVER" },
	{ 4, "CAPTURE DEVICE" },
	{ 5, "IMAGING DEVICE" },
	{ 6, "USER FPGA" },
	{ 0, nullptr },
};

const PVT pvt_globalexposure[] = {
	{ 1, "NONE" },
	{ 2, "ALWAYS" },
	{ 3, "DELAYED" },
	{ 4, "EMULATE" },
	{ 5, "GLOBAL RESET" },
	{ 0, nullptr },
};

const PVT pvt_hotpixelcorrect_level[] = {
	{ 1, "STANDARD" },
	{ 2, "MINIMUM" },
	{ 3, "AGGRESSIVE" },
	{ 0, nullptr },
};

const PVT pvt_hv2_mode[] = {
	{ 1, "OFF" },
	{ 2, "ON" },
	{ 3, "INTERLOCK" },
	{ 0, nullptr },
};

const PVT pvt_image_bitdepthalignment[] = {
	{ 1, "LSB" },
	{ 2, "MSB" },
	{ 0, nullptr },
};

// Rows are not sorted by number (5 stands before 2), so a search that relies on ascending values
// would not work here.
const PVT pvt_image_pixelformat[] = {
	{ 1, "MONO8" },
	{ 3, "MONO12" },
	{ 5, "MONO12P" },
	{ 2, "MONO16" },
	{ 21, "YUV411" },
	{ 22, "YUV422" },
	{ 23, "YUV444" },
	{ 33, "RGB24" },
	{ 34, "RGB48" },
	{ 41, "BGR24" },
	{ 42, "BGR48" },
	{ 4097, "BGGR8" },
	{ 4098, "BGGR16" },
	{ 0, nullptr },
};

// THROUGH has value 0, like the closing row. The text is tested before the value, so 0 gives
// THROUGH, while 2 runs on to the null text and gives null.
const PVT pvt_imagefilter[] = {
	{ 0, "THROUGH" },
	{ 1, "PATTERN 1" },
	{ 0, nullptr },
};

const PVT pvt_imagefooter_format[] = {
	{ 1, "NONE" },
	{ 3, "K30910-50U-52" },
	{ 31, "LINE" },
	{ 0, nullptr },
};

const PVT pvt_imageop_mode[] = {
	{ 1, "CLASSIC" },
	{ 2, "THROUGH" },
	{ 3, "FRAME AVERAGING" },
	{ 4, "RECURSIVE" },
	{ 5, "SPOT NOISE REDUCER" },
	{ 6, "ACCUMULATE" },
	{ 7, "LINE AVERAGING" },
	{ 8, "LINE ACCUMULATE" },
	{ 0, nullptr },
};

const PVT pvt_intensitylut[] = {
	{ 1, "THROUGH" },
	{ 2, "PAGE" },
	{ 3, "CLIP" },
	{ 0, nullptr },
};

const PVT pvt_interframealu[] = {
	{ 1, "OFF" },
	{ 2, "TRIGGER SOURCE ALL" },
	{ 3, "TRIGGER SOURCE INTERNAL ONLY" },
	{ 0, nullptr },
};

const PVT pvt_internalemulation[] = {
	{ 1, "SHORTER EXPOSURE TIME" },
	{ 2, "FASTER FRAME RATE" },
	{ 3, "ABANDON WRONG FRAME" },
	{ 4, "BURST MODE" },
	{ 5, "FRAME RATE CONTROL" },
	{ 6, "PREFERRED FRAME RATE" },
	{ 7, "INDIVIDUAL EXPOSURE TIME" },
	{ 0, nullptr },
};

const PVT pvt_internallinerate_control[] = {
	{ 1, "SYNC EXPOSURETIME" },
	{ 2, "PRIORITIZE LINERATE" },
	{ 0, nullptr },
};

const PVT pvt_internalpreferredframerate_behavior[] = {
	{ 1, "NEAREST" },
	{ 2, "MAX CLIP" },
	{ 3, "MIN REQUEST" },
	{ 0, nullptr },
};

const PVT pvt_lightmode[] = {
	{ 1, "LOW LIGHT" },
	{ 2, "HIGH LIGHT" },
	{ 0, nullptr },
};

const PVT pvt_m_shutter[] = {
	{ 1, "AUTO" },
	{ 2, "CLOSE" },
	{ 3, "OPEN" },
	{ 0, nullptr },
};

const PVT pvt_masterpulse_control[] = {
	{ 1, "OFF" },
	{ 2, "ON" },
	{ 3, "AUTO" },
	{ 0, nullptr },
};

const PVT pvt_masterpulse_mode[] = {
	{ 1, "CONTINUOUS" },
	{ 2, "START" },
	{ 3, "BURST" },
	{ 0, nullptr },
};

const PVT pvt_masterpulse_triggersource[] = {
	{ 1, "EXTERNAL" },
	{ 2, "SOFTWARE" },
	{ 0, nullptr },
};

// OFF is 1, not 0, so the value cannot be used as a C truth value; 0 itself has no text.
const PVT pvt_mode[] = {
	{ 1, "OFF" },
	{ 2, "ON" },
	{ 0, nullptr },
};

const PVT pvt_mppmode[] = {
	{ 1, "STANDARD MPP" },
	{ 2, "NON MPP" },
	{ 3, "EXTENDED MPP" },
	{ 4, "SOLBERAN MPP" },
	{ 0, nullptr },
};

const PVT pvt_multilinesensor_linedelayxrayfocus[] = {
	{ 1, "NEAR" },
	{ 2, "DISTANT" },
	{ 0, nullptr },
};

const PVT pvt_multilinesensor_readoutmode[] = {
	{ 1, "SYNC ACCUMULATE" },
	{ 2, "SYNC AVERAGE" },
	{ 0, nullptr },
};

const PVT pvt_outputdata_operation[] = {
	{ 1, "RAW" },
	{ 2, "ALIGNED" },
	{ 0, nullptr },
};

const PVT pvt_outputdata_orientation[] = {
	{ 1, "NORMAL" },
	{ 2, "MIRROR" },
	{ 3, "FLIP" },
	{ 4, "ROTATE" },
	{ 0, nullptr },
};

const PVT pvt_outputintensity[] = {
	{ 1, "NORMAL" },
	{ 2, "TESTPATTERN" },
	{ 0, nullptr },
};

// VIEW 1 and VIEW 2 carry their own number, but 15 and 16 mean any and all views, so the value
// must not be used as a view index unchecked.
const PVT pvt_outputtrigger_basesensor[] = {
	{ 1, "VIEW 1" },
	{ 2, "VIEW 2" },
	{ 15, "ANY VIEW" },
	{ 16, "ALL VIEWS" },
	{ 0, nullptr },
};

const PVT pvt_outputtrigger_channelsync[] = {
	{ 1, "1 CHANNEL" },
	{ 2, "2 CHANNELS" },
	{ 3, "3 CHANNELS" },
	{ 0, nullptr },
};

const PVT pvt_outputtrigger_kind[] = {
	{ 1, "LOW" },
	{ 2, "EXPOSURE" },
	{ 3, "PROGRAMABLE" },
	{ 4, "TRIGGER READY" },
	{ 5, "HIGH" },
	{ 6, "ANYROW EXPOSURE" },
	{ 0, nullptr },
};

const PVT pvt_outputtrigger_programablestart[] = {
	{ 1, "FIRST EXPOSURE" },
	{ 2, "FIRST READOUT" },
	{ 0, nullptr },
};

// 5 has no row. TRIGGER is 6, the number both output trigger source maps give for T.
const PVT pvt_outputtrigger_source[] = {
	{ 1, "EXPOSURE" },
	{ 2, "READOUT END" },
	{ 3, "VSYNC" },
	{ 4, "HSYNC" },
	{ 6, "TRIGGER" },
	{ 0, nullptr },
};

const PVT pvt_outputtriggeractive[] = {
	{ 1, "EDGE" },
	{ 2, "LEVEL" },
	{ 0, nullptr },
};

const PVT pvt_pacectrlmode[] = {
	{ 1, "OFF" },
	{ 2, "INTERVAL" },
	{ 3, "THINNING" },
	{ 0, nullptr },
};

const PVT pvt_primarybuffer_mode[] = {
	{ 1, "AUTO" },
	{ 2, "DIRECT" },
	{ 3, "USER SET" },
	{ 0, nullptr },
};

const PVT pvt_readout_dir[] = {
	{ 1, "FORWARD" },
	{ 2, "BACKWARD" },
	{ 3, "BY TRIGGER" },
	{ 4, "CONVERGE" },
	{ 5, "DIVERGE" },
	{ 6, "FORWARD BIDIRECTION" },
	{ 7, "REVERSE BIDIRECTION" },
	{ 0, nullptr },
};

const PVT pvt_readout_unit[] = {
	{ 2, "FRAME" },
	{ 3, "BUNDLED LINE" },
	{ 4, "BUNDLED FRAME" },
	{ 0, nullptr },
};

// MAX is 4 and 3 has no row; valuemap_sensorcooler_wo_tst gives 4 for 'M' to match.
const PVT pvt_sensorcooler[] = {
	{ 1, "OFF" },
	{ 2, "ON" },
	{ 4, "MAX" },
	{ 0, nullptr },
};

const PVT pvt_sensormode[] = {
	{ 1, "AREA" },
	{ 2, "SLIT" },
	{ 3, "LINE" },
	{ 4, "TDI" },
	{ 5, "FRAMING" },
	{ 6, "PARTIAL AREA" },
	{ 7, "SELECTED LINES" },
	{ 8, "MULTI LINE" },
	{ 9, "SLIT LINE" },
	{ 10, "TDI EXTENDED" },
	{ 11, "PANORAMIC" },
	{ 12, "PROGRESSIVE" },
	{ 13, "CORNER READOUT" },
	{ 14, "SPLIT VIEW" },
	{ 15, "VXQ MACRO" },
	{ 16, "DUAL LIGHT SHEET" },
	{ 17, "OVERSCAN" },
	{ 18, "PHOTON NUMBER RESOLVING" },
	{ 19, "WHOLE LINES" },
	{ 20, "ROI SWITCHING" },
	{ 0, nullptr },
};

const PVT pvt_sensormode_tdiexposure[] = {
	{ 1, "NORMAL" },
	{ 2, "EXTENDED" },
	{ 3, "SHUTTER" },
	{ 0, nullptr },
};

// Counts from 0, unlike pvt_emgainwarningstatus: 1 is WARNING here but NORMAL there, so neither
// table can serve for the other.
const PVT pvt_sensortemperature_status[] = {
	{ 0, "NORMAL" },
	{ 1, "WARNING" },
	{ 2, "PROTECTION" },
	{ 0, nullptr },
};

const PVT pvt_shadingcalib_capturechannel[] = {
	{ 1, "ALL" },
	{ 2, "CCD1" },
	{ 3, "CCD2" },
	{ 0, nullptr },
};

const PVT pvt_shadingcalib_method[] = {
	{ 1, "AVERAGE" },
	{ 2, "MAXIMUM" },
	{ 3, "USE TARGET" },
	{ 0, nullptr },
};

const PVT pvt_shiftroi_direction[] = {
	{ 1, "FORWARD" },
	{ 2, "BACKWARD" },
	{ 0, nullptr },
};

const PVT pvt_shiftroi_mode[] = {
	{ 1, "OFF" },
	{ 2, "VERTICAL" },
	{ 3, "HORIZONTAL" },
	{ 4, "BOTH" },
	{ 0, nullptr },
};

const PVT pvt_shutter_mode[] = {
	{ 1, "GLOBAL" },
	{ 2, "ROLLING" },
	{ 0, nullptr },
};

// Three states, not two: 0 is NOT INSTALLED and 1 is OFF. The row for 0 has to stand before the
// closing row to be found.
const PVT pvt_subunit_control[] = {
	{ 2, "ON" },
	{ 1, "OFF" },
	{ 0, "NOT INSTALLED" },
	{ 0, nullptr },
};

const PVT pvt_subunit_pinholesize[] = {
	{ 1, "ERROR" },
	{ 2, "SMALL" },
	{ 3, "MEDIUM" },
	{ 4, "LARGE" },
	{ 0, nullptr },
};

const PVT pvt_syncreadout_systemblank[] = {
	{ 1, "STANDARD" },
	{ 2, "MINIMUM" },
	{ 0, nullptr },
};

const PVT pvt_systemalive[] = {
	{ 1, "OFFLINE" },
	{ 2, "ONLINE" },
	{ 3, "ERROR" },
	{ 0, nullptr },
};

// These texts are in mixed case and are returned as written, so a case-sensitive comparison of
// "Average" with the "AVERAGE" of pvt_shadingcalib_method fails.
const PVT pvt_tapgaincalib_method[] = {
	{ 1, "Average" },
	{ 2, "Maximum" },
	{ 3, "Minimum" },
	{ 0, nullptr },
};

const PVT pvt_testpatternkind[] = {
	{ 4, "HORZGRADATION" },
	{ 5, "IHORZGRADATION" },
	{ 6, "VERTGRADATION" },
	{ 7, "IVERTGRADATION" },
	{ 8, "LINE" },
	{ 9, "ILINE" },
	{ 2, "FLAT" },
	{ 3, "IFLAT" },
	{ 10, "DIAGONAL" },
	{ 11, "IDIAGONAL" },
	{ 12, "FRAME COUNT" },
	{ 13, "PIXEL INCREMENT" },
	{ 14, "MODULE ID" },
	{ 0, nullptr },
};

const PVT pvt_timestamp[] = {
	{ 1, "NONE" },
	{ 2, "LINE BEFORE LEFT" },
	{ 3, "LINE OVERWRITE LEFT" },
	{ 4, "AREA BEFORE LEFT" },
	{ 5, "AREA OVERWRITE LEFT" },
	{ 0, nullptr },
};

const PVT pvt_timestamp_producer[] = {
	{ 1, "NONE" },
	{ 2, "ZELO MODULE" },
	{ 3, "KERNEL DRIVER" },
	{ 4, "CAPTURE DEVICE" },
	{ 5, "IMAGING DEVICE" },
	{ 6, "USER FPGA" },
	{ 0, nullptr },
};

const PVT pvt_timestamptrigger_impedance[] = {
	{ 1, "HIGH" },
	{ 2, "LOW" },
	{ 0, nullptr },
};

const PVT pvt_timestamptrigger_polarity[] = {
	{ 1, "NEGATIVE" },
	{ 2, "POSITIVE" },
	{ 0, nullptr },
};

const PVT pvt_timing_exposure[] = {
	{ 1, "AFTER READOUT" },
	{ 2, "OVERLAP READOUT" },
	{ 3, "ROLLING" },
	{ 4, "ALWAYS" },
	{ 5, "TDI" },
	{ 0, nullptr },
};

const PVT pvt_timing_integout[] = {
	{ 1, "CAPTURING" },
	{ 2, "ALWAYS" },
	{ 3, "1 MISSING" },
	{ 4, "1 MISSING 1 SPIKE" },
	{ 0, nullptr },
};

const PVT pvt_trigger_firstexposure[] = {
	{ 1, "NEW" },
	{ 2, "CURRENT" },
	{ 0, nullptr },
};

const PVT pvt_trigger_impedance[] = {
	{ 1, "HIGH" },
	{ 2, "LOW" },
	{ 0, nullptr },
};

// 2, 4 and 5 have no row. START is 6 here but 4 in pvt_triggerenable_active.
const PVT pvt_trigger_mode[] = {
	{ 1, "NORMAL" },
	{ 3, "PIV" },
	{ 6, "START" },
	{ 7, "MULTIGATE" },
	{ 8, "MULTIFRAME" },
	{ 9, "SEQUENTIAL" },
	{ 10, "SHIFTROI BURST" },
	{ 0, nullptr },
};

const PVT pvt_trigger_pin[] = {
	{ 1, "INTERFACE" },
	{ 2, "BNC" },
	{ 3, "MULTI" },
	{ 4, "SMA" },
	{ 11, "USER" },
	{ 31, "SINGLEEND" },
	{ 32, "LVDS" },
	{ 33, "PHOTOCOUPLER" },
	{ 0, nullptr },
};

// LEVEL is 2 here but 3 in pvt_triggerenable_active, so a value must be read with its own
// property's table.
const PVT pvt_triggeractive[] = {
	{ 1, "EDGE" },
	{ 2, "LEVEL" },
	{ 3, "SYNCREADOUT" },
	{ 4, "POINT" },
	{ 0, nullptr },
};

const PVT pvt_triggerenable_active[] = {
	{ 2, "ALWAYS" },
	{ 3, "LEVEL" },
	{ 4, "START" },
	{ 6, "BURST" },
	{ 0, nullptr },
};

// Keeps the two numbers of pvt_triggerpol and adds INTERLOCK, so 3 has a text here and none there.
const PVT pvt_triggerenable_polarity[] = {
	{ 1, "NEGATIVE" },
	{ 2, "POSITIVE" },
	{ 3, "INTERLOCK" },
	{ 0, nullptr },
};

const PVT pvt_triggerenable_source[] = {
	{ 1, "CC1" },
	{ 2, "CC2" },
	{ 3, "CC3" },
	{ 4, "CC4" },
	{ 5, "BNC" },
	{ 6, "OPTICAL" },
	{ 7, "MULTI" },
	{ 8, "SMA" },
	{ 0, nullptr },
};

const PVT pvt_triggerpol[] = {
	{ 1, "NEGATIVE" },
	{ 2, "POSITIVE" },
	{ 0, nullptr },
};

const PVT pvt_triggersource[] = {
	{ 1, "INTERNAL" },
	{ 2, "EXTERNAL" },
	{ 3, "SOFTWARE" },
	{ 4, "MASTER PULSE" },
	{ 0, nullptr },
};

const PVT pvt_whitebalance[] = {
	{ 1, "FLAT" },
	{ 2, "AUTO" },
	{ 3, "TEMPERATURE" },
	{ 4, "USER PRESET" },
	{ 0, nullptr },
};

// 'L' maps to 0, a real result, so a miss can be told only from the return value of
// valuemap_lookup, not from the number.
const VALUEMAP valuemap_amplifiergain[] = {
	{ 'L', 0 },
	{ 'H', 1 },
	{ 'S', 2 },
	{ 0, 0 },
};

const VALUEMAP valuemap_ccdmode[] = {
	{ 'N', 1 },
	{ 'G', 2 },
	{ 0, 0 },
};

const VALUEMAP valuemap_cmosmode[] = {
	{ 'N', 1 },
	{ 'D', 2 },
	{ 0, 0 },
};

const VALUEMAP valuemap_contrast_control[] = {
	{ 'F', 1 },
	{ 'E', 2 },
	{ 0, 0 },
};

// Gives the OFF, ON, DEFECT and NOISY of pvt_defectcorrect_mode. 'N' is 4 here but 1 in
// valuemap_ccdmode: a letter has a meaning only within its own map.
const VALUEMAP valuemap_defectcorrect_mode[] = {
	{ 'F', 1 },
	{ 'O', 2 },
	{ 'D', 3 },
	{ 'N', 4 },
	{ 0, 0 },
};

const VALUEMAP valuemap_emgainwarning_alarm[] = {
	{ 'F', 1 },
	{ 'O', 2 },
	{ 0, 0 },
};

const VALUEMAP valuemap_emgainwarning_status[] = {
	{ 'N', 1 },
	{ 'W', 2 },
	{ 'P', 3 },
	{ 0, 0 },
};

// 'F' gives 2 and 'O' gives 4, the NORMAL and DARK EMULATION of pvt_exposuretime_control. With
// valuemap_general_mode the same letters would give 1 and 2, which read OFF and NORMAL there.
const VALUEMAP valuemap_exposuretime_control_dce[] = {
	{ 'F', 2 },
	{ 'O', 4 },
	{ 0, 0 },
};

const VALUEMAP valuemap_frame_readout_direction_char[] = {
	{ 'F', 1 },
	{ 'B', 2 },
	{ 0, 0 },
};

const VALUEMAP valuemap_framebundle_horizontally[] = {
	{ 'A', 1 },
	{ 'L', 2 },
	{ 0, 0 },
};

const VALUEMAP valuemap_framebundle_vertically[] = {
	{ 'A', 1 },
	{ 'B', 2 },
	{ 0, 0 },
};

// The numbers are those of pvt_mode: 'F' is OFF and 'O' is ON.
const VALUEMAP valuemap_general_mode[] = {
	{ 'F', 1 },
	{ 'O', 2 },
	{ 0, 0 },
};

const VALUEMAP valuemap_hotpixelcorrect_level[] = {
	{ 'S', 1 },
	{ 'M', 2 },
	{ 'A', 3 },
	{ 0, 0 },
};

const VALUEMAP valuemap_ipr_frameaverageingmode[] = {
	{ 'F', 1 },
	{ 'A', 2 },
	{ 0, 0 },
};

const VALUEMAP valuemap_ipr_recursivefilter[] = {
	{ 'F', 1 },
	{ 'R', 2 },
	{ 0, 0 },
};

const VALUEMAP valuemap_ipr_spotnoisereducer[] = {
	{ 'F', 1 },
	{ 'S', 2 },
	{ 0, 0 },
};

const VALUEMAP valuemap_lightmode[] = {
	{ 'H', 2 },
	{ 'L', 1 },
	{ 0, 0 },
};

const VALUEMAP valuemap_mechanicalshutter_act[] = {
	{ 'I', 1 },
	{ 'D', 2 },
	{ 'O', 3 },
	{ 0, 0 },
};

// Same values as valuemap_mechanicalshutter_act, with 'A' and 'C' in place of 'I' and 'D'. If the
// two maps were exchanged, only 'O' would still be found.
const VALUEMAP valuemap_mechanicalshutter_ash[] = {
	{ 'A', 1 },
	{ 'C', 2 },
	{ 'O', 3 },
	{ 0, 0 },
};

// 'K' gives 4, SOLBERAN MPP in pvt_mppmode; it is the one letter here that is not the initial of
// its text.
const VALUEMAP valuemap_mppmode[] = {
	{ 'S', 1 },
	{ 'N', 2 },
	{ 'E', 3 },
	{ 'K', 4 },
	{ 0, 0 },
};

const VALUEMAP valuemap_outputtrigger_source_char[] = {
	{ 'I', 1 },
	{ 'T', 6 },
	{ 0, 0 },
};

const VALUEMAP_STRING valuemap_outputtrigger_source_string[] = {
	{ "I", 1 },
	{ "RE", 2 },
	{ "VS", 3 },
	{ "HS", 4 },
	{ "T", 6 },
	{ nullptr, 0 },
};

// 'R' gives 2, as 'B' does in valuemap_frame_readout_direction_char; pvt_readout_dir words 2 as
// BACKWARD and 3 as BY TRIGGER.
const VALUEMAP valuemap_readout_direction_char[] = {
	{ 'F', 1 },
	{ 'R', 2 },
	{ 'M', 3 },
	{ 0, 0 },
};

const VALUEMAP_STRING valuemap_readout_direction_string[] = {
	{ "F", 1 },
	{ "R", 2 },
	{ "M", 3 },
	{ nullptr, 0 },
};

const VALUEMAP valuemap_readoutspeed_ssp_sh[] = {
	{ 'S', 1 },
	{ 'H', 2 },
	{ 0, 0 },
};

const VALUEMAP valuemap_readoutspeed_ssp_shu[] = {
	{ 'S', 1 },
	{ 'H', 2 },
	{ 'U', 3 },
	{ 0, 0 },
};

const VALUEMAP valuemap_readoutspeed_ssp_sm[] = {
	{ 'S', 1 },
	{ 'M', 2 },
	{ 0, 0 },
};

// 'H' is 3 here because 'M' takes 2, while the maps ending in _sh and _shu give 2 for 'H'. The
// wrong map would yield a valid-looking but different speed.
const VALUEMAP valuemap_readoutspeed_ssp_smh[] = {
	{ 'S', 1 },
	{ 'M', 2 },
	{ 'H', 3 },
	{ 0, 0 },
};

const VALUEMAP valuemap_sensitivitymode[] = {
	{ 'F', 1 },
	{ 'O', 2 },
	{ 0, 0 },
};

const VALUEMAP valuemap_sensorcooler_wo_tst[] = {
	{ 'F', 1 },
	{ 'O', 2 },
	{ 'M', 4 },
	{ 0, 0 },
};

const VALUEMAP valuemap_shutter_mode[] = {
	{ 'G', 1 },
	{ 'R', 2 },
	{ 0, 0 },
};

// 'O' gives 3, LINE OVERWRITE LEFT in pvt_timestamp, and not the 2 of a plain on/off map.
const VALUEMAP valuemap_timestamp_mode_lineoverwriteleft[] = {
	{ 'F', 1 },
	{ 'O', 3 },
	{ 0, 0 },
};

// Three letters share the value 3, MULTI in pvt_trigger_pin, so the letter cannot be recovered
// from the value.
const VALUEMAP valuemap_trigger_connector[] = {
	{ 'I', 1 },
	{ 'B', 2 },
	{ 'M', 3 },
	{ 'C', 3 },
	{ 'D', 3 },
	{ 0, 0 },
};

const VALUEMAP valuemap_trigger_impedance[] = {
	{ 'H', 1 },
	{ 'L', 2 },
	{ 0, 0 },
};

const VALUEMAP valuemap_trigger_polarity[] = {
	{ 'N', 1 },
	{ 'P', 2 },
	{ 0, 0 },
};
// Returns true with the mapped value, or false with value left untouched, so a caller may preset a
// default. A null map counts as empty. Letter 0 is never found, since the scan ends at the row
// whose code is 0.
bool valuemap_lookup(const VALUEMAP *map, int letter, double &value)
{
	for (const VALUEMAP *row = map; row != nullptr && row->code != 0; row++) {
		// Only the low bytes are compared, so a letter that was sign-extended from a negative char
		// still matches. Case counts: 'f' does not find 'F'.
		if ((row->code & 0xFF) == (letter & 0xFF)) {
			value = row->value;
			return true;
		}
	}
	return false;
}

// Returns the index of the first entry that is not below x, which is the nearest step upwards when
// values ascend. With {1, 2, 4}, x = 3 gives index 2 and x = 0.5 gives 0. The array is a plain
// list of doubles, not a VALUEMAP.
int search_from_valuemap(double x, const double *values, int count)
{
	for (int i = 0; i < count; i++) {
		if (x <= values[i])
			return i;
	}
	// An x above all entries lands on the last one: 9 in {1, 2, 4} gives 2. A NaN also ends here,
	// as its comparisons fail. With count 0 the result is -1, which must not be used as an index.
	return count - 1;
}

// Returns the text of the first row with this value, or null when there is none. The pointer is
// the table's own, so the caller must not free it.
const char *pvt_text_of(const PVT *table, double value)
{
	// PVT_LONGMODE is recognised by its address, so callers must pass that very array; it marks a
	// property without value texts.
	if (table == nullptr || table == PVT_LONGMODE)
		return nullptr;
	for (const PVT *row = table; row->text != nullptr; row++) {
		// The comparison is exact, with no rounding: 2.0 finds the row for 2, but 2.5 finds
		// nothing.
		if (row->value == value)
			return row->text;
	}
	return nullptr;
}
