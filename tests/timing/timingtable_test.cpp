/*
 * Sums over timing tables: empty tables, tables handed out from their end
 * row, divisor rows, the SHT conversions around the frame's own lines, the
 * two-hour rule of long exposures, the zero-SHT permission, the end row's
 * line cap and the marker row that only whole-frame sums count.
 */
#include <gtest/gtest.h>

#include "timingfixture.h"
#include "timingtables.h"

namespace {

const timingtable terminator_only[] = {{0, 0, 0, 0, 0, 0}};

TEST(timingtable_sums, empty_tables_give_nothing)
{
	TAVO_COMMAND cmd;
	setup_command(cmd);
	for (const timingtable *t : {(const timingtable *)nullptr, terminator_only}) {
		SCOPED_TRACE(t ? "terminator" : "null");
		EXPECT_EQ(0, calc_framereadouttime(1e6, t, 5, 10, 20));
		EXPECT_EQ(0, calc_frameexposuretime(1e6, t, 5, 10, 20));
		EXPECT_EQ(0, calc_delayed_frametime(1e6, t, 5, 10, 20));
		EXPECT_EQ(0, calc_vertical_dump(1e6, t, 5, 10, 20));
		EXPECT_EQ(0, calc_exposuretime_from_sht(cmd, t, 7, 5, 10, 20));

		int32_t sht = 77;
		set_exposeduringreadout(cmd, 0);
		EXPECT_EQ(0, calc_sht_from_exposuretime(sht, cmd, t, 0.01, 5, 10, 20));
		EXPECT_EQ(77, sht);
		set_exposeduringreadout(cmd, 1);
		EXPECT_EQ(0, calc_sht_from_exposuretime(sht, cmd, t, 0, 5, 10, 20));
		EXPECT_EQ(0, sht);
	}
}

TEST(timingtable_sums, steptable_by_hand)
{
	EXPECT_DOUBLE_EQ(1560e-6, calc_framereadouttime(1e6, steptable, 0, 0, 0));
	EXPECT_DOUBLE_EQ(560e-6, calc_frameexposuretime(1e6, steptable, 0, 0, 0));
	// The rows after the last step row plus one step; without the step only they.
	EXPECT_DOUBLE_EQ(110e-6, calc_minimum_exposuretime(1e6, steptable, 0, 0, 0, 0));
	EXPECT_DOUBLE_EQ(60e-6, calc_minimum_exposuretime(1e6, steptable, 0, 0, 0, 1));
	EXPECT_DOUBLE_EQ(50e-6, get_exposuretime_minimumstep(1e6, steptable, 0));
	// No dump rows: only the row that ended the frame.
	EXPECT_DOUBLE_EQ(40e-6, calc_vertical_dump(1e6, steptable, 0, 0, 0));
	EXPECT_EQ(0, calc_delayed_frametime(1e6, steptable, 0, 0, 0));
	// A clock that is not above 0 gives 0 s, never a division by it.
	EXPECT_EQ(0, calc_framereadouttime(0, steptable, 0, 0, 0));
}

TEST(timingtable_sums, table_starting_at_its_end_row)
{
	TAVO_COMMAND cmd;
	setup_command(cmd, 1e9);
	// The external-trigger table of a two-section model, handed over from its end row.
	const timingtable *ext = timingtable_K4199_95NR_AMD_E + 1;
	EXPECT_DOUBLE_EQ(132070e-9, calc_minimum_exposuretime(1e9, ext, 0, 0, 0, 0));
	EXPECT_EQ(0, calc_exposuretime_from_sht(cmd, ext, 0, 0, 0, 0));
	for (int k : {1, 2, 5})
		EXPECT_DOUBLE_EQ(k * 132070e-9, calc_exposuretime_from_sht(cmd, ext, k, 0, 0, 0)) << k;

	// The same with a long-exposure end row of 100 clocks at 10 MHz.
	cmd.baseclock = 1e7;
	const timingtable *longend = timingtable_K4199_98ER_sspS_smdN + 6;
	EXPECT_DOUBLE_EQ(1e-5, calc_minimum_exposuretime(1e7, longend, 0, 0, 0, 0));
	EXPECT_DOUBLE_EQ(3e-5, calc_exposuretime_from_sht(cmd, longend, 3, 0, 0, 0));
}

TEST(timingtable_sums, divisor_rows_count_offset_and_size)
{
	struct row_case
	{
		timingtable row;
		int32_t V, H;
		int64_t count;
	} cases[] = {
		{{0x04000000, 0, 1, 0, 0, 10}, 0, 50, 0},       // no offset: no lines
		{{0x04000000, 0, 1, 0, 0, 10}, 7, 50, 7},
		{{0x04000000, 518, -1, -1, 0, 16}, 100, 200, 218}, // the lines below the sub-array
		{{0x04400000, 0, 0, 1, 0, 640}, 3, 64, 64},
		{{0x05000000, 60, -8, -8, 0, 480}, 16, 64, 50},
	};
	for (const row_case &c : cases)
		EXPECT_EQ(c.count, timingtable_count(c.row, c.V, c.H)) << c.row.lines << " " << c.V << " " << c.H;

	// A divisor row without offset adds nothing; it is no fixed phase.
	const timingtable offsetrow[] = {{0x04000000, 0, 1, 0, 0, 10}, {0, 0, 0, 0, 0, 0}};
	EXPECT_EQ(0, calc_framereadouttime(1e6, offsetrow, 0, 50, 0));
	EXPECT_DOUBLE_EQ(70e-6, calc_framereadouttime(1e6, offsetrow, 7, 50, 0));
}

TEST(timingtable_sums, sht_around_the_frame_lines)
{
	TAVO_COMMAND cmd;
	setup_command(cmd);
	struct sht_case
	{
		int32_t sht;
		double clocks;
	} cases[] = {
		{0, 0}, {1, 30}, {3, 110}, // the last lines of the frame
		{11, 560},                  // N: the frame's exposure part
		{12, 600}, {13, 640},       // one end-row unit per line beyond
	};
	for (const sht_case &c : cases)
		EXPECT_DOUBLE_EQ(c.clocks * 1e-6, calc_exposuretime_from_sht(cmd, steptable, c.sht, 0, 0, 0)) << c.sht;

	// Without exposure during readout the frame part is not exposed.
	set_exposeduringreadout(cmd, 0);
	EXPECT_EQ(0, calc_exposuretime_from_sht(cmd, steptable, 11, 0, 0, 0));
	EXPECT_DOUBLE_EQ(40e-6, calc_exposuretime_from_sht(cmd, steptable, 12, 0, 0, 0));

	// A long-exposure end row counts the frame in whole units first.
	const timingtable longtable[] = {
		{0x08000000, 0, 0, 0, 0, 1000},
		{0x05000000, 10, 0, 0, 0, 50},
		{0x04000000, 2, 0, 0, 0, 30},
		{0x05300000, 0, 0, 0, 0, 300},
		{0, 0, 0, 0, 0, 0},
	};
	set_exposeduringreadout(cmd, 1);
	EXPECT_DOUBLE_EQ(560e-6, calc_exposuretime_from_sht(cmd, longtable, 11, 0, 0, 0));
	EXPECT_DOUBLE_EQ(900e-6, calc_exposuretime_from_sht(cmd, longtable, 12, 0, 0, 0));
}

TEST(timingtable_sums, index_and_exposure_round_trip_beyond_two_hours)
{
	TAVO_COMMAND cmd;
	setup_command(cmd, 1e7);
	const timingtable *t = timingtable_K4199_98ER_sspS_smdN;
	for (double e : {1.0, 7200.0, 7200.1, 7200.2, 7201.5}) {
		int32_t index = -1;
		ASSERT_EQ(1, exposuretime_to_index(index, cmd, t, e, 0, 1024, 1024)) << e;
		EXPECT_NEAR(e, calc_exposuretime_from_sht(cmd, t, index, 0, 1024, 1024), 1e-9) << e << " index " << index;
	}
	// Beyond two hours one unit is 0.1 s.
	int32_t a = 0, b = 0;
	exposuretime_to_index(a, cmd, t, 7200.1, 0, 1024, 1024);
	exposuretime_to_index(b, cmd, t, 7200.2, 0, 1024, 1024);
	EXPECT_EQ(1, b - a);
}

TEST(timingtable_sums, zero_sht_permission)
{
	TAVO_COMMAND cmd;
	setup_command(cmd);
	// 50 clocks are reached by the two lines after the last step row.
	for (int permission : {0, 1}) {
		cmd.exposureindex_rule = permission;
		int32_t sht = -1, index = -1;
		EXPECT_EQ(1, calc_sht_from_exposuretime(sht, cmd, steptable, 50e-6, 0, 0, 0));
		EXPECT_EQ(permission ? 0 : 1, sht);
		EXPECT_EQ(1, exposuretime_to_index(index, cmd, steptable, 50e-6, 0, 0, 0));
		EXPECT_EQ(permission ? 0 : 1, index);
	}
}

TEST(timingtable_sums, added_lines_capped_by_the_end_row)
{
	TAVO_COMMAND cmd;
	setup_command(cmd);
	struct cap_case
	{
		int32_t endlines;
		int32_t sht;
	} cases[] = {{5, 7}, {1000000, 100}, {0, 100}};
	for (const cap_case &c : cases) {
		const timingtable t[] = {
			{0x05000000, 2, 0, 0, 0, 100},
			{0x05200000, c.endlines, 0, 0, 0, 100},
			{0, 0, 0, 0, 0, 0},
		};
		int32_t sht = 0, index = 0;
		EXPECT_EQ(1, calc_sht_from_exposuretime(sht, cmd, t, 0.01, 0, 0, 0));
		EXPECT_EQ(c.sht, sht) << c.endlines;
		EXPECT_EQ(1, exposuretime_to_index(index, cmd, t, 0.01, 0, 0, 0));
		EXPECT_EQ(c.sht, index) << c.endlines;
	}
}

TEST(timingtable_sums, marker_row_counts_only_in_whole_frame_sums)
{
	// The 263 lines of 3 clocks are readout, not exposure.
	const timingtable *t = timingtable_K5006v12_sequence4;
	double readout = calc_framereadouttime(1e9, t, 0, 0, 0);
	double exposure = calc_frameexposuretime(1e9, t, 0, 0, 0);
	EXPECT_NEAR(789e-9, readout - exposure, 1e-15);
	EXPECT_DOUBLE_EQ(127900e-9, calc_minimum_exposuretime(1e9, t, 0, 0, 0, 0));
}

TEST(timingtable_sums, line_count_only_conversions)
{
	TAVO_COMMAND cmd;
	setup_command(cmd);
	const timingtable t[] = {
		{0x08000000, 0, 0, 0, 0, 500},
		{0x04400000, 10, 0, 0, 0, 20},
		{0x05200000, 0, 0, 0, 0, 20},
		{0, 0, 0, 0, 0, 0},
	};
	// Internal: the frame's exposure lines, then the line period per extra line.
	EXPECT_DOUBLE_EQ(200e-6, calc_exposuretime_from_sht_on_shtonly(cmd, t, 5, 0, 0, 0));
	EXPECT_DOUBLE_EQ(300e-6, calc_exposuretime_from_sht_on_shtonly(cmd, t, 15, 0, 0, 0));
	EXPECT_DOUBLE_EQ(20e-6, get_exposuretime_minimumstep_on_shtonly(1e6, t, 0));

	// External (AMD 'E'): SHT line periods, rounded up to whole lines.
	cmd.AMD.support("NE");
	cmd.AMD.set_value('E');
	EXPECT_DOUBLE_EQ(140e-6, calc_exposuretime_from_sht_on_shtonly(cmd, t, 7, 0, 0, 0));
	int32_t sht = 0;
	EXPECT_EQ(1, calc_sht_from_exposuretime_on_shtonly(sht, cmd, t, 140e-6, 0, 0, 0));
	EXPECT_EQ(7, sht);
	EXPECT_EQ(1, calc_sht_from_exposuretime_on_shtonly(sht, cmd, t, 141e-6, 0, 0, 0));
	EXPECT_EQ(8, sht);
	// No line period row: no count.
	EXPECT_EQ(0, calc_sht_from_exposuretime_on_shtonly(sht, cmd, steptable, 1e-3, 0, 0, 0));
}

} // namespace
