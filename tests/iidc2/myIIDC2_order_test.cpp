// The order of the writes of composite operations and their undo on
// failure, as the camera's transfer log shows them.
#include "iidc2camera.h"

namespace {

using iidc2test::camera;

// One entry stands for one write: register name, decimal byte offset, then the word in hex. A
// trailing ! marks a write that met an injected fault, so IO LINE SOURCE+28 =0x7B ! is 123
// refused.
typedef std::vector<std::string> lines;

// The apply register comes last: a test adds how it completes.
const char *const rectangle =
	"register IMAGE SIZE\nrectinq 0 4 4 4 2048 1 4 4 4 2048\nrect 0 2048 0 2048\n"
	"register APPLY IMAGE FORMAT\nvalues 0 1 8\n";

// On each axis the order depends on where the rectangle goes, so that offset plus size stays
// within 2048 after every single write. Moving right from 0/2048 to 8/1024, offset first would
// give 8 + 2048 = 2056; moving left from 1024/1024 to 0/2048, width first would give 1024 + 2048 =
// 3072.
TEST(Iidc2Order, RectangleWritesKeepInsideTheSensor)
{
	struct row {
		const char *what;
		// Offset X, width, offset Y, height: the order of the registers at +52 to +64 and of the
		// arguments of setimagesize.
		unsigned int from[4];
		unsigned int to[4];
		lines writes;
	} rows[] = {
		{ "moving right: narrower first", { 0, 2048, 0, 2048 }, { 8, 1024, 0, 2048 },
		  { "IMAGE SIZE+56 =0x400", "IMAGE SIZE+52 =0x8", "APPLY IMAGE FORMAT+28 =0x1" } },
		{ "moving left: offset first", { 1024, 1024, 0, 2048 }, { 0, 2048, 0, 2048 },
		  { "IMAGE SIZE+52 =0x0", "IMAGE SIZE+56 =0x800", "APPLY IMAGE FORMAT+28 =0x1" } },
		{ "down and up", { 0, 2048, 1024, 1024 }, { 0, 2048, 512, 512 },
		  { "IMAGE SIZE+60 =0x200", "IMAGE SIZE+64 =0x200", "APPLY IMAGE FORMAT+28 =0x1" } },
		{ "offset unchanged: the size alone", { 0, 2048, 0, 2048 }, { 0, 1024, 0, 2048 },
		  { "IMAGE SIZE+56 =0x400", "APPLY IMAGE FORMAT+28 =0x1" } },
		{ "no change: no write", { 0, 2048, 0, 2048 }, { 0, 2048, 0, 2048 }, {} },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		camera c(std::string(rectangle) + "value 8\ncomplete reads 0\n");
		myIIDC2 &m = c.build();
		// The start rectangle is poked in after the map is built, so setimagesize must compare
		// with what the camera holds at the call. The moving left row shows it: its target is the
		// rectangle the camera had at build, yet both writes are expected.
		const uint64_t a = c.sim().address_of("IMAGE SIZE");
		for (int i = 0; i < 4; i++)
			c.sim().poke(a + 52 + 4 * i, r.from[i]);
		// The apply register: 8 (pending) at first, 0 once written.
		c.sim().set_value("APPLY IMAGE FORMAT", 8);
		EXPECT_TRUE(m.setimagesize(r.to[0], r.to[1], r.to[2], r.to[3]));
		// The whole list is compared, so a superfluous write, an apply without a change included,
		// fails the row.
		EXPECT_EQ(c.writes(), r.writes);
	}
}

TEST(Iidc2Order, ARectangleWhoseApplyStaysPendingIsUndone)
{
	camera c(std::string(rectangle) + "value 8\ncomplete never\n");
	myIIDC2 &m = c.build();
	EXPECT_FALSE(m.setimagesize(8, 1024, 16, 512));
	const lines expected = {
		"IMAGE SIZE+56 =0x400", "IMAGE SIZE+52 =0x8", "IMAGE SIZE+64 =0x200", "IMAGE SIZE+60 =0x10",
		"APPLY IMAGE FORMAT+28 =0x1", "APPLY IMAGE FORMAT+28 =0x1",
		// Back: OFFSET Y, HEIGHT, OFFSET X, WIDTH, then the apply again.
		"IMAGE SIZE+60 =0x0", "IMAGE SIZE+64 =0x800", "IMAGE SIZE+52 =0x0", "IMAGE SIZE+56 =0x800",
		"APPLY IMAGE FORMAT+28 =0x1", "APPLY IMAGE FORMAT+28 =0x1",
	};
	EXPECT_EQ(c.writes(), expected);
	unsigned int x, w, y, h;
	ASSERT_TRUE(m.getimagesize(x, w, y, h));
	EXPECT_EQ(w, 2048u);
	EXPECT_EQ(h, 2048u);
}

// TRIGGER MODE starts at 1, the value parameter 17 needs, so setting 17 leaves that register
// unwritten.
const char *const trigger =
	"register TRIGGER MODE\nvalues 0 1\nvalue 1\n"
	"register TRIGGER SEQUENCE\nvalues 0 1 124 126 127\n"
	"register TRIGGER SOURCE\nvalues 0 64 125 126 127\n";

TEST(Iidc2Order, TriggerParameterWritesWhatChangesAndUndoesAll)
{
	camera c(trigger);
	myIIDC2 &m = c.build();
	EXPECT_TRUE(m.settriggerparam(17));
	// Parameter 17 stands for sequence 126 (0x7E) with source 64 (0x40) in mode 1.
	EXPECT_EQ(c.writes(), (lines{ "TRIGGER SEQUENCE+28 =0x7E", "TRIGGER SOURCE+28 =0x40" }));
	unsigned int code = 0;
	EXPECT_TRUE(m.gettriggerparam(code));
	EXPECT_EQ(code, 17u);

	camera d(trigger);
	myIIDC2 &n = d.build();
	// The fault hits one write only, so the undo's own write to TRIGGER SOURCE goes through.
	ASSERT_TRUE(d.sim().add_fault("TRIGGER SOURCE", 28, 'w', (int32_t)0x83002000, 1));
	EXPECT_FALSE(n.settriggerparam(17));
	// The undo writes all three registers, even the mode that was never changed and the source
	// whose write was refused.
	const lines expected = { "TRIGGER SEQUENCE+28 =0x7E", "TRIGGER SOURCE+28 =0x40 !", "TRIGGER MODE+28 =0x1",
		"TRIGGER SEQUENCE+28 =0x0", "TRIGGER SOURCE+28 =0x0" };
	EXPECT_EQ(d.writes(), expected);
}

// Source 106 with expanded 1 is kind 1, the state the undo has to bring back.
const char *const outputline =
	"register IO LINE SELECTOR\nvalues 0 1 2\n"
	"register IO LINE SOURCE\nvalues 64 106 123\nvalue 106\n"
	"register IO LINE SOURCE EXPANDED\nvalues 0 1 2 3\nvalue 1\n";

TEST(Iidc2Order, OutputTriggerKindPutsTheExpandedRegisterBack)
{
	camera c(outputline);
	myIIDC2 &m = c.build();
	unsigned int count;
	ASSERT_TRUE(m.getnumberof_outputtrigerconnector(count));
	ASSERT_TRUE(c.sim().add_fault("IO LINE SOURCE", 28, 'w', (int32_t)0x83002000, 1));
	EXPECT_FALSE(m.setoutputtriggerkind(2, 0));
	EXPECT_EQ(c.writes(), (lines{ "IO LINE SELECTOR+28 =0x1", "IO LINE SOURCE EXPANDED+28 =0x0", "IO LINE SOURCE+28 =0x7B !",
				     "IO LINE SOURCE EXPANDED+28 =0x1" }));

	// A kind the table does not know: the selector stays written.
	c.sim().clear_log();
	EXPECT_FALSE(m.setoutputtriggerkind(5, 0));
	EXPECT_EQ(c.writes(), lines{ "IO LINE SELECTOR+28 =0x1" });
	// A connector past the count: nothing at all.
	c.sim().clear_log();
	unsigned int kind;
	// Connector n is line n + 1, so selector values up to 2 give connectors 0 and 1, and 2 is the
	// first index refused.
	EXPECT_FALSE(m.getoutputtriggerkind(kind, 2));
	EXPECT_TRUE(c.log().empty());
	// The second connector is line 2, whose bank holds its own kind.
	EXPECT_TRUE(m.setoutputtriggerkind(3, 1));
	EXPECT_TRUE(m.getoutputtriggerkind(kind, 1));
	EXPECT_EQ(kind, 3u);
	EXPECT_TRUE(m.getoutputtriggerkind(kind, 0));
	EXPECT_EQ(kind, 1u);
}

TEST(Iidc2Order, BinningWritesOnlyWhatChangesAndUndoes)
{
	const std::string binning = std::string("register BINNING HORIZONTAL\nrange 1 4\nvalue 2\n") +
				    "register BINNING VERTICAL\nrange 1 4\nvalue 2\n" +
				    "register APPLY IMAGE FORMAT\nvalues 0 1 8\nvalue 8\n";
	camera c(binning + "complete reads 0\n");
	myIIDC2 &m = c.build();
	// Both halves already hold 2, so even the apply is left out, although its register reads
	// pending.
	EXPECT_TRUE(m.setbinning(2, 2));
	EXPECT_TRUE(c.writes().empty());
	EXPECT_TRUE(m.setbinning(2, 4));
	EXPECT_EQ(c.writes(), (lines{ "BINNING VERTICAL+28 =0x4", "APPLY IMAGE FORMAT+28 =0x1" }));

	camera d(binning + "complete never\n");
	myIIDC2 &n = d.build();
	EXPECT_FALSE(n.setbinning(4, 1));
	// Both halves go back to 2 and the apply is tried again, twice each time since it never
	// completes.
	const lines expected = { "BINNING HORIZONTAL+28 =0x4", "BINNING VERTICAL+28 =0x1", "APPLY IMAGE FORMAT+28 =0x1",
		"APPLY IMAGE FORMAT+28 =0x1", "BINNING HORIZONTAL+28 =0x2", "BINNING VERTICAL+28 =0x2",
		"APPLY IMAGE FORMAT+28 =0x1", "APPLY IMAGE FORMAT+28 =0x1" };
	EXPECT_EQ(d.writes(), expected);
}

// A binning is the camera's only when both halves are: a half the camera
// refuses fails the call, and the half it took is written back.
TEST(Iidc2Order, BinningWithAHalfRefusedWritesTheOtherBack)
{
	const std::string binning = std::string("register BINNING HORIZONTAL\nrange 1 4\nvalue 1\n") +
				    "register BINNING VERTICAL\nrange 1 4\nvalue 1\n" +
				    "register APPLY IMAGE FORMAT\nvalues 0 1 8\nvalue 8\ncomplete reads 0\n";
	// A refused half does not stop the other from being tried. The apply comes once, after the
	// write-back, so the mixed binning is never applied.
	const struct {
		const char *refused;
		lines writes;
	} rows[] = {
		{ "BINNING HORIZONTAL",
		  { "BINNING HORIZONTAL+28 =0x2 !", "BINNING VERTICAL+28 =0x2", "BINNING VERTICAL+28 =0x1",
		    "APPLY IMAGE FORMAT+28 =0x1" } },
		{ "BINNING VERTICAL",
		  { "BINNING HORIZONTAL+28 =0x2", "BINNING VERTICAL+28 =0x2 !", "BINNING HORIZONTAL+28 =0x1",
		    "APPLY IMAGE FORMAT+28 =0x1" } },
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.refused);
		camera c(binning);
		myIIDC2 &m = c.build();
		c.sim().clear_log();
		ASSERT_TRUE(c.sim().add_fault(r.refused, 28, 'w', (int32_t)0x83002000, 1));
		EXPECT_FALSE(m.setbinning(2, 2));
		EXPECT_EQ(c.writes(), r.writes);
		unsigned int h = 0, v = 0;
		// Read from the registers, this shows both halves at 1 again, the refused one because it
		// never changed.
		ASSERT_TRUE(m.getbinning(h, v));
		EXPECT_EQ(1u, h);
		EXPECT_EQ(1u, v);
	}
}

