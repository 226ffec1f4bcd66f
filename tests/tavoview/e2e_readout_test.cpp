// TAVO readout-area settings end to end through the public header: what a
// binning and a window write leave pending, and how the capture's
// preparation sends them before the frames come in the window's binned
// size.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <string>
#include <vector>

#include "tavorig.h"
#include "zeloapi3.h"

TEST(TavoReadoutEndToEnd, BinningAndWindowWaitForTheCaptureStart)
{
	// A K4199-95-12NR holding superpixel 2 outside its superpixel mode
	// (SMD N): BINNING 2 needs only SMD 'S', left for the capture;
	// its window is the grabber's cut, so nothing else goes out.
	tavotest::openrig r("K4199-95-12NR",
			    "grabspec.0 1\ngrabber0.frame.width 1280\ngrabber0.frame.height 1024\nframe.period 20\n");
	HZELO h = r.h;
	ASSERT_NE(nullptr, h) << r.failure;
	auto setvalue = r.fn<decltype(&zeloprop_setvalue)>("zeloprop_setvalue");
	auto getvalue = r.fn<decltype(&zeloprop_getvalue)>("zeloprop_getvalue");
	auto alloc = r.fn<decltype(&zelobuf_alloc)>("zelobuf_alloc");
	auto release = r.fn<decltype(&zelobuf_release)>("zelobuf_release");
	auto lockframe = r.fn<decltype(&zelobuf_lockframe)>("zelobuf_lockframe");
	auto start = r.fn<decltype(&zelocap_start)>("zelocap_start");
	auto stop = r.fn<decltype(&zelocap_stop)>("zelocap_stop");
	auto waitclose = r.fn<decltype(&zelowait_close)>("zelowait_close");
	auto value = [&](int32_t id) {
		double v = -1;
		return getvalue(h, id, &v) == 1 ? v : -1;
	};

	size_t before = r.texts().size();
	ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_BINNING, 2));
	ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_SUBARRAYMODE, 2));
	// The sizes first: the window stays within the sensor at every write.
	EXPECT_EQ(ZELOERR_INVALIDSUBARRAY, setvalue(h, ZELO_IDPROP_SUBARRAYHPOS, 128));
	ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_SUBARRAYHSIZE, 640));
	ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_SUBARRAYHPOS, 128));
	ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_SUBARRAYVSIZE, 512));
	ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_SUBARRAYVPOS, 64));
	EXPECT_TRUE(r.texts(before).empty());
	EXPECT_EQ(320, value(ZELO_IDPROP_IMAGEWIDTH));
	EXPECT_EQ(256, value(ZELO_IDPROP_IMAGEHEIGHT));

	// The capture's preparation flushes what waits, before the start.
	before = r.texts().size();
	ASSERT_EQ(1, alloc(h, 2));
	const HZELOWAIT hwait = r.open_wait(h);
	ASSERT_NE(nullptr, hwait);
	ASSERT_EQ(1, start(h, ZELOCAP_START_SEQUENCE));
	// Then the start re-arms the camera: its shutter (NMD S) sent again.
	EXPECT_EQ(r.texts(before), (std::vector<std::string>{ "SMD S", "SHT 1039" }));
	EXPECT_EQ(ZELOWAIT_CAPEVENT_FRAMEREADY, r.wait_for(hwait, ZELOWAIT_CAPEVENT_FRAMEREADY, 10000));
	EXPECT_EQ(1, stop(h));
	ZELOBUF_FRAME f;
	memset(&f, 0, sizeof(f));
	f.size = sizeof(f);
	f.iFrame = -1;
	ASSERT_EQ(1, lockframe(h, &f));
	EXPECT_EQ(320, f.width);
	EXPECT_EQ(256, f.height);
	EXPECT_EQ(1, waitclose(hwait));
	EXPECT_EQ(1, release(h, 0));
}

TEST(TavoReadoutEndToEnd, AnOldInterfaceBinningEndsTheSubArrayWhereTheModelAsks)
{
	// The K4199-95-12NR's binning through the old interface switches its
	// sub-array off (the model's setting); the K30910-22C keeps it.
	struct row {
		const char *model, *keys;
		double subarray;	// SUBARRAY MODE after the binning
	} rows[] = {
		{ "K4199-95-12NR", "grabspec.0 1\ngrabber0.frame.width 1280\ngrabber0.frame.height 1024\n", 1 },
		{ "K30910-22C", "grabspec.0 2097152\nframe.width 2048\nframe.height 2048\n", 2 },
	};
	for (const row &c : rows) {
		SCOPED_TRACE(c.model);
		tavotest::openrig r(c.model, c.keys);
		HZELO h = r.h;
		ASSERT_NE(nullptr, h) << r.failure;
		auto setvalue = r.fn<decltype(&zeloprop_setvalue)>("zeloprop_setvalue");
		auto getvalue = r.fn<decltype(&zeloprop_getvalue)>("zeloprop_getvalue");
		auto setbinning = r.fn<decltype(&zelo_setbinning)>("zelo_setbinning");
		auto value = [&](int32_t id) {
			double v = -1;
			return getvalue(h, id, &v) == 1 ? v : -1;
		};
		ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_SUBARRAYHSIZE, 1024));
		ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_SUBARRAYMODE, 2));
		EXPECT_NE(0, setbinning(h, 2));
		EXPECT_EQ(2, value(ZELO_IDPROP_BINNING));
		EXPECT_EQ(c.subarray, value(ZELO_IDPROP_SUBARRAYMODE));
	}
}
