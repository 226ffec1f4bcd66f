/*
 * The formula CMOS models: count windows per scan speed, the table rounding
 * without an output area, grid counts, line-rate stepping from the longest
 * line, never-negative blanking, and the AET grid with no step.
 */
#include <math.h>

#include <memory>

#include <gtest/gtest.h>

#include "timingfactories.h"
#include "timingfixture.h"
#include "timinginfo_K30910_34C_01.h"
#include "timinginfo_K41876_01.h"
#include "timinginfo_K45272_01.h"

namespace {

/* The camera's time of one channel of the per-channel AET. */
void channel_value(TAVO_COMMAND &cmd, int channel, double t)
{
	ASSERT_EQ(1, cmd.AET_ch.set_target_channel(channel));
	cmd.AET_ch.set_value(t);
}

TEST(timinginfo_formula, k30910_34c_windows_by_scan_speed)
{
	TAVO_COMMAND cmd;
	cmd.baseclock = 48e6;
	cmd.sensorheight = 2048;
	cmd.SSP.support("HSN");
	cmd.AET.support_range(1e-6, 10, 1e-6);
	cmd.AET.set_value(0.01);

	// A speed with no count window: not available, conversions 5 without writing.
	std::unique_ptr<timinginfo> t(new_timinginfo_K30910_34C_01());
	cmd.SSP.set_value('N');
	double e = -1, min = -1, max = -1, step = -1, aet = -1;
	EXPECT_EQ(0, t->get_exposuretime(cmd, e));
	EXPECT_EQ(0, t->get_exposuretime_range(cmd, min, max, step));
	EXPECT_EQ(0, t->get_framereadouttime(cmd, e));
	EXPECT_EQ(5, t->exposuretime_to_aet(cmd, 0.01, aet));
	EXPECT_EQ(-1, aet);
	EXPECT_EQ(-1, e);

	// Requests below the first count take the window's first count.
	struct window_case
	{
		timinginfo *(*make)();
		char ssp;
		double f;
		int first;
	} cases[] = {
		{new_timinginfo_K30910_34C_01, 'H', 48e6, 366},
		{new_timinginfo_K30910_34C_01, 'S', 40e6, 304},
		{new_timinginfo_K30910_34C_01v111, 'H', 48e6, 3},
		{new_timinginfo_K30910_34C_01v111, 'S', 40e6, 13},
	};
	for (const window_case &c : cases) {
		std::unique_ptr<timinginfo> w(c.make());
		cmd.SSP.set_value(c.ssp);
		ASSERT_EQ(0, w->exposuretime_to_aet(cmd, 1e-9, aet)) << c.ssp << c.first;
		EXPECT_DOUBLE_EQ((c.first * 129 + 887.52) / c.f, aet) << c.ssp << c.first;
		ASSERT_EQ(1, w->get_exposuretime_range(cmd, min, max, step));
		EXPECT_DOUBLE_EQ((c.first * 129 + 887.52) / c.f, min);
	}
	// A time on a count stays on it: 1000 counts at 48 MHz.
	cmd.SSP.set_value('H');
	ASSERT_EQ(0, t->exposuretime_to_aet(cmd, (1000 * 129 + 887.52) / 48e6, aet));
	EXPECT_DOUBLE_EQ((1000 * 129 + 887.52) / 48e6, aet);
}

TEST(timinginfo_formula, aet_grid_without_a_step)
{
	// The grid is undefined without a step: a step answers 5, no step clamps.
	TAVO_COMMAND cmd;
	cmd.baseclock = 74.25e6;
	cmd.SSP.support("H");
	cmd.SSP.set_value('H');
	cmd.AET.support_range(0.001, 1, 0);
	cmd.AET_ch.support_range(0.001, 1, 0); // one range for both channels
	std::unique_ptr<timinginfo> k34(new_timinginfo_K30910_34C_01()), k41(new_timinginfo_K41876_01());
	for (timinginfo *t : {k34.get(), k41.get()}) {
		struct grid_case
		{
			double request;
			int step;
			int result;
			double expected;
		} cases[] = {
			{0.5, 0, 0, 0.5},
			{5.0, 0, 0, 1.0},
			{1e-6, 0, 0, 0.001},
			{0.5, 1, 5, 0.5},
			{0.5, -1, 5, 0.5},
		};
		for (const grid_case &c : cases) {
			double e = c.request;
			EXPECT_EQ(c.result, t->query_exposuretime(cmd, e, c.step)) << c.request << c.step;
			EXPECT_TRUE(isfinite(e));
			EXPECT_EQ(c.expected, e) << c.request << c.step;
		}
	}
	// With a grid the query steps on it.
	cmd.AET.support_range(0.001, 1, 0.001);
	double e = 0.0104;
	ASSERT_EQ(0, k34->query_exposuretime(cmd, e, 2));
	EXPECT_NEAR(0.012, e, 1e-12);
	e = 0.0106;
	ASSERT_EQ(0, k34->query_exposuretime(cmd, e, 0));
	EXPECT_NEAR(0.011, e, 1e-12);
	e = 0.0011;
	EXPECT_EQ(4, k34->query_exposuretime(cmd, e, -2));
}

TEST(timinginfo_formula, k30910_10_without_an_output_area)
{
	TAVO_COMMAND cmd;
	cmd.baseclock = 148.5e6;
	cmd.sensorheight = 2048;
	cmd.AET.support_range(1e-5, 10, 1e-5);
	cmd.AET.set_value(0.0123456);
	set_no_cameraaddress(cmd, true);
	std::unique_ptr<timinginfo> t(new_timinginfo_K30910_10());
	double aet = -1, e = -1;
	EXPECT_EQ(3, t->exposuretime_to_aet(cmd, 0.01, aet));
	EXPECT_EQ(-1, aet);
	ASSERT_EQ(1, t->get_exposuretime(cmd, e));
	EXPECT_EQ(0.0123456, e);
	// With an area its table is needed, whose values are not known: not available.
	set_no_cameraaddress(cmd, false);
	EXPECT_EQ(5, t->exposuretime_to_aet(cmd, 0.01, aet));
	EXPECT_EQ(0, t->get_exposuretime(cmd, e));
	EXPECT_EQ(1, t->is_timingtable_unknown(cmd));
	// The frame needs no table: the height plus 45 lines of 2200 clocks.
	cmd.SMD.set_value('N');
	ASSERT_EQ(1, t->get_framereadouttime(cmd, e));
	EXPECT_DOUBLE_EQ(2093 * 2200 / 148.5e6, e);
}

TEST(timinginfo_formula, k45272_counts_on_the_fbl_grid)
{
	TAVO_COMMAND cmd;
	cmd.FBL.support_range(1, 100000, 1, 1);
	std::unique_ptr<timinginfo> t(new_timinginfo_K45272_01());
	for (int n : {1, 6, 7, 100, 4321}) {
		double exact = n * 1e-5 + 0.00013;
		int fbl = 0;
		ASSERT_EQ(0, t->exposuretime_to_fbl(cmd, exact, fbl));
		EXPECT_EQ(n, fbl) << n;
		// The smallest excess worth a count (a picosecond) takes the next.
		ASSERT_EQ(0, t->exposuretime_to_fbl(cmd, exact + 1e-12, fbl));
		EXPECT_EQ(n + 1, fbl) << n;
		double e = exact;
		ASSERT_EQ(0, t->query_exposuretime_fbl(cmd, e, 1));
		EXPECT_NEAR((n + 1) * 1e-5 + 0.00013, e, 1e-15) << n;
	}
	// Clamped into the FBL range, stepping out of it answers 4.
	int fbl = 0;
	ASSERT_EQ(0, t->exposuretime_to_fbl(cmd, 0, fbl));
	EXPECT_EQ(1, fbl);
	double e = 0.00014;
	EXPECT_EQ(4, t->query_exposuretime_fbl(cmd, e, -1));
}

TEST(timinginfo_formula, line_rate_without_a_rate_starts_from_the_longest_line)
{
	TAVO_COMMAND cmd;
	cmd.baseclock = 1e6;
	cmd.HLN.support_range(100, 1000, 10, 100);
	struct rate_case
	{
		timinginfo *(*make)();
		int32_t extra; // clocks a line lasts beyond HLN
		int direction; // +1: a positive step shortens the line
	} models[] = {
		{new_timinginfo_K53110_10, 4, 1},
		{new_timinginfo_K78561_01, 0, -1},
	};
	for (const rate_case &m : models) {
		std::unique_ptr<timinginfo> t(m.make());
		for (double r : {0.0, -5.0}) {
			double rate = r;
			ASSERT_EQ(0, t->query_linerate(cmd, rate, 0)) << r;
			EXPECT_DOUBLE_EQ(1e6 / (1000 + m.extra), rate) << r;
			rate = r;
			// One step away from the longest line, toward the shorter ones.
			ASSERT_EQ(0, t->query_linerate(cmd, rate, m.direction)) << r;
			EXPECT_DOUBLE_EQ(1e6 / (990 + m.extra), rate) << r;
			rate = r;
			EXPECT_EQ(4, t->query_linerate(cmd, rate, -m.direction)) << r;
		}
		// A rate asked for keeps its own line (500 clocks in all).
		double rate = 2000;
		ASSERT_EQ(0, t->query_linerate(cmd, rate, 0));
		EXPECT_NEAR(2000, rate, 1e-9);
	}
}

TEST(timinginfo_formula, k41876_clamps_before_the_grid_and_never_blanks_negative)
{
	TAVO_COMMAND cmd;
	cmd.baseclock = 74.25e6;
	cmd.AET_ch.support_range(1e-5, 1, 1e-6); // one range for both channels
	ASSERT_EQ(1, cmd.AET_ch.set_channel_count(2));
	std::unique_ptr<timinginfo_K41876_01> t(static_cast<timinginfo_K41876_01 *>(new_timinginfo_K41876_01()));
	double g = 338 / 74.25e6;
	double e = 0;
	cmd.AET_ch.set_target_channel(1);
	ASSERT_EQ(1, t->get_real_exposuretime(cmd, 1e-7, e));
	EXPECT_EQ(1e-5, e); // below the range: its minimum, off the grid
	ASSERT_EQ(1, t->get_real_exposuretime(cmd, 2.0, e));
	EXPECT_EQ(1, e);
	ASSERT_EQ(1, t->get_real_exposuretime(cmd, 0.001, e));
	EXPECT_NEAR(ceil((0.001 - 4.997e-6) / g) * g + 4.997e-6, e, 1e-15);

	// Blanking fills the 1/30 s period, never below 0.
	cmd.IPR.support("IN");
	cmd.IPR.set_value('N');
	channel_value(cmd, 1, 0.001);
	channel_value(cmd, 2, 0.002);
	double b = -1, R = 0, E = 0;
	ASSERT_EQ(1, t->get_framereadouttime(cmd, R));
	ASSERT_EQ(1, t->get_exposuretime(cmd, E));
	ASSERT_EQ(1, t->get_blankingtime(cmd, b));
	EXPECT_NEAR(1.0 / 30 - R - E, b, 1e-15);
	channel_value(cmd, 2, 0.05);
	ASSERT_EQ(1, t->get_blankingtime(cmd, b));
	EXPECT_EQ(0, b);
	cmd.IPR.set_value('I');
	ASSERT_EQ(1, t->get_blankingtime(cmd, b));
	EXPECT_EQ(0, b);
}

TEST(timinginfo_formula, edge_trigger_as_the_command_layer_reads_it)
{
	// Which commands carry the trigger is the scheme's matter: under scheme 0
	// every state is internal, under 3 only "AMD" 'I' is and 'E' is an edge,
	// under 5 "AMD" 'E' is external and "EMD" tells edge from level.
	struct trigger_case
	{
		int32_t scheme;
		char amd, emd;
		bool edge; // an external edge trigger
	} cases[] = {
		{0, 'E', 'E', false}, {3, 'I', 'E', false}, {3, 'N', 'E', false},
		{3, 'E', 'E', true},  {5, 'E', 'L', false}, {5, 'E', 'E', true},
	};
	for (const trigger_case &c : cases) {
		TAVO_COMMAND cmd;
		cmd.baseclock = 1e6;
		cmd.triggerscheme = c.scheme;
		cmd.AMD.support("NEI");
		cmd.AMD.set_value(c.amd);
		cmd.EMD.support("ELS");
		cmd.EMD.set_value(c.emd);

		// K53110-10: an edge starts a line that exposes, then reads out (29 us of overheads).
		cmd.HLN.support_range(100, 1000, 10, 100);
		cmd.HLN.set_value(500);
		cmd.framelines = 10;
		std::unique_ptr<timinginfo> line(new_timinginfo_K53110_10());
		double R = 0;
		ASSERT_EQ(1, line->get_framereadouttime(cmd, R));
		EXPECT_NEAR(c.edge ? 10 * (29e-6 + 500e-6) : 10 * 504e-6, R, 1e-12) << c.scheme << c.amd << c.emd;

		// K30910-10: an edge leaves the cached readout minus the exposure invalid, else nothing.
		set_no_cameraaddress(cmd, true); // the AET time as it is
		cmd.AET.support_range(1e-5, 10, 1e-5);
		cmd.AET.set_value(0.004);
		cmd.framereadouttime = 0.01;
		cmd.timinginfo = new_timinginfo_K30910_10(); // owned by the command set
		double p = -1;
		ASSERT_EQ(1, cmd.timinginfo->get_invalidexposureperiod(cmd, p));
		EXPECT_NEAR(c.edge ? 0.006 : 0, p, 1e-12) << c.scheme << c.amd << c.emd;
	}
}

} // namespace
