// Initialisation options, argument text, the GUID gate and the per-camera
// settings read from the registry.
#include "camera_regparam.h"
#include "zeloinitguid.h"
#include "zeloinitoption.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The option block as setinitoption reads it through a plain pointer, so the order and widths of
// the fields must stay as they are. The cases here leave size at 0 and fill in only the option
// words and the GUID.
struct InitRecord {
	int32_t size;
	int32_t iDeviceCount;
	int32_t reserved;
	int32_t initoptionbytes;
	const int32_t *initoption;
	const void *guid;
};

// The tests work on the one global g_zeloinitoption, so what a test leaves there would reach the
// next one. SetUp clears the numbers and the kept array but not regpath, so a test has to set a
// path before it checks one.
class Options : public ::testing::Test
{
protected:
	void SetUp() override
	{
		g_zeloinitoption.apiver = 0;
		g_zeloinitoption.oemmode = 0;
		g_zeloinitoption.guidflags = 0;
		g_zeloinitoption.grabberword = 0;
		g_zeloinitoption.multiview = 0;
		g_zeloinitoption.setargA(""); // forgets a kept option array
	}
};

// Each row gives one option array and the answer it must get. Repeated words of one kind are
// refused even with others between them, as 0xFE0001, 0x10000, 0xFE0002 shows. The array and its
// byte count must agree: a count of 8 without an array and an array with a count of 0 fail with
// different codes, while having neither is fine. A count of 6 holds one whole word (6 / 4 = 1), so
// the second 0x400 is not seen as a repeat.
TEST_F(Options, OptionArrays)
{
	struct Case {
		const char *what;
		std::vector<int32_t> words;
		int bytes; // -1: 4 per word
		bool nullarray;
		// Mode in force before the call. With 0x40 set, 0x10010 counts as a multiview word and
		// collides with 0x10000; without it the word is skipped.
		uint32_t oemmode;
		int32_t result;
		int32_t grabberword;
	} cases[] = {
		{ "api version twice", { 0x400, 1 }, -1, false, 0, (int32_t)0xA401C001, 0 },
		{ "grabber twice", { 0xFE0001, 0x10000, 0xFE0002 }, -1, false, 0, (int32_t)0xA401C002, 0 },
		{ "multiview twice", { 0x10000, 0x10002 }, -1, false, 0, (int32_t)0xA401C001, 0 },
		{ "exttrig ignored without OEM bit", { 0x10010, 0x10000 }, -1, false, 0, 1, 0 },
		{ "exttrig counts with OEM bit", { 0x10010, 0x10000 }, -1, false, 0x40, (int32_t)0xA401C001, 0 },
		{ "4.1 ignored", { 0x410 }, -1, false, 0, 1, 0 },
		{ "grabber word kept", { 0x400, 0xFE0002, 0 }, -1, false, 0, 1, 0xFE0002 },
		{ "counted words without array", {}, 8, true, 0, (int32_t)0xA4010004, 0 },
		{ "array with no bytes", { 0x400 }, 0, false, 0, (int32_t)0xA4010003, 0 },
		{ "neither", {}, 0, true, 0, 1, 0 },
		{ "six bytes read one word", { 0x400, 0x400 }, 6, false, 0, 1, 0 },
		{ "negative byte count is empty", {}, -8, true, 0, 1, 0 },
	};
	for (const Case &c : cases) {
		g_zeloinitoption.oemmode = c.oemmode;
		// Back to 0 for each row, so that a version left by the row before cannot pass for this
		// row's result.
		g_zeloinitoption.apiver = 0;
		InitRecord init = {};
		init.initoptionbytes = c.bytes == -1 ? (int32_t)(4 * c.words.size()) : c.bytes;
		init.initoption = c.nullarray ? nullptr : c.words.data();
		// Starts at a value no row expects, so a success has to write the grabber word even when
		// that word is 0.
		int word = -1;
		int32_t r = g_zeloinitoption.setinitoption("/etc/zelo/modules/", &init, word);
		EXPECT_EQ(r, c.result) << c.what;
		if (r == 1) {
			// 400 is also what a success gives when no version word counted, as in the rows with
			// an empty array or only 0x410.
			EXPECT_EQ(g_zeloinitoption.apiver, 400) << c.what;
			EXPECT_EQ(g_zeloinitoption.grabberword, c.grabberword) << c.what;
			EXPECT_EQ(word, c.grabberword) << c.what;
		} else {
			EXPECT_EQ(g_zeloinitoption.apiver, 0) << c.what; // a failure leaves it
		}
		// The path is taken over on failure too, so this holds for every row.
		EXPECT_STREQ(g_zeloinitoption.regpath, "/etc/zelo/modules/") << c.what;
	}
}