TEST(Iidc2Order, PixelFormatAndTestPatternUndo)
{
	camera c("register APPLY IMAGE FORMAT\nvalues 0 1 8\n"
		 "register PIXEL CODING\nvalues 0 2\nregister PIXEL SIZE\nvalues 8 12 16\nvalue 16\n"
		 "register TEST PATTERN\nvalues 0 16 120\nregister TEST PATTERN INVERTER\nvalues 0 1\n");
	myIIDC2 &m = c.build();
	EXPECT_TRUE(m.setpixelformat(3));
	EXPECT_EQ(c.writes(), (lines{ "PIXEL CODING+28 =0x2", "PIXEL SIZE+28 =0xC" }));
	unsigned int code = 0;
	EXPECT_TRUE(m.getpixelformat(code));
	EXPECT_EQ(code, 3u);
	// Coding 2 with size 16 matches no format, so the read fails rather than giving a near one.
	c.sim().set_value("PIXEL SIZE", 16);
	EXPECT_FALSE(m.getpixelformat(code));

	c.sim().clear_log();
	ASSERT_TRUE(c.sim().add_fault("PIXEL SIZE", 28, 'w', (int32_t)0x83002000, 1));
	EXPECT_FALSE(m.setpixelformat(1));
	// The undo restores the raw words read before, 2 and 16, although that pair has no format
	// code. The refused size is written again too.
	EXPECT_EQ(c.writes(), (lines{ "PIXEL CODING+28 =0x0", "PIXEL SIZE+28 =0x8 !", "PIXEL CODING+28 =0x2", "PIXEL SIZE+28 =0x10" }));

	c.sim().clear_log();
	EXPECT_TRUE(m.settestpattern(1000));
	// Pattern 1000 is word 120 (0x78) with all bits of the inverter set, and both words together
	// read back as 1000.
	EXPECT_EQ(c.writes(), (lines{ "TEST PATTERN+28 =0x78", "TEST PATTERN INVERTER+28 =0xFFFFFFFF" }));
	EXPECT_TRUE(m.gettestpattern(code));
	EXPECT_EQ(code, 1000u);
	c.sim().clear_log();
	ASSERT_TRUE(c.sim().add_fault("TEST PATTERN INVERTER", 28, 'w', (int32_t)0x83002000, 1));
	EXPECT_FALSE(m.settestpattern(5));
	// The inverter is written last, so when it is refused only the pattern word needs to go back
	// to 0x78.
	EXPECT_EQ(c.writes(), (lines{ "TEST PATTERN+28 =0x10", "TEST PATTERN INVERTER+28 =0x1 !", "TEST PATTERN+28 =0x78" }));
}

} // namespace
