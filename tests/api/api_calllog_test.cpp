// The API call log: its switch file, the file it creates, the records before
// and after each call, whole records under concurrent callers, bounded
// bodies for oversized structures, and the encodings inside records.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "boundedcall.h"
#include "fronttree.h"
#include "i_zelolog.h"

namespace {

const char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct Record {
	LOG_BASE base;
	uint64_t handle = 0;
	int32_t id = 0;
	int32_t phase = 0;
	int32_t result = 0;
	std::string body;
	std::string raw;
};

template<typename T>
T at(const std::string &s, size_t off)
{
	T v {};
	if (off + sizeof(T) <= s.size())
		memcpy(&v, s.data() + off, sizeof(T));
	return v;
}

// Splits a log file into records; fails the test on any record that is not
// whole or that comes from a process other than this one and `children`.
std::vector<Record> parse(const std::string &file, const std::set<int> &children = {})
{
	std::vector<Record> out;
	EXPECT_GE(file.size(), 16u);
	EXPECT_EQ(file.substr(0, 8), std::string("ZELOLOG\0", 8));
	EXPECT_EQ(at<uint16_t>(file, 8), 16);
	EXPECT_EQ(at<uint8_t>(file, 10), 22);
	size_t pos = 16;
	while (pos < file.size()) {
		Record r;
		if (file.size() - pos < sizeof(LOG_BASE)) {
			ADD_FAILURE() << "cut header at " << pos;
			break;
		}
		memcpy(&r.base, file.data() + pos, sizeof(LOG_BASE));
		if (r.base.size < 32 || pos + r.base.size > file.size()) {
			ADD_FAILURE() << "bad record size " << r.base.size << " at " << pos;
			break;
		}
		r.raw = file.substr(pos, r.base.size);
		EXPECT_EQ(r.base.flags & 0x28, 0x28);
		if (!children.count(r.base.pid)) {
			EXPECT_EQ(r.base.pid, getpid());
		}
		if (r.base.kind == LOG_KIND_APICALL) {
			EXPECT_GE(r.base.size, 56);
			r.handle = at<uint64_t>(r.raw, 32);
			r.id = at<int32_t>(r.raw, 40);
			r.phase = at<int32_t>(r.raw, 44);
			r.result = at<int32_t>(r.raw, 48);
			r.body = r.raw.substr(56);
		} else {
			EXPECT_EQ(r.base.kind, LOG_KIND_SYSTEM);
		}
		out.push_back(r);
		pos += r.base.size;
	}
	return out;
}

// Decodes one 6-bit item of the extended binary body.
std::string decode6(const std::string &data, size_t bytes)
{
	auto index = [](char c) { return static_cast<int>(strchr(LETTERS, c) - LETTERS); };
	int r = index(data[0]);
	std::vector<int> values;
	for (size_t i = 1; i < data.size(); i++)
		values.push_back((index(data[i]) - r + 64) % 64);
	// The encoded length may end inside the last group: its missing values are 0.
	while (values.size() % 4)
		values.push_back(0);
	std::string out;
	for (size_t g = 0; g + 3 < values.size() && out.size() < bytes; g += 4) {
		int v0 = values[g], v1 = values[g + 1], v2 = values[g + 2], v3 = values[g + 3];
		out.push_back(static_cast<char>((v0 << 2) | (v1 >> 4)));
		out.push_back(static_cast<char>(((v1 & 15) << 4) | (v2 >> 2)));
		out.push_back(static_cast<char>(((v2 & 3) << 6) | v3));
	}
	out.resize(bytes);
	return out;
}

class CallLog : public ::testing::Test
{
protected:
	void SetUp() override
	{
		const char *home = getenv("HOME");
		oldhome = home ? home : "";
		home_ = ft.tree().root() + "/home";
		mkdir(home_.c_str(), 0700);
		setenv("HOME", home_.c_str(), 1);
	}
	void TearDown() override
	{
		ft.unload();
		setenv("HOME", oldhome.c_str(), 1);
	}

