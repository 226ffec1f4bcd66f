/*
 * Commands of several values and block commands: the multi-value rules, the
 * sub-array with its region-reset form, the multi-line pattern cut into set
 * texts with their offsets, the pixel-block mask code against its decoder,
 * look-up table points and data bytes.
 */
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "TAVOCMD.h"
#include "zeloapi4.h"

namespace {

TEST(command_block, multi_value_rules)
{
	cmd_rgblong mst(0x4, "MST");
	EXPECT_EQ(0, mst.is_support(0)); // step 0, empty list: nothing
	mst.support_range(0, 255, 5);
	EXPECT_EQ(1, mst.is_support(255));
	EXPECT_EQ(0, mst.is_support(254));
	ASSERT_EQ(1, mst.interpret_response("MST 1,20,3", -1));
	EXPECT_EQ(20, mst.get_maxvalue());
	EXPECT_EQ(0, mst.check_submit(1, 20, 3));
	EXPECT_EQ(1, mst.check_submit(1, 20, 4));

	cmd_long4 unq(0x400, "UNQ 50");
	unq.set_parametertype("%s,%d,%d,%d,%d%s", 1);
	for (int i = 0; i < 4; ++i)
		unq.support_range(i, 0, 1024, 1, 0);
	EXPECT_EQ(1, unq.is_support(0, 0, 1024, 1024));
	EXPECT_EQ(0, unq.is_support(8, 0, 1024, 1024));
	EXPECT_EQ(-1, unq.get_value(4));
	char text[64];
	ASSERT_EQ(1, unq.get_submit_text(text, sizeof text, 1, 2, 3, 4));
	EXPECT_STREQ("UNQ 50,1,2,3,4", text);
	EXPECT_EQ(1, unq.check_response("UNQ 50,1,2,3,4"));
	ASSERT_EQ(1, unq.interpret_response("UNQ 50,5,6,7,8", -1));
	EXPECT_EQ(8, unq.get_value(3));

	cmd_long_real ecp(0x40000, "ABC");
	ASSERT_EQ(1, ecp.get_submit_text(text, sizeof text, 3, 0.5));
	EXPECT_STREQ("ABC 3,0.500000", text);
	ASSERT_EQ(1, ecp.interpret_response("ABC 3,0.25", -1));
	EXPECT_EQ(3, ecp.get_value_long());
	EXPECT_EQ(0.25, ecp.get_value_real());
	ecp.support_longrange(0, 10, 1, 0);
	EXPECT_EQ(0, ecp.is_supported()); // both ranges make it supported
	ecp.support_realrange(0, 1, 0.1, 0);
	EXPECT_EQ(1, ecp.is_supported());
	EXPECT_EQ(1, ecp.is_support_real(0.55)); // inside: the grid is not tested
	EXPECT_EQ(0, ecp.is_support_real(1.5));

	cmd_long2 oph(0x2, "OPH");
	oph.support_range(0, 0, 10, 2, 0);
	EXPECT_EQ(0, oph.is_supported());
	oph.support_mode_param(1, 4, 8, 0);
	EXPECT_EQ(1, oph.is_supported());
	oph.add_exchange(COMMAND_EXCHANGE_CLIP);
	oph.set_stackvalue(3, 8);
	EXPECT_EQ(4, oph.get_value(0));
	EXPECT_EQ(3, oph.get_stackvalue(0));
	EXPECT_EQ(1, oph.is_support(1, 8));
	EXPECT_EQ(0, oph.is_support(1, 6));
	ASSERT_EQ(1, oph.interpret_response("OPH 9,0", -1));
	EXPECT_EQ(9, oph.get_cameravalue(0));

	cmd_SDHV sdh(0x30404, "SDH");
	ASSERT_EQ(1, sdh.interpret_response("SDH 1,2,3", -1));
	EXPECT_EQ(3, sdh.get_value(3));
	ASSERT_EQ(1, sdh.interpret_response("SDH 1,2,3,4", -1));
	int a, b, c, d;
	EXPECT_EQ(4, sdh.get_value(a, b, c, d));
	ASSERT_EQ(1, sdh.get_reply_text(text, sizeof text));
	EXPECT_STREQ("SDH 1,2,3,4", text);
	for (int i = 0; i < 2; ++i)
		sdh.support_range(i, 0, 1920, 4, 0);
	for (int i = 2; i < 4; ++i)
		sdh.support_range(i, 128, 2048, 128, 2048);
	EXPECT_EQ(1, sdh.is_support(0, 0, 2048, 2048));
	EXPECT_EQ(0, sdh.is_support(4, 0, 2048, 2048));
	EXPECT_EQ(-1, sdh.get_value(4));
}

// A reply of several values whose field is no number, or a number beyond
// the int range, is refused as a whole: the command keeps every value it
// held. A field the reply leaves out keeps its value as before.
TEST(command_block, several_values_that_do_not_fit_are_refused)
{
	cmd_rgblong mst(0x4, "MST");
	cmd_long2 oph(0x2, "OPH");
	cmd_long4 unq(0x400, "UNQ 50");
	unq.set_parametertype("%s,%d,%d,%d,%d%s", 1);
	cmd_long5 ecp2(0x40000, "ECP2");
	cmd_SDHV sdv(0x30404, "SDV");
	cmd_long_real ecp(0x40000, "ECP");
	struct row {
		command *cmd;
		const char *held;	// the reply the command read first
		const char *reply;
		const char *after;	// its reply text afterwards; null: refused, as held
	} rows[] = {
		{ &mst, "MST 1,20,3", "MST 99999999999,20,3", nullptr },
		{ &mst, "MST 1,20,3", "MST 1,20,2147483648", nullptr },
		{ &mst, "MST 1,20,3", "MST -99999999999,20,3", nullptr },
		{ &mst, "MST 1,20,3", "MST 1,x,3", nullptr },
		{ &mst, "MST 1,20,3", "MST 1,-,3", nullptr },
		{ &mst, "MST 1,20,3", "MST 7,8", "MST 7,8,3" },
		{ &oph, "OPH 20,5", "OPH 99999999999,5", nullptr },
		{ &oph, "OPH 20,5", "OPH 20,99999999999", nullptr },
		{ &oph, "OPH 20,5", "OPH -2147483649,5", nullptr },
		{ &oph, "OPH 20,5", "OPH 20,-99999999999", nullptr },
		{ &oph, "OPH 20,5", "OPH x,5", nullptr },
		{ &oph, "OPH 20,5", "OPH 20,x", nullptr },
		{ &oph, "OPH 20,5", "OPH ,5", nullptr },
		// The first value is read from its first 31 characters.
		{ &oph, "OPH 20,5", "OPH 1234567890123456789012345678901234567890,5", nullptr },
		{ &oph, "OPH 20,5", "OPH 2147483647,-2147483648", "OPH 2147483647,-2147483648" },
		{ &oph, "OPH 20,5", "OPH 21", "OPH 21,5" },
		{ &unq, "UNQ 50,0,0,64,64", "UNQ 50,0,0,64,99999999999", nullptr },
		{ &unq, "UNQ 50,0,0,64,64", "UNQ 50,99999999999,0,64,64", nullptr },
		{ &unq, "UNQ 50,0,0,64,64", "UNQ 50,0,-,64,64", nullptr },
		{ &ecp2, "ECP2 10,3,2,50,4", "ECP2 10,3,2,50,99999999999", nullptr },
		{ &ecp2, "ECP2 10,3,2,50,4", "ECP2 -99999999999,3,2,50,4", nullptr },
		{ &ecp2, "ECP2 10,3,2,50,4", "ECP2 10,3,,50,4", nullptr },
		{ &sdv, "SDV 0,0,100", "SDV 0,0,99999999999", nullptr },
		{ &sdv, "SDV 0,0,100", "SDV 0,0,100,99999999999", nullptr },
		{ &sdv, "SDV 0,0,100", "SDV -99999999999,0,100", nullptr },
		{ &sdv, "SDV 0,0,100", "SDV 0,abc,100", nullptr },
		{ &sdv, "SDV 0,0,100", "SDV 4,8,200", "SDV 4,8,200,200" },
		{ &ecp, "ECP 100,0.45", "ECP 99999999999,0.5", nullptr },
		{ &ecp, "ECP 100,0.45", "ECP -99999999999,0.5", nullptr },
		{ &ecp, "ECP 100,0.45", "ECP x,0.5", nullptr },
		{ &ecp, "ECP 100,0.45", "ECP 100,1e999", nullptr },
		{ &ecp, "ECP 100,0.45", "ECP 100,abc", nullptr },
		{ &ecp, "ECP 100,0.45", "ECP 7", "ECP 7,0.450000" },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.reply);
		ASSERT_EQ(1, r.cmd->interpret_response(r.held, -1));
		char before[64], after[64];
		ASSERT_EQ(1, r.cmd->get_reply_text(before, sizeof before));
		EXPECT_EQ(r.after != nullptr ? 1 : ZELOERR_WRONGHANDSHAKE, r.cmd->interpret_response(r.reply, -1));
		ASSERT_EQ(1, r.cmd->get_reply_text(after, sizeof after));
		EXPECT_STREQ(r.after != nullptr ? r.after : before, after);
	}
}

