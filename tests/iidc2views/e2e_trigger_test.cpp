// The IIDC2 trigger end to end through the public header: an installation
// with the front library, the camera module and libgrabsim.so presenting
// one K17816-20CU (the generic view), whose simulated camera delivers a
// frame only when its trigger setting lets it: one per software trigger it
// took, all after the software START of the emulated internal trigger, one
// per master pulse while pulse generation is on.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <string>
#include <vector>

#include "apifront.h"
#include "zeloapi4.h"

namespace {

// The K17816-20CU with sequential presets, master pulse and the pre-HSYNC
// numbers of the light-sheet modes.
void replace(std::string &text, const std::string &from, const std::string &to)
{
	const size_t at = text.find(from);
	EXPECT_NE(std::string::npos, at) << from;
	if (at != std::string::npos)
		text.replace(at, from.size(), to);
}

std::string camera_text(const std::string &extra, const std::string &formats)
{
	std::string text = zelotest::readFile(std::string(IIDC2SIM_CAMERAS) + "/k17816-20cu.cam");
	replace(text, "register TRIGGER SEQUENCE\nvalues 0 1 126 127", "register TRIGGER SEQUENCE\nvalues 0 1 124 126 127");
	replace(text, "register IMAGE FORMAT SELECTOR\nvalues 0\n", "register IMAGE FORMAT SELECTOR\nvalues " + formats + "\n");
	return text +
	       "\nregister SEQUENTIAL NUMBER OF PRESET\nrange 1 8\nvalue 3\n"
	       "register SEQUENTIAL START INDEX\nrange 0 7\n"
	       "register ARRAY OF EXPOSURE TIME\ncount 8\nscale 1 1000000\nrange 10 1000000\n"
	       "register MASTER PULSE CONTROL\nvalues 0 1\n"
	       "register MASTER PULSE MODE\nvalues 0 1 2\n"
	       "register MASTER PULSE INTERVAL\nscale 1 1000000\nrange 1000 1000000\nvalue 5000\n" +
	       extra;
}

class install : public zelotest::ApiFront
{
public:
	// `extra` further grabber settings, `cameraextra` further camera
	// registers, `formats` the IMAGE FORMAT SELECTOR values.
	explicit install(const std::string &extra = "", const std::string &cameraextra = "",
			 const std::string &formats = "0") : ApiFront("iidc2trig")
	{
		addFrontAndModule(ZELOAPI_LIB, ZELODIG_LIB);
		const std::string camera = tree.writeEtc("cameras/k17816.cam", camera_text(cameraextra, formats));
		log = tree.root() + "/k17816.log";
		addGrabber(GRABSIM_LIBRARY, "grabsim", "camera.type 18\n"
						      "frame.width 64\nframe.height 8\nframe.period 1\n"
						      "camera.model K17816-20CU\n"
						      "iidc2.camera " +
								      camera + "\niidc2.translog " + log + "\n" + extra);
		load();
	}

	// The lines of the camera's transfer log that contain `text`.
	std::vector<std::string> logged(const std::string &text)
	{
		std::vector<std::string> out;
		const std::string all = zelotest::readFile(log);
		size_t at = 0;
		while (at < all.size()) {
			size_t end = all.find('\n', at);
			if (end == std::string::npos)
				end = all.size();
			const std::string line = all.substr(at, end - at);
			if (line.find(text) != std::string::npos)
				out.push_back(line);
			at = end + 1;
		}
		return out;
	}

