/*
 * TAVO_COMMAND: the command set and camera state of one TAVO camera, as far
 * as the timing objects read it.
 *
 * The TAVO view keeps one by value; the model's timing object receives it by
 * const reference and reads command values, the model description and a few
 * state queries. Commands are members named by their mnemonic, declared in
 * the command table's order so that they are destroyed last to first. The
 * trigger and geometry queries whose per-model rules belong to the command
 * layer answer here from plain state (`plainstate`) that the view, or a
 * test, sets.
 */
#pragma once

#include <stdint.h>

#include "cameraaddress.h"
#include "command.h"

class timinginfo;

class TAVO_COMMAND
{
public:
	TAVO_COMMAND();
	~TAVO_COMMAND();

	TAVO_COMMAND(const TAVO_COMMAND &) = delete;
	TAVO_COMMAND &operator=(const TAVO_COMMAND &) = delete;

	/* Commands, in command-table order. */
	cmd_char ASL;
	cmd_AMD AMD;
	cmd_char EMD;
	cmd_char TMD;
	cmd_long USO;
	cmd_long USW;
	cmd_char ASH;
	cmd_char NMD;
	cmd_long FBL;
	cmd_long SHT;
	cmd_long EST;
	cmd_long HLN;
	cmd_long HLX;
	cmd_long AET_long;   // "AET" counted (frames or lines)
	cmd_time AET;        // "AET" in seconds
	cmd_time_ch AET_ch;  // "AET/<channel>"
	cmd_char SSP;
	cmd_char SSP2;       // the second readout-speed letter
	cmd_long TNS;
	cmd_char SMD;
	cmd_char SSM;
	cmd_long SPX;
	cmd_long SVB;
	cmd_long SHW;
	cmd_long SVO;
	cmd_long SVW;
	cmd_SAR SAR;
	cmd_textlist SHA;
	cmd_textlist SVA;
	cmd_long LVW;
	cmd_ADS ADS;
	cmd_char OMD;
	cmd_rgblong MST;
	cmd_long SHT_R;
	cmd_long SHT_G;
	cmd_long SHT_B;
	cmd_char IPR;
	cmd_text VER;
	cmd_long CLK;
	cmd_char ATG;
	cmd_char ATC;
	cmd_SDHV SDV;
	cmd_long TSG;
	cmd_char LSM;
	cmd_long2 OPH;
	cmd_hexlong SSW;
	cmd_hexlong SSW_1;
	cmd_time WET_T;
	cmd_time WET_B;
	cmd_char WMD;
	cmd_char ESP;
	cmd_long ESN;
	cmd_char SRM;

	/* Model description (written by the model's setup). */
	double baseclock;            // timing clock, Hz
	int32_t sensorwidth, sensorheight;
	uint8_t optflags1;           // 0x04 clip by readout internal, 0x08 external, 0x10/0x20 no overlap
	uint8_t optflags2;           // 0x02 cyclic trigger
	uint8_t optflags3;           // 0x20, 0x40 fixed exposure (the trigger period)
	uint8_t optflags4;           // 0x02 the largest FBL follows the camera's FBL
	double lineinterval_unit;    // seconds per SVB count (SVB timing)
	double lineinterval_offset;  // seconds added with SVB timing
	int32_t exposureindex_rule;  // 1: SHT 0 is a valid setting
	double exposuretime_upper;   // exposure ceiling, s
	double linetiming[5];        // line models: clocks per line, sub-array clocks per line, vertical shift, line extra, exposure divisor
	uint8_t optflags25;          // 0x01 SVB timing
	int32_t lines_per_frame;     // lines per output frame of the line and TDI modes
	int32_t sensorkind;
	int32_t exposuretype_internal, exposuretype_external;
	int32_t cameramodel;
	int32_t timing_variant;      // model variant code, 1 or 2
	int32_t exposure_us;         // fixed exposure of one model, microseconds
	double triggerperiod, triggerinterval;
	int32_t triggersource;       // 1 internal, 2 soft internal, 3 external, 4 software, 5 master pulse
	double linerate_max;         // Hz
	int32_t gatekind;            // 2: multi-gate triggering
	double uso_base, usw_base, us_unit;
	int32_t usousw_limit;
	double fake_exposure[4];     // the fake model's exposures; the timing object reads the last
	::timinginfo *timinginfo;    // owned
	double framereadouttime;     // cached by the command layer