// The caller's array need not outlive the call, and it need not carry an end mark: 8 bytes give
// two words, and the copy holds a third word of 0 behind them.
TEST_F(Options, OptionArrayIsCopiedAndEnded)
{
	int32_t words[2] = { 0xFF0081, 0xFF0082 }; // no end mark
	InitRecord init = {};
	init.initoptionbytes = 8;
	init.initoption = words;
	int word = 0;
	ASSERT_EQ(g_zeloinitoption.setinitoption("/r/", &init, word), 1);
	// Changes the caller's array after the call; kept[0] must still be 0xFF0081, which a stored
	// pointer would not give.
	words[0] = 0x12345;
	const int32_t *kept = g_zeloinitoption.get_optionarray();
	ASSERT_NE(kept, nullptr);
	EXPECT_EQ(kept[0], 0xFF0081);
	EXPECT_EQ(kept[1], 0xFF0082);
	EXPECT_EQ(kept[2], 0); // a walk to the end mark stops inside the copy
	CAMERA_REGPARAM rec;
	clear_camera_regparam(rec);
	// The kept words act on a camera record: 0xFF0081 turns on quicklock and 0xFF0082 the extra
	// primary buffer.
	rec.overwrite_by_initoption(kept);
	EXPECT_EQ(rec.quicklock, 1);
	EXPECT_EQ(rec.force_extra_primary_buffer, 1);

	// the text form forgets the array of the block form
	g_zeloinitoption.setargA("regpath=/r/");
	EXPECT_EQ(g_zeloinitoption.get_optionarray(), nullptr);
}

// A path of exactly ZELOINITOPTION_MAXPATH characters is kept whole, so the buffer needs one more
// place for the closing zero. One character more empties the path, even if a good one was there
// before.
TEST_F(Options, RegistryPathBounds)
{
	std::string longest(ZELOINITOPTION_MAXPATH, 'p');
	g_zeloinitoption.setargA(("regpath=" + longest).c_str());
	EXPECT_EQ(std::string(g_zeloinitoption.regpath), longest);
	g_zeloinitoption.setargA(("regpath=" + longest + "q").c_str());
	EXPECT_STREQ(g_zeloinitoption.regpath, ""); // refused, never cut
	g_zeloinitoption.setargA("regpath=/a/b|apiver=latest");
	EXPECT_STREQ(g_zeloinitoption.regpath, "/a/b");
	g_zeloinitoption.setargA("apiver=latest"); // not given: kept
	EXPECT_STREQ(g_zeloinitoption.regpath, "/a/b");
	g_zeloinitoption.setargA("regpath"); // no value: kept
	EXPECT_STREQ(g_zeloinitoption.regpath, "/a/b");

	InitRecord init = {};
	int word = 0;
	// The block form has the same bound, and a path that is too long does not fail the call: the
	// answer is still 1 and only the path is empty.
	EXPECT_EQ(g_zeloinitoption.setinitoption((longest + "q").c_str(), &init, word), 1);
	EXPECT_STREQ(g_zeloinitoption.regpath, "");
}

