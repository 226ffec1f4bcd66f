/*
 * The CCD and fixed-frame models: tap-count tables and the sub-array
 * formula, the clock grid by firmware, the add-one-step conversion, the
 * significant-digit rounding, and the frame-rate limit.
 */
#include <memory>

#include <gtest/gtest.h>

#include "timingfactories.h"
#include "timingfixture.h"
#include "timinginfo_K24085_50E_50.h"
#include "timinginfo_K43896_11.h"
#include "timinginfo_K4957_69.h"
#include "timinginfo_K60487_34.h"
#include "timingtables.h"

namespace {

TEST(timinginfo_ccd, k4957_tables_by_tap_count_and_subarray_formula)
{
	TAVO_COMMAND cmd;
	cmd.baseclock = 20e6;
	cmd.sensorwidth = 1000;
	cmd.SMD.set_value('N');
	std::unique_ptr<timinginfo> t(new_timinginfo_K4957_69());
	double R = -1;
	// Two taps: no table, so no readout.
	cmd.TNS.set_value(2);
	EXPECT_EQ(nullptr, t->get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
	EXPECT_EQ(0, t->get_framereadouttime(cmd, R));
	EXPECT_EQ(-1, R);
	// One tap: its table, whose values are not known: not available either.
	cmd.TNS.set_value(1);
	EXPECT_EQ(timingtable_K4957_69_tns1, t->get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
	EXPECT_EQ(0, t->get_framereadouttime(cmd, R));

	// The sub-array readout counts 8-us units; a x b / 4 is truncated.
	cmd.SSM.support("NA");
	cmd.SSM.set_value('A');
	struct subarray_case
	{
		int32_t tns, a, b;
		int64_t units;
	} cases[] = {
		{4, 3, 3, 9 / 4 + 6 + 24 + 72},   // 2 + 2a + 8b + 72
		{4, 5, 7, 35 / 4 + 10 + 56 + 72}, // 8
		{1, 3, 3, 3 * 11 + 42 + 120},    // a (b + 8) + 14b + 120
	};
	for (const subarray_case &c : cases) {
		cmd.TNS.set_value(c.tns);
		cmd.SHW.set_value(c.a);
		cmd.SVW.set_value(c.b);
		ASSERT_EQ(1, t->get_framereadouttime(cmd, R));
		EXPECT_DOUBLE_EQ(c.units * 8e-6, R) << c.tns << c.a << c.b;
	}
	// The sub-array variant in scan mode 'N' reads its table instead.
	cmd.subarray_variant = 1;
	EXPECT_EQ(0, t->get_framereadouttime(cmd, R));

	// A synthetic table: rows until the end row add lines x (clocks + clocks per pixel x width).
	const timingtable rows[] = {
		{0x04000000, 2, 0, 0, 1, 100},
		{0x08000000, 3, 5, 5, 0, 10},
		{0x05200000, 1000, 0, 0, 0, 1000},
		{0, 0, 0, 0, 0, 0},
	};
	timinginfo_K4957_69 own;
	own.table_tns1 = rows;
	cmd.subarray_variant = 0;
	cmd.SSM.set_value('N');
	cmd.TNS.set_value(1);
	ASSERT_EQ(1, own.get_framereadouttime(cmd, R));
	EXPECT_DOUBLE_EQ((2 * (100 + 1000) + 3 * 10) / 20e6, R);
}

TEST(timinginfo_ccd, k60487_clock_grid_by_firmware)
{
	TAVO_COMMAND cmd;
	cmd.SMD.set_value('N');
	cmd.TNS.set_value(4);
	cmd.AMD.support("NE");
	cmd.AMD.set_value('N');
	std::unique_ptr<timinginfo_K60487_34> t(static_cast<timinginfo_K60487_34 *>(new_timinginfo_K60487_34()));
	struct version_case
	{
		const char *ver;
		char amd;
		int32_t c0;
	} cases[] = {
		{"2.58", 'N', 2444},
		{"2.59", 'N', 522},
		{"2.60", 'N', 522},
		{"1.99", 'N', 2444},
		{"2.58", 'E', 522}, // the external trigger was never late
	};
	for (const version_case &c : cases) {
		cmd.VER.set_text(c.ver);
		cmd.AMD.set_value(c.amd);
		int32_t c0 = 0, c1 = 0;
		ASSERT_EQ(1, t->get_clockcount(cmd, c0, c1)) << c.ver << c.amd;
		EXPECT_EQ(c.c0, c0) << c.ver << c.amd;
		EXPECT_EQ(342, c1);
	}
	int32_t c0 = 0, c1 = 0;
	cmd.TNS.set_value(2);
	EXPECT_EQ(0, t->get_clockcount(cmd, c0, c1));
}

TEST(timinginfo_ccd, add_one_step_grows_even_an_exact_request)
{
	TAVO_COMMAND cmd;
	cmd.SMD.set_value('N');
	cmd.AET.support_range(0.01, 10, 0.001);
	std::unique_ptr<timinginfo> t(new_timinginfo_K4957_69());
	struct step_case
	{
		double request;
		int32_t add_one;
		double aet;
	} cases[] = {
		{0.02, 0, 0.02},    // on the grid
		{0.0205, 0, 0.021}, // up onto the grid
		{0.001, 0, 0.01},   // not below the minimum
		{0.02, 1, 0.021},   // the flag adds a step to an exact request
		{0.0205, 1, 0.022},
		{20.0, 0, 20.0},    // not clamped to the maximum
	};
	for (const step_case &c : cases) {
		cmd.add_one_step = c.add_one;
		double aet = 0;
		ASSERT_EQ(0, t->exposuretime_to_aet(cmd, c.request, aet));
		EXPECT_NEAR(c.aet, aet, 1e-12) << c.request << c.add_one;
	}
}

TEST(timinginfo_ccd, significant_digits)
{
	TAVO_COMMAND cmd;
	cmd.AET.support_range(1e-6, 10, 1e-6);
	std::unique_ptr<timinginfo_K43896_11> t(static_cast<timinginfo_K43896_11 *>(new_timinginfo_K43896_11()));
	struct digits_case
	{
		double x;
		int digits;
		double step;
		int result;
		double rounded;
	} cases[] = {
		{0.012345, 3, 1e-6, 1, 0.0124}, // unit 1e-4, remainder above 1e-6: up
		{0.0124, 3, 1e-6, 1, 0.0124},   // exact
		{1.23456, 2, 1e-6, 1, 1.3},
		{0.000123, 1, 1e-3, 1, 0.001},  // the step is coarser than the digits
		{0.5, 0, 1e-6, 0, -1},          // no digits: no value
		{0, 3, 1e-6, 0, -1},
	};
	for (const digits_case &c : cases) {
		cmd.AET.support_range(1e-6, 10, c.step);
		cmd.AET.set_significant_digits(c.digits);
		double v = -1;
		EXPECT_EQ(c.result, t->get_exposure_to_significant_digits_aet(cmd, c.x, v)) << c.x;
		EXPECT_NEAR(c.rounded, v, 1e-12) << c.x;
	}
}

TEST(timinginfo_ccd, k24085_frame_at_most_35_per_second)
{
	TAVO_COMMAND cmd;
	setup_command(cmd); // 1 MHz, 100 x 20
	cmd.AET.support_range(1e-5, 10, 1e-5);
	// 10 lines of 100 clocks that do not expose: 1 ms around every exposure.
	const timingtable rows[] = {
		{0x08000000, 10, 0, 0, 0, 100},
		{0x04000000, 0, 0, 1, 0, 7},
		{0, 0, 0, 0, 0, 0},
	};
	timinginfo_K24085_50E_50 t;
	t.table_internal = t.table_external = rows;
	double u = 0, R = 0;
	ASSERT_EQ(1, t.get_unexposuretime(cmd, u));
	EXPECT_DOUBLE_EQ(0.001, u);
	cmd.AET.set_value(0.001);
	ASSERT_EQ(1, t.get_framereadouttime(cmd, R));
	EXPECT_DOUBLE_EQ(1.0 / 35, R);
	cmd.AET.set_value(0.05);
	ASSERT_EQ(1, t.get_framereadouttime(cmd, R));
	EXPECT_DOUBLE_EQ(0.051, R);
	// The factory's tables have no known values: not available.
	std::unique_ptr<timinginfo> made(new_timinginfo_K24085_50E_50());
	EXPECT_EQ(0, made->get_framereadouttime(cmd, R));
	// Whole AET steps up, not the rounding noise of one.
	double aet = 0;
	ASSERT_EQ(0, t.exposuretime_to_aet(cmd, 0.00049, aet));
	EXPECT_DOUBLE_EQ(0.00049, aet);
	ASSERT_EQ(0, t.exposuretime_to_aet(cmd, 0.000491, aet));
	EXPECT_DOUBLE_EQ(0.0005, aet);

	// The table follows the command layer's trigger source: under scheme 3 only "AMD" 'I' is internal.
	t.table_external = steptable;
	cmd.triggerscheme = 3;
	cmd.AMD.support("NEI");
	struct source_case
	{
		char amd;
		const timingtable *table;
	} sources[] = {{'I', rows}, {'N', steptable}, {'E', steptable}};
	for (const source_case &c : sources) {
		cmd.AMD.set_value(c.amd);
		EXPECT_EQ(c.table, t.get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1)) << c.amd;
	}
}

} // namespace
