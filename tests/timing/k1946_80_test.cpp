/*
 * The K1946-80 readout sequence: frame times of the full frame and of a
 * sub-array at both speeds, the tail of the frame, vertical lines and the
 * "AET"/"SHT" pair of an exposure, and regions beyond the sensor.
 */
#include <math.h>

#include <gtest/gtest.h>

#include "TAVOCMD.h"
#include "k1946_80.h"
#include "timinginfo_K1946_80.h"

namespace {

// A command set in a known state for each test: gtest builds a new fixture and runs SetUp before
// every test, so the speeds, regions and variants one test sets do not carry over to the next.
struct k1946_80 : ::testing::Test
{
	TAVO_COMMAND cmd;

	void SetUp() override
	{
		cmd.SSP.set_value('H');
		cmd.SMD.set_value('N');
		cmd.k1946_80_readout_variant = 1;
	}

	// Also switches the scan mode to 'E', because the readout sequence ignores the sub-array in
	// 'N'. A test that needs the full frame again has to set 'N' back.
	void region(int32_t x, int32_t y, int32_t w, int32_t h, int32_t b)
	{
		cmd.SMD.set_value('E');
		cmd.SAR.set_value(x, y, w, h, b);
	}

	// Counts the slots of one kind by walking to the end mark, so the timing must have been filled
	// first.
	int64_t count(const readouttiming &rt, int64_t kind)
	{
		int64_t n = 0;
		for (const readoutslot *s = rt.get_readout_timeinfo(); s->kind != READOUTSLOT_END; ++s)
			n += s->kind == kind;
		return n;
	}
};

TEST_F(k1946_80, full_frame_at_both_speeds)
{
	readouttiming rt;
	rt.fill(cmd);
	EXPECT_EQ(509, rt.total_slots());
	EXPECT_EQ(494, count(rt, READOUTSLOT_IMAGE));
	// Ticks are 100 ns: 364997 of them make the 0.0364997 s expected below.
	EXPECT_EQ(364997, rt.total_ticks());
	EXPECT_NEAR(0.0364997, k1946_80_getframetime(cmd), 1e-12);
	EXPECT_EQ(k1946_80_getframetime(cmd), k1946_80_get_defaultexposuretime(cmd));

	struct speed_case
	{
		char ssp;
		int32_t variant;
		// Variants 1 and 3 give the same slow frame and variant 2 a shorter one, while at the fast
		// speed variant 2 matches variant 1.
		double frame;
	} cases[] = {{'S', 1, 1.0410981}, {'S', 3, 1.0410981}, {'S', 2, 0.2633445}, {'H', 2, 0.0364997}};
	for (const speed_case &c : cases) {
		cmd.SSP.set_value(c.ssp);
		cmd.k1946_80_readout_variant = c.variant;
		EXPECT_NEAR(c.frame, k1946_80_getframetime(cmd), 1e-10) << c.ssp << c.variant;
	}
}

TEST_F(k1946_80, sub_array_region)
{
	region(0, 100, 640, 200, 2);
	readouttiming rt;
	rt.fill(cmd);
	// 200 lines at binning 2 are read as 100 image slots.
	EXPECT_EQ(100, count(rt, READOUTSLOT_IMAGE));
	EXPECT_EQ(14 + 28, count(rt, READOUTSLOT_DUMP));
	EXPECT_EQ(12 + 86 + 100 + 166 + 2, count(rt, READOUTSLOT_SHIFT));
	EXPECT_EQ(110149, rt.total_ticks());
	EXPECT_NEAR(166.9e-6, rt.tail(17), 1e-12);
	EXPECT_NEAR(1.3e-6, rt.tail(1), 1e-12);

	// Another scan mode ignores the region for the sequence, not for the line time.
	cmd.SMD.set_value('N');
	EXPECT_NEAR(0.0364997, k1946_80_getframetime(cmd), 1e-12);
	cmd.SSP.set_value('S');
	// Width 640 at binning 2 leaves 320 pixels. At the slow speed each takes 3.2 us and the other
	// 437 ticks stay at 0.1 us: 43.7 us + 1024 us = 1067.7 us.
	EXPECT_NEAR((757 - 320) * 1e-7 + 320 * 3.2e-6, k1946_80_time_readoutline(cmd), 1e-15);
	EXPECT_NEAR((757 - 320) * 1e-7 + 320 * 3.2e-6 + 1.2e-6, k1946_80_exposure_step(cmd), 1e-15);
}

TEST_F(k1946_80, exposure_from_frames_and_slots)
{
	double T = k1946_80_getframetime(cmd);
	cmd.AET_long.set_value(3);
	EXPECT_NEAR(3 * T, k1946_80_getexposure(cmd), 1e-12);
	cmd.SHT.set_value(1);
	// A nonzero SHT replaces one of the AET frames by the tail of the sequence: AET 3 with SHT 1
	// is two frames plus the last slot's 1.3 us.
	EXPECT_NEAR(2 * T + 1.3e-6, k1946_80_getexposure(cmd), 1e-12);

	double min = 0, max = 0, step = 0;
	ASSERT_TRUE(k1946_80_getexposure_range(cmd, min, max, step));
	EXPECT_NEAR(1.3e-6, min, 1e-15);
	EXPECT_NEAR(T * 32000, max, 1e-9);
	EXPECT_NEAR(7.37e-5, step, 1e-15);
}

TEST_F(k1946_80, vertical_lines_and_exposure)
{
	double T = k1946_80_getframetime(cmd);
	struct vline_case
	{
		// A frame counts as 497 vertical lines, so 498 is one frame and one line.
		int64_t v;
		double e;
	} cases[] = {{0, 0}, {497, T}, {498, T + 1.3e-6}, {994, 2 * T}};
	for (const vline_case &c : cases) {
		double e = -1;
		ASSERT_TRUE(k1946_80_vline_to_exposure(cmd, c.v, e));
		EXPECT_NEAR(c.e, e, 1e-12) << c.v;
	}

	for (int n : {0, 1, 2, 7, 14, 28, 29, 100}) {
		struct near_case
		{
			double above;
			int64_t lines;
		} near[] = {{0, 0}, {3e-6, 0}, {7.9e-6, 0}, {8.1e-6, 17}, {9.9e-5, 17}, {1.01e-4, 24}};
		for (const near_case &c : near) {
			int64_t v = -1;
			ASSERT_TRUE(k1946_80_exposure_to_vline(cmd, n * T + c.above, v));
			EXPECT_EQ(497 * n + c.lines, v) << n << " frames + " << c.above;
		}
	}

	// What is added to the whole frames is 0, 17 or no multiple of 7; past
	// the tail of the lines above the region it is at most 496.
	readouttiming rt;
	rt.fill(cmd);
	double tB = rt.tail(480 + 17);
	for (int i = 0; i < 2000; ++i) {
		// Sweeps the part beyond three whole frames over one frame in 2000 steps.
		double rem = T * i / 2000;
		int64_t v = 0;
		k1946_80_exposure_to_vline(cmd, 3 * T + rem, v);
		int64_t lines = v - 3 * 497;
		if (lines == 0 || lines == 17)
			continue;
		EXPECT_NE(0, lines % 7) << rem;
		if (rem > tB) {
			EXPECT_LE(lines, 496) << rem;
		}
	}
}

TEST_F(k1946_80, aet_and_sht_of_an_exposure)
{
	double T = k1946_80_getframetime(cmd);
	for (int n = 1; n <= 30; ++n) {
		int32_t aet = -1, sht = -1;
		k1946_80_exposure_to_aetsht(cmd, n * T, aet, sht);
		EXPECT_EQ(n, aet) << n;
		EXPECT_EQ(0, sht) << n;
		k1946_80_exposure_to_aetsht(cmd, n * T + 2e-6, aet, sht);
		// 2 us outlasts the single slot's 1.3 us, so SHT goes up to 2, and AET counts the started
		// frame as well.
		EXPECT_EQ(n + 1, aet) << n;
		EXPECT_EQ(2, sht) << n;
	}
	for (int i = 0; i <= 3000; ++i) {
		int32_t aet = 0, sht = 0;
		// Covers 0 to 5 frames; even below one frame, where i is under 600, AET must not drop to
		// 0.
		k1946_80_exposure_to_aetsht(cmd, T * i / 600, aet, sht);
		EXPECT_GE(aet, 1) << i;
		EXPECT_GE(sht, 0);
		EXPECT_LE(sht, 510);
	}
	int32_t aet = 0, sht = 0;
	k1946_80_exposure_to_aetsht(cmd, -1, aet, sht);
	EXPECT_EQ(1, aet);
	EXPECT_EQ(0, sht);
}

TEST_F(k1946_80, seven_line_rule)
{
	// The last seven slots of this region end on shifts: seven slots become eight.
	region(0, 100, 640, 200, 2);
	readouttiming_K1946_80 rt;
	rt.fill(cmd);
	int64_t base = 0, seven = 0;
	// The qualified call gets the count of the base class, without the rule the subclass adds.
	rt.readouttiming::exposure_to_sht(81.45e-6, base);
	rt.exposure_to_sht(81.45e-6, seven);
	EXPECT_EQ(7, base);
	EXPECT_EQ(8, seven);
	rt.exposure_to_sht(0, seven);
	EXPECT_EQ(0, seven);
}

TEST_F(k1946_80, regions_beyond_the_sensor_stay_inside_the_storage)
{
	struct region_case
	{
		// Includes zero and negative binning, a start just past the last line, and a y + h that
		// does not fit in 32 bits.
		int32_t x, y, w, h, b;
	} cases[] = {
		{10, 400, 700, 300, 1}, {0, 0, 656, 494, 1}, {0, 494, 656, 494, 1}, {-5, -5, 2000, 2000, 0},
		{0, 0, 656, 494, -3}, {0, 2147483647, 656, 2147483647, 2147483647},
	};
	for (const region_case &c : cases) {
		region(c.x, c.y, c.w, c.h, c.b);
		readouttiming rt;
		rt.fill(cmd);
		// One entry has to stay free for the end mark, which is what stops a walk over the slots.
		EXPECT_LE(rt.total_slots(), readouttiming::STORAGE_SLOTS - 1);
		for (char ssp : {'H', 'S'}) {
			cmd.SSP.set_value(ssp);
			double T = k1946_80_getframetime(cmd);
			EXPECT_TRUE(isfinite(T) && T > 0);
			int32_t aet = 0, sht = 0;
			k1946_80_exposure_to_aetsht(cmd, 2.5 * T, aet, sht);
			EXPECT_EQ(3, aet);
			int64_t v = 0;
			k1946_80_exposure_to_vline(cmd, 2.5 * T, v);
			double min = 0, max = 0, step = 0;
			k1946_80_getexposure_range(cmd, min, max, step);
			EXPECT_TRUE(isfinite(step) && step > 0);
		}
	}
	// A region running off the bottom is the region that fits.
	region(10, 400, 700, 300, 1);
	double off = k1946_80_getframetime(cmd);
	// What fits of the 656 x 494 sensor: 656 - 10 = 646 columns and 494 - 400 = 94 lines.
	region(10, 400, 646, 94, 1);
	EXPECT_EQ(off, k1946_80_getframetime(cmd));
}

TEST_F(k1946_80, timing_object_steps_in_vertical_lines)
{
	timinginfo_K1946_80 t;
	double T = k1946_80_getframetime(cmd);
	double e = T;
	ASSERT_EQ(0, t.query_exposuretime(cmd, e, 1));
	EXPECT_NEAR(T + 1.3e-6, e, 1e-12);
	e = T;
	ASSERT_EQ(0, t.query_exposuretime(cmd, e, 0));
	EXPECT_NEAR(T, e, 1e-12);
	e = 0;
	// Nothing is shorter than 0, so stepping down from it is refused with 4, as NaN is.
	EXPECT_EQ(4, t.query_exposuretime(cmd, e, -1));
	e = NAN;
	EXPECT_EQ(4, t.query_exposuretime(cmd, e, 0));
	double r = 0;
	ASSERT_EQ(1, t.get_framereadouttime(cmd, r));
	EXPECT_EQ(T, r);
}

} // namespace
