// Frame bundles emulated by the view, end to end through the public
// interface: a camera module whose test view packs three camera frames into
// every device frame, over the simulated grabber module. Each camera frame
// goes through its own capture buffer and lands at its place in the device
// frame.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <string>

#include "grabsim_pattern.h"
#include "testviewfront.h"
#include "zeloapi4.h"

namespace {

const int kWidth = 64;
const int kHeight = 8;
const int kRowbytes = kWidth * 2;
const int kBundle = 3;
// One camera frame and the 16-byte footer room behind it.
const int kStep = kRowbytes * kHeight + 16;

#define API(name) auto name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name))

// PRIMARY BUFFER MODE AUTO copies each capture buffer into its place on the
// view's copy thread; DIRECT has the grabber write each camera frame straight
// to its place in the device frame.
class RoadBundle : public testing::TestWithParam<int>
{
};

TEST_P(RoadBundle, SnapFillsEveryBundleFrameOfEachDeviceFrame)
{
	zelotest::TestViewFront front("e2ebundle", "camera.model BUNDLE\nframe.width " + std::to_string(kWidth) +
							   "\nframe.height " + std::to_string(kHeight) + "\nframe.period 2\n");
	ASSERT_NE(nullptr, front.lib) << dlerror();
	void *lib = front.lib;
	API(zeloapi_uninit);
	API(zelodev_close);
	API(zelobuf_alloc);
	API(zelobuf_release);
	API(zelowait_close);
	API(zelocap_start);
	API(zelocap_stop);
	API(zeloprop_setvalue);

	HZELO h = front.open_the_camera();
	ASSERT_NE(nullptr, h);
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_PRIMARYBUFFERMODE, GetParam()));

	const int frames = 2;
	ASSERT_EQ(1, zelobuf_alloc(h, frames));
	const HZELOWAIT hwait = zelotest::open_wait(lib, h);
	ASSERT_NE(nullptr, hwait);

	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	const int happened = zelotest::wait_cycle_end(lib, hwait, 20, 5000);
	ASSERT_LT(0, happened);
	ASSERT_TRUE(happened & ZELOWAIT_CAPEVENT_CYCLEEND);

	for (int f = 0; f < frames; f++) {
		ZELOBUF_FRAME frame;
		ASSERT_EQ(1, zelotest::lock_frame(lib, h, f, frame)) << f;
		ASSERT_NE(nullptr, frame.buf);
		const uint8_t *p = static_cast<const uint8_t *>(frame.buf);
		for (int i = 0; i < kBundle; i++) {
			// Camera frames count from 0 at the capture start.
			const int cameraframe = f * kBundle + i;
			int wrong = 0;
			for (int k = 0; k < kRowbytes * kHeight; k++)
				wrong += p[i * kStep + k] != grabsim_pattern(cameraframe, k);
			EXPECT_EQ(0, wrong) << "device frame " << f << " bundle frame " << i;
		}
	}

	EXPECT_EQ(1, zelocap_stop(h));
	EXPECT_EQ(1, zelowait_close(hwait));
	EXPECT_EQ(1, zelobuf_release(h, 0));
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

// The camera writes a footer into the padding behind each camera frame,
// and its microsecond counter is the frame's time stamp: reading it where
// the grabber wrote it in place means reading each bundle frame's own
// padding. The stamps reach the application through a time-stamp target of
// one entry per camera frame.
TEST(RoadBundle, CameraFootersInPlaceAreReadFromEachBundleFrame)
{
	zelotest::TestViewFront front("e2ebundlefooter", "camera.model BUNDLEFOOTER\nframe.footer 1\nframe.width " +
								 std::to_string(kWidth) + "\nframe.height " +
								 std::to_string(kHeight) + "\nframe.period 2\n");
	ASSERT_NE(nullptr, front.lib) << dlerror();
	void *lib = front.lib;
	API(zeloapi_uninit);
	API(zelodev_close);
	API(zelobuf_alloc);
	API(zelobuf_attach);
	API(zelobuf_release);
	API(zelowait_close);
	API(zelocap_start);
	API(zelocap_stop);

	HZELO h = front.open_the_camera();
	ASSERT_NE(nullptr, h);

	const int frames = 2;
	ASSERT_EQ(1, zelobuf_alloc(h, frames));
	ZELO_TIMESTAMP stamps[frames * kBundle] = {};
	void *array[1] = { stamps };
	ZELOBUF_ATTACH targets = { (int32_t)sizeof(ZELOBUF_ATTACH), 3, array, frames * kBundle };
	ASSERT_EQ(1, zelobuf_attach(h, &targets));
	const HZELOWAIT hwait = zelotest::open_wait(lib, h);
	ASSERT_NE(nullptr, hwait);

	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	const int happened = zelotest::wait_cycle_end(lib, hwait, 20, 5000);
	ASSERT_LT(0, happened);
	ASSERT_TRUE(happened & ZELOWAIT_CAPEVENT_CYCLEEND);
	EXPECT_EQ(1, zelocap_stop(h));

	// Camera frame n counts (n + 1) x 1000001 microseconds: n + 1 seconds
	// and n + 1 microseconds.
	for (int n = 0; n < frames * kBundle; n++) {
		EXPECT_EQ((uint32_t)n + 1, stamps[n].sec) << "camera frame " << n;
		EXPECT_EQ(n + 1, stamps[n].microsec) << "camera frame " << n;
	}
	for (int f = 0; f < frames; f++) {
		ZELOBUF_FRAME frame;
		ASSERT_EQ(1, zelotest::lock_frame(lib, h, f, frame));
		EXPECT_EQ((uint32_t)(f * kBundle + 1), frame.timestamp.sec) << "device frame " << f;
		const uint8_t *p = static_cast<const uint8_t *>(frame.buf);
		int wrong = 0;
		for (int i = 0; i < kBundle; i++)
			for (int k = 0; k < kRowbytes * kHeight; k++)
				wrong += p[i * kStep + k] != grabsim_pattern(f * kBundle + i, k);
		EXPECT_EQ(0, wrong) << "device frame " << f;
	}

	EXPECT_EQ(1, zelowait_close(hwait));
	EXPECT_EQ(1, zelobuf_release(h, 3));
	EXPECT_EQ(1, zelobuf_release(h, 0));
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

INSTANTIATE_TEST_SUITE_P(Modes, RoadBundle, testing::Values(1, 2),
			 [](const testing::TestParamInfo<int> &info) { return info.param == 1 ? "Auto" : "Direct"; });

} // namespace
