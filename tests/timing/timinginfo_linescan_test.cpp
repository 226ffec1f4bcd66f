/*
 * The line-scan and TDI models: the doubled line clock of three model codes,
 * the exposure divisor both ways, the FBL maximum by block size, the
 * fixture's microsecond grid, SHT counts that include the readout, the
 * slit line time, and the frames of the AET models' TDI modes.
 */
#include <memory>

#include <gtest/gtest.h>

#include "timingfactories.h"
#include "timingfixture.h"
#include "timinginfo_K50289_C01.h"
#include "timinginfo_aetsht.h"

namespace {

/* A K50289 line sensor at 1 MHz: 100 lines, 1000 clocks a line. */
void setup_linesensor(TAVO_COMMAND &cmd)
{
	cmd.baseclock = 1e6;
	cmd.sensorwidth = 512;
	cmd.sensorheight = 100;
	cmd.linetiming[0] = 1000;
	cmd.AMD.support("NT");
	cmd.AMD.set_value('N');
	cmd.SMD.support("NSA");
	cmd.SMD.set_value('S');
}

TEST(timinginfo_linescan, three_model_codes_run_the_line_clock_twice_as_fast)
{
	TAVO_COMMAND cmd;
	setup_linesensor(cmd);
	cmd.linetiming[3] = 1e-5; // line extra time, not doubled
	std::unique_ptr<timinginfo> t(new_timinginfo_K50289_504());
	struct code_case
	{
		int32_t model;
		double line;
	} cases[] = {{81, 1e-3}, {82, 5e-4}, {83, 5e-4}, {84, 5e-4}, {85, 1e-3}};
	for (const code_case &c : cases) {
		cmd.cameramodel = c.model;
		double R = 0;
		ASSERT_EQ(1, t->get_framereadouttime(cmd, R));
		EXPECT_NEAR((c.line + 1e-5) * 100, R, 1e-15) << c.model;
	}
}

TEST(timinginfo_linescan, exposure_divisor_both_ways)
{
	TAVO_COMMAND cmd;
	setup_linesensor(cmd);
	cmd.SMD.set_value('A');
	cmd.linetiming[4] = 1.4;
	cmd.exposuretype_internal = 22; // the AET time in the area modes
	cmd.AET.support_range(1e-5, 1, 1e-5);
	cmd.AET.set_value(0.0014);
	std::unique_ptr<timinginfo> t(new_timinginfo_K50289_504());
	double e = 0, aet = 0;
	ASSERT_EQ(1, t->get_exposuretime(cmd, e));
	EXPECT_NEAR(0.001, e, 1e-15);
	ASSERT_EQ(0, t->exposuretime_to_aet(cmd, 0.001, aet));
	EXPECT_NEAR(0.0014, aet, 1e-15);
	// The range is the camera's AET range seen through the divisor.
	double min = 0, max = 0, step = 0;
	ASSERT_EQ(1, t->get_exposuretime_range(cmd, min, max, step));
	EXPECT_NEAR(1 / 1.4, max, 1e-15);
	// Stepping happens on the camera's grid and is reported back divided.
	e = 0.001;
	ASSERT_EQ(0, t->query_exposuretime_aet(cmd, e, 1));
	EXPECT_NEAR(0.00141 / 1.4, e, 1e-15);
	// Without a divisor the AET time is the exposure.
	cmd.linetiming[4] = 0;
	ASSERT_EQ(1, t->get_exposuretime(cmd, e));
	EXPECT_NEAR(0.0014, e, 1e-15);
}

TEST(timinginfo_linescan, c01_fbl_maximum_by_block_size)
{
	TAVO_COMMAND cmd;
	setup_linesensor(cmd);
	cmd.HLN.set_support(COMMAND_SUPPORT_READABLE);
	cmd.LVW.set_support(COMMAND_SUPPORT_READABLE);
	cmd.FBL.support_range(1, 5000, 1, 1);
	std::unique_ptr<timinginfo_K50289_C01> t(static_cast<timinginfo_K50289_C01 *>(new_timinginfo_K50289_C01()));
	struct block_case
	{
		int32_t lvw, fbl_max;
	} cases[] = {{256, 391}, {192, 521}, {128, 782}, {64, 1563}, {100, 391}};
	for (const block_case &c : cases) {
		cmd.LVW.set_value(c.lvw);
		int32_t min = 0, max = 0, step = 0;
		ASSERT_EQ(1, t->get_fbl_support_range(cmd, min, max, step)) << c.lvw;
		EXPECT_EQ(c.fbl_max, max) << c.lvw;
		EXPECT_EQ(1, min);
	}
	// The area exposure is FBL clamped into that range, LVW lines of 10 us each.
	cmd.LVW.set_value(256);
	cmd.FBL.set_value(1000);
	double e = 0;
	ASSERT_EQ(1, t->get_exposuretime(cmd, e));
	EXPECT_NEAR(391 * 256 * 1e-5, e, 1e-12);
	// Without LVW there is no range to clamp into.
	cmd.LVW.set_support(0);
	int32_t min = 0, max = 0, step = 0;
	EXPECT_EQ(0, t->get_fbl_support_range(cmd, min, max, step));
}

TEST(timinginfo_linescan, jig_sends_whole_microseconds)
{
	TAVO_COMMAND cmd;
	setup_linesensor(cmd);
	std::unique_ptr<timinginfo> t(new_timinginfo_K50289JIG());
	struct grid_case
	{
		double request;
		double sent;
	} cases[] = {
		{625 * 6.2528e-6, 3907e-6}, // 3908 us on the grid; the divisor just above 1 us takes one off
		{6.2528e-6, 6e-6},
		{1e-6, 6e-6},              // up to the first grid point
	};
	for (const grid_case &c : cases) {
		double aet = 0;
		ASSERT_EQ(0, t->exposuretime_to_aet(cmd, c.request, aet));
		EXPECT_NEAR(c.sent, aet, 1e-12) << c.request;
	}
}

TEST(timinginfo_linescan, sht_counts_include_the_readout_lines)
{
	TAVO_COMMAND cmd;
	setup_linesensor(cmd);
	cmd.HLN.support_range(50, 5000, 1, 50);
	cmd.SHT.support_range(1, 100000, 1, 1);
	double L = 50 / 1e6;
	struct model_case
	{
		timinginfo *(*make)();
		int N; // lines of the readout
	} models[] = {{new_timinginfo_K50289_401, 100}, {new_timinginfo_K17021_PROTO, 180}};
	for (const model_case &m : models) {
		std::unique_ptr<timinginfo> t(m.make());
		struct sht_case
		{
			double lines;
			int sht;
		} cases[] = {{2.5, m.N + 2}, {2.51, m.N + 3}, {2.49, m.N + 2}, {3, m.N + 3}};
		for (const sht_case &c : cases) {
			int sht = 0;
			ASSERT_EQ(0, t->exposuretime_to_sht(cmd, c.lines * L, sht)) << c.lines;
			EXPECT_EQ(c.sht, sht) << m.N << " " << c.lines;
		}
		double e = 0;
		ASSERT_EQ(0, t->exposuretime_from_sht(cmd, e, m.N + 7));
		EXPECT_NEAR(7 * L, e, 1e-15);
		// A step that leaves no line answers 4 and keeps the exposure.
		e = 3 * L;
		EXPECT_EQ(4, t->query_exposuretime(cmd, e, -(m.N + 3)));
		EXPECT_EQ(3 * L, e);
		ASSERT_EQ(0, t->query_exposuretime(cmd, e, -1));
		EXPECT_NEAR(2 * L, e, 1e-15);
		// The readout is the N lines.
		ASSERT_EQ(1, t->get_framereadouttime(cmd, e));
		EXPECT_NEAR(m.N * L, e, 1e-15);
	}
}

TEST(timinginfo_linescan, slit_line_time)
{
	TAVO_COMMAND cmd;
	setup_linesensor(cmd);
	cmd.baseclock = 30e6;
	cmd.HLN.set_value(300); // 10 us
	cmd.framelines = 1000;
	std::unique_ptr<timinginfo> k506(new_timinginfo_K50289_506()), v090(new_timinginfo_K50289_401v090());
	struct svb_case
	{
		int32_t svb;
		double line;
	} cases[] = {{50, 1e-4}, {81, 1e-4}, {100, 1.19e-4}};
	cmd.SMD.set_value('B');
	for (const svb_case &c : cases) {
		cmd.SVB.set_value(c.svb);
		double s = 0, R = 0;
		ASSERT_EQ(1, k506->get_linereadouttime(cmd, s));
		EXPECT_NEAR(c.line, s, 1e-15) << c.svb;
		ASSERT_EQ(1, k506->get_framereadouttime(cmd, R));
		EXPECT_NEAR(1000 * c.line, R, 1e-12) << c.svb;
		ASSERT_EQ(1, v090->get_framereadouttime(cmd, R));
		EXPECT_NEAR(c.line, R, 1e-15) << c.svb;
	}
	// A line never faster than the HLN line.
	cmd.HLN.set_value(6000); // 200 us
	double s = 0;
	ASSERT_EQ(1, k506->get_linereadouttime(cmd, s));
	EXPECT_NEAR(2e-4, s, 1e-15);

	// Scan mode 'N': 20 us per sensor line on firmware "VER 0.90", else the slit formula.
	cmd.SMD.set_value('N');
	cmd.SVB.set_value(100);
	cmd.slitline_coeff = 1e-6;
	cmd.slitline_offset = 2e-7;
	double R = 0;
	cmd.VER.set_text("VER 0.90");
	ASSERT_EQ(1, v090->get_framereadouttime(cmd, R));
	EXPECT_NEAR(100 * 20e-6, R, 1e-15);
	cmd.VER.set_text("VER 0.91");
	ASSERT_EQ(1, v090->get_framereadouttime(cmd, R));
	EXPECT_NEAR(1.2e-6 * 100, R, 1e-15);
	ASSERT_EQ(1, k506->get_framereadouttime(cmd, R));
	EXPECT_NEAR(100 * 20e-6, R, 1e-15);
	// The slit-timing flag takes the model's coefficients in the slit modes.
	cmd.SMD.set_value('B');
	cmd.slit_timing = 1;
	ASSERT_EQ(1, v090->get_framereadouttime(cmd, R));
	EXPECT_NEAR(100 * 1e-6 + 2e-7, R, 1e-15);
}

/*
 * The AET models in their TDI (AMD 'T') and AMD 'X' modes read out a frame
 * of many sensor lines: the frame section of the mode's table is one line,
 * the frame is that times the lines per output frame. At 1 MHz on the 100
 * pixel wide sensor: the T table's line is a 200-clock phase and 3 lines of
 * 100 clocks plus one per pixel, 200 + 3 x (100 + 100) = 800 us; the X
 * table's line is one 1000-clock phase. Other modes read their area table
 * once, whatever the lines per frame.
 */
TEST(timinginfo_linescan, aet_models_read_out_tdi_frames_of_their_lines_per_frame)
{
	static const timingtable tdi[] = {
		{0x08000000, 0, 0, 0, 0, 200},
		{0x04000001, 3, 0, 0, 1, 100},
		{0x05200000, 0, 0, 0, 0, 40},
		{0, 0, 0, 0, 0, 0},
	};
	static const timingtable tdi_x[] = {
		{0x08000000, 0, 0, 0, 0, 1000},
		{0x05200000, 0, 0, 0, 0, 40},
		{0, 0, 0, 0, 0, 0},
	};
	timinginfo_aetsht t;
	t.N = steptable;
	t.T = tdi;
	t.X = tdi_x;
	TAVO_COMMAND cmd;
	setup_command(cmd);
	cmd.AMD.support("NTX");
	struct readout_case
	{
		char amd;
		int32_t lines;
		double expected;
	} cases[] = {
		{'T', 1, 800e-6},
		{'T', 64, 64 * 800e-6},
		{'T', 2048, 2048 * 800e-6},
		{'X', 64, 64 * 1000e-6},
		{'X', 3, 3 * 1000e-6},
		{'N', 64, 1560e-6},
	};
	for (const readout_case &c : cases) {
		cmd.AMD.set_value(c.amd);
		cmd.lines_per_frame = c.lines;
		double r = 0;
		ASSERT_EQ(1, t.get_framereadouttime(cmd, r)) << c.amd << " " << c.lines;
		EXPECT_NEAR(c.expected, r, 1e-12) << c.amd << " " << c.lines;
	}
}

} // namespace
