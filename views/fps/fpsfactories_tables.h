/*
 * The row types of the FPS model tables: the objects (fpsfactories_objects.cpp),
 * their output records (fpsfactories_records.cpp), their command declarations
 * (fpsfactories_commands.cpp) and the per-binning entries with their timing
 * constants (fpsfactories_bininfo.cpp). Each table is an array of rows ending
 * with an empty row; the factories (fpsfactories.cpp) build an object by
 * walking them.
 *
 * A row names its factory and the model codes it holds for. Rows for any
 * model hold for every code no other row of the same factory and table
 * names. In the record table a factory's rows for any model are written
 * first and rows naming the code replace single records; in the other
 * tables rows naming the code replace the factory's rows for any model.
 */
#pragma once

#include <stdint.h>

#include "fpssensorinfo.h"

/* Which model codes a row holds for. */
enum : int32_t
{
	FPSMODELS_ANY = 0,   // every code the factory's other rows do not name
	FPSMODELS_LIST = 1,  // the codes listed (up to six, ending with 0)
	FPSMODELS_ABOVE = 2, // every code above the bound
};
struct FPSMODELS
{
	int32_t rule;
	int32_t codes[6];
};
constexpr FPSMODELS fps_any = {FPSMODELS_ANY, {}};
template <typename... T>
constexpr FPSMODELS fps_models(T... codes)
{
	return {FPSMODELS_LIST, {codes...}};
}
constexpr FPSMODELS fps_above(int bound)
{
	return {FPSMODELS_ABOVE, {bound}};
}
/* 1 when the row's models name this code (a row for any model names none). */
int fps_models_name(const FPSMODELS &models, int code);

/* Classes of the object table. */
enum : int32_t
{
	FPSCLASS_STANDARD = 1,
	FPSCLASS_K22374D_70,
	FPSCLASS_K24579CK,
	FPSCLASS_K72585D,
	FPSCLASS_K25495D_40,
	FPSCLASS_SENSORMODEBASE,
	FPSCLASS_K91016DK_44_SUBARRAY,
	FPSCLASS_FLEXIBLEAREA,
	FPSCLASS_VERTTAP,
	FPSCLASS_VERTTAP_K82193DK_81,
	FPSCLASS_K61439D_40,
};

/* A value the factory's argument (option word or camera type) or the constructor gives. */
enum : int32_t
{
	FPSARG = -1,
	FPSCTOR = -2,
};

/* How the offered base modes follow the option word (sensor-mode classes). */
enum : int32_t
{
	FPSMODES_FIXED = 0,  // the modes column as it stands
	FPSMODES_OPTION = 1, // the option word AND the modes column
};

/* Record reshapes of the constructor classes, run after the constructor. */
enum : int32_t
{
	FPSRESHAPE_NONE = 0,
	FPSRESHAPE_RESETPARTIAL = 1,  // the partial row goes in through reset_partial_param
	FPSRESHAPE_RESIZEPARTIAL = 2, // resize_partial_mode(height, rate) from the arguments
	FPSRESHAPE_K61439D_40R = 3,   // resize_partial_mode_K61439D_40R()
};

/* Table 1: one object per factory (and model variant). */
struct FPSOBJECTROW
{
	const char *factory;
	FPSMODELS models;
	int32_t klass;
	int32_t word;       // constructor option word, or FPSARG (classes with a word)
	int32_t cameratype; // written with set_cameratype; 0 none, FPSARG the argument
	int32_t modes;      // base modes offered (sensor-mode classes)
	int32_t modes_rule;
	int32_t independent; // independent-binning mask
	int32_t subarray;    // camera-subarray mask
	int32_t options;     // sensorinfo_options bits
	int32_t port;        // have_exttrigger_port, or FPSCTOR
	int32_t cctype[4];   // cctype[0] FPSCTOR: the constructor's lines
	int32_t ccvalue[4];
	int32_t binsum_bitdepth;
	int32_t timing_variant;
	int32_t reshape;
};
extern const FPSOBJECTROW fpsfactory_objects[];

/* Record modes of the record and binning tables; the class maps them to its slots. */
enum : int32_t
{
	FPSMODE_BIN1 = 1, // standard class: binning 1, 2, 4
	FPSMODE_BIN2,
	FPSMODE_BIN4,
	FPSMODE_FINE,
	FPSMODE_FAST,
	FPSMODE_PANORAMIC,
	FPSMODE_PARTIAL,
	FPSMODE_EMULATED, // the emulated panoramic record of the flexible-area class
};

/* Table 2: the output records. */
struct FPSRECORDROW
{
	const char *factory;
	FPSMODELS models;
	int32_t mode;
	FPSRECORDDATA data;
	int32_t fixedgain;
	int32_t vstart_offset;
	int32_t startv; // emulated panoramic: the band's start line
};
extern const FPSRECORDROW fpsfactory_records[];

/* Table 4: the per-binning entries. */
struct FPSBININFOROW
{
	const char *factory;
	FPSMODELS models;
	int32_t mode;
	int32_t code; // binning code 1, 102, 103, 104, 2, 204 or 4
	double framerate_min, framerate_max;
	double linetime_read, linetime_skip, frametime_const;
	int32_t fixedgain;
};
extern const FPSBININFOROW fpsfactory_bininfo[];

/* Table 3: the command declarations. */
enum : int32_t
{
	FPSDECL_LETTERS = 1, // fcmd_char::support(letters)
	FPSDECL_LIST,        // fcmd_long::support_modearray(values)
	FPSDECL_RANGE,       // fcmd_long::support_range(min, max, step, default)
	FPSDECL_REALRANGE,   // fcmd_real::support_range(min, max, step)
	FPSDECL_PART,        // fcmd_FDHV::support_range(part, min, max, step, default)
	FPSDECL_TIMEOUT,     // fpscommand::set_timeout(ms)
	FPSDECL_FLAGS,       // the support flags become the value
};
struct FPSDECL
{
	int32_t kind;
	const char *letters;
	int32_t count; // values in n
	double n[5];
};
constexpr FPSDECL fps_letters(const char *letters)
{
	return {FPSDECL_LETTERS, letters, 0, {}};
}
template <typename... T>
constexpr FPSDECL fps_list(T... values)
{
	return {FPSDECL_LIST, nullptr, (int32_t)sizeof...(values), {(double)values...}};
}
/* A range with step 1. */
constexpr FPSDECL fps_range(int min, int max, int valuedefault)
{
	return {FPSDECL_RANGE, nullptr, 4, {(double)min, (double)max, 1, (double)valuedefault}};
}
constexpr FPSDECL fps_realrange(double min, double max, double step)
{
	return {FPSDECL_REALRANGE, nullptr, 3, {min, max, step}};
}
/* One part of a four-value command, step 1. */
constexpr FPSDECL fps_part(int part, int min, int max, int valuedefault)
{
	return {FPSDECL_PART, nullptr, 5, {(double)part, (double)min, (double)max, 1, (double)valuedefault}};
}
constexpr FPSDECL fps_timeout(int ms)
{
	return {FPSDECL_TIMEOUT, nullptr, 1, {(double)ms}};
}
constexpr FPSDECL fps_flags(int flags)
{
	return {FPSDECL_FLAGS, nullptr, 1, {(double)flags}};
}
struct FPSCOMMANDDECLROW
{
	const char *factory;
	FPSMODELS models;
	const char *mnemonic;
	FPSDECL decl;
};
extern const FPSCOMMANDDECLROW fpsfactory_commands[];
