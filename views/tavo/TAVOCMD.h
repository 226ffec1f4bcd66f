/*
 * TAVO_COMMAND: the command set of one TAVO camera and the model of that
 * camera's state.
 *
 * It holds one command object for every serial command a TAVO camera
 * understands (263 slots, each a member named after its command), the
 * description of the connected model that one per-model setup writes, and
 * the run-time state the TAVO view and the timing object need. It never
 * talks to the camera: the view sends the texts, and passes the command set
 * by constant reference to the model's timing object, which it owns.
 *
 * Split by concern: TAVOCMD.cpp construction and destruction,
 * TAVOCMD_table.cpp the command table, TAVOCMD_synccmd.cpp the trigger-mode
 * patterns and slots, TAVOCMD_pending.cpp the pending-command protocol,
 * TAVOCMD_trigger.cpp the trigger state and scheme queries,
 * TAVOCMD_state.cpp sensor mode, binning, gains, white-balance banks and
 * exposure types, TAVOCMD_geometry.cpp sub-array grids, presets, bits and
 * data types, TAVOCMD_streamtype.cpp the stream type, TAVOCMD_area.cpp the
 * output area, superpixel and sub-array rules and the initial update,
 * TAVOCMD_timing.cpp exposure, readout and interval timing,
 * TAVOCMD_guard.cpp trigger readiness, communication guards, capture
 * suspension and the CDS buffers, TAVOCMD_setup.cpp the initial setup and
 * the colour and white-balance setup, TAVOCMD_setupdispatch.cpp the table
 * from model code to setup, TAVOCMD_setupvocab.cpp the setup vocabulary,
 * TAVOCMD_setup_<family>.cpp the per-model setups, TAVOCMD_viewflags.cpp
 * the flags only the view reads, and tavo_modelinfo.cpp the model table.
 *
 * No lock: the view serialises every operation that sends commands. The
 * readiness members that the grabber's capture thread also writes (frame
 * start and end) are atomic and read afresh every time.
 */
#pragma once

#include <stdint.h>

#include <atomic>

#include "TAVOCMD_exposure.h"
#include "TAVOCMD_sensormode.h"
#include "TAVOCMD_slots.h"
#include "cameraaddress.h"
#include "cameramodel.h"
#include "command.h"
#include "streamtype.h"
#include "tavoclock.h"

class timinginfo;
class syncTimer;

/* Capture modes: 0 idle, 1 ordinary capture, 2 and 4 the two calibration captures. */
typedef int32_t TAVO_CAPTUREMODE;
/* The view's pixel-format codes. */
typedef int32_t TAVO_BITSTYPE;
typedef int32_t TAVO_DATATYPE;
/* Colour output: the support bits the grabber can carry, and the colour command type. */
typedef int32_t CMDTYPE_COLORSUPPORT;
typedef int32_t CMDTYPE_COLOR;

/*
 * The model text and version text to model code table: the first row whose
 * pattern matches the model text (and whose version condition holds) gives
 * the code and the view flags word. 1 on a match (code 0 included), 0 with
 * both outputs untouched when no row matches. The version text must not be null.
 */
int get_tavotype(const char *model, const char *version, CAMERAMODEL &code, int &viewflags);
/* Version texts compared byte-wise without regard to case (never as numbers); <0, 0, >0. Null is "". */
int tavo_versioncompare(const char *a, const char *b);

/* The slot number of every command, in slot order. */
enum TAVOCMD_SLOTINDEX : int
{
#define TAVOCMD_SLOT_ENUM(member, cls, attribute, name, suffix, size) TAVOCMD_SLOT_##member,
	TAVOCMD_SLOTS(TAVOCMD_SLOT_ENUM)
#undef TAVOCMD_SLOT_ENUM
	TAVOCMD_SLOTCOUNT
};
static_assert(TAVOCMD_SLOTCOUNT == 263, "the TAVO command table has 263 slots");

/* One row of the command table. */
struct TAVOCMD_SLOTROW
{
	const char *member;
	const char *classname;
	uint32_t attribute;
	const char *name;
	const char *suffix;
	int32_t textsize;
};
/* The 263 rows in slot order, then an empty row. */
extern const TAVOCMD_SLOTROW tavocmd_slottable[];

/*
 * A trigger state as the letters of "AMD", "EMD", "TMD", "LSM", "WMD" and
 * a source. In a pattern a 0 letter or source means any; in a current state
 * a 0 letter is an unsupported command and source 0 internal triggering
 * (1 software, 2 external, 3 master pulse).
 */
struct SYNCCMD
{
	char letters[5];
	int32_t source;

	/* 1 when every set letter of the pattern is ours and its source is 0 or ours; 0 for null. */
	int match(const SYNCCMD *pattern) const;
};

/* The trigger-mode patterns the setups put into the slots. */
extern const SYNCCMD SYNCCMD_AMD_E_ONLY, SYNCCMD_DUALBEAM_EXTEDGE, SYNCCMD_DUALBEAM_EXTSTART,
	SYNCCMD_DUALBEAM_INTERNAL, SYNCCMD_DUALBEAM_MASTERPULSE_EDGE, SYNCCMD_DUALBEAM_SOFTEDGE,
	SYNCCMD_DUALBEAM_SOFTSTART, SYNCCMD_EXTEDGE, SYNCCMD_EXTEDGE_K1946, SYNCCMD_EXTEDGE_NOEMD, SYNCCMD_EXTEDGE_T,
	SYNCCMD_EXTEDGE_TOLVI, SYNCCMD_EXTLEVEL, SYNCCMD_EXTLEVEL_K1946, SYNCCMD_EXTMULTIGATE, SYNCCMD_EXTPIVEDGE,
	SYNCCMD_EXTPOINT, SYNCCMD_EXTPULSE, SYNCCMD_EXTPULSE_K1946, SYNCCMD_EXTPULSE_NOEMD, SYNCCMD_EXTSTART,
	SYNCCMD_EXT_AMDE, SYNCCMD_INTERNAL, SYNCCMD_INTERNAL_K1946, SYNCCMD_LIGHTSHEET_EXTEDGE,
	SYNCCMD_LIGHTSHEET_EXTSTART, SYNCCMD_LIGHTSHEET_INTERNAL, SYNCCMD_LIGHTSHEET_MASTERPULSE_EDGE,
	SYNCCMD_LIGHTSHEET_SOFTEDGE, SYNCCMD_LIGHTSHEET_SOFTSTART, SYNCCMD_LINEEDGE, SYNCCMD_LINEEDGE_AMD,
	SYNCCMD_LINEINTERNAL, SYNCCMD_LINEINTERNAL_AMD, SYNCCMD_LINEINTERNAL_K50289_504, SYNCCMD_LINEPULSE_AMD,
	SYNCCMD_LINEPULSE_K50289_504, SYNCCMD_LINEPULSE_NOEMD, SYNCCMD_MASTERPULSE_EDGE, SYNCCMD_MASTERPULSE_PULSE,
	SYNCCMD_NONAMD, SYNCCMD_SHIFTROI_EXTBURST, SYNCCMD_SHIFTROI_SOFTBURST, SYNCCMD_SOFTEDGE, SYNCCMD_SOFTEDGE_K1946,
	SYNCCMD_SOFTEDGE_NOEMD, SYNCCMD_SOFTEDGE_TOLVI, SYNCCMD_SOFTLEVEL, SYNCCMD_SOFTPULSE, SYNCCMD_SOFTSTART,
	SYNCCMD_SOFTSTART_K60487_34, SYNCCMD_SPLITVIEW_EXTEDGE, SYNCCMD_SPLITVIEW_EXTLEVEL, SYNCCMD_SPLITVIEW_EXTPULSE,
	SYNCCMD_SPLITVIEW_EXTSTART, SYNCCMD_SPLITVIEW_INTERNAL, SYNCCMD_SPLITVIEW_MASTERPULSE_EDGE,
	SYNCCMD_SPLITVIEW_MASTERPULSE_PULSE, SYNCCMD_SPLITVIEW_SOFTEDGE, SYNCCMD_SPLITVIEW_SOFTSTART,
	SYNCCMD_TDI2EXTSTART, SYNCCMD_TDI2INTERNAL, SYNCCMD_TDI2PULSE, SYNCCMD_TDIEDGE_NOTMD, SYNCCMD_TDIEXTSTART,
	SYNCCMD_TDIINTERNAL_K50289, SYNCCMD_TDIINTERNAL_NOTMD, SYNCCMD_TDIPULSE_K50289, SYNCCMD_TDIPULSE_NOTMD,
	SYNCCMD_TDIPULSE_TAVOER, SYNCCMD_TDISOFTSTART, SYNCCMD_TDI_MASTERPULSE_PULSE;

