// The GenICam view along the camera module's own road: the module's grabber
// loader loads libgrabsim.so configured as a GenICam camera (its grabber
// installs the simulated camera as its feature node), the view is made on
// that grabber's bridge and wrapped in a device object, and device messages
// drive it: open, a sweep over every property, buffers, a capture of frames
// with host stamps, and a dark calibration whose end releases the wait.
// Every feature request goes view -> bridge -> grabproc -> grabimpl -> node.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>

#include "DLLgrab.h"
#include "apitree.h"
#include "grabbase3.h"
#include "viewgenicam.h"
#include "zeloapi4.h"
#include "zeloproxy.h"
#include "zeloview.h"

namespace {

int32_t send(zelobase &dev, int id, int param = 0, void *data = nullptr, int bytes = 0, intptr_t extra = 0)
{
	ZELOMSG m = { id, param, data, bytes, extra };
	return dev.dispatch(&m);
}

// libgrabsim.so through the module's loader, one grabber, its bridge.
class chain
{
public:
	explicit chain(const std::string &keys = "",
		       const std::string &camera = std::string(GENICAMSIM_CAMERAS) + "/k40032-040e12.gic")
	{
		conf = tree.writeEtc("modules/grabsim.conf",
				     "path libgrabsim.so\ngrabspec.0 16777216\nframe.period 5\nframe.blocking 2\ngenicam.camera " +
					     camera + "\n" + keys);
		loader.reset(new dllgrab(GRABSIM_LIBRARY));
		if (!loader->load("grabproc"))
			return;
		dllgrab_loadoption option;
		memset(&option, 0, sizeof(option));
		option.by_initialize = 1;
		int32_t err = 0;
		if (!loader->initialize(err, conf.c_str(), option, nullptr) || loader->getgrabbercount() < 1)
			return;
		loader->getgrabberhandle(0, grabber);
	}
	~chain()
	{
		device.reset();
		delete grabber;
		if (loader)
			loader->unload(0);
	}
	chain(const chain &) = delete;
	chain &operator=(const chain &) = delete;

	zelotest::ApiTree tree{ "gicchain" };
	std::string conf;
	std::unique_ptr<dllgrab> loader;
	grabbase3 *grabber = nullptr;
	std::unique_ptr<zeloview> device;
	zeloproxy proxy;

	// The view on the bridge, in a device object, opened.
	bool open()
	{
		viewgenicam *view = new_viewgenicam(conf.c_str(), grabber);
		if (view == nullptr)
			return false;
		view->m_apiversion = 4000;
		device.reset(new zeloview(view));
		return send(*device, ZELOMSG_ID_ZELODEV_OPEN) == 1;
	}
	double get(int id)
	{
		double v = 0;
		const int r = send(*device, ZELOMSG_ID_ZELOPROP_GETVALUE, id, &v, sizeof(v));
		return r >= 0 ? v : (double)r;
	}
	int set(int id, double v) { return send(*device, ZELOMSG_ID_ZELOPROP_SETVALUE, id, &v, sizeof(v)); }
	HZELOWAIT wait_open()
	{
		ZELOWAIT_OPEN open;
		memset(&open, 0, sizeof(open));
		open.size = sizeof(open);
		return send(*device, ZELOMSG_ID_ZELOWAIT_OPEN, 0, &open, sizeof(open)) == 1 ? open.hwait : nullptr;
	}
	int wait(HZELOWAIT hwait, int mask, int timeout = 5000)
	{
		ZELOWAIT_START start = { (int32_t)sizeof(ZELOWAIT_START), 0, mask, timeout };
		ZELOMSG m = { ZELOMSG_ID_ZELOWAIT_START, 0, &start, (int32_t)sizeof(start), (intptr_t)hwait };
		const int r = proxy.dispatch(&m);
		return r == 1 ? start.eventhappened : r;
	}
	void wait_close(HZELOWAIT hwait)
	{
		ZELOMSG m = { ZELOMSG_ID_ZELOWAIT_CLOSE, 0, nullptr, 0, (intptr_t)hwait };
		proxy.dispatch(&m);
	}
};

} // namespace

