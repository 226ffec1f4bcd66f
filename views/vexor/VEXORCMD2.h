/*
 * VEXOR2_COMMAND: the command set of one gen-2 line-scan camera on a serial
 * line: one command object per command the family knows
 * (VEXORCMD2_slots.h), the model parameters of the sensor and the model's
 * timing object. get_vexortype2 identifies the model from its texts and
 * initial_setup runs the model's setup.
 *
 * VEXORCMD2.cpp: construction, identification, set-up dispatch, time-outs,
 * predicates, binning, stream type and output address.
 * VEXORCMD2_timing.cpp: forwarding to the timing object, stepped queries,
 * line-delay ranges. VEXORCMD2_setup.cpp: the model setups.
 */
#pragma once

#include <stdint.h>

#include "VEXORCMD2_slots.h"
#include "cameraaddress.h"
#include "cameramodel.h"
#include "streamtype.h"
#include "xcmd2timinginfo.h"
#include "xcommand2.h"

/* Model feature bits. */
enum : uint8_t
{
	VEXOR2_FEATURE_MT3 = 0x01,          // MT reports average, maximum and minimum
	VEXOR2_FEATURE_CHANNELAREA = 0x02,  // readout area per channel
	VEXOR2_FEATURE_TDORIENT = 0x04,     // TD drives the output orientation
	VEXOR2_FEATURE_EXPOSUREBYBG = 0x08, // exposure divided by the first BG value
	VEXOR2_FEATURE_GMSEND = 0x10,       // sensor-mode sending variant
	VEXOR2_FEATURE_OEM = 0x20,          // set by the view's OEM mode
	VEXOR2_FEATURE_CMTARGET = 0x40,     // CM target list and BJ judgement in use
};

/* Inquiry flags of a model row. */
enum : int32_t
{
	VEXOR2_INQUIRY_TEMPPROTECT = 0x1, // RW and WF at pre-initialisation
	VEXOR2_INQUIRY_CAIN = 0x2,        // the camera answers "?CAI N"
	VEXOR2_INQUIRY_CAIBITS = 0x4,     // bits per channel from "?CAI I"
};

/* The row of the first matching model text (and version); 1, or 0 with the outputs untouched. */
int get_vexortype2(const char *model, const char *version, CAMERAMODEL &model_out, int &flags_out);

struct VEXORTYPE2_ROW
{
	const char *pattern;
	const char *version; // null: no condition
	int32_t compare;     // 1 at or above, -2 below, 0 equal
	CAMERAMODEL model;
	int32_t flags;
};
/* The 15 rows, then an empty row. */
extern const VEXORTYPE2_ROW vexortype2_table[];

enum VEXORCMD2_SLOTINDEX : int
{
#define VEXORCMD2_SLOT_INDEX(member, cls, attr, size, name) VEXORCMD2_SLOT_##member,
	VEXORCMD2_SLOTS(VEXORCMD2_SLOT_INDEX)
#undef VEXORCMD2_SLOT_INDEX
		VEXORCMD2_SLOTCOUNT
};
static_assert(VEXORCMD2_SLOTCOUNT == 74, "the gen-2 command table has 74 commands");

struct VEXORCMD2_SLOTROW
{
	const char *member;
	const char *cls;
	int32_t attr;
	int32_t size;
	const char *mnemonic;
};
extern const VEXORCMD2_SLOTROW vexorcmd2_slottable[];

class VEXOR2_COMMAND
{
public:
	VEXOR2_COMMAND();
	~VEXOR2_COMMAND();

	VEXOR2_COMMAND(const VEXOR2_COMMAND &) = delete;
	VEXOR2_COMMAND &operator=(const VEXOR2_COMMAND &) = delete;

#define VEXORCMD2_SLOT_MEMBER(member, cls, attr, size, name) cls *member;
	VEXORCMD2_SLOTS(VEXORCMD2_SLOT_MEMBER)
#undef VEXORCMD2_SLOT_MEMBER

	xcommand2 *get_command(int i) const;

	int32_t horzpixelcount;
	int32_t vertpixelcount;
	double pixelwidth;
	double pixelheight;
	int32_t bitsperchannel;
	int32_t maxpixelrate;
	int32_t lutwaittimeout;
	int32_t usersetfloor;
	uint8_t featureflags;
	int32_t frameheight_min, frameheight_max, frameheight_step;
	int32_t frameheight_default;
	int32_t frameheight;
	int32_t channelcount;
	CAMERAMODEL vexortype;
	int32_t extratimeout;
	xcmd2timinginfo *timing;

	int initial_setup(const char *cai_t, const char *version, CAMERAMODEL model, int flags);
	int get_vexortype() const { return vexortype; }
	int get_bitsperchannel() const { return bitsperchannel; }
	int get_timeout(const xcommand2 *command) const;

	bool is_areamode() const;
	bool is_dualenergy() const;
	bool is_multilinesensor() const;
	bool is_settable_multilinesensor_activeline() const;

	streamtype get_streamtype() const;
	void get_binning(int &horz, int &vert) const;
	void get_maxbinning(int &horz, int &vert) const;
	int get_output_cameraaddress(CAMERAADDRESS &address) const;
	void get_output_cameraaddressunit(CAMERAADDRESSUNIT &unit, int vertunit) const;

	/* Forwarded to the timing object (VEXORCMD2_timing.cpp); 0 without one. */
	int get_exposure_range(double &min, double &max, double &step, double &valuedefault) const;
	int get_exposure(double &seconds) const;
	int get_linerate_range(double &min, double &max, double &step, double &valuedefault) const;
	int get_linerate(double &hz) const;
	int get_linespeed_range(double &min, double &max, double &step, double &valuedefault) const;
	int get_linespeed(double &mps) const;
	int exposure_to_fb(double seconds, int &count) const;
	int exposure_to_ae(double seconds, double &hz) const;
	int exposure_to_ss(double seconds, double &hz) const;
	int exposure_to_te(double seconds, double &hz) const;
	int linespeed_to_ss(double mps, double &hz) const;
	int query_exposure(double &exposure, int offset) const;
	int query_linerate(double &rate, int offset) const;
	int query_linespeed(double &speed, int offset) const;
	int get_multilinesensor_linedelayunit_range(int &min, int &max, int &step, int &valuedefault) const;
	int get_multilinesensor_linedelay_range(double &min, double &max, double &step, double &valuedefault) const;

	/* The model setups (VEXORCMD2_setup.cpp), called by initial_setup. */
	void setup_K59952(CAMERAMODEL m);
	void setup_K49235(const char *cai_t);
	void setup_K91374();
	void setup_K27160_30_50();
	void setup_K4369_JQ98803();
};
