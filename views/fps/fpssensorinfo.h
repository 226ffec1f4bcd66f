/*
 * Sensor information of an FPS camera model: which sensor modes and
 * binnings the model has, what frame each of them outputs (size, dummies,
 * taps, bit depth, frame-rate bounds, camera-side subarray, fixed gain), how
 * the camera-control lines CC3 and CC4 select mode and binning, and the
 * model's command set. The view asks these facts through the virtual
 * operations and never looks at model numbers; the per-model factories
 * (fpsfactories.h) build and fill one object per camera.
 *
 * This header holds the records and the abstract base; each subclass has
 * its own header.
 */
#pragma once

#include <stdint.h>

#include "../tavo/cameramodel.h"
#include "FPSCMD.h"
#include "array.h"

/* Base sensor modes, one bit each, used as masks. */
typedef int32_t FPS_BASESENSORMODETYPE;
enum : int32_t
{
	FPS_BASESENSORMODE_FINE = 1,      // area mode, binning 1
	FPS_BASESENSORMODE_FAST = 2,      // area mode, binning 2
	FPS_BASESENSORMODE_PANORAMIC = 4, // a narrow band of lines at a high frame rate
	FPS_BASESENSORMODE_PARTIAL = 8,   // a reduced area
};

/* Sensor modes as get_fpssensormode answers them. */
enum : int
{
	FPS_SENSORMODE_AREA = 1,
	FPS_SENSORMODE_PARTIAL = 2,
	FPS_SENSORMODE_PANORAMIC = 4,
};

/*
 * Option words of the factories and constructors: the base modes a camera
 * offers (bits 1 fine, 2 fast, 4 panoramic, 8 partial, 0x10 the
 * full-resolution partial variant of the constructor classes).
 */
typedef int32_t K24579DK_SENSORMODETYPE;
typedef int32_t K72585D_SENSORMODETYPE;
typedef int32_t K91016CK_SENSORMODETYPE;
typedef int32_t K25495D_SENSORMODETYPE;
typedef int32_t K91526D_SENSORMODETYPE;

/* Option bits of sensorinfo_options. */
enum : int32_t
{
	FPSINFO_OPTION_FULLPARTIAL = 0x1,  // the constructor got the full-resolution partial variant
	FPSINFO_OPTION_DEFECTCOLUMNS = 0x4, // model with defect pixel columns
	FPSINFO_OPTION_CAMERAWINDOW = 0x8,  // model with a camera-side readout window
	FPSINFO_OPTION_FIXEDGAIN = 0x10,    // gain fixed per mode
};

/* Per-binning data of an output mode. */
struct FPSBININFO
{
	double framerate_min;
	double framerate_max;
	double linetime_read;   // seconds per line read out
	double linetime_skip;   // seconds per line passed over outside the window
	double frametime_const; // seconds added once per frame
	int32_t fixedgain;
};

/* Entries of bininfo by binning code. */
enum : int
{
	FPSBIN_OWN = 0, // the mode's own binning
	FPSBIN_102 = 1,
	FPSBIN_103 = 2,
	FPSBIN_104 = 3,
	FPSBIN_2 = 5,
	FPSBIN_204 = 7,
	FPSBIN_4 = 8,
	FPSBIN_ENTRIES = 9,
};
/* The entry of a binning code (1 gives entry 0); -1 for a code without one. */
int fpsbininfo_entry(int code);

/* One output mode's frame. */
struct OUTPUTDATAINFO
{
	int32_t htapcount;
	int32_t vtapcount;
	int32_t width;
	int32_t height;
	int32_t hdummy_front;
	int32_t hdummy_back;
	int32_t vdummy_front;
	int32_t vdummy_back;
	int32_t vstart_offset; // lines added to the start line of an emulated panoramic band
	double framerate_min;
	double framerate_max;
	int32_t bitdepth;
	int32_t fixedgain; // CEG value the mode imposes with the fixed-gain option
	FPSBININFO bininfo[FPSBIN_ENTRIES];
	int32_t subarray_hpos;
	int32_t subarray_vpos;
	int32_t subarray_hsize;
	int32_t subarray_vsize;
};

/* Types and values of the camera-control lines CC1..CC4 (index 0..3). */
struct FPSCCINFO
{
	int32_t cctype[4];
	int32_t ccvalue[4];
};

