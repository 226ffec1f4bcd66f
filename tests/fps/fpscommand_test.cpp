/*
 * FPS command objects: their texts written whole or refused, the checks and
 * reading of the camera's answers (short answers read in blocks of their
 * exact size, so that a read past the answer shows), range answers, the
 * supported-value tests, the submit rule and the command table.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <memory>
#include <string>

#include "FPSCMD.h"
#include "zeloapi4.h"

namespace {

/* An answer in a heap block of its exact size (terminator included). */
std::unique_ptr<char[]> exact(const std::string &text)
{
	// A std::string may hold more memory than its text needs, which would hide a read past the
	// end. This block stops right behind the terminator, so a memory checker can see the first
	// byte read too far.
	std::unique_ptr<char[]> p(new char[text.size() + 1]);
	memcpy(p.get(), text.c_str(), text.size() + 1);
	return p;
}

// One command of each value class, built anew in a test so that no stored value or support setting
// carries over from another. Nothing is declared supported here; a test that needs a range, a list
// or a letter adds it itself.
struct commands
{
	fcmd_char smd{0x30404, "SMD"};
	fcmd_long fho{0x30404, "FHO"};
	fcmd_real tmp{0x80, "TMP"};
	fcmd_FDHV fdh{"FDH"};
};

// Runs each text maker three times: with a buffer that just fits, with one byte less, and with no
// buffer. A maker returns the text length without the terminator on success and
// ZELOERR_INVALIDPARAM on refusal.
TEST(fpscommand_text, texts_are_written_whole_or_refused)
{
	commands c;
	// The "letter default" row depends on this: a letter command takes its default from its
	// supported letters, and without one it refuses to make the text.
	c.smd.support("A");
	struct text_case
	{
		const char *what;
		std::function<int(char *, int)> make;
		std::string text;
	} cases[] = {
		{"letter", [&](char *b, int n) { return c.smd.get_submit_text(b, n, 'A'); }, "SMD A"},
		{"letter default", [&](char *b, int n) { return c.smd.get_defaultsetting_text(b, n); }, "SMD A"},
		{"integer", [&](char *b, int n) { return c.fho.get_submit_text(b, n, 0); }, "FHO 0"},
		{"negative integer", [&](char *b, int n) { return c.fho.get_submit_text(b, n, -12); }, "FHO -12"},
		{"real", [&](char *b, int n) { return c.tmp.get_submit_text(b, n, 25); }, "TMP 25.000000"},
		{"equal lengths", [&](char *b, int n) { return c.fdh.get_submit_text(b, n, 10, 20, 300, 300); }, "FDH 10,20,300"},
		{"two lengths", [&](char *b, int n) { return c.fdh.get_submit_text(b, n, 10, 20, 300, 200); },
		 "FDH 10,20,300,200"},
		{"query", [&](char *b, int n) { return c.smd.get_query_text(b, n); }, "?SMD"},
	};
	for (const text_case &tc : cases) {
		SCOPED_TRACE(tc.what);
		// The size passed counts the terminator, the returned length does not: "SMD A" needs 6
		// bytes and returns 5.
		const int fit = (int)tc.text.size() + 1;
		char buffer[64];
		memset(buffer, 'x', sizeof buffer);
		EXPECT_EQ(tc.make(buffer, fit), (int)tc.text.size());
		EXPECT_EQ(std::string(buffer), tc.text);

		// One byte too small: refused, nothing written past the given size.
		memset(buffer, 'x', sizeof buffer);
		// For "SMD A" the size given is now 5. The refusal must leave an empty string in byte 0
		// and the filler from byte 5 on; the bytes between are not checked, so a maker may have
		// used them.
		EXPECT_EQ(tc.make(buffer, fit - 1), ZELOERR_INVALIDPARAM);
		EXPECT_EQ(buffer[0], 0);
		for (int i = fit - 1; i < (int)sizeof buffer; ++i)
			EXPECT_EQ(buffer[i], 'x') << "byte " << i;
		EXPECT_EQ(tc.make(nullptr, fit), ZELOERR_INVALIDPARAM);
	}
}

