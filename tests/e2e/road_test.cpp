// The main road through the public interface only: an installation tree
// with the front library, the camera module (test build: its discovery makes
// a small grabber-backed view for a camera of type 11) and the simulated
// grabber module, then init, open, properties, buffers, waits, capture,
// frame access, stop, release, close and uninit.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "grabsim_pattern.h"
#include "testviewfront.h"
#include "zeloapi4.h"

namespace {

const int kWidth = 64;
const int kHeight = 8;
const int kRowbytes = kWidth * 2;

// The front library loaded from a fresh tree with one simulated camera.
class road : public zelotest::TestViewFront
{
public:
	explicit road(const std::string &grabberkeys = "", int period = 2)
	    : TestViewFront("e2e", "frame.width " + std::to_string(kWidth) + "\nframe.height " +
					   std::to_string(kHeight) + "\nframe.period " + std::to_string(period) + "\n" +
					   grabberkeys)
	{
	}
};

TEST(Road, OpenAndCloseOneCamera)
{
	road r;
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelodev_open);
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloapi_uninit);
	ASSERT_EQ(1, r.init_count());
	ZELODEV_OPEN open;
	memset(&open, 0, sizeof(open));
	open.size = sizeof(open);
	open.index = 0;
	ASSERT_EQ(1, zelodev_open(&open));
	ASSERT_NE(nullptr, open.hzelo);
	EXPECT_EQ(1, zelodev_close(open.hzelo));
	EXPECT_EQ(1, zeloapi_uninit());
}

// PRIMARY BUFFER MODE: AUTO copies each frame from the grabber's buffers
// into the device's on the view's copy thread; DIRECT has the grabber write
// into the device's frames, confirmed in place. The application sees the
// same frames either way.
class RoadPrimaryBuffer : public testing::TestWithParam<int>
{
};

TEST_P(RoadPrimaryBuffer, SnapDeliversTheSimulatorsFrames)
{
	road r;
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelobuf_release);
	ZELO_API(r, zelobuf_copyframe);
	ZELO_API(r, zelowait_close);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);

	ASSERT_EQ(1, r.init_count());
	HZELO h = nullptr;
	ASSERT_EQ(1, r.open_device(h));

	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_EXPOSURETIME, 0.02));
	double value = 0;
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_EXPOSURETIME, &value));
	EXPECT_DOUBLE_EQ(0.02, value);
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEWIDTH, &value));
	EXPECT_EQ(kWidth, value);
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_PRIMARYBUFFERMODE, GetParam()));

	const int frames = 3;
	ASSERT_EQ(1, zelobuf_alloc(h, frames));
	// The mode is fixed while the buffers exist.
	EXPECT_GT(0, zeloprop_setvalue(h, ZELO_IDPROP_PRIMARYBUFFERMODE, GetParam() == 1 ? 2 : 1));
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_PRIMARYBUFFERMODE, &value));
	EXPECT_EQ(GetParam(), value);
	const HZELOWAIT hwait = r.open_wait(h);
	ASSERT_NE(nullptr, hwait);

	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	const int cycle = r.wait_cycle_end(hwait);
	ASSERT_LT(0, cycle);
	EXPECT_TRUE(cycle & ZELOWAIT_CAPEVENT_CYCLEEND);

	for (int f = 0; f < frames; f++) {
		ZELOBUF_FRAME frame;
		ASSERT_EQ(1, r.lock_frame(h, f, frame)) << f;
		ASSERT_NE(nullptr, frame.buf);
		EXPECT_EQ(kRowbytes, frame.rowbytes);
		EXPECT_EQ(kWidth, frame.width);
		EXPECT_EQ(kHeight, frame.height);
		EXPECT_EQ(f, frame.framestamp);
		EXPECT_NE(0u, frame.timestamp.sec);
		const uint8_t *p = static_cast<const uint8_t *>(frame.buf);
		int wrong = 0;
		for (int i = 0; i < kRowbytes * kHeight; i++)
			wrong += p[i] != grabsim_pattern(f, i);
		EXPECT_EQ(0, wrong) << "frame " << f;
		// Behind the image: the frame's footer with its frame and time stamps.
		int32_t footerstamp = -1;
		ZELO_TIMESTAMP footertime;
		memcpy(&footerstamp, p + kRowbytes * kHeight, 4);
		memcpy(&footertime, p + kRowbytes * kHeight + 4, 8);
		EXPECT_EQ(f, footerstamp);
		EXPECT_EQ(frame.timestamp.sec, footertime.sec);
		EXPECT_EQ(frame.timestamp.microsec, footertime.microsec);

		std::vector<uint8_t> copy((size_t)kRowbytes * kHeight);
		ZELOBUF_FRAME out = frame;
		out.buf = copy.data();
		out.rowbytes = kRowbytes;
		out.left = 0;
		out.top = 0;
		EXPECT_EQ(1, zelobuf_copyframe(h, &out)) << f;
		EXPECT_EQ(0, memcmp(copy.data(), frame.buf, copy.size())) << f;
	}

	EXPECT_EQ(1, zelocap_stop(h));
	EXPECT_EQ(1, zelowait_close(hwait));
	EXPECT_EQ(1, zelobuf_release(h, 0));
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

