// Feature accessors of the GenICam view: integers truncated on their way to
// the camera, values rounded to their multiplier/divisor steps, exposure
// units, line timing, binning masks and the binning write's roll-back, and
// the test pattern kinds with their inverter.
#include <gtest/gtest.h>

#include <string.h>

#include "giccamera.h"

using namespace gictest;

TEST(GenicamAccessors, IntegerFeaturesTakeTheValueTruncatedTowardZero)
{
	// The rows separate truncation from the alternatives: rounding would turn 12.9 into 13 and
	// 99.99 into 100, and rounding down would turn -0.5 into -1.
	const struct {
		double value;
		const char *written;
	} rows[] = { { 12.9, "12" }, { -0.5, "0" }, { 99.99, "99" }, { 0, "0" } };
	for (const auto &r : rows) {
		camera c("integer BackgroundSubtractionOffset value=5 min=0 max=100 inc=1", false);
		EXPECT_EQ(c.view.set_subtractoffset(r.value), 1) << r.value;
		EXPECT_EQ(c.sim().value_text("BackgroundSubtractionOffset"), r.written) << r.value;
	}
}

TEST(GenicamAccessors, GainAndTemperatureRoundToTheirSteps)
{
	// The step is mult / div, and halves go away from zero: 7.25 / 0.5 is 14.5, taken as 15 steps
	// or 7.5, and -7.25 gives -7.5. With 2 / 1, a 3 is 1.5 steps and reads as 4. The row with
	// 35.25 lies above Gain's maximum of 8, so reading is expected not to clamp to the range.
	const struct {
		double camera;
		int mult, div;
		double read;
	} rows[] = {
		{ 7.3, 1, 2, 7.5 },   { -7.25, 1, 2, -7.5 }, { 7.25, 1, 2, 7.5 },
		{ 7.2, 1, 2, 7.0 },   { 35.25, 1, 10, 35.3 }, { 3, 2, 1, 4 },
	};
	for (const auto &r : rows) {
		camera c("float Gain value=0 min=-8 max=8\nfloat DeviceTemperature access=3 value=0 min=-20 max=80",
			 false);
		// Each feature has a multiplier and divisor of its own, found by its name plus "Mult" and
		// "Div", so both pairs are set.
		for (const char *f : { "Gain", "DeviceTemperature" }) {
			const std::string prefix = f;
			c.sim().set_value_text(f, std::to_string(r.camera));
			c.sim().set_value_text(prefix + "Mult", std::to_string(r.mult));
			c.sim().set_value_text(prefix + "Div", std::to_string(r.div));
		}
		double g = 0, t = 0;
		ASSERT_EQ(c.view.get_contrastgain(g), 1);
		ASSERT_EQ(c.view.get_sensortemperature(t), 1);
		EXPECT_NEAR(g, r.read, 1e-6) << r.camera;
		EXPECT_NEAR(t, r.read, 1e-6) << r.camera;
	}
}

TEST(GenicamAccessors, ExposureInMicrosecondsOnlyWhenTheUnitSaysUs)
{
	// Only the exact text "us" scales, by 1e-6: 5400 becomes 0.0054 s. "ms" and the upper-case
	// "US" are passed through unscaled, in both directions.
	const struct {
		const char *unit;
		double camera, seconds;
	} rows[] = { { "us", 5400, 0.0054 }, { "ms", 0.25, 0.25 }, { "", 0.002, 0.002 }, { "US", 3, 3 } };
	for (const auto &r : rows) {
		camera c("float ExposureTime value=100 min=0 max=100000 unit=" + std::string(r.unit), false);
		c.sim().set_value_text("ExposureTime", std::to_string(r.camera));
		double s = 0;
		ASSERT_EQ(c.view.get_exposuretime(s), 1);
		EXPECT_NEAR(s, r.seconds, r.seconds * 1e-6) << r.unit;
		ASSERT_EQ(c.view.set_exposuretime(r.seconds), 1);
		EXPECT_NEAR(std::stod(c.sim().value_text("ExposureTime")), r.camera, r.camera * 1e-5) << r.unit;
	}
}