// In the text form "latest" in any case, 1, and numbers from 310 up all give 310, so 500 does not
// raise it further. Other values are ignored, among them 309 and 400x, whose number is followed by
// a letter.
TEST_F(Options, ApiverForms)
{
	struct {
		const char *value;
		int32_t apiver;
	} cases[] = {
		{ "latest", 310 }, { "LaTeSt", 310 }, { "1", 310 }, { "310", 310 }, { "500", 310 },
		{ "309", 77 }, { "0", 77 }, { "abc", 77 }, { "", 77 }, { "400x", 77 },
	};
	for (auto &c : cases) {
		// 77 stands for "not touched": a refused value must leave it, neither clearing it nor
		// setting a default.
		g_zeloinitoption.apiver = 77;
		g_zeloinitoption.setargA((std::string("apiver=") + c.value).c_str());
		EXPECT_EQ(g_zeloinitoption.apiver, c.apiver) << c.value;
	}
	// With no version chosen (0) the caller's own minimum of 305 stays; a chosen 310 replaces it.
	int out = 305;
	g_zeloinitoption.apiver = 0;
	EXPECT_EQ(g_zeloinitoption.get_minimum_support_apiver(out), 0);
	EXPECT_EQ(out, 305);
	g_zeloinitoption.apiver = 310;
	g_zeloinitoption.get_minimum_support_apiver(out);
	EXPECT_EQ(out, 310);
}

// Writes a GUID in the 8-4-4-4-12 form that from_text reads: 32 digits and 4 dashes, 36
// characters, which fit the buffer with the closing zero.
std::string guid_text(const _ZELOINIT_GUID &g, bool lower)
{
	char buf[64];
	snprintf(buf, sizeof buf, lower ? "%08x-%04x-%04x-%04x-%02x%02x%02x%02x%02x%02x" : "%08X-%04X-%04X-%04X-%02X%02X%02X%02X%02X%02X",
		 g.data1, g.data2, g.data3, g.data4, g.data5[0], g.data5[1], g.data5[2], g.data5[3], g.data5[4],
		 g.data5[5]);
	return buf;
}

// A GUID that is given but unknown or malformed clears the mode and the flags, whereas leaving
// "guid" out keeps them. Braces make the text malformed, and so does a missing last digit (35
// characters instead of 36).
TEST_F(Options, GuidGate)
{
	std::string oem03 = guid_text(_ZELOINIT_GUID_OEM03, false);
	struct Case {
		std::string text;
		uint32_t oemmode;
		uint32_t flags;
		int32_t apiver;
	} cases[] = {
		{ oem03, 0x80004014, 0, 310 },
		{ guid_text(_ZELOINIT_GUID_OEM03, true), 0x80004014, 0, 310 },
		{ "{" + oem03 + "}", 0, 0, 1 },
		{ guid_text(_ZELOINIT_GUID_ZELOWRT, false), 0x400, 0x3, 1 },
		{ guid_text(_ZELOINIT_GUID_OEM01, false), 0x8, 0x40000001, 1 },
		{ guid_text(_ZELOINIT_GUID_OEM12, false), 0x1000000, 0, 1 },
		{ "00000000-0000-0000-0000-000000000000", 0, 0, 1 },
		{ oem03.substr(0, 35), 0, 0, 1 },
		{ oem03 + "trailing text is not examined", 0x80004014, 0, 310 },
		{ "", 0, 0, 1 },
	};
	for (const Case &c : cases) {
		// Values no row expects, so a row ending in 0 proves that the mode and flags were cleared,
		// not merely left alone. The version starts at 1, and only the OEM03 rows move it to 310.
		g_zeloinitoption.oemmode = 0x55;
		g_zeloinitoption.guidflags = 0x55;
		g_zeloinitoption.apiver = 1;
		g_zeloinitoption.setargA(("guid=" + c.text).c_str());
		EXPECT_EQ(g_zeloinitoption.oemmode, c.oemmode) << c.text;
		EXPECT_EQ(g_zeloinitoption.guidflags, c.flags) << c.text;
		EXPECT_EQ(g_zeloinitoption.apiver, c.apiver) << c.text;
	}

	// A known GUID stays through a later text form without "guid".
	g_zeloinitoption.setargA(("guid=" + guid_text(_ZELOINIT_GUID_HDR, false)).c_str());
	EXPECT_EQ(g_zeloinitoption.oemmode, 0x20u);
	g_zeloinitoption.setargA("regpath=/x/");
	EXPECT_EQ(g_zeloinitoption.oemmode, 0x20u);

	// The block form compares the GUID's bytes as they lie in memory.
	InitRecord init = {};
	init.guid = &_ZELOINIT_GUID_OEM05;
	int word = 0;
	ASSERT_EQ(g_zeloinitoption.setinitoption("/r/", &init, word), 1);
	EXPECT_EQ(g_zeloinitoption.oemmode, 0x40u);
	init.guid = nullptr; // no GUID: left as it was
	ASSERT_EQ(g_zeloinitoption.setinitoption("/r/", &init, word), 1);
	EXPECT_EQ(g_zeloinitoption.oemmode, 0x40u);
}