/* White-balance bank kinds (also the white-balance modes the view offers). */
enum TAVOCMD_WBLTYPE : int32_t
{
	TAVOCMD_WBLTYPE_FREE = 0,
	TAVOCMD_WBLTYPE_FIXED = 1,
	TAVOCMD_WBLTYPE_COLORTEMPERATURE = 3,
	TAVOCMD_WBLTYPE_USERPRESET = 4,
};

struct TAVOCMD_WBLBANK
{
	int32_t bank;
	TAVOCMD_WBLTYPE type;
	int32_t key;
};

/*
 * An area preset: it starts at sensor size x offset numerator / denominator,
 * spans sensor size x width numerator / denominator, and `text` is the
 * command value that selects it.
 */
struct TAVOCMD_AREAPRESET
{
	int32_t offset_numerator, offset_denominator;
	int32_t width_numerator, width_denominator;
	const char *text;
};

/* Option bits of the flag bytes that the command layer reads. */
enum : uint8_t
{
	OPTFLAGS1_FBL_WHEN_READY = 0x01,
	OPTFLAGS1_EMULATION_FILTER = 0x02,
	OPTFLAGS1_CLIP_BY_READOUT_INTERNAL = 0x04,
	OPTFLAGS1_CLIP_BY_READOUT_EXTERNAL = 0x08,
	OPTFLAGS1_NO_OVERLAP_INTERNAL = 0x10,
	OPTFLAGS1_NO_OVERLAP_EXTERNAL = 0x20,
	OPTFLAGS2_SMD_PRIORITY = 0x01,
	OPTFLAGS2_CYCLIC_TRIGGER = 0x02,
	OPTFLAGS2_SMD_A_NOT_SUBARRAY = 0x04,
	OPTFLAGS2_WIDTH_FROM_CAI_H = 0x10,
	OPTFLAGS2_HEIGHT_FROM_CAI_V = 0x20,
	OPTFLAGS2_SUSPEND_CAPTURE = 0x40,
	OPTFLAGS3_SOFTTRIGGER_BY_ESC = 0x04,
	OPTFLAGS3_NO_RECOVER_WAIT = 0x08,
	OPTFLAGS3_SOFTTRIGGER_BY_ESC_TDI = 0x10,
	OPTFLAGS3_REREAD_TRIGGER_INTERVAL = 0x20,
	OPTFLAGS3_GRABBER_PULSE_EXPOSURE = 0x40,
	OPTFLAGS3_FIXED_EXPOSURE = 0x60,
	OPTFLAGS3_RESET_ACT_E_AT_IDLE = 0x80,
	OPTFLAGS4_FBL_FOLLOWS_CAMERA = 0x02,
	OPTFLAGS4_SAR_STACK_RULE = 0x04,
	OPTFLAGS4_BINNING16_SEEN = 0x08,
	OPTFLAGS4_INITIALIZE_WITH_INI = 0x10,
	OPTFLAGS4_SYNCTIMING_ONLY_UPDATE = 0x20,
	OPTFLAGS4_TGRESET_DENYCOMM = 0x80,
	OPTFLAGS5_FULL_AREA_IS_NO_SUBARRAY = 0x01,
	OPTFLAGS5_SUBARRAY_INTERNAL_ONLY = 0x02,
	OPTFLAGS5_SUBARRAY_ALWAYS_ON = 0x20, // 0x04, 0x08 and 0x10 are the bits the later setups write by value
	OPTFLAGS6_TIMING_OPTION = 0x01,
	OPTFLAGS7_AMD_RESTORE_AT_PREPARE = 0x01,
	OPTFLAGS7_NMD_EXPOSURE_CONTROL = 0x02,
	OPTFLAGS7_OVERCLOCK = 0x04,
	OPTFLAGS7_MST_ALWAYS = 0x08,
	OPTFLAGS7_NMD_RESEND_ON_INTERNAL = 0x10,
	OPTFLAGS8_STOP_AMD_E_PULSE = 0x01,
	OPTFLAGS8_IMAGEOP_SUPPORTED = 0x10,
	OPTFLAGS8_CLEAR_SMD_FOR_TDI = 0x02,
	OPTFLAGS8_TDI_EXIT_TRIGGER_FLUSH = 0x04,
	OPTFLAGS8_INVERTED_OFFSET = 0x08,
	OPTFLAGS9_RESEND_HLN = 0x01,
	OPTFLAGS10_RESEND_SUBARRAY = 0x04,
	OPTFLAGS12_BITS_BY_READOUTMODE = 0x02,
	OPTFLAGS14_FRAMEAET_RANGE = 0x01,
	OPTFLAGS15_FIRE_AT_START = 0x20,
	OPTFLAGS16_SOFTTRIGGER_AS_INTERNAL = 0x04,
	OPTFLAGS17_COLORDEFAULTS_KEPT = 0x04,
	OPTFLAGS17_STREAMTYPE_PLAIN = 0x08,
	OPTFLAGS18_FRAMEBUNDLE = 0x01,
	OPTFLAGS20_PMD_SUBMITTED = 0x08,
	OPTFLAGS21_AMD_D_UNSPLIT = 0x04,
	OPTFLAGS21_QVTFORMAT_16BIT = 0x80,
	OPTFLAGS22_SMD_N_FULLFRAME = 0x02,
	OPTFLAGS22_ALU_DUALSCAN = 0x04,
	OPTFLAGS23_ATP_P_SUPPORTED = 0x08,
	OPTFLAGS23_ATP_N_SUPPORTED = 0x10,
	OPTFLAGS23_ESC_I_SUPPORTED = 0x20,
	OPTFLAGS23_ESC_B_SUPPORTED = 0x40,
	OPTFLAGS23_ESC_MCD_SUPPORTED = 0x80,
	OPTFLAGS24_COLORTEMPERATURE = 0x80,
	OPTFLAGS25_LINEINTERVAL_RULE = 0x01,
	OPTFLAGS26_MASTERPULSE_BY_ESC = 0x08,
	SPLITVIEWFLAGS_EMULATION_ALLOWED = 0x02,
	SPLITVIEWFLAGS_EMULATION_ON = 0x04,
	SPLITVIEWFLAGS_NORMAL_AS_SPLIT = 0x08, // the normal sensor mode reads out as split view
	SPLITVIEWFLAGS_HIGHCONTRAST = 0x80,    // the camera setting "emulate.highcontrastmode"
};

/*
 * The flags only the TAVO view reads, named as the view's operations name
 * them: name, flag byte, bit. Each gets an accessor and a setter on the
 * command set; tavocmd_viewflagrows says which setup sets which.
 */
