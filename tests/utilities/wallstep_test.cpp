// The foundation layer's waits, timers and tick counts while the time of day
// steps (this program's time of day is the test's, wallstep_clock.c): a step
// forward by an hour used to make every wait an hour long, a step back to
// end it at once. Each call runs within a safety net: one that hangs fails.
#include <gtest/gtest.h>

#include <time.h>

#include <string>

#include "boundedcall.h"
#include "qEventQue.h"
#include "qMisc.h"
#include "qThread.h"
#include "syncEvent.h"
#include "syncTimer.h"

extern "C" void wallstep_set(long seconds);

namespace {

// A thread that runs until it is let go.
class heldthread : public qThread
{
public:
	syncEvent letgo;
	heldthread() { letgo.create(); }
	~heldthread() override { letgo.destroy(); }

protected:
	int on_main() override
	{
		letgo.wait(-1);
		return 0;
	}
};

// The step for one test; the time of day is the system's again after it.
struct stepped
{
	explicit stepped(long seconds) { wallstep_set(seconds); }
	~stepped() { wallstep_set(0); }
};

const long kSteps[] = { 3600, -3600, 86400L * 365 };

TEST(WallStep, TheProgramReadsTheSteppedTimeOfDay)
{
	const time_t before = time(nullptr);
	stepped s(3600);
	timespec t;
	ASSERT_EQ(0, clock_gettime(CLOCK_REALTIME, &t));
	EXPECT_GE(t.tv_sec, before + 3600);
	unsigned sec = 0, usec = 0;
	qMisc::gettimeofday(sec, usec);
	EXPECT_GE((time_t)sec, before + 3600);
}

TEST(WallStep, WaitsAndTimersLastWhatTheyAsk)
{
	for (const long step : kSteps) {
		SCOPED_TRACE("a step of " + std::to_string(step) + " s");
		stepped s(step);
		syncEvent event;
		event.create();
		EXPECT_EQ(SYNC_WAIT_TIMEOUT, zelotest::bounded_call("a wait of 20 ms", [&] { return event.wait(20); }));
		syncTimer timer;
		timer.create();
		timer.settimer(20);
		EXPECT_EQ(SYNC_WAIT_OBJECT_0, zelotest::bounded_call("a timer of 20 ms", [&] { return timer.wait(-1); }));
		qEventQue queue(4);
		EXPECT_EQ(0, zelotest::bounded_call("a queue wait of 20 ms", [&] { return queue.wait(20); }));
	}
}

TEST(WallStep, AThreadsEndIsWaitedForWhatIsAsked)
{
	for (const long step : kSteps) {
		SCOPED_TRACE("a step of " + std::to_string(step) + " s");
		heldthread t;
		ASSERT_EQ(1, t.create());
		{
			stepped s(step);
			EXPECT_EQ(0, zelotest::bounded_call("a wait of 20 ms for a thread's end",
							    [&] { return t.wait_destroyed(20); }));
			t.letgo.setevent();
			EXPECT_EQ(1, zelotest::bounded_call("a wait for a thread that ends",
							    [&] { return t.wait_destroyed(30000); }));
		}
		t.destroy();
	}
}

TEST(WallStep, TheTickCountsOnThroughAStep)
{
	for (const long step : kSteps) {
		SCOPED_TRACE("a step of " + std::to_string(step) + " s");
		const uint32_t tick = qMisc::tickcount();
		const uint64_t mono = qMisc::tickcount64();
		stepped s(step);
		// Far less than the step has passed on either.
		EXPECT_LT(qMisc::tickcount() - tick, 600000u);
		EXPECT_LT(qMisc::tickcount64() - mono, 600000u);
	}
}

} // namespace