	void switchOn(const std::string &enable, const std::string &output)
	{
		ft.tree().writeEtc("zelolog.conf", "apilog.enable\t" + enable + "\napilog.output\t" + output + "\n");
	}

	HZELO start()
	{
		ZELOAPI_INIT init {};
		init.size = sizeof(init);
		EXPECT_EQ(FN(ft, zeloapi_init)(&init), 1);
		ZELODEV_OPEN open {};
		open.size = sizeof(open);
		EXPECT_EQ(FN(ft, zelodev_open)(&open), 1);
		return open.hzelo;
	}

	std::vector<Record> finish(const std::string &file, const std::set<int> &children = {})
	{
		ft.unload();
		return parse(zelotest::readFile(file), children);
	}

	FrontTree ft;
	std::string home_;
	std::string oldhome;
};

TEST_F(CallLog, OffUnlessSwitchedOnWithAnOutput)
{
	struct {
		const char *what;
		const char *conf;
	} cases[] = {
		{ "no switch file", nullptr },
		{ "enable 0", "apilog.enable\t0\napilog.output\t~/zelo.log\n" },
		{ "hex is not a number", "apilog.enable\t0x2\napilog.output\t~/zelo.log\n" },
		{ "no output", "apilog.enable\t1\n" },
	};
	for (auto &tc : cases) {
		SCOPED_TRACE(tc.what);
		if (tc.conf)
			ft.tree().writeEtc("zelolog.conf", tc.conf);
		else
			ft.tree().removeEtc("zelolog.conf");
		ft.load();
		HZELO h = start();
		EXPECT_EQ(FN(ft, zelocap_start)(h, 10), 1);
		ft.unload();
		struct stat st;
		EXPECT_NE(stat((home_ + "/zelo.log").c_str(), &st), 0);
	}
}

// A module section that is no regular file (here a FIFO, which would block
// the initialise) is not read, and the log says so in a comment record.
TEST_F(CallLog, RefusedSectionFileIsSaidInTheLog)
{
	switchOn("1", "~/zelo.log");
	ft.tree().removeEtc("modules/zelodig.conf");
	const std::string section = ft.tree().etc() + "modules/zelodig.conf";
	ASSERT_EQ(mkfifo(section.c_str(), 0600), 0);
	ZELOAPI_INIT init {};
	init.size = sizeof(init);
	EXPECT_EQ(FN(ft, zeloapi_init)(&init), (int32_t)0x80000204);
	FN(ft, zeloapi_uninit)();
	int said = 0;
	for (auto &r : finish(home_ + "/zelo.log")) {
		if (r.base.kind != LOG_KIND_SYSTEM || at<int32_t>(r.raw, 36) != 1 || r.raw.size() <= 48)
			continue;
		const std::string text = r.raw.c_str() + 48;
		said += text.find(section) != std::string::npos && text.find("not read") != std::string::npos;
	}
	EXPECT_GE(said, 1);
}

TEST_F(CallLog, FileInTheHomeFolderIsPrivateAndHoldsBeforeAndAfterRecords)
{
	switchOn("1", "~/zelo.log");
	auto set_string = ft.rec<frontrec_set_string_fn>("frontrec_set_string");
	set_string(0, 0x4000104, "cam0");
	set_string(1, 0x4000104, "cam1");
	HZELO h = start();
	EXPECT_EQ(FN(ft, zelocap_start)(h, 10), 1);
	EXPECT_EQ(FN(ft, zeloprop_setvalue)(h, 0x1F0110, 2.5), 1);
	std::string path = home_ + "/zelo.log";
	struct stat st;
	ASSERT_EQ(stat(path.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0600u);

	auto recs = finish(path);
	std::map<int32_t, std::vector<Record>> byid;
	for (auto &r : recs)
		if (r.base.kind == LOG_KIND_APICALL)
			byid[r.id].push_back(r);

	auto &cap = byid[0x2461];
	ASSERT_EQ(cap.size(), 2u);
	EXPECT_EQ(cap[0].phase, 0);
	EXPECT_EQ(cap[1].phase, 1);
	EXPECT_EQ(cap[0].base.sequence, cap[1].base.sequence);
	EXPECT_GT(cap[0].base.sequence, 0);
	EXPECT_EQ(cap[0].base.bodytype, 258);
	EXPECT_EQ(at<int32_t>(cap[0].body, 0), 10);
	EXPECT_EQ(cap[1].base.bodytype, 0);
	EXPECT_EQ(cap[1].result, 1);
	EXPECT_EQ(cap[0].handle, reinterpret_cast<uintptr_t>(h));

	auto &set = byid[0x2422];
	ASSERT_EQ(set.size(), 2u);
	EXPECT_EQ(set[0].base.bodytype, 278);
	EXPECT_EQ(at<int32_t>(set[0].body, 0), 1);
	EXPECT_EQ(at<int32_t>(set[0].body, 4), 0x1F0110);
	EXPECT_EQ(at<double>(set[0].body, 16), 2.5);
	EXPECT_EQ(set[1].base.bodytype, 279);
	EXPECT_EQ(at<double>(set[1].body, 4), 2.5);
	EXPECT_LT(cap[0].base.sequence, set[0].base.sequence);

	// Every device found left the identification strings it answers as system records.
	std::vector<std::string> found;
	for (auto &r : recs)
		if (r.base.kind == LOG_KIND_SYSTEM && at<int32_t>(r.raw, 36) == 2) {
			EXPECT_EQ(at<int32_t>(r.raw, 32), 308);
			EXPECT_EQ(at<int32_t>(r.raw, 44), 0x4000104);
			found.push_back(std::to_string(at<int32_t>(r.raw, 40)) + ":" + r.raw.substr(308).c_str());
		}
	EXPECT_EQ(found, (std::vector<std::string> { "0:cam0", "1:cam1" }));

	// The camera module was handed the log sink.
	bool sink = false;
	for (int i = 0; i < ft.recCount(); i++)
		sink |= ft.recAt(i).id == 0x0FFF && ft.recAt(i).data != nullptr;
	EXPECT_TRUE(sink);
}

TEST_F(CallLog, OldInitialiseTextIsNibbleSwapped)
{
	switchOn("1", "~/zelo.log");
	int32_t count = 0;
	const char *text = "ab";
	ASSERT_EQ(FN(ft, zelo_init)(reinterpret_cast<void *>(7), &count, text), 1);
	auto recs = finish(home_ + "/zelo.log");
	int checked = 0;
	for (auto &r : recs) {
		if (r.base.kind != LOG_KIND_APICALL || r.id != 0x1319)
			continue;
		if (r.phase == 0) {
			EXPECT_EQ(r.base.bodytype, 266);
			EXPECT_EQ(at<int32_t>(r.body, 0), 7);
			EXPECT_EQ(at<uint64_t>(r.body, 12), reinterpret_cast<uintptr_t>(text));
			ASSERT_EQ(r.body.size(), 24u);
			EXPECT_EQ(r.body.substr(20, 4), std::string("\x16\x26\0\0", 4));
		} else {
			EXPECT_EQ(r.base.bodytype, 258);
			EXPECT_EQ(at<int32_t>(r.body, 0), 2);
		}
		checked++;
	}
	EXPECT_EQ(checked, 2);
}

TEST_F(CallLog, EveryMessageWithoutAStructureIsAnsweredAndLoggedWhole)
{
	switchOn("2", "~/zelo.log");
	HZELO h = start();
	void *proxy = ft.rec<frontrec_address_fn>("frontrec_proxy")(0);
	auto entry = ft.fn<int32_t (*)(void *, ZELOMSG *)>("zelo40entry");
	int stack = 0;
	int calls = 0;
	for (int32_t id = 0x0FF0; id < 0x2510; id++) {
		// Uninitialising in the middle would only make the later calls shorter.
		if (id == 0x1329 || id == 0x2402)
			continue;
		for (void *handle : { (void *)nullptr, (void *)h, proxy, (void *)&stack }) {
			ZELOMSG msg = { id, 0, nullptr, 0, 0 };
			entry(handle, &msg);
			calls++;
		}
	}
	auto recs = finish(home_ + "/zelo.log");
	int apicalls = 0;
	for (auto &r : recs)
		apicalls += r.base.kind == LOG_KIND_APICALL ? 1 : 0;
	// Each call has its two records (the last-error message 0x1311 is not logged).
	EXPECT_GE(apicalls, 2 * (calls - 4));
}

// Calls whose only argument is the integer parameter log it before the call,
// and those that give it back after the call log it again; the others log
// nothing after.
TEST_F(CallLog, IntegerParameterBodiesBeforeAndAfterTheCall)
{
	switchOn("1", "~/zelo.log");
	HZELO h = start();
	auto entry = ft.fn<int32_t (*)(void *, ZELOMSG *)>("zelo40entry");
	const struct {
		int32_t id;
		bool after; // the parameter is logged after the call too
	} calls[] = {
		{ 0x131D, true },   // zelo_precapture: the capture mode
		{ 0x1301, false },  // zelo_allocframe
		{ 0x2441, false },  // zelobuf_alloc
		{ 0x2443, false },  // zelobuf_release
		{ 0x2461, false },  // zelocap_start
		{ 0x2465, false },  // zelocap_firetrigger
	};
	for (const auto &c : calls) {
		ZELOMSG msg = { c.id, 0x5A17, nullptr, 0, 0 };
		entry(h, &msg);
	}
	const std::vector<Record> recs = finish(home_ + "/zelo.log");
	for (const auto &c : calls) {
		SCOPED_TRACE(::testing::Message() << std::hex << "0x" << c.id);
		int seen = 0;
		for (const Record &r : recs) {
			if (r.base.kind != LOG_KIND_APICALL || r.id != c.id)
				continue;
			seen++;
			if (r.phase == 0 || c.after) {
				EXPECT_EQ(r.base.bodytype, 258) << "phase " << r.phase;
				EXPECT_EQ(at<int32_t>(r.body, 0), 0x5A17) << "phase " << r.phase;
			} else {
				EXPECT_EQ(r.base.bodytype, 0);
			}
		}
		EXPECT_EQ(seen, 2);
	}
}

TEST_F(CallLog, FrameDetailsFollowTheFrameLocks)
{
	switchOn("2", "~/zelo.log");
	HZELO h = start();
	uint8_t image[32];
	for (int i = 0; i < 32; i++)
		image[i] = static_cast<uint8_t>(i + 1);
	ZELOBUF_FRAME frame {};
	frame.size = sizeof(frame);
	frame.buf = image;
	frame.rowbytes = 12;
	ASSERT_EQ(FN(ft, zelobuf_lockframe)(h, &frame), 1);
	void *top = image;
	int32_t rowbytes = 32;
	ASSERT_EQ(FN(ft, zelo_lockdata)(h, &top, &rowbytes, 0), 1);
	auto recs = finish(home_ + "/zelo.log");
	int checked = 0;
	for (auto &r : recs) {
		if (r.base.kind != LOG_KIND_APICALL || r.phase != 1)
			continue;
		if (r.id == 0x2448) {
			ASSERT_EQ(r.base.bodytype, 264);
			int32_t next = at<int32_t>(r.body, 0);
			EXPECT_EQ(at<int32_t>(r.body, 4), 1);
			EXPECT_EQ(at<int32_t>(r.body, 8), (int32_t)sizeof(frame));
			EXPECT_EQ(at<int32_t>(r.body, next + 4), 4);
			EXPECT_EQ(at<int32_t>(r.body, next + 8), 12);
			EXPECT_EQ(r.body.substr(next + 12, 12), std::string((const char *)image, 12));
			checked++;
		}
		if (r.id == 0x131B) {
			ASSERT_EQ(r.base.bodytype, 286);
			EXPECT_EQ(at<uint64_t>(r.body, 0), reinterpret_cast<uintptr_t>(image));
			EXPECT_EQ(at<int32_t>(r.body, 8), 32);
			EXPECT_EQ(at<uint16_t>(r.body, 12), 16);
			EXPECT_EQ(r.body.substr(14, 18), std::string((const char *)image, 16) + std::string(2, '\0'));
			checked++;
		}
	}
	EXPECT_EQ(checked, 2);
}

// The after-call records read a frame the call gave out only when it
// succeeded, and no further than the call wrote: the frames here are heap
// blocks of exactly their size, so any read past them shows.
TEST_F(CallLog, FrameDetailsReadOnlyWhatTheCallGaveOut)
{
	switchOn("2", "~/zelo.log");
	HZELO h = start();
	auto answer = ft.rec<frontrec_set_answer_fn>("frontrec_set_answer");
	std::vector<uint8_t *> blocks;
	auto block = [&](size_t n) {
		uint8_t *b = static_cast<uint8_t *>(malloc(n));
		for (size_t i = 0; i < n; i++)
			b[i] = static_cast<uint8_t>(0x40 + i);
		blocks.push_back(b);
		return b;
	};

	// A failed lock: what the caller's variables held is no frame.
	answer(0x131B, (int32_t)0x80000101);
	void *top = block(4);
	int32_t rowbytes = 64;
	EXPECT_EQ(FN(ft, zelo_lockdata)(h, &top, &rowbytes, 0), 0);
	answer(0x131B, 1);
	// A bitmap of one 4-byte row; a lock that does not tell its row bytes.
	uint8_t *bits = block(4);
	int32_t bitrow = 4;
	ASSERT_EQ(FN(ft, zelo_lockbits)(h, &bits, &bitrow, 0), 1);
	void *data = block(2);
	ASSERT_EQ(FN(ft, zelo_lockdata)(h, &data, nullptr, 1), 1);
	// A copy of four 16-bit pixels into exactly 8 bytes, rows said to be 64 bytes.
	uint8_t *dst = block(8);
	ZELOBUF_FRAME frame {};
	frame.size = sizeof(frame);
	frame.buf = dst;
	frame.rowbytes = 64;
	frame.type = 2;
	frame.width = 4;
	frame.height = 1;
	ASSERT_EQ(FN(ft, zelobuf_copyframe)(h, &frame), 1);
	auto recs = finish(home_ + "/zelo.log");

	std::vector<const Record *> locks, copies;
	for (auto &r : recs) {
		if (r.base.kind == LOG_KIND_APICALL && r.phase == 1 && (r.id == 0x131A || r.id == 0x131B))
			locks.push_back(&r);
		if (r.base.kind == LOG_KIND_APICALL && r.phase == 1 && r.id == 0x2449)
			copies.push_back(&r);
	}
	ASSERT_EQ(locks.size(), 3u);
	EXPECT_EQ(locks[0]->base.bodytype, 276);
	EXPECT_EQ(at<uint64_t>(locks[0]->body, 0), 0u);
	EXPECT_EQ(at<int32_t>(locks[0]->body, 8), 0);
	ASSERT_EQ(locks[1]->base.bodytype, 286);
	EXPECT_EQ(at<uint16_t>(locks[1]->body, 12), 4);
	EXPECT_EQ(locks[1]->body.substr(14, 18), std::string((const char *)bits, 4) + std::string(14, '\0'));
	ASSERT_EQ(locks[2]->base.bodytype, 286);
	EXPECT_EQ(at<uint16_t>(locks[2]->body, 12), 0);
	EXPECT_EQ(locks[2]->body.substr(14, 18), std::string(18, '\0'));
	ASSERT_EQ(copies.size(), 1u);
	ASSERT_EQ(copies[0]->base.bodytype, 264);
	const std::string &body = copies[0]->body;
	int32_t next = at<int32_t>(body, 0);
	EXPECT_EQ(at<int32_t>(body, next + 4), 4);
	EXPECT_EQ(at<int32_t>(body, next + 8), 8);
	EXPECT_EQ(body.substr(next + 12, 8), std::string((const char *)dst, 8));
	for (uint8_t *b : blocks)
		free(b);
}

TEST_F(CallLog, ReplacesOnlyARegularFileAndNeverFollowsALink)
{
	std::string target = ft.tree().root() + "/target.txt";
	{
		FILE *f = fopen(target.c_str(), "w");
		fputs("keep", f);
		fclose(f);
	}
	std::string link = home_ + "/zelo.log";
	ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
	switchOn("1", "~/zelo.log");
	start();
	ft.unload();
	EXPECT_EQ(zelotest::readFile(target), "keep");
	struct stat st;
	ASSERT_EQ(lstat(link.c_str(), &st), 0);
	EXPECT_TRUE(S_ISLNK(st.st_mode));

	// An old regular log is replaced by a new one.
	unlink(link.c_str());
	{
		FILE *f = fopen(link.c_str(), "w");
		fputs("old log contents", f);
		fclose(f);
	}
	ft.load();
	start();
	auto recs = finish(link);
	EXPECT_FALSE(recs.empty());
}

// Records of threads that found the file busy wait in the cache and reach
// the file behind a later record (or at the flush); one the cache has no
// room for waits for the file: none is lost or cut, however the threads run.
TEST_F(CallLog, EightThreadsAtOnceLeaveWholeRecords)
{
	switchOn("1", "~/zelo.log");
	HZELO h = start();
	auto getvalue = FN(ft, zeloprop_getvalue);
	std::vector<std::thread> pool;
	for (int t = 0; t < 8; t++)
		pool.emplace_back([&] {
			double v;
			for (int i = 0; i < 150; i++)
				getvalue(h, 0x1F0110, &v);
		});
	for (auto &th : pool)
		th.join();
	auto recs = finish(home_ + "/zelo.log");
	std::set<int32_t> before;
	int pairs = 0;
	for (auto &r : recs) {
		if (r.base.kind != LOG_KIND_APICALL || r.id != 0x2421)
			continue;
		if (r.phase == 0)
			EXPECT_TRUE(before.insert(r.base.sequence).second) << "sequence given twice";
		else
			pairs += before.count(r.base.sequence) ? 1 : 0;
	}
	EXPECT_EQ(before.size(), 8u * 150u);
	EXPECT_EQ(pairs, 8 * 150);
}

// A call that finds every record buffer taken goes on without records, and
// the log says how many calls it left out: in a comment ahead of the next
// call that finds a buffer, or at the unload's flush when none comes.
TEST_F(CallLog, CallsWithoutARecordBufferAreCountedInTheLog)
{
	for (bool later : { true, false }) {
		SCOPED_TRACE(later ? "a later call" : "the unload");
		switchOn("1", "~/zelo.log");
		HZELO h = start();
		auto getvalue = FN(ft, zeloprop_getvalue);
		// Eight calls held in the module keep the eight buffers.
		ft.rec<frontrec_hold_count_fn>("frontrec_hold_count")(0x2421, 8);
		std::vector<std::thread> pool;
		for (int t = 0; t < 8; t++)
			pool.emplace_back([&] {
				double v;
				getvalue(h, 0x1F0110, &v);
			});
		const int held = ft.rec<frontrec_wait_held_fn>("frontrec_wait_held")(zelotest::kHungCallSeconds * 1000);
		const int32_t unlogged = FN(ft, zeloprop_setvalue)(h, 0x1F0120, 1.5);
		ft.rec<frontrec_release_fn>("frontrec_release")();
		for (auto &th : pool)
			th.join();
		ASSERT_EQ(held, 1) << "the eight calls never waited in the module together";
		EXPECT_EQ(unlogged, 1);
		if (later) {
			double v;
			getvalue(h, 0x1F0130, &v);
		}

		auto recs = finish(home_ + "/zelo.log");
		int said = -1;
		for (size_t i = 0; i < recs.size(); i++) {
			const Record &r = recs[i];
			EXPECT_FALSE(r.base.kind == LOG_KIND_APICALL && r.id == 0x2422) << "the unlogged call was logged";
			if (r.base.kind == LOG_KIND_SYSTEM && at<int32_t>(r.raw, 36) == 1 &&
			    std::string(r.raw.c_str() + 48) == "1 call was not logged: every record buffer was in use") {
				EXPECT_EQ(said, -1) << "said twice";
				said = static_cast<int>(i);
			}
		}
		ASSERT_GE(said, 0) << "the unlogged call is not said";
		int afterheld = 0;
		for (int i = 0; i < said; i++)
			afterheld += recs[i].base.kind == LOG_KIND_APICALL && recs[i].id == 0x2421 && recs[i].phase == 1;
		EXPECT_EQ(afterheld, 8) << "said before the held calls ended";
		if (later) {
			ASSERT_LT(static_cast<size_t>(said + 1), recs.size());
			EXPECT_EQ(recs[said + 1].id, 0x2421);
			EXPECT_EQ(recs[said + 1].phase, 0);
			EXPECT_EQ(at<int32_t>(recs[said + 1].body, 4), 0x1F0130);
		}
	}
}

// The ids a record carries are its own thread's, taken once per thread: both
// records of a call name the thread that made it, and each thread is named.
TEST_F(CallLog, RecordsNameTheThreadThatMadeTheCall)
{
	switchOn("1", "~/zelo.log");
	HZELO h = start();
	auto getvalue = FN(ft, zeloprop_getvalue);
	std::vector<int> tids(4, 0);
	std::vector<std::thread> pool;
	for (int t = 0; t < 4; t++)
		pool.emplace_back([&, t] {
			tids[t] = static_cast<int>(syscall(SYS_gettid));
			double v;
			for (int i = 0; i < 50; i++)
				getvalue(h, 0x1F0110, &v);
		});
	for (auto &th : pool)
		th.join();
	auto recs = finish(home_ + "/zelo.log");
	std::map<int32_t, int32_t> before;
	std::map<int32_t, int> calls;
	for (auto &r : recs) {
		if (r.base.kind != LOG_KIND_APICALL || r.id != 0x2421)
			continue;
		if (r.phase == 0) {
			before[r.base.sequence] = r.base.tid;
			calls[r.base.tid]++;
		} else if (before.count(r.base.sequence)) {
			EXPECT_EQ(r.base.tid, before[r.base.sequence]) << "sequence " << r.base.sequence;
		}
	}
	for (int tid : tids)
		EXPECT_EQ(calls[tid], 50) << "thread " << tid;
	EXPECT_EQ(calls.size(), tids.size());
}

// A child after fork() logs under its own process and thread id, though the
// forking thread had logged (and so taken its ids) before.
TEST_F(CallLog, ChildAfterForkLogsItsOwnIds)
{
	switchOn("1", "~/zelo.log");
	HZELO h = start();
	auto getvalue = FN(ft, zeloprop_getvalue);
	double v;
	getvalue(h, 0x1F0110, &v);
	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		getvalue(h, 0x1F0120, &v);
		_exit(0);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status));
	getvalue(h, 0x1F0130, &v);
	auto recs = finish(home_ + "/zelo.log", { child });
	const int me = getpid();
	const int mytid = static_cast<int>(syscall(SYS_gettid));
	int seen = 0;
	for (auto &r : recs) {
		if (r.base.kind != LOG_KIND_APICALL || r.id != 0x2421)
			continue;
		SCOPED_TRACE(r.base.sequence);
		const bool inchild = r.base.pid == child;
		// A child's only thread has the process's id as its kernel id.
		EXPECT_EQ(r.base.tid, inchild ? child : mytid);
		EXPECT_TRUE(inchild || r.base.pid == me);
		seen += inchild ? 1 : 0;
	}
	EXPECT_EQ(seen, 2);
}

