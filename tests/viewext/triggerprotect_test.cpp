// The trigger guard: when the next trigger is allowed, and the available
// event that tells waiting threads so. The clock is the test's.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <string>
#include <thread>

#include "syncEvent.h"
#include "testclock.h"
#include "triggerprotect.h"

namespace {

class clockedguard : public triggerprotect
{
public:
	uint64_t now = 1000;
	// Ticks the next reads answer, in order, before the clock stays at now.
	mutable std::deque<uint64_t> script;

protected:
	uint64_t gettick(int) const override
	{
		if (script.empty())
			return now;
		const uint64_t t = script.front();
		script.pop_front();
		return t;
	}
};

TEST(triggerprotectTest, NextTriggerIsAllowedFromTheRecoverTickLessTheOverlap)
{
	clockedguard guard;
	EXPECT_EQ(guard.tickcount_for_recover_trigger(), 0);
	guard.on_firetrigger(0.010, 0.020, 0, 0.005);
	// recover tick 1025, overlap 10, extra 3: allowed from 1018.
	EXPECT_TRUE(guard.is_waiting_next_vvalidbegin());
	EXPECT_EQ(guard.tickcount_for_recover_trigger(), 18);
	EXPECT_EQ(guard.get_available_event()->is_signaled(), SYNC_WAIT_TIMEOUT);
	guard.now = 1017;
	EXPECT_EQ(guard.tickcount_for_recover_trigger(), 1);
	guard.now = 1018;
	EXPECT_EQ(guard.tickcount_for_recover_trigger(), 0);
	EXPECT_EQ(guard.wait_until_recover_trigger(), 1);
	guard.update_trigger_available();
	EXPECT_EQ(guard.get_available_event()->is_signaled(), SYNC_WAIT_OBJECT_0);

	// A smaller overlap moves the moment later.
	guard.update_overlap_margin(0.0041, 0.5);
	guard.now = 1000;
	EXPECT_EQ(guard.tickcount_for_recover_trigger(), 1025 - 5 + 3 - 1000);
}

// A wait on the available event that times out (its timer is not armed here)
// ends with the clock where the script puts it: at or past the moment the
// trigger is allowed the answer is success, short of it the rest is waited.
TEST(triggerprotectTest, WaitTimingOutAtTheRecoverTickAnswersSuccess)
{
	struct {
		const char *what;
		std::deque<uint64_t> after; // clock reads after the first wait
		bool gone;                  // the available event no longer valid
		int answer;
	} cases[] = {
		{ "exactly at the tick", { 1018 }, false, 1 },
		{ "past the tick", { 1019 }, false, 1 },
		{ "short of it, then at it", { 1017, 1018 }, false, 1 },
		{ "event gone", { 1018 }, true, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		clockedguard guard;
		guard.on_firetrigger(0.010, 0.020, 0, 0.005); // allowed from 1018
		guard.get_available_event()->resetevent();
		if (c.gone)
			guard.get_available_event()->destroy();
		guard.script = c.after;
		guard.script.push_front(1000); // the read before the first wait
		guard.now = c.after.back();
		EXPECT_EQ(guard.wait_until_recover_trigger(), c.answer);
		if (c.answer == 1) {
			EXPECT_TRUE(guard.script.empty());
			EXPECT_EQ(guard.get_available_event()->is_signaled(), SYNC_WAIT_OBJECT_0);
		}
	}
}

TEST(triggerprotectTest, WithoutRecoveryNothingIsPending)
{
	clockedguard guard;
	guard.on_firetrigger(0.010, 0.020, 0, 0);
	EXPECT_EQ(guard.tickcount_for_recover_trigger(), 0);
	EXPECT_EQ(guard.wait_until_recover_trigger(), 1);
	EXPECT_EQ(guard.get_available_event()->is_signaled(), SYNC_WAIT_OBJECT_0);
}

TEST(triggerprotectTest, ResetForgetsThePendingTrigger)
{
	clockedguard guard;
	guard.on_firetrigger(0.001, 0.100, 0, 0.050);
	ASSERT_GT(guard.tickcount_for_recover_trigger(), 0);
	guard.reset_waiting_next_vvalidbegin();
	EXPECT_FALSE(guard.is_waiting_next_vvalidbegin());
	EXPECT_GT(guard.tickcount_for_recover_trigger(), 0);

	guard.on_firetrigger(0.001, 0.100, 0, 0.050);
	guard.reset_tickcount();
	EXPECT_FALSE(guard.is_waiting_next_vvalidbegin());
	EXPECT_EQ(guard.tickcount_for_recover_trigger(), 0);
	guard.update_trigger_available();
	EXPECT_EQ(guard.get_available_event()->is_signaled(), SYNC_WAIT_OBJECT_0);
}

TEST(triggerprotectTest, TheTickMayWrap)
{
	clockedguard guard;
	guard.now = 0xFFFFFFF0u;
	guard.on_firetrigger(0.010, 0.020, 0, 0.005);
	EXPECT_EQ(guard.tickcount_for_recover_trigger(), 18);
	guard.now = 0xFFFFFFF0ull + 18;
	EXPECT_EQ(guard.tickcount_for_recover_trigger(), 0);
}

// A fire asked about a second, days, and a whole turn of the 32-bit tick
// later asks nothing: the 32-bit difference read a fire 25 days old as
// 2,134,967,339 ms ahead, and one 49 days old as 17 hours ahead.
TEST(triggerprotectTest, AFireOfAnyAgeAsksNothing)
{
	zelotest::each_stamp_and_age("a fire", [&](uint64_t stamp, uint64_t age) {
		clockedguard guard;
		guard.now = stamp;
		guard.on_firetrigger(0.010, 0.020, 0, 0.005); // allowed 18 ms later
		guard.now = stamp + age;
		ASSERT_EQ(guard.tickcount_for_recover_trigger(), 0); // else the wait below is that long
		guard.script = { stamp + age };
		EXPECT_EQ(guard.wait_until_recover_trigger(), 1);
		EXPECT_TRUE(guard.script.empty()); // asked once, nothing waited
		guard.update_trigger_available();
		EXPECT_EQ(guard.get_available_event()->is_signaled(), SYNC_WAIT_OBJECT_0);
	});
	// Fired 10 ms before 2^32, asked 5 ms after it.
	clockedguard guard;
	guard.now = 0x100000000ull - 10;
	guard.on_firetrigger(0.010, 0.020, 0, 0.005);
	guard.now = 0x100000000ull + 5;
	EXPECT_EQ(guard.tickcount_for_recover_trigger(), 3);
}

// On the foundation layer's clock (the guard's own), a step of the time of
// day after the fire leaves the remaining time as it was.
TEST(triggerprotectTest, AStepOfTheTimeOfDayMovesNothing)
{
	const int64_t steps[] = { -3600, 3600, -86400 * 30, 86400 * 30 };
	for (const int64_t step : steps) {
		SCOPED_TRACE("a step of " + std::to_string(step) + " s");
		zelotest::testclock clock(90000);
		triggerprotect guard;
		guard.on_firetrigger(0.010, 0.020, 0, 0.005);
		clock.advance(5);
		clock.step_wall(step);
		EXPECT_EQ(guard.tickcount_for_recover_trigger(), 13);
	}
}

} // namespace

namespace {

// The capture thread fires while another thread asks how long remains: every
// answer must belong to one of the fired triggers, never to a mix of two.
TEST(triggerprotectTest, AnswersStayConsistentWhileAnotherThreadFires)
{
	clockedguard guard;
	std::atomic<bool> done(false);
	std::thread firing([&] {
		for (int i = 0; i < 3000; i++) {
			if (i % 2)
				guard.on_firetrigger(0.010, 0.020, 0, 0.005); // 18 ms
			else
				guard.on_firetrigger(0.001, 0.050, 0, 0.050); // 102 ms
			if (i % 7 == 0)
				guard.reset_tickcount();
		}
		done = true;
	});
	int odd = 0;
	while (!done) {
		const int remaining = guard.tickcount_for_recover_trigger();
		if (remaining != 0 && remaining != 18 && remaining != 102)
			odd++;
	}
	firing.join();
	EXPECT_EQ(odd, 0);
}

} // namespace