TEST(command_block, subarray_reset_form)
{
	struct sar_case
	{
		int x, y, w, h, bin;
		bool reset;
	} cases[] = {
		{8, 8, 320, 240, 1, true},   // smaller than the camera's region
		{0, 0, 640, 480, 2, false},  // the full sensor
		{0, 0, 640, 480, 1, false},  // covers the camera's region, same binning
		{8, 0, 632, 480, 1, true},   // leaves part of it out
	};
	for (const sar_case &c : cases) {
		cmd_SAR sar;
		sar.set_stackvalue(c.x, c.y, c.w, c.h, c.bin);
		EXPECT_EQ(c.reset, sar.is_need_submit_SAR_R() != 0) << c.x << "," << c.y << "," << c.w << "," << c.h;
		EXPECT_EQ(1, sar.is_pending());
	}
	cmd_SAR sar;
	EXPECT_EQ(3500, sar.get_timeout());
	sar.set_value(8, 8, 320, 240, 1);
	sar.set_stackvalue(0, 0, 320, 480, 2); // other binning
	EXPECT_EQ(1, sar.is_need_submit_SAR_R());
	sar.sent_SAR_R();
	EXPECT_EQ(0, sar.is_need_submit_SAR_R());
	EXPECT_EQ(2, sar.get_binning());
	EXPECT_EQ(1, sar.check_submit(0, 0, 320, 480, 2));
	sar.set_stackvalue(8, 8, 320, 240, 1); // back to the camera's region
	EXPECT_EQ(0, sar.check_submit(8, 8, 320, 240, 1));
	EXPECT_EQ(0, sar.is_pending());
	EXPECT_EQ(1, sar.get_binning());

	struct support_case
	{
		int x, y, w, h, bin;
		int supported;
	} supports[] = {
		{0, 0, 640, 480, 1, 1}, {632, 472, 8, 8, 32, 1}, {4, 0, 8, 8, 1, 0},  {0, 0, 648, 8, 1, 0},
		{0, 0, 0, 8, 1, 0},     {640, 0, 8, 8, 1, 0},    {0, 0, 8, 8, 3, 0},  {-8, 0, 8, 8, 1, 0},
	};
	for (const support_case &c : supports)
		EXPECT_EQ(c.supported, sar.is_support(c.x, c.y, c.w, c.h, c.bin)) << c.x << "," << c.w << "," << c.bin;
	char text[64];
	ASSERT_EQ(1, sar.get_defaultsetting_text(text, sizeof text));
	EXPECT_STREQ("SAR 0,0,640,480,1", text);
}