TEST_F(CallLog, OversizedStructuresStayInsideTheirRecord)
{
	switchOn("2", "~/zelo.log");
	HZELO h = start();
	std::vector<uint8_t> big(20000, 0xAB);
	int32_t size = static_cast<int32_t>(big.size());
	memcpy(big.data(), &size, 4);
	FN(ft, zelodev_setdata)(h, reinterpret_cast<ZELODATA_HDR *>(big.data()));
	std::vector<char> name(9000, 'n');
	name.back() = '\0';
	ft.rec<frontrec_set_string_fn>("frontrec_set_string")(0, 0x4000104, name.data());
	std::vector<char> text(9000);
	FN(ft, zelo_getstring)(h, 0x4000104, text.data(), static_cast<int32_t>(text.size()));
	auto recs = finish(home_ + "/zelo.log");
	int setdata = 0;
	size_t longest = 0;
	for (auto &r : recs) {
		EXPECT_LE(r.base.size, 5120);
		if (r.base.kind == LOG_KIND_APICALL && r.id == 0x2480) {
			EXPECT_EQ(r.base.bodytype, 257);
			int32_t n = at<int32_t>(r.body, 0);
			EXPECT_GT(n, 4000);
			EXPECT_LE(4 + n, static_cast<int32_t>(r.body.size()));
			setdata++;
		}
		if (r.base.kind == LOG_KIND_APICALL && r.id == 0x1314 && r.phase == 1) {
			EXPECT_EQ(r.base.bodytype, 260);
			size_t end = r.body.find('\0');
			ASSERT_NE(end, std::string::npos);
			longest = std::max(longest, end);
		}
	}
	EXPECT_EQ(setdata, 2);
	EXPECT_GT(longest, 4000u);
}

