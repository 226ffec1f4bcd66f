// The GenICam view from the public interface to the simulated camera: the
// front library, the test build of the camera module (whose factory makes
// the GenICam view for a grabber with the model text "GENICAM") and
// libgrabsim.so with a GenICam camera behind an interface engine, in a
// temporary installation tree. Open, identification, properties, frames
// against the simulator's pattern with host stamps, and a dark calibration
// whose end releases the wait.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <string>

#include "grabsim_pattern.h"
#include "testviewfront.h"
#include "zeloapi4.h"

namespace {

class front : public zelotest::TestViewFront
{
public:
	front()
	    : TestViewFront("e2egic", "camera.model GENICAM\ngrabspec.0 16777216\nframe.period 5\nframe.blocking 2\n"
				      "genicam.camera " + std::string(GENICAMSIM_CAMERAS) + "/k40032-040e12.gic\n")
	{
	}
};

} // namespace

TEST(GenicamFront, CameraPropertiesFramesAndCalibration)
{
	front f;
	ASSERT_NE(f.lib, nullptr) << dlerror();
	ZELO_API(f, zeloapi_init);
	ZELO_API(f, zeloapi_uninit);
	ZELO_API(f, zelodev_open);
	ZELO_API(f, zelodev_close);
	ZELO_API(f, zelodev_getstring);
	ZELO_API(f, zeloprop_getvalue);
	ZELO_API(f, zeloprop_setvalue);
	ZELO_API(f, zelobuf_alloc);
	ZELO_API(f, zelobuf_release);
	ZELO_API(f, zelowait_close);
	ZELO_API(f, zelocap_start);
	ZELO_API(f, zelocap_stop);

	ZELOAPI_INIT init;
	memset(&init, 0, sizeof(init));
	init.size = sizeof(init);
	ASSERT_EQ(zeloapi_init(&init), 1);
	ASSERT_EQ(init.iDeviceCount, 1);
	ZELODEV_OPEN open;
	memset(&open, 0, sizeof(open));
	open.size = sizeof(open);
	ASSERT_EQ(zelodev_open(&open), 1);
	HZELO h = open.hzelo;

	char text[64] = {};
	ZELODEV_STRING model = { (int32_t)sizeof(ZELODEV_STRING), ZELO_IDSTR_MODEL, text, (int32_t)sizeof(text) };
	ASSERT_EQ(zelodev_getstring(h, &model), 1);
	EXPECT_STREQ(text, "K40032-040E12");
	ZELODEV_STRING version = { (int32_t)sizeof(ZELODEV_STRING), ZELO_IDSTR_CAMERAVERSION, text,
				   (int32_t)sizeof(text) };
	ASSERT_EQ(zelodev_getstring(h, &version), 1);
	EXPECT_STREQ(text, "2.10");

	double v = 0;
	EXPECT_EQ(zeloprop_getvalue(h, ZELO_IDPROP_SENSORMODE, &v), 1);
	EXPECT_EQ(v, 3);
	EXPECT_EQ(zeloprop_setvalue(h, ZELO_IDPROP_EXPOSURETIME, 0.0005), 1);
	EXPECT_EQ(zeloprop_getvalue(h, ZELO_IDPROP_EXPOSURETIME, &v), 1);
	EXPECT_NEAR(v, 0.0005, 1e-9);
	const int width = 4096, height = 8, rowbytes = width * 2;
	ASSERT_EQ(zeloprop_setvalue(h, ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, height), 1);
	EXPECT_EQ(zeloprop_getvalue(h, ZELO_IDPROP_IMAGEFRAMEBYTES, &v), 1);
	EXPECT_EQ(v, rowbytes * height);

	const int frames = 4;
	ASSERT_EQ(zelobuf_alloc(h, frames), 1);
	const HZELOWAIT hwait = f.open_wait(h);
	ASSERT_NE(hwait, nullptr);
	auto wait = [&](int mask) { return f.wait_for(hwait, mask, 5000); };

	ASSERT_EQ(zelocap_start(h, ZELOCAP_START_SNAP), 1);
	EXPECT_EQ(wait(ZELOWAIT_CAPEVENT_STOPPED), ZELOWAIT_CAPEVENT_STOPPED);
	uint32_t lastsec = 0;
	for (int i = 0; i < frames; i++) {
		ZELOBUF_FRAME frame;
		ASSERT_EQ(f.lock_frame(h, i, frame), 1) << i;
		EXPECT_EQ(frame.width, width);
		EXPECT_EQ(frame.height, height);
		EXPECT_EQ(frame.rowbytes, rowbytes);
		EXPECT_EQ(frame.framestamp, i);
		EXPECT_GE(frame.timestamp.sec, lastsec);
		EXPECT_NE(frame.timestamp.sec, 0u);
		lastsec = frame.timestamp.sec;
		const uint8_t *p = static_cast<const uint8_t *>(frame.buf);
		int wrong = 0;
		for (int b = 0; b < rowbytes * height; b++)
			wrong += p[b] != grabsim_pattern(i, b);
		EXPECT_EQ(wrong, 0) << "frame " << i;
	}
	EXPECT_EQ(zelocap_stop(h), 1);

	// A dark calibration on the camera ends the wait by itself.
	ASSERT_EQ(zeloprop_setvalue(h, ZELO_IDPROP_CAPTUREMODE, 2), 1);
	ASSERT_EQ(zelocap_start(h, ZELOCAP_START_SEQUENCE), 1);
	EXPECT_EQ(wait(ZELOWAIT_CAPEVENT_STOPPED), ZELOWAIT_CAPEVENT_STOPPED);
	EXPECT_EQ(zelocap_stop(h), 1);
	ASSERT_EQ(zeloprop_setvalue(h, ZELO_IDPROP_CAPTUREMODE, 1), 1);
	EXPECT_EQ(zeloprop_setvalue(h, ZELO_IDPROP_SUBTRACT, 2), 1);

	EXPECT_EQ(zelowait_close(hwait), 1);
	EXPECT_EQ(zelobuf_release(h, 0), 1);
	EXPECT_EQ(zelodev_close(h), 1);
	EXPECT_EQ(zeloapi_uninit(), 1);
}