/* Line types of FPSCCINFO. */
enum : int32_t
{
	FPSCC_NONE = 0,
	FPSCC_BINNING2 = 3,       // value 1 selects binning 2 (and partial against panoramic outside area mode)
	FPSCC_BINNING4 = 4,       // value 1 selects binning 4 (standard family)
	FPSCC_BINNING2_ALT = 5,   // as 3, in the full-resolution partial variants
	FPSCC_AREAMODE = 6,       // non-zero selects area mode
};

/*
 * One record as the tables write it, in their column order: size, taps,
 * dummies, bit depth, frame rates, subarray window (its start is 0 in every
 * table).
 */
struct FPSRECORDDATA
{
	int32_t width, height;
	int32_t htapcount, vtapcount;
	int32_t hdummy_front, hdummy_back, vdummy_front, vdummy_back;
	int32_t bitdepth;
	double framerate_min, framerate_max;
	int32_t subarray_hsize, subarray_vsize;
};
/* The record of the data, every other field 0. */
OUTPUTDATAINFO fps_outputdatainfo(const FPSRECORDDATA &data);

/* Writes the four subarray fields of one record. */
void _set_subarrayinfo(OUTPUTDATAINFO *record, int hpos, int vpos, int hsize, int vsize);

class fpssensorinfo
{
public:
	virtual ~fpssensorinfo();

	fpssensorinfo(const fpssensorinfo &) = delete;
	fpssensorinfo &operator=(const fpssensorinfo &) = delete;

	/* Keeps copies of the records and CC settings as the defaults; 1, or 0 when memory ran out. */
	virtual int copy_default_value() = 0;
	/* Copies the defaults back (nothing where a copy is missing). */
	virtual void reset_value_with_defaultvalue();
	/* The current record: 1, or 0 (record untouched) when the mode has none. */
	virtual int get_outputdatainfo(OUTPUTDATAINFO &record) = 0;
	virtual int get_outputdatainfo_default(OUTPUTDATAINFO &record) = 0;
	virtual void set_cameratype(int type);
	virtual int get_cameratype();
	virtual int get_ccvalue_default(int i);
	virtual int get_ccvalue(int i);
	virtual void set_ccvalue(int i, int v);
	virtual int get_bitdepth(int &bits) = 0;
	virtual int get_tapcount(int &htap, int &vtap) = 0;
	/* Adds the bit depths the records offer to the ascending list; true when one was found. */
	virtual int get_support_bitdepth(array_long &bitdepths);
	/* Sets the CC values that select binning b; 1, or 0 (nothing changed) when the lines cannot. */
	virtual int set_binning_ccvalue(int binning) = 0;
	virtual int get_fpssensormode() = 0;
	virtual int get_fpsbasesensormode() = 0;
	virtual int set_subarrayinfo(int hpos, int vpos, int hsize, int vsize) = 0;
	virtual int get_subarrayinfo(int &hpos, int &vpos, int &hsize, int &vsize) = 0;
	/* Lowest and highest frame rates of the current state; 1, or 0 when not available. */
	virtual int get_minframerate(double &fps);
	virtual int get_maxframerate(double &fps);
	virtual void set_support_sensormode(FPS_BASESENSORMODETYPE mask) = 0;
	virtual void set_support_independentbin_sensormode(FPS_BASESENSORMODETYPE mask);
	virtual void set_support_camerasubarray(FPS_BASESENSORMODETYPE mask);
	virtual int is_support_finemode();
	virtual int is_support_fastmode();
	virtual int is_support_partialmode();
	virtual int is_support_panoramicmode();
	virtual int is_support_emu_panoramicmode() const;
	virtual int is_support_emu_panoramicstartv() const;
	virtual int is_support_binning(int binning);
	virtual int is_support_independent_bin();
	virtual int is_support_independent_bin(int basemode);
	virtual int is_support_camerasubarray();
	virtual int is_enable_independent_bin();
	virtual int is_enable_camerasubarray();
	virtual void enable_emu_panoramicmode(int on);
	virtual int is_enable_emu_panoramicmode() const;
	virtual int get_emu_panoramicstartv() const;
	virtual void set_emu_panoramicstartv(int startv);
	virtual int get_emu_panoramicstartvrange(int &min, int &max, int &step) const;
	virtual int get_emu_panoramic_setting(int &hpos, int &width, int &vpos, int &height) const;
	virtual int is_have_exttrigger_port();
	virtual void set_device_memory_size(double bytes);
	virtual double get_device_memory_size();
	virtual int get_cccontroltype(int i, int &type);
	virtual int get_defect_horz_pixelcount();
	virtual int get_fixedgain_value();
	virtual int get_binning() = 0;