// Unlike the other text makers, this one returns 1 for a text made and 0 for no range query, not a
// length. With kind 0 the buffer must stay as it was, so a caller has to look at the result before
// using the text.
TEST(fpscommand_text, range_queries_follow_the_kind)
{
	fcmd_long fho(0x30404, "FHO");
	char buffer[16] = "unchanged";
	EXPECT_EQ(fho.get_queryrange_text(buffer, sizeof buffer), 0);
	EXPECT_STREQ(buffer, "unchanged");
	fho.queryrange_kind = 1;
	EXPECT_EQ(fho.get_queryrange_text(buffer, sizeof buffer), 1);
	EXPECT_STREQ(buffer, "%FHO");
	fho.queryrange_kind = 2;
	EXPECT_EQ(fho.get_queryrange_text(buffer, sizeof buffer), 1);
	EXPECT_STREQ(buffer, "FHO ?");
	// "FHO ?" has five characters and needs a sixth byte for the terminator, so 5 is one too few.
	EXPECT_EQ(fho.get_queryrange_text(buffer, 5), ZELOERR_INVALIDPARAM);
}

TEST(fpscommand_text, a_letter_command_without_a_default_makes_no_text)
{
	fcmd_char act(0, "ACT");
	// The buffer starts uninitialised, so the comparison with "" holds only because the refusal
	// itself writes the terminator.
	char buffer[16];
	EXPECT_EQ(act.get_defaultsetting_text(buffer, sizeof buffer), ZELOERR_INVALIDPARAM);
	EXPECT_STREQ(buffer, "");
}

// An acknowledgement is judged by the mnemonic, whatever its case, and by the separator behind it;
// the value is not compared with anything that was sent. A bare mnemonic is refused for a command
// that takes a parameter.
TEST(fpscommand_answer, acknowledgements)
{
	fcmd_char smd(0x30404, "SMD");
	fcmd_long fho(0x30404, "FHO");
	fcmd_char bare(0, "TRG");
	// With this type the answer must be the mnemonic and nothing more: "TRG" passes, while "TRG "
	// with its trailing blank does not.
	bare.cmdtype = CMDTYPE_NOPARAM;
	// This mnemonic contains a blank itself, and its value is then set off by a comma: "WBL L,5"
	// passes and "WBL L 5" does not.
	fcmd_char longer(0, "WBL L");
	struct ack_case
	{
		fpscommand *cmd;
		const char *reply;
		int result;
	} cases[] = {
		{&smd, "SMD A", 1},
		{&smd, "smd A", 1},
		{&smd, "SMDA", ZELOERR_WRONGHANDSHAKE},
		{&smd, "SM A", ZELOERR_WRONGHANDSHAKE},
		{&smd, "SMD", ZELOERR_WRONGHANDSHAKE},
		{&smd, "", ZELOERR_WRONGHANDSHAKE},
		{&fho, "FHO 8", 1},
		{&fho, "FHW 8", ZELOERR_WRONGHANDSHAKE},
		{&bare, "TRG", 1},
		{&bare, "TRG ", ZELOERR_WRONGHANDSHAKE},
		{&longer, "WBL L,5", 1},
		{&longer, "WBL L 5", ZELOERR_WRONGHANDSHAKE},
	};
	for (const ack_case &tc : cases) {
		SCOPED_TRACE(tc.reply);
		auto reply = exact(tc.reply);
		EXPECT_EQ(tc.cmd->check_response(reply.get()), tc.result);
	}
	EXPECT_EQ(smd.check_response(nullptr), ZELOERR_WRONGHANDSHAKE);
}

