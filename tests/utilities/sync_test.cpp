// Events, timers, multi-object waits, mutexes and the integer event queue.
#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <thread>
#include <vector>

#include "qEventQue.h"
#include "syncEvent.h"
#include "syncEvents.h"
#include "syncMutex.h"
#include "syncTimer.h"
#include "waitobj.h"

namespace {

TEST(SyncEvent, AutoResetSetTwiceSatisfiesOneWait)
{
	syncEvent e;
	e.create();
	e.setevent();
	e.setevent();
	EXPECT_EQ(e.wait(0), 0);
	EXPECT_EQ(e.wait(0), 258);
	EXPECT_EQ(e.wait(20), 258);
}

TEST(SyncEvent, ManualResetStaysSetUntilReset)
{
	syncEvent e;
	ASSERT_EQ(e.use_manualreset(1), 1);
	e.create();
	EXPECT_EQ(e.use_manualreset(0), 0);  // only before create
	e.setevent();
	EXPECT_EQ(e.wait(0), 0);
	EXPECT_EQ(e.wait(-1), 0);
	EXPECT_EQ(e.is_signaled(), 0);
	e.resetevent();
	EXPECT_EQ(e.wait(0), 258);
}

// Threads blocked on one event when it is set: a manual-reset event releases
// every one of them, an auto-reset event exactly one per set. The waits are
// all blocked (registered on the event) before the first set.
TEST(SyncEvent, SetReleasesEveryWaiterOfAManualEventOneOfAnAutoEvent)
{
	struct {
		int manual;
		int waiters;
		int timeout;
	} cases[] = {
		{ 1, 2, 30000 }, { 1, 8, 30000 }, { 1, 2, -1 }, { 1, 8, -1 },
		{ 0, 2, 30000 }, { 0, 8, 30000 }, { 0, 2, -1 }, { 0, 8, -1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "manual " << c.manual << ", " << c.waiters << " waiters, timeout "
						<< c.timeout);
		syncEvent e;
		e.use_manualreset(c.manual);
		e.create();
		std::vector<int> results(c.waiters, -1);
		std::atomic<int> finished{0};
		std::vector<std::thread> threads;
		for (int i = 0; i < c.waiters; i++)
			threads.emplace_back([&, i] {
				results[i] = e.wait(c.timeout);
				finished++;
			});
		while (e.count_waiters() < c.waiters)
			std::this_thread::yield();
		if (c.manual) {
			e.setevent();
		} else {
			// Each set lets one more wait return.
			for (int k = 1; k <= c.waiters; k++) {
				e.setevent();
				while (finished < k)
					std::this_thread::yield();
			}
		}
		for (auto &t : threads)
			t.join();
		for (int i = 0; i < c.waiters; i++)
			EXPECT_EQ(results[i], 0) << "waiter " << i;
		// A manual event stays set; every auto-reset signal was consumed
		// by exactly one wait, none is left over.
		EXPECT_EQ(e.wait(0), c.manual ? 0 : 258);
	}
}

TEST(SyncEvent, UseManualResetAfterCreateKeepsAutoReset)
{
	syncEvent e;
	e.create();
	EXPECT_EQ(e.use_manualreset(1), 0);
	e.setevent();
	EXPECT_EQ(e.wait(0), 0);
	EXPECT_EQ(e.wait(0), 258);
}

TEST(SyncEvent, InvalidEventAnswers257AtOnce)
{
	syncEvent never;
	EXPECT_EQ(never.wait(-1), 257);
	EXPECT_EQ(never.setevent(), 0);

	syncEvent e;
	e.create();
	e.setevent();
	e.destroy();
	EXPECT_EQ(e.wait(-1), 257);
	EXPECT_EQ(e.is_signaled(), 257);
	e.create();  // the state stays: still set
	EXPECT_EQ(e.wait(0), 0);
}

TEST(SyncTimer, ArmedTimerSetsItselfPlainEventRefuses)
{
	syncTimer t;
	t.create();
	EXPECT_EQ(t.settimer(50), 1);
	timespec until;
	EXPECT_EQ(t.get_timer_until(until), 1);
	EXPECT_EQ(t.wait(1000), 0);
	EXPECT_EQ(t.get_timer_until(until), 0);  // disarmed once it fired

	syncEvent e;
	e.create();
	EXPECT_EQ(e.settimer(50), 0);
	EXPECT_EQ(e.wait(80), 258);
}

TEST(SyncTimer, ResetDisarms)
{
	syncTimer t;
	t.create();
	t.settimer(10);
	t.resetevent();
	EXPECT_EQ(t.wait(60), 258);
}

// A timer's deadline, and a wait's, lie on the monotonic clock: the time of
// day, which a time service or an operator may step, moves neither.
TEST(SyncTimer, DeadlinesAreOnTheMonotonicClock)
{
	auto ns = [](const timespec &t) { return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec; };
	syncTimer t;
	t.create();
	timespec before, after, due;
	clock_gettime(CLOCK_MONOTONIC, &before);
	ASSERT_EQ(1, t.settimer(5000));
	const timespec wait = waitobj::deadline_after(5000);
	clock_gettime(CLOCK_MONOTONIC, &after);
	ASSERT_EQ(1, t.get_timer_until(due));
	for (const timespec &d : { due, wait }) {
		EXPECT_GE(ns(d), ns(before) + 5000000000LL);
		EXPECT_LE(ns(d), ns(after) + 5000000000LL);
	}
	EXPECT_EQ(SYNC_WAIT_TIMEOUT, t.is_signaled());
}

TEST(SyncEvents, LowestSetIndexWinsOthersStaySet)
{
	syncEvent a, b, c;
	syncEvent *set[] = {&a, &b, &c};
	for (auto *e : set)
		e->create();
	b.setevent();
	c.setevent();
	syncEvents w(set, 3);
	EXPECT_EQ(w.wait(0, 0), 1);
	EXPECT_EQ(w.wait(0, 0), 2);
	EXPECT_EQ(w.wait(0, 0), 258);
}

TEST(SyncEvents, EmptyOrInvalidSets)
{
	syncEvents none(nullptr, 3);
	EXPECT_EQ(none.wait(-1, 0), 257);
	syncEvent a;
	syncEvent *one[] = {&a};
	syncEvents zero(one, 0);
	EXPECT_EQ(zero.wait(-1, 0), 257);

	syncEvent ok, bad;
	ok.create();
	syncEvent *mixed[] = {&ok, &bad};
	syncEvents w(mixed, 2);
	EXPECT_EQ(w.wait(-1, 0), 257);
}

TEST(SyncEvents, TimerInSetWakesTheWait)
{
	syncEvent plain;
	syncTimer timer;
	plain.create();
	timer.create();
	syncEvent *set[] = {&plain, &timer};
	syncEvents w(set, 2);
	timer.settimer(30);
	EXPECT_EQ(w.wait(-1, 0), 1);
}

TEST(SyncEvents, SetFromAnotherThreadWakesBlockedWait)
{
	syncEvent a, b;
	a.create();
	b.create();
	syncEvent *set[] = {&a, &b};
	syncEvents w(set, 2);
	std::atomic<int> got{-1};
	std::thread waiter([&] { got = w.wait(-1, 0); });
	b.setevent();
	waiter.join();
	EXPECT_EQ(got.load(), 1);
	EXPECT_EQ(b.wait(0), 258);  // consumed by the wake-up
}

// Two producers, one consumer waiting on both events: every signal is
// reported exactly once (a lost one would leave a producer waiting).
TEST(SyncEvents, NoSignalIsLostOrReportedTwice)
{
	syncEvent ev[2], ack[2];
	for (int i = 0; i < 2; i++) {
		ev[i].create();
		ack[i].create();
	}
	const int rounds = 2000;
	std::atomic<int> failures{0};
	auto producer = [&](int k) {
		for (int r = 0; r < rounds; r++) {
			ev[k].setevent();
			if (ack[k].wait(10000) != 0) {
				failures++;
				return;
			}
		}
	};
	std::thread p0(producer, 0), p1(producer, 1);
	syncEvent *set[] = {&ev[0], &ev[1]};
	syncEvents w(set, 2);
	int counts[2] = {0, 0};
	while (counts[0] + counts[1] < 2 * rounds && failures == 0) {
		int r = w.wait(10000, 0);
		if (r != 0 && r != 1) {
			failures++;
			break;
		}
		counts[r]++;
		ack[r].setevent();
	}
	p0.join();
	p1.join();
	EXPECT_EQ(failures.load(), 0);
	EXPECT_EQ(counts[0], rounds);
	EXPECT_EQ(counts[1], rounds);
}

TEST(SyncMutex, LifeCycle)
{
	syncMutex m;
	EXPECT_EQ(m.is_valid(), 0);
	EXPECT_EQ(m.lock(), 0);
	EXPECT_EQ(m.try_lock(), 0);
	ASSERT_EQ(m.create(), 1);
	EXPECT_EQ(m.create(), 0);
	EXPECT_EQ(m.lock(), 1);
	int other = -1;
	std::thread([&] { other = m.try_lock(); }).join();
	EXPECT_EQ(other, 0);
	m.unlock();
	EXPECT_EQ(m.try_lock(), 1);
	m.unlock();
	m.destroy();
	EXPECT_EQ(m.is_valid(), 0);
	EXPECT_EQ(m.create(), 1);
}

TEST(EventQue, DropsDuplicatesAndOverflowKeepsOrder)
{
	qEventQue q(2);
	for (int v : {5, 5, 7, 9, 11})
		q.signal(v);
	EXPECT_EQ(q.wait(0), 5);
	EXPECT_EQ(q.wait(0), 7);
	EXPECT_EQ(q.wait(0), 9);
	EXPECT_EQ(q.wait(10), 0);
}

TEST(EventQue, NegativeStoredAsMinusOneZeroIgnoredReset)
{
	qEventQue q(4);
	q.signal(0);
	q.signal(-7);
	q.signal(-3);  // same as -1: a duplicate
	q.signal(4);
	EXPECT_EQ(q.wait(0), -1);
	EXPECT_EQ(q.wait(0), 4);
	q.signal(8);
	q.reset();
	EXPECT_EQ(q.wait(0), 0);
}

TEST(EventQue, WaitWakesOnSignalFromAnotherThread)
{
	qEventQue q(2);
	std::thread t([&] { q.signal(3); });
	EXPECT_EQ(q.wait(-1), 3);
	t.join();
}

} // namespace