TEST(GenicamAccessors, LineIntervalAndRateThroughMultiplierAndDivisor)
{
	camera c("", false);
	double s = 0, hz = 0;
	ASSERT_EQ(c.view.get_internallineinterval(s), 1);
	// The camera's 1000 counts of 1e-7 s make 1e-4 s, and the rate is the reciprocal, 10000 Hz.
	EXPECT_DOUBLE_EQ(s, 1000 * 1e-7);
	ASSERT_EQ(c.view.get_internallinerate(hz), 1);
	EXPECT_NEAR(hz, 10000, 1e-6);
	// Written as Div x s / Mult truncated.
	ASSERT_EQ(c.view.set_internallineinterval(2.34567e-4), 1);
	// 2.34567e-4 s is 2345.67 counts of 1e-7 s; rounding would have written 2346.
	EXPECT_EQ(c.sim().value_text("AcquisitionLineInterval"), "2345");
	double min = 0, max = 0, step = 0;
	ASSERT_EQ(c.view.get_support_internallineinterval(min, max, step), 1);
	EXPECT_DOUBLE_EQ(min, 100 * 1e-7);
	EXPECT_DOUBLE_EQ(max, 100000 * 1e-7);
	EXPECT_DOUBLE_EQ(step, 1e-7);
	ASSERT_EQ(c.view.get_support_internallinerate(min, max, step), 1);
	// The limits change places for the rate: the longest interval, 0.01 s, gives the minimum of
	// 100 Hz, and the shortest, 1e-5 s, gives the maximum of 100000 Hz.
	EXPECT_NEAR(min, 100, 1e-9);
	EXPECT_NEAR(max, 100000, 1e-6);
}

TEST(GenicamAccessors, BinningMasksFromTheRanges)
{
	// Bits 0, 1 and 2 stand for binning 1, 2 and 4, each set when the range reaches that value
	// from min in steps of inc. From 1 by 3 come 1 and 4, so 0x5; from -7 by 3 come -7, -4, -1 and
	// 2, so 0x2. An increment of 0 counts as 1, a range holding only 3 gives no bit, and the last
	// row's limits do not fit in 32 bits.
	const struct {
		const char *horz;
		unsigned mask;
	} rows[] = {
		{ "min=1 max=4 inc=1", 0x7 },	 { "min=1 max=4 inc=3", 0x5 }, { "min=1 max=2 inc=1", 0x3 },
		{ "min=1 max=4 inc=0", 0x7 },	 { "min=2 max=8 inc=2", 0x6 }, { "min=-7 max=4 inc=3", 0x2 },
		{ "min=1 max=1 inc=1", 0x1 },	 { "min=3 max=3 inc=1", 0x0 },
		{ "min=-1000000000000 max=1000000000000 inc=1", 0x7 },
	};
	for (const auto &r : rows) {
		camera c(std::string("integer BinningHorizontal value=1 ") + r.horz, false);
		// 99 is no expected mask, so an output left unwritten fails the checks below.
		unsigned h = 99, v = 99;
		ASSERT_EQ(c.view.get_support_binning(h, v), 1) << r.horz;
		EXPECT_EQ(h, r.mask) << r.horz;
		// The vertical axis is not changed by the rows, so its mask has to stay the same whatever
		// the horizontal range is.
		EXPECT_EQ(v, 0x3u);
	}
}

// Sizes, offsets and binning of up to 2^20 are believed; a value past it
// makes the whole geometry (or binning) unreadable.
TEST(GenicamAccessors, GeometryIsTakenUpTo2To20)
{
	const char *const features[] = { "Width", "Height", "OffsetX", "OffsetY", "BinningHorizontal", "BinningVertical" };
	for (const char *f : features) {
		for (const int64_t value : { (int64_t)0x100000, (int64_t)0x100001 }) {
			const bool taken = value == 0x100000;
			// The feature's own maximum of 2000000 lies above both values, so a refusal comes from
			// the 2^20 limit and not from the range.
			camera c(std::string("integer ") + f + " value=" + std::to_string(value) + " min=0 max=2000000 inc=1", false);
			unsigned x = 0, w = 0, y = 0, h = 0, bh = 0, bv = 0;
			const bool binning = strncmp(f, "Binning", 7) == 0;
			if (binning) {
				ASSERT_EQ(taken ? 1 : 0, c.view.get_binning(bh, bv)) << f << " " << value;
				if (taken) {
					// "Binning" has seven letters, so f[7] is the H or V that tells the axis.
					EXPECT_EQ(0x100000u, f[7] == 'H' ? bh : bv) << f;
				}
			} else {
				ASSERT_EQ(taken ? 1 : 0, c.view.get_imagesize(x, w, y, h)) << f << " " << value;
				if (taken) {
					// Width and Height differ in their first letter; the offsets differ at f[6],
					// the X or Y after "Offset".
					EXPECT_EQ(0x100000u, f[0] == 'W' ? w : f[0] == 'H' ? h : f[6] == 'X' ? x : y) << f;
				}
			}
		}
	}
}

TEST(GenicamAccessors, BinningWriteRollsBackTheAxisThatTook)
{
	camera c("integer BinningHorizontal value=1 min=1 max=4 inc=1\n"
		 "integer BinningVertical value=1 min=1 max=4 inc=1",
		 false);
	// Only the vertical write is refused, so the horizontal one has already taken when the call
	// fails.
	c.sim().refuse("BinningVertical", GICOP_SET, (int32_t)0x80000004);
	EXPECT_EQ(c.view.set_binning(2, 2), 0);
	EXPECT_EQ(c.sim().value_text("BinningHorizontal"), "1");
	// The final value of 1 would also hold if the horizontal axis had never been written; the two
	// counts show that 2 was sent and then taken back.
	EXPECT_EQ(c.sim().count("set BinningHorizontal 2"), 1);
	EXPECT_EQ(c.sim().count("set BinningHorizontal 1"), 1);
	// An axis already at its value is not written.
	camera same("integer BinningHorizontal value=2 min=1 max=4 inc=1", false);
	// Clears what the setup has logged, so the count below covers set_binning alone.
	same.sim().clear_traffic();
	EXPECT_EQ(same.view.set_binning(2, 1), 1);
	EXPECT_EQ(same.sim().count("set "), 0);
}