// Good answers first store 8, 2.5 and 1,2,3. The bad ones are well formed but too large for their
// type, so the refusal has to come from a range check and not from the syntax.
TEST(fpscommand_answer, numbers_that_do_not_fit_are_refused_and_the_old_value_kept)
{
	commands c;
	auto fho = exact("FHO 8");
	ASSERT_EQ(c.fho.interpret_response(fho.get(), 5), 1);
	auto tmp = exact("TMP 2.5");
	ASSERT_EQ(c.tmp.interpret_response(tmp.get(), 7), 1);
	auto fdh = exact("FDH 1,2,3");
	ASSERT_EQ(c.fdh.interpret_response(fdh.get(), 9), 1);
	// -2147483649 is one below the smallest 32-bit integer. It still fits a 64-bit long, so a
	// conversion through such a type reports no overflow and the result must be compared with the
	// 32-bit limits as well. 1e999 lies beyond the range of a double.
	struct bad_case
	{
		fpscommand *cmd;
		const char *reply;
	} cases[] = {
		{&c.fho, "FHO 99999999999"},
		{&c.fho, "FHO -2147483649"},
		{&c.tmp, "TMP 1e999"},
		{&c.tmp, "TMP -1e999"},
		{&c.fdh, "FDH 1,99999999999,3"},
	};
	for (const bad_case &tc : cases) {
		SCOPED_TRACE(tc.reply);
		auto reply = exact(tc.reply);
		EXPECT_EQ(tc.cmd->interpret_response(reply.get(), (int)strlen(tc.reply)), ZELOERR_WRONGHANDSHAKE);
	}
	EXPECT_EQ(c.fho.get_value(), 8);
	EXPECT_DOUBLE_EQ(c.tmp.get_value(), 2.5);
	int a, b, cc, d;
	c.fdh.get_value(a, b, cc, d);
	// The refused window answer has the same first value as the stored one and fails at its
	// second, so the second is the part to look at: it must still be 2.
	EXPECT_EQ(b, 2);
}

TEST(fpscommand_answer, values_are_read_from_well_formed_answers)
{
	commands c;
	auto smd = exact("SMD A");
	EXPECT_EQ(c.smd.interpret_response(smd.get(), 5), 1);
	EXPECT_EQ(c.smd.get_value(), 'A');

	auto fho = exact("FHO -16");
	EXPECT_EQ(c.fho.interpret_response(fho.get(), 7), 1);
	EXPECT_EQ(c.fho.get_value(), -16);

	auto tmp = exact("TMP -12.5e1");
	EXPECT_EQ(c.tmp.interpret_response(tmp.get(), 11), 1);
	EXPECT_DOUBLE_EQ(c.tmp.get_value(), -125.0);

	// Three values mean that both lengths are equal, so the third is stored as the fourth too:
	// 10,20,300 reads back as 10, 20, 300, 300. This mirrors the submit text, which leaves out an
	// equal fourth value.
	auto three = exact("FDH 10,20,300");
	EXPECT_EQ(c.fdh.interpret_response(three.get(), 13), 1);
	int a, b, cc, d;
	c.fdh.get_value(a, b, cc, d);
	EXPECT_EQ(a, 10);
	EXPECT_EQ(b, 20);
	EXPECT_EQ(cc, 300);
	EXPECT_EQ(d, 300);

	auto four = exact("FDH 1,2,3,4");
	EXPECT_EQ(c.fdh.interpret_response(four.get(), 11), 1);
	EXPECT_EQ(c.fdh.get_value(3), 4);
	// The parts are numbered 0 to 3; an index behind them gives -1 instead of reading past the
	// stored values.
	EXPECT_EQ(c.fdh.get_value(4), -1);

	// The length given cuts the answer short of its terminator.
	auto cut = exact("FHO 1234");
	// Three characters cover the mnemonic alone. The digits are still in the block, so a parser
	// that ran on to the terminator would wrongly store 1234 over the -16 read earlier.
	EXPECT_EQ(c.fho.interpret_response(cut.get(), 3), ZELOERR_WRONGHANDSHAKE);
	EXPECT_EQ(c.fho.get_value(), -16);
}