#define TAVOCMD_VIEWFLAGS(FLAG)                                                                                     \
	FLAG(fbl_when_ready, optflags1, OPTFLAGS1_FBL_WHEN_READY)                                                    \
	FLAG(emulation_filter, optflags1, OPTFLAGS1_EMULATION_FILTER)                                                \
	FLAG(esc_switched_tdi, optflags3, 0x01)                                                                      \
	FLAG(reread_trigger_interval, optflags3, OPTFLAGS3_REREAD_TRIGGER_INTERVAL)                                 \
	FLAG(grabber_pulse_exposure, optflags3, OPTFLAGS3_GRABBER_PULSE_EXPOSURE)                                   \
	FLAG(fbl_follows_subarray, optflags4, OPTFLAGS4_FBL_FOLLOWS_CAMERA)                                          \
	FLAG(initialize_with_ini, optflags4, OPTFLAGS4_INITIALIZE_WITH_INI)                                          \
	FLAG(full_area_is_no_subarray, optflags5, OPTFLAGS5_FULL_AREA_IS_NO_SUBARRAY)                                \
	FLAG(subarray_always_on, optflags5, OPTFLAGS5_SUBARRAY_ALWAYS_ON)                                            \
	FLAG(amd_restore_at_prepare, optflags7, OPTFLAGS7_AMD_RESTORE_AT_PREPARE)                                    \
	FLAG(nmd_exposure_control, optflags7, OPTFLAGS7_NMD_EXPOSURE_CONTROL)                                        \
	FLAG(overclock, optflags7, OPTFLAGS7_OVERCLOCK)                                                              \
	FLAG(mst_always, optflags7, OPTFLAGS7_MST_ALWAYS)                                                            \
	FLAG(nmd_resend_on_internal, optflags7, OPTFLAGS7_NMD_RESEND_ON_INTERNAL)                                    \
	FLAG(stop_amd_e_pulse, optflags8, OPTFLAGS8_STOP_AMD_E_PULSE)                                                \
	FLAG(imageop_supported, optflags8, OPTFLAGS8_IMAGEOP_SUPPORTED)                                              \
	FLAG(clear_smd_for_tdi, optflags8, OPTFLAGS8_CLEAR_SMD_FOR_TDI)                                              \
	FLAG(tdi_exit_trigger_flush, optflags8, OPTFLAGS8_TDI_EXIT_TRIGGER_FLUSH)                                    \
	FLAG(inverted_offset, optflags8, OPTFLAGS8_INVERTED_OFFSET)                                                  \
	FLAG(resend_hln_after_flush, optflags9, OPTFLAGS9_RESEND_HLN)                                                \
	FLAG(resend_subarray_after_smd_a, optflags10, OPTFLAGS10_RESEND_SUBARRAY)                                    \
	FLAG(alu_dualscan_restriction, optflags22, OPTFLAGS22_ALU_DUALSCAN)

/* The number of trigger-mode slots. */
enum
{
	TAVOCMD_SYNCSLOTCOUNT = 72
};

class TAVO_COMMAND
{
public:
	TAVO_COMMAND();
	~TAVO_COMMAND();

	TAVO_COMMAND(const TAVO_COMMAND &) = delete;
	TAVO_COMMAND &operator=(const TAVO_COMMAND &) = delete;

	/* The command table: every slot's object, in slot order (the members below). */
	command *cmdtable[TAVOCMD_SLOTCOUNT]{};

	/* Model description and run-time state, in the order the setups and the view know them. */
	char infpart1[16]{}, infpart2[32]{}, infpart3[16]{}; // the "INF" reply split at '-'
	double baseclock{}; // counts per second of "HLN", "HLX" and the timing tables
	int32_t sensorwidth{}, sensorheight{};
	int32_t bitsperchannel_list[4]{};
	double pixelwidth{}, pixelheight{}; // metres
	int32_t horzdummy_left{}, horzdummy_right{};
	int32_t porttimeout{}; // ms, reply time-out of the serial port
	int32_t timeoutmode{};
	int32_t finalizemode{};
	uint8_t optflags1{}, optflags2{}, optflags3{}, optflags4{}, optflags5{};
	int32_t delayedframe_count{};
	int32_t initialupdate_rule{};
	int32_t cameraaddress_rule{};
	int32_t horzunit{};
	double triggerblanking_default{}; // minimum trigger blanking when the timing object gives none
	int32_t grabspec_value1{}, grabspec_value2{};
	double ignorecommand_period{};
	int32_t suspendcapture_letter{};
	int32_t readoutarea_value{}; // the partial-area models' window height
	int32_t invalidoffset{};
	int32_t internallinerate{}; // 1: under trigger scheme 10 only "AMD" 'N' is internal
	double lineinterval_unit{}, lineinterval_offset{};
	double framereadouttime_max{};
	int32_t systemvalue{};
	int32_t exposurerange_rule{};
	int32_t cameraoutput_word{};
	int32_t exposureindex_rule{}; // 1: SHT 0 is a valid setting
	uint8_t optflags6{};
	int32_t correction_rule{};
	int32_t bgc_state{}, shc_state{};
	int32_t bgshp_rule{};
	uint8_t optflags7{};
	double exposuretime_upper{};
	uint8_t optflags8{};
	double calibrationtime{};
	double calibration_period{};
	uint8_t optflags9{};
	double stopcapture_wait{};
	uint8_t optflags10{};
	int32_t initialize_divisor{};
	double aet_max_counts{};
	uint8_t optflags11{};
	double ndr_reset_time{};
	uint8_t optflags12{};
	int32_t output_maxvalue{};
	uint8_t optflags13{};
	double acquire_delay{};
	uint8_t optflags14{};
	// Line models: clocks per line, sub-array clocks per line, vertical shift, line extra, exposure divisor.
	double linetiming[5]{};
	int32_t trigger_rule{};
	int32_t initialize_rule{};
	uint8_t optflags15{}, optflags16{};
	int32_t outputtrigger_rule{};
	int32_t triggerstart_rule{};
	int32_t capturestart_wait{};
	uint8_t optflags17{}, optflags18{};
	int32_t fansetting{}; // 1 "OFF", 2 "ON", else 0
	uint8_t splitviewflags{};
	int32_t highcontrast_level{};
	int32_t regparam_option{};
	std::atomic<uint8_t> optflags20{0}; // bit 0x08 `pmd_submitted` is cleared by the frame events
	uint8_t optflags21{}, optflags22{};
	int32_t extraction_unit{};
	int32_t grabarea_rule{};
	double exposuremax_initial{};
	uint8_t optflags23{}, optflags24{};
	int32_t support_apiver{};
	int32_t imageinfo_rule{};
	int32_t linesensor_params[4]{};
	int32_t lines_per_frame{}; // lines per output frame of the line and TDI modes
	int32_t readoutarea_value2{};
	uint8_t optflags25{};
	int32_t synctiming_value{};
	int32_t tempbuffer_lines{};
	uint8_t optflags26{};
	int32_t channel_count{}; // view: colour channels of the per-colour models (its multi-view copies need 0)
	/* Model 97: the camera's offset level, which the look-up window of
	 * its output leaves in place when above 0 (no setup sets it). */
	int32_t lut_offset_level{};
	/* The view's open checks: the ALU type (10: CMOS correction data are
	 * loaded at open) and the connection-check kind (10: the grabber's
	 * slave bit means a wrong cable). No setup written so far sets them. */
	int32_t alu_type{};
	int32_t connectioncheck_kind{};

