/*
 * The FPS model table of binning entries: per factory (and model variant),
 * mode and binning code the frame-rate range and the line and frame times
 * the window timing of the flexible-area class reads.
 *
 * Columns: factory, models, mode, binning code, frames/s lowest and highest,
 * seconds per line read, seconds per line skipped, seconds per frame, fixed
 * gain.
 */
#include "fpsfactories_tables.h"

namespace {

// Supplies the frame-rate limits and timing constants of a newly built sensor object.
// write_records in the build step scans the table through for_rows: a row's mode picks the record
// by record_slot, its code picks the entry by fpsbininfo_entry, and the six numbers after the code
// are stored there as one FPSBININFO. This scan has to follow the one over fpsfactory_records,
// because assigning a whole record would replace entries written earlier. A row whose mode or code
// finds no place stops the scan, and the build returns null instead of a partly filled object.
constexpr int32_t FINE = FPSMODE_FINE;
// The FAST rows here belong to three factories that all build the SUBARRAY class. record_slot
// knows no FAST slot for STANDARD or K22374D_70 and gives -1 there, so check the class in the
// object table before adding a FAST row.
constexpr int32_t FAST = FPSMODE_FAST;
// The slot behind this mode depends on the class: 3 for K24579CK and K72585D, 2 for K25495D_40,
// FPSSLOT_PANORAMIC for the sensor-mode classes. Rows therefore name the mode and leave the slot
// number to record_slot.
constexpr int32_t PANORAMIC = FPSMODE_PANORAMIC;

// Line times as the camera makers computed them: each lies one unit in the
// last place away from the decimal it is quoted as (1.42e-7, 2.6e-7,
// 2.199e-5, 2.34e-5, 3.06e-5, 3.5e-5, 3.92e-5).
constexpr double skip142 = 1.4199999999999997e-7;
// Nearly twice skip142, and shared by the K59289DK_51 rows that carry line times: 1000 skipped
// lines come to about 0.26 ms, against 0.142 ms with skip142.
constexpr double skip26 = 2.6000000000000005e-7;
// Goes with binning code 2 of the K44632DK_41 variants and K93550DK_41E. At 21.99 microseconds it
// is about half the 42.42 that most of their code 1 rows hold.
constexpr double read2199 = 2.1989999999999998e-5;
// Belongs to code 2 of K59289DK_51. Both model groups of that factory use it, so a change here
// moves the two together.
constexpr double read234 = 2.3399999999999996e-5;
// Goes with code 204 of the K44632DK_41R, 41v130 and 41M factories, whose code 102 rows hold
// 4.242e-5 instead.
constexpr double read306 = 3.0600000000000005e-5;
// Codes 1 and 102 of K59289DK_51 share this line time; those rows differ in the highest rate, 1623
// against 1756.
constexpr double read35 = 3.5000000000000004e-5;
// Used by a single row, code 1 of K44632DK_41R for models above 232. It is the one value in which
// that group of four rows differs from the group for any model, where code 1 holds 4.242e-5.
constexpr double read392 = 3.9200000000000004e-5;

} // namespace

