// TAVO trigger settings end to end through the public header: the front
// library, the camera module and libgrabsim.so with a simulated TAVO camera
// on its serial line. The camera's texts land in a transcript file and the
// grabber's trigger calls in a log of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tavorig.h"
#include "zeloapi3.h"


TEST(TavoTriggerEndToEnd, ExternalSourceSendsItsLettersInOrder)
{
	// The K30910-22C of firmware 2.99 holds the internal combination (AMD
	// N). EXTERNAL with LEVEL is its external-level slot: EMD before AMD;
	// the connector (ESC B), the count (ATN 1) and the delay (ATD 0)
	// already hold what the combination asks.
	tavotest::openrig r("K30910-22C", "grabspec.0 2097152\n");
	HZELO h = r.h;
	ASSERT_NE(nullptr, h) << r.failure;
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
}

TEST(TavoTriggerEndToEnd, SoftwareSourceFiresThroughTheGrabber)
{
	// A K4199-95-12NR at 9600 baud: SOFTWARE is the software-edge slot
	// behind its software connector (ESC I), and a fire the application
	// asks for reaches the grabber.
	tavotest::openrig r("K4199-95-12NR", "grabspec.0 3\nframe.width 1280\nframe.height 1024\n");
	HZELO h = r.h;
	ASSERT_NE(nullptr, h) << r.failure;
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
}

TEST(TavoTriggerEndToEnd, ANegativeOnlyGrabberKeepsThePolarityOfTheInternalTrigger)
{
	// A grabber whose trigger input takes negative polarity only (bit
	// 0x02000000 of its GRABSPEC record's fourth word): under the internal
	// trigger a K4199-95-12NR keeps a TRIGGER POLARITY written for later
	// and sends nothing; with any other grabber the camera takes it at
	// once.
	struct row {
		const char *what, *keys;
		std::vector<std::string> texts;
	} rows[] = {
		{ "negative only", "grabspec.3 33554432\n", {} },
		{ "both polarities", "", { "ATP P" } },
	};
	for (const row &c : rows) {
		SCOPED_TRACE(c.what);
		tavotest::openrig r("K4199-95-12NR",
				    std::string("grabspec.0 3\nframe.width 1280\nframe.height 1024\n") + c.keys);
		HZELO h = r.h;
		ASSERT_NE(nullptr, h) << r.failure;
		auto setvalue = r.fn<decltype(&zeloprop_setvalue)>("zeloprop_setvalue");
		auto getvalue = r.fn<decltype(&zeloprop_getvalue)>("zeloprop_getvalue");
		ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_TRIGGERSOURCE, 1));
		const size_t before = r.texts().size();
		ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_TRIGGERPOLARITY, 2));
		EXPECT_EQ(r.texts(before), c.texts);
		double value = 0;
		ASSERT_EQ(1, getvalue(h, ZELO_IDPROP_TRIGGERPOLARITY, &value));
		EXPECT_EQ(2, value);
	}
}

TEST(TavoSensorModeEndToEnd, SplitViewSendsItsLettersAndBothViewOffsets)
{
	// The K30910-22C of firmware 2.78 holds AREA under the internal
	// trigger. SPLIT VIEW is AMD 'W' with the internal split-view trigger
	// (WMD 'I', already held), then the two views' windows: SDV with view
	// 1's and view 2's offsets (both at the top) and their common height.
	tavotest::openrig r("K30910-22C-278", "grabspec.0 2097152\n");
	HZELO h = r.h;
	ASSERT_NE(nullptr, h) << r.failure;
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
}

