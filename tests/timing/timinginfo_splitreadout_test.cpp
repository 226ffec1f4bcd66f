/*
 * The split-readout area cameras (K17816, K30910-22): whole lines of a fixed
 * clock count, the minimum exposures and their switch-off, the split view's
 * range, synchronous readout and the line time; objects from the factories.
 */
#include <memory>

#include <gtest/gtest.h>

#include "timingfactories.h"
#include "timingfixture.h"
#include "timinginfo_K17816.h"
#include "timinginfo_K30910_22.h"

namespace {

const double clock266 = 266e6;
const double line = 2592 / clock266; // one line of the normal scan

/* A 2048 x 2048 split-readout camera in internal free run at normal scan. */
struct splitreadout : ::testing::Test
{
	TAVO_COMMAND cmd;

	void SetUp() override
	{
		cmd.baseclock = clock266;
		cmd.sensorwidth = 2048;
		cmd.sensorheight = 2048;
		cmd.AMD.support("NESLDW");
		cmd.AMD.set_value('N');
		cmd.EMD.support("ELS");
		cmd.EMD.set_value('E');
		cmd.SSP.support("NS");
		cmd.SSP.set_value('N');
		cmd.SMD.support("N");
		cmd.SMD.set_value('N');
		cmd.WMD.support("IELS");
		cmd.WMD.set_value('I');
		cmd.AET.support_range(0, 10, 1e-8);
	}
};

TEST_F(splitreadout, exposure_counts_whole_lines)
{
	// The v1.01 model has no minimum exposures: the AET range alone bounds.
	std::unique_ptr<timinginfo_K30910_22> t(static_cast<timinginfo_K30910_22 *>(new_timinginfo_K30910_22v101()));
	struct lines_case
	{
		double clocks; // the AET time in clocks
		double lines;  // the exposure it makes
	} cases[] = {
		{1000 * 2592.0, 1000},       // exactly n lines stays n
		{1000 * 2592.0 + 0.5, 1000}, // less than one clock over: dropped
		{1000 * 2592.0 + 1.5, 1001}, // a whole clock over: one more line
		{100, 1},                    // below one line: one line
		{0, 1},
	};
	for (const lines_case &c : cases) {
		double e = -1;
		ASSERT_EQ(0, t->aet_to_exposuretime(cmd, c.clocks / clock266, e)) << c.clocks;
		EXPECT_NEAR(c.lines * line, e, 1e-15) << c.clocks;
	}
	// The conversion to the AET time counts lines the same way, then lies on the AET grid.
	double aet = -1;
	ASSERT_EQ(0, t->exposuretime_to_aet(cmd, (1000 * 2592.0 + 0.5) / clock266, aet));
	EXPECT_NEAR(0.00974436, aet, 1e-12);
	ASSERT_EQ(0, t->exposuretime_to_aet(cmd, (1000 * 2592.0 + 1.5) / clock266, aet));
	EXPECT_NEAR(0.00975410, aet, 1e-12);
}

TEST_F(splitreadout, ssw_bit_0x400_leaves_the_aet_minimum)
{
	cmd.AET.support_range(1e-5, 10, 1e-6);
	struct ssw_case
	{
		timinginfo *(*make)(int);
		bool channel1; // the switch is SSW "/1" (K17816) or SSW (K30910-22)
	} cases[] = {
		{new_timinginfo_K17816v021, true},
		{new_timinginfo_K30910_22v250, false},
	};
	for (const ssw_case &c : cases) {
		std::unique_ptr<timinginfo> t(c.make(1));
		cmd_hexlong &own = c.channel1 ? cmd.SSW_1 : cmd.SSW;
		cmd_hexlong &other = c.channel1 ? cmd.SSW : cmd.SSW_1;
		own.set_support(0);
		other.set_support(COMMAND_SUPPORT_READABLE);
		other.set_value(0x400);
		double aet = -1;
		// Without its own switch the 1 ms minimum exposure holds.
		ASSERT_EQ(0, t->exposuretime_to_aet(cmd, 1e-6, aet));
		EXPECT_NEAR(0.001, aet, 1e-12) << c.channel1;
		own.set_support(COMMAND_SUPPORT_READABLE);
		own.set_value(0x401);
		ASSERT_EQ(0, t->exposuretime_to_aet(cmd, 1e-6, aet));
		EXPECT_NEAR(1e-5, aet, 1e-12) << c.channel1;
		double min = 0, max = 0, step = 0;
		ASSERT_EQ(1, t->get_exposuretime_range(cmd, min, max, step));
		// The AET minimum as the camera exposes it: 2660 clocks, a line and a remainder, make two lines.
		EXPECT_NEAR(2 * line, min, 1e-12) << c.channel1;
		own.set_support(0);
		other.set_support(0);
	}
}

TEST_F(splitreadout, split_view_range_with_internal_trigger)
{
	cmd.AMD.set_value('W');
	cmd.AET.support_range(1e-6, 10, 1e-8);
	struct split_case
	{
		int32_t height;
		int internal;
		int fullrange; // the model's 0x40 flag
		double min, max;
	} cases[] = {
		// Half of 2048 lines plus 2 read out in 0.0100 s, longer than the 1 ms minimum: 1 ms either way (103 lines).
		{2048, 1, 0, 103 * line, 103 * line},
		// 50 + 2 lines read out sooner than 1 ms: the readout is the minimum.
		{100, 1, 0, 52 * line, 103 * line},
		// With the flag, or an external trigger, the full split-view range.
		{2048, 1, 1, 103 * line, 2.0},
		{2048, 0, 0, 103 * line, 2.0},
	};
	for (const split_case &c : cases) {
		std::unique_ptr<timinginfo> t(new_timinginfo_K17816v021(0));
		cmd.sensorheight = c.height;
		// The split view carries its trigger in "WMD": 'I' internal, 'E' an external edge.
		cmd.triggerscheme = 17;
		cmd.WMD.set_value(c.internal ? 'I' : 'E');
		cmd.splitview_fullrange = c.fullrange;
		double min = 0, max = 0, step = 0;
		ASSERT_EQ(1, t->get_exposuretime_range(cmd, min, max, step));
		EXPECT_NEAR(c.min, min, 1e-12) << c.height << c.internal << c.fullrange;
		// 2 s is 205246 lines and a fraction: one more line.
		EXPECT_NEAR(c.max == 2.0 ? 205247 * line : c.max, max, 1e-12) << c.height << c.internal << c.fullrange;
	}
}

TEST_F(splitreadout, synchronous_readout_exposes_one_readout_at_least)
{
	std::unique_ptr<timinginfo> t(new_timinginfo_K17816v021(1));
	cmd.AMD.set_value('E');
	cmd.EMD.set_value('S');
	// Where the model offers split view, an external trigger reads the frame without extra lines.
	cmd.SMD.support("NW");
	double min = 0, max = 0, step = 0, R = 0;
	ASSERT_EQ(1, t->get_framereadouttime(cmd, R));
	EXPECT_NEAR(1024 * line, R, 1e-15);
	ASSERT_EQ(1, t->get_exposuretime_range(cmd, min, max, step));
	EXPECT_EQ(R, min);
	cmd.EMD.set_value('E');
	ASSERT_EQ(1, t->get_exposuretime_range(cmd, min, max, step));
	EXPECT_NEAR(103 * line, min, 1e-12); // 1 ms as whole lines
}

TEST_F(splitreadout, line_time_is_the_normal_line_even_in_slow_scan)
{
	std::unique_ptr<timinginfo> t(new_timinginfo_K30910_22v295(1));
	cmd.SSP.set_value('S');
	double l = 0;
	ASSERT_EQ(1, t->get_linereadouttime(cmd, l));
	EXPECT_EQ(2592 / clock266, l);
	// The slow line still sets the frame readout.
	double R = 0;
	ASSERT_EQ(1, t->get_framereadouttime(cmd, R));
	EXPECT_NEAR(25920 * 1026 / clock266, R, 1e-12);
	// In a line mode the HLN line is the line.
	cmd.AMD.set_value('L');
	cmd.HLN.set_support(COMMAND_SUPPORT_READABLE);
	cmd.HLN.set_value(5000);
	ASSERT_EQ(1, t->get_linereadouttime(cmd, l));
	EXPECT_EQ(5000 / clock266, l);
}

TEST_F(splitreadout, invalid_exposure_period_of_free_run)
{
	std::unique_ptr<timinginfo> t(new_timinginfo_K17816v021(1));
	double R = 0, p = 0;
	ASSERT_EQ(1, t->get_framereadouttime(cmd, R));
	struct period_case
	{
		char amd;
		double exposure;
		double expected;
	} cases[] = {
		{'N', 0.004, R - 0.004},          // shorter than the readout: the difference
		{'N', 0.05, 0.05 - R},            // longer: the difference the other way
		{'N', 0.5, 0.1},                  // above the model's maximum: the maximum
		{'S', 0.5, 0.1 + 18 * line},      // start trigger: plus the synchronous delay
	};
	for (const period_case &c : cases) {
		cmd.AMD.set_value(c.amd);
		cmd.AET.set_value(c.exposure);
		ASSERT_EQ(1, t->get_invalidexposureperiod(cmd, p)) << c.amd << c.exposure;
		EXPECT_NEAR(c.expected, p, 1e-12) << c.amd << c.exposure;
	}
	// The v1.01 model has no invalid period.
	std::unique_ptr<timinginfo> v101(new_timinginfo_K30910_22v101());
	EXPECT_EQ(0, v101->get_invalidexposureperiod(cmd, p));
	double min, max, step;
	EXPECT_EQ(0, v101->get_invalidexposureperiod_range(cmd, min, max, step));
}

} // namespace