TEST(GenicamChain, OpenAndEveryPropertyThroughTheGrabberModule)
{
	chain c;
	ASSERT_NE(c.grabber, nullptr);
	ASSERT_TRUE(c.open());
	char text[64] = {};
	ZELODEV_STRING model = { (int32_t)sizeof(ZELODEV_STRING), ZELO_IDSTR_MODEL, text, (int32_t)sizeof(text) };
	EXPECT_EQ(send(*c.device, ZELOMSG_ID_ZELODEV_GETSTRING, 0, &model, sizeof(model)), 1);
	EXPECT_STREQ(text, "K40032-040E12");

	// Every property the device enumerates answers its attribute and
	// value.
	int32_t id = 0, count = 0;
	while (send(*c.device, ZELOMSG_ID_ZELOPROP_GETNEXTID, id, &id, sizeof(id), 0) == 1 && count < 1000) {
		count++;
		ZELOPROP_ATTR attr;
		memset(&attr, 0, sizeof(attr));
		attr.size = sizeof(attr);
		attr.iProp = id;
		EXPECT_GE(send(*c.device, ZELOMSG_ID_ZELOPROP_GETATTR, 0, &attr, sizeof(attr)), 0) << std::hex << id;
		double v = 0;
		const int r = send(*c.device, ZELOMSG_ID_ZELOPROP_GETVALUE, id, &v, sizeof(v));
		EXPECT_TRUE(r >= 0 || !(attr.attribute & ZELOPROP_ATTR_READABLE)) << std::hex << id << " " << r;
	}
	EXPECT_GT(count, 40);

	EXPECT_EQ(c.get(ZELO_IDPROP_SENSORMODE), 3);
	EXPECT_EQ(c.get(ZELO_IDPROP_IMAGEWIDTH), 4096);
	EXPECT_EQ(c.get(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT), 128);
	EXPECT_NEAR(c.get(ZELO_IDPROP_EXPOSURETIME), 100e-6, 1e-9);
	// Writes reach the camera and read back.
	EXPECT_EQ(c.set(ZELO_IDPROP_EXPOSURETIME, 0.002), 1);
	EXPECT_NEAR(c.get(ZELO_IDPROP_EXPOSURETIME), 0.002, 1e-9);
	EXPECT_EQ(c.set(ZELO_IDPROP_CONTRASTGAIN, 3), 1);
	EXPECT_EQ(c.get(ZELO_IDPROP_CONTRASTGAIN), 3);
	EXPECT_EQ(c.set(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 16), 1);
	EXPECT_EQ(c.get(ZELO_IDPROP_IMAGEHEIGHT), 16);
	EXPECT_EQ(c.get(ZELO_IDPROP_IMAGEFRAMEBYTES), 4096 * 2 * 16);
	EXPECT_EQ(c.set(ZELO_IDPROP_TRIGGERSOURCE, 2), 1);
	EXPECT_EQ(c.get(ZELO_IDPROP_TRIGGERSOURCE), 2);
	EXPECT_EQ(c.set(ZELO_IDPROP_TRIGGERSOURCE, 1), 1);
	EXPECT_EQ(send(*c.device, ZELOMSG_ID_ZELODEV_CLOSE), 1);
}

// The calibration settings a camera holds are what the view shows right
// after open, each its own value (a getter of one must not leave its value
// to the next). The shipped camera, and one whose values all differ,
// including a subtraction offset above 0.
TEST(GenicamChain, OpenShowsTheCamerasCalibrationSettings)
{
	struct camera_values {
		int offset, darksamples, target, shsamples;
	};
	const camera_values cases[] = { { 0, 16, 2000, 16 }, { 7, 64, 1234, 4 } };
	for (const camera_values &v : cases) {
		SCOPED_TRACE("offset " + std::to_string(v.offset) + ", dark samples " + std::to_string(v.darksamples) +
			     ", target " + std::to_string(v.target) + ", shading samples " + std::to_string(v.shsamples));
		zelotest::ApiTree files{ "giccalib" };
		std::string text = zelotest::readFile(std::string(GENICAMSIM_CAMERAS) + "/k40032-040e12.gic");
		auto replace = [&](const std::string &from, const std::string &to) {
			const size_t at = text.find(from);
			ASSERT_NE(at, std::string::npos) << from;
			text.replace(at, from.size(), to);
		};
		replace("BackgroundSubtractionOffset value=0 ",
			"BackgroundSubtractionOffset value=" + std::to_string(v.offset) + " ");
		replace("BackgroundDataSamplingCount value=16 ",
			"BackgroundDataSamplingCount value=" + std::to_string(v.darksamples) + " ");
		replace("ShadingDataTargetValue value=2000 ", "ShadingDataTargetValue value=" + std::to_string(v.target) + " ");
		replace("ShadingDataSamplingCount value=16 ",
			"ShadingDataSamplingCount value=" + std::to_string(v.shsamples) + " ");
		chain c("", files.writeEtc("camera.gic", text));
		ASSERT_NE(c.grabber, nullptr);
		ASSERT_TRUE(c.open());
		EXPECT_EQ(c.get(ZELO_IDPROP_SUBTRACTOFFSET), v.offset);
		EXPECT_EQ(c.get(ZELO_IDPROP_DARKCALIBSAMPLES), v.darksamples);
		EXPECT_EQ(c.get(ZELO_IDPROP_SHADINGCALIBTARGET), v.target);
		EXPECT_EQ(c.get(ZELO_IDPROP_SHADINGCALIBSAMPLES), v.shsamples);
		EXPECT_EQ(send(*c.device, ZELOMSG_ID_ZELODEV_CLOSE), 1);
	}
}

