// The scaled-integer value model of the register map: the raw words that
// writes put into the camera, the values reads and ranges give back, and
// the cached defaults of integer arrays.
#include <math.h>

#include <functional>

#include "iidc2camera.h"

namespace {

using iidc2test::camera;

std::string gain(const char *scale, const char *range, const char *extra = "")
{
	return std::string("register GAIN\nscale ") + scale + "\nrange " + range + "\n" + extra;
}

TEST(Iidc2Value, WritesPutTheCameraGridAndReadsComeBack)
{
	struct row {
		const char *scale;
		const char *range;
		double written;
		// Raw word written, -1 for no write.
		int64_t raw;
		double readback;
	} rows[] = {
		// Fraction flag: rounded up onto the grid, clamped to the range.
		{ "1 10", "0 100", 0.3, 3, 0.3 },
		{ "1 10", "0 100", 50, 100, 10 },
		{ "1 10", "0 100", -5, 0, 0 },
		{ "1 1000", "0 100000", 0.001, 1, 0.001 },
		{ "5 2", "0 100", 5, 2, 5 },
		// Scale 1: truncated, not clamped.
		{ "1 1", "0 100", 2.9, 2, 2 },
		{ "1 1", "-100 100", -2.9, (uint32_t)-2, -2 },
		// Numerator = denominator: the scale is the numerator, and a
		// written value reads back as written.
		{ "10 10", "0 100", 50, 5, 50 },
		{ "10 10", "0 100", 1000, 100, 1000 },
		{ "10 10", "0 100", 57, 5, 50 },
		// Past 32 bits the raw word saturates.
		{ "1 1", "-2147483648 2147483647", 1e12, 0x7FFFFFFF, 2147483647 },
		{ "1 1", "-2147483648 2147483647", -1e12, 0x80000000, -2147483648.0 },
		{ "0 0", "0 100", 7.5, 7, 7 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(std::string(r.scale) + " " + std::to_string(r.written));
		camera c(gain(r.scale, r.range));
		myIIDC2 &m = c.build();
		EXPECT_TRUE(m.setgain(r.written));
		char expected[64];
		snprintf(expected, sizeof(expected), "GAIN+28 =0x%X", (uint32_t)r.raw);
		EXPECT_EQ(c.writes(), std::vector<std::string>{ expected });
		double v = NAN;
		EXPECT_TRUE(m.getgain(v));
		EXPECT_DOUBLE_EQ(v, r.readback);
	}
}

TEST(Iidc2Value, ScaleAndFractionFlagFromTheRatio)
{
	struct row {
		const char *scale;
		double expected;
		uint32_t fraction;
	} rows[] = {
		{ "10 10", 10, 0 }, { "1 1000", 0.001, 1 }, { "1 1", 1, 0 }, { "0 7", 1, 0 }, { "7 0", 1, 0 }, { "3 4", 0.75, 1 },
	};
	for (const row &r : rows) {
		camera c(gain(r.scale, "0 100"));
		c.build();
		const iidc2reg_int32 *g = c.reg<iidc2reg_int32>(IIDC2ID_GAIN);
		EXPECT_DOUBLE_EQ(g->scale, r.expected) << r.scale;
		EXPECT_EQ(g->fraction, r.fraction) << r.scale;
	}
}

TEST(Iidc2Value, RangesComeFromTheCachedBlock)
{
	camera c(gain("10 10", "0 100", "value 30\ndefault 20\n"));
	myIIDC2 &m = c.build();
	double min, max, step, def;
	ASSERT_TRUE(m.getsupportgain(min, max, step, def));
	EXPECT_EQ(min, 0);
	EXPECT_EQ(max, 1000);
	EXPECT_EQ(step, 10);
	EXPECT_EQ(def, 200);
	// The range's maximum is a value the camera takes.
	EXPECT_TRUE(m.setgain(max));
	EXPECT_EQ(c.writes().back(), "GAIN+28 =0x64");
	// No transfer for the cached range itself.
	c.sim().clear_log();
	EXPECT_TRUE(m.iidc2_getsupportrange(c.reg<iidc2reg_int32>(IIDC2ID_GAIN), min, max, step, def));
	EXPECT_TRUE(c.log().empty());

	// Without the control default the default is the minimum; a camera
	// giving max below min gets them exchanged.
	camera d(gain("-1 1", "0 100", "value 30\n"));
	myIIDC2 &n = d.build();
	ASSERT_TRUE(n.getsupportgain(min, max, step, def));
	EXPECT_EQ(min, -100);
	EXPECT_EQ(max, 0);
	EXPECT_EQ(def, -100);
}

TEST(Iidc2Value, ArrayDefaultsPastTheCachedOnesAreTheMinimum)
{
	// 200 elements: the defaults of the first 128 are cached at bring-up.
	std::string elements = "elements";
	for (int i = 0; i < 200; i++)
		elements += " " + std::to_string(10 + i);
	// A control default: the bring-up caches the elements as defaults.
	camera c("register ARRAY OF EXPOSURE TIME\ncount 200\nscale 1 10\nrange 5 1000\ndefault 0\n" + elements + "\n");
	myIIDC2 &m = c.build();
	double min, max, step, def;
	ASSERT_TRUE(m.getsupportarrayofexpousretime(min, max, step, def, 127));
	EXPECT_DOUBLE_EQ(def, 13.7);
	ASSERT_TRUE(m.getsupportarrayofexpousretime(min, max, step, def, 150));
	EXPECT_DOUBLE_EQ(def, 0.5);
	ASSERT_TRUE(m.getsupportarrayofexpousretime(min, max, step, def, 0xFFFFFFFF));
	EXPECT_DOUBLE_EQ(def, 0.5);
	// Elements are read and written by index past the cached ones too.
	double v = 0;
	EXPECT_TRUE(m.getarrayofexposuretime(v, 199));
	EXPECT_DOUBLE_EQ(v, 20.9);
	EXPECT_TRUE(m.setarrayofexposuretime(3.3, 150, 0));
	EXPECT_EQ(c.writes().back(), "ARRAY OF EXPOSURE TIME+" + std::to_string(16 + 16 + 4 * 150) + " =0x21");
}

// An element index past what the camera's array descriptor counts is
// refused before any register is addressed: the registers behind an
// array belong to the next descriptor.
TEST(Iidc2Value, ElementsPastTheArrayAreRefused)
{
	camera c("register ARRAY OF EXPOSURE TIME\ncount 2\nscale 1 10\nrange 5 1000\nelements 10 20\n"
		 "register ARRAY OF GAIN\ncount 2\ncount2 4\nrange 0 100\nelements 0 1 2 3 4 5 6 7\n"
		 "register ARRAY OF IMAGE SIZE\ncount 2\nrectinq 0 4 4 4 2048 1 4 4 4 2048\n"
		 "rect 0 0 2048 0 2048\nrect 1 0 1024 0 512\n"
		 "register ARRAY OF REAL TIME GAIN CORRECTION REGION\ncount 1\nrectinq 0 4 4 4 2048 1 4 4 4 2048\n"
		 "rect 0 0 64 0 64\n"
		 "register APPLY IMAGE FORMAT\nvalues 0 1 8\n");
	myIIDC2 &m = c.build();
	_RECTANGLE_VALUE rect = { 0, 64, 0, 64 };
	_RECTANGLE_VALUE three[3] = { { 0, 64, 0, 64 }, { 0, 64, 0, 64 }, { 0, 64, 0, 64 } };
	double v = 0;
	const struct {
		const char *what;
		std::function<bool()> call;
		bool taken;
	} cases[] = {
		{ "exposure element 1", [&] { return m.getarrayofexposuretime(v, 1); }, true },
		{ "exposure element 2 read", [&] { return m.getarrayofexposuretime(v, 2); }, false },
		{ "exposure element 5 written", [&] { return m.setarrayofexposuretime(0.5, 5, 0); }, false },
		{ "exposure element at the top of the index range", [&] { return m.setarrayofexposuretime(0.5, 0xFFFFFFFF, 0); }, false },
		{ "gain row 1, column 3", [&] { unsigned int i[2] = { 1, 3 }; return m.setarrayofgain(5, i, 2, 0); }, true },
		{ "gain row 2", [&] { unsigned int i[2] = { 2, 0 }; return m.getarrayofgain(v, i, 2); }, false },
		{ "gain column 4 of row 0", [&] { unsigned int i[2] = { 0, 4 }; return m.setarrayofgain(5, i, 2, 0); }, false },
		{ "gain flat element 8", [&] { unsigned int i[1] = { 8 }; return m.setarrayofgain(5, i, 1, 0); }, false },
		{ "rectangle 1", [&] { return m.getarrayofimagesize(&rect, 1); }, true },
		{ "rectangle 2", [&] { return m.getarrayofimagesize(&rect, 2); }, false },
		{ "three rectangles into two", [&] { return m.setarrayofimagesize(three, 3); }, false },
		{ "gain region 1 written", [&] { return m.setarrayofrealtimegaincorrection_region(&rect, 1); }, false },
		{ "gain region 1 read", [&] { return m.getarrayofrealtimegaincorrection_region(&rect, 1); }, false },
	};
	for (const auto &t : cases) {
		c.sim().clear_log();
		EXPECT_EQ(t.taken, t.call()) << t.what;
		if (!t.taken) {
			EXPECT_TRUE(c.log().empty()) << t.what;
		}
	}
	// The writes that were taken stayed inside their arrays.
	c.sim().clear_log();
	unsigned int last[2] = { 1, 3 };
	ASSERT_TRUE(m.setarrayofgain(9, last, 2, 0));
	ASSERT_EQ(1u, c.writes().size());
	EXPECT_EQ("ARRAY OF GAIN+" + std::to_string(20 + 16 + 4 * 7) + " =0x9", c.writes()[0]);
}

TEST(Iidc2Value, NotANumberIsNotWritten)
{
	camera c(gain("1 1", "0 100"));
	myIIDC2 &m = c.build();
	EXPECT_FALSE(m.setgain(NAN));
	EXPECT_TRUE(c.log().empty());
}

} // namespace
