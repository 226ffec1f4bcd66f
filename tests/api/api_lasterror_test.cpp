// The last error of every (thread, device): kept apart per thread, formatted
// with the module's file name, cut to the caller's buffer, never cleared by
// success, and never corrupted by many threads and units at once.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fronttree.h"

namespace {

// Runs against a front library initialised over the recording module, with two of its devices
// open. A test scripts a module answer by message id with set_answer, provokes it with extended,
// and reads code and text back with lasterror. That read has to come from the thread that failed
// and with the handle it used, as both select the entry. One test fails on a junk handle instead,
// which needs no unit.
class LastError : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ZELOAPI_INIT init {};
		init.size = sizeof(init);
		// A fatal failure in SetUp makes gtest skip the test body, so no test runs on null handles
		// or function pointers.
		ASSERT_EQ(FN(ft, zeloapi_init)(&init), 1);
		for (int i = 0; i < 2; i++) {
			ZELODEV_OPEN open {};
			open.size = sizeof(open);
			open.index = i;
			ASSERT_EQ(FN(ft, zelodev_open)(&open), 1);
			h[i] = open.hzelo;
		}
		set_answer = ft.rec<frontrec_set_answer_fn>("frontrec_set_answer");
		extended = FN(ft, zelo_extended);
		lasterror = FN(ft, zelo_getlasterror);
	}

	FrontTree ft;
	HZELO h[2] = {};
	frontrec_set_answer_fn set_answer = nullptr;
	decltype(&zelo_extended) extended = nullptr;
	decltype(&zelo_getlasterror) lasterror = nullptr;
};

TEST_F(LastError, DeviceFailureReadsBackWithTheModuleNameCutToTheBuffer)
{
	set_answer(0x3001, (int32_t)0x80000821);
	EXPECT_EQ(extended(h[0], 0x3001, nullptr, 0), 0);
	const std::string whole = "0x80000821: libfrontrec.so: Invalid Value!";
	struct {
		// The size counts the terminator: the whole text has 42 characters, so 43 just holds it,
		// 20 keeps 19 and 1 leaves an empty string.
		int size;
		std::string text;
	} cases[] = { { 100, whole }, { (int)whole.size() + 1, whole }, { 20, whole.substr(0, 19) }, { 1, "" } };
	for (auto &tc : cases) {
		char text[128];
		memset(text, 'x', sizeof(text));
		// One failure serves all four cases, so reading an entry must not clear it.
		EXPECT_EQ(lasterror(h[0], text, tc.size), (int32_t)0x80000821);
		EXPECT_EQ(std::string(text), tc.text);
	}
	// The other unit keeps its own entry.
	EXPECT_NE(lasterror(h[1], nullptr, 0), (int32_t)0x80000821);
}

TEST_F(LastError, FailuresWithoutAUnitNameTheFrontLibrary)
{
	HZELO junk = reinterpret_cast<HZELO>(0x10);
	EXPECT_EQ(FN(ft, zelodev_close)(junk), (int32_t)0x80000807);
	char text[64];
	EXPECT_EQ(lasterror(nullptr, text, sizeof(text)), (int32_t)0x80000807);
	EXPECT_STREQ(text, "0x80000807: zeloapi.dll: Invalid Handle!");
	// A handle that is no unit reads the entry of no unit.
	EXPECT_EQ(lasterror(junk, nullptr, 0), (int32_t)0x80000807);
}

TEST_F(LastError, ThreadsKeepTheirOwnCodes)
{
	set_answer(0x3001, (int32_t)0x80000821);
	set_answer(0x3002, (int32_t)0x80000822);
	int32_t seen[2] = {};
	std::thread a([&] {
		extended(h[0], 0x3001, nullptr, 0);
		seen[0] = lasterror(h[0], nullptr, 0);
	});
	a.join();
	std::thread b([&] {
		extended(h[0], 0x3002, nullptr, 0);
		seen[1] = lasterror(h[0], nullptr, 0);
	});
	b.join();
	EXPECT_EQ(seen[0], (int32_t)0x80000821);
	EXPECT_EQ(seen[1], (int32_t)0x80000822);
	// This thread failed on neither.
	EXPECT_NE(lasterror(h[0], nullptr, 0), (int32_t)0x80000821);
	// A shared entry would still hold 0x80000822 here, while both seen checks would pass, since
	// each thread reads straight after its own failure.
	EXPECT_NE(lasterror(h[0], nullptr, 0), (int32_t)0x80000822);
}

TEST_F(LastError, ManyThreadsAndUnitsAtOnceNeverMixUp)
{
	const int threads = 24;
	// Every thread and unit pair gets its own id and code before any thread starts: t = 23, u = 1
	// gives id 0x312F and code 0x8000112F.
	for (int t = 0; t < threads; t++)
		for (int u = 0; u < 2; u++)
			set_answer(0x3100 + t * 2 + u, (int32_t)(0x80001100 + t * 2 + u));
	std::atomic<int> wrong(0);
	std::vector<std::thread> pool;
	// t is captured by value because the loop goes on changing it; the rest, held by reference,
	// outlives the threads through the joins below.
	for (int t = 0; t < threads; t++)
		pool.emplace_back([&, t] {
			for (int round = 0; round < 40; round++)
				for (int u = 0; u < 2; u++) {
					int32_t id = 0x3100 + t * 2 + u;
					if (extended(h[u], id, nullptr, 0) != 0)
						wrong++;
					char text[96];
					int32_t code = lasterror(h[u], text, sizeof(text));
					char expect[96];
					snprintf(expect, sizeof(expect), "0x%08X: libfrontrec.so: Undescribable!",
						 (unsigned)(0x80001100 + t * 2 + u));
					if (code != (int32_t)(0x80001100 + t * 2 + u) || strcmp(text, expect) != 0)
						wrong++;
				}
		});
	for (auto &th : pool)
		th.join();
	EXPECT_EQ(wrong.load(), 0);
}

} // namespace