TEST_F(CallLog, OutputsShorterThanTheirValueAreNotRead)
{
	switchOn("1", "~/zelo.log");
	start();
	// A module-level open whose buffer cannot hold a handle is refused, and
	// its after-call record reads nothing from that buffer.
	int32_t small = 0x55;
	EXPECT_EQ(FN(ft, zelo_extended)(nullptr, 0x131C, &small, sizeof(small)), 0);
	auto recs = finish(home_ + "/zelo.log");
	int after = 0;
	for (auto &r : recs) {
		if (r.base.kind != LOG_KIND_APICALL || r.id != 0x131C || r.phase != 1)
			continue;
		after++;
		EXPECT_EQ(r.result, (int32_t)0x80000808);
		EXPECT_EQ(r.base.bodytype, 268);
		EXPECT_EQ(at<uint64_t>(r.body, 0), 0u);
	}
	EXPECT_EQ(after, 1);
}

TEST_F(CallLog, InitialiseRecordsCarryTheEncodedOptions)
{
	switchOn("1", "~/zelo.log");
	int32_t options[] = { 0xFF0083, 0x10001, 0 };
	ZELO_GUID guid = { 0x12345678, 0x9ABC, 0xDEF0, { 1, 2, 3, 4, 5, 6, 7, 8 } };
	ZELOAPI_INIT init {};
	init.size = sizeof(init);
	init.initoptionbytes = sizeof(options);
	init.initoption = options;
	init.guid = &guid;
	ASSERT_EQ(FN(ft, zeloapi_init)(&init), 1);
	auto recs = finish(home_ + "/zelo.log");
	int checked = 0;
	for (auto &r : recs) {
		if (r.base.kind != LOG_KIND_APICALL || r.id != 0x2401)
			continue;
		EXPECT_EQ(r.base.bodytype, 264);
		// Item 1: the record itself.
		size_t pos = 0;
		std::map<int32_t, std::string> items;
		for (;;) {
			int32_t next = at<int32_t>(r.body, pos);
			int32_t kind = at<int32_t>(r.body, pos + 4);
			int32_t len = at<int32_t>(r.body, pos + 8);
			items[kind] = r.body.substr(pos + 12, len);
			if (next == 0)
				break;
			pos += next;
		}
		ASSERT_EQ(items.count(1), 1u);
		EXPECT_EQ(items[1].size(), sizeof(init));
		ASSERT_EQ(items.count(0x40000006), 1u);
		EXPECT_EQ(items[0x40000006].size(), 20u); // ceil(12*8/6)+1 = 17, rounded to 20
		EXPECT_EQ(decode6(items[0x40000006], sizeof(options)), std::string((const char *)options, sizeof(options)));
		ASSERT_EQ(items.count(0x40000007), 1u);
		EXPECT_EQ(decode6(items[0x40000007], sizeof(guid)), std::string((const char *)&guid, sizeof(guid)));
		checked++;
	}
	EXPECT_EQ(checked, 2);
}

} // namespace