// Only the first 36 characters count, so text behind them does no harm, but a leading space shifts
// every position and fails. Digits may be in either case; the separators must be dashes.
TEST(GuidText, Shapes)
{
	struct {
		const char *text;
		int ok;
	} cases[] = {
		{ "0123abcd-4567-89ef-ABCD-0123456789EF", 1 },
		{ "0123abcd-4567-89ef-ABCD-0123456789E", 0 },
		{ "0123abcd_4567-89ef-ABCD-0123456789EF", 0 },
		{ "0123abcg-4567-89ef-ABCD-0123456789EF", 0 },
		{ " 0123abcd-4567-89ef-ABCD-0123456789EF", 0 },
		{ "0123abcd-4567-89ef-ABCD-0123456789EFxyz", 1 },
		{ "", 0 },
	};
	for (auto &c : cases) {
		_ZELOINIT_GUID g;
		EXPECT_EQ(g.from_text(c.text), c.ok) << c.text;
	}
	_ZELOINIT_GUID g;
	ASSERT_EQ(g.from_text("0123abcd-4567-89ef-ABCD-0123456789EF"), 1);
	// The first four groups are read as numbers and the last one byte by byte in written order, so
	// 0123456789EF starts with 0x01 and ends with 0xEF.
	EXPECT_EQ(g.data1, 0x0123ABCDu);
	EXPECT_EQ(g.data4, 0xABCD);
	EXPECT_EQ(g.data5[0], 0x01);
	EXPECT_EQ(g.data5[5], 0xEF);
	EXPECT_FALSE(g.is_equal(nullptr));
	EXPECT_TRUE(g.is_equal(&g));
	// every row of the table has its own GUID
	for (const ZELOINIT_GUIDROW *a = guidtable; a->guid != nullptr; a++)
		for (const ZELOINIT_GUIDROW *b = a + 1; b->guid != nullptr; b++)
			EXPECT_FALSE(a->guid->is_equal(b->guid));
}

// A registry folder of section files for the settings tests.
class Settings : public ::testing::Test
{
protected:
	// The OEM mode and a kept option array would change the records these tests read, so both are
	// cleared. The 305 is the property level a record gets when no key sets one.
	void SetUp() override
	{
		// A writable array, because mkdtemp puts the folder's final name into it.
		char tmpl[] = "/tmp/zelo-regparam-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		dir = tmpl;
		dir += "/";
		g_zeloinitoption.oemmode = 0;
		g_zeloinitoption.setargA("");
		g_minimum_support_apiver = 305;
	}
	void TearDown() override
	{
		std::error_code ec;
		std::filesystem::remove_all(dir, ec);
		g_zeloinitoption.oemmode = 0;
	}
	void write(const std::string &name, const std::string &text)
	{
		// The stream is a temporary, so the file is written out and closed before the next
		// statement reads it. An existing file is replaced, which lets one test try several texts.
		std::ofstream(dir + name) << text;
	}
	// Reads grab.conf into a cleared record. The clearing matters because a key absent from the
	// file leaves its field as it was. The last argument of 1 also applies the parent levels of
	// the path.
	CAMERA_REGPARAM fill(const char *section = nullptr)
	{
		CAMERA_REGPARAM rec;
		clear_camera_regparam(rec);
		init_camera_regparam((dir + "grab.conf").c_str(), section, rec, nullptr, 1);
		return rec;
	}
	std::string dir;
};