	/* What the view's initialisation and bring-up read of the model and
	 * write from the camera settings and the grabber. No setup written so
	 * far sets the model's parts; they stay 0 (nothing to do). */
	uint8_t calibfile_flags{};        // 0x2: the ALU type 10 camera has calibration files
	uint8_t streamprobe_flags{};      // 0x2, 0x4: which grabber stream types the view probes
	uint8_t emulation_options{};      // 0x1 internal emulation allowed, 0x2 trigger interval from the line clock
	uint8_t grabber_options{};        // 0x1 CC3 set on the grabber, 0x2 exposure-end event, 0x4 CC2 pulse at start
	uint8_t output_options{};         // 0x10, 0x20, 0x40 output bits, 0x80 the sensitivity table (models 58-63)
	int32_t size_from_grabber{};      // 1: the sensor size is the grabber's "Width" and "Height"
	int32_t clock_divisor{};          // CLK counts per pixel clock
	int32_t clockcheck_off{};         // model 97: the pixel clock is not checked against the grabber
	int32_t grabline[3]{};            // lines per grab: first, count, step (count 0: none)
	double pixelclock{};              // Hz, from CLK
	double lineclock{};               // Hz, of the line-clock trigger interval
	int32_t grabber_lacks_option{};   // model 115: the grabber lacks its option bit 0x10 of byte 2
	int32_t internal_emulation{};     // "internal.emulation", kept only where the model allows it
	int32_t lineclock_interval{};     // the trigger interval follows the line clock
	int32_t use_timestamp{};          // "use.timestamp", model 90 only
	int32_t timestamp_kind{};         // 2: the line time stamp can be chosen (LIX)
	int32_t highcontrast_offset{};    // view: ECP's offset, kept while the high contrast is emulated
	int32_t output_mirror{};          // the model's mirror bit, inverted by "output.mirror"
	int32_t writable_internalframerate{};
	int32_t disable_camera_subarray{};
	int32_t lightsheet_direction_on_area{};
	int32_t highcontrast_filtertype{};
	int32_t extra_primary_buffer{};
	int32_t extra_lines{};            // lines the camera adds below its frame (one model: 1)
	int32_t compressed_minheight{};   // the least height of compressed output
	int32_t split_from_centre{};      // split windows go to the camera as distances from the centre line
	int32_t rule14_needs_smd{};       // sub-array rule 14 sends nothing while SMD is 'N'
	int32_t extraction_limitation{};  // the model limits data extraction ...
	int32_t extraction_minlines{};    // ... to at least this many lines
	int32_t extraction_needs16{};     // extraction only at 16 bits per pixel
	int32_t extraction_nosubarray{};  // extraction only without a sub-array
	int32_t defer_calibswitches{};    // BGC and SHC wait for the sensor mode in area modes
	int32_t force_memorycommands{};   // the numeric BGP and SHP go out even when unchanged
	int32_t softwarestart{};          // model 97: "trigger.softwarestart" 0x100
	char esc_external_letter{};       // "trigger.source.external"
	char esc_software_letter{};       // "trigger.source.software"
	/* The output data rules of the model (no setup written so far sets
	 * them; 0 keeps the plain rules) and the mono-data bit the view's
	 * legacy data-type setter writes. */
	int32_t width_threshold{};        // a 12-bit grabber width between T and 2T takes the packed kind
	int32_t fixed_outputbits{};       // bits the camera always sends (0: as set)
	int32_t grabber_bitdepth{};       // the grabber may change the bit depth when ADS is absent
	int32_t colorstream{};            // the colour words come from the stream type
	int32_t colorcommand{};           // BIT PER CHANNEL goes through the ADS/binning rule
	int32_t bufferprocess{};          // the grabber processes buffers (type 16)
	int32_t datatype_follow{};        // the mono-data bit follows the legacy data type
	int32_t monodata{};
	int32_t packed12_extraction{};    // DXO and DCO go to 'F' before a depth other than 16
	int32_t singletap{};              // one tap: with TNS 1 only binning 1 reaches the grabber
	int32_t multiline_regions{};      // view: the multi-line regions in use
	/* The readout-area rules of the model (0 keeps the plain rules; the
	 * partial-area models' window height is readoutarea_value). */
	int32_t vertbinning_only{};             // BINNING carries vertical factors only (102, 104, 108)
	int32_t binindependent_outside_area{};  // independent binning only outside the area mode
	int32_t subarray_autorounding{};        // the window sizes round themselves to the steps
	int32_t subarray_writable_while_off{};  // the window is written only while the sub-array is off
	int32_t subarray_follows_commands{};    // the window at open is SHO, SHW, SVO, SVW
	int32_t hln_follows_binning{};          // HLN's least count follows the binning
	int32_t smd_s_before_a{};               // SMD 'S' goes out before 'A' is left pending
	TAVOCMD_WBLBANK wbl_banks[8]{};

	/* The trigger-mode slots (null: mode not offered); tavocmd_syncslots numbers them. */
	const SYNCCMD *synccmd_internal{}, *synccmd_cmdsoft{}, *synccmd_cmdsoftedge{}, *synccmd_cmdsoftlevel{},
		*synccmd_cmdsoftpulse{}, *synccmd_extedge{}, *synccmd_extlevel{}, *synccmd_extpulse{},
		*synccmd_extstart{}, *synccmd_extpivedge{}, *synccmd_extpivlevel{}, *synccmd_extpivpulse{},
		*synccmd_extpoint{}, *synccmd_extmultigate{}, *synccmd_softedge{}, *synccmd_softlevel{},
		*synccmd_softpulse{}, *synccmd_softstart{}, *synccmd_softpivedge{}, *synccmd_softpivpulse{},
		*synccmd_tdiedge{}, *synccmd_tdilevel{}, *synccmd_tdipulse{}, *synccmd_tdiinternal{},
		*synccmd_tdiinternal2{}, *synccmd_tdiinternal3{}, *synccmd_tdi2pulse{}, *synccmd_tdi2internal{},
		*synccmd_tdiextstart{}, *synccmd_tdisoftstart{}, *synccmd_tdi2extstart{}, *synccmd_tdi2softstart{},
		*synccmd_lineedge{}, *synccmd_linelevel{}, *synccmd_linepulse{}, *synccmd_lineinternal{},
		*synccmd_lineedge2{}, *synccmd_linelevel2{}, *synccmd_linepulse2{}, *synccmd_lineinternal2{},
		*synccmd_linestart2{}, *synccmd_linepoint2{}, *synccmd_lightsheet_extedge{},
		*synccmd_lightsheet_extlevel{}, *synccmd_lightsheet_internal{}, *synccmd_lightsheet_extstart{},
		*synccmd_lightsheet_softedge{}, *synccmd_lightsheet_softstart{}, *synccmd_splitview_internal{},
		*synccmd_splitview_extedge{}, *synccmd_splitview_extlevel{}, *synccmd_splitview_extpulse{},
		*synccmd_splitview_extstart{}, *synccmd_splitview_softedge{}, *synccmd_splitview_softstart{},
		*synccmd_dualbeam_internal{}, *synccmd_dualbeam_extedge{}, *synccmd_dualbeam_extlevel{},
		*synccmd_dualbeam_extstart{}, *synccmd_dualbeam_softedge{}, *synccmd_dualbeam_softstart{},
		*synccmd_shiftroi_extburst{}, *synccmd_shiftroi_softburst{}, *synccmd_masterpulse_edge{},
		*synccmd_masterpulse_pulse{}, *synccmd_lightsheet_masterpulse_edge{},
		*synccmd_splitview_masterpulse_edge{}, *synccmd_splitview_masterpulse_pulse{},
		*synccmd_dualbeam_masterpulse_edge{}, *synccmd_tdi_masterpulse_pulse{}, *synccmd_extstart_alt{},
		*synccmd_softstart_alt{};