namespace {

enum : int32_t {
	OUTPUTTRIGGERKIND = 0x1C0160,	// channel c at + 0x100 x c
	NEAREST = (int32_t)0x80000000,
};

// Every text, for a failure's message.
std::string joined(const std::vector<std::string> &texts)
{
	std::string out;
	for (const std::string &text : texts)
		out += text + " | ";
	return out;
}

// The texts of `sent` that begin with `mnemonic` and a blank.
std::vector<std::string> texts_of(const std::vector<std::string> &sent, const std::string &mnemonic)
{
	std::vector<std::string> out;
	for (const std::string &text : sent)
		if (text.rfind(mnemonic + " ", 0) == 0)
			out.push_back(text);
	return out;
}

} // namespace

TEST(TavoTimingEndToEnd, MasterPulseOutputTriggersAndLightSheetOfTheK17816)
{
	// A K17816-20C of firmware 4.30: its pulse generator counts
	// microseconds, its three output connectors take per-channel texts, its
	// area mode is read as the light sheet (a camera setting) with the
	// light-sheet mode LSM and the pre-HSYNC pulses OPH, and its line
	// interval is made of 266 MHz clock counts.
	tavotest::openrig r("K17816-20C",
	      "grabspec.0 2097152\nframe.width 2048\nframe.height 2048\nuse.sensormode.area.as.progressive 1\n");
	HZELO h = r.h;
	ASSERT_NE(nullptr, h) << r.failure << joined(r.texts());
	auto setvalue = r.fn<decltype(&zeloprop_setvalue)>("zeloprop_setvalue");
	auto getvalue = r.fn<decltype(&zeloprop_getvalue)>("zeloprop_getvalue");

	size_t before = r.texts().size();
	ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_MASTERPULSEINTERVAL, 0.002));
	ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_MASTERPULSEMODE, 2));
	EXPECT_EQ(r.texts(before), std::vector<std::string>({ "PGI 2000", "PMD S" }));
	double v = 0;
	ASSERT_EQ(1, getvalue(h, ZELO_IDPROP_MASTERPULSEINTERVAL, &v));
	EXPECT_NEAR(0.002, v, 1e-12);

	// The second connector programmable: its own text on its own channel.
	before = r.texts().size();
	ASSERT_EQ(1, setvalue(h, OUTPUTTRIGGERKIND + 0x100, 3));
	EXPECT_EQ(r.texts(before), std::vector<std::string>({ "OSS P2/2" }));
	ASSERT_EQ(1, getvalue(h, OUTPUTTRIGGERKIND + 0x100, &v));
	EXPECT_EQ(3, v);

	// In the light sheet EXTERNAL is the light-sheet external edge, a trigger delay is counted in
	// pre-HSYNC pulses, and INTERNAL comes back to the internal light
	// sheet.
	before = r.texts().size();
	ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_TRIGGERSOURCE, 2));
	std::vector<std::string> sent = r.texts(before);
	ASSERT_GE(sent.size(), 2u) << joined(sent);
	EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 2), std::vector<std::string>({ "LSM E", "AMD L" }));
	before = r.texts().size();
	ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_TRIGGERDELAY, 0.001));
	EXPECT_EQ(1u, texts_of(r.texts(before), "OPH").size()) << joined(r.texts(before));
	before = r.texts().size();
	ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_TRIGGERSOURCE, 1));
	sent = r.texts(before);
	ASSERT_FALSE(sent.empty());
	EXPECT_EQ("LSM I", sent[0]) << joined(sent);

	// A line interval of 20 us is 5320 clock counts.
	before = r.texts().size();
	ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_INTERNALLINEINTERVAL, 20e-6));
	sent = r.texts(before);
	ASSERT_FALSE(sent.empty());
	EXPECT_EQ("HLN 5320", sent[0]);
	ASSERT_EQ(1, getvalue(h, ZELO_IDPROP_INTERNALLINEINTERVAL, &v));
	EXPECT_NEAR(5320 / 266e6, v, 1e-15);

	// Its exposure rolls over the rows.
	ASSERT_EQ(1, getvalue(h, ZELO_IDPROP_TIMINGEXPOSURE, &v));
	EXPECT_EQ(3, v);
}

