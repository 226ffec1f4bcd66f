/*
 * Command texts and reply checks: the set, query, range and default texts
 * of every class, bounded writes into the caller's buffer, and the checks of
 * set, query and range replies, bare and short replies included (read in
 * buffers of their exact size, so that a read past the reply shows).
 */
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TAVOCMD.h"
#include "zeloapi4.h"

namespace {

/* A reply in a heap block of its exact size (terminator included). */
std::unique_ptr<char[]> exact(const std::string &text)
{
	// The extra byte is the terminator, so "ABC" gets a block of 4 bytes and the empty text a
	// block of 1. A read of one more byte leaves the block, where a memory checker can see it; a
	// larger buffer would hide it.
	std::unique_ptr<char[]> p(new char[text.size() + 1]);
	memcpy(p.get(), text.c_str(), text.size() + 1);
	return p;
}

// Each row wraps one call in a lambda, so that calls with different arguments fit one table. The
// lambdas hold the commands by reference and run only in the loop below, after all the setup is
// done.
TEST(command_text, texts_of_every_form)
{
	cmd_long abc(0x4, "ABC", "/1");
	cmd_char letter(0x2, "ABC", "/1");
	cmd_noparam bare(0x0, "ABC", "/1");
	cmd_text text(0x0, 16, "ABC", "/1");
	cmd_long_real pair(0x40000, "ABC");
	cmd_SDHV sdh(0x30404, "SDH");
	cmd_DMX dmx;
	cmd_MBS mbs;
	// The untouched pattern is a single run of 2048 lines, which is why the first block below is
	// the whole code, "2048D", and a second block does not exist.
	mbs.init_pattern(2048);
	cmd_DXS dxs;
	dxs.support_step(64, 4, 4);
	TAVO_COMMAND set;

	struct text_case
	{
		const char *what;
		std::function<int(char *, int)> make;
		std::string text;
		// The meaning of the return value differs by maker: the query row expects 6, the number of
		// characters in "?ABC/1", the set texts expect 1, and the line pattern answers 0 for a
		// block number past its last.
		int answer;
	} cases[] = {
		{"query", [&](char *b, int n) { return abc.get_query_text(b, n); }, "?ABC/1", 6},
		{"range query, form 1",
		 [&](char *b, int n) {
			 // The form stays in the shared command, so each range row sets its own first and does
			 // not depend on the row before it.
			 abc.set_rangeform(1);
			 return abc.get_queryrange_text(b, n);
		 },
		 "%ABC/1", 1},
		{"range query, form 2",
		 [&](char *b, int n) {
			 abc.set_rangeform(2);
			 return abc.get_queryrange_text(b, n);
		 },
		 "ABC ?/1", 1},
		{"range query, form 0 writes nothing",
		 [&](char *b, int n) {
			 abc.set_rangeform(0);
			 return abc.get_queryrange_text(b, n);
		 },
		 "", 0},
		{"integer", [&](char *b, int n) { return abc.get_submit_text(b, n, 5); }, "ABC 5/1", 1},
		{"letter", [&](char *b, int n) { return letter.get_submit_text(b, n, 'S'); }, "ABC S/1", 1},
		{"no value", [&](char *b, int n) { return bare.get_submit_text(b, n); }, "ABC/1", 1},
		{"text", [&](char *b, int n) { return text.get_submit_text(b, n, "V1"); }, "ABC V1/1", 1},
		{"white balance bank", [&](char *b, int n) { return set.WBL_L.get_submit_text(b, n, 7); }, "WBL L,7",
		 1},
		{"area, equal sizes", [&](char *b, int n) { return sdh.get_submit_text(b, n, 1, 2, 3, 3); },
		 "SDH 1,2,3", 1},
		{"area, two sizes", [&](char *b, int n) { return sdh.get_submit_text(b, n, 1, 2, 3, 4); },
		 "SDH 1,2,3,4", 1},
		{"integer and real", [&](char *b, int n) { return pair.get_submit_text(b, n, 3, 0.5); },
		 "ABC 3,0.500000", 1},
		{"data bytes default", [&](char *b, int n) { return dmx.get_defaultsetting_text(b, n); },
		 "DMX 0,64," + std::string(64, '0'), 1},
		{"line pattern, first block", [&](char *b, int n) { return mbs.get_submit_text(b, n, 0); },
		 "MBS 0,2048D", 1},
		{"line pattern, no second block", [&](char *b, int n) { return mbs.get_submit_text(b, n, 1); }, "", 0},
		{"pixel mask without change", [&](char *b, int n) { return dxs.get_submit_text(b, n, nullptr); },
		 "DXS .", 1},
		{"no default text", [&](char *b, int n) { return bare.get_defaultsetting_text(b, n); }, "",
		 ZELOERR_UNREACH},
	};
	for (const text_case &c : cases) {
		// The buffer starts as an empty string, so a maker that writes nothing still compares
		// equal to "". The longest text here, the data bytes default, takes 9 + 64 = 73 characters
		// and its terminator.
		char buffer[256] = "";
		EXPECT_EQ(c.answer, c.make(buffer, sizeof buffer)) << c.what;
		EXPECT_EQ(c.text, buffer) << c.what;
	}
	// The dot alone is the text of a mask without change. One symbol ahead of it, as in "0.", is
	// enough for the text not to count as such.
	EXPECT_EQ(1, dxs.is_allzero_command("DXS ."));
	EXPECT_EQ(0, dxs.is_allzero_command("DXS 0."));
}

TEST(command_text, a_buffer_too_small_is_refused_whole)
{
	cmd_long abc(0x4, "ABC", "/1");
	cmd_time aet(0x4, "AET");
	// The value 0.00999771 alone has 10 characters, so the 10-byte buffer of its row cannot hold
	// it with a terminator, even before the name is counted.
	aet.set_decimal_fraction_unit(-8);
	cmd_MBS mbs;
	mbs.init_pattern(2048);
	// This marks 512 regions of two lines with two lines between them. With no long run to
	// shorten, the code outgrows the 200 bytes of its row, whereas the untouched pattern would fit
	// as "MBS 0,2048D".
	for (int i = 0; i < 2048; i += 4)
		mbs.set_region(i, 2);
	struct small_case
	{
		const char *what;
		std::function<int(char *, int)> make;
		// This is both the real size of the heap block and the size told to the maker. "?ABC/1"
		// needs 7 bytes with its terminator and gets 6; "ABC 5/1" needs 8 and gets 7. The last row
		// ignores it and passes a null buffer, so its single byte only serves the loop.
		int size;
	} cases[] = {
		{"query", [&](char *b, int n) { return abc.get_query_text(b, n); }, 6},
		{"set text one short of its terminator", [&](char *b, int n) { return abc.get_submit_text(b, n, 5); },
		 7},
		{"time as a decimal fraction", [&](char *b, int n) { return aet.get_submit_text(b, n, 0.00999771); },
		 10},
		{"line pattern block", [&](char *b, int n) { return mbs.get_submit_text(b, n, 0); }, 200},
		{"no buffer at all", [&](char *, int) { return abc.get_submit_text(nullptr, 64, 5); }, 1},
	};
	for (const small_case &c : cases) {
		std::unique_ptr<char[]> buffer(new char[(size_t)c.size]);
		// The mark tells the two allowed outcomes apart from a cut text: 'x' means the buffer was
		// left alone, 0 that it was emptied. Any other first character is the start of a partial
		// command.
		buffer[0] = 'x';
		EXPECT_EQ(ZELOERR_INVALIDPARAM, c.make(buffer.get(), c.size)) << c.what;
		EXPECT_TRUE(buffer[0] == 0 || buffer[0] == 'x') << c.what << ": no cut text is left";
	}
}

// The check compares the form of a reply and reads no value. An integer command wants its name in
// either case and then a space, a command without a value wants the bare name and nothing behind
// it, and the pixel mask takes both forms.
TEST(command_text, set_reply_checks)
{
	cmd_long abc(0x4, "ABC");
	cmd_noparam bare(0x0, "ABC");
	cmd_DXS dxs;
	// WBL_L covers a name that itself contains a space. Its value follows a comma, so "WBL L,7"
	// passes while "WBL L 7" and the bare "WBL L" are refused.
	TAVO_COMMAND set;
	struct check_case
	{
		// The check is made through a const pointer, so rows can share one command without an
		// earlier reply affecting a later one.
		const command *cmd;
		const char *reply;
		int answer;
	} cases[] = {
		{&abc, "ABC 5", 1},
		{&abc, "abc 5", 1},
		{&abc, "ABC5", ZELOERR_WRONGHANDSHAKE},
		{&abc, "ABC", ZELOERR_WRONGHANDSHAKE},
		{&abc, "XBC 5", ZELOERR_WRONGHANDSHAKE},
		{&abc, "AB", ZELOERR_WRONGHANDSHAKE},
		{&abc, "", ZELOERR_WRONGHANDSHAKE},
		{&bare, "ABC", 1},
		{&bare, "ABC ", ZELOERR_WRONGHANDSHAKE},
		{&dxs, "DXS", 1},
		{&dxs, "DXS 1A.", 1},
		{&dxs, "DXS.", ZELOERR_WRONGHANDSHAKE},
		{&set.WBL_L, "WBL L,7", 1},
		{&set.WBL_L, "WBL L 7", ZELOERR_WRONGHANDSHAKE},
		{&set.WBL_L, "WBL L", ZELOERR_WRONGHANDSHAKE},
	};
	for (const check_case &c : cases) {
		auto reply = exact(c.reply);
		EXPECT_EQ(c.answer, c.cmd->check_response(reply.get()))
			<< c.cmd->get_name() << " \"" << c.reply << "\"";
	}
	// Null is tested outside the table because exact() builds a std::string from the reply, which
	// must not be given a null pointer.
	EXPECT_EQ(ZELOERR_WRONGHANDSHAKE, abc.check_response(nullptr));
}

TEST(command_text, query_reply_checks)
{
	// The suffix may stand behind the value or directly behind the name: "ABC 5/1" gives 5 and
	// "ABC/1 6" gives 6. A reply with no suffix or another one is refused.
	struct reply_case
	{
		const char *reply;
		bool question; // text bit 0x10: a reply may begin with "?"
		int answer;
		int32_t value;
	} cases[] = {
		{"ABC 5/1", false, 1, 5},
		{"ABC/1 6", false, 1, 6},
		{"abc 7/1", false, 1, 7},
		{"ABC 5", false, ZELOERR_WRONGHANDSHAKE, 0},
		{"ABC 5/2", false, ZELOERR_WRONGHANDSHAKE, 0},
		{"?ABC 8/1", false, ZELOERR_WRONGHANDSHAKE, 0},
		{"?ABC 8/1", true, 1, 8},
		{"?ABC/1 9", true, 1, 9},
		{"XYZ 5/1", false, ZELOERR_WRONGHANDSHAKE, 0},
	};
	for (const reply_case &c : cases) {
		// A new command for each row starts at value 0, so a refused row can expect 0 and no value
		// left by an earlier row can hide a mistake.
		cmd_long abc(0x4, "ABC", "/1");
		if (c.question)
			abc.add_textbits(COMMAND_TEXT_QUESTIONREPLY);
		auto reply = exact(c.reply);
		EXPECT_EQ(c.answer, abc.interpret_response(reply.get(), (int)strlen(c.reply))) << c.reply;
		EXPECT_EQ(c.value, abc.get_cameravalue()) << c.reply;
	}

	// A text command of the bring-up takes "E5" as an answer, nothing else.
	cmd_text ver(0x0, 16, "VER");
	// A known text is stored first, to show that "E5" is accepted as an answer without being taken
	// as the new text.
	ver.set_text("1.00");
	EXPECT_EQ(ZELOERR_WRONGHANDSHAKE, ver.interpret_response("E5", 2));
	ver.set_accept_E5(1);
	EXPECT_EQ(1, ver.interpret_response("E5", 2));
	EXPECT_STREQ("1.00", ver.get_text());
	EXPECT_EQ(ZELOERR_WRONGHANDSHAKE, ver.interpret_response("E6", 2));
	EXPECT_EQ(1, ver.interpret_response("VER 2.10", 8));
	EXPECT_STREQ("2.10", ver.get_text());

	// The suffix behind a text is not part of it; a long text is cut at the size.
	cmd_text cai(0x0, 8, "CAI T", "/1");
	// "K1946-80" has exactly 8 characters, the size given above, so the size does not count the
	// terminator. The 12 characters of "K1946-80-XYZ" are then cut to the same first 8.
	EXPECT_EQ(1, cai.interpret_response("CAI T K1946-80/1", 16));
	EXPECT_STREQ("K1946-80", cai.get_text());
	EXPECT_EQ(1, cai.interpret_response("CAI T K1946-80-XYZ/1", 20));
	EXPECT_STREQ("K1946-80", cai.get_text());

	// The query text is recognised case-insensitively, with the suffix.
	cmd_long plain(0x4, "ABC");
	EXPECT_EQ(1, plain.is_query_text("?abc"));
	EXPECT_EQ(0, plain.is_query_text("ABC"));
	// With a suffix, the query is recognised only when that same suffix ends it; another suffix or
	// none makes it a different text.
	cmd_long channel(0x4, "ABC", "/1");
	EXPECT_EQ(1, channel.is_query_text("?ABC/1"));
	EXPECT_EQ(0, channel.is_query_text("?ABC/2"));
	EXPECT_EQ(0, channel.is_query_text("?ABC"));
}

/*
 * Every class reads short replies within them: the reply ends at the
 * mnemonic, inside it, before a suffix, or is empty. A value class refuses a
 * reply without a value and keeps its values.
 */
TEST(command_text, bare_and_short_replies_stay_inside_the_reply)
{
	struct subject
	{
		// The object is deleted through the base class, so command needs a virtual destructor.
		std::unique_ptr<command> cmd;
		bool value; // a value class: a bare reply is refused
	};
	// The list is filled by push_back because a subject owns its command and can be moved but not
	// copied, which an initializer list would require.
	std::vector<subject> subjects;
	// Each of these 17 classes is built twice, without and with a suffix. With the 8 single ones
	// below that makes 42 subjects.
	for (const char *suffix : {"", "/1"}) {
		subjects.push_back({std::unique_ptr<command>(new cmd_long(0x4, "ABC", suffix)), true});
		subjects.push_back({std::unique_ptr<command>(new cmd_hexlong(0x0, "ABC", suffix)), true});
		subjects.push_back({std::unique_ptr<command>(new cmd_char(0x2, "ABC", suffix)), true});
		subjects.push_back({std::unique_ptr<command>(new cmd_real(0x80, "ABC", suffix)), true});
		subjects.push_back({std::unique_ptr<command>(new cmd_time(0x4, "ABC", suffix)), true});
		subjects.push_back({std::unique_ptr<command>(new cmd_text(0x0, 8, "ABC", suffix)), true});
		subjects.push_back({std::unique_ptr<command>(new cmd_textlist(0x8, 3, "ABC", suffix)), true});
		subjects.push_back({std::unique_ptr<command>(new cmd_rgblong(0x4, "ABC", suffix)), true});
		subjects.push_back({std::unique_ptr<command>(new cmd_long2(0x2, "ABC", suffix)), true});
		subjects.push_back({std::unique_ptr<command>(new cmd_long4(0x400, "ABC", suffix)), true});
		subjects.push_back({std::unique_ptr<command>(new cmd_long5(0x40000, "ABC", suffix)), true});
		subjects.push_back({std::unique_ptr<command>(new cmd_long_real(0x40000, "ABC", suffix)), true});
		subjects.push_back({std::unique_ptr<command>(new cmd_char_ch(0x8, "ABC", suffix)), true});
		subjects.push_back({std::unique_ptr<command>(new cmd_long_ch(0x100, "ABC", suffix)), true});
		subjects.push_back({std::unique_ptr<command>(new cmd_time_ch(0x8, "ABC", suffix)), true});
		subjects.push_back({std::unique_ptr<command>(new cmd_textlist_ch(0x8, 4, "ABC", suffix)), true});
		subjects.push_back({std::unique_ptr<command>(new cmd_noparam(0x0, "ABC", suffix)), false});
	}
	subjects.push_back({std::unique_ptr<command>(new cmd_SDHV(0x30404, "ABC")), true});
	// The block commands are not value classes here: their bare name is a complete reply and is
	// accepted.
	subjects.push_back({std::unique_ptr<command>(new cmd_SAR), false});
	subjects.push_back({std::unique_ptr<command>(new cmd_MBS), false});
	subjects.push_back({std::unique_ptr<command>(new cmd_DXS), false});
	subjects.push_back({std::unique_ptr<command>(new cmd_LTD), false});
	subjects.push_back({std::unique_ptr<command>(new cmd_DMX), false});
	subjects.push_back({std::unique_ptr<command>(new cmd_ADS), true});
	subjects.push_back({std::unique_ptr<command>(new cmd_AMD), true});

	for (subject &s : subjects) {
		command &c = *s.cmd;
		std::string name = c.get_name();
		std::string suffix = c.get_suffix();
		// Without this bit a reply that begins with "?" would be refused at once, and the code
		// behind that check would not be reached.
		c.add_textbits(COMMAND_TEXT_QUESTIONREPLY);
		char before[256] = "", after[256] = "";
		// An answer of 0 is allowed for a class with no reply text; both buffers then stay empty
		// and still compare equal. Only an error code stops the test.
		ASSERT_GE(c.get_reply_text(before, sizeof before), 0) << name << suffix;
		// Replies without a value: a value class refuses them and keeps its values.
		const std::string bare[] = {"", name.substr(0, 1), name.substr(0, 2), "?", suffix, name, "?" + name};
		for (const std::string &r : bare) {
			auto reply = exact(r);
			int answer = c.interpret_response(reply.get(), (int)r.size());
			// For example, cmd_noparam without a suffix answers 1 to "ABC" and "?ABC", but with
			// "/1" it refuses both, as the suffix is absent from them.
			if (s.value)
				EXPECT_EQ(ZELOERR_WRONGHANDSHAKE, answer) << name << suffix << " \"" << r << "\"";
			else // the check alone: the name, without a suffix to look for
				EXPECT_EQ((r == name || r == "?" + name) && suffix.empty() ? 1 : ZELOERR_WRONGHANDSHAKE,
					  answer)
					<< name << suffix << " \"" << r << "\"";
		}
		// This comparison has to come before the next loop, whose replies may be accepted and may
		// change the values. It also covers the bare names accepted above, which must leave the
		// reply text as it was.
		c.get_reply_text(after, sizeof after);
		EXPECT_STREQ(before, after) << name << suffix << ": a refused reply changes nothing";
		// Any short text, as a query, set or range reply, is read within it.
		for (const std::string &r : {std::string(), name.substr(0, 1), name + suffix, "?" + name + suffix,
					     "%" + name, name + " ?", "%" + name + " "}) {
			auto reply = exact(r);
			int answer = c.interpret_response(reply.get(), (int)r.size());
			// Either answer is fine here, as the classes differ; what counts is that no other code
			// comes back and that the reads stay inside the exact block.
			EXPECT_TRUE(answer == 1 || answer == ZELOERR_WRONGHANDSHAKE) << name << " \"" << r << "\"";
			answer = c.check_response(reply.get());
			EXPECT_TRUE(answer == 1 || answer == ZELOERR_WRONGHANDSHAKE) << name << " \"" << r << "\"";
			for (int form = 1; form <= 3; ++form) {
				c.set_rangeform(form);
				// The cursor starts again at the reply for each form. Afterwards it may stand
				// anywhere from the first character to the terminator: for "ABC" that is 0 to 3
				// characters in, but not beyond.
				const char *cursor = reply.get();
				EXPECT_LE(c.interpret_queryrange_response(cursor), 1) << name << " \"" << r << "\"";
				EXPECT_TRUE(cursor >= reply.get() && cursor <= reply.get() + r.size()) << name;
			}
		}
	}
}

} // namespace
