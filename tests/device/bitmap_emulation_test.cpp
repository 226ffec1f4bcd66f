// Display bitmap sizes and reuse; the trigger emulation thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "bitmapbuffer.h"
#include "fakedevice.h"
#include "qThreadInternalEmulation.h"

TEST(Bitmap, RowsArePaddedAndMemoryIsReused)
{
	struct row {
		int width, height, bits;
		int rowbytes, bytes, capacity;
	};
	/* One bitmap after the other: memory only grows. */
	const row rows[] = {
		{ 101, 10, 24, 304, 3040, 3040 },
		{ 100, 10, 8, 100, 1000, 3040 },
		{ 3, 2, 8, 4, 8, 3040 },
		{ 200, 20, 24, 600, 12000, 12000 },
	};
	bitmapbuffer bitmap;
	for (const row &r : rows) {
		ASSERT_TRUE(bitmap.alloc(r.width, r.height, r.bits));
		EXPECT_EQ(bitmap.get_rowbytes(), r.rowbytes) << r.width;
		EXPECT_EQ(bitmap.get_dibitssize(), r.bytes) << r.width;
		EXPECT_EQ(bitmap.get_capacity(), r.capacity) << r.width;
	}
	EXPECT_FALSE(bitmap.alloc(0x7FFFFFFF, 0x7FFFFFFF, 24));
}

TEST(Bitmap, LockOfAFreedBitmapLeavesTheMutexFree)
{
	bitmapbuffer bitmap;
	EXPECT_EQ(bitmap.lock(), nullptr);
	ASSERT_TRUE(bitmap.alloc(16, 16, 8));
	void *p = bitmap.lock();
	ASSERT_NE(p, nullptr);
	bitmap.unlock();
	bitmap.free();
	EXPECT_EQ(bitmap.lock(), nullptr);
	/* Had the failed lock kept the mutex, this would block. */
	EXPECT_TRUE(bitmap.alloc(8, 8, 8));
	EXPECT_NE(bitmap.lock(), nullptr);
	bitmap.unlock();
}

namespace {

class countingdevice : public fakedevice
{
public:
	std::atomic<int> fired{ 0 };
	int firetrigger(int emulation, int) override
	{
		if (emulation == 1)
			fired++;
		return 1;
	}
};

} // namespace

TEST(Emulation, SignalsFireOnTheThreadAndDestroyJoins)
{
	countingdevice dev;
	qThreadInternalEmulation thread(&dev);
	thread.firetrigger(); /* not started: nothing fires */
	EXPECT_EQ(thread.create(), 1);
	EXPECT_TRUE(thread.is_running());
	thread.firetrigger();
	while (dev.fired.load() == 0)
		std::this_thread::yield();
	thread.destroy();
	EXPECT_FALSE(thread.is_running());
	int after = dev.fired.load();
	thread.firetrigger();
	EXPECT_EQ(dev.fired.load(), after);
	/* It can be started again after a stop. */
	thread.create();
	thread.firetrigger();
	while (dev.fired.load() == after)
		std::this_thread::yield();
}