TEST(GenicamAccessors, TestPatternKindsAndOutputIntensity)
{
	// An inverted pattern is the plain kind plus one: GreyFlat is 2 and inverted 3. "Off" reads as
	// kind 4 or 5, the same number as the horizontal ramp, so the kind alone does not tell whether
	// a pattern is on; the intensity does, being 1 for "Off" and 2 for the others.
	const struct {
		const char *pattern, *inverter;
		int kind, intensity;
	} rows[] = {
		{ "Off", "Normal", 4, 1 },		     { "Off", "Invert", 5, 1 },
		{ "GreyFlat", "Normal", 2, 2 },		     { "GreyFlat", "Invert", 3, 2 },
		{ "GreyHorizontalRamp", "Normal", 4, 2 },    { "GreyVerticalRampMoving", "Invert", 7, 2 },
		{ "GreyDiagonalMoving", "Normal", 10, 2 },
	};
	for (const auto &r : rows) {
		camera c("", false);
		c.sim().set_value_text("TestPattern", r.pattern);
		c.sim().set_value_text("TestPatternInverter", r.inverter);
		int kind = 0, intensity = 0;
		ASSERT_EQ(c.view.get_testpatternkind(kind), 1) << r.pattern;
		ASSERT_EQ(c.view.get_outputintensity(intensity), 1) << r.pattern;
		EXPECT_EQ(kind, r.kind) << r.pattern << " " << r.inverter;
		EXPECT_EQ(intensity, r.intensity) << r.pattern;
	}
	camera c("", false);
	array_long kinds;
	ASSERT_EQ(c.view.get_support_testpatternkind(kinds), 1);
	// The kinds come in plain and inverted pairs, and 8 and 9 are not offered.
	EXPECT_EQ(std::vector<int>(kinds.values(), kinds.values() + kinds.count()),
		  (std::vector<int>{ 2, 3, 4, 5, 6, 7, 10, 11 }));
}

// The inverter is set whenever the camera lets it be written; a read-only
// one is left alone and the plain pattern stays.
TEST(GenicamAccessors, InvertedPatternsSetAWritableInverter)
{
	const struct {
		int access;
		const char *inverter;
	} rows[] = { { 2, "Invert" }, { 4, "Invert" }, { 3, "Normal" } };
	for (const auto &r : rows) {
		camera c;
		ASSERT_GE(c.opened, 0);
		c.sim().set_access("TestPatternInverter", r.access);
		// The output intensity has to be 2 and the properties updated before the kind becomes
		// effective; until then set_testpatternkind sends nothing.
		ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_OUTPUTINTENSITY, 2), 1);
		c.view.update_properties();
		// Without this check an ineffective kind would still return 1 below, and the fault would
		// show only as a wrong pattern text.
		ASSERT_TRUE(c.view.attribute(ZELO_IDPROP_TESTPATTERNKIND) & ZPROP_ATTR_EFFECTIVE);
		// Kind 7 is the inverted moving vertical ramp. The call succeeds even with a read-only
		// inverter, so a result of 1 does not promise that the pattern is inverted.
		EXPECT_EQ(c.view.set_testpatternkind(7), 1) << r.access;
		EXPECT_EQ(c.sim().value_text("TestPattern"), "GreyVerticalRampMoving") << r.access;
		EXPECT_EQ(c.sim().value_text("TestPatternInverter"), r.inverter) << r.access;
	}
	// A refused inverter puts the pattern back.
	camera c;
	c.view.setvalue(ZELO_IDPROP_OUTPUTINTENSITY, 2);
	c.view.update_properties();
	c.sim().set_value_text("TestPattern", "GreyFlat");
	c.sim().refuse("TestPatternInverter", GICOP_SET, (int32_t)0x80000004);
	// Kind 11 needs a new pattern as well as the inverter, so the earlier "GreyFlat" has to be
	// restored once the inverter fails.
	EXPECT_EQ(c.view.set_testpatternkind(11), 0);
	EXPECT_EQ(c.sim().value_text("TestPattern"), "GreyFlat");
	// While the kind is not effective nothing is sent.
	camera off;
	off.sim().clear_traffic();
	// The call still returns 1, so the empty traffic is the only sign that nothing was written.
	EXPECT_EQ(off.view.set_testpatternkind(3), 1);
	EXPECT_EQ(off.sim().count("set "), 0);
}
