// The trigger guard: when the next trigger is allowed, and the available
// event that tells waiting threads so. The clock is the test's.
#include <gtest/gtest.h>

#include "syncEvent.h"
#include "triggerprotect.h"

namespace {

class clockedguard : public triggerprotect
{
public:
	uint32_t now = 1000;

protected:
	uint32_t gettick(int) const override { return now; }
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
	guard.now = 0xFFFFFFF0u + 18;
	EXPECT_EQ(guard.tickcount_for_recover_trigger(), 0);
}

} // namespace
