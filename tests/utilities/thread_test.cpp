// Worker threads: start, signal order, ends by themselves and by destroy.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "qEventQue.h"
#include "qMisc.h"
#include "qThread.h"
#include "syncEvent.h"
#include "syncEvents.h"
#include "syncMutex.h"

namespace {

// Records the signals it gets; ends when told to through `stop_on`.
class recorder : public qThread
{
public:
	explicit recorder(int n, int stop_on = -1) : qThread(n), m_stop_on(stop_on) {}
	~recorder() override { destroy(); }

	int on_signal(int i) override
	{
		std::lock_guard<std::mutex> g(m_lock);
		seen.push_back(i);
		return i == m_stop_on ? 0 : 1;
	}
	void on_create() override { created = 1; }
	void on_destroy() override { ended = 1; }
	int on_idle() override
	{
		idles++;
		return idle_result;
	}

	std::vector<int> snapshot()
	{
		std::lock_guard<std::mutex> g(m_lock);
		return seen;
	}

	std::atomic<int> created{0};
	std::atomic<int> ended{0};
	std::atomic<int> idles{0};
	std::atomic<int> idle_result{1};

private:
	std::mutex m_lock;
	std::vector<int> seen;
	int m_stop_on;
};

TEST(Thread, PresetSignalsArriveInIndexOrderThenBodyEnds)
{
	recorder t(3, 2);
	t.signal(2);
	t.signal(0);
	t.signal(0);  // set again before it was handled: delivered once
	t.signal(7);  // outside the table: ignored
	ASSERT_EQ(t.create(), 1);
	ASSERT_EQ(t.wait_destroyed(10000), 1);
	EXPECT_EQ(t.snapshot(), (std::vector<int>{0, 2}));
	EXPECT_EQ(t.created.load(), 1);
	EXPECT_EQ(t.ended.load(), 1);
	EXPECT_EQ(t.is_destroyed(), 1);
	EXPECT_EQ(t.destroy(), 1);
}

TEST(Thread, IdleReturningZeroEndsWithoutWaiting)
{
	recorder t(1);
	t.idle_result = 0;
	ASSERT_EQ(t.create(), 1);
	ASSERT_EQ(t.wait_destroyed(10000), 1);
	EXPECT_EQ(t.idles.load(), 1);
	EXPECT_TRUE(t.snapshot().empty());
}

TEST(Thread, TerminateSignalEndsTheLoop)
{
	recorder t(2);
	ASSERT_EQ(t.create(), 1);
	t.signal(1);
	t.signal(-1);
	ASSERT_EQ(t.wait_destroyed(10000), 1);
	EXPECT_EQ(t.ended.load(), 1);
}

TEST(Thread, DestroyWithoutCreate)
{
	qThread t(0);
	EXPECT_EQ(t.is_destroyed(), 1);
	EXPECT_EQ(t.destroy(), 1);
	EXPECT_EQ(t.is_destroyed(), 1);
	EXPECT_EQ(t.wait_destroyed(0), 1);
	t.signal(0);  // only the terminate event exists: nothing happens
	t.signal(-1);
	EXPECT_EQ(t.set_thread_priority(5), 1);
}

// A body that returns at once must leave the destroyed flag at 1 however
// quickly it ends relative to create returning.
TEST(Thread, ShortBodyAlwaysEndsDestroyed)
{
	class brief : public qThread
	{
	public:
		brief() : qThread(0) {}
		int main() override { return 0; }
	};
	for (int i = 0; i < 100; i++) {
		brief t;
		ASSERT_EQ(t.create(), 1);
		ASSERT_EQ(t.wait_destroyed(10000), 1);
		ASSERT_EQ(t.is_destroyed(), 1) << "round " << i;
	}
}

TEST(Thread, WaitDestroyedZeroOnRunningThread)
{
	recorder t(1);
	ASSERT_EQ(t.create(), 1);
	EXPECT_EQ(t.is_destroyed(), 0);
	EXPECT_EQ(t.wait_destroyed(0), 0);
	EXPECT_EQ(t.destroy(), 1);
	EXPECT_EQ(t.is_destroyed(), 1);
}

// ask_end is destroy without the wait: a caller that holds a lock the
// body's last step takes asks, lets go, and then destroy joins. Meanwhile
// the object starts no second body.
TEST(Thread, AskEndReturnsAtOnceAndDestroyThenJoins)
{
	class needslock : public qThread
	{
	public:
		explicit needslock(std::mutex &m) : qThread(0), m_lock(m) {}
		int main() override
		{
			while (!is_destroyed())
				std::this_thread::yield();
			std::lock_guard<std::mutex> g(m_lock);
			finished = 1;
			return 0;
		}
		std::atomic<int> finished{0};

	private:
		std::mutex &m_lock;
	};
	std::mutex m;
	needslock t(m);
	ASSERT_EQ(t.create(), 1);
	{
		std::lock_guard<std::mutex> g(m);
		EXPECT_EQ(t.ask_end(), 1);
		EXPECT_EQ(t.is_destroyed(), 1);
		EXPECT_EQ(t.create(), 0);
		EXPECT_EQ(t.finished.load(), 0);
	}
	EXPECT_EQ(t.destroy(), 1);
	EXPECT_EQ(t.finished.load(), 1);
	EXPECT_EQ(t.ask_end(), 0);
	ASSERT_EQ(t.create(), 1);
	EXPECT_EQ(t.destroy(), 1);
}

TEST(Thread, CreateAgainAfterDestroy)
{
	recorder t(1);
	ASSERT_EQ(t.create(), 1);
	EXPECT_EQ(t.create(), 0);  // still running
	t.destroy();
	ASSERT_EQ(t.create(), 1);
	t.signal(0);
	t.destroy();

	// A body that ended by itself is collected by the next create.
	recorder once(1, 0);
	ASSERT_EQ(once.create(), 1);
	once.signal(0);
	while (!once.is_destroyed())
		qMisc::sleep(1);
	ASSERT_EQ(once.create(), 1);
	once.signal(0);
	ASSERT_EQ(once.wait_destroyed(10000), 1);
	EXPECT_EQ(once.snapshot(), (std::vector<int>{0, 0}));
}

// A body blocked in one of the library's waits (on events it shares with the
// test, under a mutex it takes between waits): destroy ends it there, and
// every object it used stays usable and unregistered afterwards.
class blocker : public qThread
{
public:
	enum how { EVENT, EVENTS, SLEEP, QUEUE, POLL, LOCKED };
	blocker(how h, syncEvent *a, syncEvent *b, syncMutex *m, qEventQue *q)
		: qThread(0), m_how(h), m_a(a), m_b(b), m_m(m), m_q(q)
	{
		started.create();
	}
	~blocker() override { destroy(); }

