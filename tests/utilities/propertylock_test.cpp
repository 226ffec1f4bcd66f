// The property lock: its holder takes it again, readers pass beside each
// other and are turned away while a writer holds it, a writer waits for the
// readers inside, and a counter kept by writers and read by readers never
// shows a write half done. Bounded in iterations, never timed.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "propertylock.h"

namespace {

TEST(PropertyLock, HolderTakesItAgainAndReadersAreTurnedAway)
{
	propertylock lock;
	const int a = lock.enter_reader();
	const int b = lock.enter_reader();
	ASSERT_GE(a, 0);
	ASSERT_GE(b, 0);
	lock.leave_reader(a);
	lock.leave_reader(b);

	lock.lock();
	lock.lock(); // a write that refreshes
	EXPECT_LT(lock.enter_reader(), 0) << "the holder itself reads under its hold";
	int other = 0;
	std::thread([&] { other = lock.enter_reader(); }).join();
	EXPECT_LT(other, 0);
	lock.unlock();
	std::thread([&] { other = lock.enter_reader(); }).join();
	EXPECT_LT(other, 0) << "held once more";
	lock.unlock();
	std::thread([&] {
		other = lock.enter_reader();
		if (other >= 0)
			lock.leave_reader(other);
	}).join();
	EXPECT_GE(other, 0);
}

TEST(PropertyLock, WriterWaitsForTheReaderInside)
{
	propertylock lock;
	const int slot = lock.enter_reader();
	ASSERT_GE(slot, 0);
	std::atomic<bool> holds{ false };
	std::thread writer([&] {
		lock.lock();
		holds.store(true);
		lock.unlock();
	});
	// The writer cannot get in while the reader is inside; give it every chance.
	for (int i = 0; i < 1000; i++)
		std::this_thread::yield();
	EXPECT_FALSE(holds.load());
	lock.leave_reader(slot);
	writer.join();
	EXPECT_TRUE(holds.load());
}

TEST(PropertyLock, ReadersNeverSeeAWriteHalfDone)
{
	propertylock lock;
	// Two plain words a writer changes together; readers check they match.
	long first = 0, second = 0;
	std::atomic<long> torn{ 0 }, cached{ 0 };
	std::vector<std::thread> pool;
	for (int t = 0; t < 4; t++)
		pool.emplace_back([&] {
			for (int i = 0; i < 20000; i++) {
				const int slot = lock.enter_reader();
				if (slot >= 0) {
					torn.fetch_add(first != second);
					cached.fetch_add(1);
					lock.leave_reader(slot);
				} else {
					lock.lock();
					torn.fetch_add(first != second);
					lock.unlock();
				}
			}
		});
	for (int t = 0; t < 2; t++)
		pool.emplace_back([&] {
			for (int i = 0; i < 2000; i++) {
				lock.lock();
				first++;
				lock.lock();
				second++;
				lock.unlock();
				lock.unlock();
			}
		});
	for (auto &th : pool)
		th.join();
	EXPECT_EQ(torn.load(), 0);
	EXPECT_EQ(first, 4000);
	EXPECT_EQ(second, 4000);
}

} // namespace
