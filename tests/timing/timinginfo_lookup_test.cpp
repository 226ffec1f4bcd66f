/*
 * Table choice of the table-driven timing classes: which slot the command
 * state selects, the fall-backs for empty slots, and the limits the classes
 * report.
 */
#include <gtest/gtest.h>

#include "timingfixture.h"
#include "timinginfo_16VODUDUD.h"
#include "timinginfo_K5006.h"
#include "timinginfo_K7003.h"
#include "timinginfo_K8750_10.h"
#include "timinginfo_TAVO2.h"
#include "timinginfo_aetsht.h"
#include "timinginfo_aetsht_2tap.h"
#include "timinginfo_aetsht_luvari.h"
#include "timinginfo_fblsht.h"
#include "timinginfo_shtonly.h"
#include "timingtables.h"

namespace {

/* Distinct empty tables that only mark which slot answered. */
const timingtable marks[24][1] = {};

// Tests compare the returned address, not the contents, so each row of marks stands for one slot.
// The index is not checked and must stay within 0 to 23.
const timingtable *mark(int i)
{
	return marks[i];
}

// The offered letters are declared before one of them is set; value should be one of the letters
// in offered.
void letters(cmd_char &c, const char *offered, char value)
{
	c.support(offered);
	c.set_value(value);
}

TEST(timinginfo_lookup, fblsht_binning_816_and_triggers)
{
	// Every slot gets its own mark, so a wrong choice shows up as a different address. Slots left
	// unset stay out of the expectations.
	timinginfo_fblsht t;
	t.N = mark(0);
	t.B2 = mark(1);
	t.B816 = mark(2);
	t.E1 = mark(3);
	t.E2 = mark(4);
	t.E816 = mark(5);
	t.A1 = mark(6);
	TAVO_COMMAND cmd;
	letters(cmd.SMD, "NSA", 'S');
	cmd.SPX.set_support(COMMAND_SUPPORT_READABLE);
	cmd.SPX.set_value(816);
	EXPECT_EQ(mark(2), t.get_timingtable(TRIGGERSOURCE_INTERNAL, cmd, 1));
	EXPECT_EQ(mark(5), t.get_timingtable(TRIGGERSOURCE_EXTERNAL, cmd, 1));
	// AMD is never set to 'I' here, so the current source resolves to external and gives the same
	// table as the explicit external query above.
	cmd.triggerscheme = 3; // internal only with "AMD" 'I'
	EXPECT_EQ(mark(5), t.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));

	struct fbl_case
	{
		char smd;
		int32_t spx;
		bool spx_readable;
		triggersource source;
		int expected;
	} cases[] = {
		{'S', 1, true, TRIGGERSOURCE_INTERNAL, 0},  // binning 1 in scan mode 'S': the normal table
		{'S', 3, true, TRIGGERSOURCE_EXTERNAL, 3},  // another binning: E1
		{'S', 0, false, TRIGGERSOURCE_INTERNAL, 1}, // without SPX: binning 2
		{'S', 0, false, TRIGGERSOURCE_EXTERNAL, 4},
		{'A', 1, true, TRIGGERSOURCE_INTERNAL, 6},
		{'N', 2, true, TRIGGERSOURCE_INTERNAL, 0},
		{'N', 2, true, TRIGGERSOURCE_EXTERNAL, 3},
	};
	for (const fbl_case &c : cases) {
		// Scan mode 'N' ignores the binning: SPX 2 still gives N or E1. The source is passed
		// explicitly in each case, so the trigger scheme set above does not decide these results.
		cmd.SMD.set_value(c.smd);
		// Support 0 makes the command unreadable, which is what brings in the binning 2 default;
		// the stored value 0 is not taken as a binning.
		cmd.SPX.set_support(c.spx_readable ? (uint32_t)COMMAND_SUPPORT_READABLE : 0u);
		cmd.SPX.set_value(c.spx);
		EXPECT_EQ(mark(c.expected), t.get_timingtable(c.source, cmd, 1)) << c.smd << c.spx;
	}
}

