// zelologdump as a user runs it: the call log of programs run on a copy of
// the simulated installation with the log switched on (the calls in their
// order with their answers, frame details, the camera module's records by
// the option bits), the lines of each record kind, a broken or cut file
// named in one line after the whole records before it, and its arguments.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "apitree.h"
#include "stagerun.h"

namespace fs = std::filesystem;

namespace {

using stagetest::lines_of;
using stagetest::result;
using stagetest::run;
using zelotest::readFile;

void write_file(const std::string &path, const std::string &bytes)
{
	std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// One line of a call record: sequence, phase, message id, name, handle,
// answer (after the call), and the rest (the body).
struct call {
	int sequence = 0;
	bool after = false;
	std::string id, name, handle, answer, body;
	int pid = 0;
};

std::vector<call> calls_of(const std::vector<std::string> &lines)
{
	static const std::regex line(R"(^[0-9]+\.[0-9]{6} pid ([0-9]+) tid [0-9]+ #([0-9]+) (before|after) )"
				     R"(0x([0-9A-F]{4})(?: ([a-z_0-9()]+))? handle (0x[0-9a-f]+)(?: answer (0x[0-9A-F]{8}))?(.*)$)");
	std::vector<call> calls;
	for (const std::string &l : lines) {
		std::smatch m;
		if (!std::regex_match(l, m, line))
			continue;
		call c;
		c.pid = atoi(m[1].str().c_str());
		c.sequence = atoi(m[2].str().c_str());
		c.after = m[3] == "after";
		c.id = m[4];
		c.name = m[5];
		c.handle = m[6];
		c.answer = m[7];
		c.body = m[8];
		calls.push_back(c);
	}
	return calls;
}

// A temporary folder with a copy of the simulated installation, its links
// kept, and a home folder for the log's "~".
class CallLogDump : public ::testing::Test
{
protected:
	void SetUp() override
	{
		char folder[] = "/tmp/zelologdump.XXXXXX";
		ASSERT_NE(mkdtemp(folder), nullptr);
		root = folder;
		home = root + "/home";
		sim = root + "/sim";
		fs::create_directory(home);
		fs::copy(STAGE, sim, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
		dumper = sim + "/bin/zelologdump";
	}
	void TearDown() override
	{
		std::error_code ignored;
		fs::remove_all(root, ignored);
	}

	void switch_on(const std::string &enable)
	{
		write_file(sim + "/api/etc/zelolog.conf", "# the API call log\napilog.enable " + enable +
								  "\napilog.output ~/calls.log\n");
	}

	std::string root, home, sim, dumper;
};

// The README's minimal application with frame details: every call it made
// appears before and after in its order, with its answer and handle, and
// the frame details hold the first pixel it printed.
TEST_F(CallLogDump, CallsOfARunAppearInOrderWithTheirAnswers)
{
	switch_on("3");
	const result app = run(sim + "/bin/firstframes", {}, home);
	ASSERT_EQ(app.status, 0) << app.out << app.err;
	std::smatch pixel;
	ASSERT_TRUE(std::regex_search(app.out, pixel, std::regex("first pixel ([0-9]+)"))) << app.out;

	const std::string log = home + "/calls.log";
	const result dump = run(dumper, { log });
	ASSERT_EQ(dump.status, 0) << dump.err;
	EXPECT_EQ(dump.err, "");
	const std::vector<std::string> lines = lines_of(dump.out);
	const std::vector<call> calls = calls_of(lines);

	// The two string reads after the open are the kit's own.
	const std::vector<std::string> expected = { "zeloapi_init",	"zelodev_open",	 "zelo_getstring",
						    "zelo_getstring",	"zeloprop_setgetvalue", "zelobuf_alloc",
						    "zelowait_open",	"zelocap_start", "zelowait_start",
						    "zelobuf_lockframe", "zelocap_stop", "zelowait_close",
						    "zelobuf_release",	"zelodev_close", "zeloapi_uninit" };
	std::vector<std::string> made;
	for (size_t i = 0; i < calls.size(); i++) {
		const call &c = calls[i];
		SCOPED_TRACE(c.name + " #" + std::to_string(c.sequence));
		EXPECT_EQ(c.pid, app.pid);
		if (c.after)
			continue;
		made.push_back(c.name);
		// Single-threaded: the after record follows at once, with the
		// call's sequence number, and every call here succeeded.
		ASSERT_LT(i + 1, calls.size());
		EXPECT_TRUE(calls[i + 1].after);
		EXPECT_EQ(calls[i + 1].sequence, c.sequence);
		EXPECT_EQ(calls[i + 1].id, c.id);
		EXPECT_EQ(calls[i + 1].handle, c.handle);
		EXPECT_EQ(calls[i + 1].answer, "0x00000001");
		EXPECT_EQ(c.sequence, (int)made.size());
	}
	EXPECT_EQ(made, expected);

	// The module-level calls carry no handle; the camera's calls one
	// handle, the wait's calls the wait's own.
	std::map<std::string, std::set<std::string>> handles;
	for (const call &c : calls)
		handles[c.name].insert(c.handle);
	for (const char *name : { "zeloapi_init", "zelodev_open", "zeloapi_uninit" })
		EXPECT_EQ(handles[name], std::set<std::string>{ "0x0" }) << name;
	const std::set<std::string> camera = handles["zelocap_start"];
	ASSERT_EQ(camera.size(), 1u);
	EXPECT_NE(*camera.begin(), "0x0");
	for (const char *name : { "zelo_getstring", "zeloprop_setgetvalue", "zelobuf_alloc", "zelowait_open",
				  "zelobuf_lockframe", "zelocap_stop", "zelobuf_release", "zelodev_close" })
		EXPECT_EQ(handles[name], camera) << name;
	EXPECT_EQ(handles["zelowait_start"], handles["zelowait_close"]);
	EXPECT_NE(handles["zelowait_start"], camera);

	for (const call &c : calls) {
		// The exposure it set (property 0x1F0110, set and get: mode 3) and
		// the value the camera took.
		if (c.name == "zeloprop_setgetvalue") {
			EXPECT_TRUE(std::regex_match(c.body, std::regex(c.after ? " body 279: 3 0\\.01"
										: " body 278: 3 0x001F0110 0x[0-9a-f]+ 0\\.01 0x0")))
				<< c.body;
		}
		if (c.name == "zelocap_start" && !c.after) {
			EXPECT_EQ(c.body, " body 258: 0");
		}
		// The frame structure and the frame's first 16 bytes: the first
		// pixel, 16 bits little-endian.
		if (c.name == "zelobuf_lockframe" && c.after) {
			std::smatch image;
			ASSERT_TRUE(std::regex_search(c.body, image, std::regex("^ body 264: item 0x1, 64 bytes [0-9a-f]+\\.\\.\\.; "
										 "item 0x4, 16 bytes ([0-9a-f]{4})[0-9a-f]{28}$")))
				<< c.body;
			const unsigned word = (unsigned)strtoul(image[1].str().c_str(), nullptr, 16);
			EXPECT_EQ(std::to_string((word & 0xFF) << 8 | word >> 8), pixel[1].str());
		}
	}
	// The identification strings of the three cameras, found at the init.
	for (const char *found : { "found camera 0 string 0x04000104 \"FakeCamera\"",
				   "found camera 1 string 0x04000104 \"K17816-20CU\"",
				   "found camera 2 string 0x04000104 \"K30910-22C\"" })
		EXPECT_NE(dump.out.find(std::string(" ") + found + "\n"), std::string::npos) << found;

	// The same file one byte short: every record but the cut last one,
	// and the line that says so.
	const std::string bytes = readFile(log);
	const std::string cut = root + "/cut.log";
	write_file(cut, bytes.substr(0, bytes.size() - 1));
	const result short_dump = run(dumper, { cut });
	EXPECT_EQ(short_dump.status, 1);
	EXPECT_EQ(lines_of(short_dump.out), std::vector<std::string>(lines.begin(), lines.end() - 1));
	EXPECT_EQ(lines_of(short_dump.err).size(), 1u) << short_dump.err;
	EXPECT_NE(short_dump.err.find(" is cut: "), std::string::npos) << short_dump.err;
}

// What each option bit of "apilog.enable" adds, on a camera that talks
// over a serial line: frame details (2), the camera module's debug records
// (16) and its serial conversation (4096); the high 16 bits change nothing.
TEST_F(CallLogDump, OptionBitsAddWhatTheySay)
{
	const struct {
		const char *enable;
		bool framedetail, debug, serial;
	} cases[] = {
		{ "1", false, false, false },
		{ "65537", false, false, false },
		{ "2", true, false, false },
		{ "16", false, true, false },
		{ "4096", false, false, true },
		{ "4114", true, true, true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string("apilog.enable ") + c.enable);
		switch_on(c.enable);
		const result app = run(sim + "/bin/zelosnap", { "-n", "1", "2" }, home);
		ASSERT_EQ(app.status, 0) << app.out << app.err;
		const result dump = run(dumper, { home + "/calls.log" });
		ASSERT_EQ(dump.status, 0) << dump.err;
		const std::vector<std::string> lines = lines_of(dump.out);

		int lock = 0;
		for (const call &k : calls_of(lines)) {
			if (k.name != "zelobuf_lockframe" || !k.after)
				continue;
			lock++;
			EXPECT_EQ(k.body.rfind(c.framedetail ? " body 264: item 0x1, 64 bytes " : " body 257: 64 bytes ", 0), 0u)
				<< k.body;
			EXPECT_EQ(k.body.find("item 0x4, 16 bytes ") != std::string::npos, c.framedetail) << k.body;
		}
		EXPECT_EQ(lock, 1);

		// Each command the camera module sent and the camera's answer to
		// it, under the command's number.
		std::map<std::string, std::string> sent, received;
		int debug = 0;
		const std::regex serial(R"(^.* serial (#[0-9]+) port -?[0-9]+ (sent|received) (".*")$)");
		for (const std::string &l : lines) {
			std::smatch m;
			if (std::regex_match(l, m, serial))
				(m[2] == "sent" ? sent : received)[m[1]] = m[3];
			debug += l.find(" debug #") != std::string::npos;
		}
		EXPECT_EQ(!sent.empty(), c.serial);
		EXPECT_EQ(sent.size(), received.size());
		if (c.serial) {
			EXPECT_EQ(sent["#0"], "\"?CAI T\\x0d\"");
			EXPECT_EQ(received["#0"], "\"CAI T K30910-22C\"");
		}
		EXPECT_EQ(debug > 0, c.debug);
		if (c.debug) {
			EXPECT_NE(dump.out.find(" \"camera model \\\"K30910-22C\\\" type 1\"\n"), std::string::npos);
		}
	}
}

// zelosnap's sequence (more frames than its ring of eight) stops as soon as
// the last frame it asks for has come, before it reads that frame: a camera
// faster than zelosnap cannot overwrite it while it is read and written to
// the file. Camera 0 sends a frame every 500 ms here, so that zelosnap reads
// each one and its log shows the order of its calls.
TEST_F(CallLogDump, ZelosnapsSequenceStopsBeforeItReadsItsLastFrame)
{
	const std::string conf = sim + "/api/etc/modules/grabsim.conf";
	std::string slow;
	for (const std::string &l : lines_of(readFile(conf))) {
		if (l.rfind("grabber0.frame.period ", 0) == 0)
			slow += "grabber0.frame.period 500\n";
		else if (l.rfind("grabber0.frame.followtrigger ", 0) != 0)
			slow += l + "\n";
	}
	write_file(conf, slow);
	switch_on("1");
	const result app = run(sim + "/bin/zelosnap", { "-n", "10", "-o", home + "/last.pgm" }, home);
	ASSERT_EQ(app.status, 0) << app.out << app.err;
	ASSERT_NE(app.out.find("\nframe 9: time "), std::string::npos) << app.out;
	const result dump = run(dumper, { home + "/calls.log" });
	ASSERT_EQ(dump.status, 0) << dump.err;
	int stop = -1, lastlock = -1, locks = 0;
	for (const call &c : calls_of(lines_of(dump.out))) {
		if (c.after)
			continue;
		if (c.name == "zelocap_stop" && stop < 0)
			stop = c.sequence;
		if (c.name == "zelobuf_lockframe") {
			lastlock = c.sequence;
			locks++;
		}
	}
	EXPECT_EQ(locks, 10);
	ASSERT_GT(stop, 0) << dump.out;
	EXPECT_LT(stop, lastlock) << "the capture ran on while frame 9 was read";
}

// Builders of records as the log's writers lay them out.
std::string le(uint64_t v, int bytes)
{
	std::string s;
	for (int i = 0; i < bytes; i++)
		s.push_back(static_cast<char>(v >> (8 * i)));
	return s;
}

const std::string HEADER = std::string("ZELOLOG\0", 8) + le(16, 2) + le(22, 1) + std::string(5, '\0');
// 2026-12-19 00:00:01.000002 UTC in nanoseconds.
const uint64_t TIME = 1797638401000002000ull;
const std::string TIMETEXT = "1797638401.000002 pid 4242 tid 4243";

// The common header; `size` counts the whole record.
std::string base(int size, int sequence, int format, int kind, int bodytype)
{
	return le(size, 4) + le(sequence, 4) + le(format, 2) + le(format == 32 || format == 0 ? 0x28 : 0x2B, 2) +
	       le(kind, 2) + le(bodytype, 2) + le(4242, 4) + le(4243, 4) + le(TIME, 8);
}

std::string call_record(int sequence, int id, int phase, int32_t answer, int bodytype, const std::string &body,
			uint64_t handle = 0x1000)
{
	return base(56 + (int)body.size(), sequence, 32, 46018, bodytype) + le(handle, 8) + le(id, 4) + le(phase, 4) +
	       le((uint32_t)answer, 4) + le(0, 4) + body;
}

std::string comment(const std::string &text, int32_t offset = 48)
{
	std::string padded = text + std::string(4 - text.size() % 4, '\0');
	return base(48 + (int)padded.size(), 0, 0, 50000, 0) + le((uint32_t)offset, 4) + le(1, 4) + std::string(8, '\0') +
	       padded;
}

std::string found(int index, int strid, const std::string &text, int size = -1)
{
	std::string padded = text + std::string(4 - text.size() % 4, '\0');
	std::string r = base(size < 0 ? 308 + (int)padded.size() : size, 0, 0, 50000, 0) + le(308, 4) + le(2, 4) +
			le(index, 4) + le(strid, 4) + std::string(260, '\0') + padded;
	return r.substr(0, size < 0 ? r.size() : (size_t)size);
}

std::string serial(int index, int direction, const std::string &data, int length = -1, int offset = 44)
{
	const int n = (int)data.size();
	std::string r = base(48 + ((n + 3) & ~3), index, 12, 46019, 0x201) + le(0xFFFFFFFF, 4) + le(direction, 4) +
			le(length < 0 ? n : length, 2) + le(offset, 2) + data;
	return r + std::string(48 + ((n + 3) & ~3) - r.size(), '\0');
}

std::string debug_text(int number, int tag, const std::string &text, int length = -1)
{
	const int n = (int)text.size() + 1;
	return base(40 + n, number, 12, 46021, 1025) + le(8, 2) + le(length < 0 ? n : length, 2) + le(tag, 4) + text +
	       std::string(1, '\0');
}

std::string nibbles(const std::string &text)
{
	std::string s;
	for (char c : text + std::string(1, '\0'))
		s.push_back(static_cast<char>((static_cast<unsigned char>(c) << 4) | (static_cast<unsigned char>(c) >> 4)));
	return s + std::string((4 - s.size() % 4) % 4, '\0');
}

// One item of an extended body; `next` 0 in the last.
std::string item(int next, int kind, const std::string &data)
{
	return le(next, 4) + le(kind, 4) + le(data.size(), 4) + data + std::string((4 - data.size() % 4) % 4, '\0');
}

// A record of each kind and the line zelologdump prints for it (after the
// time and ids, TIMETEXT).
struct sample {
	std::string record;
	std::string line;
};

std::vector<sample> samples()
{
	// The bytes 0x83 0x00 0xFF encoded with r = 5: 'F' (T[5]), then the
	// values 32, 48, 3, 63 each plus 5, then the rest of the 8 letters T[5].
	const std::string encoded = "Fl1IEFFF";
	return {
		{ call_record(1, 0x2461, 0, 0, 258, le(10, 4)), " #1 before 0x2461 zelocap_start handle 0x1000 body 258: 10" },
		{ call_record(1, 0x2461, 1, (int32_t)0x80000206, 0, ""),
		  " #1 after 0x2461 zelocap_start handle 0x1000 answer 0x80000206" },
		{ call_record(2, 0x1319, 0, 0, 266, le(7, 4) + le(0x7f00, 8) + le(0x5000, 8) + nibbles("ab"), 0),
		  " #2 before 0x1319 zelo_init handle 0x0 body 266: 7 0x7f00 0x5000 \"ab\"" },
		{ call_record(2, 0x2401, 1, 1, 264, item(20, 1, le(8, 8)) + item(0, 0x40000006, encoded), 0),
		  " #2 after 0x2401 zeloapi_init handle 0x0 answer 0x00000001 body 264: item 0x1, 8 bytes 0800000000000000; "
		  "item 0x40000006, 8 bytes decoded 8300ff0000" },
		{ call_record(3, 0x2422, 0, 0, 278, le(1, 4) + le(0x1F0110, 4) + le(0x7ffd10, 8) + le(0x4004000000000000, 8) + le(0, 8)),
		  " #3 before 0x2422 zeloprop_setvalue handle 0x1000 body 278: 1 0x001F0110 0x7ffd10 2.5 0x0" },
		{ call_record(4, 0x2417, 1, 1, 260, std::string("a\"b\\c\x01\0\0", 8)),
		  " #4 after 0x2417 zelodev_getstring handle 0x1000 answer 0x00000001 body 260: \"a\\\"b\\\\c\\x01\"" },
		{ call_record(5, 0x131B, 1, 1, 286, le(0x7000, 8) + le(32, 4) + le(4, 2) + "\x01\x02\x03\x04" + std::string(14, '\0')),
		  " #5 after 0x131B zelo_lockdata handle 0x1000 answer 0x00000001 body 286: 0x7000 32 4 bytes 01020304" },
		{ call_record(6, 0x2510, 0, 0, 257, le(3, 4) + std::string("abc\0", 4)),
		  " #6 before 0x2510 handle 0x1000 body 257: 3 bytes 616263" },
		{ comment("1 call was not logged: every record buffer was in use"),
		  " comment \"1 call was not logged: every record buffer was in use\"" },
		{ found(1, 0x4000104, "K17816-20CU"), " found camera 1 string 0x04000104 \"K17816-20CU\"" },
		{ serial(3, 1, std::string("?VER\r\0", 6), 5), " serial #3 port -1 sent \"?VER\\x0d\"" },
		{ serial(3, 2, "VER 3.2"), " serial #3 port -1 received \"VER 3.2\"" },
		// 43 bytes: the records after it lie at odd offsets.
		{ debug_text(0, 12548, "ab"), " debug #0 tag 12548 \"ab\"" },
		{ base(48, 1, 12, 46021, 1026) + le(8, 2) + le(5, 2) + le(0, 4) + "\x01\x02\x03\x04\x05" + std::string(3, '\0'),
		  " debug #1 tag 0 5 bytes 0102030405" },
		{ base(40, 0, 0, 12345, 7) + std::string(8, '\0'), " record kind 12345, body type 7, 40 bytes" },
	};
}

std::string log_of(const std::vector<sample> &records)
{
	std::string log = HEADER;
	for (const sample &s : records)
		log += s.record;
	return log;
}

TEST_F(CallLogDump, EachRecordKindInOneLine)
{
	const std::vector<sample> all = samples();
	const std::string path = root + "/all.log";
	write_file(path, log_of(all));
	std::vector<std::string> expected;
	for (const sample &s : all)
		expected.push_back(TIMETEXT + s.line);
	const result r = run(dumper, { path });
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(lines_of(r.out), expected);
	// Standard input, "-", gives the same.
	const result piped = run(dumper, { "-" }, "", path);
	EXPECT_EQ(piped.status, 0);
	EXPECT_EQ(piped.out, r.out);
	// A log of the header alone: a run that made no call.
	write_file(path, HEADER);
	const result empty = run(dumper, { path });
	EXPECT_EQ(empty.status, 0);
	EXPECT_EQ(empty.out + empty.err, "");
}

// A file that is no call log, a cut one and records whose sizes or inner
// lengths reach past their end: the whole records before it printed, then
// one line naming the file and the fault, exit status 1 (a sanitizer's
// report would be more lines and another status).
TEST_F(CallLogDump, BrokenFilesAreNamedInOneLine)
{
	const std::vector<sample> all = samples();
	const std::vector<sample> three(all.begin(), all.begin() + 3);
	const std::string before = log_of(three);
	const std::string whole = all[3].record;
	const std::string wholesize = std::to_string(whole.size());
	const struct {
		const char *what;
		std::string bytes;
		size_t records;
		std::string said;
	} cases[] = {
		{ "empty", "", 0, "empty, no API call log" },
		{ "another file", "P5\n2048 2048\n65535\n", 0, "it does not begin with the \"ZELOLOG\" header" },
		{ "a header cut", HEADER.substr(0, 10), 0, "it does not begin with the \"ZELOLOG\" header" },
		{ "another header size", HEADER.substr(0, 8) + le(32, 2) + HEADER.substr(10) + std::string(16, '\0'), 0,
		  "header of 32 bytes" },
		{ "cut in a record's header", before + whole.substr(0, 20), 3, "is cut: 20 bytes of its 32-byte header" },
		{ "cut in a record", before + whole.substr(0, 40), 3, "is cut: 40 of its " + wholesize + " bytes" },
		{ "a size past the end", before + le(60000, 4) + whole.substr(4), 3,
		  "is cut: " + wholesize + " of its 60000 bytes" },
		{ "a size below a header", before + le(8, 4) + whole.substr(4), 3, "a size of 8 bytes" },
		{ "a size of 0", before + le(0, 4) + whole.substr(4), 3, "a size of 0 bytes" },
		{ "a negative size", before + le(0xFFFFFFF0, 4) + whole.substr(4), 3, "a size of -16 bytes" },
		{ "a size above the largest", before + le(65540, 4) + whole.substr(4) + std::string(65540, '\0'), 3,
		  "a size of 65540 bytes" },
		{ "a call record without its fields", before + base(40, 9, 32, 46018, 0) + std::string(8, '\0'), 3,
		  "a call record of 40 bytes" },
		{ "a byte count past the record", before + call_record(9, 0x2480, 0, 0, 257, le(1000, 4) + "abcd"), 3,
		  "body 257 says 1000 bytes, the record holds 4" },
		{ "a negative byte count", before + call_record(9, 0x2480, 0, 0, 277, le(0xFFFFFFFC, 4) + "abcd"), 3,
		  "body 277 says -4 bytes" },
		{ "a text without its end", before + call_record(9, 0x1314, 1, 1, 260, "abcd"), 3,
		  "body 260: the text runs past the record's end" },
		{ "a swapped text without its end", before + call_record(9, 0x1329, 0, 0, 269, le(0, 4) + le(1, 8) + "abcd"), 3,
		  "body 269: the text runs past" },
		{ "fixed fields cut", before + call_record(9, 0x2422, 0, 0, 278, le(1, 4) + le(2, 4) + le(3, 4)), 3,
		  "body 278 of 12 bytes ends inside its fields" },
		{ "frame bytes past their room", before + call_record(9, 0x131B, 1, 1, 286, le(0, 8) + le(32, 4) + le(40, 2) +
										std::string(18, '\0')),
		  3, "body 286 says 40 frame bytes" },
		{ "an empty chain", before + call_record(9, 0x2401, 0, 0, 264, ""), 3, "no room for its 12-byte head" },
		{ "an item past the record", before + call_record(9, 0x2401, 0, 0, 264, le(0, 4) + le(1, 4) + le(500, 4) + "abcd"),
		  3, "an item of 500 bytes at byte 0 of the body reaches past" },
		{ "a next item past the record", before + call_record(9, 0x2401, 0, 0, 264, item(4000, 1, "abcd")), 3,
		  "names its next one 4000 bytes on, past the record's end" },
		{ "a next item inside its data", before + call_record(9, 0x2401, 0, 0, 264, item(4, 1, "abcd") + item(0, 1, "")),
		  3, "names its next one 4 bytes on, past its own data" },
		{ "a next item going back", before + call_record(9, 0x2401, 0, 0, 264, item(-16, 1, "abcd") + item(0, 1, "")), 3,
		  "names its next one -16 bytes on" },
		{ "a comment's text outside", before + comment("abc", 5000), 3, "its text at byte 5000 lies outside" },
		{ "a comment's text before its fields", before + comment("abc", -8), 3, "its text at byte -8 lies outside" },
		{ "a comment without its end", before + base(52, 0, 0, 50000, 0) + le(48, 4) + le(1, 4) + std::string(8, '\0') + "abcd",
		  3, "its text runs past the record's end" },
		{ "a found camera without its fields", before + found(0, 0x4000104, "x", 44), 3,
		  "a found-camera record of 44 bytes" },
		{ "a found camera's text outside", before + found(0, 0x4000104, "x", 300), 3, "its text at byte 308 lies outside" },
		{ "serial data past the record", before + serial(1, 2, "abcd", 400), 3, "its 400 data bytes at byte 44 reach past" },
		{ "serial data before its fields", before + serial(1, 2, "abcd", 4, 0), 3, "its 4 data bytes at byte 0 reach past" },
		{ "a debug payload past the record", before + debug_text(0, 1, "abc", 300), 3, "its 300 payload bytes reach past" },
		{ "a system record without its fields", before + base(36, 0, 0, 50000, 0) + le(40, 4), 3,
		  "a system record of 36 bytes" },
	};
	const std::string path = root + "/broken.log";
	std::vector<std::string> printed;
	for (const sample &s : three)
		printed.push_back(TIMETEXT + s.line);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		write_file(path, c.bytes);
		const result r = run(dumper, { path });
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(lines_of(r.out), std::vector<std::string>(printed.begin(), printed.begin() + c.records));
		ASSERT_EQ(lines_of(r.err).size(), 1u) << r.err;
		EXPECT_EQ(r.err.rfind("zelologdump: " + path + ": ", 0), 0u) << r.err;
		EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
	}
}

// Each message id of the kit's message table whose name is a function of
// the public headers is named after that function.
TEST_F(CallLogDump, MessagesAreNamedAfterTheirFunctions)
{
	std::set<std::string> functions;
	const std::regex declaration(R"(^ZELOAPI_DECL [A-Za-z_0-9]+ \*?(zelo[a-z_0-9]*)\()");
	for (const char *header : { "/include/zeloapi4.h", "/include/zeloapi3.h" }) {
		for (const std::string &l : lines_of(readFile(std::string(SOURCE) + header))) {
			std::smatch m;
			if (std::regex_search(l, m, declaration))
				functions.insert(m[1]);
		}
	}
	ASSERT_GT(functions.size(), 100u);
	std::map<std::string, std::string> named; // id -> function
	std::string log = HEADER;
	const std::regex entry(R"(^\s*ZELOMSG_ID_([A-Z_0-9]+) = 0x([0-9A-F]+)\b)");
	for (const std::string &l : lines_of(readFile(std::string(SOURCE) + "/include/zelomsg.h"))) {
		std::smatch m;
		if (!std::regex_search(l, m, entry))
			continue;
		std::string name = m[1];
		for (char &ch : name)
			ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
		if (!functions.count(name))
			continue;
		const int id = (int)strtol(m[2].str().c_str(), nullptr, 16);
		char hex[8];
		snprintf(hex, sizeof(hex), "%04X", (unsigned)id);
		named[hex] = name;
		log += call_record(1, id, 0, 0, 0, "");
	}
	ASSERT_GT(named.size(), 90u);
	const std::string path = root + "/names.log";
	write_file(path, log);
	const result r = run(dumper, { path });
	ASSERT_EQ(r.status, 0) << r.err;
	const std::vector<call> calls = calls_of(lines_of(r.out));
	ASSERT_EQ(calls.size(), named.size());
	for (const call &c : calls)
		EXPECT_EQ(c.name, named[c.id]) << "0x" << c.id;
}

TEST_F(CallLogDump, EachBadArgumentIsNamedInOneLine)
{
	const struct {
		std::vector<std::string> args;
		const char *said;
	} cases[] = {
		{ {}, "zelologdump: no log file named (zelologdump -h for help)" },
		{ { "a.log", "b.log" }, "zelologdump: one log file only, a second one: \"b.log\"" },
		{ { "-x" }, "zelologdump: unknown option: \"-x\"" },
		{ { "--raw" }, "zelologdump: unknown option: \"--raw\"" },
		{ { "" }, "zelologdump: the log file needs a name: \"\"" },
		{ { "/nonexistent-folder/calls.log" }, "zelologdump: /nonexistent-folder/calls.log: cannot open: No such file or directory" },
		{ { "/tmp" }, "zelologdump: /tmp: cannot read: Is a directory" },
		{ { "--", "-x" }, "zelologdump: -x: cannot open: No such file or directory" },
	};
	for (const auto &c : cases) {
		std::string shown;
		for (const std::string &a : c.args)
			shown += "[" + a + "] ";
		SCOPED_TRACE(shown);
		const result r = run(dumper, c.args);
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.out, "");
		ASSERT_EQ(lines_of(r.err).size(), 1u) << r.err;
		EXPECT_EQ(r.err.rfind(c.said, 0), 0u) << r.err;
	}
	for (const char *help : { "-h", "--help" }) {
		const result r = run(dumper, { help });
		EXPECT_EQ(r.status, 0) << help;
		EXPECT_EQ(r.out.rfind("usage: zelologdump FILE\n", 0), 0u) << r.out;
		EXPECT_EQ(r.err, "");
	}
}

} // namespace