INSTANTIATE_TEST_SUITE_P(Modes, RoadPrimaryBuffer, testing::Values(1, 2),
			 [](const testing::TestParamInfo<int> &info) { return info.param == 1 ? "Auto" : "Direct"; });

// An opened camera with frames allocated and a wait handle.
struct session {
	road &r;
	HZELO h = nullptr;
	HZELOWAIT hwait = nullptr;
	// primarymode: PRIMARY BUFFER MODE (1 AUTO, 2 DIRECT).
	explicit session(road &rd, int frames, int index = 0, int primarymode = 1) : r(rd)
	{
		ZELO_API(r, zelodev_open);
		ZELO_API(r, zeloprop_setvalue);
		ZELO_API(r, zelobuf_alloc);
		ZELODEV_OPEN open;
		memset(&open, 0, sizeof(open));
		open.size = sizeof(open);
		open.index = index;
		EXPECT_EQ(1, zelodev_open(&open));
		h = open.hzelo;
		EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_PRIMARYBUFFERMODE, primarymode));
		EXPECT_EQ(1, zelobuf_alloc(h, frames));
		hwait = r.open_wait(h);
		EXPECT_NE(nullptr, hwait);
	}
	// Locks the newest frame and checks its pixels against the pattern of
	// the frame number its frame stamp gives.
	void check_newest()
	{
		ZELOBUF_FRAME frame;
		ASSERT_EQ(1, r.lock_frame(h, -1, frame));
		const uint8_t *p = static_cast<const uint8_t *>(frame.buf);
		int wrong = 0;
		for (int i = 0; i < kRowbytes * kHeight; i++)
			wrong += p[i] != grabsim_pattern(frame.framestamp, i);
		EXPECT_EQ(0, wrong) << "frame stamp " << frame.framestamp;
	}
	void close()
	{
		ZELO_API(r, zelowait_close);
		ZELO_API(r, zelobuf_release);
		ZELO_API(r, zelodev_close);
		EXPECT_EQ(1, zelowait_close(hwait));
		EXPECT_EQ(1, zelobuf_release(h, 0));
		EXPECT_EQ(1, zelodev_close(h));
	}
};

TEST(Road, SequenceWhileAnotherThreadWaitsThenStop)
{
	road r;
	ASSERT_EQ(1, r.init_count());
	session s(r, 4);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ZELO_API(r, zelocap_status);
	ZELO_API(r, zelocap_transferinfo);

	ASSERT_EQ(1, zelocap_start(s.h, ZELOCAP_START_SEQUENCE));
	int ready = 0;
	std::thread waiter([&] {
		for (int i = 0; i < 10; i++) {
			if (r.wait_for(s.hwait, ZELOWAIT_CAPEVENT_FRAMEREADY) & ZELOWAIT_CAPEVENT_FRAMEREADY)
				ready++;
		}
	});
	waiter.join();
	EXPECT_EQ(10, ready);
	s.check_newest();

	ZELOCAP_TRANSFERINFO info;
	memset(&info, 0, sizeof(info));
	info.size = sizeof(info);
	EXPECT_EQ(1, zelocap_transferinfo(s.h, &info));
	EXPECT_GE(info.nFrameCount, 10);

	int32_t status = 0;
	EXPECT_EQ(1, zelocap_status(s.h, &status));
	EXPECT_EQ(ZELOCAP_STATUS_BUSY, status);
	EXPECT_EQ(1, zelocap_stop(s.h));
	EXPECT_EQ(1, zelocap_status(s.h, &status));
	EXPECT_EQ(ZELOCAP_STATUS_READY, status);
	s.close();
	ZELO_API(r, zeloapi_uninit);
	EXPECT_EQ(1, zeloapi_uninit());
}

