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
 * exposure types, TAVOCMD_timing.cpp what the timing objects ask.
 *
 * No lock: the view serialises every operation that sends commands.
 */
#pragma once

#include <stdint.h>

#include "TAVOCMD_slots.h"
#include "cameraaddress.h"
#include "command.h"

class timinginfo;
class syncTimer;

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
	OPTFLAGS3_FIXED_EXPOSURE = 0x60,
	OPTFLAGS3_RESET_ACT_E_AT_IDLE = 0x80,
	OPTFLAGS4_FBL_FOLLOWS_CAMERA = 0x02,
	OPTFLAGS4_SAR_STACK_RULE = 0x04,
	OPTFLAGS4_BINNING16_SEEN = 0x08,
	OPTFLAGS4_SYNCTIMING_ONLY_UPDATE = 0x20,
	OPTFLAGS4_TGRESET_DENYCOMM = 0x80,
	OPTFLAGS5_SUBARRAY_INTERNAL_ONLY = 0x02,
	OPTFLAGS15_FIRE_AT_START = 0x20,
	OPTFLAGS16_SOFTTRIGGER_AS_INTERNAL = 0x04,
	OPTFLAGS17_STREAMTYPE_PLAIN = 0x08,
	OPTFLAGS21_AMD_D_UNSPLIT = 0x04,
	OPTFLAGS21_QVTFORMAT_16BIT = 0x80,
	OPTFLAGS22_SMD_N_FULLFRAME = 0x02,
	OPTFLAGS25_LINEINTERVAL_RULE = 0x01,
	OPTFLAGS26_MASTERPULSE_BY_ESC = 0x08,
	SPLITVIEWFLAGS_EMULATION_ALLOWED = 0x02,
	SPLITVIEWFLAGS_EMULATION_ON = 0x04,
};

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
	int32_t readoutarea_value{};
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
	uint8_t optflags20{}, optflags21{}, optflags22{};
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
	int32_t triggerscheme{}; // which commands carry the trigger mode, 1..21
	int32_t sensorkind{};
	int32_t cooler_scheme{};
	int32_t horzrule{}, vertrule{};
	int32_t imageop_scheme{};
	int32_t cmdcolor{};
	int32_t cmdcolorsupport{};
	int32_t capture_scheme{}, capturestart_scheme{}, framebundle_scheme{}, system_scheme{};
	int32_t exposuretype_internal{}, exposuretype_external{};
	int32_t exposuretiming{};
	int32_t synctiming_scheme{};
	int32_t cameramodel{};
	int32_t timing_variant{}; // model variant code, 1 or 2
	int32_t grabber_mask{};
	double exposuretime_default{};
	int32_t exposure_value{};
	int32_t exposure_us{}; // fixed exposure of one model, microseconds
	char esc_letters[104]{};
	int32_t waiting_next_vvalidbegin{};
	double triggerperiod{}, triggerinterval{};
	int32_t triggersource{}; // 1 internal, 2 internal by software triggers, 3 external, 4 software, 5 master pulse
	syncTimer *recovertimer{}; // owned, manual reset
	double linerate_max{};     // Hz
	int32_t trigger_inprogress{};
	int32_t gatekind{}; // 2: multi-gate triggering
	int32_t gatevalue{};
	double uso_base{}, usw_base{}, us_unit{};
	int32_t multigate_delay{}, multigate_width{};
	int32_t usousw_limit{};
	int32_t tickcount_firetrigger{}, bufferfilled_delay{}, recoverdelay_pre{}, recoverdelay_post{},
		tickcount_vvalidend{}, framerecover_period{}, framerecover_window{}, framerecover_guard{};
	int32_t denycomm_tick{}, denycomm_period{};
	int32_t ndr_mode{};
	int32_t ndr_viewstate1{}, ndr_option{}, cds_pixelcount{}, ndr_viewstate2{}, ndr_viewstate3{};
	int32_t *cds_sum1{}, *cds_sum2{}; // owned
	int32_t cds_storebytes{};
	uint8_t *cds_store{}; // owned
	double fake_exposure[4]{}; // the fake model's exposures; the timing object reads the last
	int32_t capturing{};
	int32_t capturemode{};
	int32_t tickcount_triggerready{};
	::timinginfo *timinginfo{}; // owned, null until a setup makes one
	double framereadouttime{};  // cached by the command layer
	TAVOCMD_AREAPRESET *sha_presets{}; // owned
	int32_t sha_presetcount{};
	TAVOCMD_AREAPRESET *sva_presets{}; // owned
	int32_t sva_presetcount{};

	/* Timing state the command layer keeps in its flag bytes; here by meaning. */
	int32_t alternatetrigger{};    // the view submitted its alternative trigger table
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

	/*
	 * Answers of the readout and area queries until the command layer's
	 * per-model output-area and readout rules take over.
	 */
	struct plainstate
	{
		int32_t linedataoutmode = 0;
		int32_t exposeduringreadout = 1;
		int32_t cameraaddress_given = 0; // 0 full sensor, 1 `cameraaddress`, -1 none
		CAMERAADDRESS cameraaddress = {0, 0, 0, 0};
	} plain;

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
	int is_alternatetrigger() const { return alternatetrigger != 0; }
	int is_external_lineperiod() const { return external_lineperiod != 0; }
	int is_cyclic_trigger() const { return (optflags2 & OPTFLAGS2_CYCLIC_TRIGGER) != 0; }
	int is_clip_by_readout_internal() const { return (optflags1 & OPTFLAGS1_CLIP_BY_READOUT_INTERNAL) != 0; }
	int is_clip_by_readout_external() const { return (optflags1 & OPTFLAGS1_CLIP_BY_READOUT_EXTERNAL) != 0; }
	int is_fbl_follows_camera() const { return (optflags4 & OPTFLAGS4_FBL_FOLLOWS_CAMERA) != 0; }
	int is_svb_timing() const { return (optflags25 & OPTFLAGS25_LINEINTERVAL_RULE) != 0; }
	int is_fixed_exposure() const { return (optflags3 & OPTFLAGS3_FIXED_EXPOSURE) != 0; }
	int get_zerosht_permission() const { return exposureindex_rule; }

	/* Readout and area state. */
	int is_linedataoutmode() const { return plain.linedataoutmode; }
	int expose_during_readout() const { return plain.exposeduringreadout; }
	int get_output_cameraaddress(CAMERAADDRESS &area) const;
	/* Horizontal and vertical binning by the sensor kind; 1. */
	int get_binning(int &h, int &v) const;
	int32_t get_sensor_height() const { return sensorheight; }

	int is_minimum_exposure_clipped_by_framereadouttime() const;
	int is_minimum_exposuretime_vertical_dump() const;

	/* The exposure command type in effect, and its internal and external halves. */
	int cmdtype_exposuretime() const;
	int cmdtype_exposuretime_i() const;
	int cmdtype_exposuretime_e() const;
	/* The external rules the timing objects apply (the alternate trigger table aside). */
	int cmdtype_exposuretime_external() const;

	/* Ultra shutter: offset and width counts in seconds. */
	int get_ultra_shutter_offset(double &t) const;
	int get_ultra_shutter_width(double &t) const;
	int get_ultra_shutter_width_range(double &min, double &max, double &step) const;
	int get_ultra_shutter_width_default(double &t) const;
	int exposuretime_to_usw(double t, int &count) const;

	/* Timing answers of the command set. */
	int get_exposuretime(double &t) const;
	int get_framereadouttime(double &t) const;
	int get_invalidexposureperiod(double &t) const;
	int set_triggerinterval(double t);

	/* Readout variant of the K1946-80 family from the camera's model text. */
	static int32_t k1946_80_variant(const char *model);
	void set_k1946_80_readout_variant(const char *model) { k1946_80_readout_variant = k1946_80_variant(model); }
};

/* The trigger-mode slots in slot order: member, and the sensor trigger type a match gives (0: not read). */
struct TAVOCMD_SYNCSLOT
{
	const SYNCCMD *TAVO_COMMAND::*member;
	int32_t triggertype;
	const char *name;
};
extern const TAVOCMD_SYNCSLOT tavocmd_syncslots[TAVOCMD_SYNCSLOTCOUNT];