TEST(GenicamChain, FramesWithHostStamps)
{
	chain c;
	ASSERT_NE(c.grabber, nullptr);
	ASSERT_TRUE(c.open());
	ASSERT_EQ(c.set(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 16), 1);
	const int frames = 6;
	ASSERT_EQ(send(*c.device, ZELOMSG_ID_ZELOBUF_ALLOC, frames), 1);
	HZELOWAIT hwait = c.wait_open();
	ASSERT_NE(hwait, nullptr);
	ASSERT_EQ(send(*c.device, ZELOMSG_ID_ZELOCAP_START, ZELOCAP_START_SNAP), 1);
	EXPECT_EQ(c.wait(hwait, ZELOWAIT_CAPEVENT_STOPPED) & ZELOWAIT_CAPEVENT_STOPPED, ZELOWAIT_CAPEVENT_STOPPED);
	double last = 0;
	for (int i = 0; i < frames; i++) {
		ZELOBUF_FRAME rec;
		memset(&rec, 0, sizeof(rec));
		rec.size = sizeof(rec);
		rec.iFrame = i;
		ASSERT_EQ(send(*c.device, ZELOMSG_ID_ZELOBUF_LOCKFRAME, 0, &rec, sizeof(rec)), 1) << i;
		EXPECT_NE(rec.buf, nullptr);
		EXPECT_EQ(rec.width, 4096);
		EXPECT_EQ(rec.height, 16);
		EXPECT_EQ(rec.rowbytes, 8192);
		const double t = rec.timestamp.sec + rec.timestamp.microsec / 1e6;
		EXPECT_GT(t, 0) << i;
		EXPECT_GE(t, last) << i;
		last = t;
		EXPECT_EQ(rec.framestamp, i);
	}
	EXPECT_EQ(send(*c.device, ZELOMSG_ID_ZELOCAP_STOP), 1);
	c.wait_close(hwait);
	EXPECT_EQ(send(*c.device, ZELOMSG_ID_ZELOBUF_RELEASE, 0), 1);
	EXPECT_EQ(send(*c.device, ZELOMSG_ID_ZELODEV_CLOSE), 1);
}

TEST(GenicamChain, CalibrationCaptureEndsTheWait)
{
	chain c;
	ASSERT_NE(c.grabber, nullptr);
	ASSERT_TRUE(c.open());
	ASSERT_EQ(c.set(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 16), 1);
	ASSERT_EQ(send(*c.device, ZELOMSG_ID_ZELOBUF_ALLOC, 3), 1);
	HZELOWAIT hwait = c.wait_open();
	ASSERT_NE(hwait, nullptr);
	ASSERT_EQ(c.set(ZELO_IDPROP_CAPTUREMODE, 2), 1);
	ASSERT_EQ(send(*c.device, ZELOMSG_ID_ZELOCAP_START, ZELOCAP_START_SEQUENCE), 1);
	EXPECT_EQ(c.wait(hwait, ZELOWAIT_CAPEVENT_STOPPED), ZELOWAIT_CAPEVENT_STOPPED);
	EXPECT_EQ(send(*c.device, ZELOMSG_ID_ZELOCAP_STOP), 1);
	// The camera now holds background data: subtraction can be switched on.
	ZELOPROP_ATTR attr;
	memset(&attr, 0, sizeof(attr));
	attr.size = sizeof(attr);
	attr.iProp = ZELO_IDPROP_SUBTRACT;
	ASSERT_GE(send(*c.device, ZELOMSG_ID_ZELOPROP_GETATTR, 0, &attr, sizeof(attr)), 0);
	EXPECT_TRUE(attr.attribute & ZELOPROP_ATTR_WRITABLE);
	ASSERT_EQ(c.set(ZELO_IDPROP_CAPTUREMODE, 1), 1);
	EXPECT_EQ(c.set(ZELO_IDPROP_SUBTRACT, 2), 1);
	c.wait_close(hwait);
	EXPECT_EQ(send(*c.device, ZELOMSG_ID_ZELOBUF_RELEASE, 0), 1);
	EXPECT_EQ(send(*c.device, ZELOMSG_ID_ZELODEV_CLOSE), 1);
}