/* Reads the set texts back the way the camera does: each piece of code placed at its offset. */
std::string apply_texts(const cmd_MBS &mbs, int length)
{
	std::string pattern(length, '?');
	for (int number = 0;; ++number) {
		std::vector<char> text(mbs.get_textcapacity());
		int count = mbs.get_submit_text(text.data(), (int)text.size(), number);
		if (count <= number)
			break;
		EXPECT_LE(strlen(text.data()), 256u);
		const char *p = text.data() + 4;
		char *end = nullptr;
		long at = strtol(p, &end, 10);
		EXPECT_EQ(',', *end);
		for (p = end + 1; *p;) {
			long run = strtol(p, &end, 10);
			char letter = *end;
			EXPECT_TRUE(letter == 'D' || letter == 'S' || letter == 'R') << text.data();
			if (run == 0 || end == p)
				run = 1;
			for (long i = 0; i < run && at < length; ++i)
				pattern[at++] = letter;
			p = end + 1;
		}
	}
	return pattern;
}

TEST(command_block, line_pattern_texts_and_offsets)
{
	cmd_MBS mbs;
	ASSERT_EQ(1, mbs.init_pattern(2048));
	char text[300];
	ASSERT_EQ(1, mbs.get_defaultsetting_text(text, sizeof text));
	EXPECT_STREQ("MBS 0,2048D", text);

	// Regions of varied sizes: a code far longer than one text.
	std::mt19937 random(28);
	int position = 0;
	while (position < 2000) {
		position += 1 + (int)(random() % 12);
		int count = 1 + (int)(random() % 12);
		if (position + count > 2048)
			break;
		ASSERT_EQ(1, mbs.set_region(position, count));
		position += count;
	}
	std::string code(2 * 2048 + 1, 0);
	int capacity = (int)code.size();
	ASSERT_EQ(1, mbs.make_pattern_str(&code[0], capacity, 1));
	ASSERT_GT(capacity, 600);
	EXPECT_EQ(2048, cmd_MBS::interpret_pattern_length(code.c_str(), capacity));
	// Cut by length alone, the first text would end inside a run ("12|3S").
	int naive = 256 - 6 - 0;
	EXPECT_FALSE(code[naive - 1] == 'D' || code[naive - 1] == 'S' || code[naive - 1] == 'R')
		<< "the pattern should put a run across the first cut";

	std::string working(mbs.get_workingpattern(), 2048);
	EXPECT_EQ(working, apply_texts(mbs, 2048));
	int texts = mbs.get_submit_text(text, sizeof text, 0);
	EXPECT_GE(texts, 3);
	EXPECT_EQ(0, mbs.get_submit_text(text, sizeof text, texts));
	EXPECT_EQ(0, mbs.get_regioncount()); // until the pattern is confirmed
	mbs.update_pattern();
	EXPECT_GT(mbs.get_regioncount(), 5);

	// Regions stay inside the pattern and on free lines.
	EXPECT_EQ(0, mbs.set_region(-1, 3));
	EXPECT_EQ(0, mbs.set_region(2047, 2));
	EXPECT_EQ(0, mbs.set_region(0, 0));
	EXPECT_EQ(0, mbs.set_region(INT32_MAX, 2));
	EXPECT_EQ(1, mbs.reset_pattern('D'));
	EXPECT_EQ(1, mbs.set_region(2046, 2));
	EXPECT_EQ(0, mbs.set_region(2047, 1)); // taken
	EXPECT_EQ(0, mbs.reset_pattern('X'));
	EXPECT_EQ(1, mbs.reset_oldpattern());
	EXPECT_EQ(working, std::string(mbs.get_workingpattern(), 2048));
	mbs.set_stackflag(1);
	EXPECT_EQ(1, mbs.is_pending());
	mbs.set_stackflag(2);
	EXPECT_EQ(0, mbs.is_pending());
	EXPECT_EQ(3, cmd_MBS::interpret_pattern_length("2D1R", 4));
	EXPECT_EQ(2, cmd_MBS::interpret_pattern_length("0DS", 3));
	EXPECT_EQ(2, cmd_MBS::interpret_pattern_length("2D10", 4)); // digits without their letter
}