	std::string log;
};

// An opened camera with a buffer and a wait handle; closes all at the end.
class session
{
public:
	// `frames` 0: no buffer (the data stream properties stay writable).
	explicit session(install &r, int frames) : r(r), buffered(frames > 0)
	{
		ZELO_API(r, zeloapi_init);
		ZELO_API(r, zelodev_open);
		ZELO_API(r, zelobuf_alloc);
		ZELOAPI_INIT init;
		memset(&init, 0, sizeof(init));
		init.size = sizeof(init);
		EXPECT_EQ(1, zeloapi_init(&init));
		EXPECT_EQ(1, init.iDeviceCount);
		ZELODEV_OPEN open;
		memset(&open, 0, sizeof(open));
		open.size = sizeof(open);
		EXPECT_EQ(1, zelodev_open(&open));
		h = open.hzelo;
		if (buffered) {
			EXPECT_EQ(1, zelobuf_alloc(h, frames));
		}
		hwait = r.open_wait(h);
		EXPECT_NE(nullptr, hwait);
	}
	~session()
	{
		ZELO_API(r, zelowait_close);
		ZELO_API(r, zelobuf_release);
		ZELO_API(r, zelodev_close);
		ZELO_API(r, zeloapi_uninit);
		EXPECT_EQ(1, zelowait_close(hwait));
		if (buffered) {
			EXPECT_EQ(1, zelobuf_release(h, 0));
		}
		EXPECT_EQ(1, zelodev_close(h));
		EXPECT_EQ(1, zeloapi_uninit());
	}
	session(const session &) = delete;
	session &operator=(const session &) = delete;

	// Waits for the next frame: 1, or the error.
	int wait_frame()
	{
		ZELO_API(r, zelowait_start);
		ZELOWAIT_START start;
		memset(&start, 0, sizeof(start));
		start.size = sizeof(start);
		start.eventmask = ZELOWAIT_CAPEVENT_FRAMEREADY;
		start.timeout = 10000;
		return zelowait_start(hwait, &start);
	}

	int framecount()
	{
		ZELO_API(r, zelocap_transferinfo);
		ZELOCAP_TRANSFERINFO info;
		memset(&info, 0, sizeof(info));
		info.size = sizeof(info);
		return zelocap_transferinfo(h, &info) == 1 ? info.nFrameCount : -1;
	}

	install &r;
	const bool buffered;
	HZELO h = nullptr;
	HZELOWAIT hwait = nullptr;
};

TEST(Iidc2TriggerEndToEnd, OneFramePerSoftwareTrigger)
{
	install r;
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ZELO_API(r, zelocap_firetrigger);
	session s(r, 8);
	ASSERT_NE(nullptr, s.h);
	ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_TRIGGERSOURCE, 3));
	ASSERT_EQ(1, zelocap_start(s.h, ZELOCAP_START_SEQUENCE));
	// The camera waits: no trigger, no frame.
	EXPECT_EQ(0, s.framecount());
	const int n = 4;
	for (int i = 1; i <= n; i++) {
		ASSERT_EQ(1, zelocap_firetrigger(s.h, 0)) << i;
		ASSERT_EQ(1, s.wait_frame()) << i;
		EXPECT_EQ(i, s.framecount()) << "one frame for trigger " << i;
	}
	EXPECT_EQ(1, zelocap_stop(s.h));
	EXPECT_EQ((size_t)n, r.logged("w SOFTWARE TRIGGER+28 4 =0x8").size());
}

TEST(Iidc2TriggerEndToEnd, EmulatedInternalTriggerStartsEachCapture)
{
	install r("trigger.softwarestart 256\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	session s(r, 4);
	ASSERT_NE(nullptr, s.h);
	for (int capture = 1; capture <= 2; capture++) {
		ASSERT_EQ(1, zelocap_start(s.h, ZELOCAP_START_SEQUENCE));
		for (int i = 0; i < 3; i++)
			ASSERT_EQ(1, s.wait_frame()) << capture << "/" << i;
		EXPECT_EQ(1, zelocap_stop(s.h));
		EXPECT_EQ((size_t)capture, r.logged("w SOFTWARE TRIGGER+28 4 =0x8").size())
			<< "one software START per capture";
	}
	// Back in the waiting state after each capture: software START.
	const std::vector<std::string> sequence = r.logged("w TRIGGER SEQUENCE+28");
	ASSERT_FALSE(sequence.empty());
	EXPECT_NE(std::string::npos, sequence.back().find("=0x7E"));
}

TEST(Iidc2TriggerEndToEnd, MasterPulsePacesTheCapture)
{
	install r;
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	session s(r, 4);
	ASSERT_NE(nullptr, s.h);
	ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_TRIGGERSOURCE, 4));
	ASSERT_EQ(1, zelocap_start(s.h, ZELOCAP_START_SEQUENCE));
	for (int i = 0; i < 3; i++)
		ASSERT_EQ(1, s.wait_frame()) << i;
	EXPECT_EQ(1, zelocap_stop(s.h));
	const std::vector<std::string> control = r.logged("w MASTER PULSE CONTROL+28");
	ASSERT_EQ(2u, control.size());
	EXPECT_NE(std::string::npos, control[0].find("=0x1")) << "on at the start";
	EXPECT_NE(std::string::npos, control[1].find("=0x0")) << "off at idle";
}