// Rows naming a model replace the rows for any model; they are not merged. A variant must
// therefore repeat each code it keeps: K78425DK_51 model 254 lists all four codes again just to
// carry fixed gain 2. fps_above(232) is strict, so 233 matches and 232 takes the rows for any
// model. A factory or model without rows is no error, since the scan then writes nothing. If two
// applied rows share mode and code, the later one wins. The empty last row has a null factory,
// which ends the scans, so new rows go before it.
const FPSBININFOROW fpsfactory_bininfo[] = {
	{"K22374D_70", fps_any, FINE, 102, 50, 500, 0, 0, 0, 0},
	{"K22374D_70", fps_models(184, 218), FINE, 102, 50, 780, 0, 0, 0, 0},
	{"K91016DK_44v31", fps_any, FAST, 102, 10, 96, 0, 0, 0, 0},
	{"K91016DK_44v31", fps_any, PANORAMIC, 102, 50, 537, 0, 0, 0, 0},
	{"K78425DK_44", fps_any, FAST, 102, 10, 110, 0, 0, 0, 0},
	{"K78425DK_44", fps_any, PANORAMIC, 102, 50, 770, 0, 0, 0, 0},
	{"K61594DK_44", fps_any, FINE, 102, 10, 40, 0, 0, 0, 0},
	{"K61594DK_44", fps_any, FAST, 102, 10, 96, 0, 0, 0, 0},
	{"K13021DK_80", fps_any, FINE, 1, 10, 20, 0, 0, 0, 0},
	{"K13021DK_80", fps_any, FINE, 2, 10, 45, 0, 0, 0, 0},
	{"K82193DK_80", fps_any, FINE, 1, 5, 15, 0, 0, 0, 0},
	{"K82193DK_80", fps_any, FINE, 2, 10, 60, 0, 0, 0, 0},
	{"K82193DK_80", fps_any, FINE, 4, 10, 120, 0, 0, 0, 0},
	{"K82193DK_81", fps_models(247), FINE, 1, 5, 15, 0, 0, 0, 0},
	{"K82193DK_81", fps_models(247), FINE, 2, 10, 60, 0, 0, 0, 0},
	{"K82193DK_81", fps_models(247), FINE, 4, 10, 120, 0, 0, 0, 0},
	{"K82193DK_81", fps_models(248), FINE, 1, 5, 15, 0, 0, 0, 0},
	{"K82193DK_81", fps_models(248), FINE, 2, 10, 45, 0, 0, 0, 0},
	{"K82193DK_81", fps_models(248), FINE, 4, 10, 90, 0, 0, 0, 0},
	{"K82193DK_81", fps_models(277), FINE, 1, 0.1, 15, 0, 0, 0, 0},
	{"K82193DK_81", fps_models(277), FINE, 2, 0.1, 60, 0, 0, 0, 0},
	{"K82193DK_81", fps_models(277), FINE, 4, 0.1, 120, 0, 0, 0, 0},
	{"K91016DK_41", fps_any, FINE, 1, 10, 2694, 3.665e-5, skip142, 0, 0},
	{"K91016DK_41", fps_any, FINE, 102, 10, 3000, 3.7e-5, skip142, 0, 0},
	{"K91016DK_41", fps_any, FINE, 2, 10, 3796, 2.522e-5, skip142, 0, 0},
	{"K91016DK_41", fps_any, FINE, 204, 10, 4193, 2.522e-5, skip142, 0, 0},
	{"K91016DK_40L", fps_any, FINE, 1, 10, 2694, 3.665e-5, skip142, 0, 0},
	{"K91016DK_40L", fps_any, FINE, 2, 10, 3347, 3.7e-5, skip142, 0, 0},
	{"K91016DK_40F", fps_any, FINE, 1, 10, 2694, 3.665e-5, skip142, 0, 0},
	{"K91016DK_40F", fps_any, FINE, 2, 10, 3347, 3.7e-5, skip142, 0, 0},
	{"K24579DK_41", fps_any, FINE, 1, 10, 15, 3.665e-5, skip142, 0, 0},
	{"K24579DK_41", fps_any, FINE, 102, 10, 2738, 3.7e-5, skip142, 0, 0},
	{"K24579DK_41", fps_any, FINE, 2, 10, 3031, 2.522e-5, skip142, 0, 0},
	{"K24579DK_41", fps_any, FINE, 204, 10, 3279, 2.522e-5, skip142, 0, 0},
	{"K44632DK_41", fps_any, FINE, 1, 5, 2100, 4.242e-5, skip142, 0, 0},
	{"K44632DK_41", fps_any, FINE, 2, 10, 3500, read2199, skip142, 0, 0},
	{"K44632DK_41R", fps_any, FINE, 1, 1, 2100, 4.242e-5, skip142, 0, 0},
	{"K44632DK_41R", fps_any, FINE, 102, 10, 3300, 4.242e-5, skip142, 0, 0},
	{"K44632DK_41R", fps_any, FINE, 2, 10, 3500, read2199, skip142, 0, 0},
	{"K44632DK_41R", fps_any, FINE, 204, 10, 3500, read306, skip142, 0, 0},
	{"K44632DK_41R", fps_above(232), FINE, 1, 1, 2100, read392, skip142, 0, 0},
	{"K44632DK_41R", fps_above(232), FINE, 102, 10, 3300, 4.242e-5, skip142, 0, 0},
	{"K44632DK_41R", fps_above(232), FINE, 2, 10, 3500, read2199, skip142, 0, 0},
	{"K44632DK_41R", fps_above(232), FINE, 204, 10, 3500, read306, skip142, 0, 0},
	{"K93550DK_41E", fps_any, FINE, 1, 5, 2100, 4.242e-5, skip142, 0, 0},
	{"K93550DK_41E", fps_any, FINE, 2, 10, 3500, read2199, skip142, 0, 0},
	{"K78425DK_41", fps_any, FINE, 1, 10, 3200, 2.5e-5, skip142, 0, 0},
	{"K78425DK_41", fps_any, FINE, 102, 10, 4600, 2.5e-5, skip142, 0, 0},
	{"K78425DK_41", fps_any, FINE, 2, 10, 4700, 2.142e-5, skip142, 0, 0},
	{"K78425DK_41", fps_any, FINE, 204, 10, 4500, 2.7e-5, skip142, 0, 0},
	{"K22374D_71", fps_models(257), FINE, 1, 0, 0, 5.01e-5, 6e-7, 0.0001694, 0},
	{"K22374D_71", fps_models(257), FINE, 102, 50, 500, 5.01e-5, 6e-7, 0.0001694, 0},
	{"K22374D_71", fps_models(258), FINE, 1, 0, 0, 4.405e-5, 6e-7, 0.0001384, 0},
	{"K22374D_71", fps_models(258), FINE, 102, 50, 780, 4.405e-5, 6e-7, 0.0001369, 0},
	{"K77486D_71", fps_models(252), FINE, 1, 0, 0, 5.01e-5, 6e-7, 0.0001694, 0},
	{"K77486D_71", fps_models(252), FINE, 102, 50, 500, 5.01e-5, 6e-7, 0.0001694, 0},
	{"K77486D_71", fps_models(253), FINE, 1, 0, 0, 4.405e-5, 6e-7, 0.0001384, 0},
	{"K77486D_71", fps_models(253), FINE, 102, 50, 780, 4.405e-5, 6e-7, 0.0001369, 0},
	{"K51350DK_40U", fps_any, FINE, 1, 5, 12, 4.4e-5, skip142, 0, 0},
	{"K51350DK_40U", fps_any, FINE, 102, 10, 3000, 4.4e-5, skip142, 0, 0},
	{"K51350DK_40U", fps_any, FINE, 2, 5, 3000, 3.699e-5, skip142, 0, 0},
	{"K51350DK_40U", fps_any, FINE, 204, 10, 3000, 4.138e-5, skip142, 0, 0},
	{"K91526D_40v2", fps_any, PANORAMIC, 102, 50, 600, 0, 0, 0, 0},
	{"K60543D_40", fps_any, PANORAMIC, 102, 50, 600, 0, 0, 0, 0},
	{"K60543D_48K", fps_any, PANORAMIC, 102, 50, 600, 0, 0, 0, 0},
	{"K61439D_40", fps_any, PANORAMIC, 102, 50, 600, 0, 0, 0, 0},
	{"K98952D_48K", fps_any, FINE, 1, 10, 2783, 4.25e-5, 1.2e-7, 0, 0},
	{"K98952D_48K", fps_any, FINE, 102, 10, 3000, 4.25e-5, 1.2e-7, 0, 0},
	{"K98952D_48K", fps_any, FINE, 2, 10, 3569, 2.67e-5, 1.2e-7, 0, 0},
	{"K98952D_48F", fps_any, FINE, 1, 10, 2783, 4.25e-5, 1.2e-7, 0, 0},
	{"K98952D_48F", fps_any, FINE, 2, 10, 3569, 2.67e-5, 1.2e-7, 0, 0},
	{"K61430SK_51", fps_any, FINE, 1, 0.1, 2783, 4.25e-5, 1.2e-7, 0, 0},
	{"K61430SK_51", fps_any, FINE, 2, 0.1, 3569, 2.67e-5, 1.2e-7, 0, 0},
	{"K61439D_40P", fps_any, PANORAMIC, 102, 50, 600, 0, 0, 0, 0},
	{"K74773D_56", fps_any, FINE, 102, 50, 780, 0, 0, 0, 0},
	{"K74773D_56", fps_any, PANORAMIC, 102, 50, 780, 0, 0, 0, 0},
	{"K44632DK_41v130", fps_any, FINE, 1, 5, 2100, 4.242e-5, skip142, 0, 0},
	{"K44632DK_41v130", fps_any, FINE, 102, 10, 3300, 4.242e-5, skip142, 0, 0},
	{"K44632DK_41v130", fps_any, FINE, 2, 10, 3500, read2199, skip142, 0, 0},
	{"K44632DK_41v130", fps_any, FINE, 204, 10, 3500, read306, skip142, 0, 0},
	{"K44632DK_41M", fps_any, FINE, 1, 5, 2100, 4.242e-5, skip142, 0, 0},
	{"K44632DK_41M", fps_any, FINE, 102, 10, 3300, 4.242e-5, skip142, 0, 0},
	{"K44632DK_41M", fps_any, FINE, 2, 10, 3500, read2199, skip142, 0, 0},
	{"K44632DK_41M", fps_any, FINE, 204, 10, 3500, read306, skip142, 0, 0},
	{"K78425DK_41M", fps_any, FINE, 1, 10, 3200, 2.5e-5, skip142, 0, 0},
	{"K78425DK_41M", fps_any, FINE, 102, 10, 4600, 2.5e-5, skip142, 0, 0},
	{"K78425DK_41M", fps_any, FINE, 2, 10, 4700, 2.142e-5, skip142, 0, 0},
	{"K78425DK_41M", fps_any, FINE, 204, 10, 4500, 2.7e-5, skip142, 0, 0},
	{"K78425DK_41v130", fps_any, FINE, 1, 10, 3200, 2.5e-5, skip142, 0, 0},
	{"K78425DK_41v130", fps_any, FINE, 102, 10, 4600, 2.5e-5, skip142, 0, 0},
	{"K78425DK_41v130", fps_any, FINE, 2, 10, 4700, 2.142e-5, skip142, 0, 0},
	{"K78425DK_41v130", fps_any, FINE, 204, 10, 4500, 2.7e-5, skip142, 0, 0},
	{"K78425DK_51", fps_any, FINE, 1, 10, 3200, 2.5e-5, skip142, 0, 0},
	{"K78425DK_51", fps_any, FINE, 102, 10, 4600, 2.5e-5, skip142, 0, 0},
	{"K78425DK_51", fps_any, FINE, 2, 10, 4700, 2.142e-5, skip142, 0, 0},
	{"K78425DK_51", fps_any, FINE, 204, 10, 4500, 2.7e-5, skip142, 0, 0},
	{"K78425DK_51", fps_models(254), FINE, 1, 10, 3200, 2.5e-5, skip142, 0, 2},
	{"K78425DK_51", fps_models(254), FINE, 102, 10, 4600, 2.5e-5, skip142, 0, 2},
	{"K78425DK_51", fps_models(254), FINE, 2, 10, 4700, 2.142e-5, skip142, 0, 2},
	{"K78425DK_51", fps_models(254), FINE, 204, 10, 4500, 2.7e-5, skip142, 0, 2},
	{"K59289DK_51", fps_models(260, 261, 265, 264, 267), FINE, 1, 10, 1623, read35, skip26, 0.00011, 0},
	{"K59289DK_51", fps_models(260, 261, 265, 264, 267), FINE, 102, 10, 1756, read35, skip26, 0.00011, 0},
	{"K59289DK_51", fps_models(260, 261, 265, 264, 267), FINE, 2, 10, 1624, read234, skip26, 0.00011, 0},
	{"K59289DK_51", fps_models(263, 266), FINE, 1, 10, 1623, read35, skip26, 0.00011, 2},
	{"K59289DK_51", fps_models(263, 266), FINE, 102, 10, 1756, read35, skip26, 0.00011, 2},
	{"K59289DK_51", fps_models(263, 266), FINE, 2, 10, 1624, read234, skip26, 0.00011, 2},
	{"K59289DK_51", fps_models(263, 266), FINE, 204, 0, 0, 0, 0, 0, 2},
	{"K61430SK_51_CEG", fps_any, FINE, 1, 0.1, 2783, 4.25e-5, 1.2e-7, 0, 0},
	{"K61430SK_51_CEG", fps_any, FINE, 2, 0.1, 3569, 2.67e-5, 1.2e-7, 0, 0},
	{"K60543D_48B", fps_any, PANORAMIC, 102, 50, 600, 0, 0, 0, 0},
	{"K31243DK_50", fps_any, FINE, 1, 0.1, 3, 0, 0, 0, 0},
	{"K31243DK_50", fps_any, FINE, 2, 0.1, 6, 0, 0, 0, 0},
	{},
};