/* Wanted masks of `rows` rows of `length` bytes from cell states. */
std::vector<unsigned char> wanted_mask(const std::vector<int> &cells, int length, int step, int rows)
{
	std::vector<unsigned char> mask((size_t)rows * length, 0);
	for (size_t i = 0; i < cells.size(); ++i) {
		if (cells[i]) // one byte of the cell in the last row is enough
			mask[(size_t)(rows - 1) * length + i * step + step - 1] = 1;
	}
	return mask;
}

TEST(command_block, pixel_mask_code_round_trip)
{
	const int length = 4096, step = 4, rows = 4, cells = length / step;
	std::mt19937 random(4096);
	cmd_DXS dxs;
	dxs.support_step(length, step, rows);
	// The longest text: one symbol per nibble, more than a 256-character buffer.
	ASSERT_GE(dxs.get_textcapacity(), 4 + cells / 4 + 1);
	std::vector<char> text(dxs.get_textcapacity());

	struct pattern
	{
		const char *what;
		std::function<int(int)> cell;
	} patterns[] = {
		{"random", [&](int) { return (int)(random() % 2); }},
		{"mixed nibbles everywhere", [](int i) { return i % 4 == 1; }},
		{"long runs", [](int i) { return i >= 100 && i < 900; }},
		{"everything", [](int) { return 1; }},
		{"nothing", [](int) { return 0; }},
		{"runs of every length", [](int i) { return (i / 4) % 37 < (i / 4) % 23; }},
		{"random blocks", [&](int i) { return (int)((random() % 100) < 97 ? (i / 64) % 2 : random() % 2); }},
	};
	std::vector<int> stored(cells, 0);
	for (int round = 0; round < 3; ++round) {
		for (const pattern &p : patterns) {
			std::vector<int> want(cells);
			for (int i = 0; i < cells; ++i)
				want[i] = p.cell(i);
			auto mask = wanted_mask(want, length, step, rows);
			ASSERT_EQ(1, dxs.get_submit_text(text.data(), (int)text.size(), mask.data())) << p.what;
			dxs.set_value(text.data());
			for (int i = 0; i < cells; ++i)
				ASSERT_EQ(want[i], dxs.get_cell(i)) << p.what << " cell " << i << ": " << text.data();
			stored = want;
			// Once there, nothing is left to change.
			ASSERT_EQ(1, dxs.get_submit_text(text.data(), (int)text.size(), mask.data()));
			EXPECT_EQ(1, dxs.is_allzero_command(text.data())) << p.what;
		}
	}

	// The worst code does not fit 256 characters: refused, not written past the buffer.
	dxs.reset_mask();
	std::vector<int> worst(cells);
	for (int i = 0; i < cells; ++i)
		worst[i] = i % 4 == 0;
	auto mask = wanted_mask(worst, length, step, rows);
	std::unique_ptr<char[]> small(new char[256]);
	EXPECT_EQ(ZELOERR_INVALIDPARAM, dxs.get_submit_text(small.get(), 256, mask.data()));
	ASSERT_EQ(1, dxs.get_submit_text(text.data(), (int)text.size(), mask.data()));
	EXPECT_GT(strlen(text.data()), 256u);
	char code[8];
	EXPECT_EQ(ZELOERR_INVALIDPARAM, dxs.make_param(code, sizeof code, mask.data()));

	// The decoder stops at the last cell whatever the text says.
	cmd_DXS narrow;
	narrow.support_step(16, 4, 1);
	narrow.set_value("DXS _");
	for (int i = 0; i < 4; ++i)
		EXPECT_EQ(1, narrow.get_cell(i));
	narrow.set_value("DXS 1__Zz/0_");
	narrow.set_value("DXS V");
	narrow.set_value("DXS");
	narrow.set_value("D");
	EXPECT_EQ(0, narrow.get_cell(4));
}

