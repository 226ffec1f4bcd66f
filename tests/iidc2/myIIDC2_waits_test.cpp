// Commands the camera completes over time: the software trigger, the
// calibration controls, the LUT and real-time gain correction applies, the
// LUT write and the extraction data write. The simulated registers finish
// after a number of reads, so no test waits out a time-out of its own
// length beyond a few milliseconds.
#include "iidc2camera.h"

#include <string>
#include <vector>

#include "testclock.h"

namespace {

using iidc2test::camera;

typedef std::vector<std::string> lines;

size_t value_reads(camera &c, const std::string &where)
{
	size_t n = 0;
	for (const iidc2sim::transfer &t : c.sim().get_log())
		n += t.direction == 'r' && t.where == where;
	return n;
}

TEST(Iidc2Waits, SoftwareTrigger)
{
	camera c("register SOFTWARE TRIGGER\nvalues 0 8\ncomplete reads 3\n");
	myIIDC2 &m = c.build();
	EXPECT_TRUE(m.setfiretrigger(1000, 0));
	EXPECT_EQ(c.writes(), lines{ "SOFTWARE TRIGGER+28 =0x8" });
	EXPECT_EQ(value_reads(c, "SOFTWARE TRIGGER+28"), 4u);

	camera d("register SOFTWARE TRIGGER\nvalues 0 8\ncomplete never\n");
	myIIDC2 &n = d.build();
	EXPECT_FALSE(n.setfiretrigger(50, 0));
	EXPECT_GE(value_reads(d, "SOFTWARE TRIGGER+28"), 1u);

	// A camera without the command value does not get it.
	camera e("register SOFTWARE TRIGGER\nvalues 0 1\n");
	myIIDC2 &o = e.build();
	EXPECT_FALSE(o.setfiretrigger(50, 0));
	EXPECT_TRUE(e.log().empty());
}

// The waits on the foundation layer's clock: a step of the time of day in
// the middle of one that never completes neither ends it early nor
// stretches it, and one that starts just before the 32-bit tick's wrap
// lasts its whole time past it. The polls are the same as without a step.
TEST(Iidc2Waits, AStepOfTheTimeOfDayMovesNoWait)
{
	camera c("register SOFTWARE TRIGGER\nvalues 0 8\ncomplete never\n"
		 "register BGS CONTROL\nvalues 0 8 16\ncomplete never\n");
	myIIDC2 &m = c.build();
	auto sleeps = [&](int64_t step, bool trigger) {
		zelotest::testclock clock(zelotest::kBeforeWrap);
		clock.step_wall_on_sleep(3, step);
		EXPECT_FALSE(trigger ? m.setfiretrigger(50, 0) : m.setbgscontrol(2, 1, 1000));
		return clock.sleeps();
	};
	for (const bool trigger : { true, false }) {
		const std::vector<int> unstepped = sleeps(0, trigger);
		EXPECT_EQ(trigger ? std::vector<int>(50, 1) : std::vector<int>(10, 100), unstepped);
		for (const int64_t step : { (int64_t)3600, (int64_t)-3600, (int64_t)86400 * 30 })
			EXPECT_EQ(unstepped, sleeps(step, trigger)) << "a step of " << step << " s";
	}
}

TEST(Iidc2Waits, CalibrationControls)
{
	camera c("register BGS CONTROL\nvalues 0 8 16\ncomplete reads 2\n");
	myIIDC2 &m = c.build();
	EXPECT_TRUE(m.setbgscontrol(2, 1, 3000));
	EXPECT_EQ(c.log(), (lines{ "w BGS CONTROL+28 4 =0x8 t3000", "r BGS CONTROL+28 4", "r BGS CONTROL+28 4", "r BGS CONTROL+28 4" }));
	// Without a wait the write alone, with the default time-out.
	c.sim().clear_log();
	EXPECT_TRUE(m.setbgscontrol(3, 0, 0));
	EXPECT_EQ(c.log(), lines{ "w BGS CONTROL+28 4 =0x10" });
	unsigned int code = 0;
	EXPECT_TRUE(m.getbgscontrol(code));
	EXPECT_EQ(code, 3u);
	// A failed read ends the wait.
	c.sim().clear_log();
	ASSERT_TRUE(c.sim().add_fault("BGS CONTROL", 28, 'r', (int32_t)0x83001002, 1));
	EXPECT_FALSE(m.setbgscontrol(2, 1, 3000));

	// The user gain table has codes 1, 5 and 6 only and always the
	// default time-out.
	camera d("register USER GAIN TABLE CONTROL\nvalues 0 24 25\ncomplete reads 1\n");
	myIIDC2 &n = d.build();
	EXPECT_FALSE(n.setusergaintablecontrol(2, 1, 3000));
	EXPECT_TRUE(n.setusergaintablecontrol(5, 1, 3000));
	EXPECT_EQ(d.log(), (lines{ "w USER GAIN TABLE CONTROL+28 4 =0x18", "r USER GAIN TABLE CONTROL+28 4", "r USER GAIN TABLE CONTROL+28 4" }));
	unsigned int mask = 0;
	EXPECT_TRUE(n.getsupportusergaintablecontrol(mask));
	EXPECT_EQ(mask, 0x31u);
}

TEST(Iidc2Waits, ApplyCommandsWriteAtMostTwice)
{
	camera c("register LUT VALUE CONTROL\nvalues 0 1 8\nvalue 8\ncomplete never\n");
	myIIDC2 &m = c.build();
	EXPECT_FALSE(m.applylutcontrol(1));
	EXPECT_EQ(c.log(), (lines{ "r LUT VALUE CONTROL+28 4", "w LUT VALUE CONTROL+28 4 =0x1 t15000", "r LUT VALUE CONTROL+28 4",
				   "w LUT VALUE CONTROL+28 4 =0x1 t15000" }));
	c.sim().clear_log();
	EXPECT_FALSE(m.applylutcontrol(2));
	EXPECT_TRUE(c.log().empty());

	camera d("register REAL TIME GAIN CORRECTION CONTROL\nvalues 0 1 8\nvalue 8\ncomplete reads 0\n");
	myIIDC2 &n = d.build();
	EXPECT_TRUE(n.applyrealtimegaincorrection(1));
	EXPECT_EQ(d.writes(), lines{ "REAL TIME GAIN CORRECTION CONTROL+28 =0x1" });
	// A value neither applied nor pending.
	d.sim().set_value("REAL TIME GAIN CORRECTION CONTROL", 3);
	d.sim().clear_log();
	EXPECT_FALSE(n.applyrealtimegaincorrection(1));
	EXPECT_TRUE(d.writes().empty());
}

const char *const lut =
	"register LUT ENABLE\nvalues 0 1\n"
	"register LUT BANK SELECTOR\nvalues 0 1 2 3\n"
	"register NUMBER OF LUT SEGMENTS\nrange 2 16\nvalue 2\n"
	"register LUT VALUE ALL EXPANDED\ncount 8\nrange 0 65535\nelements 1 2 3 4\n"
	"register LUT VALUE CONTROL\nvalues 0 1 8\n";

TEST(Iidc2Waits, LutValuesRestoredOnFailure)
{
	camera c(lut);
	myIIDC2 &m = c.build();
	_LUTVALUE points[2] = { { 0, 0 }, { 4095, 100 } };
	EXPECT_FALSE(m.setlutvalue(1, 2, points, 1));
	const lines expected = {
		"LUT BANK SELECTOR+28 =0x0",
		"LUT VALUE ALL EXPANDED+32 =0x0", "LUT VALUE ALL EXPANDED+36 =0x0", "LUT VALUE ALL EXPANDED+40 =0xFFF",
		"LUT VALUE ALL EXPANDED+44 =0x64",
		// The points read before, written back.
		"LUT VALUE ALL EXPANDED+32 =0x1", "LUT VALUE ALL EXPANDED+36 =0x2", "LUT VALUE ALL EXPANDED+40 =0x3",
		"LUT VALUE ALL EXPANDED+44 =0x4",
	};
	EXPECT_EQ(c.writes(), expected);

	// A full-range line with the LUT off needs no apply: LUT ENABLE off.
	c.sim().clear_log();
	_LUTVALUE line[2] = { { 0, 0 }, { 4095, 255 } };
	EXPECT_TRUE(m.setlutvalue(2, 2, line, 1));
	const lines line_writes = { "LUT BANK SELECTOR+28 =0x1", "LUT VALUE ALL EXPANDED+32 =0x0", "LUT VALUE ALL EXPANDED+36 =0x0",
		"LUT VALUE ALL EXPANDED+40 =0xFFF", "LUT VALUE ALL EXPANDED+44 =0xFF", "LUT ENABLE+28 =0x0" };
	EXPECT_EQ(c.writes(), line_writes);

	// Without the check: new segments and the apply.
	c.sim().clear_log();
	_LUTVALUE three[3] = { { 0, 0 }, { 100, 50 }, { 4095, 4095 } };
	EXPECT_TRUE(m.setlutvalue(1, 3, three, 0));
	EXPECT_EQ(c.writes().front(), "LUT BANK SELECTOR+28 =0x0");
	EXPECT_EQ(c.writes()[1], "NUMBER OF LUT SEGMENTS+28 =0x3");

	// A table larger than the camera's is not written.
	c.sim().clear_log();
	_LUTVALUE many[5] = {};
	EXPECT_FALSE(m.setlutvalue(1, 5, many, 0));
	EXPECT_EQ(c.writes(), (lines{ "LUT BANK SELECTOR+28 =0x0", "NUMBER OF LUT SEGMENTS+28 =0x5" }));
	// A check with no points has no first and last point.
	c.sim().clear_log();
	EXPECT_FALSE(m.setlutvalue(1, 0, nullptr, 1));
}

TEST(Iidc2Waits, ExtractionDataWrite)
{
	const std::string extraction = "register EXTRACTION SET DATA\ncount 16\n"
				       "register EXTRACTION START LINE INDEX\nrange 0 2047\n"
				       "register EXTRACTION WRITE LINE COUNT\nrange 1 2048\nvalue 1\n"
				       "register EXTRACTION WRITE DATA\nvalues 0 8 16\n";
	camera c(extraction + "complete never\n");
	myIIDC2 &m = c.build();
	unsigned int data[4] = { 0x11111111, 0x22222222, 0x33333333, 0x44444444 };
	EXPECT_FALSE(m.setextractionwriteparam(data, 16, 10, 20));
	const lines expected = { "EXTRACTION SET DATA+16 =0x11111111", "EXTRACTION START LINE INDEX+28 =0xA",
		"EXTRACTION WRITE LINE COUNT+28 =0x14", "EXTRACTION WRITE DATA+28 =0x1" };
	EXPECT_EQ(c.writes(), expected);
	EXPECT_EQ(c.log().at(3), "w EXTRACTION WRITE DATA+28 4 =0x1 t15000");

	camera d(extraction + "complete reads 0\n");
	myIIDC2 &n = d.build();
	EXPECT_TRUE(n.setextractionwriteparam(data, 16, 10, 20));
	// Any failure stops the rest.
	d.sim().clear_log();
	ASSERT_TRUE(d.sim().add_fault("EXTRACTION START LINE INDEX", 28, 'w', (int32_t)0x83002000, 1));
	EXPECT_FALSE(n.setextractionwriteparam(data, 16, 10, 20));
	EXPECT_EQ(d.writes().size(), 2u);
}

} // namespace