// The values sit at fixed places behind the mnemonic: an answer that ends at
// or right after the mnemonic, or holds fewer than three window values, is
// refused without a read past its end (each in a block of its exact size)
// and the stored value stays.
TEST(fpscommand_answer, short_answers_are_refused_without_reading_past_them)
{
	commands c;
	// The stored values differ from what the answers below contain, so that a value written before
	// the refusal would show at the end of the test.
	c.smd.set_value('N');
	c.fho.set_value(77);
	c.tmp.set_value(1.5);
	c.fdh.set_value(1, 2, 3, 4);
	struct short_case
	{
		fpscommand *cmd;
		const char *reply;
	} cases[] = {
		{&c.smd, "SMD"}, {&c.smd, "SMD "}, {&c.smd, "SMDA"}, {&c.smd, "SM A"}, {&c.smd, ""},
		{&c.fho, "FHO"}, {&c.fho, "FHO "}, {&c.fho, "FHOx"}, {&c.fho, "FHO -"}, {&c.fho, ""},
		{&c.tmp, "TMP"}, {&c.tmp, "TMP "}, {&c.tmp, "TMP -."}, {&c.tmp, "TMP e5"},
		{&c.fdh, "FDH"}, {&c.fdh, "FDH 10,20"}, {&c.fdh, "FDH 10,20,"}, {&c.fdh, "FDH 10,20,30,"},
		{&c.fdh, "FDH 10;20;30"},
	};
	for (const short_case &tc : cases) {
		SCOPED_TRACE(tc.reply);
		auto reply = exact(tc.reply);
		EXPECT_EQ(tc.cmd->interpret_response(reply.get(), (int)strlen(tc.reply)), ZELOERR_WRONGHANDSHAKE);
	}
	EXPECT_EQ(c.smd.get_value(), 'N');
	EXPECT_EQ(c.fho.get_value(), 77);
	EXPECT_EQ(c.tmp.get_value(), 1.5);
	int a, b, cc, d;
	c.fdh.get_value(a, b, cc, d);
	// Packs the four parts into one number, 1234 for 1, 2, 3, 4. Had "FDH 10,20,30," stored its
	// three values before being refused, the result would be 12304.
	EXPECT_EQ(a * 1000 + b * 100 + cc * 10 + d, 1234);
	EXPECT_EQ(c.smd.interpret_response(nullptr, 0), ZELOERR_WRONGHANDSHAKE);
}

TEST(fpscommand_answer, option_text_stands_behind_the_mnemonic_or_at_the_end)
{
	// The third argument is the option text, which belongs to the command as much as its mnemonic
	// does: an answer without it is refused even when its number is well formed.
	fcmd_long gain(0, "CEG", "/2");
	struct option_case
	{
		const char *reply;
		int result;
		int value;
	} cases[] = {
		{"CEG 5/2", 1, 5},
		{"CEG/2 7", 1, 7},
		{"CEG/27", ZELOERR_WRONGHANDSHAKE, 7}, // the number starts one character behind the option
		{"CEG 8", ZELOERR_WRONGHANDSHAKE, 7},
		{"CEG/", ZELOERR_WRONGHANDSHAKE, 7},
	};
	// The rows share one object and their order matters: the second stores 7, and the refused rows
	// after it expect to find that 7 untouched.
	for (const option_case &tc : cases) {
		SCOPED_TRACE(tc.reply);
		auto reply = exact(tc.reply);
		EXPECT_EQ(gain.interpret_response(reply.get(), (int)strlen(tc.reply)), tc.result);
		EXPECT_EQ(gain.get_value(), tc.value);
	}
	char buffer[16];
	// The submit text puts the option at the end, behind the value. "CEG 3/2" has 7 characters, so
	// a size of 7 leaves no room for the terminator and is refused below.
	EXPECT_EQ(gain.get_submit_text(buffer, sizeof buffer, 3), 7);
	EXPECT_STREQ(buffer, "CEG 3/2");
	EXPECT_EQ(gain.get_submit_text(buffer, 7, 3), ZELOERR_INVALIDPARAM);
	EXPECT_TRUE(gain.is_query_text("?ceg/2"));
	// A query for the mnemonic alone does not count as a query of this command; the option must be
	// there too, in either case of letters.
	EXPECT_FALSE(gain.is_query_text("?CEG"));
}