// A camera as fast as the host with a grabber in blocking mode: no frame is
// overwritten before it was copied and none is skipped, so the device's ring
// holds consecutive frames, each intact; with the grabber module's frame
// writes and copies on ordinary stores and streamed past the cache.
class RoadStreaming : public testing::TestWithParam<const char *>
{
};

TEST_P(RoadStreaming, BlockingGrabberDeliversEveryFrameIntact)
{
	road r(std::string("frame.blocking 2\n") + GetParam(), 0);
	ASSERT_EQ(1, r.init_count());
	const int frames = 4;
	session s(r, frames);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ZELO_API(r, zelocap_transferinfo);
	ASSERT_EQ(1, zelocap_start(s.h, ZELOCAP_START_SEQUENCE));
	ZELOCAP_TRANSFERINFO info;
	memset(&info, 0, sizeof(info));
	info.size = sizeof(info);
	for (int i = 0; i < 200 && info.nFrameCount < 40; i++) {
		ASSERT_GT(r.wait_for(s.hwait, ZELOWAIT_CAPEVENT_FRAMEREADY), 0);
		ASSERT_EQ(1, zelocap_transferinfo(s.h, &info));
	}
	ASSERT_EQ(1, zelocap_stop(s.h));
	ASSERT_EQ(1, zelocap_transferinfo(s.h, &info));
	ASSERT_GE(info.nFrameCount, 40);

	// Slot k of the ring holds the newest frame whose number is k modulo the
	// ring's size.
	const int newest = info.nFrameCount - 1;
	for (int k = 0; k < frames; k++) {
		ZELOBUF_FRAME frame;
		ASSERT_EQ(1, r.lock_frame(s.h, k, frame)) << k;
		const int expected = newest - (newest - k) % frames;
		EXPECT_EQ(expected, frame.framestamp) << "slot " << k;
		const uint8_t *p = static_cast<const uint8_t *>(frame.buf);
		int wrong = 0;
		for (int i = 0; i < kRowbytes * kHeight; i++)
			wrong += p[i] != grabsim_pattern(frame.framestamp, i);
		EXPECT_EQ(0, wrong) << "slot " << k;
	}
	s.close();
	ZELO_API(r, zeloapi_uninit);
	EXPECT_EQ(1, zeloapi_uninit());
}

INSTANTIATE_TEST_SUITE_P(Copies, RoadStreaming,
			 testing::Values("copy.streaming.threshold never\n", "copy.streaming.threshold 0\n"),
			 [](const testing::TestParamInfo<const char *> &info) {
				 return info.index == 0 ? "Ordinary" : "Streamed";
			 });

TEST(Road, DisconnectEndsTheWait)
{
	road r("inject.disconnect 3\n");
	ASSERT_EQ(1, r.init_count());
	session s(r, 4);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ASSERT_EQ(1, zelocap_start(s.h, ZELOCAP_START_SEQUENCE));
	int result = 0;
	for (int i = 0; i < 10; i++) {
		result = r.wait_for(s.hwait, ZELOWAIT_CAPEVENT_FRAMEREADY, 2000);
		if (result < 0)
			break;
	}
	EXPECT_EQ(ZELOERR_NOCONNECTION, result);
	zelocap_stop(s.h);
	s.close();
	ZELO_API(r, zeloapi_uninit);
	EXPECT_EQ(1, zeloapi_uninit());
}

