/*
 * The value model of the single-value classes: integer clip, step and
 * remainder rules, ranges, lists and range replies; letters and the acquire
 * mode's idle schemes; reals rounded to their step; the submit rule; the
 * per-channel commands.
 */
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <cmath>
#include <functional>
#include <string>

#include "TAVOCMD.h"
#include "zeloapi4.h"

namespace {

TEST(command_value, integer_reads_clip_and_remainder)
{
	struct read_case
	{
		const char *what;
		int pending;
		int32_t expected;
	} clipped[] = {
		{"off the step: up to the next", 7, 8},
		{"below the range: the minimum", -3, 0},
		{"above the range: the maximum", 101, 100},
		{"on the step", 96, 96},
	};
	for (const read_case &c : clipped) {
		cmd_long abc(0x4, "ABC");
		abc.support_range(0, 100, 4, 0);
		abc.add_exchange(COMMAND_EXCHANGE_CLIP);
		abc.set_value(50);
		abc.set_stackvalue(c.pending);
		EXPECT_EQ(c.expected, abc.get_value()) << c.what;
		EXPECT_EQ(c.pending, abc.get_stackvalue()) << c.what;
		EXPECT_EQ(50, abc.get_cameravalue()) << c.what;
	}
	// Without the clip bit the range does not move the value.
	cmd_long plain(0x4, "ABC");
	plain.support_range(0, 100, 4, 0);
	plain.set_value(101);
	EXPECT_EQ(101, plain.get_value());

	// The remainder rule holds with or without a range.
	cmd_long odd(0x4, "ABC");
	odd.set_remainder(1, 2);
	for (int32_t v : {6, 7}) {
		odd.set_value(v);
		EXPECT_EQ(7, odd.get_value()) << v;
	}
	// A value far out does not overflow.
	odd.set_value(INT32_MAX);
	EXPECT_EQ(INT32_MAX, odd.get_value());
}

TEST(command_value, integer_support)
{
	cmd_long fixed(0x4, "ABC");
	fixed.support_range(5, 5, 0, 5);
	EXPECT_TRUE(fixed.is_readable());
	EXPECT_FALSE(fixed.is_settable());
	EXPECT_EQ(5, fixed.get_value());

	cmd_long only(0x4, "ABC");
	only.support_range(0, 100, 0, 0);
	EXPECT_EQ(1, only.is_support(0));
	EXPECT_EQ(0, only.is_support(100));

	cmd_long list(0x4, "ABC");
	list.support_mode(3, 1, 2, 0);
	ASSERT_NE(nullptr, list.get_support_array());
	const array_long &l = *list.get_support_array();
	ASSERT_EQ(3, l.count());
	EXPECT_EQ(1, l[0]);
	EXPECT_EQ(2, l[1]);
	EXPECT_EQ(3, l[2]);
	EXPECT_EQ(3, list.get_valuedefault());
	int32_t min = 0, max = 0, step = -1;
	ASSERT_EQ(1, list.get_support_range(min, max, step));
	EXPECT_EQ(1, min);
	EXPECT_EQ(3, max);
	list.support_mode(2, 0);
	EXPECT_EQ(2, list.get_valuedefault());
	EXPECT_EQ(3, list.get_support_array()->count());
	EXPECT_EQ(1, list.is_support(2));
	EXPECT_EQ(0, list.is_support(4));

	cmd_long stepped(0x4, "ABC");
	stepped.support_range(0, 10, 3, 0);
	for (int v : {0, 3, 9, 10})
		EXPECT_EQ(1, stepped.is_support(v)) << v;
	for (int v : {4, 11, -1})
		EXPECT_EQ(0, stepped.is_support(v)) << v;
}

TEST(command_value, integer_range_replies)
{
	struct range_case
	{
		int form;
		const char *reply;
		int answer;
		int32_t min, max, step, valuedefault;
		bool settable;
	} cases[] = {
		{1, "%ABC 10,20", 1, 10, 20, 1, 10, true},
		{1, "ABC 10-20", 1, 10, 20, 1, 10, true},
		{1, "ABC 20,10", 1, 20, 10, 0, 20, true},
		{1, "ABC 7", 1, 7, 7, 0, 7, false},
		{3, "ABC 0,100,,50", 1, 0, 100, 5, 50, true},
		{3, "ABC 0,100", ZELOERR_WRONGHANDSHAKE, 1, 2, 5, 1, true},
		{2, "ABC ? 0,10", 1, 0, 10, 1, 0, true},
		{2, "ABC 0,10", ZELOERR_WRONGHANDSHAKE, 1, 2, 5, 1, true},
		{1, "ABC x", ZELOERR_WRONGHANDSHAKE, 1, 2, 5, 1, true},
		{1, "ABC 1 2", ZELOERR_WRONGHANDSHAKE, 1, 2, 5, 1, true},
		{0, "ABC 1,2", ZELOERR_UNREACH, 1, 2, 5, 1, true},
	};
	for (const range_case &c : cases) {
		cmd_long abc(0x4, "ABC");
		abc.support_range(1, 2, 5, 1); // the step a four-field reply may keep
		abc.set_rangeform(c.form);
		const char *cursor = c.reply;
		EXPECT_EQ(c.answer, abc.interpret_queryrange_response(cursor)) << c.reply;
		int32_t min = 0, max = 0, step = 0;
		abc.get_support_range(min, max, step);
		EXPECT_EQ(c.min, min) << c.reply;
		EXPECT_EQ(c.max, max) << c.reply;
		EXPECT_EQ(c.step, step) << c.reply;
		EXPECT_EQ(c.valuedefault, abc.get_valuedefault()) << c.reply;
		EXPECT_EQ(c.settable, abc.is_settable() != 0) << c.reply;
	}

	// A hexadecimal command has no range reply.
	cmd_hexlong ssw(0x0, "SSW");
	ssw.set_rangeform(1);
	const char *cursor = "SSW 0,10";
	EXPECT_EQ(ZELOERR_UNREACH, ssw.interpret_queryrange_response(cursor));
}

TEST(command_value, integer_value_and_list_replies)
{
	cmd_long abc(0x4, "ABC");
	abc.set_value(9);
	abc.add_exchange(COMMAND_EXCHANGE_LISTREPLY);
	ASSERT_EQ(1, abc.interpret_response("ABC 4,1,2,4", -1));
	ASSERT_NE(nullptr, abc.get_support_array());
	EXPECT_EQ(3, abc.get_support_array()->count());
	EXPECT_EQ(1, (*abc.get_support_array())[0]);
	EXPECT_EQ(4, (*abc.get_support_array())[2]);
	EXPECT_EQ(9, abc.get_cameravalue());
	char text[64];
	ASSERT_EQ(1, abc.get_reply_text(text, sizeof text));
	EXPECT_STREQ("ABC 1,2,4", text);

	cmd_long novalue(0x4, "ABC");
	novalue.set_value(9);
	novalue.add_exchange(COMMAND_EXCHANGE_NOVALUE);
	EXPECT_EQ(1, novalue.interpret_response("ABC 4", -1));
	EXPECT_EQ(9, novalue.get_cameravalue());

	cmd_hexlong ssw(0x0, "SSW", "/1");
	EXPECT_EQ(1, ssw.interpret_response("SSW 0x4a0/1", -1));
	EXPECT_EQ(0x4a0, ssw.get_cameravalue());
	EXPECT_EQ(1, ssw.interpret_response("SSW/1 ff", -1));
	EXPECT_EQ(0xff, ssw.get_cameravalue());
	ASSERT_EQ(1, ssw.get_submit_text(text, sizeof text, 0x42));
	EXPECT_STREQ("SSW 0x0042/1", text);

	// "ADS" with its adjust value: both numbers or nothing.
	cmd_ADS ads;
	ads.set_valuedefault(16);
	EXPECT_EQ(16, ads.support_adj());
	ads.set_adjvalue(2);
	ASSERT_EQ(1, ads.get_submit_text(text, sizeof text, 12));
	EXPECT_STREQ("ADS 12,2", text);
	EXPECT_EQ(1, ads.check_submit(ads.get_value())); // the camera's adjust value differs
	EXPECT_EQ(ZELOERR_WRONGHANDSHAKE, ads.interpret_response("ADS 12", -1));
	EXPECT_EQ(1, ads.interpret_response("ADS 12,2", -1));
	EXPECT_EQ(12, ads.get_cameravalue());
	EXPECT_EQ(0, ads.check_submit(12));
}

// Numbers of a reply that do not fit (an int beyond its range, a real that
// overflows) are refused and the old value kept; the per-channel integer
// reads its reply as the plain one.
TEST(command_value, numbers_that_do_not_fit_are_refused)
{
	cmd_long abc(0x4, "ABC");
	ASSERT_EQ(1, abc.interpret_response("ABC 8", -1));
	cmd_real tmp(0x80, "TMP");
	ASSERT_EQ(1, tmp.interpret_response("TMP 2.5", -1));
	cmd_long_ch ceg(0x100, "CEG", "/");
	ceg.set_channel_count(2);
	ceg.set_target_channel(1);
	ASSERT_EQ(1, ceg.interpret_response("CEG/1 8", -1));
	const struct {
		command *cmd;
		const char *reply;
	} cases[] = {
		{ &abc, "ABC 99999999999" },
		{ &abc, "ABC -2147483649" },
		{ &tmp, "TMP 1e999" },
		{ &tmp, "TMP -1e999" },
		{ &ceg, "CEG/1 99999999999" },
		{ &ceg, "CEG 2147483648/1" },
		{ &ceg, "CEG/1 -2147483649" },
	};
	for (const auto &c : cases)
		EXPECT_EQ(ZELOERR_WRONGHANDSHAKE, c.cmd->interpret_response(c.reply, -1)) << c.reply;
	EXPECT_EQ(8, abc.get_cameravalue());
	EXPECT_DOUBLE_EQ(2.5, tmp.get_value());
	EXPECT_EQ(8, ceg.get_cameravalue());
	EXPECT_EQ(1, abc.interpret_response("ABC 2147483647", -1));
	EXPECT_EQ(2147483647, abc.get_cameravalue());
	EXPECT_EQ(1, ceg.interpret_response("CEG/1 -2147483648", -1));
	EXPECT_EQ(INT_MIN, ceg.get_cameravalue());

	// A range whose bound does not fit is no range, in every form: the
	// command keeps the range it had.
	abc.support_range(0, 100, 2, 4);
	tmp.support_range(0, 10, 0.5);
	const struct {
		command *cmd;
		int form;
		const char *reply;
	} ranges[] = {
		{ &abc, 1, "ABC 0,99999999999" },
		{ &abc, 1, "%ABC 99999999999" },	// one value
		{ &abc, 3, "ABC 0,99999999999,1,0" },
		{ &abc, 3, "ABC -99999999999,100,,50" },
		{ &tmp, 3, "TMP 0,1e999,0.5,1" },
	};
	for (const auto &r : ranges) {
		r.cmd->set_rangeform(r.form);
		const char *cursor = r.reply;
		EXPECT_EQ(ZELOERR_WRONGHANDSHAKE, r.cmd->interpret_queryrange_response(cursor)) << r.reply;
	}
	int32_t min = 0, max = 0, step = 0;
	ASSERT_EQ(1, abc.get_support_range(min, max, step));
	EXPECT_EQ(0, min);
	EXPECT_EQ(100, max);
	EXPECT_EQ(2, step);
	EXPECT_EQ(4, abc.get_valuedefault());
	double lo = 0, hi = 0, grid = 0;
	tmp.get_support_range(lo, hi, grid);
	EXPECT_DOUBLE_EQ(0, lo);
	EXPECT_DOUBLE_EQ(10, hi);
	EXPECT_DOUBLE_EQ(0.5, grid);
}

TEST(command_value, submit_rule)
{
	struct submit_case
	{
		const char *what;
		std::function<void(command &)> state;
		int same, other;
	} cases[] = {
		{"plain", [](command &) {}, 0, 1},
		{"settable, not readable", [](command &c) { c.set_support(COMMAND_SUPPORT_SETTABLE); }, 1, 1},
		{"volatile", [](command &c) { c.add_support(COMMAND_SUPPORT_VOLATILE); }, 1, 1},
		{"forced", [](command &c) { c.add_exchange(COMMAND_EXCHANGE_FORCED); }, 1, 1},
		{"always", [](command &c) { c.add_exchange(COMMAND_EXCHANGE_ALWAYS); }, 1, 1},
	};
	for (const submit_case &c : cases) {
		cmd_long n(0x4, "ABC");
		n.support_range(0, 10, 1, 0);
		n.set_value(5);
		c.state(n);
		EXPECT_EQ(c.same, n.check_submit(5)) << c.what;
		EXPECT_EQ(c.other, n.check_submit(6)) << c.what;

		cmd_char l(0x2, "ABC");
		l.support("NS");
		l.set_value('N');
		c.state(l);
		EXPECT_EQ(c.same, l.check_submit('N')) << c.what;
		EXPECT_EQ(c.other, l.check_submit('S')) << c.what;

		cmd_real r(0x80, "ABC");
		r.support_range(0, 10, 0.5);
		r.set_value(1.5);
		c.state(r);
		EXPECT_EQ(c.same, r.check_submit(1.5)) << c.what;
		EXPECT_EQ(c.other, r.check_submit(2.0)) << c.what;

		cmd_text t(0x0, 8, "ABC");
		t.support();
		t.set_text("X");
		c.state(t);
		EXPECT_EQ(c.same, t.check_submit("X")) << c.what;
		EXPECT_EQ(c.other, t.check_submit("Y")) << c.what;
	}
	// A pending value goes out; an inhibited letter ignores its pending letter.
	cmd_long n(0x4, "ABC");
	n.support_range(0, 10, 1, 0);
	n.set_value(5);
	n.set_stackvalue(5);
	EXPECT_EQ(1, n.check_submit(5));
	cmd_char l(0x2, "ABC");
	l.support("NS");
	l.set_value('N');
	l.set_stackvalue('S');
	EXPECT_EQ(1, l.check_submit('S'));
	l.set_inhibit(1);
	EXPECT_EQ('N', l.get_value());
	EXPECT_EQ(0, l.check_submit('N'));
	// A real that is not a number never equals.
	cmd_real r(0x80, "ABC");
	r.support();
	EXPECT_EQ(1, r.check_submit(NAN));
}

TEST(command_value, letters)
{
	cmd_char smd(0x30404, "SMD");
	smd.support("NSE");
	EXPECT_EQ('N', smd.get_valuedefault());
	EXPECT_EQ(1, smd.is_support('n')); // 'n' shares 'N''s bit
	EXPECT_EQ(1, smd.is_support('E'));
	EXPECT_EQ(0, smd.is_support('A'));
	smd.set_value('S');
	EXPECT_EQ(1, smd.interpret_response("SMD N", 5));
	EXPECT_EQ('N', smd.get_cameravalue());
	EXPECT_EQ(1, smd.interpret_response("SMD_E", 5));
	EXPECT_EQ('E', smd.get_cameravalue());
	char text[64];
	smd.support_underbar_as_reply_separator();
	ASSERT_EQ(1, smd.get_reply_text(text, sizeof text));
	EXPECT_STREQ("SMD_E", text);
	ASSERT_EQ(1, smd.get_defaultsetting_text(text, sizeof text));
	EXPECT_STREQ("SMD N", text);
	char inhibit = 0;
	EXPECT_EQ(0, smd.get_inhibitvalue(inhibit));
	smd.set_inhibitvalue('E');
	EXPECT_EQ(1, smd.get_inhibitvalue(inhibit));
	EXPECT_EQ('E', inhibit);
	smd.reset_support();
	EXPECT_EQ(0, smd.is_support('N'));
	EXPECT_EQ(0, smd.get_cameravalue());
}

/* The letters of the acquire mode in each idle scheme. */
TEST(command_value, acquire_mode_idle_schemes)
{
	struct scheme_case
	{
		const char *what;
		std::function<void(cmd_AMD &)> scheme;
		char defaultletter;     // the default after the scheme was chosen
		bool idle;              // idle right away
		char idleletter_for_S;  // what a set text of 'S' sends while idle
		char stopletter;        // the letter to send at stop, camera at 'E'
		char startletter;       // the letter to send at start after 'S' was registered
	} cases[] = {
		{"0: idle only after a stop", [](cmd_AMD &) {}, 'E', false, 'E', 'E', 'S'},
		{"1: 'Z' while idle", [](cmd_AMD &a) { a.support_AMD_Z(); }, 'Z', true, 'Z', 'Z', 'S'},
		{"2: 'S' for 'N' at start", [](cmd_AMD &a) { a.use_AMD_S_as_idle(1); }, 'E', false, 'E', 'E', 'S'},
		{"3: 'E' while idle", [](cmd_AMD &a) { a.use_AMD_E_on_idle(); }, 'E', true, 'E', 'E', 'S'},
		{"4: 'N' while the area idles", [](cmd_AMD &a) { a.use_AMD_N_on_areaidle(); }, 'N', true, 'N', 'N',
		 'S'},
	};
	for (const scheme_case &c : cases) {
		cmd_AMD amd;
		amd.support("ENST");
		amd.set_value('E');
		c.scheme(amd);
		EXPECT_EQ(c.defaultletter, amd.get_valuedefault()) << c.what;
		EXPECT_EQ(c.idle, amd.is_idle() != 0) << c.what;
		EXPECT_EQ(c.stopletter, amd.stopping_capture()) << c.what;
		amd.stopped_capture();
		char text[64];
		ASSERT_EQ(1, amd.get_submit_text(text, sizeof text, 'S')) << c.what;
		EXPECT_EQ(std::string("AMD ") + c.idleletter_for_S, text) << c.what;
		amd.set_value('S'); // a reply or submit while idle registers the letter
		EXPECT_EQ('S', amd.get_registeredvalue()) << c.what;
		EXPECT_EQ(1, amd.is_same('S')) << c.what;
		EXPECT_EQ(c.startletter, amd.start_capture()) << c.what;
		EXPECT_EQ(0, amd.is_idle()) << c.what;
	}

	// Scheme 4, default 'E', idle at camera 'N': an area letter is only registered.
	cmd_AMD amd;
	amd.support("ENS");
	amd.use_AMD_N_on_areaidle();
	EXPECT_EQ('N', amd.get_valuedefault());
	EXPECT_EQ('E', amd.get_registeredvalue());
	amd.set_value('N');
	EXPECT_EQ('N', amd.get_cameravalue());
	EXPECT_EQ(0, amd.check_submit('S'));
	EXPECT_EQ('S', amd.get_registeredvalue());
	EXPECT_EQ('S', amd.get_value());
	EXPECT_EQ('S', amd.start_capture());
	// Until the start went out the camera letter lags the registered one.
	EXPECT_EQ(1, amd.check_submit('S'));
	amd.set_value('S');
	amd.started_capture();
	EXPECT_EQ(0, amd.check_submit('S'));
	EXPECT_EQ('N', amd.stopping_capture());

	// Scheme 1 never registers its idle letter; 'T' may be sent again on request.
	cmd_AMD z;
	z.support("NTZ");
	z.support_AMD_Z();
	EXPECT_EQ(0, z.check_submit('Z'));
	EXPECT_EQ('N', z.get_registeredvalue());
	EXPECT_EQ(0, z.check_submit('T'));
	EXPECT_EQ('T', z.start_capture());
	z.set_value('T');
	EXPECT_EQ(0, z.check_submit('T'));
	z.resend_AMD_T();
	EXPECT_EQ(1, z.check_submit('T'));

	// The protection time of the acquire mode is the command's, times its factor (1.0).
	cmd_AMD p;
	p.set_triggerready_protectiontime(0.25);
	EXPECT_EQ(0.25, p.get_triggerready_protectiontime());
	p.set_protectiontime_factor(2);
	EXPECT_EQ(0.5, p.get_triggerready_protectiontime());
}

TEST(command_value, reals_on_their_step)
{
	cmd_real r(0x80, "ABC");
	r.support_range(-10, 10, 0.5);
	r.set_valuedefault(1.2);
	EXPECT_EQ(1.5, r.get_valuedefault());
	EXPECT_TRUE(r.get_textbits() & COMMAND_TEXT_DEFAULTSET);
	struct reply_case
	{
		const char *reply;
		bool round;
		double value;
	} cases[] = {
		{"ABC -1.25", true, -1.5}, {"ABC 1.2", true, 1.0},   {"ABC 1.25", true, 1.5},
		{"ABC 1.2", false, 1.2},   {"ABC x", false, 0.0},    {"ABC 2e1", false, 20.0},
	};
	for (const reply_case &c : cases) {
		if (c.round)
			r.add_textbits(COMMAND_TEXT_ROUNDSTEP);
		else
			r.remove_textbits(COMMAND_TEXT_ROUNDSTEP);
		ASSERT_EQ(1, r.interpret_response(c.reply, -1)) << c.reply;
		EXPECT_DOUBLE_EQ(c.value, r.get_value()) << c.reply;
	}
	// A value many steps large is rounded without an integer quotient.
	cmd_real big(0x80, "ABC");
	big.support_range(0, 1e7, 0.001);
	big.add_textbits(COMMAND_TEXT_ROUNDSTEP);
	ASSERT_EQ(1, big.interpret_response("ABC 5000000.0004", -1));
	EXPECT_NEAR(5000000.0, big.get_value(), 1e-6);
	ASSERT_EQ(1, big.interpret_response("ABC -3000000.0006", -1));
	EXPECT_NEAR(-3000000.001, big.get_value(), 1e-6);

	// Range replies: two reals in forms 1 and 2, up to four fields in form 3.
	cmd_real t(0x80, "TMP");
	t.set_rangeform(1);
	const char *cursor = "TMP 10.5,-50";
	EXPECT_EQ(1, t.interpret_queryrange_response(cursor));
	double min = 0, max = 0, step = 0;
	t.get_support_range(min, max, step);
	EXPECT_EQ(-50, min);
	EXPECT_EQ(10.5, max);
	cursor = "TMP 1;2";
	EXPECT_EQ(1, t.interpret_queryrange_response(cursor)); // unreadable: the range stays
	t.get_support_range(min, max, step);
	EXPECT_EQ(-50, min);
	t.set_rangeform(3);
	cursor = "%TMP -50,100,,20";
	EXPECT_EQ(1, t.interpret_queryrange_response(cursor));
	t.get_support_range(min, max, step);
	EXPECT_EQ(100, max);
	EXPECT_EQ(20, t.get_valuedefault());
	cursor = "TMP 5";
	EXPECT_EQ(ZELOERR_WRONGHANDSHAKE, t.interpret_queryrange_response(cursor));
	EXPECT_EQ(0, t.is_supported()); // a range reply leaves the support bits
	EXPECT_EQ(1, t.is_support(100 + 1e-11));
	EXPECT_EQ(0, t.is_support(100.001));
}

TEST(command_value, texts_and_lists)
{
	cmd_textlist sha(0x30404, 3, "SHA");
	sha.append_support_text("F", "H", "Q", nullptr);
	EXPECT_STREQ("F", sha.get_defaulttext());
	EXPECT_EQ(3, sha.get_supportcount());
	EXPECT_EQ(1, sha.is_support("Q"));
	EXPECT_EQ(0, sha.is_support("E"));
	EXPECT_EQ(-1, sha.get_textindex());
	sha.set_text("H");
	EXPECT_EQ(1, sha.get_textindex());
	sha.set_text("TOOLONG");
	EXPECT_STREQ("TOO", sha.get_text()); // cut to the text size
	sha.set_text_safely(nullptr);
	EXPECT_STREQ("", sha.get_text());
	EXPECT_EQ(0, sha.is_include('T'));
	// The list grows past its first block.
	for (int i = 0; i < 300; ++i)
		sha.append_support_text("ABCDEFG", nullptr);
	EXPECT_EQ(303, sha.get_supportcount());
	EXPECT_EQ(1, sha.is_support("ABCDEFG"));
	sha.reset_support();
	EXPECT_EQ(0, sha.get_supportcount());
}

TEST(command_value, channels)
{
	// Letters per channel: the channel number goes into the suffix.
	cmd_char_ch otp(0x8, "OTP", "/");
	EXPECT_EQ(0, otp.set_channel_count(0));
	ASSERT_EQ(1, otp.set_channel_count(3));
	EXPECT_EQ(3, otp.get_channel_count());
	EXPECT_EQ(0, otp.set_target_channel(4));
	otp.set_valuedefault('N'); // target 0: every channel
	EXPECT_EQ(1, otp.is_same_default_allchannel());
	ASSERT_EQ(1, otp.set_target_channel(2));
	char text[64];
	ASSERT_EQ(1, otp.get_submit_text(text, sizeof text, 'P'));
	EXPECT_STREQ("OTP P/2", text);
	otp.set_valuedefault('P');
	EXPECT_EQ(0, otp.is_same_default_allchannel());
	EXPECT_EQ(1, otp.interpret_response("OTP P/2", -1));
	EXPECT_EQ('P', otp.get_value());
	otp.set_target_channel(1);
	EXPECT_EQ(0, otp.get_value());
	otp.set_stackvalue('N');
	EXPECT_EQ('N', otp.get_value());
	otp.set_target_channel(0);
	ASSERT_EQ(4, otp.get_query_text(text, sizeof text));
	EXPECT_STREQ("?OTP", text);

	// Integers per channel: a pending value on one channel keeps the command pending.
	cmd_long_ch ceg(0x100, "CEG", "/");
	EXPECT_EQ(0, ceg.is_same_default_allchannel());
	ceg.set_channel_count(2);
	ceg.set_value(10); // every channel
	EXPECT_EQ(0, ceg.is_pending());
	ceg.set_target_channel(1);
	ceg.set_stackvalue(20);
	EXPECT_EQ(1, ceg.is_pending());
	EXPECT_EQ(20, ceg.get_value());
	ceg.set_target_channel(2);
	EXPECT_EQ(10, ceg.get_value());
	ceg.set_value(10);
	EXPECT_EQ(1, ceg.is_pending()); // channel 1 still waits
	ceg.set_target_channel(1);
	ceg.set_value(20);
	EXPECT_EQ(0, ceg.is_pending());
	EXPECT_EQ(1, ceg.interpret_response("CEG/1 30", -1));
	EXPECT_EQ(30, ceg.get_cameravalue());

	// Texts per channel.
	cmd_textlist_ch oss(0x8, 3, "OSS", "/");
	oss.set_channel_count(3);
	oss.set_defaulttext("L");
	EXPECT_EQ(1, oss.is_same_default_allchannel());
	oss.set_target_channel(3);
	oss.set_text("P1");
	EXPECT_STREQ("P1", oss.get_text());
	EXPECT_EQ(1, oss.interpret_response("OSS E/3", -1));
	EXPECT_STREQ("E", oss.get_text());
	oss.set_target_channel(1);
	EXPECT_STREQ("", oss.get_text());

	// Times per channel, read from a constant command.
	cmd_time_ch otd(0x8, "OTD", "/P");
	otd.set_channel_count(3);
	otd.set_target_channel(2);
	EXPECT_EQ(1, otd.interpret_response("OTD 10MS/P2", -1));
	ASSERT_EQ(1, otd.get_submit_text(text, sizeof text, 0.0005));
	EXPECT_STREQ("OTD 500US/P2", text);
	const cmd_time_ch &reader = otd;
	reader.set_target_channel(1);
	EXPECT_EQ(0, reader.get_value());
	reader.set_target_channel(2);
	EXPECT_DOUBLE_EQ(0.01, reader.get_value());
	// The defaults: rounded to the step, a negative zero kept as zero.
	otd.support_range(0, 10, 1e-6);
	otd.set_target_channel(0);
	otd.set_valuedefault(-1e-12);
	EXPECT_FALSE(std::signbit(otd.get_valuedefault()));
	EXPECT_EQ(1, otd.is_same_default_allchannel());
}

} // namespace