	/* Timing state the command layer keeps in its flag bytes; here by meaning. */
	int32_t alternatetrigger;    // the view submitted its alternative trigger table
	int32_t external_lineperiod; // registry option: exposure counted in line periods
	int32_t sht_stored;          // the stored SHT count
	int32_t subarray_code;       // sub-array rule code of the TAVO2 tables
	int32_t splitview;           // split-view readout
	char triggerblanking_kind;   // 'I': the timing object reports a minimum trigger blanking
	int32_t fbl_cap;             // upper bound of the largest FBL, 0 none
	int32_t framelines;          // lines per frame from the view's sub-array height
	int32_t colorcount_mst;      // the per-colour exposure counts are MST's
	int32_t splitview_fullrange; // K17816 v4.05: split view over the full range
	int32_t subarray_variant;    // K4957-69 sub-array variant
	int32_t add_one_step;        // K60487-34
	int32_t slit_timing;         // slit-line models
	double slitline_coeff, slitline_offset;
	double exposure_limit;       // K60487-34, s; 0 none
	int32_t dualmode_selector, dualmode_numerator, dualmode_divisor;
	int32_t k1946_80_readout_variant;

	/*
	 * Answers of the trigger and geometry queries until the command layer's
	 * per-model rules take over.
	 */
	struct plainstate
	{
		int32_t triggersource_internal = 1;
		int32_t triggermode_start = 0;
		int32_t triggermode_multigate = 0;
		int32_t triggeractive_edge = 0;
		int32_t linedataoutmode = 0;
		int32_t exposeduringreadout = 1;
		int32_t sensortriggertype = 2;
		int32_t binning_h = 1, binning_v = 1;
		int32_t cameraaddress_given = 0; // 0 full sensor, 1 `cameraaddress`, -1 none
		CAMERAADDRESS cameraaddress = {0, 0, 0, 0};
	} plain;

	/* Flags read by meaning. */
	int is_alternatetrigger() const { return alternatetrigger != 0; }
	int is_external_lineperiod() const { return external_lineperiod != 0; }
	int is_cyclic_trigger() const { return (optflags2 & 0x02) != 0; }
	int is_clip_by_readout_internal() const { return (optflags1 & 0x04) != 0; }
	int is_clip_by_readout_external() const { return (optflags1 & 0x08) != 0; }
	int is_fbl_follows_camera() const { return (optflags4 & 0x02) != 0; }
	int is_svb_timing() const { return (optflags25 & 0x01) != 0; }
	int is_fixed_exposure() const { return (optflags3 & 0x60) != 0; }
	int get_zerosht_permission() const { return exposureindex_rule; }

	/* Trigger and geometry state. */
	int is_triggersource_internal() const { return plain.triggersource_internal; }
	int is_triggermode_start() const { return plain.triggermode_start; }
	int is_triggermode_multigate() const { return plain.triggermode_multigate; }
	int is_triggeractive_edge() const { return plain.triggeractive_edge; }
	int is_linedataoutmode() const { return plain.linedataoutmode; }
	int expose_during_readout() const { return plain.exposeduringreadout; }
	int get_sensortriggertype(int option) const;
	int get_output_cameraaddress(CAMERAADDRESS &area) const;
	int get_binning(int &h, int &v) const;
	int32_t get_sensor_height() const { return sensorheight; }

	int is_minimum_exposure_clipped_by_framereadouttime() const;
	int is_minimum_exposuretime_vertical_dump() const;

	/* The exposure command type in effect, and the rules of each trigger branch. */
	int cmdtype_exposuretime() const;
	int cmdtype_exposuretime_i() const;
	int cmdtype_exposuretime_e() const;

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

/*
 * Model text pattern: '?' any one character, '#' one digit, '*' ends the
 * match successfully; without '*' the model must end where the pattern ends
 * (a character below 32 ends it).
 */
bool tavo_modelmatch(const char *pattern, const char *model);
