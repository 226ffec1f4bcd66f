// The gen-2 command objects: decimal texts, integer and region texts, the
// send decision, support lists, binning-ranged times, and the reply parsers
// in their own and linked forms.
#include <gtest/gtest.h>

#include <string>

#include "xcommand2.h"
#include "zeloapi4.h"

namespace {

// A negative result is a refusal, and the buffer is then left unread because its content means
// nothing. The buffer arrives as a pointer and is copied in the body, after the call that fills
// it, so the order in which the arguments are evaluated does not matter.
std::string text_of(int r, const char *buffer)
{
	return r < 0 ? std::string("<refused>") : std::string(buffer);
}

TEST(XCommand2Text, DecimalText)
{
	// Digits past the limit are dropped, not rounded up: 2.75 at one digit gives 2.7, and negative
	// values are cut towards zero. Trailing zeros go, but one decimal always stays, even with a
	// limit of 0. Values such as 4166.666 have no exact double and must still come back whole.
	struct
	{
		double value;
		int digits;
		const char *text;
	} cases[] = {
		{10000, 3, "10000.0"}, {0.0125, 3, "0.012"}, {600, 3, "600.0"},   {166.667, 3, "166.667"}, {4166.666, 3, "4166.666"},
		{83.334, 3, "83.334"}, {1.0, 3, "1.0"},      {-5.5, 3, "-5.5"},   {-0.0125, 3, "-0.012"},  {1.0, 0, "1.0"},
		{2.75, 1, "2.7"},
	};
	char b[64];
	for (auto &c : cases)
		EXPECT_EQ(c.text, text_of(make_decimaltext(c.value, c.digits, b, sizeof b), b)) << c.value;
	// Both kinds of overflow return a negative number: a value too large to write out, and a
	// buffer too short for the text.
	EXPECT_LT(make_decimaltext(1e300, 3, b, sizeof b), 0);
	EXPECT_LT(make_decimaltext(12345.5, 3, b, 4), 0);
}

TEST(XCommand2Text, CommandTexts)
{
	char b[128];
	cmd2_xlong2 gt(1, 0, "GT", "");
	// The last argument is the default, and the default setting text joins the defaults of both
	// parameters into GT18,0.
	gt.support_range(0, 0, 18, 1, 18);
	gt.support_range(1, 0, 63, 1, 0);
	EXPECT_EQ("GT18,0", text_of(gt.get_defaultsetting_text(b, sizeof b), b));

	cmd2_xLD ld(1, 0, "LD", "");
	// The size and the sign are separate arguments; a last argument of 1 puts the minus in front.
	EXPECT_EQ("LD-5", text_of(ld.get_submit_text(b, sizeof b, 5, 1), b));
	EXPECT_EQ("LD12", text_of(ld.get_submit_text(b, sizeof b, 12, 0), b));

	cmd2_xregionarray oe(1, 0, "OE", "");
	// A region here is a first and a last pixel, so 1983 goes out unchanged. A count of 0 sends
	// zeros whatever the array holds, and a count of 5 is refused.
	const LINE_REGIONPOS one[] = {{0, 1983}};
	EXPECT_EQ("OE1,0,1983", text_of(oe.get_submit_text(b, sizeof b, 1, one), b));
	EXPECT_EQ("OE0,0,0", text_of(oe.get_submit_text(b, sizeof b, 0, one), b));
	EXPECT_EQ(ZELOERR_INVALIDPARAM, oe.get_submit_text(b, sizeof b, 5, one));

	cmd2_xUE ue(1, 0, "UE", "");
	// Here the second number is a width, not a last pixel. The text always has four pairs, and
	// unused ones are filled with zeros.
	const LINE_REGION whole[] = {{0, 4608}};
	EXPECT_EQ("UE0,4608,0,0,0,0,0,0", text_of(ue.get_submit_text(b, sizeof b, whole, 1), b));

	cmd2_xLG lg(1, 0, "LG", "");
	lg.support_range_lut(0, 16383, 1);
	lg.set_valuedefault_lutparams(0, 16383, 0, 16383);
	// The gamma step of 0.01 sets the number of decimals sent to 2, which is why 2.25 goes out
	// whole further down.
	lg.support_range_gamma(0.01, 5.0, 0.01, 1.0);
	EXPECT_EQ("LG0,16383,0,16383,1.0", text_of(lg.get_defaultsetting_text(b, sizeof b), b));
	EXPECT_EQ(2, lg.get_gammadecimals());
	EXPECT_EQ("LG0,100,0,200,2.25", text_of(lg.get_submit_text(b, sizeof b, 0, 100, 0, 200, 2.25), b));

	cmd2_xCM cm(1, 0, "CM", "");
	// Mode 1024 means a level set by the user, so the level itself is sent. Any other mode is sent
	// as its own number and the level is ignored.
	EXPECT_EQ("CM3000", text_of(cm.get_submit_text(b, sizeof b, 1024, 3000), b));
	EXPECT_EQ("CM1", text_of(cm.get_submit_text(b, sizeof b, 1, 3000), b));

	cmd2_xtime te(1, 0, "TE", "");
	EXPECT_EQ("TE600.000000", text_of(te.get_submit_text(b, sizeof b, 600), b));
	// Without a decimal limit the time has six fixed digits; with one it takes the short form, cut
	// at that many digits.
	te.decimals = 3;
	EXPECT_EQ("TE600.0", text_of(te.get_submit_text(b, sizeof b, 600), b));

	cmd2_xSS ss(1, 0, "SS", "");
	ss.decimals = 3;
	// SS carries mode and speed in one number: mode 3 is the negative speed, and mode 2 is sent as
	// 0.0 whatever the speed.
	EXPECT_EQ("SS-200.5", text_of(ss.get_submit_text(b, sizeof b, 3, 200.5), b));
	EXPECT_EQ("SS0.0", text_of(ss.get_submit_text(b, sizeof b, 2, 200.5), b));

	cmd2_xTP tp(1, 0, "TP", "");
	EXPECT_EQ("TP0,0,0,0", text_of(tp.get_defaultsetting_text(b, sizeof b), b));
	// CT can only be asked for, so it has no setting to send. The GT case after it has a valid
	// setting but only 4 bytes for a text that needs 7 with its terminator.
	cmd2_xnoparam ct(2, 0, 64, "CT", "");
	EXPECT_EQ(ZELOERR_UNREACH, ct.get_defaultsetting_text(b, sizeof b));
	EXPECT_EQ(ZELOERR_INVALIDPARAM, gt.get_submit_text(b, 4, 18, 0));
}

TEST(XCommand2Support, ListsRangesAndSendDecision)
{
	cmd2_xlong1 gm(1, 0, "GM", "");
	// The last argument is the default. The range of a listed parameter gives just its ends, 0 and
	// 18, so is_support has to be asked before using a value between them, such as 9.
	gm.support_mode(0, 8, 18, 0);
	ASSERT_NE(nullptr, gm.get_support_array());
	EXPECT_EQ(3, gm.get_support_array()->count());
	int32_t min, max, step, d;
	gm.get_support_range(min, max, step, d);
	EXPECT_EQ(0, min);
	EXPECT_EQ(18, max);
	EXPECT_EQ(0, d);
	for (int v : {0, 8, 18})
		EXPECT_TRUE(gm.is_support(v)) << v;
	EXPECT_FALSE(gm.is_support(9));

	cmd2_xlong1 r(1, 0, "AI", "");
	r.support_range(1, 255, 1);
	EXPECT_TRUE(r.is_support(128));
	EXPECT_FALSE(r.is_support(256));
	// A step of 0 allows no values in between, so 6 is refused although it lies between 5 and 9.
	r.support_range(5, 9, 0);
	EXPECT_TRUE(r.is_support(5));
	EXPECT_FALSE(r.is_support(6));

	struct
	{
		// An unchanged value is skipped only for a plainly supported command. Either send flag,
		// the volatile flag or a missing supported flag forces it out again, and a changed value
		// is always sent.
		uint8_t flags, sendflags;
		int send;
	} cases[] = {{CMD2_SUPPORTED, 0, 0},
	             {CMD2_SUPPORTED, CMD2_ALWAYSSEND, 1},
	             {CMD2_SUPPORTED, CMD2_RESENDONCE, 1},
	             {CMD2_SUPPORTED | CMD2_VOLATILE, 0, 1},
	             {CMD2_WRITABLE, 0, 1}};
	for (auto &c : cases) {
		cmd2_xlong1 x(1, 0, "X", "");
		x.flags = c.flags;
		x.sendflags = c.sendflags;
		x.set_value(3);
		EXPECT_EQ(c.send, x.check_submit(3)) << int(c.flags) << " " << int(c.sendflags);
		EXPECT_EQ(1, x.check_submit(4));
	}

	cmd2_xSS ss(1, 0, "SS", "");
	// SS needs both its modes and its speed range before it counts as supported; the modes alone
	// are not enough.
	ss.support_range_mode(1, 2, 0);
	EXPECT_FALSE(ss.is_supported());
	ss.support_range_speed(200, 20000, 0.001, 20000);
	EXPECT_TRUE(ss.is_supported());
	EXPECT_TRUE(ss.is_support(0));
	EXPECT_TRUE(ss.is_support(500));
	EXPECT_FALSE(ss.is_support(-500));

	cmd2_xlong3 js(1, 0, "JS", "");
	js.support_range(0, 0, 0, 1);
	// Parameter 1 is left out on purpose: all three need a range before the command is supported,
	// in whatever order they are given.
	js.support_range(2, 0, 10, 1);
	EXPECT_FALSE(js.is_supported());
	js.support_range(1, 0, 0, 1);
	EXPECT_TRUE(js.is_supported());
}

TEST(XCommand2Support, StepsThatFollowTheBinning)
{
	cmd2_xTI ti(1, 0, "TI", "");
	ti.support_range(0, 0, 15, 1, 0);
	ti.support_range(1, 1, 16, 1, 16);
	// With this set, a binning of 2 becomes the step and both ends move inwards to multiples of
	// it, so 0 to 15 becomes 0 to 14 and 1 to 16 becomes 2 to 16. A binning of 3 leaves the step
	// at 1.
	ti.stepadjust = 1;
	int32_t min, max, step, d;
	ti.change_step(3);
	ti.get_support_range(0, min, max, step, d);
	EXPECT_EQ(15, max);
	EXPECT_EQ(1, step);
	ti.change_step(2);
	ti.get_support_range(0, min, max, step, d);
	EXPECT_EQ(14, max);
	EXPECT_EQ(2, step);
	ti.get_support_range(1, min, max, step, d);
	EXPECT_EQ(2, min);
	EXPECT_EQ(16, max);
	EXPECT_EQ(2, step);

	cmd2_xtime_sp1 t(1, 0, "SS", "");
	t.support_range(83.334, 10000, 0.001, 10000);
	// The index is one less than the binning, so entry 1 with its limit of 5000 is the one that
	// applies at binning 2.
	t.support_range_bin(0, 333.333, 10000);
	t.support_range_bin(1, 166.667, 5000);
	t.support_range_sp1(166.667, 600);
	t.set_value(8000);
	EXPECT_DOUBLE_EQ(8000, t.get_value());
	t.set_binning_value(2);
	EXPECT_DOUBLE_EQ(5000, t.get_value()); // clamped, not stored
	t.perbinning = 1;
	t.set_binning_value(2);
	// The special mode brings in its own upper limit of 600, which now holds back the same stored
	// 8000.
	t.enable_spmode(1);
	EXPECT_DOUBLE_EQ(600, t.get_value());
}

TEST(XCommand2Reply, InquiryEcho)
{
	// A reply must echo the mnemonic without its question mark, and the text is whatever follows.
	// The letter counts as part of the echo, so the answer to another inquiry is not taken for
	// this one.
	cmd2_x14inq cai(2, 0, 64, "?CAI T", "");
	EXPECT_EQ(1, cai.interpret_response("CAI T K59952-321", -1));
	EXPECT_STREQ("K59952-321", cai.get_text());
	EXPECT_EQ(ZELOERR_WRONGHANDSHAKE, cai.interpret_response("CAI N K59952-321", -1));
	// Shorter than the mnemonic: no text, and nothing read past the reply.
	EXPECT_EQ(1, cai.interpret_response("CAI T", -1));
	EXPECT_STREQ("", cai.get_text());
	EXPECT_EQ(ZELOERR_WRONGHANDSHAKE, cai.interpret_response("CAI", -1));
	cmd2_x14inq ver(2, 0, 64, "?VER", "");
	EXPECT_EQ(1, ver.interpret_response("VER 0.01.01", -1));
	EXPECT_STREQ("0.01.01", ver.get_text());
}

TEST(XCommand2Reply, StatusJudgementAndTables)
{
	cmd2_xBJ bj(3, 0, "BJ", "");
	// The target index is added to the query text and also picks the place where the judgement
	// from the reply is kept.
	bj.set_targetindex(1);
	char b[16];
	EXPECT_EQ("BJ1", text_of(bj.get_query_text(b, sizeof b), b));
	struct
	{
		const char *reply;
		int result, judgement;
	} cases[] = {{"OK", 1, 1}, {"NG", 1, 2}, {"\x15", 1, 0}, {"XX", ZELOERR_WRONGHANDSHAKE, 0}};
	for (auto &c : cases) {
		EXPECT_EQ(c.result, bj.interpret_response(c.reply, -1)) << c.reply;
		if (c.result == 1) {
			EXPECT_EQ(c.judgement, bj.get_judgmentresult());
			EXPECT_EQ(c.judgement, bj.get_judgment(1));
		}
	}
	bj.set_targetindex(7);
	EXPECT_EQ(1, bj.interpret_response("OK", -1));

	cmd2_xQH qh(2, 0, "QH", "");
	// The same byte means a failed read for QH, so a caller cannot treat it alike for every
	// command. A mode of 3 turns on both flags.
	EXPECT_EQ(ZELOERR_FAILREADCAMERA, qh.interpret_response("\x15", -1));
	EXPECT_EQ(1, qh.interpret_response("3", -1));
	int v, a, bflag;
	qh.get_calibration_mode(v, a, bflag);
	EXPECT_TRUE(a && bflag);

	cmd2_xFC fc(2, 0, "FC", "");
	// Targets 0 to 15 name one table and 16 asks for all of them, which makes 17 the first invalid
	// one. The reply for all must hold exactly the 16 fields, so 15 are refused. In each field bit
	// 1 is dark and bit 2 is shading.
	fc.set_tablecount(16);
	ASSERT_EQ(1, fc.set_targettableindex(16));
	EXPECT_EQ(0, fc.set_targettableindex(17));
	EXPECT_EQ(ZELOERR_WRONGHANDSHAKE, fc.interpret_response("1,2,3,0,0,0,0,0,0,0,0,0,0,0,1", -1));
	EXPECT_EQ(1, fc.interpret_response("1,2,3,0,0,0,0,0,0,0,0,0,0,0,1,3", -1));
	EXPECT_TRUE(fc.is_enable_dark(0));
	EXPECT_TRUE(fc.is_enable_shading(1));
	EXPECT_TRUE(fc.is_enable_dark(15) && fc.is_enable_shading(15));
	EXPECT_EQ(-1, fc.get_calibstat(16));
	EXPECT_EQ(ZELOERR_WRONGHANDSHAKE, fc.interpret_response("\x15", -1));
	// With a single table as target the reply is one number, stored under that table.
	fc.set_targettableindex(2);
	EXPECT_EQ(1, fc.interpret_response("2", -1));
	EXPECT_EQ(2, fc.get_calibstat(2));

	cmd2_xQFn qf(2, 0, 16, "QF", "");
	// In this form both states must be present, and the second one is the backward state.
	qf.twostatus = 1;
	EXPECT_EQ(ZELOERR_WRONGHANDSHAKE, qf.interpret_response("1", -1));
	EXPECT_EQ(1, qf.interpret_response("1,2", -1));
	EXPECT_EQ(2, qf.get_backward_status());

	// Three readings, each closed by a comma; a short list keeps the
	// readings taken before.
	cmd2_xMT mt(2, 0, 64, "MT", "");
	const struct {
		const char *reply;
		int result;
		int readings[3];
	} mts[] = {
		{ "25,26,-3,", 1, { 25, 26, -3 } },
		{ "25,26", ZELOERR_WRONGHANDSHAKE, { 25, 26, -3 } },
		{ "7,8,9", ZELOERR_WRONGHANDSHAKE, { 25, 26, -3 } }, // the last comma missing
		{ "7,,9,", ZELOERR_WRONGHANDSHAKE, { 25, 26, -3 } },
		{ "7,8,9,\r", 1, { 7, 8, 9 } },
	};
	// The rows share one object and depend on their order: the three refused replies must still
	// show the readings of the first row. An empty field is refused, and a carriage return after
	// the last comma is allowed.
	for (const auto &c : mts) {
		EXPECT_EQ(c.result, mt.interpret_response(c.reply, -1)) << c.reply;
		for (int i = 0; i < 3; i++)
			EXPECT_EQ(c.readings[i], mt.get_reading(i)) << c.reply << " " << i;
	}
}

TEST(XCommand2Reply, SensorBlocksAndLinkedReplies)
{
	cmd2_xZigzag py(2, 0, "PY", "");
	// No sensor is chosen at the start, and with 4 sensors the valid targets are 0 to 3. A reply
	// without a valid target is refused, so no offset lands in the wrong place.
	py.set_sensorcount(4);
	EXPECT_EQ(ZELOERR_INVALIDPARAM, py.interpret_response("5", -1)); // target -1
	py.set_targetsensorindex(4);
	EXPECT_EQ(ZELOERR_INVALIDPARAM, py.interpret_response("5", -1));
	py.set_targetsensorindex(2);
	EXPECT_EQ(1, py.interpret_response("-5", -1));
	EXPECT_EQ(-5, py.get_value(2));
	EXPECT_EQ(ZELOERR_WRONGHANDSHAKE, py.interpret_response("x", -1));

	cmd2_xnoparam qr(2, 0, 16, "QR", "");
	cmd2_xlong1 ro(1, 0, "RO", "");
	cmd2_xlong1 ui(1, 0, "UI", "");
	// The index says which field of the QR reply belongs to the command. From "3,50" RO takes 3
	// and UI takes 50, while QR keeps the whole text.
	ro.link_to(&qr, 0);
	ui.link_to(&qr, 1);
	EXPECT_EQ(1, ro.interpret_response(&qr, "3,50", -1));
	EXPECT_EQ(1, ui.interpret_response(&qr, "3,50", -1));
	EXPECT_EQ(3, ro.get_value());
	EXPECT_EQ(50, ui.get_valuedefault());
	EXPECT_STREQ("3,50", qr.get_text());
	// The reply has no second field for UI, so it fails. A source other than the linked command is
	// refused before its text matters.
	EXPECT_EQ(ZELOERR_WRONGHANDSHAKE, ui.interpret_response(&qr, "3", -1));
	EXPECT_EQ(ZELOERR_UNREACH, ro.interpret_response(&ui, "3", -1));
}

} // namespace