TEST_F(Settings, KeysAndDefaults)
{
	write("grab.conf", "cmdline run-this\n"
			   "trigger.source.software SW\n"
			   "accept.smear 1\n"
			   "output.mirror 2\n"
			   "primary.buffer.count 12\n"
			   "override.exposure.max 0.5\n"
			   "disable.lostframe.timer 1\n"
			   "suppress.lostframe.timer 0\n"
			   "hold.priorityclass 3\n"
			   "copy.buffer.threadcount 4\n"
			   "apilog.enable 7\n"
			   "initialize.primarybuffer.totalbytes 4096\n"
			   "visible.primarybuffer.totalbytes 1\n");
	CAMERA_REGPARAM rec = fill();
	EXPECT_STREQ(rec.cmdline, "run-this");
	EXPECT_STREQ(rec.trigger_source_software, "SW");
	EXPECT_STREQ(rec.trigger_source_external, "");
	EXPECT_EQ(rec.accept_smear, 1);
	EXPECT_EQ(rec.output_mirror, 0); // the lowest bit of 2
	EXPECT_EQ(rec.primary_buffer_count, 12);
	EXPECT_STREQ(rec.override_exposure_max, "0.5");
	EXPECT_EQ(rec.disable_lostframe_timer, 0); // the second key wins
	// The 3 comes out as a plain 1, unlike the thread count and the log setting, which keep their
	// numbers.
	EXPECT_EQ(rec.hold_priorityclass, 1);
	EXPECT_EQ(rec.copy_buffer_threadcount, 4);
	EXPECT_EQ(rec.apilog_enable, 7);
	EXPECT_EQ(rec.initialize_primarybuffer_totalbytes, 4096);
	EXPECT_EQ(rec.visible_primarybuffer_totalbytes, 1);
	EXPECT_EQ(rec.lostframe_margin, 100); // preset, no key
	EXPECT_EQ(rec.property_apilevel, 305);
}

TEST_F(Settings, SectionsLayerOverTheRoot)
{
	write("grab.conf", "accept.smear 1\nprimary.buffer.count 3\ncmdline root\n");
	// The section name is joined to the path with nothing between, so section "cam" of grab.conf
	// is the file grab.confcam.
	write("grab.confcam", "primary.buffer.count 9\n");
	CAMERA_REGPARAM rec = fill();
	init_camera_regparam((dir + "grab.conf").c_str(), "cam", rec, nullptr, 0);
	EXPECT_EQ(rec.primary_buffer_count, 9);
	EXPECT_EQ(rec.accept_smear, 1); // absent from the section: kept
	EXPECT_STREQ(rec.cmdline, "root");
	// A section without a file changes nothing, so the 9 from the earlier layer stays.
	init_camera_regparam((dir + "grab.conf").c_str(), "missing", rec, nullptr, 0);
	EXPECT_EQ(rec.primary_buffer_count, 9);
}

// Two keys drive one field in opposite directions. When both are set they cancel out and the
// earlier value stays, so the rows with both keys run from 1 and from 0. The test sets that value
// itself, since fill() would clear it.
TEST_F(Settings, ShortestExposureKeys)
{
	struct {
		const char *text;
		int before;
		int after;
	} cases[] = {
		{ "force.disable.shortest_exposure.int 1\n", 0, 1 },
		{ "force.enable.shortest_exposure.int 1\n", 1, 0 },
		{ "force.disable.shortest_exposure.int 1\nforce.enable.shortest_exposure.int 1\n", 1, 1 },
		{ "force.disable.shortest_exposure.int 1\nforce.enable.shortest_exposure.int 1\n", 0, 0 },
		{ "", 1, 1 },
	};
	for (auto &c : cases) {
		write("grab.conf", c.text);
		CAMERA_REGPARAM rec;
		clear_camera_regparam(rec);
		rec.disable_shortest_exposure = c.before;
		init_camera_regparam((dir + "grab.conf").c_str(), nullptr, rec, nullptr, 0);
		EXPECT_EQ(rec.disable_shortest_exposure, c.after) << c.text << c.before;
	}
}