TEST(timinginfo_lookup, fblsht_maxima_with_ceiling_and_cap)
{
	timinginfo_fblsht t;
	t.N = steptable; // frame exposure 560 us at 1 MHz
	int32_t fbl[5] = {90, 180, 325, 534, 0}, shtfbl[5] = {1039, 519, 260, 133, 0};
	// The expected 90 and 1039 are entry 0 of the two arrays; the other entries differ, so a wrong
	// index would be noticed.
	for (int i = 0; i < 5; ++i) {
		t.fbl_max[i] = fbl[i];
		t.sht_max_fbl[i] = shtfbl[i];
	}
	TAVO_COMMAND cmd;
	setup_command(cmd);
	int f = 0, s = 0;
	ASSERT_EQ(1, t.get_maxvalue_fblsht(cmd, f, s));
	EXPECT_EQ(90, f);
	EXPECT_EQ(1039, s);
	// A ceiling of 0.01 s holds 18 frames of 560 us.
	cmd.exposuretime_upper = 0.01;
	// 0.01 s / 560 us is 17.86, and the expected 18 shows that the started frame counts.
	ASSERT_EQ(1, t.get_maxvalue_fblsht(cmd, f, s));
	EXPECT_EQ(18, f);
	// The 0.01 s ceiling is still in force, so the smaller of 18 and 7 wins.
	cmd.fbl_cap = 7;
	ASSERT_EQ(1, t.get_maxvalue_fblsht(cmd, f, s));
	EXPECT_EQ(7, f);
	// Following the camera's FBL overrides both.
	cmd.optflags4 = 0x02;
	// Ceiling and cap both remain set, yet 42 exceeds either of them: the flag makes the camera's
	// own value the maximum.
	cmd.FBL.set_value(42);
	ASSERT_EQ(1, t.get_maxvalue_fblsht(cmd, f, s));
	EXPECT_EQ(42, f);
}

// Exposures of a frame or more are counted in FBL with SHT 0, shorter ones in SHT with FBL 0. SHT
// n exposes 132070 + (n - 1) x 106880 clocks, so the largest, 1039, gives 111073510 clocks, just
// short of one frame.
TEST(timinginfo_lookup, fblsht_frames_above_one_frame_lines_below)
{
	// K4199-95NR binning 1 at 1 GHz: one frame exposes 111155200 clocks.
	timinginfo_fblsht t;
	t.N = timingtable_K4199_95NR_spx1;
	t.fbl_max[0] = 90;
	t.sht_max_fbl[0] = 1039;
	TAVO_COMMAND cmd;
	setup_command(cmd, 1e9);
	cmd.exposuretype_internal = 4;
	cmd.FBL.set_support(COMMAND_SUPPORT_READABLE);
	cmd.FBL.support_range(1, 90, 1, 1);
	cmd.SHT.set_support(COMMAND_SUPPORT_READABLE);
	cmd.SHT.support_range(1, 1039, 1, 1);
	const double F = 0.1111552;
	int fbl = -1, sht = -1;
	// 0.25 s is 2.25 frames and rounds up to 3.
	ASSERT_EQ(0, t.exposuretime_to_fblsht(cmd, 0.25, fbl, sht));
	EXPECT_EQ(3, fbl);
	EXPECT_EQ(0, sht);
	// 0.05 s is 50000000 clocks; less 132070 and divided by 106880 that is 466.58, rounded up to
	// 467 line steps, which is SHT 468.
	ASSERT_EQ(0, t.exposuretime_to_fblsht(cmd, 0.05, fbl, sht));
	EXPECT_EQ(0, fbl);
	EXPECT_EQ(468, sht);

	struct fblsht_case
	{
		double t;
		int step;
		int result;
		double expected;
	} cases[] = {
		{0.25, 0, 0, 3 * F},
		{0.25, -1, 0, 2 * F},
		{0.25, 100, 4, 0},                        // past the most frames
		{F, -1, 0, (132070 + 1038 * 106880.0) * 1e-9}, // below one frame: the most lines
		{0.05, 0, 0, (132070 + 467 * 106880.0) * 1e-9},
		{0.05, 1, 0, (132070 + 468 * 106880.0) * 1e-9},
		{0.05, -500, 4, 0},                       // below the fewest lines
	};
	// A step moves the count found for the request: 3 + 100 frames passes the maximum of 90, and
	// 468 - 500 lines falls below 1, so both answer 4. One step down from a single frame crosses
	// over into the line range at SHT 1039.
	for (const fblsht_case &c : cases) {
		// The query writes its answer into its argument, so each case works on a copy. For result
		// 4 the time is not compared and the expected 0 is only a filler.
		double e = c.t;
		EXPECT_EQ(c.result, t.query_exposuretime(cmd, e, c.step)) << c.t << " " << c.step;
		if (c.result == 0) {
			EXPECT_NEAR(c.expected, e, 1e-12) << c.t << " " << c.step;
		}
	}
}

