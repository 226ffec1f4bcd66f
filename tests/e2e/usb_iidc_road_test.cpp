// The road of an IIDC camera on USB through the public interface only: an
// installation tree with the front library, the camera module (test build:
// camera type 11 gets the test view) and libgrabusb, which finds the
// simulated IIDC camera on the USB fixture through Debian's libusb 0.1 and
// serves it with its IIDC grabber and bulk-read thread. Open, allocate, snap
// and sequence captures with frame-ready waits, pixels and frame stamps
// checked (the camera's footer travels behind each image and must not reach
// the frames), stop, close, uninit.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "apisession.h"
#include "iidccam.h"
#include "usbsim.h"
#include "zeloapi4.h"

namespace {

const int kWidth = 64;
const int kHeight = 8;
const int kRowbytes = kWidth * 2;

class road : public zelotest::ApiFront
{
public:
	road() : ApiFront("usbiidcroad")
	{
		addFrontAndModule(ZELOAPI_LIB, E2E_MODULE, "libzelodig.so");
		addGrabber(GRABUSB_LIBRARY, "grabusb");
		load();
	}
};

struct session : zelotest::ApiSession {
	session(road &r, int frames) : ApiSession(r.lib, frames) {}
	// Bytes of a locked frame that differ from camera image `index`.
	int wrong_pixels(const ZELOBUF_FRAME &frame, int64_t index)
	{
		const uint8_t *p = static_cast<const uint8_t *>(frame.buf);
		int wrong = 0;
		for (int i = 0; i < kRowbytes * kHeight; i++)
			wrong += p[i] != iidcsim::pattern(index, i);
		return wrong;
	}
};

iidcsim_config camera_config(const std::string &serial)
{
	iidcsim_config c;
	c.model = "K14003-E2E";
	c.serial = serial;
	c.width = kWidth;
	c.height = kHeight;
	return c;
}

class UsbIidcRoad : public ::testing::Test
{
protected:
	void SetUp() override { usbsim::instance(); }
};

TEST_F(UsbIidcRoad, SnapThenSequenceThenClose)
{
	iidccam cam(camera_config("E2I1"));
	cam.plug();
	road r;
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ZELO_API(r, zelocap_status);
	ZELO_API(r, zeloapi_uninit);
	ASSERT_EQ(1, r.init_count());
	const int frames = 3;
	session s(r, frames);
	// A snap of the three frames.
	ASSERT_EQ(1, zelocap_start(s.h, ZELOCAP_START_SNAP));
	const int cycle = r.wait_cycle_end(s.hwait);
	ASSERT_LT(0, cycle);
	EXPECT_TRUE(cycle & ZELOWAIT_CAPEVENT_CYCLEEND);
	for (int f = 0; f < frames; f++) {
		ZELOBUF_FRAME frame;
		ASSERT_EQ(1, r.lock_frame(s.h, f, frame)) << f;
		ASSERT_NE(nullptr, frame.buf);
		EXPECT_EQ(kRowbytes, frame.rowbytes);
		EXPECT_EQ(kWidth, frame.width);
		EXPECT_EQ(kHeight, frame.height);
		EXPECT_EQ(f, frame.framestamp);
		EXPECT_EQ(0, s.wrong_pixels(frame, f)) << "frame " << f;
	}
	EXPECT_EQ(1, zelocap_stop(s.h));
	EXPECT_FALSE(cam.camera().capturing());
	EXPECT_EQ(3, cam.camera().frames_sent());

	// A sequence until stopped, twice.
	for (int round = 0; round < 2; round++) {
		const int64_t before = cam.camera().frames_sent();
		ASSERT_EQ(1, zelocap_start(s.h, ZELOCAP_START_SEQUENCE)) << round;
		int ready = 0;
		for (int i = 0; i < 50 && ready < 6; i++) {
			if (r.wait_for(s.hwait, ZELOWAIT_CAPEVENT_FRAMEREADY) & ZELOWAIT_CAPEVENT_FRAMEREADY)
				ready++;
		}
		EXPECT_EQ(6, ready) << round;
		EXPECT_EQ(1, zelocap_stop(s.h)) << round;
		int32_t status = 0;
		EXPECT_EQ(1, zelocap_status(s.h, &status));
		EXPECT_EQ(ZELOCAP_STATUS_READY, status);
		EXPECT_FALSE(cam.camera().capturing());
		EXPECT_GT(cam.camera().frames_sent(), before + 5);
		// The newest frame is one whole image of the camera.
		ZELOBUF_FRAME frame;
		ASSERT_EQ(1, r.lock_frame(s.h, -1, frame));
		int64_t image = -1;
		for (int64_t k = before; k <= cam.camera().frames_sent() && image < 0; k++)
			image = s.wrong_pixels(frame, k) == 0 ? k : -1;
		EXPECT_GE(image, before) << round;
	}
	s.close();
	EXPECT_EQ(1, zeloapi_uninit());
	for (int i = 0; i < 10000 && cam.open_clients() > 0; i++)
		usleep(1000);
	EXPECT_EQ(0, cam.open_clients());
}

TEST_F(UsbIidcRoad, UninitWhileCapturing)
{
	iidccam cam(camera_config("E2I2"));
	cam.plug();
	road r;
	ASSERT_EQ(1, r.init_count());
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zeloapi_uninit);
	session s(r, 3);
	ASSERT_EQ(1, zelocap_start(s.h, ZELOCAP_START_SEQUENCE));
	EXPECT_GT(r.wait_for(s.hwait, ZELOWAIT_CAPEVENT_FRAMEREADY), 0);
	EXPECT_EQ(1, zeloapi_uninit());
	EXPECT_FALSE(cam.camera().capturing());
	for (int i = 0; i < 10000 && cam.open_clients() > 0; i++)
		usleep(1000);
	EXPECT_EQ(0, cam.open_clients());
}

} // namespace
