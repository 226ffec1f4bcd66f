// Overrun markers at more than one place of a frame, end to end: a camera
// whose family puts a marker list into the device's frames (two places, the
// bytes under each kept aside). A frame lock, a frame copy and the old
// interface's data lock all give the frame with every marker's first data
// put back, and it is the data of that very frame.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <string>

#include "grabsim_pattern.h"
#include "testviewfront.h"
#include "zeloapi3.h"

namespace {

const int kWidth = 64;
const int kHeight = 8;
const int kRowbytes = kWidth * 2;
const int kFrameBytes = kRowbytes * kHeight;

#define API(name) auto name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name))

// Bytes of frame `buf` that differ from the simulator's frame `n`.
int wrong_bytes(const void *buf, int n)
{
	const uint8_t *p = static_cast<const uint8_t *>(buf);
	int wrong = 0;
	for (int k = 0; k < kFrameBytes; k++)
		wrong += p[k] != grabsim_pattern(n, k);
	return wrong;
}

} // namespace

TEST(MarkerList, CopiesAndDataLocksPutEveryMarkersDataBack)
{
	zelotest::TestViewFront front("e2emarkers", "camera.model MARKERS\nframe.width " + std::to_string(kWidth) +
							    "\nframe.height " + std::to_string(kHeight) + "\nframe.period 2\n");
	ASSERT_NE(nullptr, front.lib) << dlerror();
	void *lib = front.lib;
	API(zeloapi_uninit);
	API(zelodev_close);
	API(zelobuf_alloc);
	API(zelobuf_release);
	API(zelobuf_copyframe);
	API(zelowait_close);
	API(zelocap_start);
	API(zelocap_stop);
	API(zelo_lockdata);
	API(zelo_unlockdata);

	HZELO h = front.open_the_camera();
	ASSERT_NE(nullptr, h);

	const int frames = 2;
	ASSERT_EQ(1, zelobuf_alloc(h, frames));
	const HZELOWAIT hwait = zelotest::open_wait(lib, h);
	ASSERT_NE(nullptr, hwait);
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	const int happened = zelotest::wait_cycle_end(lib, hwait, 20, 5000);
	ASSERT_LT(0, happened);
	ASSERT_TRUE(happened & ZELOWAIT_CAPEVENT_CYCLEEND);
	EXPECT_EQ(1, zelocap_stop(h));

	for (int f = 0; f < frames; f++) {
		// A snap's frames are the simulator's first frames.
		ZELOBUF_FRAME lock;
		ASSERT_EQ(1, zelotest::lock_frame(lib, h, f, lock)) << f;
		EXPECT_EQ(0, wrong_bytes(lock.buf, f)) << "lock of frame " << f;

		std::string copied(kFrameBytes, '\0');
		ZELOBUF_FRAME copy;
		memset(&copy, 0, sizeof(copy));
		copy.size = sizeof(copy);
		copy.iFrame = f;
		copy.buf = &copied[0];
		copy.rowbytes = kRowbytes;
		copy.width = kWidth;
		copy.height = kHeight;
		ASSERT_EQ(1, zelobuf_copyframe(h, &copy)) << f;
		EXPECT_EQ(0, wrong_bytes(copied.data(), f)) << "copy of frame " << f;

		void *data = nullptr;
		ASSERT_TRUE(zelo_lockdata(h, &data, nullptr, f)) << f;
		EXPECT_EQ(0, wrong_bytes(data, f)) << "data lock of frame " << f;
		EXPECT_TRUE(zelo_unlockdata(h));
	}

	EXPECT_EQ(1, zelowait_close(hwait));
	EXPECT_EQ(1, zelobuf_release(h, 0));
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}
