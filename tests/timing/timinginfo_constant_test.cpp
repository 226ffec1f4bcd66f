/*
 * The timing classes without tables: the full-frame-transfer exposure grid
 * and speed columns, whole-line exposures, the K1946 coefficients, and the
 * video-rate, TDI and test models.
 */
#include <gtest/gtest.h>

#include "timingfixture.h"
#include "timinginfo_FFT.h"
#include "timinginfo_K1946.h"
#include "timinginfo_TAVO2NR.h"
#include "timinginfo_fake.h"
#include "timinginfo_freerun.h"
#include "timinginfo_standardline.h"
#include "timinginfo_standardtdi.h"
#include "timinginfo_V91611demo.h"

namespace {

// Indices run through segments of growing step: 1 ms from 0.02 s, 10 ms from 1 s, 100 ms from 10 s
// and 1 s from 600 s. So 1.0 s is (1.0 - 0.02) / 0.001 = 980, 10 s is 980 + 900 = 1880 and 600 s
// is 1880 + 5900 = 7780. A value between two steps takes the higher index, as 0.0205 does.
TEST(timinginfo_constant, fft_exposure_grid)
{
	timinginfo_FFT t(0);
	TAVO_COMMAND cmd;
	struct grid_case
	{
		double exposure;
		int index;
	} cases[] = {
		{0.02, 0}, {0.0205, 1}, {0.021, 1}, {1.0, 980}, {1.01, 981}, {10, 1880}, {600, 7780}, {601, 7781},
	};
	for (const grid_case &c : cases) {
		int k = -1;
		ASSERT_EQ(0, t.exposuretime_to_index(cmd, c.exposure, k));
		EXPECT_EQ(c.index, k) << c.exposure;
	}
	// Grid values come back from their index.
	for (int k : {0, 1, 979, 980, 981, 1879, 1880, 1881, 7780, 7781, 9000}) {
		double e = 0;
		ASSERT_EQ(0, t.index_to_exposuretime(cmd, e, k));
		int back = -1;
		// The result is not asserted here; a failed conversion that leaves back at -1 shows up in
		// the comparison, as k is never negative.
		t.exposuretime_to_index(cmd, e, back);
		EXPECT_EQ(k, back) << e;
	}
	double e = 0;
	t.index_to_exposuretime(cmd, e, 981);
	EXPECT_NEAR(1.01, e, 1e-12);
}

TEST(timinginfo_constant, fft_exposure_grid_with_segments_off_their_steps)
{
	// Segments that are not a whole number of steps: 1 s to 2.25 s in
	// 0.5 s steps (the third step ends at the boundary), to 4.25 s in
	// 0.25 s steps, to 10 s in 1 s steps (the sixth ends at 10 s), then
	// 2 s steps. An index that reaches a boundary is the next segment's
	// start, and each grid value comes back to its index.
	timinginfo_FFT t(0);
	t.exposure_min = 1.0;
	t.segments[0] = {2.25, 0.5};
	t.segments[1] = {4.25, 0.25};
	t.segments[2] = {10.0, 1.0};
	// The last segment has no upper end: its boundary of 0 is not applied, and index 18 continues
	// from 10 s to 12 s.
	t.segments[3] = {0, 2.0};
	TAVO_COMMAND cmd;
	struct grid_case
	{
		int index;
		double exposure;
	} cases[] = {
		{0, 1.0}, {2, 2.0}, {3, 2.25}, {4, 2.5}, {11, 4.25}, {12, 5.25}, {16, 9.25}, {17, 10.0}, {18, 12.0},
	};
	for (const grid_case &c : cases) {
		double e = -1;
		ASSERT_EQ(0, t.index_to_exposuretime(cmd, e, c.index));
		EXPECT_DOUBLE_EQ(c.exposure, e) << c.index;
		int k = -1;
		ASSERT_EQ(0, t.exposuretime_to_index(cmd, c.exposure, k));
		EXPECT_EQ(c.index, k) << c.exposure;
	}
}

TEST(timinginfo_constant, fft_speed_columns_by_mode)
{
	TAVO_COMMAND cmd;
	setup_command(cmd);
	// Mode 0 has 'M' and 'H' share column 1, while mode 1 gives 'H' a column of its own. The
	// unlisted 'Z' falls back to column 0.
	struct column_case
	{
		int mode;
		char ssp;
		int column;
	} cases[] = {
		{0, 'S', 0}, {0, 'M', 1}, {0, 'H', 1}, {0, 'Z', 0}, {1, 'M', 1}, {1, 'H', 2},
	};
	for (const column_case &c : cases) {
		timinginfo_FFT t(c.mode);
		for (int col = 0; col < 3; ++col)
			t.frameoverhead[col][0] = col + 1;
		cmd.SSP.set_value(c.ssp);
		double r = 0;
		ASSERT_EQ(1, t.get_framereadouttime(cmd, r));
		EXPECT_EQ(c.column + 1, r) << c.mode << c.ssp;
	}
	// (width / binning x pixel time + line overhead) x lines + frame overhead.
	timinginfo_FFT t(0);
	// The second subscript follows the binning: 1 here for "SPX" 2, 0 in the unbinned cases above.
	t.pixeltime[0][1] = 1e-6;
	t.lineoverhead[0][1] = 1e-5;
	t.frameoverhead[0][1] = 0.5;
	cmd.SSP.set_value('S');
	cmd.sensorkind = 14; // binning from "SPX"
	cmd.SPX.set_value(2);
	double r = 0;
	ASSERT_EQ(1, t.get_framereadouttime(cmd, r));
	// Binning by 2 halves both directions, 100 x 20 to 50 x 10: 10 lines of 60 us plus 0.5 s make
	// 0.5006 s.
	EXPECT_NEAR((50 * 1e-6 + 1e-5) * 10 + 0.5, r, 1e-12);
}

TEST(timinginfo_constant, tavo2nr_whole_lines_from_the_shortest_exposure)
{
	timinginfo_TAVO2NR t;
	t.pixeltime[0][0] = 1e-6; // 100 pixels: 100 us per line
	TAVO_COMMAND cmd;
	setup_command(cmd);
	struct nr_case
	{
		// Requests below 0.02 s are raised to it. 0.03005 s would be 300.5 lines of 100 us and
		// goes up to 301, or 0.0301 s.
		double aet, expected;
	} cases[] = {{0.01, 0.02}, {0.0, 0.02}, {0.03005, 0.0301}, {0.5, 0.5}};
	for (const nr_case &c : cases) {
		cmd.AET.set_value(c.aet);
		double e = 0;
		ASSERT_EQ(1, t.get_exposuretime(cmd, e));
		EXPECT_NEAR(c.expected, e, 1e-12) << c.aet;
	}
}

TEST(timinginfo_constant, k1946_coefficients_and_shutter)
{
	timinginfo_K1946 t;
	for (int i = 0; i < 20; ++i)
		t.coeffs[i] = {1e-3 * (i + 1), 0.1 * i};
	TAVO_COMMAND cmd;
	setup_command(cmd);
	// With 'S' the index is 4 x log2(binning) plus 0 to 3 for F, H, Q, E: "Q" at 4 gives 8 + 2 =
	// 10. With 'H' it is 16 + log2(binning) and "SHA" does not count.
	struct coeff_case
	{
		char ssp;
		const char *sha;
		int vbin;
		int index;
	} cases[] = {
		{'S', "F", 1, 0}, {'S', "H", 1, 1}, {'S', "Q", 4, 10}, {'S', "E", 8, 15}, {'H', "Q", 2, 17}, {'H', "", 8, 19},
	};
	for (const coeff_case &c : cases) {
		cmd.SSP.set_value(c.ssp);
		cmd.SHA.set_text(c.sha);
		cmd.sensorkind = 29; // vertical binning from "SVB"
		cmd.SVB.set_value(c.vbin);
		// Comparing addresses checks the chosen entry itself, not just equal values.
		EXPECT_EQ(&t.coeffs[c.index], &t.get_coeff(cmd)) << c.ssp << c.sha << c.vbin;
	}
	double plain = 0, shutter = 0;
	cmd.ASH.support("AN");
	cmd.ASH.set_value('N');
	ASSERT_EQ(1, t.get_framereadouttime(cmd, plain));
	// The command still holds the last case, 'H' with binning 8, hence entry 19. The line count
	// stays at the full 20 rows despite that binning.
	EXPECT_NEAR(20 * t.coeffs[19].perline + t.coeffs[19].constant, plain, 1e-12);
	cmd.ASH.set_value('A');
	ASSERT_EQ(1, t.get_framereadouttime(cmd, shutter));
	EXPECT_NEAR(0.025, shutter - plain, 1e-12);
}

TEST(timinginfo_constant, freerun_without_exposure_has_none)
{
	timinginfo_freerun t;
	TAVO_COMMAND cmd;
	// Nonzero starting values make the reset of e to 0 on failure visible.
	double e = 1, min = 1, max = 1, step = 1;
	EXPECT_EQ(0, t.get_exposuretime(cmd, e));
	EXPECT_EQ(0, t.get_exposuretime_range(cmd, min, max, step));
	EXPECT_EQ(0, e);
	t.exposure = 0.0321;
	t.framereadout = 1.0 / 30;
	ASSERT_EQ(1, t.get_exposuretime(cmd, e));
	EXPECT_EQ(0.0321, e);
	ASSERT_EQ(1, t.get_exposuretime_range(cmd, min, max, step));
	EXPECT_EQ(0.0321, min);
	EXPECT_EQ(0.0321, max);
	EXPECT_EQ(0, step);
	// Setting the exposure and frame readout does not make a cyclic trigger period available.
	EXPECT_EQ(0, t.get_cyclictriggerperiod(cmd, e));
}

TEST(timinginfo_constant, standardtdi_blanking_by_mode)
{
	timinginfo_standardtdi t;
	t.blankinglines = 3;
	TAVO_COMMAND cmd;
	setup_command(cmd);
	// Minimum and last argument are both 100, so the 100-clock line expected under 'N' does not
	// show which one is used.
	cmd.HLN.support_range(100, 1000, 1, 100);
	cmd.HLN.set_value(250);
	cmd.FBL.set_value(2);
	cmd.AMD.set_value('T');
	double b = 1, e = 0;
	ASSERT_EQ(1, t.get_blankingtime(cmd, b));
	EXPECT_EQ(0, b);
	ASSERT_EQ(1, t.get_exposuretime(cmd, e));
	// Under 'T' the line lasts the set 250 clocks, and "FBL" does not multiply the exposure: 250
	// us x 20 rows = 5 ms.
	EXPECT_NEAR(250e-6 * 20, e, 1e-12);
	cmd.AMD.set_value('N');
	ASSERT_EQ(1, t.get_blankingtime(cmd, b));
	EXPECT_NEAR(3e-4, b, 1e-12);
	ASSERT_EQ(1, t.get_exposuretime(cmd, e));
	// Under 'N' the set 250 is ignored and "FBL" counts: 2 x 100 us x 20 rows = 4 ms.
	EXPECT_NEAR(2 * 100e-6 * 20, e, 1e-12);
}

TEST(timinginfo_constant, line_and_test_models)
{
	TAVO_COMMAND cmd;
	setup_command(cmd, 15e6);
	cmd.HLN.set_value(1440);
	cmd.lines_per_frame = 100;
	timinginfo_V91611demo line;
	double t = 0;
	ASSERT_EQ(1, line.get_linereadouttime(cmd, t));
	// The expected line is 1500 clocks, not the "HLN" value of 1440: 100 us at 15 MHz.
	EXPECT_NEAR(1500 / 15e6, t, 1e-15);
	ASSERT_EQ(1, line.get_framereadouttime(cmd, t));
	// The frame length comes from lines_per_frame, 100 lines or 10 ms, not from the sensor height
	// of 20.
	EXPECT_NEAR(100 * 1500 / 15e6, t, 1e-12);

	timinginfo_fake fake(0.01, 0.01, 0);
	double min = 0, max = 0, step = 1;
	ASSERT_EQ(1, fake.get_exposuretime_range(cmd, min, max, step));
	EXPECT_EQ(0.01, min);
	EXPECT_EQ(0.01, max);
	EXPECT_EQ(0, step);
	ASSERT_EQ(1, fake.get_defaultexposuretime(cmd, t));
	EXPECT_EQ(0.01, t);
}

} // namespace
