/*
 * The generic timing operations: the round-up step, the exposure scheme
 * type, ranges and queries on the AET grid, the index path, HLN counts, the
 * clipped AET, and the zero-step and line-period faults of the queries.
 */
#include <math.h>

#include <gtest/gtest.h>

#include "timingfixture.h"

namespace {

struct timingbase : ::testing::Test
{
	TAVO_COMMAND cmd;
	tabletiming timing{steptable};

	void SetUp() override
	{
		setup_command(cmd);
		cmd.AMD.support("NEST");
		cmd.AMD.set_value('N');
	}

	void external(int32_t E)
	{
		cmd.triggerscheme = 3; // internal only with "AMD" 'I'
		cmd.exposuretype_external = E;
	}
};

TEST_F(timingbase, roundup_step)
{
	cmd.exposuretype_internal = 41; // the fixed exposure in seconds
	struct roundup_case
	{
		double step, value, expected;
	} cases[] = {
		{1e-5, 0.0123456, 0.01235},
		{1e-5, 0.02, 0.02},
		{1e-5, 10, 10},
		// On the grid: 5e-6 / 1e-6 computes as 5.000000000000001, still 5 steps.
		{1e-6, 5e-6, 5e-6},
		{1e-6, 2e-5, 2e-5},
		{1e-6, 2.0001e-5, 2.1e-5},
	};
	for (const roundup_case &c : cases) {
		timing.set_exposuretime_roundupstep(c.step);
		cmd.fake_exposure[3] = c.value;
		double t = 0;
		ASSERT_EQ(1, timing.get_exposuretime(cmd, t));
		EXPECT_NEAR(c.expected, t, 1e-15) << c.value;
	}

	// A range rounds its ends, not its step.
	timing.set_exposuretime_roundupstep(1e-5);
	external(36);
	cmd.EMD.set_value('N');
	cmd.AET.support_range(0.0000123, 10, 1e-6);
	double min = 0, max = 0, step = 0;
	ASSERT_EQ(1, timing.get_exposuretime_range(cmd, min, max, step));
	EXPECT_NEAR(0.00002, min, 1e-15);
	EXPECT_NEAR(10, max, 1e-12);
	EXPECT_DOUBLE_EQ(1e-6, step);
}

TEST_F(timingbase, exposure_type_rules)
{
	struct type_case
	{
		bool external;
		int32_t I, E;
		char amd, smd, emd;
		bool fbl, multigate;
		int type;
	} cases[] = {
		// external branch
		{true, 0, 19, 'N', 'N', 'E', false, false, 19},
		{true, 0, 28, 'T', 'N', 'E', false, false, 28},
		{true, 0, 28, 'X', 'N', 'E', false, false, 28},
		{true, 0, 28, 'E', 'N', 'E', false, false, 2},
		{true, 38, 5, 'T', 'N', 'E', false, false, 38},
		{true, 38, 5, 'E', 'N', 'E', false, false, 2},
		{true, 32, 5, 'X', 'N', 'E', false, false, 32},
		{true, 32, 5, 'E', 'N', 'E', false, false, 31},
		{true, 0, 36, 'S', 'N', 'E', false, false, 3},
		{true, 0, 36, 'E', 'N', 'S', false, false, 3},
		{true, 0, 36, 'E', 'N', 'E', false, false, 36},
		{true, 0, 5, 'E', 'N', 'U', false, true, 30},
		{true, 0, 5, 'E', 'N', 'E', false, false, 5},
		// internal branch
		{false, 15, 0, 'T', 'N', 'N', false, false, 8},
		{false, 21, 0, 'N', 'N', 'N', false, false, 5},
		{false, 16, 0, 'T', 'N', 'N', false, false, 8},
		{false, 16, 0, 'N', 'A', 'N', true, false, 3},
		{false, 16, 0, 'N', 'N', 'N', true, false, 26},
		{false, 16, 0, 'N', 'N', 'N', false, false, 3},
		{false, 17, 0, 'T', 'N', 'N', false, false, 8},
		{false, 43, 0, 'N', 'N', 'N', false, false, 6},
		{false, 19, 0, 'N', 'B', 'N', false, false, 19},
		{false, 19, 0, 'N', 'N', 'N', false, false, 6},
		{false, 20, 0, 'N', 'N', 'N', false, false, 27},
		{false, 22, 0, 'T', 'N', 'N', false, false, 8},
		{false, 22, 0, 'N', 'N', 'N', false, false, 3},
		{false, 24, 0, 'N', 'N', 'N', false, false, 6},
		{false, 24, 0, 'N', 'S', 'N', false, false, 1},
		{false, 28, 0, 'N', 'N', 'N', false, false, 2},
		{false, 28, 0, 'E', 'N', 'N', false, false, 28},
		{false, 32, 0, 'N', 'N', 'N', false, false, 3},
		{false, 32, 0, 'T', 'N', 'N', false, false, 32},
		{false, 36, 0, 'T', 'N', 'N', false, false, 3},
		{false, 38, 0, 'T', 'N', 'N', false, false, 38},
		{false, 38, 0, 'N', 'N', 'N', false, false, 2},
		{false, 7, 0, 'N', 'N', 'N', false, false, 7},
	};
	for (const type_case &c : cases) {
		TAVO_COMMAND k;
		k.exposuretype_internal = c.I;
		k.exposuretype_external = c.E;
		k.AMD.set_value(c.amd);
		k.SMD.set_value(c.smd);
		k.EMD.set_value(c.emd);
		if (c.fbl)
			k.FBL.set_support(COMMAND_SUPPORT_SETTABLE);
		k.gatekind = c.multigate ? 2 : 0; // multi-gate without "EMD" 'U'
		EXPECT_EQ(c.type, timinginfo::exposuretype(k, c.external))
			<< (c.external ? "E " : "I ") << c.I << "/" << c.E << " " << c.amd << c.smd << c.emd;
		// The command layer's own answer takes the branch from the trigger state.
		k.triggerscheme = c.external ? 3 : 0; // 3: internal only with "AMD" 'I'
		if (!c.external || c.E > 1) {
			EXPECT_EQ(c.type, k.cmdtype_exposuretime());
		}
	}

	// The grabber-made exposure (the alternate trigger table) makes every operation count an index,
	// and the command layer's type is 10 whatever the trigger.
	cmd.set_grabber_pulse_exposure(1);
	cmd.exposuretype_internal = 22;
	EXPECT_EQ(10, timinginfo::exposuretype(cmd, false));
	EXPECT_EQ(10, cmd.cmdtype_exposuretime());
	external(5);
	EXPECT_EQ(10, cmd.cmdtype_exposuretime());
	cmd.set_grabber_pulse_exposure(0);
	EXPECT_EQ(5, cmd.cmdtype_exposuretime());
}

TEST_F(timingbase, type_39_range_keeps_the_step)
{
	cmd.exposuretype_internal = 39;
	double min = 5, max = 5, step = 0.125;
	ASSERT_EQ(1, timing.get_exposuretime_range(cmd, min, max, step));
	EXPECT_EQ(0, min);
	EXPECT_DOUBLE_EQ(1.0 / 30, max);
	EXPECT_EQ(0.125, step);
}

TEST_F(timingbase, index_path_stops_below_the_first_index)
{
	cmd.exposuretype_internal = 17; // SHT lines, counted by index
	double t = 110e-6;
	int k = 0;
	ASSERT_EQ(0, timing.exposuretime_to_index(cmd, t, k));
	ASSERT_EQ(1, k);
	EXPECT_EQ(4, timing.query_exposuretime(cmd, t, -1));
	EXPECT_EQ(110e-6, t);
	EXPECT_EQ(0, timing.query_exposuretime(cmd, t, 0));
}

TEST_F(timingbase, aet_query_rounds_up_past_its_tolerance)
{
	cmd.exposuretype_internal = 22; // AET on the command's grid
	struct aet_case
	{
		double step, t, expected;
	} cases[] = {
		{1e-3, 0.0100011, 0.011}, // 1.1 us above a step: up
		{1e-3, 0.0100009, 0.010}, // 0.9 us: down
		{1e-7, 1e-5 + 1.1e-8, 1.01e-5}, // small steps: s/10
		{1e-7, 1e-5 + 0.9e-8, 1e-5},
	};
	for (const aet_case &c : cases) {
		cmd.AET.support_range(0, 1, c.step);
		double t = c.t;
		ASSERT_EQ(0, timing.query_exposuretime(cmd, t, 0)) << c.t;
		EXPECT_NEAR(c.expected, t, 1e-12) << c.t;
	}
	cmd.AET.support_range(0, 1, 1e-3);
	double t = 0.5;
	EXPECT_EQ(0, timing.query_exposuretime(cmd, t, 2));
	EXPECT_NEAR(0.502, t, 1e-12);
	t = 1.0;
	EXPECT_EQ(4, timing.query_exposuretime(cmd, t, 1));
}

TEST_F(timingbase, zero_step_ranges_clamp_or_refuse)
{
	// The AET grid with a step of 0.
	cmd.exposuretype_internal = 22;
	cmd.AET.support_range(0.001, 1, 0);
	double t = 5;
	EXPECT_EQ(0, timing.query_exposuretime(cmd, t, 0));
	EXPECT_EQ(1, t);
	t = 0.5;
	EXPECT_EQ(0, timing.query_exposuretime(cmd, t, 0));
	EXPECT_EQ(0.5, t);
	EXPECT_EQ(5, timing.query_exposuretime(cmd, t, 1));
	EXPECT_EQ(0.5, t);

	// The K43896-11 scheme takes its range from the readout time: step 0.
	cmd.exposuretype_internal = 34;
	for (int step : {1, -1, 3}) {
		t = 0.5;
		EXPECT_EQ(5, timing.query_exposuretime(cmd, t, step)) << step;
		EXPECT_TRUE(isfinite(t));
	}
	t = 0.5;
	EXPECT_EQ(0, timing.query_exposuretime(cmd, t, 0));
	EXPECT_DOUBLE_EQ(1560e-6, t);
}

TEST_F(timingbase, line_period_query_accepts_one_line_beyond_the_range)
{
	// Range [readout, readout] (step 0), line period 50 clocks = 50 us.
	cmd.exposuretype_internal = 37;
	struct k30910_case
	{
		int step;
		int result;
		double t;
	} cases[] = {
		{0, 0, 1560e-6},
		{1, 0, 1610e-6}, // one line past the range: accepted
		{2, 4, 0},       // more: outside, although a clock count would pass it
		{5, 4, 0},
		{-1, 4, 0},
	};
	for (const k30910_case &c : cases) {
		double t = 1e-3;
		EXPECT_EQ(c.result, timing.query_exposuretime(cmd, t, c.step)) << c.step;
		if (c.result == 0) {
			EXPECT_NEAR(c.t, t, 1e-12) << c.step;
		}
	}
}

TEST_F(timingbase, hln_counts_raised_onto_the_step)
{
	cmd.HLN.set_support(COMMAND_SUPPORT_READABLE);
	cmd.HLN.support_range(0, 1000, 4, 0);
	int hln = 0;
	ASSERT_EQ(0, timing.exposuretime_to_hln(cmd, 12.5e-6, hln));
	EXPECT_EQ(16, hln);
	ASSERT_EQ(0, timing.exposuretime_to_hln(cmd, 12e-6, hln));
	EXPECT_EQ(12, hln);
	ASSERT_EQ(0, timing.exposuretime_to_hln(cmd, 1, hln));
	EXPECT_EQ(1000, hln);
	cmd.HLN.set_support(0);
	EXPECT_EQ(1, timing.exposuretime_to_hln(cmd, 1e-3, hln));
}

TEST_F(timingbase, clipped_aet_reads_back_the_default)
{
	cmd.exposuretype_internal = 22; // type 3
	cmd.optflags1 = 0x04;           // clipped by the readout with internal triggers
	struct clip_case
	{
		double aet, expected;
	} cases[] = {
		{100e-6, 560e-6}, // below the default (the frame's exposure part)
		{1e-3, 1e-3},
		{20, 10}, // the AET maximum
	};
	for (const clip_case &c : cases) {
		cmd.AET.set_value(c.aet);
		double t = 0;
		ASSERT_EQ(1, timing.get_exposuretime(cmd, t));
		EXPECT_NEAR(c.expected, t, 1e-12) << c.aet;
	}
	cmd.optflags1 = 0;
	cmd.AET.set_value(100e-6);
	double t = 0;
	ASSERT_EQ(1, timing.get_exposuretime(cmd, t));
	EXPECT_NEAR(100e-6, t, 1e-12);
}

TEST_F(timingbase, readout_blanking_and_sht_range)
{
	double t = 0;
	ASSERT_EQ(1, timing.get_framereadouttime(cmd, t));
	EXPECT_DOUBLE_EQ(1560e-6, t);
	ASSERT_EQ(1, timing.get_blankingtime(cmd, t));
	EXPECT_DOUBLE_EQ(1000e-6, t);
	ASSERT_EQ(1, timing.get_defaultexposuretime(cmd, t));
	EXPECT_DOUBLE_EQ(560e-6, t);

	// SHT lines (type 6): from the minimum exposure to the exposure maximum.
	cmd.exposuretype_internal = 17;
	double min = 0, max = 0, step = 0;
	ASSERT_EQ(1, timing.get_exposuretime_range(cmd, min, max, step));
	EXPECT_DOUBLE_EQ(110e-6, min);
	EXPECT_EQ(10, max);
	EXPECT_DOUBLE_EQ(50e-6, step);

	// Without a camera address nothing is made up.
	set_no_cameraaddress(cmd, true);
	EXPECT_EQ(0, timing.get_framereadouttime(cmd, t));
	EXPECT_EQ(0, timing.get_exposuretime_range(cmd, min, max, step));
	int k = 0;
	EXPECT_EQ(3, timing.exposuretime_to_index(cmd, 1e-3, k));
	EXPECT_EQ(3, timing.exposuretime_to_sht(cmd, 1e-3, k));
	double aet = 0;
	EXPECT_EQ(3, timing.exposuretime_to_aet(cmd, 1e-3, aet));
	t = 1e-3;
	EXPECT_EQ(3, timing.query_exposuretime(cmd, t, 0));
}

TEST_F(timingbase, no_count_is_no_success)
{
	// A camera that may not expose during readout has no SHT for a table without exposure rows.
	const timingtable readoutonly[] = {{0x08000000, 0, 0, 0, 0, 1000}, {0, 0, 0, 0, 0, 0}};
	tabletiming t(readoutonly);
	set_exposeduringreadout(cmd, 0);
	int sht = -1;
	EXPECT_EQ(5, t.exposuretime_to_sht(cmd, 1e-3, sht));
	EXPECT_EQ(-1, sht);
	set_exposeduringreadout(cmd, 1);
	EXPECT_EQ(0, t.exposuretime_to_sht(cmd, 1e-3, sht));
	EXPECT_EQ(1, sht);
}

TEST_F(timingbase, wild_inputs_stay_finite)
{
	cmd.exposuretype_internal = 17;
	for (double e : {(double)NAN, (double)INFINITY, -(double)INFINITY, 1e300, -1.0}) {
		double t = e;
		int r = timing.query_exposuretime(cmd, t, 1);
		EXPECT_TRUE(r == 0 || r == 4) << e;
		int k = 0;
		timing.exposuretime_to_index(cmd, e, k);
		int sht = 0;
		timing.exposuretime_to_sht(cmd, e, sht);
		int hln = 0;
		cmd.HLN.set_support(COMMAND_SUPPORT_READABLE);
		timing.exposuretime_to_hln(cmd, e, hln);
	}
	// No clock: nothing to divide by.
	cmd.baseclock = 0;
	double t = 0;
	EXPECT_EQ(0, timing.get_framereadouttime(cmd, t));
	t = 1e-3;
	EXPECT_EQ(5, timing.query_exposuretime(cmd, t, 0));
}

} // namespace