// Between 220 and 310 a level is kept (250), below it is raised (100 gives 220), and 320 falls
// back to 310 although 420 passes. 1 means 310, and 0 leaves the 305 default unless the disable
// key forces 220. Hexadecimal is not read: 0x140 would be 320 and give 310, but the result is 305.
TEST_F(Settings, PropertyApiLevel)
{
	struct {
		const char *text;
		int level;
	} cases[] = {
		{ "enable.property2 250\n", 250 }, { "enable.property2 320\n", 310 },
		{ "enable.property2 100\n", 220 }, { "enable.property2 1\n", 310 },
		{ "enable.property2 420\n", 420 }, { "", 305 },
		{ "enable.property2 0\ndisable.property2 1\n", 220 }, { "enable.property2 0\n", 305 },
		{ "enable.property2 0x140\n", 305 },
	};
	for (auto &c : cases) {
		write("grab.conf", c.text);
		EXPECT_EQ(fill().property_apilevel, c.level) << c.text;
	}
}

TEST_F(Settings, OverridesOnlySetBits)
{
	write("grab.conf", "expand.device.buffercount 8\n");
	// Mode bits turn settings on with no key in the file. 0x40000000 is different: it supplies a
	// buffer count of 16 only where the file gives none, so the 8 above stays.
	g_zeloinitoption.oemmode = 0x40000000 | 0x10 | 0x20 | 0x2000 | 0x8000 | 0x10000;
	CAMERA_REGPARAM rec = fill();
	EXPECT_EQ(rec.expand_device_buffercount, 8);
	EXPECT_EQ(rec.trigger_softwarestart & 0x100, 0x100);
	EXPECT_EQ(rec.quicklock, 1);
	EXPECT_EQ(rec.oemflag, 1);
	EXPECT_EQ(rec.disable_lostframe_timer, 1);
	EXPECT_EQ(rec.hold_priorityclass, 1);
	write("grab.conf", "");
	g_zeloinitoption.oemmode = 0x40000000;
	EXPECT_EQ(fill().expand_device_buffercount, 16);

	// words after the end mark are not read
	const int words[] = { 0xFF0082, 0, 0xFF0083 };
	CAMERA_REGPARAM r;
	clear_camera_regparam(r);
	r.overwrite_by_initoption(words);
	EXPECT_EQ(r.force_extra_primary_buffer, 1);
	EXPECT_EQ(r.directio_highoffset, 0);
	// There is no end mark here, so the count of 2 must stop the walk before 0xFF0081, which would
	// turn on quicklock.
	const int more[] = { 0x20001, 0xFF0083, 0xFF0081 };
	r.overwrite_by_initoption(more, 2); // bounded by the count
	EXPECT_EQ(r.support_splitview_emulation, 1);
	EXPECT_EQ(r.directio_highoffset, 1);
	EXPECT_EQ(r.quicklock, 0);
	// get_optionarray gives null when no array is kept, so a null array has to be accepted.
	r.overwrite_by_initoption(nullptr);
}

TEST_F(Settings, ParentLevelsBelowModules)
{
	// Parent levels apply outermost first, before the full path.
	write("X\\Modules.conf", "primary.buffer.count 1\nuse.timestamp 5\n");
	write("X\\Modules\\A.conf", "primary.buffer.count 2\n");
	write("X\\Modules\\A\\B.conf", "enable.rotate 3\n");
	// Backslashes are ordinary characters in a Linux file name, so the three files lie side by
	// side in the folder. The path is given without ".conf", which the lookup adds. The count goes
	// from 1 to 2 at level A, the timestamp comes from the outermost level, and the rotation from
	// the full path's own file.
	std::string path = dir + "X\\Modules\\A\\B";
	CAMERA_REGPARAM rec;
	clear_camera_regparam(rec);
	init_camera_regparam(path.c_str(), nullptr, rec, nullptr, 1);
	EXPECT_EQ(rec.primary_buffer_count, 2);
	EXPECT_EQ(rec.use_timestamp, 5);
	EXPECT_EQ(rec.enable_rotate, 3);
	CAMERA_REGPARAM plain;
	clear_camera_regparam(plain);
	// With 0 as the last argument the parent levels are skipped: the count stays 0 and only the
	// full path's own key is applied.
	init_camera_regparam(path.c_str(), nullptr, plain, nullptr, 0);
	EXPECT_EQ(plain.primary_buffer_count, 0);
	EXPECT_EQ(plain.enable_rotate, 3);
}

} // namespace
