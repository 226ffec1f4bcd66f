/*
 * Time texts: seconds to "%dUS", "%dMS" and decimal seconds, decimal
 * fractions truncated to a digit count, time texts back to seconds, the
 * number reader under them, and the time command with its keep-default
 * sequence.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>

#include "TAVOCMD.h"
#include "zeloapi4.h"

namespace {

TEST(command_time, time2text)
{
	struct text_case
	{
		double seconds;
		const char *text;
	} cases[] = {
		{0.000005, "5US"},   {0.00999, "9990US"},  {0.01, "10MS"},     {0.0125, "13MS"},  {9.9996, "10000MS"},
		{10, "10.00"},       {12.345, "12.35"},    {99.999, "100.00"}, {100, "100.0"},    {123.45, "123.5"},
		{0, "0US"},          {1e12, "214748364.7"}, // saturated, not undefined
	};
	for (const text_case &c : cases) {
		char text[64] = "";
		EXPECT_EQ((int)strlen(c.text), time2text(c.seconds, text, sizeof text)) << c.seconds;
		EXPECT_STREQ(c.text, text) << c.seconds;
	}
	char small[4];
	EXPECT_EQ(ZELOERR_INVALIDPARAM, time2text(0.0125, small, sizeof small)); // "13MS" and its terminator
}

TEST(command_time, time2decimalfraction)
{
	struct fraction_case
	{
		double seconds;
		int unit;
		const char *text;
	} cases[] = {
		{1.5, -4, "1.5"},
		{2, -4, "2.0"},
		{0.25, -4, "0.25"},
		{3.14159, -2, "3.14"},
		{0.0125, -5, "0.0125"},
		{1.99999, -4, "1.9999"}, // truncated, not rounded
		// The decimal value is truncated, not the binary one below it.
		{0.00999771, -8, "0.00999771"},
		{0.0003, -4, "0.0003"},
		{0.1, -6, "0.1"},
		{0.7, -8, "0.7"},
		{4294967296.5, -2, "4294967296.5"},
	};
	for (const fraction_case &c : cases) {
		char text[64] = "";
		EXPECT_EQ((int)strlen(c.text), time2decimalfraction(c.seconds, c.unit, text, sizeof text))
			<< c.seconds << " " << c.unit;
		EXPECT_STREQ(c.text, text) << c.seconds << " " << c.unit;
	}
	// Digits beyond the buffer are dropped; the integer part must fit.
	char text[5];
	EXPECT_EQ(4, time2decimalfraction(0.123456, -6, text, sizeof text));
	EXPECT_STREQ("0.12", text);
	char tiny[2];
	EXPECT_EQ(ZELOERR_INVALIDPARAM, time2decimalfraction(12.5, -4, tiny, sizeof tiny));
}

TEST(command_time, text2time_and_getnumber)
{
	struct time_case
	{
		const char *text;
		double seconds;
		size_t end; // where the cursor stops
	} cases[] = {
		{"10MS", 0.01, 4},      {"10ms/1", 0.01, 6},   {"1:30", 90, 4},    {"1:00:30", 3630, 7},
		{"2.5", 2.5, 3},        {"5H", 18000, 2},      {"5X", 5, 2},       {"10MS ", 10, 5},
		{"  10MS", 0.01, 6},    {"3M", 180, 2},        {"250US", 250e-6, 5}, {"7NS/2", 7e-9, 5},
		{"10MS\r\nX", 0.01, 4}, {"", 0, 0},
	};
	for (const time_case &c : cases) {
		const char *cursor = c.text;
		EXPECT_NEAR(c.seconds, text2time(cursor), 1e-15) << c.text;
		EXPECT_EQ(c.end, (size_t)(cursor - c.text)) << c.text;
	}
	// At most 127 characters are read.
	std::string longtext(300, '1');
	const char *cursor = longtext.c_str();
	text2time(cursor);
	EXPECT_EQ(127, cursor - longtext.c_str());

	struct number_case
	{
		const char *text;
		double value;
		size_t end;
	} numbers[] = {{"12.5MS", 12.5, 4}, {"3:", 3, 1}, {"-2", -2, 0}, {" 4", 4, 0}, {"1e3", 1000, 1}};
	for (const number_case &c : numbers) {
		const char *p = c.text;
		EXPECT_EQ(c.value, _getnumber(p)) << c.text;
		EXPECT_EQ(c.end, (size_t)(p - c.text)) << c.text;
	}
}

TEST(command_time, time_command_texts)
{
	cmd_time abc(0x4, "ABC");
	char text[64];
	ASSERT_EQ(1, abc.get_submit_text(text, sizeof text, 0.0125));
	EXPECT_STREQ("ABC 13MS", text);
	EXPECT_EQ(0, abc.set_decimal_fraction_unit(-5));
	ASSERT_EQ(1, abc.get_submit_text(text, sizeof text, 0.0125));
	EXPECT_STREQ("ABC 0.0125", text);
	abc.set_value(0.5);
	ASSERT_EQ(1, abc.get_reply_text(text, sizeof text));
	EXPECT_STREQ("ABC 0.5", text);

	cmd_time ch(0x4, "AET", "/1");
	ASSERT_EQ(1, ch.interpret_response("AET 10MS/1", -1));
	EXPECT_DOUBLE_EQ(0.01, ch.get_value());
	ASSERT_EQ(1, ch.interpret_response("AET 1:30/1", -1));
	EXPECT_DOUBLE_EQ(90, ch.get_value());
}

// A time that overflows (in any of its hour, minute and second fields) is
// no time: the reply is refused and the command keeps its value, as a
// plain real does; the per-channel time keeps its entries as well.
TEST(command_time, times_that_overflow_are_refused)
{
	cmd_time aet(0x4, "AET");
	ASSERT_EQ(1, aet.interpret_response("AET 10MS", -1));
	cmd_time_ch otd(0x8, "OTD", "/P");
	otd.set_channel_count(2);
	otd.set_target_channel(1);
	ASSERT_EQ(1, otd.interpret_response("OTD 20MS/P1", -1));
	const struct {
		command *cmd;
		const char *reply;
	} cases[] = {
		{ &aet, "AET 1e999" },
		{ &aet, "AET -1e999MS" },
		{ &aet, "AET 1:1e999" },
		{ &aet, "AET 1:2:1e999" },
		{ &otd, "OTD 1e999/P1" },
	};
	for (const auto &c : cases)
		EXPECT_EQ(ZELOERR_WRONGHANDSHAKE, c.cmd->interpret_response(c.reply, -1)) << c.reply;
	EXPECT_DOUBLE_EQ(0.01, aet.get_value());
	EXPECT_DOUBLE_EQ(0.02, otd.get_value());
}

TEST(command_time, keep_default_between_captures)
{
	cmd_time aet(0x4, "AET");
	aet.support_range(0.001, 10, 0.001);
	aet.set_valuedefault(0.01);
	aet.set_value(0.05);

	// Capture stop: the default goes out.
	EXPECT_EQ(0.01, aet.keep_defaultvalue(1));
	EXPECT_EQ(1, aet.is_keep_defaultvalue());
	EXPECT_EQ(1, aet.check_submit(0.01)); // keeps 0.05 and sends the default
	EXPECT_EQ(0.05, aet.get_value());
	char text[64];
	ASSERT_EQ(1, aet.get_submit_text(text, sizeof text, 0.2));
	EXPECT_STREQ("AET 10MS", text); // while keeping, the default is what goes out
	aet.set_value(0.01);                // the submit's success: the camera holds the default
	aet.sent_defaultvalue();

	// Between captures the application's times are only remembered.
	EXPECT_EQ(0, aet.check_submit(0.2));
	EXPECT_EQ(0.2, aet.get_value());
	aet.set_value(0.3);
	EXPECT_EQ(0.3, aet.get_value());
	EXPECT_EQ(0, aet.check_submit(NAN));

	// Capture start: the kept time goes out again.
	EXPECT_EQ(0.3, aet.keep_defaultvalue(0));
	EXPECT_EQ(0.01, aet.get_value());
	EXPECT_EQ(1, aet.check_submit(0.3));

	// A reply while the default is pending: nothing kept yet keeps the default.
	cmd_time fresh(0x4, "AET");
	fresh.set_valuedefault(0.02);
	fresh.set_value(0.04);
	fresh.keep_defaultvalue(1);
	ASSERT_EQ(1, fresh.interpret_response("AET 20MS", -1));
	EXPECT_EQ(0.02, fresh.get_value());       // the kept value
	EXPECT_EQ(0.02, fresh.keep_defaultvalue(0));
	EXPECT_DOUBLE_EQ(0.02, fresh.get_value()); // the camera's
}

TEST(command_time, a_new_keep_holds_the_time_set_while_the_camera_ran)
{
	cmd_time aet(0x4, "AET");
	aet.support_range(0.001, 10, 0.001);
	aet.set_valuedefault(0.01);
	aet.set_value(0.05);
	// A stop keeps 0.05 and the camera waits with the default.
	aet.keep_defaultvalue(1);
	ASSERT_EQ(1, aet.check_submit(0.01));
	aet.set_value(0.01);
	aet.sent_defaultvalue();
	// The start sends the kept time; the application then changes it.
	ASSERT_EQ(0.05, aet.keep_defaultvalue(0));
	aet.set_value(0.05);
	ASSERT_EQ(1, aet.check_submit(0.2));
	aet.set_value(0.2);
	// The next stop keeps 0.2, and the next start restores it.
	aet.keep_defaultvalue(1);
	EXPECT_EQ(1, aet.check_submit(0.01));
	aet.set_value(0.01);
	aet.sent_defaultvalue();
	EXPECT_EQ(0.2, aet.get_value());
	EXPECT_EQ(0.2, aet.keep_defaultvalue(0));
}

} // namespace