	const char *alucmd_recursive{}, *alucmd_spotnoisereducer{}, *alucmd_subtractbackground{};
	int32_t sensitivity_scheme[4]{};
	int32_t readoutspeed_scheme{};
	int32_t tns_switches_smd{}; // readout-speed scheme 4: a tap-count change also switches SMD
	int32_t model_family{};     // 10: the family whose mechanical shutter is ASH's
	int32_t gain_zero_is_hdr{}; // CEG 0 is the high-dynamic-range mode
	int32_t hdr_needs_ssp{};    // HIGH DYNAMIC RANGE MODE offers ON only while SSP is not 'U'
	int32_t triggerscheme{}; // which commands carry the trigger mode, 1..21
	int32_t sensorkind{};
	int32_t cooler_scheme{};
	int32_t horzrule{}, vertrule{};
	int32_t imageop_scheme{};
	int32_t cmdcolor{};
	int32_t cmdcolorsupport{};
	int32_t capture_scheme{}, capturestart_scheme{}, framebundle_scheme{}, system_scheme{};
	int32_t exposuretype_internal{}, exposuretype_external{};
	int32_t exposuretiming{}; // the exposure timing rule, 0..15 (TIMING EXPOSURE and the frame interval)
	int32_t synctiming_scheme{};
	int32_t cameramodel{};
	int32_t timing_variant{}; // model variant code, 1 or 2
	int32_t grabber_mask{};
	double exposuretime_default{};
	int32_t exposure_value{};
	int32_t exposure_us{}; // fixed exposure of one model, microseconds
	char esc_letters[104]{};
	std::atomic<int32_t> waiting_next_vvalidbegin{0};
	double triggerperiod{}, triggerinterval{};
	int32_t triggersource{}; // 1 internal, 2 internal by software triggers, 3 external, 4 software, 5 master pulse
	syncTimer *recovertimer{}; // owned, manual reset
	double linerate_max{};     // Hz
	std::atomic<int32_t> trigger_inprogress{0};
	int32_t gatekind{}; // 2: multi-gate triggering
	int32_t gatevalue{};
	double uso_base{}, usw_base{}, us_unit{};
	int32_t multigate_delay{}, multigate_width{};
	int32_t usousw_limit{};
	// Trigger recovery (monotonic ms and ms); the frame events write these on the capture thread.
	std::atomic<uint64_t> tickcount_firetrigger{0};
	int32_t bufferfilled_delay{};
	std::atomic<int32_t> recoverdelay_pre{0}, recoverdelay_post{0};
	std::atomic<uint64_t> tickcount_vvalidend{0};
	int32_t framerecover_period{}, framerecover_window{}, framerecover_guard{};
	uint64_t denycomm_tick{};
	int32_t denycomm_period{};
	int32_t ndr_mode{};
	int32_t ndr_viewstate1{}, ndr_option{}, cds_pixelcount{}, ndr_viewstate2{}, ndr_viewstate3{};
	int32_t *cds_sum1{}, *cds_sum2{}; // owned
	int32_t cds_storebytes{};
	uint8_t *cds_store{}; // owned
	double fake_exposure[4]{}; // the fake model's exposures; the timing object reads the last
	std::atomic<int32_t> capturing{0};
	std::atomic<int32_t> capturemode{0};
	std::atomic<uint64_t> tickcount_triggerready{0};
	::timinginfo *timinginfo{}; // owned, null until a setup makes one
	double framereadouttime{};  // cached by the command layer
	TAVOCMD_AREAPRESET *sha_presets{}; // owned
	int32_t sha_presetcount{};
	TAVOCMD_AREAPRESET *sva_presets{}; // owned
	int32_t sva_presetcount{};

	/* Timing state the command layer keeps in its flag bytes; here by meaning. */
	int32_t external_lineperiod{}; // registry option: exposure counted in line periods
	int32_t sht_stored{};          // the stored SHT count
	int32_t subarray_code{};       // sub-array rule code of the TAVO2 tables
	int32_t splitview{};           // split-view readout
	char triggerblanking_kind{};   // 'I': the timing object reports a minimum trigger blanking
	int32_t fbl_cap{};             // upper bound of the largest FBL, 0 none
	int32_t framelines{};          // lines per frame from the view's sub-array height
	int32_t colorcount_mst{};      // the per-colour exposure counts are MST's
	int32_t splitview_fullrange{}; // K17816 v4.05: split view over the full range
	int32_t subarray_variant{};    // K4957-69 sub-array variant
	int32_t add_one_step{};        // K60487-34
	int32_t slit_timing{};         // slit-line models
	double slitline_coeff{}, slitline_offset{};
	double exposure_limit{}; // K60487-34, s; 0 none
	int32_t dualmode_selector{}, dualmode_numerator{}, dualmode_divisor{};
	int32_t k1946_80_readout_variant{};

	/* What the model says of its capture start and stop (0: none; the
	 * model setups set them). */
	int32_t calibration_captures_frames{};   // the calibration passes frames through the host
	int32_t calibration_captures_frames2{};  // ... and runs as a continuous capture
	int32_t calibration_external_frames{};   // a calibration under external trigger captures frames
	int32_t stop_flags{};                    // 0x2: AMD E left pending at stop with EMD U (0x1, with EMD S: stop_amd_e_pulse)
	int32_t grabber_exposure{};              // the grabber makes the exposure (trigger period)
	double prestop_delay{};                  // seconds before the stop's ACT S
	int32_t debugquery_after_stop{};         // "?DBG" after each stop
	char suspend_act_letter{};               // the ACT letter a suspended capture holds
	int32_t host_cmos_correction{};          // the host corrects the frames (CMOS data)
	int32_t rearm_scheme{};                  // 0..7: what the generic start re-sends to re-arm an AMD N camera
	int32_t act_on_softnormal{};             // a software NORMAL trigger is one frame fired by ACT I
	int32_t splitview_stop{};                // a finite split-view (AMD W, SRM O/N) capture still stops with ACT S
	int32_t finite_stop_sends_act{};         // a finite area capture's stop sends ACT S (not only kept locally)
	int32_t calib_bundleheight{};            // the line-bundle height of a calibration into temporary buffers

	/* The exposure and timing model the view's timing groups read, and their state. */
	TAVOCMD_EXPOSUREMODEL expo;

	/* The sensor-mode model the view's sensor-mode group reads, and its state. */
	TAVOCMD_SENSORMODEMODEL smode;

	/* The trigger model the view's trigger group reads (no setup written
	 * so far sets the model's parts; 0 keeps the plain rules) and the
	 * run-time bits it writes. The ESC letters come from esc_letters by
	 * position: 0 software, 1 external, 2 master pulse (pulse generator),
	 * 3 INTERFACE, 4 BNC, 5 MULTI, 6 SMA. */
	int32_t amd_first{};                     // AMD goes right after ESC, not last
	int32_t amd_start_deferred{};            // an external START leaves its AMD letter pending
	int32_t softstart_fallback{};            // the camera falls back to internal after a software start
	/* Software start on internal trigger: the model's software-start value (model 97's camera setting). */
	int softstart_on_internal() const { return softwarestart; }
	int32_t internal_emulation_handling{};   // INTERNAL TRIGGER HANDLING switches the emulation
	int32_t individual_exposure_supported{}; // INTERNAL TRIGGER HANDLING 7 in split view
	int32_t masterpulse_supported{};         // MASTER PULSE is a trigger source
	/* The pulse generator hangs on ESC (the setups' flag bit). */
	int masterpulse_on_esc() const { return (optflags26 & OPTFLAGS26_MASTERPULSE_BY_ESC) != 0; }
	int32_t lightsheet_dual{};               // PROGRESSIVE is also the dual beam
	int32_t gating_supporttrigger{};         // the gating trigger kinds (0: no gating)
	int32_t fixed_triggerpolarity{};         // without ATP: the polarity the input has (0: none)
	int32_t softstart_active{};              // SOFTWARE with START is selected
	int32_t individual_exposure_on{};
	int32_t pulse_generator_routed{};        // the trigger goes through the pulse generator

