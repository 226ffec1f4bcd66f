// The road of a USB3 Vision camera through the public interface only: an
// installation tree with the front library, the camera module (test build:
// camera type 18 gets the small grabber-backed test view) and libgrabusb,
// which finds a simulated camera on the USB fixture through Debian's libusb
// 0.1. Open, allocate, capture with frame-ready waits, pixels and frame
// stamps checked, stop, close, uninit; a stop in the middle of a sequence;
// an uninit with the device still open and capturing.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "apisession.h"
#include "u3vcam.h"
#include "usbsim.h"
#include "zeloapi4.h"

namespace {

const int kWidth = 64;
const int kHeight = 8;
const int kRowbytes = kWidth * 2;

// The front library loaded from a fresh tree holding libgrabusb.
class road : public zelotest::ApiFront
{
public:
	road() : ApiFront("usbroad")
	{
		addFrontAndModule(ZELOAPI_LIB, E2E_MODULE, "libzelodig.so");
		addGrabber(GRABUSB_LIBRARY, "grabusb");
		load();
	}
};

// An opened camera with frames allocated and a wait handle.
struct session : zelotest::ApiSession {
	session(road &r, int frames) : ApiSession(r.lib, frames) {}
	// Pixels of a locked frame that differ from camera image `index`.
	int wrong_pixels(const ZELOBUF_FRAME &frame, int64_t index)
	{
		const uint8_t *p = static_cast<const uint8_t *>(frame.buf);
		int wrong = 0;
		for (int i = 0; i < kRowbytes * kHeight; i++)
			wrong += p[i] != u3v_pattern(index, i);
		return wrong;
	}
};

usbsim_spec camera_spec(const std::string &serial)
{
	usbsim_spec s;
	s.pid = 0x1429;
	s.product = "K1369-23B";
	s.serial = serial;
	return s;
}

class UsbRoad : public ::testing::Test
{
protected:
	void SetUp() override { usbsim::instance(); }
};

TEST_F(UsbRoad, SnapDeliversTheCamerasFrames)
{
	u3vcam cam(camera_spec("E2E1"));
	cam.plug();
	road r;
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ZELO_API(r, zeloapi_uninit);
	ASSERT_EQ(1, r.init_count());
	const int frames = 3;
	session s(r, frames);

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
	EXPECT_FALSE(cam.streaming());
	s.close();
	EXPECT_EQ(1, zeloapi_uninit());
	// The module gave the camera back (umockdev learns of a close a
	// moment after it).
	for (int i = 0; i < 10000 && cam.open_clients() > 0; i++)
		usleep(1000);
	EXPECT_EQ(0, cam.open_clients());
}

TEST_F(UsbRoad, StopInTheMiddleOfASequenceThenAgain)
{
	u3vcam_config c;
	c.period_ms = 2;
	u3vcam cam(camera_spec("E2E2"), c);
	cam.plug();
	road r;
	ASSERT_EQ(1, r.init_count());
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ZELO_API(r, zelocap_status);
	ZELO_API(r, zeloapi_uninit);
	session s(r, 4);
	for (int round = 0; round < 2; round++) {
		ASSERT_EQ(1, zelocap_start(s.h, ZELOCAP_START_SEQUENCE)) << round;
		int ready = 0;
		for (int i = 0; i < 50 && ready < 5; i++) {
			if (r.wait_for(s.hwait, ZELOWAIT_CAPEVENT_FRAMEREADY) & ZELOWAIT_CAPEVENT_FRAMEREADY)
				ready++;
		}
		EXPECT_EQ(5, ready) << round;
		EXPECT_EQ(1, zelocap_stop(s.h)) << round;
		int32_t status = 0;
		EXPECT_EQ(1, zelocap_status(s.h, &status));
		EXPECT_EQ(ZELOCAP_STATUS_READY, status);
		EXPECT_FALSE(cam.streaming());
		// The newest frame is one whole image of the camera.
		ZELOBUF_FRAME frame;
		ASSERT_EQ(1, r.lock_frame(s.h, -1, frame));
		int64_t image = -1;
		for (int64_t k = 0; k <= cam.frames_sent() && image < 0; k++)
			image = s.wrong_pixels(frame, k) == 0 ? k : -1;
		EXPECT_GE(image, 0) << round;
		if (round == 0) {
			EXPECT_EQ(frame.framestamp, image);
		}
	}
	s.close();
	EXPECT_EQ(1, zeloapi_uninit());
}

TEST_F(UsbRoad, UninitWithTheDeviceOpenAndCapturing)
{
	u3vcam cam(camera_spec("E2E3"));
	cam.plug();
	road r;
	ASSERT_EQ(1, r.init_count());
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zeloapi_uninit);
	session s(r, 3);
	ASSERT_EQ(1, zelocap_start(s.h, ZELOCAP_START_SEQUENCE));
	EXPECT_GT(r.wait_for(s.hwait, ZELOWAIT_CAPEVENT_FRAMEREADY), 0);
	EXPECT_EQ(1, zeloapi_uninit());
	EXPECT_FALSE(cam.streaming());
	for (int i = 0; i < 10000 && cam.open_clients() > 0; i++)
		usleep(1000);
	EXPECT_EQ(0, cam.open_clients());
}

TEST_F(UsbRoad, NoCameraNoDevice)
{
	road r;
	ZELO_API(r, zeloapi_uninit);
	EXPECT_GE(0, r.init_count());
	zeloapi_uninit();
}

} // namespace
