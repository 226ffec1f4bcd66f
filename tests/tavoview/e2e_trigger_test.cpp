// TAVO trigger settings end to end through the public header: the front
// library, the camera module and libgrabsim.so with a simulated TAVO camera
// on its serial line. The camera's texts land in a transcript file and the
// grabber's trigger calls in a log of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tavorig.h"


TEST(TavoTriggerEndToEnd, ExternalSourceSendsItsLettersInOrder)
{
	// The K30910-22C of firmware 2.99 holds the internal combination (AMD
	// N). EXTERNAL with LEVEL is its external-level slot: EMD before AMD;
	// the connector (ESC B), the count (ATN 1) and the delay (ATD 0)
	// already hold what the combination asks.
	tavotest::rig r("K30910-22C", "grabspec.0 2097152\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	HZELO h = r.init_and_open();
	ASSERT_NE(nullptr, h);
	auto setvalue = r.fn<decltype(&zeloprop_setvalue)>("zeloprop_setvalue");
	auto getvalue = r.fn<decltype(&zeloprop_getvalue)>("zeloprop_getvalue");
	double source = 0;
	ASSERT_EQ(1, getvalue(h, ZELO_IDPROP_TRIGGERSOURCE, &source));
	EXPECT_EQ(1, source);
	// LEVEL first: under the internal source nothing changes on the camera.
	size_t before = r.texts().size();
	ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_TRIGGERACTIVE, 2));
	EXPECT_EQ(before, r.texts().size());
	before = r.texts().size();
	ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_TRIGGERSOURCE, 2));
	const std::vector<std::string> sent = r.texts(before);
	EXPECT_EQ(sent, std::vector<std::string>({ "EMD L", "AMD E" }));
	ASSERT_EQ(1, getvalue(h, ZELO_IDPROP_TRIGGERSOURCE, &source));
	EXPECT_EQ(2, source);
	r.close_and_uninit(h);
}

TEST(TavoTriggerEndToEnd, SoftwareSourceFiresThroughTheGrabber)
{
	// A K4199-95-12NR at 9600 baud: SOFTWARE is the software-edge slot
	// behind its software connector (ESC I), and a fire the application
	// asks for reaches the grabber.
	tavotest::rig r("K4199-95-12NR", "grabspec.0 3\nframe.width 1280\nframe.height 1024\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	HZELO h = r.init_and_open();
	ASSERT_NE(nullptr, h);
	auto setvalue = r.fn<decltype(&zeloprop_setvalue)>("zeloprop_setvalue");
	auto fire = r.fn<decltype(&zelocap_firetrigger)>("zelocap_firetrigger");
	const size_t before = r.texts().size();
	ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_TRIGGERSOURCE, 3));
	const std::vector<std::string> sent = r.texts(before);
	EXPECT_EQ(sent, std::vector<std::string>({ "ESC I", "AMD E" }));
	const std::vector<std::string> earlier = zelotest::fileLines(r.triggerlog);
	const size_t fired = std::count(earlier.begin(), earlier.end(), std::string("firetrigger 0x0"));
	// A fire counts while the camera captures.
	auto alloc = r.fn<decltype(&zelobuf_alloc)>("zelobuf_alloc");
	auto release = r.fn<decltype(&zelobuf_release)>("zelobuf_release");
	auto start = r.fn<decltype(&zelocap_start)>("zelocap_start");
	auto stop = r.fn<decltype(&zelocap_stop)>("zelocap_stop");
	ASSERT_EQ(1, alloc(h, 2));
	ASSERT_EQ(1, start(h, ZELOCAP_START_SEQUENCE));
	EXPECT_EQ(1, fire(h, 0));
	EXPECT_EQ(1, stop(h));
	EXPECT_EQ(1, release(h, 0));
	const std::vector<std::string> log = zelotest::fileLines(r.triggerlog);
	EXPECT_EQ(fired + 1, (size_t)std::count(log.begin(), log.end(), std::string("firetrigger 0x0")))
		<< ::testing::PrintToString(log);
	r.close_and_uninit(h);
}

TEST(TavoSensorModeEndToEnd, SplitViewSendsItsLettersAndBothViewOffsets)
{
	// The K30910-22C of firmware 2.78 holds AREA under the internal
	// trigger. SPLIT VIEW is AMD 'W' with the internal split-view trigger
	// (WMD 'I', already held), then the two views' windows: SDV with view
	// 1's and view 2's offsets (both at the top) and their common height.
	tavotest::rig r("K30910-22C-278", "grabspec.0 2097152\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	HZELO h = r.init_and_open();
	ASSERT_NE(nullptr, h);
	auto setvalue = r.fn<decltype(&zeloprop_setvalue)>("zeloprop_setvalue");
	auto getvalue = r.fn<decltype(&zeloprop_getvalue)>("zeloprop_getvalue");
	double mode = 0;
	ASSERT_EQ(1, getvalue(h, ZELO_IDPROP_SENSORMODE, &mode));
	EXPECT_EQ(1, mode);
	const size_t before = r.texts().size();
	ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_SENSORMODE, 14));
	const std::vector<std::string> sent = r.texts(before);
	ASSERT_FALSE(sent.empty());
	EXPECT_EQ(sent.front(), "AMD W") << ::testing::PrintToString(sent);
	std::vector<std::string> sdv;
	for (const std::string &s : sent)
		if (s.rfind("SDV ", 0) == 0)
			sdv.push_back(s);
	ASSERT_EQ(1u, sdv.size()) << ::testing::PrintToString(sent);
	EXPECT_EQ(2, (int)std::count(sdv[0].begin(), sdv[0].end(), ',')) << sdv[0];
	EXPECT_EQ(0u, sdv[0].find("SDV 0,0,")) << sdv[0];
	ASSERT_EQ(1, getvalue(h, ZELO_IDPROP_SENSORMODE, &mode));
	EXPECT_EQ(14, mode);
	r.close_and_uninit(h);
}