	/* 1 when construction got all its memory (command set, records, CC record). */
	int is_valid() const;
	/* Record i, or null outside the records. */
	OUTPUTDATAINFO *record(int i) { return (outputdatainfo && i >= 0 && i < outputdatainfo_count) ? &outputdatainfo[i] : nullptr; }
	const OUTPUTDATAINFO *record(int i) const
	{
		return (outputdatainfo && i >= 0 && i < outputdatainfo_count) ? &outputdatainfo[i] : nullptr;
	}

	int32_t cameratype;
	int32_t outputdatainfo_count;
	int32_t support_modeflags; // bit 0 fine/fast, bit 1 partial, bit 2 panoramic
	int32_t sensorinfo_options;
	double device_memory_size;
	int32_t support_sensormode;
	int32_t support_independentbin_sensormode;
	int32_t support_camerasubarray;
	FPS_COMMAND fpscmd;
	OUTPUTDATAINFO *outputdatainfo;
	FPSCCINFO *ccinfo;
	int32_t have_exttrigger_port;
	OUTPUTDATAINFO *outputdatainfo_default;
	FPSCCINFO *ccinfo_default;

protected:
	/* The common construction: the command set, then `records` zeroed records and a zeroed CC record. */
	explicit fpssensorinfo(int records);

	/* Copies the records and CC record into their default copies (the shared body of copy_default_value). */
	int copy_records_to_default();
	/* Copies record i of the current or the default records; 0 when there is none. */
	int copy_record(int i, OUTPUTDATAINFO &out, bool fromdefault) const;
	/* CC line value / type, 0 outside the record. */
	int ccvalue(int i) const;
	int cctype(int i) const;

	/* Fields of record i; 0 (outputs untouched) when there is no such record. */
	int record_bitdepth(int i, int &bits) const;
	int record_tapcount(int i, int &htap, int &vtap) const;
	int record_subarray(int i, int &hpos, int &vpos, int &hsize, int &vsize) const;
	int record_framerate(int i, double &fps, bool highest) const;

	/* Rules shared by several classes (fpssensorinfo_rules.cpp). */
	/* The area-mode classes' lines: CC4 non-zero selects area mode, else CC3 value 1 partial, else panoramic. */
	int sensormode_from_cc() const;
	/* CC4 value 1: binning 2 when CC3's value is 1, else 1; any other CC4 value: 1. */
	int binning_from_cc() const;
	/* Binning 1 or 2 through CC3's value; 1, or 0 for another binning. */
	int set_binning_cc3(int binning);
	/* The area-mode binnings an option word o offers (K72585D, K25495D_40). */
	static int is_optionword_areabinning(int o, int binning);
	/* The panoramic-mode binning an option word o offers. */
	static int is_optionword_panoramicbinning(int o, int binning) { return ((o & 4) || o == 0) && binning == 1; }
	/* The base mode of a sensor mode and binning (mode 1: 2 for binning 2, else 1; 2: 8; 4: 4; else 1). */
	static int basesensormode_of(int mode, int binning);
	/* The horizontal and vertical factors SHB and SVB hold (1 for a command the model lacks). */
	void binning_factors(int &h, int &v) const;
	/* The entry of an independent binning h x v (102, 103, 104: entries 1, 2, 3), or -1. */
	static int independent_entry(int h, int v);
	/* h accepted by SHB (or 1 without SHB) and v by SVB (or 1 without SVB). */
	int is_support_factors(int h, int v) const;
	/* The binning code h x 100 + v, or the common factor when both agree. */
	static int64_t binning_code(int h, int v) { return h == v ? v : (int64_t)h * 100 + v; }
	/* v in SPX's value list (an empty list accepts nothing). */
	int is_in_spxlist(int64_t v) const;
	/* The letter SMD holds, 0 when the model lacks SMD. */
	int smd_value() const;
};