TEST(fpscommand_answer, query_texts_are_recognised)
{
	// The question mark and the whole mnemonic are required, while the case of the letters does
	// not matter.
	fcmd_char smd(0x30404, "SMD");
	EXPECT_TRUE(smd.is_query_text("?SMD"));
	EXPECT_TRUE(smd.is_query_text("?smd"));
	EXPECT_FALSE(smd.is_query_text("?SM"));
	EXPECT_FALSE(smd.is_query_text("SMD"));
	EXPECT_FALSE(smd.is_query_text(nullptr));
}

TEST(fpscommand_range, range_answers)
{
	fcmd_long fho(0x30404, "FHO");
	const char *cursor = "%FHO 0-100";
	// The answer itself is well formed; it is turned down because the command's queryrange_kind is
	// still 0, and with a different error than a malformed answer gets.
	EXPECT_EQ(fho.interpret_queryrange_response(cursor), ZELOERR_UNREACH);

	fho.queryrange_kind = 1;
	fho.support_range(0, 0, 4, 8);
	// The limits may be parted by a comma or a dash, with blanks around it. In "1--1" the first
	// dash separates and the second is a sign, giving 1 and -1; a maximum below the minimum is
	// accepted as it comes. Kind 1 does without the leading percent sign, but kind 2 insists on
	// the question mark.
	struct range_case
	{
		int kind;
		const char *reply;
		int result;
		int min, max;
	} cases[] = {
		{1, "%FHO 0-100", 1, 0, 100},
		{1, "FHO -5 , 10", 1, -5, 10},
		{1, "fho 1--1", 1, 1, -1},
		{1, "FHO 0 100", ZELOERR_WRONGHANDSHAKE, 0, 0},
		{1, "%FHO 0-", ZELOERR_WRONGHANDSHAKE, 0, 0},
		{1, "%FHO", ZELOERR_WRONGHANDSHAKE, 0, 0},
		{1, "%FHW 0-100", ZELOERR_WRONGHANDSHAKE, 0, 0},
		{2, "FHO ? 3,4", 1, 3, 4},
		{2, "FHO 3,4", ZELOERR_WRONGHANDSHAKE, 0, 0},
		{2, "FHO ?", ZELOERR_WRONGHANDSHAKE, 0, 0},
	};
	for (const range_case &tc : cases) {
		SCOPED_TRACE(tc.reply);
		fcmd_long cmd(0x30404, "FHO");
		cmd.queryrange_kind = tc.kind;
		// A fresh command starts with the limits 0 and 0, so the refused rows, which expect 0 and
		// 0, show that a bad answer leaves the range alone.
		cmd.support_range(0, 0, 4, 8);
		auto reply = exact(tc.reply);
		const char *at = reply.get();
		EXPECT_EQ(cmd.interpret_queryrange_response(at), tc.result);
		// No row expects -99, so an output that the call failed to fill would be noticed.
		int min = -99, max = -99, step = -99;
		ASSERT_EQ(cmd.get_support_range(min, max, step), 1);
		EXPECT_EQ(min, tc.min);
		EXPECT_EQ(max, tc.max);
		// The step and the default stay what the model declared.
		EXPECT_EQ(step, 4);
		EXPECT_EQ(cmd.get_valuedefault(), 8);
	}

	fcmd_real tmp(0x80, "TMP");
	tmp.queryrange_kind = 1;
	tmp.support_range(0, 0, 0.5);
	auto reply = exact("%TMP -10.5,6e1");
	const char *at = reply.get();
	EXPECT_EQ(tmp.interpret_queryrange_response(at), 1);
	double min, max, step;
	tmp.get_support_range(min, max, step);
	EXPECT_DOUBLE_EQ(min, -10.5);
	EXPECT_DOUBLE_EQ(max, 60);
	EXPECT_DOUBLE_EQ(step, 0.5);
	// A point without a digit is not a number, so the lower limit is missing although the rest can
	// be read.
	auto bad = exact("%TMP .-1");
	at = bad.get();
	EXPECT_EQ(tmp.interpret_queryrange_response(at), ZELOERR_WRONGHANDSHAKE);

	fcmd_FDHV fdh("FDH");
	auto any = exact("%FDH 1-2");
	at = any.get();
	EXPECT_EQ(fdh.interpret_queryrange_response(at), ZELOERR_UNREACH);
}