TEST(command_block, lookup_table_and_data_bytes)
{
	cmd_LTD ltd;
	ltd.support_param(1, 2);
	LUTSEGMENT line[2] = {{0, 0}, {65535, 65535}};
	LUTSEGMENT falling[2] = {{0, 65535}, {65535, 0}};
	LUTSEGMENT many[17] = {};
	EXPECT_EQ(1, ltd.is_support(1, 2, line));
	EXPECT_EQ(0, ltd.is_support(1, 2, falling));
	EXPECT_EQ(0, ltd.is_support(1, 17, many));
	EXPECT_EQ(0, ltd.is_support(2, 2, line));
	// Points are 16-bit pixel values: 65535 is taken on either axis, one
	// past it is not.
	const struct {
		LUTSEGMENT last;
		int supported;
	} ends[] = { { { 65535, 65535 }, 1 }, { { 65536, 65535 }, 0 }, { { 65535, 65536 }, 0 }, { { 65536, 65536 }, 0 } };
	for (const auto &e : ends) {
		LUTSEGMENT points[2] = { { 0, 0 }, e.last };
		EXPECT_EQ(e.supported, ltd.is_support(1, 2, points)) << e.last.x << "," << e.last.y;
	}
	ltd.set_valuedefault(2, line);
	char text[256];
	ASSERT_EQ(1, ltd.get_defaultsetting_text(text, sizeof text));
	EXPECT_STREQ("LTD 1,0,0,65535,65535", text);
	EXPECT_EQ(1, ltd.check_submit(1, 2, line));
	ltd.set_value(1, 2, line);
	EXPECT_EQ(0, ltd.check_submit(1, 2, line));
	ltd.set_value(9, 2, falling); // no such table
	ltd.set_value(1, 17, many);   // too many points
	EXPECT_EQ(0, ltd.check_submit(1, 2, line));

	cmd_DMX dmx;
	EXPECT_EQ(0, dmx.check_submit(30, 4));
	EXPECT_EQ(0, dmx.check_submit(-1, 4));
	EXPECT_EQ(1, dmx.check_submit(28, 4));
	EXPECT_EQ(0, dmx.check_submit(1, LONG_MAX));
	unsigned char bytes[4] = {0xde, 0xad, 0xbe, 0xef};
	ASSERT_EQ(1, dmx.get_submit_text(text, sizeof text, 2, bytes, 4));
	EXPECT_STREQ("DMX 4,8,deadbeef", text);
	EXPECT_EQ(ZELOERR_INVALIDPARAM, dmx.get_submit_text(text, sizeof text, 30, bytes, 4));
	// Both ends of the copy lie inside the 32-byte block.
	dmx.set_value(28, bytes, 4);
	dmx.set_value(-4, bytes, 4);
	dmx.set_value(30, bytes, 4);
	for (int i = 0; i < 28; ++i)
		EXPECT_EQ(0, dmx.get_data()[i]) << i;
	EXPECT_EQ(0, memcmp(dmx.get_data() + 28, bytes, 4));
	// Nothing before the block was touched either.
	ASSERT_EQ(1, dmx.get_defaultsetting_text(text, sizeof text));
	EXPECT_EQ("DMX 0,64," + std::string(64, '0'), text);
}

} // namespace