TEST(Road, LostFramesAreCounted)
{
	road r("inject.lostframe 2\n");
	ASSERT_EQ(1, r.init_count());
	session s(r, 4);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ZELO_API(r, zeloprop_getvalue);
	ASSERT_EQ(1, zelocap_start(s.h, ZELOCAP_START_SEQUENCE));
	int ready = 0, lostreports = 0;
	for (int i = 0; i < 10 && ready < 4; i++) {
		const int r2 = r.wait_for(s.hwait, ZELOWAIT_CAPEVENT_FRAMEREADY);
		if (r2 == ZELOERR_LOSTFRAME)
			lostreports++;
		else if (r2 > 0)
			ready++;
		else
			ADD_FAILURE() << std::hex << r2;
	}
	EXPECT_EQ(1, zelocap_stop(s.h));
	EXPECT_EQ(1, lostreports);
	EXPECT_EQ(4, ready);
	// LOST COUNT by its own id: its own row (not FRAME COUNT beside it),
	// holding the grabber's lost frames; the enumeration passes it once.
	ZELO_API(r, zeloprop_getname);
	ZELO_API(r, zeloprop_getnextid);
	char name[64] = "";
	EXPECT_EQ(1, zeloprop_getname(s.h, ZELO_IDPROP_TRANSFERINFOLOSTCOUNT, name, sizeof(name)));
	EXPECT_STREQ("TRANSFER INFO LOST COUNT", name);
	double lost = 0;
	EXPECT_EQ(1, zeloprop_getvalue(s.h, ZELO_IDPROP_TRANSFERINFOLOSTCOUNT, &lost));
	EXPECT_EQ(1, lost);
	int seen = 0, steps = 0;
	for (int32_t id = 0; steps < 1000 && zeloprop_getnextid(s.h, &id, 0) == 1; steps++)
		seen += id == ZELO_IDPROP_TRANSFERINFOLOSTCOUNT;
	EXPECT_EQ(1, seen);
	EXPECT_LT(steps, 1000) << "the enumeration does not end";
	s.close();
	ZELO_API(r, zeloapi_uninit);
	EXPECT_EQ(1, zeloapi_uninit());
}

TEST(Road, TwoCamerasOpenTogether)
{
	road r("grabsim.count 2\n");
	ASSERT_EQ(2, r.init_count());
	session a(r, 2, 0);
	session b(r, 2, 1);
	EXPECT_NE(a.h, b.h);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ASSERT_EQ(1, zelocap_start(b.h, ZELOCAP_START_SNAP));
	EXPECT_GE(r.wait_for(b.hwait, ZELOWAIT_CAPEVENT_CYCLEEND) & ZELOWAIT_CAPEVENT_CYCLEEND, 1);
	b.check_newest();
	zelocap_stop(b.h);
	a.close();
	b.close();
	ZELO_API(r, zeloapi_uninit);
	EXPECT_EQ(1, zeloapi_uninit());
}

TEST_P(RoadPrimaryBuffer, UninitWithTheCameraCapturingReleasesEverything)
{
	road r("", 0);
	ASSERT_EQ(1, r.init_count());
	session s(r, 3, 0, GetParam());
	ZELO_API(r, zelocap_start);
	ASSERT_EQ(1, zelocap_start(s.h, ZELOCAP_START_SEQUENCE));
	ASSERT_GE(r.wait_for(s.hwait, ZELOWAIT_CAPEVENT_FRAMEREADY), 0);
	const std::string module = r.tree.api() + "libzelodig.so";
	void *loaded = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
	ASSERT_NE(nullptr, loaded);
	dlclose(loaded);
	ZELO_API(r, zeloapi_uninit);
	EXPECT_EQ(1, zeloapi_uninit());
	// Uninit unloads the module with the camera and the wait handle still
	// open: its teardown deletes them and then its process-wide wait state,
	// which the leak check at exit would otherwise report.
	void *still = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
	EXPECT_EQ(nullptr, still);
	if (still != nullptr)
		dlclose(still);
}

} // namespace