TEST(fpscommand_support, integer_ranges_and_lists)
{
	fcmd_long stepped(0, "FHO");
	// The grid runs 1, 5, 9 and so on up to 97. The maximum 100 is off that grid, being 99 above
	// the minimum with a step of 4, yet counts as supported; 99 does not.
	stepped.support_range(1, 100, 4, 1);
	EXPECT_EQ(stepped.support_flags, 3u);
	struct value_case
	{
		int v;
		int supported;
	} grid[] = {{1, 1}, {5, 1}, {97, 1}, {100, 1}, {6, 0}, {99, 0}, {0, 0}, {101, 0}};
	for (const value_case &tc : grid)
		EXPECT_EQ(stepped.is_support(tc.v), tc.supported) << tc.v;

	fcmd_long single(0, "CEG");
	// A step of 0 leaves the minimum as the one supported value: 9 is refused although it is the
	// declared maximum.
	single.support_range(3, 9, 0, 3);
	EXPECT_TRUE(single.is_support(3));
	EXPECT_FALSE(single.is_support(4));
	EXPECT_FALSE(single.is_support(9));
	EXPECT_EQ(single.get_support_array(), nullptr);

	fcmd_long list(0, "SPX");
	// The list is kept in ascending order whatever order it is given in, and its ends serve as the
	// range. The default is still the first value as given, 2, not the smallest. The step of 0
	// reported for a list does not limit it to its minimum.
	int unsorted[] = {2, 1, 4};
	EXPECT_EQ(list.support_modearray(unsorted, 3), 1);
	const array_long *values = list.get_support_array();
	ASSERT_NE(values, nullptr);
	ASSERT_EQ(values->count(), 3);
	EXPECT_EQ((*values)[0], 1);
	EXPECT_EQ((*values)[1], 2);
	EXPECT_EQ((*values)[2], 4);
	int min, max, step;
	ASSERT_EQ(list.get_support_range(min, max, step), 1);
	EXPECT_EQ(min, 1);
	EXPECT_EQ(max, 4);
	EXPECT_EQ(step, 0);
	EXPECT_EQ(list.get_valuedefault(), 2);
	EXPECT_TRUE(list.is_support(4));
	EXPECT_FALSE(list.is_support(3));

	// A second list adds its values; the default becomes its first.
	array_long more;
	more.append(102);
	more.append(2);
	EXPECT_EQ(list.support_modearray(more), 1);
	// 1, 2, 4 joined with 102 and 2 makes four values and not five, since the 2 is already there.
	EXPECT_EQ(list.get_support_array()->count(), 4);
	EXPECT_EQ(list.get_valuedefault(), 2);
	list.get_support_range(min, max, step);
	EXPECT_EQ(max, 102);

	fcmd_long none(0, "SVO");
	// With nothing declared the call returns 0, so a caller must check the result before relying
	// on the three outputs.
	EXPECT_EQ(none.get_support_range(min, max, step), 0);
}

