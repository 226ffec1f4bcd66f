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

TEST(TavoReadoutEndToEnd, AnOverclockedSquareSensorsFullAreaIsItsWindowsDefault)
{
	// The K4199-98-26KW2-07U796 reads out up to 2048 x 2048 pixels of a
	// sensor whose image is the 1024 x 1024 default of its window (its
	// setup marks the sensor overclocked): the window's sizes offer up
	// to 2048, their defaults are 1024, and the old interface's sub-array
	// block, with the sub-array off, names the 1024 x 1024 image.
	tavotest::openrig r("K4199-98-24KA", "grabspec.0 2\nframe.width 2048\nframe.height 2048\n"
					     "tavo.line.0 model%20K4199-98-26KW2-07U796\n");
	HZELO h = r.h;
	ASSERT_NE(nullptr, h) << r.failure;
	ZELO_API(r, zeloprop_getattr);
	ZELO_API(r, zelo_extended);
	auto attr = [&](int32_t id) {
		ZELOPROP_ATTR a;
		memset(&a, 0, sizeof(a));
		a.size = sizeof(a);
		a.iProp = id;
		EXPECT_GT(zeloprop_getattr(h, &a), 0) << std::hex << id;
		return a;
	};
	for (int32_t id : { ZELO_IDPROP_SUBARRAYHSIZE, ZELO_IDPROP_SUBARRAYVSIZE }) {
		SCOPED_TRACE(id);
		const ZELOPROP_ATTR a = attr(id);
		EXPECT_EQ(2048, a.valuemax);
		EXPECT_EQ(1024, a.valuedefault);
	}
	// Its window is on from the start; the block reads the full area
	// with the sub-array off.
	ZELO_API(r, zeloprop_setvalue);
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYMODE, 1));
	// The block: size, id, input and output selections, then position
	// and size in binned pixels.
	int32_t block[8] = { 32, (int32_t)0xC00001E2, 0xF, 0, -1, -1, -1, -1 };
	ASSERT_NE(0, zelo_extended(h, 0x202, block, sizeof(block)));
	EXPECT_EQ(0xF, block[3]);
	EXPECT_EQ((std::vector<int32_t>{ 0, 0, 1024, 1024 }), std::vector<int32_t>(block + 4, block + 8));
}
