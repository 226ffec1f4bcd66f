/*
 * The FPS model table of objects: per factory (and model variant) the
 * sensor information class, its constructor word, camera type, offered base
 * modes, independent-binning and camera-subarray masks, option bits,
 * external trigger port, CC lines, and the class's own settings.
 *
 * Columns: factory, models, class, constructor word, camera type, modes,
 * modes rule, independent / subarray masks, options, port, CC types,
 * CC values, binning adds bits, timing variant, reshape.
 */
#include "fpsfactories_tables.h"

namespace {

// Short names that keep the rows on one line.
constexpr int32_t STANDARD = FPSCLASS_STANDARD;
// Shares its slot numbering with STANDARD: BIN1 and FINE both map to slot 0, BIN2 to 1 and BIN4 to
// 2. Its FINE binning rows therefore land in the record that a BIN1 row would fill.
constexpr int32_t K22374D_70 = FPSCLASS_K22374D_70;
// The constructor takes the word alone. FPSARG in the row passes on the caller's option, while a
// literal such as 0x16 for K24579DK_40R ignores it.
constexpr int32_t K24579CK = FPSCLASS_K24579CK;
// The constructor takes camera type and word, each resolved from FPSARG separately. Two of the
// reshape kinds work only on this class.
constexpr int32_t K72585D = FPSCLASS_K72585D;
// Has no PARTIAL slot, and PANORAMIC is slot 2 here rather than 3, so a PARTIAL row gets -1 from
// record_slot.
constexpr int32_t K25495D_40 = FPSCLASS_K25495D_40;
// For this class the modes mask also decides about the SVO command: without the panoramic bit,
// declare accepts an SVO row but leaves the command undeclared.
constexpr int32_t SENSORMODE = FPSCLASS_SENSORMODEBASE;
// The independent masks of these rows agree with the binning table: 6 where it has FAST and
// PANORAMIC rows, 3 where it has FINE and FAST rows. Keep the two tables in step.
constexpr int32_t SUBARRAY = FPSCLASS_K91016DK_44_SUBARRAY;
// An EMULATED record row needs an object of this class; for other classes it ends the build.
// binsum_bitdepth is likewise copied only to objects that cast to it.
constexpr int32_t FLEXIBLE = FPSCLASS_FLEXIBLEAREA;
// Both factories of this class have camera type 0, which means that the build does not call
// set_cameratype and the constructor's value stays.
constexpr int32_t VERTTAP = FPSCLASS_VERTTAP;
// Takes timing_variant from its row: 1 for models 247 and 277, 2 for 248, 0 for other codes.
constexpr int32_t VERTTAP81 = FPSCLASS_VERTTAP_K82193DK_81;
constexpr int32_t K61439D_40 = FPSCLASS_K61439D_40;
// The modes mask goes to set_support_sensormode as it stands, whatever option the caller passes.
constexpr int32_t FIXED = FPSMODES_FIXED;
// The row's mask limits what the caller's option can enable: with modes 7, option 0xB gives 3, and
// option 8 gives 0, which leaves no base mode offered.
constexpr int32_t OPTION = FPSMODES_OPTION;
constexpr int32_t NONE = FPSRESHAPE_NONE;
// Acts while the records are written, not in reshape: the PARTIAL row goes through
// reset_partial_param instead of being assigned to its slot. An object that is not a K24579CK
// fails the build there.
constexpr int32_t RESETPARTIAL = FPSRESHAPE_RESETPARTIAL;
// Runs after records and binning entries are in place and uses the caller's height and rate. If
// resize_partial_mode refuses them, the build returns null.
constexpr int32_t RESIZEPARTIAL = FPSRESHAPE_RESIZEPARTIAL;
// A reshape kind, not to be confused with the class constant K61439D_40: it needs a K72585D object
// and takes nothing from the caller's arguments.
constexpr int32_t K61439D_40R = FPSRESHAPE_K61439D_40R;
// Option bits are ORed into sensorinfo_options, so a row can add to what the constructor set but
// cannot clear it.
constexpr int32_t WINDOW = FPSINFO_OPTION_CAMERAWINDOW;
// Set for exactly the models whose binning rows carry fixed gain 2: 254 of K78425DK_51, and 263
// and 266 of K59289DK_51. A new model of this kind needs both entries.
constexpr int32_t FIXEDGAIN = FPSINFO_OPTION_FIXEDGAIN;
constexpr int32_t DEFECTS = FPSINFO_OPTION_DEFECTCOLUMNS;

} // namespace

