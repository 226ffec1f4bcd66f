/*
 * Exposure, readout and interval timing of TAVO_COMMAND over a timing
 * object whose answers the test sets: the reply time-out, the frame and
 * line intervals and their ranges, overlap rules, the ultra-shutter counts,
 * the default blanking by readout speed and the exchange of the timing
 * object for its clipped or unclipped variant.
 */
#include <gtest/gtest.h>

#include "tavocmd_fixture.h"

namespace {

TEST(tavocmd_timing, reply_timeout)
{
	tavofixture f;
	f.cmd.optflags3 |= OPTFLAGS3_REREAD_TRIGGER_INTERVAL; // the trigger period is the exposure
	f.cmd.triggerperiod = 0.25;
	f.timing->exposure = 5; // not read while the exposure follows the trigger period
	double e = 0;
	ASSERT_EQ(1, f.cmd.get_exposuretime(e));
	EXPECT_EQ(0.25, e);
	f.cmd.timeoutmode = 1;
	f.cmd.framereadouttime = 0.01;
	f.cmd.SHT.set_timeout(500);
	EXPECT_EQ(2530, f.cmd.get_timeout(&f.cmd.SHT)); // 3 x 510 + 1000: 260 is the smaller

	tavofixture g;
	g.cmd.framereadouttime = 0.0333;
	EXPECT_EQ(1099, g.cmd.get_timeout(&g.cmd.SHT)); // 3 x 33.3 + 1000, cut
	// Exposure and readout count with mode 1 when they are longer.
	g.cmd.timeoutmode = 1;
	g.timing->exposure = 1;
	EXPECT_EQ(4099, g.cmd.get_timeout(&g.cmd.SHT));
}

TEST(tavocmd_timing, frame_interval)
{
	tavofixture f;
	f.timing->exposure = 0.01;
	f.timing->readout = 0.03;
	f.timing->blanking = 0.001;
	double t = 0;
	ASSERT_EQ(1, f.cmd.get_frameinterval(t));
	EXPECT_DOUBLE_EQ(0.03, t);
	f.cmd.FSN.support_range(0, 10, 1, 0);
	f.cmd.FSN.set_value(3);
	ASSERT_EQ(1, f.cmd.get_frameinterval(t));
	EXPECT_DOUBLE_EQ(0.12, t);
	f.cmd.FSN.remove_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
	// No exposure during readout: exposure and blanking.
	f.cmd.optflags1 |= OPTFLAGS1_NO_OVERLAP_INTERNAL;
	ASSERT_EQ(1, f.cmd.get_frameinterval(t));
	EXPECT_DOUBLE_EQ(0.011, t);
	// The readout-bound timing rule: the readout.
	f.cmd.exposuretiming = 13;
	ASSERT_EQ(1, f.cmd.get_frameinterval(t));
	EXPECT_DOUBLE_EQ(0.03, t);
	double e = -1;
	EXPECT_EQ(0, f.cmd.frameinterval_to_exposure(0.05, e));
	EXPECT_EQ(-1, e);
	f.cmd.exposuretiming = 0;
	f.cmd.optflags1 = 0;

	// External level triggering has no interval.
	f.cmd.triggerscheme = 7;
	f.cmd.AMD.support("NE");
	f.cmd.EMD.support("EL");
	f.cmd.AMD.set_value('E');
	f.cmd.EMD.set_value('L');
	t = -1;
	EXPECT_EQ(0, f.cmd.get_frameinterval(t));
	EXPECT_EQ(-1, t);
	// External edge has one.
	f.cmd.EMD.set_value('E');
	EXPECT_EQ(1, f.cmd.get_frameinterval(t));
	EXPECT_DOUBLE_EQ(0.03, t);
	EXPECT_EQ(1, f.cmd.exposure_to_frameinterval(0.05, t));
	EXPECT_DOUBLE_EQ(0.051, t);
	EXPECT_EQ(1, f.cmd.frameinterval_to_exposure(0.051, e));
	EXPECT_DOUBLE_EQ(0.05, e);
}

TEST(tavocmd_timing, frame_interval_range)
{
	tavofixture f;
	f.timing->ranged = true;
	f.timing->rangemin = 0.001;
	f.timing->rangemax = 1;
	f.timing->rangestep = 0.001;
	f.timing->readout = 0.0005;
	double min = 0, max = 0, step = 0;
	ASSERT_EQ(1, f.cmd.get_frameinterval_range(min, max, step));
	EXPECT_DOUBLE_EQ(0.001, min);
	EXPECT_DOUBLE_EQ(1, max);
	f.cmd.PET.support_range(0, 1, 0.001);
	f.cmd.PET.set_value(0.002);
	double pmin = 0, pmax = 0, pstep = 0;
	ASSERT_EQ(1, f.cmd.get_frameinterval_range(pmin, pmax, pstep));
	EXPECT_DOUBLE_EQ(min + 0.002, pmin);
	EXPECT_DOUBLE_EQ(max + 0.002, pmax);
	EXPECT_DOUBLE_EQ(step, pstep);
	// A readout longer than the shortest exposure with its blanking raises the minimum.
	f.timing->readout = 0.01;
	f.cmd.PET.remove_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
	ASSERT_EQ(1, f.cmd.get_frameinterval_range(min, max, step));
	EXPECT_DOUBLE_EQ(0.01, min);
	EXPECT_DOUBLE_EQ(1, max);
}

TEST(tavocmd_timing, line_interval)
{
	tavofixture f;
	f.cmd.cameramodel = 90;
	f.cmd.baseclock = 1e6;
	f.cmd.HLN.support_range(100, 100000, 1, 100);
	f.cmd.HLN.set_value(2000);
	f.cmd.SVB.set_value(100);
	double t = 0;
	ASSERT_EQ(1, f.cmd.get_lineinterval(t));
	EXPECT_DOUBLE_EQ(3570e-6, t);
	f.cmd.SVB.set_value(81);
	ASSERT_EQ(1, f.cmd.get_lineinterval(t));
	EXPECT_DOUBLE_EQ(2000e-6, t);

	// Other models: HLN, plus the binning time with the line-interval rule.
	f.cmd.cameramodel = 1;
	f.cmd.optflags25 |= OPTFLAGS25_LINEINTERVAL_RULE;
	f.cmd.lineinterval_unit = 1e-6;
	f.cmd.lineinterval_offset = 1.9e-5;
	f.cmd.SVB.set_value(2);
	ASSERT_EQ(1, f.cmd.get_lineinterval(t));
	EXPECT_DOUBLE_EQ(2000e-6 + 2e-6 + 1.9e-5, t);
	double min = 0, max = 0, step = 0;
	ASSERT_EQ(1, f.cmd.get_lineinterval_range(min, max, step));
	EXPECT_DOUBLE_EQ(100e-6, min);
	EXPECT_DOUBLE_EQ(1e-6, step);

	// Without HLN the grabber makes the line rate for exposure types 29 and 38.
	TAVO_COMMAND g;
	g.exposuretype_internal = 38;
	g.linerate_max = 1000;
	ASSERT_EQ(1, g.get_lineinterval_range(min, max, step));
	EXPECT_DOUBLE_EQ(0.001, min);
	EXPECT_DOUBLE_EQ(0.01, max);
	EXPECT_EQ(1, g.is_internallinerate_use_grabber());
	EXPECT_EQ(0, g.is_internallinerate_supported());
	g.linerate_max = 0; // no rate known: no range, not a division by zero
	EXPECT_EQ(0, g.get_lineinterval_range(min, max, step));
}

TEST(tavocmd_timing, overlap_and_clipping)
{
	TAVO_COMMAND cmd;
	EXPECT_EQ(1, cmd.expose_during_readout());
	cmd.optflags1 |= OPTFLAGS1_NO_OVERLAP_EXTERNAL;
	EXPECT_EQ(1, cmd.expose_during_readout()); // internal trigger
	cmd.triggerscheme = 7;
	cmd.AMD.support("NE");
	cmd.EMD.support("ELS");
	cmd.AMD.set_value('E');
	cmd.EMD.set_value('E');
	EXPECT_EQ(0, cmd.expose_during_readout());
	cmd.EMD.set_value('S'); // pulse: the pulse sets the exposure
	EXPECT_EQ(1, cmd.expose_during_readout());
	cmd.optflags1 |= OPTFLAGS1_CLIP_BY_READOUT_EXTERNAL;
	EXPECT_EQ(1, cmd.is_minimum_exposure_clipped_by_framereadouttime());
	cmd.AMD.set_value('N');
	EXPECT_EQ(0, cmd.is_minimum_exposure_clipped_by_framereadouttime());
}

TEST(tavocmd_timing, ultra_shutter_counts)
{
	TAVO_COMMAND cmd;
	cmd.usw_base = 2.6e-6;
	cmd.us_unit = 6.25e-8;
	cmd.USW.support_range(1, 1000, 1, 1);
	int usw = 0;
	ASSERT_EQ(1, cmd.exposuretime_to_usw(1e-5, usw));
	EXPECT_EQ(119, usw);
	cmd.USW.set_value(usw);
	double t = 0;
	cmd.get_ultra_shutter_width(t);
	EXPECT_DOUBLE_EQ(2.6e-6 + 119 * 6.25e-8, t);
	ASSERT_EQ(1, cmd.exposuretime_to_usw(1, usw));
	EXPECT_EQ(1000, usw); // clamped into the range

	cmd.uso_base = 1.58e-5;
	cmd.USO.support_range(5, 1814, 1, 5);
	int uso = 0;
	ASSERT_EQ(1, cmd.delaytime_to_uso(1e-6, uso));
	EXPECT_EQ(5, uso);
	double min = 0, max = 0, step = 0;
	ASSERT_EQ(1, cmd.get_ultra_shutter_offset_range(min, max, step));
	EXPECT_DOUBLE_EQ(5 * 6.25e-8 + 1.58e-5, min);
	EXPECT_DOUBLE_EQ(6.25e-8, step);
}

TEST(tavocmd_timing, default_blanking_by_readout_speed)
{
	const struct
	{
		int model;
		char asl, ssp, ssp2;
		double blanking;
	} cases[] = {
		{57, 'N', 0, 'M', 0.006}, {57, 'G', 'H', 'M', 0.0015}, {58, 'N', 0, 'S', 0.024},
		{63, 'N', 0, 'X', 0.00075}, {60, 'N', 0, 'M', 0.0005},
	};
	for (const auto &c : cases) {
		TAVO_COMMAND cmd;
		cmd.cameramodel = c.model;
		cmd.ASL.set_value(c.asl);
		cmd.SSP.set_value(c.ssp);
		cmd.SSP2.set_value(c.ssp2);
		cmd.update_timinginfo();
		EXPECT_DOUBLE_EQ(c.blanking, cmd.triggerblanking_default) << c.model << c.ssp2;
	}
}

TEST(tavocmd_timing, exposure_clip_variants)
{
	const struct
	{
		const char *version;
		bool replaced;
	} cases[] = {
		{"2.97", false}, {"2.99", true}, {"2.99.b", true}, {"2.90.A", true}, {"2.95", true},
		{"2.6", true},	 {"2.10", true}, {"1.03", false},
	};
	for (const auto &c : cases) {
		TAVO_COMMAND cmd;
		cmd.cameramodel = 99;
		cmd.VER.set_text(c.version);
		timinginfo *before = new fixedtiming;
		cmd.timinginfo = before;
		cmd.set_exposuretime_clip(0);
		EXPECT_EQ(c.replaced, cmd.timinginfo != before) << c.version;
		ASSERT_NE(nullptr, cmd.timinginfo) << c.version;
		double min = 0, max = 0, step = 0;
		cmd.AET.get_support_range(min, max, step);
		const bool widened = c.version[0] != '1';
		EXPECT_EQ(widened ? 1e-8 : 0, min) << c.version;
		EXPECT_EQ(widened ? 10 : 0, max) << c.version;
	}
	// Model 115 widens the two light-sheet exposures as well.
	TAVO_COMMAND m;
	m.cameramodel = 115;
	m.set_exposuretime_clip(0);
	ASSERT_NE(nullptr, m.timinginfo);
	double min = 0, max = 0, step = 0;
	m.WET_B.get_support_range(min, max, step);
	EXPECT_EQ(10, max);
	// Model 71 exchanges its object for a new maximum; other models keep theirs.
	TAVO_COMMAND k;
	k.cameramodel = 71;
	k.set_exposuretime_max(30);
	EXPECT_NE(nullptr, k.timinginfo);
	TAVO_COMMAND o;
	o.set_exposuretime_max(30);
	o.set_exposuretime_clip(1);
	EXPECT_EQ(nullptr, o.timinginfo);
}

TEST(tavocmd_timing, trigger_blanking_and_interval)
{
	tavofixture f;
	f.cmd.framereadouttime = 0.02;
	f.timing->mintriggerblanking = 0.001;
	f.timing->invalid = 0.003;
	f.timing->exposure = 0.05;
	double t = 0;
	ASSERT_EQ(1, f.cmd.get_minimum_trigger_blanking(t));
	EXPECT_DOUBLE_EQ(0.021, t); // with overlap: R - C + M
	ASSERT_EQ(1, f.cmd.get_minimum_trigger_interval(t));
	EXPECT_DOUBLE_EQ(0.05 + 0.02 + 0.001 + 0.003, t);
	// TDI letters have no blanking.
	f.cmd.AMD.set_value('T');
	ASSERT_EQ(1, f.cmd.get_minimum_trigger_blanking(t));
	EXPECT_DOUBLE_EQ(0.02, t);
}

TEST(tavocmd_timing, framebundle_and_default_exposure)
{
	tavofixture f;
	f.cmd.force_enable_framebundle();
	EXPECT_EQ(0, f.cmd.framebundle_scheme);
	f.cmd.cameramodel = 99;
	f.cmd.force_enable_framebundle();
	EXPECT_EQ(2, f.cmd.framebundle_scheme);
	EXPECT_EQ(OPTFLAGS18_FRAMEBUNDLE, f.cmd.optflags18 & OPTFLAGS18_FRAMEBUNDLE);

	f.timing->defaultexposure = 0.03;
	EXPECT_DOUBLE_EQ(0.03, f.cmd.get_exposuretime_default());
	f.cmd.exposuretime_default = 0.02;
	EXPECT_DOUBLE_EQ(0.02, f.cmd.get_exposuretime_default());
	f.cmd.gatekind = 2; // multi-gate: the timing object's
	EXPECT_DOUBLE_EQ(0.03, f.cmd.get_exposuretime_default());
	TAVO_COMMAND none;
	EXPECT_EQ(0, none.get_exposuretime_default());
}

} // namespace
