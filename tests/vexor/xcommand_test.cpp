// The gen-1 command objects: texts, the mode in the sign, rounding, the
// integer and real range rules, lists, region lists, and the readers of
// camera replies (status, camera information, gain table, segment values).
#include <gtest/gtest.h>

#include <string>

#include "xcommand.h"
#include "xcommand2.h"
#include "zeloapi4.h"

namespace {

// The arguments are evaluated before the body runs, so the text is read only after the call has
// filled the buffer. A refusal gives a fixed marker, whatever the buffer then holds.
std::string text_of(int r, const char *buffer)
{
	return r < 0 ? std::string("<refused>") : std::string(buffer);
}

TEST(XCommandText, ModeInTheSign)
{
	cmd_xET et(1, 0, "ET", "");
	cmd_xSS ss(1, 0, "SS", "");
	cmd_xLS ls(1, 0, "LS", "");
	cmd_xCM cm(1, 0, "CM", "");
	char b[128];
	struct
	{
		// Both are strings of their own because the rows share one buffer, which each call
		// overwrites.
		std::string got, want;
	} cases[] = {
		{text_of(et.get_submit_text(b, sizeof b, 0, 0.0024), b), "ET2.400"},
		{text_of(et.get_submit_text(b, sizeof b, 1, et.set_value(0.0012346)), b), "ET-1.235"},
		{text_of(et.get_submit_text(b, sizeof b, 2, 0.0012346), b), "ET0.000"},
		{text_of(ss.get_submit_text(b, sizeof b, 1, 100.5), b), "SS-100.500"},
		{text_of(ss.get_submit_text(b, sizeof b, 3, 100.5), b), "SS100.500"},
		{text_of(ls.get_submit_text(b, sizeof b, 0, 12.25), b), "LS12.250"},
		{text_of(ls.get_submit_text(b, sizeof b, 1, 12.25), b), "LS-12.250"},
		{text_of(ls.get_submit_text(b, sizeof b, 2, 12.25), b), "LS0.000"},
		{text_of(cm.get_submit_text(b, sizeof b, 3, 500), b), "CM500"},
		{text_of(cm.get_submit_text(b, sizeof b, 1, 500), b), "CM1"},
	};
	// ET is sent in milliseconds, so 0.0024 becomes 2.400, while SS and LS go out unscaled. For ET
	// and LS, mode 1 is the minus sign and mode 2 is a plain zero whatever value was passed.
	for (auto &c : cases)
		EXPECT_EQ(c.want, c.got);
}

TEST(XCommandText, RoundingKeepsWhatTheCameraReads)
{
	cmd_xET et(1, 0, "ET", "");
	et.support_range(0, 1, 1e-6);
	// 0.0012346 s is 1.2346 ms. The text has three decimals, so the kept value becomes 1.235 ms as
	// well.
	EXPECT_NEAR(0.001235, et.set_value(0.0012346), 1e-12);
	cmd_xreal_1 r1(1, 0, "R1", "");
	EXPECT_DOUBLE_EQ(2.4, r1.set_value(2.36));
	cmd_xreal_3 r3(1, 0, "R3", "");
	EXPECT_DOUBLE_EQ(2.346, r3.set_value(2.3456));
	cmd_xlongreal cw(1, 0, "CW", "");
	// 1499.51 thousandths round up to 1500; cutting the digits off would give 1.499.
	EXPECT_DOUBLE_EQ(1.5, cw.set_fvalue(1.49951));
}

TEST(XCommandText, RegionLists)
{
	cmd_xrangearray me(1, 0, "ME", "");
	cmd_xrangearray oe(1, 0, "OE", "");
	for (auto *r : {&me, &oe})
		r->support_position_range(0, 4095, 1);
	char b[128];
	// With a count of 0 these entries stand for no region, yet the text still carries one pair of
	// zeros after the count.
	const int32_t none[4] = {};
	EXPECT_EQ("ME0,0,0", text_of(me.get_submit_text(b, sizeof b, 0, none, none), b));
	EXPECT_TRUE(me.is_support(0, none, none));
	// The two objects differ only in the command name given to the constructor, so the name
	// decides whether an empty list is allowed.
	EXPECT_FALSE(oe.is_support(0, none, none));

	const int32_t s1[] = {10, 20}, e1[] = {20, 30};
	const int32_t s2[] = {10, 21}, e2[] = {20, 30};
	const int32_t s3[] = {20, 10}, e3[] = {10, 30};
	EXPECT_FALSE(oe.is_support(2, s1, e1)); // overlap at 20
	// Both ends belong to a region, so after one that ends at 20 the next may start at 21 at the
	// earliest.
	EXPECT_TRUE(oe.is_support(2, s2, e2));
	EXPECT_FALSE(oe.is_support(2, s3, e3)); // end before start
	EXPECT_EQ("OE2,10,20,21,30", text_of(oe.get_submit_text(b, sizeof b, 2, s2, e2), b));
	// The arrays hold two entries, so a count of 5 has to be turned down before a third is read.
	EXPECT_LT(oe.get_submit_text(b, sizeof b, 5, s2, e2), 0);

	// The answer is 1 while the list differs from the kept one and 0 once set_value has stored it.
	// It is a comparison, not a range check: s1 overlaps and still answers 1 below.
	EXPECT_EQ(1, oe.check_submit(2, s2, e2));
	oe.set_value(2, s2, e2);
	EXPECT_EQ(0, oe.check_submit(2, s2, e2));
	EXPECT_EQ(1, oe.check_submit(2, s1, e1));
	EXPECT_EQ(0, oe.set_value(9, s2, e2));
}

TEST(XCommandText, TextsThatDoNotFitAreRefused)
{
	cmd_xlong4 bs(1, 0, "BS", "");
	bs.set_value4(-2147483647, -2147483647, -2147483647, -2147483647);
	char b[16];
	// A text that does not fit also empties the buffer, so a caller that ignores the result finds
	// no half command there.
	EXPECT_EQ(ZELOERR_INVALIDPARAM, bs.get_reply_text(b, sizeof b));
	EXPECT_STREQ("", b);
	char big[64];
	// Four numbers of 11 characters, three commas and the two letters: 44 + 3 + 2 = 49.
	EXPECT_EQ(49, bs.get_reply_text(big, sizeof big));
	cmd_xET et(1, 0, "ET", "");
	// 1e30 s is 1e33 ms, 34 digits before the decimal point, far beyond the 16 bytes.
	EXPECT_LT(et.get_submit_text(b, sizeof b, 0, 1e30), 0);
	cmd_xnoparam ct(2, 0, 64, "CT", "");
	// "CT" needs three bytes with its terminator, but the returned length leaves the terminator
	// out.
	EXPECT_EQ(ZELOERR_INVALIDPARAM, ct.get_query_text(b, 2));
	EXPECT_EQ(2, ct.get_query_text(b, 3));
}

TEST(XCommandRange, IntegerRules)
{
	cmd_xlong1 l1(1, 0, "OM", "");
	EXPECT_FALSE(l1.is_present());
	l1.support_range(0, 10, 2);
	EXPECT_TRUE(l1.is_present());
	struct
	{
		int v;
		bool ok;
	} single[] = {{0, true}, {10, true}, {4, true}, {5, false}, {11, false}, {-2, false}};
	// Values count in steps of 2 from the minimum, so 4 is taken and 5 is not.
	for (auto &c : single)
		EXPECT_EQ(c.ok, l1.is_support(c.v) != 0) << c.v;

	// For a single value, a step of 0 refuses even the two ends. The two-value command below reads
	// the same step as "the ends only".
	l1.support_range(0, 10, 0);
	EXPECT_FALSE(l1.is_support(0));
	EXPECT_FALSE(l1.is_support(10));

	cmd_xlong2 l2(1, 0, "OR", "");
	l2.support_range(0, 0, 10, 0);
	l2.support_range(1, 0, 10, 0);
	EXPECT_TRUE(l2.is_support(0, 10));
	EXPECT_FALSE(l2.is_support(0, 5));

	cmd_xlong3 l3(1, 0, "JS", "");
	l3.support_range(0, 0, 100, 1);
	l3.support_range(1, 0, 200, 1);
	// Each position has its own range and step: 3 is refused for the third value alone, being off
	// its step of 2.
	l3.support_range(2, 0, 10, 2);
	EXPECT_TRUE(l3.is_support(100, 0, 4));
	EXPECT_FALSE(l3.is_support(100, 0, 3));
}

TEST(XCommandRange, ListsAndEqualValues)
{
	cmd_xBG bg(1, 0, "BG", "");
	array_long factors;
	factors.append(1);
	factors.append(2);
	factors.append(4);
	bg.support_modearray(0, &factors);
	bg.support_modearray(1, &factors);
	EXPECT_TRUE(bg.is_support(1, 2));
	EXPECT_FALSE(bg.is_support(1, 3));
	int32_t min, max, step;
	// For a list, the limits are its smallest and largest members.
	bg.get_support_range(1, min, max, step);
	EXPECT_EQ(1, min);
	EXPECT_EQ(4, max);
	EXPECT_EQ(1, bg.get_defaultvalue(0));
	// Both values must now be equal as well as listed, so 1 and 2 are refused together though each
	// is a member.
	bg.same_values = 1;
	EXPECT_FALSE(bg.is_support(1, 2));
	EXPECT_TRUE(bg.is_support(2, 2));

	cmd_xlong2 il(1, 0, "IL", "");
	// The 0 ends the values and is not one of them, and the repeated 5 is kept once, which leaves
	// 5 and 3.
	il.support_mode(0, 5, 3, 5, 0);
	il.support_mode(1, 7, 0);
	ASSERT_EQ(2, il.get_support_array(0)->count());
	EXPECT_TRUE(il.is_support(3, 7));
	EXPECT_FALSE(il.is_support(4, 7));
	EXPECT_EQ(0, il.get_defaultvalue(0)); // support_mode leaves the default

	cmd_xGM gm(1, 0, "GM", "");
	array_long codes;
	codes.append(18);
	codes.append(0);
	gm.support_range(codes, 0);
	EXPECT_TRUE(gm.is_support(18));
	// 8 lies between the two codes, but only membership counts.
	EXPECT_FALSE(gm.is_support(8));
}

TEST(XCommandRange, RealRangesAndSigns)
{
	cmd_xET et(1, 0, "ET", "");
	// Negative limits are stored as magnitudes, which swaps them: -0.000736 gives the minimum and
	// -0.0263 the maximum.
	et.support_range(-0.0263, -0.000736, 1e-6);
	double min, max, step;
	et.get_support_range(min, max, step);
	EXPECT_DOUBLE_EQ(0.000736, min);
	EXPECT_DOUBLE_EQ(0.0263, max);
	// This call leaves the earlier limits in place.
	et.support_range(-1, 1, 0.1);
	et.get_support_range(min, max, step);
	EXPECT_DOUBLE_EQ(0.000736, min);
	EXPECT_DOUBLE_EQ(0.0263, max);
	// Half a step above the maximum still passes; 0.0264 is a hundred steps above it.
	EXPECT_TRUE(et.is_support(0.0263 + 5e-7));
	EXPECT_FALSE(et.is_support(0.0264));
	// set_value does not refuse a value above the maximum, it brings it down to the limit.
	et.set_value(1.0);
	EXPECT_DOUBLE_EQ(0.0263, et.get_value());

	cmd_xLS ls(1, 0, "LS", "");
	ls.support_range(5, 10, 0.5);
	// Zero passes although it is below the minimum, and -7 is judged by its magnitude.
	EXPECT_TRUE(ls.is_support(0));
	EXPECT_TRUE(ls.is_support(-7));
	EXPECT_FALSE(ls.is_support(11));
	ls.support_range(0, 20, 0.5); // |min| 0: unchanged
	ls.get_support_range(min, max, step);
	EXPECT_DOUBLE_EQ(5, min);

	cmd_xreal_1 r1(1, 0, "R1", "");
	r1.support_range(-3, 3, 0.1);
	r1.get_support_range(min, max, step);
	EXPECT_DOUBLE_EQ(-3, min); // the three-value form stores as given
	r1.support_range(-3, 3, 0.1, 1.0);
	r1.get_support_range(min, max, step);
	EXPECT_DOUBLE_EQ(-3, min); // the four-value form keeps the sign rule
}

TEST(XCommandRange, TestPatternKinds)
{
	cmd_xTP tp(1, 0, "TP", "");
	tp.support_range_outputflag(0, 1, 1);
	tp.support_range_polarity(0, 1, 1);
	const int kinds[5] = {0, 1, 2, 3, 8};
	tp.support_range_kind(kinds);
	tp.support_range_data(3, 0, 255, 1);
	// Each kind has its own data range; this one leaves 0 as the only data for kind 8.
	tp.support_range_data(8, 0, 0, 1);
	EXPECT_TRUE(tp.is_support(1, 0, 3, 255));
	EXPECT_FALSE(tp.is_support(1, 0, 4, 0));
	EXPECT_TRUE(tp.is_support(0, 0, 8, 0));
	EXPECT_EQ(0, tp.set_value(1, 1, 5, 7));
	EXPECT_EQ(1, tp.set_value(1, 1, 8, 0));
	char b[64];
	EXPECT_EQ("TP1,1,8,0", text_of(tp.get_reply_text(b, sizeof b), b));
	// The start value shows that an unknown kind leaves the index untouched.
	int index = -1;
	EXPECT_EQ(0, cmd_xTP::get_dataarray_num(7, index));
	EXPECT_EQ(-1, index);
}

TEST(XCommandReply, NakStatusAndNoValue)
{
	cmd_xlong1 om(1, 0, "OM", "");
	// 0x15 is the ASCII NAK, the camera's refusal.
	EXPECT_EQ(ZELOERR_WRONGHANDSHAKE, om.check_response("\x15"));
	EXPECT_EQ(1, om.check_response("OM1"));

	cmd_xSR sr(2, 0, "SR", "");
	EXPECT_TRUE(sr.is_present());
	struct
	{
		const char *reply;
		int result;
		// The rows build on each other: a refused reply keeps the value of the last accepted one,
		// so their order matters.
		int stored;
	} cases[] = {{"32", 1, 32}, {"33", ZELOERR_INVALIDPARAM, 32}, {"-1", ZELOERR_INVALIDPARAM, 32}, {"0", 1, 0}, {"\x15", ZELOERR_INVALIDPARAM, 0}, {"", ZELOERR_INVALIDPARAM, 0}};
	for (auto &c : cases) {
		EXPECT_EQ(c.result, sr.interpret_response(c.reply, -1)) << c.reply;
		EXPECT_EQ(c.stored, sr.get_value()) << c.reply;
	}

	cmd_xnoparam cb(2, 0, 8, "CB", "");
	// Eight characters fill the text completely; a ninth makes the whole reply be dropped, not
	// cut.
	cb.interpret_response("12345678", 8);
	EXPECT_STREQ("12345678", cb.get_cameravalue());
	cb.interpret_response("123456789", 9); // longer than the buffer: kept as it was
	EXPECT_STREQ("12345678", cb.get_cameravalue());
	// The length given decides, not the terminator, so only three characters are taken.
	cb.interpret_response("ABCDEF", 3);
	EXPECT_STREQ("ABC", cb.get_cameravalue());
}

TEST(XCommandReply, CameraInformation)
{
	cmd_xCAI cai(2, 0, "?CAI", "");
	cai.support_range("TBIHV");
	char b[32];
	// The letter set here forms the query and is also the one the reply must carry. That is why
	// the H reply below is refused until 'H' is set.
	cai.set_value('B');
	EXPECT_EQ("?CAI B", text_of(cai.get_query_text(b, sizeof b), b));
	EXPECT_EQ(1, cai.interpret_response("CAI B 1,2,4", -1));
	// The listed factors combine as bits: 1 + 2 + 4 = 7.
	EXPECT_EQ(7, cai.get_binning_mask());
	// A NAK is accepted here and leaves the mask as it was.
	EXPECT_EQ(1, cai.interpret_response("\x15", -1));
	EXPECT_EQ(7, cai.get_binning_mask());
	EXPECT_EQ(ZELOERR_WRONGHANDSHAKE, cai.interpret_response("CAI H 4096", -1));
	cai.set_value('H');
	EXPECT_EQ(1, cai.interpret_response("CAI H 4096", -1));
	EXPECT_EQ(4096, cai.get_H());
	cai.set_value('T');
	// The model ends at the first space.
	EXPECT_EQ(1, cai.interpret_response("CAI T K90950-511 extra", -1));
	EXPECT_STREQ("K90950-511", cai.get_model());
	std::string longtype = "CAI T " + std::string(200, 'X');
	EXPECT_EQ(1, cai.interpret_response(longtype.c_str(), -1));
	// A longer type is cut to 63 characters rather than refused.
	EXPECT_EQ(63u, strlen(cai.get_model()));
	EXPECT_TRUE(cai.is_support('I'));
	EXPECT_FALSE(cai.is_support('N'));
}

TEST(XCommandReply, GainTable)
{
	cmd_xGL gl(2, 0, "GL", "");
	char b[32];
	// Without a tap count there is no query to send.
	EXPECT_EQ(0, gl.get_query_text(b, sizeof b));
	gl.set_numberof_tap(2, 0);
	EXPECT_EQ("GL2", text_of(gl.get_query_text(b, sizeof b), b));
	struct
	{
		const char *reply;
		int e0, e1;
	} cases[] = {{"5,6", 5, 6}, {"7", 7, 7}, {"1,2,3", 2, 3}, {",", 0, 0}};
	// With two taps, a single number serves both, the first of three is passed over, and empty
	// fields read as 0.
	for (auto &c : cases) {
		EXPECT_EQ(1, gl.interpret_response(c.reply, -1));
		EXPECT_EQ(c.e0, gl.get_gaintable_index(0, 0)) << c.reply;
		EXPECT_EQ(c.e1, gl.get_gaintable_index(1, 0)) << c.reply;
	}
	EXPECT_EQ(-1, gl.get_gaintable_index(0, 1));
	EXPECT_EQ(-1, gl.get_gaintable_index(2, 0));
	EXPECT_EQ(ZELOERR_WRONGHANDSHAKE, gl.interpret_response("\x15", -1));
	gl.set_numberof_tap(cmd_xGL::MAXTAPS + 1, 0); // a report's count the table is not made for
	EXPECT_EQ(2, gl.get_tapcount());
	// With 1 as second argument the tap has a second entry, so the two numbers go to one tap.
	gl.set_numberof_tap(1, 1);
	gl.interpret_response("3,4", -1);
	EXPECT_EQ(3, gl.get_gaintable_index(0, 0));
	EXPECT_EQ(4, gl.get_gaintable_index(0, 1));
}

TEST(XCommandReply, SegmentValues)
{
	cmd_xZigzag py(2, 0, "PY", "");
	char b[16];
	EXPECT_EQ(-1, py.get_targetindex());
	// No target yet: a value has no slot to go to.
	EXPECT_EQ(ZELOERR_INVALIDPARAM, py.interpret_response("12", -1));
	EXPECT_EQ(0, py.set_targetindex(8));
	EXPECT_EQ(0, py.set_targetindex(-1));
	ASSERT_EQ(1, py.set_targetindex(3));
	// Success is 1 here, not the length of the text as with cmd_xnoparam.
	EXPECT_EQ(1, py.get_query_text(b, sizeof b));
	EXPECT_STREQ("PY3", b);
	EXPECT_EQ(1, py.interpret_response("12", -1));
	EXPECT_EQ(12, py.get_value(3));
	py.set_targetindex(4);
	// A negative reply is accepted but reads back as -1, the same answer as for an index outside
	// the table.
	EXPECT_EQ(1, py.interpret_response("-3", -1));
	EXPECT_EQ(-1, py.get_value(4));
	EXPECT_EQ(-1, py.get_value(99));
}

} // namespace

// A missing text empties the kept text of either generation (and copies
// nothing from it).
TEST(XCommandReply, MissingTextEmptiesTheKeptText)
{
	cmd_xnoparam gen1(2, 0, 8, "CB", "");
	cmd2_xnoparam gen2(2, 0, 8, "CB", "");
	gen1.set_text("ABC");
	gen2.set_text("ABC");
	gen1.set_text(nullptr);
	gen2.set_text(nullptr);
	EXPECT_STREQ("", gen1.get_cameravalue());
	EXPECT_STREQ("", gen2.get_text());
	// Filled again so that the emptying by the null reply can be seen; the length of 5 that comes
	// with it must not lead to a read.
	gen2.set_text("ABC");
	EXPECT_EQ(1, gen2.interpret_response(nullptr, 5));
	EXPECT_STREQ("", gen2.get_text());
}