	/* The clock of the guards (not owned): the foundation layer's unless a caller sets another. */
	tavoclock *clocksource{&tavoclock::system()};

private:
	/* Frees what the command set owns beside the commands, once they are gone. */
	struct releaser
	{
		TAVO_COMMAND *owner;
		~releaser();
	} m_releaser;

public:
	/* The commands, each reachable by its member name (and through cmdtable). */
#define TAVOCMD_SLOT_MEMBER(member, cls, attribute, name, suffix, size) cls member;
	TAVOCMD_SLOTS(TAVOCMD_SLOT_MEMBER)
#undef TAVOCMD_SLOT_MEMBER

	/* Pending commands. */
	/* A text that must go before any stacked command (leaving sub-array mode first); 1, or 0 for none. */
	int get_priorty_stacked_command(char *text, int size);
	/* The stacked command to send next; 1, or 0 when none is left. Marks a region reset handed out as sent. */
	int get_stacked_command(command *&cmd);
	/* "FBL" when its range must be asked again; else 0. */
	int get_stacked_command_to_queryrange(command *&cmd);
	/* Records the binning; after a binning of 16 the four area commands go out again. */
	void update_stacked_command();

	/* Trigger. */
	void set_triggersource(int source) { triggersource = source; }
	void get_current_synccmd(SYNCCMD &state) const;
	/* The sensor trigger type code of the current state (2-25 area, 28-33 TDI, 36-41 line, 46-72 others). */
	int get_sensortriggertype(int option = 0) const;
	int is_triggersource_internal() const;
	int is_triggeractive_edge() const;
	int is_triggeractive_level() const;
	int is_triggeractive_pulse() const;
	int is_triggermode_start() const;
	int is_triggermode_multigate() const;
	int is_using_master_pulse() const;
	int is_subarray_available() const;
	int is_support_triggersyncreadout_on_interface() const { return synccmd_softpulse != nullptr; }
	int is_support_triggerlevel_on_interface() const { return synccmd_softlevel != nullptr; }
	void disable_softtrig_by_leveltrig() { synccmd_softlevel = nullptr; }
	/* The pattern in trigger-mode slot i (0..71), null outside. */
	const SYNCCMD *get_synccmd_slot(int i) const;

	/* Sensor mode and scan mode. */
	int is_sensormode_area() const;
	int is_sensormode_line() const;
	int is_sensormode_tdi() const;
	int is_sensormode_slit() const { return 0; }
	int is_sensormode_framing() const { return 0; }
	int is_linesensor() const { return cameramodel == 121 || cameramodel == 134; }
	int is_SMD_A() const { return SMD.is_settable() && SMD.get_value() == 'A'; }
	int is_SMD_B() const { return SMD.is_settable() && SMD.get_value() == 'B'; }
	int is_SMD_M() const { return SMD.is_settable() && SMD.get_value() == 'M'; }
	int is_scanmode_sar() const { return SAR.is_settable(); }
	int is_scanmode_superpixel() const { return SMD.is_settable() && SMD.get_value() == 'S'; }
	void enable_splitview_emulation(int on);
	int is_contrastgain_amplifiergain() const;
	int is_contrastoffset_effective() const;
	int is_CEG2_effective() const;

	/* White balance. */
	void support_WBL_bank(int bank, TAVOCMD_WBLTYPE type, int key);
	int search_WBL_bank(int &bank, TAVOCMD_WBLTYPE type, int key) const;
	int get_WBL_info(int bank, TAVOCMD_WBLTYPE &type, int &key) const;
	int get_WBL_offset_from_blocktop(int first, int second) const;

	/* Flags read by meaning. */
	/* The grabber makes the exposure by its trigger pulse (the timing objects' alternate trigger). */
	int is_alternatetrigger() const { return (optflags3 & OPTFLAGS3_GRABBER_PULSE_EXPOSURE) != 0; }
	int is_external_lineperiod() const { return external_lineperiod != 0; }
	int is_cyclic_trigger() const { return (optflags2 & OPTFLAGS2_CYCLIC_TRIGGER) != 0; }
	int is_clip_by_readout_internal() const { return (optflags1 & OPTFLAGS1_CLIP_BY_READOUT_INTERNAL) != 0; }
	int is_clip_by_readout_external() const { return (optflags1 & OPTFLAGS1_CLIP_BY_READOUT_EXTERNAL) != 0; }
	int is_no_overlap_internal() const { return (optflags1 & OPTFLAGS1_NO_OVERLAP_INTERNAL) != 0; }
	int is_no_overlap_external() const { return (optflags1 & OPTFLAGS1_NO_OVERLAP_EXTERNAL) != 0; }
	int is_fbl_follows_camera() const { return (optflags4 & OPTFLAGS4_FBL_FOLLOWS_CAMERA) != 0; }
	int is_svb_timing() const { return (optflags25 & OPTFLAGS25_LINEINTERVAL_RULE) != 0; }
	int is_fixed_exposure() const { return (optflags3 & OPTFLAGS3_FIXED_EXPOSURE) != 0; }
	int get_zerosht_permission() const { return exposureindex_rule; }
	int is_smd_n_fullframe() const { return (optflags22 & OPTFLAGS22_SMD_N_FULLFRAME) != 0; }
	/* The host emulates the high-contrast mode (the camera setting). */
	int is_highcontrast_emulation() const { return (splitviewflags & SPLITVIEWFLAGS_HIGHCONTRAST) != 0; }
	int is_splitview_emulation_on() const { return (splitviewflags & SPLITVIEWFLAGS_EMULATION_ON) != 0; }
	int has_suspend_capture() const { return (optflags2 & OPTFLAGS2_SUSPEND_CAPTURE) != 0; }
	int is_no_recover_wait() const { return (optflags3 & OPTFLAGS3_NO_RECOVER_WAIT) != 0; }
	int is_reset_act_e_at_idle() const { return (optflags3 & OPTFLAGS3_RESET_ACT_E_AT_IDLE) != 0; }
	int is_tgreset_denycomm() const { return (optflags4 & OPTFLAGS4_TGRESET_DENYCOMM) != 0; }
	int is_fire_at_start() const { return (optflags15 & OPTFLAGS15_FIRE_AT_START) != 0; }
	int is_softtrigger_by_esc() const { return (optflags3 & OPTFLAGS3_SOFTTRIGGER_BY_ESC) != 0; }
	int is_softtrigger_as_internal() const { return (optflags16 & OPTFLAGS16_SOFTTRIGGER_AS_INTERNAL) != 0; }
	int is_pmd_submitted() const { return (optflags20.load() & OPTFLAGS20_PMD_SUBMITTED) != 0; }
	void set_pmd_submitted(int on);

	/*
	 * The flags only the TAVO view reads, by the names its operations give
	 * them; TAVOCMD_VIEWFLAGS lists byte and bit, tavocmd_viewflagrows which
	 * setup sets which.
	 */
#define TAVOCMD_VIEWFLAG_ACCESSORS(name, byte, bit)                                                                 \
	int name() const { return (byte & (bit)) != 0; }                                                               \
	void set_##name(int on)                                                                                        \
	{                                                                                                              \
		if (on)                                                                                                    \
			byte |= (uint8_t)(bit);                                                                                \
		else                                                                                                       \
			byte &= (uint8_t) ~(bit);                                                                              \
	}
	TAVOCMD_VIEWFLAGS(TAVOCMD_VIEWFLAG_ACCESSORS)
#undef TAVOCMD_VIEWFLAG_ACCESSORS

