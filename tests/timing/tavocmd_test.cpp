/*
 * The command set as the timing objects read it: the value rules of the
 * command objects, the model-text patterns of the K1946-80 readout variant,
 * the ultra-shutter counts and the ownership of the timing object.
 */
#include <gtest/gtest.h>

#include "TAVOCMD.h"
#include "qThread_querycamera.h"
#include "timinginfo_fake.h"

namespace {

TEST(tavocmd, integer_value_rules)
{
	struct long_case
	{
		const char *what;
		bool ranged;
		int32_t min, max, step;
		int32_t modulus, remainder;
		bool staged;
		int32_t stackvalue, cameravalue;
		int32_t value;
	} cases[] = {
		{"no range: the value as it is", false, 0, 0, 0, 0, 0, false, 0, 1234, 1234},
		{"clamped to the maximum", true, 0, 100, 1, 0, 0, false, 0, 150, 100},
		{"clamped to the minimum", true, 0, 100, 1, 0, 0, false, 0, -5, 0},
		{"raised onto the step from the minimum", true, 3, 100, 4, 0, 0, false, 0, 6, 7},
		{"on the step already", true, 3, 100, 4, 0, 0, false, 0, 11, 11},
		{"past the last step: the last step", true, 3, 100, 4, 0, 0, false, 0, 100, 99},
		{"staged before confirmed", true, 0, 100, 1, 0, 0, true, 50, 20, 50},
		{"staged value clamped too", true, 0, 100, 1, 0, 0, true, 500, 20, 100},
		{"raised to the remainder of the modulus", false, 0, 0, 0, 4, 1, false, 0, 6, 9},
		{"step, then modulus", true, 0, 100, 2, 3, 0, false, 0, 5, 6},
	};
	for (const long_case &c : cases) {
		cmd_long cmd(0x4, "SHT");
		if (c.ranged) {
			cmd.support_range(c.min, c.max, c.step, c.min);
			cmd.add_exchange(COMMAND_EXCHANGE_CLIP);
		}
		if (c.modulus)
			cmd.set_remainder(c.remainder, c.modulus);
		cmd.set_value(c.cameravalue);
		if (c.staged)
			cmd.set_stackvalue(c.stackvalue);
		EXPECT_EQ(c.value, cmd.get_value()) << c.what;
		EXPECT_EQ(c.cameravalue, cmd.get_cameravalue()) << c.what;
		int32_t lo = -1, hi = -1, st = -1;
		EXPECT_EQ(c.ranged ? 1 : 0, cmd.get_support_range(lo, hi, st)) << c.what;
	}
	cmd_long2 oph(0x2, "OPH");
	oph.support_range(1, 10, 20, 1, 10);
	oph.add_exchange(COMMAND_EXCHANGE_CLIP);
	oph.set_value(5, 5);
	EXPECT_EQ(5, oph.get_value(0));
	EXPECT_EQ(10, oph.get_value(1));
	EXPECT_EQ(0, oph.get_value(2));
	int32_t lo = 0, hi = 0, st = 0;
	EXPECT_EQ(0, oph.get_support_range(0, lo, hi, st));
	EXPECT_EQ(1, oph.get_support_range(1, lo, hi, st));
}

TEST(tavocmd, letter_and_support_rules)
{
	TAVO_COMMAND cmd;
	EXPECT_FALSE(cmd.SMD.is_supported());
	cmd.SMD.support("NSA");
	EXPECT_TRUE(cmd.SMD.is_readable());
	EXPECT_TRUE(cmd.SMD.is_support('A'));
	EXPECT_FALSE(cmd.SMD.is_support('B'));
	cmd.SMD.set_value('N');
	cmd.SMD.set_stackvalue('S');
	EXPECT_EQ('S', cmd.SMD.get_value());
	EXPECT_TRUE(cmd.SMD.is_same('S'));
	cmd.SMD.set_inhibit(1);
	EXPECT_EQ('N', cmd.SMD.get_value());
	EXPECT_EQ('N', cmd.SMD.get_cameravalue());

	// The acquire mode compares with its registered letter while the camera is idle.
	cmd.AMD.support("NES");
	cmd.AMD.set_value('E');
	EXPECT_TRUE(cmd.AMD.is_same('E'));
	cmd.AMD.use_AMD_N_on_areaidle(); // idle, the default 'N' registered
	EXPECT_TRUE(cmd.AMD.is_same('N'));
	EXPECT_FALSE(cmd.AMD.is_same('E'));
	EXPECT_EQ('N', cmd.AMD.get_value());

	// A settable command the camera cannot be asked for is supported though not readable.
	cmd.FBL.set_support(COMMAND_SUPPORT_SETTABLE);
	EXPECT_FALSE(cmd.FBL.is_readable());
	EXPECT_TRUE(cmd.FBL.is_supported());
}

TEST(tavocmd, time_value_rules)
{
	TAVO_COMMAND cmd;
	cmd.AET.set_value(0.5);
	cmd.AET.set_valuedefault(0.01);
	cmd.AET.set_significant_digits(3);
	EXPECT_EQ(0.5, cmd.AET.get_value());
	// Keeping the default between captures: the default goes out, the
	// application's time is what a read answers.
	EXPECT_EQ(0.01, cmd.AET.keep_defaultvalue(1));
	EXPECT_EQ(1, cmd.AET.check_submit(0.01));
	cmd.AET.set_value(0.01);
	EXPECT_EQ(0.5, cmd.AET.get_value());
	EXPECT_EQ(3, cmd.AET.get_significant_digits());
	double min = -1, max = -1, step = -1;
	EXPECT_EQ(1, cmd.AET.get_support_range(min, max, step));
	EXPECT_EQ(0, max);
	cmd.AET.support_range(1e-5, 10, 1e-5);
	EXPECT_EQ(1, cmd.AET.get_support_range(min, max, step));
	EXPECT_EQ(10, max);

	// Per-channel reads follow the channel targeted last, also on a const command set.
	ASSERT_EQ(1, cmd.AET_ch.set_channel_count(2));
	cmd.AET_ch.set_target_channel(1);
	cmd.AET_ch.set_value(0.1);
	cmd.AET_ch.set_target_channel(2);
	cmd.AET_ch.set_value(0.2);
	cmd.AET_ch.set_valuedefault(0.02);
	const TAVO_COMMAND &c = cmd;
	c.AET_ch.set_target_channel(2);
	EXPECT_EQ(0.2, c.AET_ch.get_value());
	EXPECT_EQ(0.02, c.AET_ch.get_valuedefault());
	c.AET_ch.set_target_channel(1);
	EXPECT_EQ(0.1, c.AET_ch.get_value());
	c.AET_ch.set_target_channel(3); // no such channel: the target stays
	EXPECT_EQ(0.1, c.AET_ch.get_value());

	// The sub-array: staged when staged, 640 x 480 at binning 1 by default.
	int32_t x, y, w, h, b;
	ASSERT_TRUE(cmd.SAR.get_value(x, y, w, h, b));
	EXPECT_EQ(640, w);
	EXPECT_EQ(480, h);
	EXPECT_EQ(1, b);
	cmd.SAR.set_stackvalue(8, 16, 320, 240, 2);
	cmd.SAR.get_value(x, y, w, h, b);
	EXPECT_EQ(16, y);
	EXPECT_EQ(2, b);
}

TEST(tavocmd, k1946_80_readout_variant)
{
	struct variant_case
	{
		const char *model;
		int32_t variant;
	} cases[] = {
		{"K3355-80X", 3}, {"K3355-80", 3}, {"K1946-85", 2}, {"K1946-85\r", 2},
		{"K1946-85A", 1}, {"K1946-80", 1}, {"K3355-8", 1}, {"", 1},
	};
	for (const variant_case &c : cases) {
		TAVO_COMMAND cmd;
		cmd.set_k1946_80_readout_variant(c.model);
		EXPECT_EQ(c.variant, cmd.k1946_80_readout_variant) << c.model;
	}
	// Model texts are matched by the module's discovery rule.
	struct pattern_case
	{
		const char *pattern, *model;
		bool match;
	} patterns[] = {
		{"K####-80", "K1946-80", true},  {"K####-80", "K19x6-80", false}, {"K1946-??", "K1946-8Z", true},
		{"K1946-??", "K1946-8", true}, // "?" also matches past the end
		{"K19*", "K1946-80 Rev", true},  {"K1946", "K1946-80", false},    {"K1946", "K1946\n", true},
	};
	for (const pattern_case &p : patterns)
		EXPECT_EQ(p.match, qThread_querycamera::is_camera_model(p.model, p.pattern) != 0)
			<< p.pattern << " " << p.model;
	EXPECT_EQ(0, qThread_querycamera::is_camera_model("K1946", nullptr));
}

TEST(tavocmd, ultra_shutter_counts)
{
	TAVO_COMMAND cmd;
	cmd.usw_base = 2.6e-6;
	cmd.us_unit = 6.25e-8;
	cmd.USW.support_range(0, 1000, 1, 0);
	int count = 0;
	ASSERT_EQ(1, cmd.exposuretime_to_usw(1e-5, count));
	EXPECT_EQ(119, count);
	cmd.USW.set_value(count);
	double t = 0;
	cmd.get_ultra_shutter_width(t);
	EXPECT_NEAR(2.6e-6 + 119 * 6.25e-8, t, 1e-15);
	ASSERT_EQ(1, cmd.exposuretime_to_usw(1, count));
	EXPECT_EQ(1000, count);
	// The width range ends where offset and width reach the limit.
	cmd.usousw_limit = 600;
	cmd.USO.set_value(100);
	double min = 0, max = 0, step = 0;
	ASSERT_EQ(1, cmd.get_ultra_shutter_width_range(min, max, step));
	EXPECT_NEAR(2.6e-6 + 500 * 6.25e-8, max, 1e-15);
	// Without a time unit no count stands for a time.
	cmd.us_unit = 0;
	count = -1;
	EXPECT_EQ(0, cmd.exposuretime_to_usw(1e-5, count));
	EXPECT_EQ(-1, count);
}

TEST(tavocmd, owns_its_timing_object)
{
	TAVO_COMMAND cmd;
	double t = -1;
	EXPECT_EQ(0, cmd.get_exposuretime(t));
	EXPECT_EQ(0, t);
	cmd.timinginfo = new timinginfo_fake(0.01, 0.02, 0);
	cmd.fake_exposure[3] = 0.01;
	cmd.exposuretype_internal = 41;
	EXPECT_EQ(1, cmd.get_exposuretime(t));
	EXPECT_EQ(0.01, t);
	// The trigger period stands for the exposure with a pulse-width trigger.
	cmd.optflags3 = 0x20;
	cmd.triggerperiod = 0.25;
	EXPECT_EQ(1, cmd.get_exposuretime(t));
	EXPECT_EQ(0.25, t);
	EXPECT_EQ(0, cmd.get_framereadouttime(t));
	cmd.framereadouttime = 0.03;
	EXPECT_EQ(1, cmd.get_framereadouttime(t));
	EXPECT_EQ(0.03, t);
}

} // namespace