TEST(fpscommand_support, real_and_window_ranges)
{
	fcmd_real tmp(0x80, "TMP");
	// Both ends of a real range have a small tolerance for rounding: 1e-11 outside is accepted and
	// 1e-9 outside is refused.
	tmp.support_range(0, 100, 0.1);
	EXPECT_TRUE(tmp.is_support(100 + 1e-11));
	EXPECT_FALSE(tmp.is_support(100 + 1e-9));
	EXPECT_TRUE(tmp.is_support(-1e-11));
	EXPECT_FALSE(tmp.is_support(-1e-9));

	fcmd_FDHV fdh("FDH");
	// Parts 0 and 1 are offsets, parts 2 and 3 the lengths that go with them. Besides its own
	// range, an offset plus its length may not exceed 3072: 10 + 3062 fits, 11 + 3062 does not.
	for (int part = 0; part < 2; ++part)
		fdh.support_range(part, 0, 3071, 1, 0);
	for (int part = 2; part < 4; ++part)
		fdh.support_range(part, 1, 3072, 1, 3072);
	// There is no part 4, so this declaration must have no effect: the checks below find no range
	// for it, the value 9 unsupported and the default of part 2 still 3072.
	fdh.support_range(4, 9, 9, 9, 9);
	struct window_case
	{
		int a, b, c, d;
		int supported;
	} cases[] = {
		{0, 0, 3072, 3072, 1},   {10, 0, 3062, 3072, 1}, {11, 0, 3062, 3072, 0}, {0, 1, 3072, 3072, 0},
		{0, 0, 0, 3072, 0},      {3071, 0, 1, 1, 1},     {-1, 0, 10, 10, 0},    {0, 0, 3073, 1, 0},
		{2147483647, 0, 1, 1, 0},
	};
	for (const window_case &tc : cases)
		EXPECT_EQ(fdh.is_support(tc.a, tc.b, tc.c, tc.d), tc.supported)
			<< tc.a << "," << tc.b << "," << tc.c << "," << tc.d;
	int min = 0, max = 0, step = 0;
	EXPECT_EQ(fdh.get_support_range(4, min, max, step), 0);
	EXPECT_EQ(fdh.get_valuedefault(2), 3072);
	EXPECT_FALSE(fdh.is_support(4, 9));
	char buffer[32];
	fdh.get_defaultsetting_text(buffer, sizeof buffer);
	// Both default lengths are 3072, so the text carries the length once.
	EXPECT_STREQ(buffer, "FDH 0,0,3072");
}

// Tells when a value has to be sent: a different one is, and an equal one is skipped unless
// force_submit is set, the command cannot be queried or it is volatile. The lambdas refer to the
// commands in c, so a change of flags takes effect at the next call.
TEST(fpscommand_submit, the_submit_rule_in_every_class)
{
	commands c;
	struct submit_case
	{
		const char *what;
		fpscommand *cmd;
		std::function<int(int same)> submit; // same: submit the stored value, else another
	} cases[] = {
		{"letter", &c.smd, [&](int same) { return c.smd.check_submit(same ? 'A' : 'N'); }},
		{"integer", &c.fho, [&](int same) { return c.fho.check_submit(same ? 8 : 9); }},
		{"real", &c.tmp, [&](int same) { return c.tmp.check_submit(same ? 25.0 : 25.5); }},
		{"window", &c.fdh, [&](int same) { return c.fdh.check_submit(1, 2, 3, same ? 4 : 5); }},
	};
	c.smd.set_value('A');
	c.fho.set_value(8);
	c.tmp.set_value(25.0);
	c.fdh.set_value(1, 2, 3, 4);
	for (const submit_case &tc : cases) {
		SCOPED_TRACE(tc.what);
		tc.cmd->support_flags = FPSCMD_QUERYABLE | FPSCMD_SETTABLE;
		EXPECT_EQ(tc.submit(1), 0);
		EXPECT_EQ(tc.submit(0), 1);
		tc.cmd->force_submit = 1;
		EXPECT_EQ(tc.submit(1), 1);
		// Cleared by hand, so that the results of 1 below come from the flags alone.
		tc.cmd->force_submit = 0;
		tc.cmd->support_flags = FPSCMD_SETTABLE;
		EXPECT_EQ(tc.submit(1), 1);
		tc.cmd->support_flags = FPSCMD_QUERYABLE | FPSCMD_SETTABLE | FPSCMD_VOLATILE;
		EXPECT_EQ(tc.submit(1), 1);
		tc.cmd->support_flags = FPSCMD_QUERYABLE;
		EXPECT_EQ(tc.submit(1), 0);
	}
}