TEST(Iidc2TriggerEndToEnd, SequentialRunOverPresets)
{
	install r;
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ZELO_API(r, zelocap_firetrigger);
	session s(r, 8);
	ASSERT_NE(nullptr, s.h);
	ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_SEQUENTIALTRIGGERSTARTINDEX, 1));
	ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_TRIGGERSOURCE, 3));
	ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_TRIGGERMODE, 9));
	// The start index went first, then the sequential code.
	const std::vector<std::string> index = r.logged("w SEQUENTIAL START INDEX+28");
	ASSERT_FALSE(index.empty());
	EXPECT_NE(std::string::npos, index.back().find("=0x1"));
	const std::vector<std::string> sequence = r.logged("w TRIGGER SEQUENCE+28");
	ASSERT_FALSE(sequence.empty());
	EXPECT_NE(std::string::npos, sequence.back().find("=0x7C"));
	ASSERT_EQ(1, zeloprop_setvalue(s.h, 0x902010, 0.002)) << "PRESET FEATURE EXPOSURE TIME[1]";
	double value = 0;
	ASSERT_EQ(1, zeloprop_getvalue(s.h, 0x902010, &value));
	// On the exposure property's own steps.
	EXPECT_NEAR(0.002, value, 1e-5);
	ASSERT_EQ(1, zelocap_start(s.h, ZELOCAP_START_SEQUENCE));
	for (int i = 1; i <= 3; i++) {
		ASSERT_EQ(1, zelocap_firetrigger(s.h, 0)) << i;
		ASSERT_EQ(1, s.wait_frame()) << i;
	}
	EXPECT_EQ(3, s.framecount());
	EXPECT_EQ(1, zelocap_stop(s.h));
}

TEST(Iidc2TriggerEndToEnd, ProgressiveFrameIntervalAsIdleLines)
{
	// Image formats area and progressive; the pre-HSYNC numbers and the
	// line number of the light-sheet modes.
	install r("",
		  "register OUTPUT PREHSYNC DELAY NUMBER\nrange 0 100000\n"
		  "register OUTPUT PREHSYNC PULSE NUMBER\nrange 0 100\n"
		  "register HORIZONTAL LINE NUMBER\nrange 100 5000\nvalue 977\n",
		  "0 16");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zeloprop_getattr);
	session s(r, 0);
	ASSERT_NE(nullptr, s.h);
	ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_SENSORMODE, 12));
	ZELOPROP_ATTR attr;
	memset(&attr, 0, sizeof(attr));
	attr.size = sizeof(attr);
	attr.iProp = ZELO_IDPROP_INTERNALFRAMEINTERVAL;
	ASSERT_GT(zeloprop_getattr(s.h, &attr), 0);
	ASSERT_TRUE(attr.attribute & ZELOPROP_ATTR_WRITABLE) << std::hex << attr.attribute;
	const double asked = attr.valuemin + (attr.valuemax - attr.valuemin) / 2;
	ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_INTERNALFRAMEINTERVAL, asked));
	const std::vector<std::string> delay = r.logged("w OUTPUT PREHSYNC DELAY NUMBER+28");
	ASSERT_FALSE(delay.empty());
	EXPECT_EQ(std::string::npos, delay.back().find("=0x0 ")) << delay.back();
	EXPECT_FALSE(r.logged("w OUTPUT PREHSYNC PULSE NUMBER+28").empty());
}

} // namespace