	/* Geometry, bits and stream type. */
	/* Horizontal and vertical binning by the sensor kind; 1. */
	int get_binning(int &h, int &v) const;
	/* The scan-mode code of the timing formulas and the view's readout-area families. */
	int cmdtype_scanmode() const;
	/* A vertical sub-array moved onto the grid of "SVO" and "SVW"; 0 (nothing changed) off the sensor. */
	int get_best_SVO_SVW(int &offset, int &height) const;
	int is_enable_finite_SVO_SVW(int offset, int height) const;
	/* 1 and the text of the first preset that covers the region, 0 when none does. */
	int get_best_SHA(int offset, int width, char *text, int size) const;
	int get_best_SVA(int offset, int height, char *text, int size) const;
	int get_vtapsubarray_invalidoffset(int hoffset, int) const;
	int get_horz_invalidoffset(int, int) const;
	int get_vert_invalidoffset(int voffset, int) const;
	void get_vert_dummypixel(int &top, int &bottom) const;
	int query_support_tavobitstype(TAVO_BITSTYPE type) const;
	int query_support_tavodatatype(TAVO_DATATYPE type) const;
	int get_current_bitsperchannel() const;
	streamtype get_streamtype() const;

	/* Output area, superpixel and sub-array rules. */
	/* The output area in sensor pixels; 0 (area as found) when it does not fit on the sensor. */
	int get_output_cameraaddress(CAMERAADDRESS &a) const;
	/* Units and ranges of the output area; answers the horizontal unit. */
	int get_output_cameraaddressunit(CAMERAADDRESSUNIT &u, int lines) const;
	int get_superpixel(int &sp) const;
	int is_SHO_writable() const;
	int is_SHW_writable() const;
	int is_SVO_writable() const;
	int is_SVW_writable() const;
	int does_SMD_A_mean_subarray() const;
	int is_need_subarrayvunit_match_cmdstep(int &unit) const;
	void get_horz_dummypixel(int &left, int &right) const;
	/* A horizontal sub-array moved onto the grid of "SHO" and "SHW"; 0 off the sensor. */
	int get_best_SHO_SHW(int &offset, int &width) const;
	int get_cai_a(int &a, int &b, int &c, int &d, int &e, int &f) const;
	/* After the first inquiry of every command: the sensor size, area ranges and letters found. */
	void initial_update();
	int get_sensor_pixel_length(double &x, double &y) const;
	int is_linedataoutmode() const;
	int get_camera_footerinfo(int &width, int &left, int &lines) const;
	void get_support_maxtap(int &taps, int &step) const;
	int is_support_qvtformat() const;
	int32_t get_sensor_height() const { return sensorheight; }
	int get_support_apiver() const { return support_apiver; }
	/* No model has high-contrast parameters: 0, outputs untouched. */
	int get_highcontrastmode_param(int &, double *&, int &, int &) { return 0; }

	/* The exposure command type in effect, and its internal and external halves. */
	int cmdtype_exposuretime() const;
	int cmdtype_exposuretime_i() const;
	int cmdtype_exposuretime_e() const;
	/* The external rules (the grabber-made exposure aside). */
	int cmdtype_exposuretime_external() const;

	/* Exposure, readout and interval timing (seconds; int results 1 or 0). */
	int get_exposuretime_range(double &min, double &max, double &step) const;
	int get_blankingtime(double &t) const;
	int get_invalidexposureperiod(double &t) const;
	int get_invalidexposurepreiod_range(double &min, double &max, double &step) const;
	int get_delayed_frametime(double &t) const;
	int query_exposuretime(double &t, int which) const;
	int query_linerate(double &rate, int which) const;
	int get_cyclictriggerperiod(double &t) const;
	int exposuretime_to_fblsht(double t, int &fbl, int &sht) const;
	int exposuretime_to_fbl(double t, int &fbl) const;
	int exposuretime_to_sht(double t, int &sht) const;
	int exposuretime_to_est(double t, int &est) const;
	int exposuretime_to_hln(double t, int &hln) const;
	int get_exposuretime(double &t) const;
	int get_exposuretime(double &t1, double &t2) const;
	int get_rgbexposuretime(double &r, double &g, double &b) const;
	double get_exposuretime_default() const;
	double get_framereadouttime_max() const { return framereadouttime_max; }
	void set_exposuretime_max(double t);
	void set_exposuretime_clip(int clip);
	void update_command_exposure_range();
	int update_framereadouttime();
	int get_framereadouttime(double &t) const;
	int expose_during_readout() const;
	int is_minimum_exposure_clipped_by_framereadouttime() const;
	int is_minimum_exposuretime_vertical_dump() const;
	int is_exposuretiming_FFT() const { return exposuretiming == 3; }
	int get_frameinterval(double &t) const;
	int get_frameinterval_range(double &min, double &max, double &step) const;
	int exposure_to_frameinterval(double e, double &t) const;
	int frameinterval_to_exposure(double t, double &e) const;
	int get_lineinterval(double &t) const;
	int get_lineinterval_range(double &min, double &max, double &step) const;
	int get_frame_lineinterval(double &t) const;
	int get_frame_lineinterval_range(double &min, double &max, double &step) const;
	int is_internallinerate_supported() const;
	int is_internallinerate_use_grabber() const;
	int get_minimum_trigger_blanking(double &t) const;
	int get_minimum_trigger_interval(double &t) const;
	void update_timinginfo();
	int exposuretime_to_aet(double t, double &aet) const;
	int exposuretime_to_aet_vw(double t, int index, double &aet) const;
	int exposuretime_to_usw(double t, int &usw) const;
	int delaytime_to_uso(double t, int &uso) const;
	int get_ultra_shutter_offset(double &t) const;
	int get_ultra_shutter_width(double &t) const;
	int get_ultra_shutter_offset_default(double &t) const;
	int get_ultra_shutter_width_default(double &t) const;
	int get_ultra_shutter_offset_range(double &min, double &max, double &step) const;
	int get_ultra_shutter_width_range(double &min, double &max, double &step) const;
	/* Milliseconds the view waits for the reply to cmd. */
	int get_timeout(const command *cmd) const;
	int set_triggerinterval(double t);
	void force_enable_framebundle();
	void reset_syncread_systemblank();

	/* Trigger readiness, communication guards and capture suspension. */
	void set_clock(tavoclock *clock) { clocksource = clock ? clock : &tavoclock::system(); }
	void update_triggerready_protection(const command *cmd);
	int wait_triggerready();
	void on_firetrigger();
	void on_vvalidbegin();
	void on_vvalidend();
	int is_waiting_next_vvalidbegin() const { return waiting_next_vvalidbegin.load(); }
	void reset_wating_next_vvalidbegin() { waiting_next_vvalidbegin.store(0); }
	unsigned tickcount_for_recover_trigger() const;
	void update_trigger_available();
	int wait_until_recover_trigger();
	int suspend_trigger() { return 0; }
	void resume_trigger() { update_trigger_available(); }
	int set_triggerperiod(double t);
	void update_fireprotection_for_readout(uint64_t tick);
	void on_reset_TG();
	void get_periodIgnoreCommand(double &t) const;
	void update_denycomm(uint64_t tick);
	void wait_allow_comm();
	void on_prepare_capture(TAVO_CAPTUREMODE mode);
	void on_stop_capture();
	int is_capturing() const { return capturing.load(); }
	int get_calibrationtime(double &t) const;
	void update_tickcount_etimated_bufferfilled();
	int need_to_reset_act_e_at_idle() const;
	int is_command_need_suspendcapture(const char *text) const;
	int suspend_capture(char *buf, int size) const;
	int resume_capture(char *buf, int size) const;
	/* Sizes the CDS buffers; 1, or ZELOERR_NOMEMORY when one cannot be had (none is then left). */
	int update_nondestructive_cds_buffer(int width, int height, int bits, int frames);
	void reset_cds_buffer();

	/* Model identification and setup. */
	int initial_setup(const char *model, const char *version, CAMERAMODEL code, int viewflags);
	void setup_reset_TG(int groups);
	void setup_OEM_default(int oem);
	void setup_dimension(int width, int height);
	void set_cmdcolorsupport(CMDTYPE_COLORSUPPORT bits);
	int get_cmdcolorparam(int bits, int &adsbits, char &omd) const;
	void set_cmdcolor(CMDTYPE_COLOR type) { cmdcolor = type; }
	int is_support_whitebalancemode(TAVOCMD_WBLTYPE type) const;
	void support_colortemperature(int on);
	int get_whitebalance_supporttemperaturerange(double &min, double &max, double &step) const;
	int get_whitebalance_userpresetrange(int &first, int &last) const;

