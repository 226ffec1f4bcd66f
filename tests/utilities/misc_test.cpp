// Environment expansion, rounding, ticks and the scoped directory change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include "qMisc.h"
#include "qPushDirectory.h"
#include "testclock.h"

namespace {

TEST(Misc, ExpandEnvironmentStrings)
{
	setenv("HOME", "/home/u", 1);
	setenv("ZELO_TEST_VAR", "value", 1);
	unsetenv("ZELO_TEST_UNSET");
	struct {
		const char *src;
		const char *out;
	} cases[] = {
		{"~/log.txt", "/home/u/log.txt"},
		{"/a/$ZELO_TEST_VAR/b", "/a/value/b"},
		{"$ZELO_TEST_VAR$ZELO_TEST_VAR", "valuevalue"},
		{"/a/$ZELO_TEST_UNSET/b", "/a/$ZELO_TEST_UNSET/b"},
		{"cost $$5 ~~x", "cost $5 ~x"},
		{"$ ~", "$ /home/u"},
		{"$-x", "$-x"},
		{"", ""},
	};
	for (const auto &c : cases) {
		char buf[64];
		EXPECT_EQ(qMisc::expand_environment_strings(c.src, buf, sizeof(buf)), static_cast<int>(strlen(c.out)) + 1)
			<< c.src;
		EXPECT_STREQ(buf, c.out) << c.src;
	}
}

TEST(Misc, ExpandNeedsRoomForTheTerminator)
{
	setenv("HOME", "/home/u", 1);
	char buf[32];
	EXPECT_EQ(qMisc::expand_environment_strings("~/log.txt", buf, 16), 16);
	EXPECT_STREQ(buf, "/home/u/log.txt");
	memset(buf, 'z', sizeof(buf));
	EXPECT_EQ(qMisc::expand_environment_strings("~/log.txt", buf, 15), 0);
	EXPECT_EQ(buf[15], 'z');
	EXPECT_EQ(qMisc::expand_environment_strings(nullptr, buf, 15), 0);
	EXPECT_EQ(qMisc::expand_environment_strings("x", nullptr, 15), 0);
	EXPECT_EQ(qMisc::expand_environment_strings("x", buf, 0), 0);
	// A reference name longer than 259 characters is refused.
	const std::string longref = "$" + std::string(300, 'N');
	char big[512];
	EXPECT_EQ(qMisc::expand_environment_strings(longref.c_str(), big, sizeof(big)), 0);
}

TEST(Misc, Round100ns)
{
	struct {
		double in;
		double out;
	} cases[] = {
		{0.00000015, 0.0000002},
		{0.00000025, 0.0000002},
		{0.00000016, 0.0000002},
		{1.23456784, 1.2345678},
		{-0.00000016, -0.0000002},
	};
	for (const auto &c : cases) {
		double v = c.in;
		EXPECT_DOUBLE_EQ(qMisc::round_100nsec(v), c.out) << c.in;
		EXPECT_DOUBLE_EQ(v, c.out) << c.in;
	}
}

TEST(Misc, TicksThreadsAndDirectories)
{
	// The origin is the whole second current when it was taken, and the
	// tick the milliseconds from it: each lies between two readings of the
	// clock around it, however long the thread was held between them.
	unsigned sec = 0, usec = 0;
	qMisc::gettimeofday(sec, usec);
	EXPECT_GT(sec, 0u);
	EXPECT_LT(usec, 1000000u);
	qMisc::getstarttickcount();
	unsigned later = 0, laterusec = 0;
	qMisc::gettimeofday(later, laterusec);
	EXPECT_GE(qMisc::m_startsec, (time_t)sec);
	EXPECT_LE(qMisc::m_startsec, (time_t)later);
	const auto since_start = [](unsigned s, unsigned u) {
		return (uint32_t)(((int64_t)s - qMisc::m_startsec) * 1000 + u / 1000);
	};
	qMisc::gettimeofday(sec, usec);
	const uint32_t tick = qMisc::tickcount(0);
	qMisc::gettimeofday(later, laterusec);
	// The tick counts on the monotonic clock from the origin: the two
	// clocks were read one after the other when it was taken, which may
	// put it a millisecond to either side.
	EXPECT_GE(tick + 1, since_start(sec, usec));
	EXPECT_LE(tick, since_start(later, laterusec) + 1);
	EXPECT_EQ(qMisc::getthreadid(), static_cast<unsigned long>(pthread_self()));
	EXPECT_EQ(qMisc::gettid(), static_cast<int>(getpid()));  // the main thread
	EXPECT_EQ(qMisc::sleep(1), 0);

	char before[512];
	ASSERT_NE(qMisc::getcwd(before, sizeof(before)), nullptr);
	EXPECT_EQ(qMisc::getcwd(before, 1), nullptr);
	{
		qPushDirectory keep("");
		char now[512];
		EXPECT_STREQ(qMisc::getcwd(now, sizeof(now)), before);
	}
	{
		qPushDirectory go("/");
		char now[512];
		EXPECT_STREQ(qMisc::getcwd(now, sizeof(now)), "/");
	}
	char after[512];
	EXPECT_STREQ(qMisc::getcwd(after, sizeof(after)), before);
	EXPECT_EQ(qMisc::setcwd("/no/such/dir"), 0);
	EXPECT_EQ(qMisc::setcwd(before), 1);
}

// On a test clock: the tick starts at the milliseconds of the start second
// the time of day stood at, then counts on the monotonic clock, so that no
// step of the time of day moves it; it wraps at 32 bits where the monotonic
// milliseconds go on. Sleeps are the test clock's.
TEST(Misc, TheTickKeepsItsOriginAndNoStepOfTheTimeOfDayMovesIt)
{
	const time_t kept = qMisc::m_startsec;
	{
		zelotest::testclock clock(5000, 1700000000);
		clock.wall_us += 250000; // 1700000000.250 s
		qMisc::getstarttickcount();
		EXPECT_EQ((time_t)1700000000, qMisc::m_startsec);
		EXPECT_EQ(250u, qMisc::tickcount());
		EXPECT_EQ(5000u, qMisc::tickcount64());
		clock.advance(1000);
		EXPECT_EQ(1250u, qMisc::tickcount());
		for (const int64_t step : { (int64_t)-3600, (int64_t)3600, (int64_t)-86400 * 60, (int64_t)86400 * 60 }) {
			clock.step_wall(step);
			EXPECT_EQ(1250u, qMisc::tickcount()) << step << " s";
			EXPECT_EQ(6000u, qMisc::tickcount64()) << step << " s";
		}
		clock.advance(0x100000000ull - 1250 + 10);
		EXPECT_EQ(10u, qMisc::tickcount());
		EXPECT_EQ(6000u + 0x100000000ull - 1250 + 10, qMisc::tickcount64());
		EXPECT_EQ(0, qMisc::sleep(25));
		EXPECT_EQ(std::vector<int>{ 25 }, clock.sleeps());
		// A tick asked before any start second was taken counts from the epoch.
		qMisc::m_startsec = 0;
		qMisc::set_testclock(&clock); // the origin taken afresh
		unsigned s = 0, u = 0;
		qMisc::gettimeofday(s, u);
		EXPECT_EQ((uint32_t)((uint64_t)s * 1000 + u / 1000), qMisc::tickcount());
		clock.step_wall(-3600);
		clock.advance(5);
		EXPECT_EQ((uint32_t)((uint64_t)s * 1000 + u / 1000 + 5), qMisc::tickcount());
	}
	qMisc::m_startsec = kept;
}

// The process's address space and data (fields 1 and 6 of /proc/self/statm) in bytes.
bool statm_bytes(unsigned long long &address, unsigned long long &data)
{
	FILE *f = fopen("/proc/self/statm", "r");
	if (f == nullptr)
		return false;
	unsigned long long v[6] = {};
	const int n = fscanf(f, "%llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
	fclose(f);
	const unsigned long long page = (unsigned long long)sysconf(_SC_PAGESIZE);
	address = v[0] * page;
	data = v[5] * page;
	return n == 6;
}

// What the system can give is no more than the machine has, nor than the
// process's address-space or data limit leaves.
TEST(Misc, MemoryGrantableKeepsWithinTheMachineAndTheLimits)
{
	struct sysinfo si;
	ASSERT_EQ(0, sysinfo(&si));
	const unsigned long long machine = ((unsigned long long)si.totalram + si.totalswap) * si.mem_unit;
	const uint64_t unlimited = qMisc::memory_grantable();
	EXPECT_GT(unlimited, 0u);
	EXPECT_LE(unlimited, machine);

	const unsigned long long room = 256ULL << 20;
	struct limitrow {
		const char *what;
		int resource;
		bool address; /* counted against the address space, else the data */
	};
	const limitrow rows[] = {
		{ "address space", RLIMIT_AS, true },
		{ "data", RLIMIT_DATA, false },
	};
	for (const limitrow &r : rows) {
		SCOPED_TRACE(r.what);
		rlimit old;
		ASSERT_EQ(0, getrlimit(r.resource, &old));
		unsigned long long address = 0, data = 0;
		ASSERT_TRUE(statm_bytes(address, data));
		rlimit limited = old;
		limited.rlim_cur = (r.address ? address : data) + room;
		if (old.rlim_max != RLIM_INFINITY && limited.rlim_cur > old.rlim_max)
			GTEST_SKIP() << "the hard limit leaves no room";
		ASSERT_EQ(0, setrlimit(r.resource, &limited));
		const uint64_t limitedgrant = qMisc::memory_grantable();
		setrlimit(r.resource, &old);
		/* Whatever the process took meanwhile comes off the room. */
		EXPECT_LE(limitedgrant, room);
		EXPECT_GT(limitedgrant, room / 2);
	}
}

// Byte counts that would wrap stop at UINT64_MAX, and stay there when more is
// added; those that fit are exact, up to the last byte.
TEST(Misc, SaturatedArithmeticStopsAtTheLargestCount)
{
	struct row {
		uint64_t a, b, product, sum;
	};
	const row rows[] = {
		{ 0, UINT64_MAX, 0, UINT64_MAX },
		{ 3, 5, 15, 8 },
		{ 1ULL << 32, 1ULL << 31, 1ULL << 63, (1ULL << 32) + (1ULL << 31) },
		{ 1ULL << 32, 1ULL << 32, UINT64_MAX, 1ULL << 33 },
		{ UINT64_MAX / 2, 2, UINT64_MAX - 1, UINT64_MAX / 2 + 2 },
		{ UINT64_MAX - 1, 1, UINT64_MAX - 1, UINT64_MAX },
		{ UINT64_MAX, 1, UINT64_MAX, UINT64_MAX },
		{ UINT64_MAX, UINT64_MAX, UINT64_MAX, UINT64_MAX },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(std::to_string(r.a) + " and " + std::to_string(r.b));
		EXPECT_EQ(r.product, qMisc::mul_saturated(r.a, r.b));
		EXPECT_EQ(r.product, qMisc::mul_saturated(r.b, r.a));
		EXPECT_EQ(r.sum, qMisc::add_saturated(r.a, r.b));
		EXPECT_EQ(r.sum, qMisc::add_saturated(r.b, r.a));
	}
}

// A current directory whose path does not fit the saved-path buffer is still
// the one the scope returns to.
TEST(Misc, PushDirectoryReturnsToADeepDirectory)
{
	namespace fs = std::filesystem;
	const fs::path start = fs::current_path();
	char pattern[] = "/tmp/zpushdir-XXXXXX";
	ASSERT_NE(mkdtemp(pattern), nullptr);
	fs::path deep = pattern;
	while (deep.string().size() <= 300)
		deep /= std::string(60, 'd');
	fs::create_directories(deep);
	fs::current_path(deep);
	{
		qPushDirectory go("/");
		EXPECT_EQ(fs::current_path(), fs::path("/"));
	}
	EXPECT_EQ(fs::current_path(), deep);
	fs::current_path(start);
	fs::remove_all(pattern);
}

} // namespace