TEST(fpscommand_table, seventeen_commands_in_member_order)
{
	// The rows stand in the order of the FPSCMD_ indices and the loop runs to FPSCMD_COUNT, so a
	// new command needs its row here at the same place; otherwise the loop would read past the
	// table.
	struct row
	{
		const char *mnemonic;
		int cmdtype;
		int flags;
	} expected[] = {
		{"SMD", CMDTYPE_CHAR, 0x30404}, {"FHO", CMDTYPE_LONG, 0x30404}, {"FHW", CMDTYPE_LONG, 0x30404},
		{"FVO", CMDTYPE_LONG, 0x30404}, {"FVW", CMDTYPE_LONG, 0x30404}, {"SVO", CMDTYPE_LONG, 0x400},
		{"SHB", CMDTYPE_LONG, 0x30404}, {"SVB", CMDTYPE_LONG, 0x30404}, {"SPX", CMDTYPE_LONG, 0x30404},
		{"CEG", CMDTYPE_LONG, 0x100},   {"ACT", CMDTYPE_CHAR, 0},       {"AMD", CMDTYPE_CHAR, 0x10006},
		{"ESC", CMDTYPE_CHAR, 0x10006}, {"DGS", CMDTYPE_LONG, 0x40000}, {"FDH", CMDTYPE_FDHV, 0x30404},
		{"FDV", CMDTYPE_FDHV, 0x30404}, {"TMP", CMDTYPE_REAL, 0x80},
	};
	FPS_COMMAND set;
	ASSERT_TRUE(set.is_valid());
	EXPECT_EQ(set.extra_time, 0);
	for (int i = 0; i < FPSCMD_COUNT; ++i) {
		SCOPED_TRACE(expected[i].mnemonic);
		fpscommand *c = set.command[i];
		ASSERT_NE(c, nullptr);
		EXPECT_STREQ(c->get_mnemonic(), expected[i].mnemonic);
		EXPECT_EQ(c->get_cmdtype(), expected[i].cmdtype);
		EXPECT_EQ(c->update_value_groups, expected[i].flags);
		EXPECT_EQ(c->update_attribute_groups, expected[i].flags);
		EXPECT_STREQ(c->get_option(), "");
		EXPECT_EQ(c->try_count, 3);
		EXPECT_EQ(c->queryrange_kind, 0);
		EXPECT_FALSE(c->is_supported());
		EXPECT_EQ(c->query_lifetime, 0);
		EXPECT_EQ(c->get_triggerready_protectiontime(), 0);
		EXPECT_EQ(set.find(expected[i].mnemonic), c);
		EXPECT_EQ(set.get_timeout(c), 5000);
	}
	// The typed accessors reach the same objects.
	EXPECT_EQ(set.SMD(), set.command[FPSCMD_SMD]);
	EXPECT_EQ(set.TMP(), set.command[FPSCMD_TMP]);
	// The set holds its commands as base pointers; the cast checks that the object in this slot
	// really has the class its accessor promises.
	EXPECT_EQ(dynamic_cast<fcmd_FDHV *>(set.command[FPSCMD_FDV]), set.FDV());
	EXPECT_EQ(set.find("smd"), set.SMD());
	EXPECT_EQ(set.find("SM"), nullptr);
	EXPECT_EQ(set.get(FPSCMD_COUNT), nullptr);

	// A command's own time-out and the set's extra time are hundredths of the wait.
	EXPECT_EQ(set.ACT()->set_timeout(5000), 0);
	// The wait is 5000 plus ten for each unit: 5000 + 5000 * 10 = 55000 here, and 5000 + 250 * 10
	// = 7500 for the extra time below.
	EXPECT_EQ(set.get_timeout(set.ACT()), 55000);
	set.extra_time = 250;
	EXPECT_EQ(set.get_timeout(set.SMD()), 7500);
	// Ten times this value does not fit a 32-bit integer; the wait must stop at the largest one
	// instead of wrapping round to a negative number.
	set.ACT()->set_timeout(2147483647);
	EXPECT_EQ(set.get_timeout(set.ACT()), 2147483647);
}

} // namespace
