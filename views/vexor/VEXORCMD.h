/*
 * VEXOR_COMMAND: the command set of a gen-1 line-scan camera and what the
 * system knows of the connected camera: one command object per camera
 * command (VEXORCMD_slots.h), the sensor facts, the line timing of the
 * model and its timing object. The view holds it by value; initial_setup
 * runs the model's setup once the camera is identified (get_vexortype).
 *
 * VEXORCMD.cpp: construction, set-up dispatch, facts from the identity
 * replies, attributes common to all models, time-out and output geometry.
 * VEXORCMD_setup.cpp: the model setups. VEXORCMD_exposure.cpp: the
 * exposure, line-rate and line-speed ranges and queries. VEXORCMD_models.cpp:
 * the model pattern table and get_vexortype.
 */
#pragma once

#include <stdint.h>

#include "VEXORCMD_slots.h"
#include "cameraaddress.h"
#include "cameramodel.h"
#include "xcommand.h"

class xtiminginfo;

/* Interface types the view hands to the grabber (2, 512, 514, 1024) or sets itself (3). */
typedef int32_t VEXOR_INTERFACETYPE;

/* Inquiry flags of a model: what the view's first inquiry asks. */
enum : int32_t
{
	VEXOR_INQUIRY_NOCAI = 0x1,           // skip the "?CAI" letters
	VEXOR_INQUIRY_CAIB = 0x2,            // ask the binning factors (letter B)
	VEXOR_INQUIRY_MR2 = 0x10000000,      // the settings report MR (second)
	VEXOR_INQUIRY_SEGMENTS = 0x20000000, // the segment values PS, PL, PY
};

/* The model number and inquiry flags of a camera's type and version texts; always 1 (278 and 0x1 for no match). */
int get_vexortype(const char *model_text, const char *version_text, CAMERAMODEL &model, int &flags);

/* A row of the model pattern table. */
struct VEXORTYPE_ROW
{
	const char *pattern; // '*' the rest, '?' any character, '#' a digit
	const char *version; // null: no condition
	int32_t compare;     // 1 not lower, -2 lower, 0 equal
	CAMERAMODEL model;
	int32_t flags;
};
/* The 18 rows, then an empty row. */
extern const VEXORTYPE_ROW vexortype_table[];

/* Slot numbers of the commands. */
enum VEXORCMD_SLOTINDEX : int
{
#define VEXORCMD_SLOT_INDEX(member, cls, attr, size, name) VEXORCMD_SLOT_##member,
	VEXORCMD_SLOTS(VEXORCMD_SLOT_INDEX)
#undef VEXORCMD_SLOT_INDEX
		VEXORCMD_SLOTCOUNT
};
static_assert(VEXORCMD_SLOTCOUNT == 69, "the gen-1 command table has 69 commands");

/* A data row of the command table. */
struct VEXORCMD_SLOTROW
{
	const char *member;
	const char *cls;
	int32_t attr;
	int32_t size;
	const char *mnemonic;
};
/* The 69 rows in table order, then an empty row. */
extern const VEXORCMD_SLOTROW vexorcmd_slottable[];

/* A line-timing record: the shortest line period at binning b is pixels x pixel_time + the fixed times + the bin times x (b - 1). */
struct VEXOR_LINETIMING
{
	double bin_time_1;
	double bin_time_2;
	double fixed_time_1;
	double fixed_time_2;
	double fixed_time_3;
	int32_t pixels;
	double pixel_time;
	double fixed_time_4;

	double shortest_period(int binning) const;
};

class VEXOR_COMMAND
{
public:
	VEXOR_COMMAND();
	~VEXOR_COMMAND();

	VEXOR_COMMAND(const VEXOR_COMMAND &) = delete;
	VEXOR_COMMAND &operator=(const VEXOR_COMMAND &) = delete;

	/* The commands, in table order. */
#define VEXORCMD_SLOT_MEMBER(member, cls, attr, size, name) cls *member;
	VEXORCMD_SLOTS(VEXORCMD_SLOT_MEMBER)
#undef VEXORCMD_SLOT_MEMBER

	/* The command in slot i (null outside). */
	xcommand *get_command(int i) const;