// The build takes one row: the first naming the model, else the first for any model, wherever they
// stand. K82193DK_81 thus gives 248 timing variant 2 and an unlisted code variant 0. Nothing is
// merged, so a variant row must be complete. K22374D_71 has no row for any model, so code 300
// yields null. FPSCTOR as the port, or as the first CC type, keeps the constructor's setting; the
// latter keeps all four CC types and values. The empty last row ends the scan.
const FPSOBJECTROW fpsfactory_objects[] = {
	// The first generation: binning by the CC lines (types 3 and 4).
	{"K8426CA_09", fps_any, STANDARD, 0, 0, 0, FIXED, 0, 0, 0, 1, {1, 2, 3, 4}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K4317CA_02", fps_any, STANDARD, 0, 0, 0, FIXED, 0, 0, 0, 1, {1, 2, 3, 4}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K4317SK_25", fps_any, STANDARD, 0, 0, 0, FIXED, 0, 0, 0, 1, {1, 2, 3, 4}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K2145CA_02", fps_any, STANDARD, 0, 0, 0, FIXED, 0, 0, 0, 1, {1, 2, 3, 4}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K7093SK_06", fps_any, STANDARD, 0, 0, 0, FIXED, 0, 0, 0, 1, {1, 2, 0, 0}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K62293D", fps_any, STANDARD, 0, 0, 0, FIXED, 0, 0, 0, 0, {1, 2, 0, 0}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K22374D", fps_any, STANDARD, 0, 0, 0, FIXED, 0, 0, 0, 1, {1, 2, 0, 0}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K22374D_70", fps_any, K22374D_70, 0, 164, 1, FIXED, 1, 0, 0, 1, {1, 2, 0, 0}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K22374D_70", fps_models(218), K22374D_70, 0, 164, 1, FIXED, 0, 0, 0, 1, {1, 2, 0, 0}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K77486D", fps_any, STANDARD, 0, 0, 0, FIXED, 0, 0, 0, 0, {1, 2, 0, 0}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K77486D_42", fps_any, STANDARD, 0, 0, 0, FIXED, 0, 0, 0, 1, {1, 2, 0, 0}, {2, 1, 0, 0}, 0, 0, NONE},

	// Constructor classes: records, lines and modes from the option word.
	{"K24579CK_40", fps_any, K24579CK, FPSARG, 0, 0, FIXED, 0, 0, 0, FPSCTOR, {FPSCTOR}, {}, 0, 0, NONE},
	{"K51350DK_40E", fps_any, K24579CK, FPSARG, 0, 0, FIXED, 0, 0, 0, FPSCTOR, {FPSCTOR}, {}, 0, 0, NONE},
	{"K24579DK_40R", fps_any, K24579CK, 0x16, 176, 0, FIXED, 0, 0, 0, 1, {1, 2, 5, 6}, {2, 1, 0, 0}, 0, 0, RESETPARTIAL},
	{"K24579DK_40Rv33", fps_any, K24579CK, 0x13, 176, 0, FIXED, 0, 0, 0, 1, {1, 2, 5, 6}, {2, 1, 1, 1}, 0, 0, RESETPARTIAL},
	{"K24579DK_63", fps_any, K24579CK, 15, 0, 0, FIXED, 0, 0, 0, 1, {1, 2, 3, 6}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K72585D", fps_any, K72585D, FPSARG, FPSARG, 0, FIXED, 0, 0, 0, FPSCTOR, {FPSCTOR}, {}, 0, 0, NONE},
	{"K70995D_48B", fps_any, K72585D, FPSARG, FPSARG, 0, FIXED, 0, 0, 0, FPSCTOR, {FPSCTOR}, {}, 0, 0, NONE},
	{"K72585D_42", fps_any, K72585D, 0x17, 152, 0, FIXED, 0, 0, 0, FPSCTOR, {FPSCTOR}, {}, 0, 0, RESIZEPARTIAL},
	{"K61439D_40R", fps_any, K72585D, 0x17, 152, 0, FIXED, 0, 0, 0, FPSCTOR, {FPSCTOR}, {}, 0, 0, K61439D_40R},
	{"K25495D_40", fps_any, K25495D_40, FPSARG, 0, 0, FIXED, 0, 0, 0, FPSCTOR, {FPSCTOR}, {}, 0, 0, NONE},

	// The sensor-mode family.
	{"K91016CK_40", fps_any, SENSORMODE, 0, 172, 7, OPTION, 0, 0, 0, 1, {1, 2, 3, 6}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K91016CK_40SPL", fps_any, SENSORMODE, 0, 172, 7, FIXED, 0, 0, 0, 1, {1, 2, 3, 6}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K91016DK_44", fps_any, SENSORMODE, 0, 172, 7, FIXED, 0, 0, 0, 1, {1, 2, 3, 6}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K91016DK_44v31", fps_any, SUBARRAY, 0, 175, 7, FIXED, 6, 3, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K78425DK_44", fps_any, SUBARRAY, 0, 175, 7, FIXED, 6, 3, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K61594DK_44", fps_any, SUBARRAY, 0, 196, 3, FIXED, 3, 3, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"K13021DK_80", fps_any, VERTTAP, 0, 0, 1, FIXED, 1, 0, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"K82193DK_80", fps_any, VERTTAP, 0, 0, 1, FIXED, 1, 0, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"K82193DK_81", fps_any, VERTTAP81, 0, 0, 1, FIXED, 0, 1, WINDOW, 1, {1, 2, 0, 0}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K82193DK_81", fps_models(247, 277), VERTTAP81, 0, 0, 1, FIXED, 0, 1, WINDOW, 1, {1, 2, 0, 0}, {2, 1, 0, 0}, 0, 1, NONE},
	{"K82193DK_81", fps_models(248), VERTTAP81, 0, 0, 1, FIXED, 0, 1, WINDOW, 1, {1, 2, 0, 0}, {2, 1, 0, 0}, 0, 2, NONE},
	{"K91016DK_41", fps_any, FLEXIBLE, 0, 193, 7, OPTION, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 0}, 1, 0, NONE},
	{"K91016DK_40L", fps_any, FLEXIBLE, 0, 193, 7, OPTION, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 0}, 1, 0, NONE},
	{"K91016DK_40F", fps_any, FLEXIBLE, 0, 193, 7, OPTION, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 1, 0, NONE},
	{"K24579DK_41", fps_any, FLEXIBLE, 0, 177, 15, OPTION, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 0}, 1, 0, NONE},
	{"K44632DK_41", fps_any, FLEXIBLE, 0, 177, 3, OPTION, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"K44632DK_41R", fps_any, FLEXIBLE, 0, 177, 3, OPTION, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"K93550DK_41E", fps_any, FLEXIBLE, 0, 177, 3, OPTION, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"K78425DK_41", fps_any, FLEXIBLE, 0, 193, 3, OPTION, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	// Line cameras: only the listed models have a record; other codes are refused.
	{"K22374D_71", fps_models(257, 258), FLEXIBLE, 0, 257, 1, FIXED, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"K77486D_71", fps_models(252, 253), FLEXIBLE, 0, 252, 1, FIXED, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"K51350DK_40U", fps_any, FLEXIBLE, 0, 193, 1, OPTION, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 1, 0, NONE},
	{"K91526D_40", fps_any, SENSORMODE, 0, 187, 6, FIXED, 0, 0, 0, 1, {1, 2, 3, 6}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K91526D_40v2", fps_any, SENSORMODE, 0, 190, 7, FIXED, 4, 0, 0, 1, {1, 2, 3, 6}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K91526D_40Y", fps_any, SENSORMODE, 0, 190, 6, FIXED, 0, 0, 0, 1, {1, 2, 3, 6}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K60543D_40", fps_any, SENSORMODE, 0, 190, 6, FIXED, 4, 0, 0, 1, {1, 2, 3, 6}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K60543D_48K", fps_any, SENSORMODE, 0, 190, 7, FIXED, 4, 0, 0, 1, {1, 2, 3, 6}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K61439D_40", fps_any, K61439D_40, 0, 188, 7, FIXED, 4, 0, DEFECTS, 1, {1, 2, 3, 6}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K98952D_48K", fps_any, FLEXIBLE, 0, 198, 7, OPTION, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K98952D_48F", fps_any, FLEXIBLE, 0, 198, 3, OPTION, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"K61430SK_51", fps_any, FLEXIBLE, 0, 198, 3, OPTION, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"K61439D_40P", fps_any, SENSORMODE, 0, 190, 7, FIXED, 4, 0, 0, 1, {1, 2, 3, 6}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K98952D_48U", fps_any, SENSORMODE, 0, 190, 7, FIXED, 0, 0, 0, 1, {1, 2, 3, 6}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K74773D_56", fps_any, SENSORMODE, 0, 190, 5, FIXED, 5, 0, 0, 1, {1, 2, 3, 6}, {2, 1, 0, 0}, 0, 0, NONE},
	// Test models: the camera type by model; other codes get no record and type 0.
	{"PROB_TEST", fps_any, FLEXIBLE, 0, 0, 1, FIXED, 0, 0, 0, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"PROB_TEST", fps_models(272), FLEXIBLE, 0, 193, 1, FIXED, 0, 0, 0, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"PROB_TEST", fps_models(273), FLEXIBLE, 0, 196, 1, FIXED, 0, 0, 0, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"PROB_TEST", fps_models(274), FLEXIBLE, 0, 259, 1, FIXED, 0, 0, 0, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"PROB_TEST", fps_models(275), FLEXIBLE, 0, 177, 1, FIXED, 0, 0, 0, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"K44632DK_41v130", fps_any, FLEXIBLE, 0, 177, 3, FIXED, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"K44632DK_41v130", fps_models(222), FLEXIBLE, 0, 177, 7, FIXED, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"K44632DK_41M", fps_any, FLEXIBLE, 0, 177, 3, OPTION, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"K78425DK_41M", fps_any, FLEXIBLE, 0, 193, 3, OPTION, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"K78425DK_41v130", fps_any, FLEXIBLE, 0, 193, 3, FIXED, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"K78425DK_41v130", fps_models(221), FLEXIBLE, 0, 193, 7, FIXED, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"K78425DK_51", fps_any, FLEXIBLE, 0, 193, 3, FIXED, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"K78425DK_51", fps_models(254), FLEXIBLE, 0, 193, 3, FIXED, 1, 1, WINDOW | FIXEDGAIN, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	// Only the listed models have records; other codes are refused.
	{"K59289DK_51", fps_models(260, 261, 265, 264, 267), FLEXIBLE, 0, 259, 3, FIXED, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"K59289DK_51", fps_models(263, 266), FLEXIBLE, 0, 259, 3, FIXED, 1, 1, WINDOW | FIXEDGAIN, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"K61430SK_51_CEG", fps_any, FLEXIBLE, 0, 198, 3, OPTION, 1, 1, WINDOW, 1, {1, 2, 3, 6}, {2, 1, 0, 1}, 0, 0, NONE},
	{"K60543D_48B", fps_any, SENSORMODE, 0, 190, 7, FIXED, 4, 0, 0, 1, {1, 2, 3, 6}, {2, 1, 0, 0}, 0, 0, NONE},
	{"K31243DK_50", fps_any, FLEXIBLE, 0, 247, 1, FIXED, 0, 1, WINDOW, 1, {1, 2, 0, 0}, {2, 1, 0, 0}, 0, 0, NONE},
	{},
};