TEST(TavoTimingEndToEnd, LightSheetFrameIntervalOfTheK30910_22C)
{
	// A K30910-22C of firmware 2.60 whose area mode is read as the light
	// sheet (a camera setting), in the light-sheet internal combination:
	// its frame interval is made of pre-HSYNC pulses (OPH), on a grid of
	// whole lines.
	tavotest::openrig r("K30910-22C-260",
	      "grabspec.0 2097152\nframe.width 2048\nframe.height 2048\nuse.sensormode.area.as.progressive 1\n");
	HZELO h = r.h;
	ASSERT_NE(nullptr, h) << r.failure;
	auto setvalue = r.fn<decltype(&zeloprop_setvalue)>("zeloprop_setvalue");
	auto getvalue = r.fn<decltype(&zeloprop_getvalue)>("zeloprop_getvalue");
	auto queryvalue = r.fn<decltype(&zeloprop_queryvalue)>("zeloprop_queryvalue");

	double shortest = 0;
	ASSERT_EQ(1, getvalue(h, ZELO_IDPROP_INTERNALFRAMEINTERVAL, &shortest));
	ASSERT_GT(shortest, 0);
	// Ten lines longer, asked a little above: the nearest grid point.
	double line = 0;
	ASSERT_EQ(1, getvalue(h, ZELO_IDPROP_INTERNALLINEINTERVAL, &line));
	ASSERT_GT(line, 0);
	double wanted = shortest + 10.2 * line;
	ASSERT_EQ(1, queryvalue(h, ZELO_IDPROP_INTERNALFRAMEINTERVAL, &wanted, NEAREST));
	EXPECT_NEAR(shortest + 10 * line, wanted, line * 1e-6);

	const size_t before = r.texts().size();
	ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_INTERNALFRAMEINTERVAL, wanted));
	const std::vector<std::string> oph = texts_of(r.texts(before), "OPH");
	ASSERT_EQ(1u, oph.size()) << ::testing::PrintToString(r.texts(before));
	double shown = 0;
	ASSERT_EQ(1, getvalue(h, ZELO_IDPROP_INTERNALFRAMEINTERVAL, &shown));
	EXPECT_NEAR(wanted, shown, line * 1e-6);
}

TEST(TavoTimingEndToEnd, GatingThroughTheOldInterface)
{
	// The K4199-98-22ER's ultra shutter through the old interface's gating
	// parameter block: delay and width in one write, the width giving way
	// first where their sum would pass the camera's limit, then read back.
	tavotest::openrig r("K4199-98-22ER", "grabspec.0 2106371\nframe.width 1344\nframe.height 1024\n");
	HZELO h = r.h;
	ASSERT_NE(nullptr, h) << r.failure;
	auto extended = r.fn<decltype(&zelo_extended)>("zelo_extended");

	struct gatingblock {
		int32_t size;
		uint32_t id;
		int32_t inputflag, outputflag;
		int32_t mode, pad;
		double interval, delay, width;
	};
	gatingblock set = { sizeof(gatingblock), 0xC00001E5u, 0xC, 0, 0, 0, 0, 1.14e-5 + 1000e-7, 800e-7 };
	const size_t before = r.texts().size();
	EXPECT_NE(0, extended(h, 0x201, &set, sizeof set));
	EXPECT_EQ(r.texts(before), std::vector<std::string>({ "USW 500", "USO 1000" }));
	EXPECT_EQ(0xC, set.outputflag);

	gatingblock get = { sizeof(gatingblock), 0xC00001E5u, 0xD, 0, 0, 0, 0, 0, 0 };
	EXPECT_NE(0, extended(h, 0x202, &get, sizeof get));
	EXPECT_EQ(0xD, get.outputflag);
	EXPECT_EQ(1, get.mode);	// EMD E: normal gating
	EXPECT_NEAR(1.14e-5 + 1000e-7, get.delay, 1e-12);
	EXPECT_NEAR(500e-7, get.width, 1e-12);
}