// A1, A2 and X are left empty on purpose. An empty sub-array slot falls back to the table of the
// same binning, but an empty X slot gives no table instead of falling back to N.
TEST(timinginfo_lookup, aetsht_falls_back_for_empty_slots)
{
	timinginfo_aetsht t;
	t.N = mark(0);
	t.B2 = mark(1);
	t.B4 = mark(2);
	t.A4 = mark(3);
	t.EN = mark(4);
	t.E2 = mark(5);
	t.T = mark(6);
	TAVO_COMMAND cmd;
	struct aet_case
	{
		char amd, emd, smd;
		int32_t spx;
		int expected;
	} cases[] = {
		{'N', 'N', 'A', 2, 1}, // no A2: B2
		{'N', 'N', 'A', 1, 0}, // no A1: N
		{'N', 'N', 'A', 4, 3},
		{'N', 'N', 'S', 2, 1},
		{'N', 'N', 'S', 1, 0},
		{'E', 'E', 'S', 2, 5},
		{'E', 'L', 'N', 2, 4},
		{'E', 'S', 'S', 2, 1}, // synchronous: the internal tables
		{'T', 'N', 'N', 1, 6},
		{'X', 'N', 'N', 1, -1}, // no X table
	};
	for (const aet_case &c : cases) {
		cmd.AMD.set_value(c.amd);
		cmd.EMD.set_value(c.emd);
		cmd.SMD.set_value(c.smd);
		cmd.SPX.set_value(c.spx);
		const timingtable *expected = c.expected < 0 ? nullptr : mark(c.expected);
		EXPECT_EQ(expected, t.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1)) << c.amd << c.emd << c.smd << c.spx;
	}
}

