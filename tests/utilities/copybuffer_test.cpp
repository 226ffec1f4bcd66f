// Per-thread scratch buffers: each thread keeps its own slot; no live
// thread's slot is handed to another.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "copybuffer.h"

namespace {

struct got
{
	void *main = nullptr;
	void *second = nullptr;
};

got take(copybuffer &pool)
{
	got g;
	pool.getpointer(&g.main, &g.second);
	return g;
}

// Runs fn on a thread that stays alive until release() is called.
class parked
{
public:
	template <typename F>
	explicit parked(F fn)
	{
		m_thread = std::thread([this, fn] {
			fn();
			std::unique_lock<std::mutex> l(m_lock);
			m_ready = true;
			m_cv.notify_all();
			m_cv.wait(l, [this] { return m_release; });
		});
		std::unique_lock<std::mutex> l(m_lock);
		m_cv.wait(l, [this] { return m_ready; });
	}
	~parked() { release(); }
	void release()
	{
		{
			std::lock_guard<std::mutex> l(m_lock);
			m_release = true;
		}
		m_cv.notify_all();
		if (m_thread.joinable())
			m_thread.join();
	}

private:
	std::thread m_thread;
	std::mutex m_lock;
	std::condition_variable m_cv;
	bool m_ready = false;
	bool m_release = false;
};

TEST(CopyBuffer, EachThreadKeepsItsSlot)
{
	copybuffer pool;
	ASSERT_EQ(pool.alloc(64, 16, 3), 1);
	got a1 = take(pool);
	got b;
	parked tb([&] { b = take(pool); });
	got a2 = take(pool);
	EXPECT_NE(a1.main, nullptr);
	EXPECT_NE(a1.second, nullptr);
	EXPECT_NE(a1.main, b.main);
	EXPECT_NE(a1.second, b.second);
	EXPECT_EQ(a1.main, a2.main);
	EXPECT_EQ(a1.second, a2.second);
}

TEST(CopyBuffer, FullPoolGrowsInsteadOfTakingALiveThreadsSlot)
{
	copybuffer pool;
	ASSERT_EQ(pool.alloc(64, 0, 2), 1);
	got a = take(pool);
	got b, c, d;
	{
		parked tb([&] { b = take(pool); });
		parked tc([&] { c = take(pool); });
		EXPECT_NE(c.main, nullptr);
		EXPECT_NE(c.main, a.main);
		EXPECT_NE(c.main, b.main);
		EXPECT_EQ(c.second, nullptr);
		EXPECT_EQ(pool.slot_count(), 3);
		// The buffers stay usable in full by their owners.
		memset(c.main, 0x5A, 64);
		EXPECT_EQ(take(pool).main, a.main);
	}
	// B and C have ended: their slots are reused, least recently used first,
	// before the pool grows again.
	got e;
	parked td([&] { d = take(pool); });
	parked te([&] { e = take(pool); });
	EXPECT_EQ(d.main, b.main);
	EXPECT_EQ(e.main, c.main);
	EXPECT_EQ(pool.slot_count(), 3);
}

TEST(CopyBuffer, NothingToHandOut)
{
	copybuffer one;
	ASSERT_EQ(one.alloc(64, 64, 1), 1);
	got g = take(one);
	EXPECT_EQ(g.main, nullptr);
	EXPECT_EQ(g.second, nullptr);

	copybuffer none;
	EXPECT_EQ(none.alloc(64, 0, 0), 0);
	EXPECT_EQ(take(none).main, nullptr);

	copybuffer nosecond;
	ASSERT_EQ(nosecond.alloc(1000, -5, 4), 1);
	got h = take(nosecond);
	EXPECT_NE(h.main, nullptr);
	EXPECT_EQ(h.second, nullptr);
	nosecond.free();
	EXPECT_EQ(take(nosecond).main, nullptr);
}

TEST(CopyBuffer, ZeroResetClearsContentsAndOwners)
{
	copybuffer pool;
	ASSERT_EQ(pool.alloc(8, 0, 2), 1);
	got a = take(pool);
	memset(a.main, 0xFF, 8);
	pool.zero_reset();
	got again = take(pool);
	EXPECT_EQ(static_cast<unsigned char *>(again.main)[0], 0);
}

} // namespace
