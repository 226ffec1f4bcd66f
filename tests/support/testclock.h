// A clock of the test in place of the system's for the whole process (the
// foundation layer's): its monotonic milliseconds stand still until the test
// or a sleep moves them, its time of day moves with them unless the test
// steps it alone, and every sleep asked is recorded. Set for the life of the
// object. Beside it, the ages at which the guards are asked about a stamp.
#pragma once

#include <gtest/gtest.h>

#include <stdint.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "qMisc.h"

namespace zelotest {

const uint64_t kSecondMs = 1000;
const uint64_t kDayMs = 86400000;

// Ages of a stamp when a guard is asked: a second, below 2^31 ms (24.9
// days), past it, short of 2^32 ms (49.7 days), and a whole turn of the
// 32-bit tick and 100 ms later.
struct stampage {
	const char *name;
	uint64_t ms;
};
const stampage kStampAges[] = {
	{ "1 s", kSecondMs },
	{ "20 days", 20 * kDayMs },
	{ "25 days", 25 * kDayMs },
	{ "30 days", 30 * kDayMs },
	{ "49 days", 49 * kDayMs },
	{ "2^32 ms and 100 ms", 0x100000000ull + 100 },
};

// A stamp 100 ms short of the 32-bit tick's wrap: a guard that starts there
// is asked again past the wrap.
const uint64_t kBeforeWrap = 0x100000000ull - 100;
const uint64_t kWrap = 0x100000000ull;

// check(stamp, age) for a stamp at 1000 ms and one just before the 32-bit
// wrap, at each age, traced with `what` (what was stamped).
template <typename F> void each_stamp_and_age(const std::string &what, F check)
{
	const uint64_t stamps[] = { 1000, kBeforeWrap };
	for (const uint64_t stamp : stamps) {
		for (const stampage &age : kStampAges) {
			SCOPED_TRACE(std::string(age.name) + " after " + what + " at " + std::to_string(stamp));
			check(stamp, age.ms);
		}
	}
}

// A guard that keeps the camera's answer while no more than `keep` ms have
// passed since it asked, and asks again after: asked(at) is how often it
// asked when asked at `at`, forget(at) makes the question at `at` a fresh
// one. At each age it asks again (the 32-bit difference took an answer 2^32
// ms and 100 ms old for one 100 ms old); from shortly before the 32-bit wrap
// it keeps its answer half of `keep` on, past the wrap, and asks again a
// quarter more than `keep` on.
template <typename A, typename G> void expect_asked_again_after_any_age(A asked, G forget, uint64_t keep)
{
	each_stamp_and_age("a question", [&](uint64_t stamp, uint64_t age) {
		forget(stamp);
		const auto first = asked(stamp);
		EXPECT_LT(0u, (size_t)first);
		EXPECT_EQ(age > keep ? first : 0, asked(stamp + age));
	});
	const uint64_t stamp = kWrap - keep / 4;
	forget(stamp);
	const auto first = asked(stamp);
	EXPECT_EQ(0u, (size_t)asked(stamp + keep / 2)) << "past the wrap, within the time kept";
	EXPECT_EQ(first, asked(stamp + keep + keep / 4)) << "past the wrap, after it";
}

class testclock : public qMisc_testclock
{
public:
	explicit testclock(uint64_t start_ms = 1000, int64_t wall_sec = 1700000000)
		: now(start_ms), wall_us(wall_sec * 1000000)
	{
		qMisc::set_testclock(this);
	}
	~testclock() override { qMisc::set_testclock(nullptr); }
	testclock(const testclock &) = delete;
	testclock &operator=(const testclock &) = delete;

	// Time passes: both clocks move.
	void advance(uint64_t ms)
	{
		now += ms;
		wall_us += (int64_t)ms * 1000;
	}
	// The time of day alone steps (a time service, an operator).
	void step_wall(int64_t seconds) { wall_us += seconds * 1000000; }
	// The same, when the `n`th sleep from now (1: the next) is taken: a
	// step in the middle of a wait.
	void step_wall_on_sleep(int n, int64_t seconds)
	{
		std::lock_guard<std::mutex> l(m_lock);
		m_stepat = m_sleeps.size() + (size_t)n;
		m_step = seconds;
	}

	std::vector<int> sleeps()
	{
		std::lock_guard<std::mutex> l(m_lock);
		return m_sleeps;
	}
	void clear_sleeps()
	{
		std::lock_guard<std::mutex> l(m_lock);
		m_sleeps.clear();
		m_stepat = 0;
	}

	uint64_t monotonic_ms() override { return now.load(); }
	void timeofday(unsigned &sec, unsigned &usec) override
	{
		const int64_t us = wall_us.load();
		sec = (unsigned)(us / 1000000);
		usec = (unsigned)(us % 1000000);
	}
	void sleep(int ms) override
	{
		int64_t step = 0;
		{
			std::lock_guard<std::mutex> l(m_lock);
			m_sleeps.push_back(ms);
			if (m_sleeps.size() == m_stepat)
				step = m_step;
		}
		if (ms > 0)
			advance((uint64_t)ms);
		step_wall(step);
	}

	std::atomic<uint64_t> now;
	std::atomic<int64_t> wall_us;

private:
	std::mutex m_lock;
	std::vector<int> m_sleeps;
	size_t m_stepat = 0;
	int64_t m_step = 0;
};

} // namespace zelotest