// A slot index is group x 4 + speed. Scan mode 'S' with binning 4 is group 2, 'M' is speed 1, 'H'
// 2 and 'U' 3, so 'U' lands on 11 and 'M' on 9.
TEST(timinginfo_lookup, luvari_speed_letters_and_groups)
{
	timinginfo_aetsht_luvari t;
	for (int i = 0; i < 20; ++i) {
		t.normal[i] = mark(i);
		t.external[i] = mark(23);
	}
	t.N = mark(22);
	TAVO_COMMAND cmd;
	cmd.AMD.set_value('N');
	cmd.SMD.set_value('S');
	cmd.SPX.set_value(4);
	cmd.ASL.set_value('G');
	cmd.SSP.set_value('U');
	cmd.SSP2.set_value('M');
	EXPECT_EQ(mark(2 * 4 + 3), t.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
	// ASL 'N' reads the second speed command, unless that marks its twin as the one answering.
	cmd.ASL.set_value('N');
	EXPECT_EQ(mark(2 * 4 + 1), t.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
	cmd.SSP2.set_support(COMMAND_SUPPORT_ALTERNATE);
	EXPECT_EQ(mark(2 * 4 + 3), t.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
	// Synchronous external: only when that group has its full-area 'H' table.
	cmd.AMD.set_value('E');
	cmd.EMD.set_value('S');
	EXPECT_EQ(mark(2 * 4 + 3), t.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
	// Slot 2 is group 0 at speed 'H' and only opens the synchronous group; the answer still comes
	// from slot 11, the one for the current binning and speed.
	t.synchronous[2] = mark(21);
	t.synchronous[2 * 4 + 3] = mark(20);
	EXPECT_EQ(mark(20), t.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
	cmd.EMD.set_value('L');
	// All external slots hold the same mark, so this shows which group answers, not which index.
	EXPECT_EQ(mark(23), t.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
	// Other AMD letters use the plain AET slots.
	cmd.AMD.set_value('I');
	cmd.SMD.set_value('N');
	EXPECT_EQ(mark(22), t.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
}

TEST(timinginfo_lookup, two_tap_external_starts_at_the_end_row)
{
	timinginfo_aetsht_2tap t;
	t.tap1.B1 = steptable;
	t.tap2.B1 = mark(1);
	TAVO_COMMAND cmd;
	setup_command(cmd);
	cmd.AMD.set_value('N');
	EXPECT_EQ(steptable, t.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
	cmd.AMD.set_value('E');
	const timingtable *ext = t.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1);
	// The external table is a pointer into the internal one, three rows in, so no copy is made and
	// the rows before it no longer count.
	EXPECT_EQ(steptable + 3, ext);
	// The minimum exposure is one end-row unit (40 clocks).
	EXPECT_DOUBLE_EQ(40e-6, calc_minimum_exposuretime(1e6, ext, 0, 20, 100, 0));
	cmd.TNS.set_value(2);
	cmd.AMD.set_value('N');
	EXPECT_EQ(mark(1), t.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
}

TEST(timinginfo_lookup, shtonly_minimum_and_tables)
{
	timinginfo_shtonly t;
	t.internal[0] = steptable;
	t.external[1] = mark(1);
	t.external_sync[1] = mark(2);
	TAVO_COMMAND cmd;
	cmd.AMD.set_value('N');
	int n = 0;
	ASSERT_EQ(1, t.get_minvalue_sht(cmd, n));
	EXPECT_EQ(12, n); // the lines of the exposure rows
	cmd.AMD.set_value('E');
	// With the slot emptied, the minimum of 1 cannot come from the exposure rows that gave 12
	// above.
	t.internal[0] = nullptr;
	ASSERT_EQ(1, t.get_minvalue_sht(cmd, n));
	EXPECT_EQ(1, n);
	cmd.SMD.set_value('S');
	cmd.SPX.set_value(2);
	EXPECT_EQ(mark(1), t.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
	cmd.EMD.set_value('S');
	EXPECT_EQ(mark(2), t.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
}

TEST(timinginfo_lookup, k8750_frame_counts_by_confirmed_speed)
{
	timinginfo_K8750_10 t;
	TAVO_COMMAND cmd;
	struct speed_case
	{
		char ssp;
		int max;
	} cases[] = {{'H', 30}, {'M', 15}, {'S', 7}, {'X', 30}};
	for (const speed_case &c : cases) {
		cmd.SSP.set_value(c.ssp);
		// If the staged letter were read, every case would report 15 frames; only 'M' may do so.
		// An unknown letter such as 'X' gets the same 30 as 'H'.
		cmd.SSP.set_stackvalue('M'); // a staged letter is not the camera's
		int max = 0, min = 0;
		ASSERT_EQ(1, t.get_maxvalue_frameaet(cmd, max, min));
		EXPECT_EQ(c.max, max) << c.ssp;
		EXPECT_EQ(1, min);
	}
	// SPX 4 together with speed 'M' leads to this slot.
	t.subarray[2][1] = mark(3);
	cmd.SSP.set_value('M');
	cmd.SMD.set_value('A');
	cmd.SPX.set_value(4);
	EXPECT_EQ(mark(3), t.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
}

TEST(timinginfo_lookup, vodudud_answers_no_table_at_other_speeds)
{
	timinginfo_16VODUDUD t;
	t.sspS.normal = mark(0);
	t.sspS_amdE.spx4 = mark(1);
	t.sspH.normal = mark(2);
	TAVO_COMMAND cmd;
	cmd.SSP.set_value('S');
	EXPECT_EQ(mark(0), t.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
	cmd.AMD.set_value('E');
	cmd.SMD.set_value('S');
	cmd.SPX.set_value(4);
	EXPECT_EQ(mark(1), t.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
	cmd.SSP.set_value('M');
	// Both the 'S' and 'H' sets hold tables here, yet speed 'M' borrows from neither, so callers
	// must be ready for a null table.
	EXPECT_EQ(nullptr, t.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
}

TEST(timinginfo_lookup, tavo2_subarray_rule)
{
	timinginfo_TAVO2 t;
	t.A2 = mark(1);
	t.B2 = mark(2);
	t.N = mark(3);
	t.H2 = mark(4);
	TAVO_COMMAND cmd;
	cmd.sensorheight = 1024;
	cmd.SPX.set_value(2);
	cmd.SMD.set_value('A');
	cmd.SVO.set_value(100);
	cmd.SVW.set_value(200);
	struct tavo2_case
	{
		int32_t kind, code;
		int expected;
	} cases[] = {
		{0, 0, 1},  // any other code: sub-array table
		{0, 7, 2},  // never
		{0, 1, 2},
		{0, 10, 1}, // unless line data
		{38, 10, 2}, // sensor kind 38 puts out line data
		{5, 7, 1},  // sensor kind 5: in scan modes 'A' and 'S'
	};
	// Scan mode 'A' and SPX 2 stay fixed, so the choice is between A2 and B2 alone. Codes 7 and 10
	// change sides with the sensor kind: neither value decides by itself.
	for (const tavo2_case &c : cases) {
		cmd.sensorkind = c.kind;
		cmd.subarray_code = c.code;
		EXPECT_EQ(mark(c.expected), t.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1)) << c.kind << "/" << c.code;
	}
	// A region as tall as the sensor reads the binning table.
	cmd.subarray_code = 0;
	// SVO 100 + SVW 924 reaches exactly the 1024 sensor lines, whereas the cases above end at 300.
	cmd.SVW.set_value(924);
	EXPECT_EQ(mark(2), t.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
	cmd.SSP.set_value('H');
	EXPECT_EQ(mark(4), t.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
}

TEST(timinginfo_lookup, k7003_and_k5006_slots)
{
	timinginfo_K7003 k7;
	k7.normal[0] = mark(0);
	k7.normal[1] = mark(1);
	k7.subarray[1] = mark(2);
	k7.external[2] = mark(3);
	TAVO_COMMAND cmd;
	cmd.AMD.set_value('N');
	cmd.SMD.set_value('A');
	cmd.SPX.set_value(2);
	EXPECT_EQ(mark(1), k7.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1)); // sub-array at the top
	cmd.SVO.set_value(8);
	EXPECT_EQ(mark(2), k7.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
	// The external trigger takes precedence over the sub-array: scan mode 'A' and SVO 8 are still
	// set, but only the binning picks the slot, SPX 4 being index 2.
	cmd.AMD.set_value('E');
	cmd.SPX.set_value(4);
	EXPECT_EQ(mark(3), k7.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));

	// The command set is reused, so AMD 'E' and SVO 8 carry over. The slots follow OMD, SMD and
	// SPX: SPX 8 is sequence index 3 in scan mode 'S', while scan mode 'N' goes to index 0
	// whatever the binning.
	timinginfo_K5006 k5;
	k5.sequence[0] = mark(4);
	k5.sequence[3] = mark(5);
	k5.binning[0] = mark(6);
	cmd.SPX.set_value(8);
	cmd.SMD.set_value('S');
	cmd.OMD.set_value('S');
	EXPECT_EQ(mark(5), k5.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
	cmd.SMD.set_value('N');
	EXPECT_EQ(mark(4), k5.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
	cmd.OMD.set_value('N');
	EXPECT_EQ(mark(6), k5.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
}

} // namespace