	/* Camera facts. */
	double pixel_clock;
	int32_t sensor_width;
	int32_t sensor_height;
	int32_t bits_per_pixel;
	int32_t gain_tap_count;
	int32_t pixel_size_index;
	int32_t comm_timeout_ms;
	int32_t view_flags;
	int32_t element_pixels;
	int32_t element_count;
	int32_t line_timing_valid;
	int32_t zigzag_supported;
	uint8_t option_flags;
	uint8_t capability_flags;
	int32_t support_apiver;
	int32_t vsize_min, vsize_max, vsize_step;
	int32_t vsize_default_initial;
	int32_t vsize_default;
	int32_t channel_count;
	int32_t firmware_level;
	VEXOR_LINETIMING line_timing;
	double exposure_max;
	double linerate_min[3];
	double linerate_max[3];
	int32_t line_timing_alt_binning;
	VEXOR_LINETIMING line_timing_alt;
	int32_t line_timing_alt2_binning;
	VEXOR_LINETIMING line_timing_alt2;
	xtiminginfo *timing;
	int32_t linespeed_submitted;
	int32_t has_bp;
	int32_t timeout_extra;
	int32_t sensor_type;
	VEXOR_INTERFACETYPE interface_type;
	CAMERAMODEL camera_model;

	/* Sets the table up for an identified camera; 1, or 0 for a number outside 278 to 289. */
	int initial_setup(const char *model_text, const char *version_text, CAMERAMODEL model, int flags);
	void initial_update(int width, int height);
	/* Wait time of one exchange of the command, in ms. */
	int get_timeout(const xcommand *command) const;
	/* 1 when an installed option unit ("OT" reply) matches the pattern ('#' any digit). */
	int check_optiontype(const char *pattern) const;
	void interpret_elementcount();
	void interpret_gaintapcount();
	void interpret_pixelsize();
	void interpret_bitsperpixel();
	static double get_pixelsize_mm(int index);
	void initialize_cmd_attribute();
	bool get_output_cameraaddressunit(CAMERAADDRESSUNIT &unit) const;
	bool get_output_cameraaddress(CAMERAADDRESS &address) const;
	int get_vexor_triggermode() const;
	int get_sensor_height() const { return sensor_height; }
	int get_support_apiver() const { return support_apiver; }

	/* Exposure, line rate and line speed (VEXORCMD_exposure.cpp). */
	void initialize_exposurecmd_attribute();
	bool get_exposuretime_range(double &min, double &max, double &step, double &valuedefault) const;
	bool get_exposuretime_range(double &min, double &max, double &step) const;
	bool update_exposuretime_range();
	bool get_linerate_range(double &min, double &max, double &step) const;
	bool get_linespeed_range(double &min, double &max, double &step) const;
	bool query_exposuretime(double &value, int direction) const;
	bool query_linerate(double &value, int direction) const;
	bool query_linespeed(double &value, int direction) const;

	/* The settings report: MR (first) when supported, else MR (second). */
	const char *get_settings_report() const;
	/* The line-timing record for a vertical binning. */
	const VEXOR_LINETIMING &get_line_timing(int binning) const;
	/* The second value of BG (1 when BG has no value above 0). */
	int get_vertical_binning() const;
	/* GM present with bit 0x8: exposure by FB. */
	bool is_areamode() const;
	/* The FB unit in area mode. */
	double get_fb_unit() const;
	/* A sensor type of the line-rate family. */
	bool is_lineratefamily() const { return (sensor_type & 0xF0000000) != 0; }
	/* The version text given to initial_setup, up to its first blank. */
	const char *get_versiontext() const { return versiontext; }

	/* The model setups (VEXORCMD_setup.cpp), called by initial_setup. */
	void setup_oldcamera(const char *model_text);
	void setup_K5576();
	void setup_K1368();
	void setup_K13858();
	void setup_K90950(const char *suffix);
	void setup_K77048();
	void setup_K52349(const char *suffix);
	void setup_K62865();

private:
	/* The common part of the older models' setups. */
	void setup_common(int32_t sensortype, VEXOR_INTERFACETYPE interfacetype, bool modern);
	/* Frame height from the segment line offsets; floor for the default. */
	void setup_segment_frameheight(int defaultfloor);
	/* BG from the binning mask of "?CAI B". */
	void setup_binning();
	/* Width from "?CAI H" when accepted, else elements x element pixels. */
	int width_from_H() const;
	/* "%d.%02d.%02d" of the version not lower than the text. */
	bool version_atleast(const char *normal) const;

	char versiontext[64];
};