	/* The setup vocabulary (the verbs of the per-model setups). */
	/* "AMD Z": commands sent while capturing are wrapped in "AMD Z" and the restoring letter. */
	void setup_AMD_Z();
	/* An N x N sensor whose sub-array is a size from minimum M up, 8 pixels a step, at offset 0. */
	void setup_squaresensor(int n, int m);
	/* Sensor kind, rules h/v and the letters of "SMD", given a value. */
	void setup_sensorkind(int kind, int hrule, int vrule, const char *smd);
	/* "SHO"/"SHW" (or "SVO"/"SVW") in 8-pixel steps over the size: rule 2 or 5 ranged, rule 9 fixed. */
	void setup_subarray_horz(int rule);
	void setup_subarray_vert(int rule);
	/* Area presets of a text list (the list is cleared and takes the presets' texts). */
	void setup_presets(cmd_textlist &list, TAVOCMD_AREAPRESET *&table, int32_t &count,
			   const TAVOCMD_AREAPRESET *presets, int n, const char *valuedefault);
	/* The ESC map: eight letters in position order, '-' for none. */
	void setup_escmap(const char *map);
	/* Slots first..last emptied. */
	void setup_emptyslots(int first, int last);
	/* Sets (or clears) the view flags tavocmd_viewflagrows gives this setup under this condition (null: always). */
	void setup_viewflags(const char *setup, const char *when = nullptr);

	/* The per-model setups (one runs, from initial_setup). */
	void _setup_K4199_95_base();
	void setup_K4199_95_V1_0();
	void setup_K4199_95NR(const char *model);
	void setup_K4199_95NRK();
	void setup_K4199_95ER();
	void setup_K4199_95e03();
	void setup_K4199_95HR();
	void _setup_K5101_base();
	void setup_K5101();
	void setup_K5101_01();
	void setup_K5101_53_15C();
	void setup_K5101_50C();
	void setup_K5101_16C();
	void setup_K5101_forYQJ();
	void setup_K5101_00C();
	void setup_K8891();
	void setup_TAVOERSP1();
	void _setup_K4199_98_base();
	void setup_K4199_98();
	void setup_K4199_98BT(int kl, int aw, int deep);
	void setup_K1946_DS(int aw);
	void setup_TAVO2_Pch();
	void setup_K4199_98ER(int aw);
	void setup_K4199_98HR();
	void setup_K1946();
	void setup_K1946_80(const char *model);
	void setup_K1946_VELKORA();
	void setup_K2827();
	void setup_K2827_10NRK();
	void setup_K5006();
	void setup_K8125_20();
	void setup_fake();
	/* The setups of the later families. */
	void setup_K8750_10();
	void setup_K8750_20();
	void setup_K8750_30();
	void setup_K1898();
	void setup_EVAK1898();
	void setup_K1898_FLIM();
	void _setup_K1369_base(int hstep, int vstep);
	void setup_K1369_01();
	void setup_K1369_02(int variant);
	void setup_K1369_11();
	void setup_K1369_12();
	void setup_K1369_13(int variant);
	void setup_K1369_14();
	void setup_K1369_14S();
	void setup_K1369_15S();
	void setup_K1369_16();
	void setup_K1369_23();
	void setup_K1369_54();
	void setup_K1369_90();
	void setup_K7003();
	void _setup_K7629_base();
	void setup_K7629_000();
	void setup_K7629_100();
	void setup_K7629_200();
	void setup_K7629_502();
	void setup_BOARD01();
	void setup_BOARD02();
	void setup_K7495();
	void setup_K7495_ccu();
	void setup_K4957_69();
	void setup_K50289_201(CAMERAMODEL code);
	void _setup_K50289_Garvelle_base();
	void setup_K50289_504();
	void setup_K50289_510();
	void setup_K50289_515();
	void setup_K50289_518();
	void setup_K50289_520();
	void setup_K50289_527();
	void setup_K50289_528();
	void setup_K50289_401(CAMERAMODEL code);
	void setup_K50289_401v090();
	void setup_K50289_506();
	void setup_K50289_701();
	void setup_K50289_801(CAMERAMODEL code);
	void setup_K50289_A01();
	void setup_K50289_C01();
	void setup_K50289jig();
	void setup_K17021_proto();
	void setup_K30910_10();
	void setup_K30910_22();
	void setup_K30910_22C_58();
	void setup_K30910_22C_63();
	void setup_K30910_3x(int nocalibration);
	void setup_K30910QX1();
	void setup_16VODUDUD();
	void setup_K30910_34C_01();
	void setup_K60487_34(CAMERAMODEL code);
	void setup_K43896_11_v021();
	void setup_K43896_11();
	void setup_K43896_51();
	void setup_K22075_01();
	void _setup_K17816_v4_05();
	void setup_K17816();
	void setup_K17816_20C_60();
	void setup_K92531_jig01();
	void setup_K78561_01(CAMERAMODEL code);
	void setup_K45272_01();
	void setup_V91611demo();
	void setup_K41876_01();
	void setup_K24085_50E_50();
	void setup_K24085_51E_51();
	void setup_K53110_10();

	/* Readout variant of the K1946-80 family from the camera's model text. */
	static int32_t k1946_80_variant(const char *model);
	void set_k1946_80_readout_variant(const char *model) { k1946_80_readout_variant = k1946_80_variant(model); }

private:
	/* Replaces the owned timing object (the old one is deleted first). */
	void replace_timinginfo(::timinginfo *next);
	/* The frame count factor of the frame-interval operations. */
	int framecountfactor() const;
	int area_preset(const TAVOCMD_AREAPRESET *table, int32_t count, int size, int offset, int extent, char *text,
			int textsize) const;
};

/* 1 when the K30910-22 firmware is a dual-beam demonstration ("VER" begins with 2.72 or 3.10). */
int is_k30910_22_dualbeam_demo(TAVO_COMMAND *cmd);

/* The trigger-mode slots in slot order: member, and the sensor trigger type a match gives (0: not read). */
struct TAVOCMD_SYNCSLOT
{
	const SYNCCMD *TAVO_COMMAND::*member;
	int32_t triggertype;
	const char *name;
};
extern const TAVOCMD_SYNCSLOT tavocmd_syncslots[TAVOCMD_SYNCSLOTCOUNT];

/* One entry of the dispatch from model code to setup: the setup and the timing-generator groups marked after it. */
struct TAVOCMD_SETUPROW
{
	CAMERAMODEL code;
	const char *setup;
	int32_t groups; // bits 0x1, 0x2, 0x4: groups 1, 2, 3 of setup_reset_TG
	void (*run)(TAVO_COMMAND &cmd, const char *model, CAMERAMODEL code);
};
/* Rows in code order, then an empty row (setup null). */
extern const TAVOCMD_SETUPROW tavocmd_setuprows[];

/* Which setup sets which view flag: one row per setup and flag, then an empty row. */
struct TAVOCMD_VIEWFLAGROW
{
	const char *setup;
	const char *flag;  // a name of TAVOCMD_VIEWFLAGS
	const char *when;  // the setup's condition, or null for always
	int32_t set;       // 1 set, 0 cleared
};
extern const TAVOCMD_VIEWFLAGROW tavocmd_viewflagrows[];

/* The view flags by name: byte member and bit, then an empty row. */
struct TAVOCMD_VIEWFLAG
{
	const char *name;
	uint8_t TAVO_COMMAND::*byte;
	uint8_t bit;
};
extern const TAVOCMD_VIEWFLAG tavocmd_viewflags[];