	int main() override
	{
		for (;;) {
			m_m->lock();
			passes++;
			m_m->unlock();
			started.setevent();
			switch (m_how) {
			case EVENT:
				m_a->wait(-1);
				break;
			case EVENTS: {
				syncEvent *set[] = {m_a, m_b};
				syncEvents w(set, 2);
				w.wait(-1, 0);
				break;
			}
			case SLEEP:
				qMisc::sleep(600000);
				break;
			case QUEUE:
				m_q->wait(-1);
				break;
			case POLL:
				if (is_destroyed())
					return 0;
				m_a->wait(5);
				break;
			case LOCKED:
				// Waiting while holding the mutex: the wait fails instead of
				// ending the thread, which then lets go and ends by itself.
				m_m->lock();
				locked_result = m_a->wait(-1);
				m_m->unlock();
				if (is_destroyed())
					return 0;
				break;
			}
		}
	}

	syncEvent started;
	std::atomic<int> passes{0};
	std::atomic<int> locked_result{-1};

private:
	how m_how;
	syncEvent *m_a, *m_b;
	syncMutex *m_m;
	qEventQue *m_q;
};

class ThreadDestroy : public ::testing::TestWithParam<blocker::how>
{
};

TEST_P(ThreadDestroy, BlockedBodyEndsAndLeavesObjectsUsable)
{
	syncEvent a, b;
	a.create();
	b.create();
	syncMutex m;
	m.create();
	qEventQue q(4);
	{
		blocker t(GetParam(), &a, &b, &m, &q);
		ASSERT_EQ(t.create(), 1);
		ASSERT_EQ(t.started.wait(10000), 0);
		EXPECT_EQ(t.destroy(), 1);
		EXPECT_EQ(t.is_destroyed(), 1);
		if (GetParam() == blocker::LOCKED) {
			EXPECT_EQ(t.locked_result.load(), 256);
		}
	}
	// The events have no stale waiter: setting them touches nothing freed,
	// and the signal stays for the next wait.
	a.setevent();
	b.setevent();
	EXPECT_EQ(a.wait(0), 0);
	EXPECT_EQ(b.wait(0), 0);
	EXPECT_EQ(m.try_lock(), 1);
	m.unlock();
	q.signal(3);
	EXPECT_EQ(q.wait(0), 3);
}

INSTANTIATE_TEST_SUITE_P(Waits, ThreadDestroy,
			 ::testing::Values(blocker::EVENT, blocker::EVENTS, blocker::SLEEP, blocker::QUEUE, blocker::POLL,
					   blocker::LOCKED));

} // namespace
