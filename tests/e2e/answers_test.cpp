// Answers to calls that cannot do what they ask, through the public headers
// only: frames that are no frames, an old attach size that counts no whole
// frame pointers and a value text without room are refused; calls on an idle
// or closed device, and a grabber that reports a time-out, answer as the
// device's states say.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <string>
#include <vector>

#include "testviewfront.h"
#include "zeloapi3.h"
#include "zeloapi4.h"

namespace {

const int32_t INVALIDPARAM = (int32_t)0x80000808;
const int32_t INVALIDHANDLE = (int32_t)0x80000807;
const int32_t NOCAMERA = (int32_t)0x80000206;
const int32_t NOTREADY = (int32_t)0x80000103;
const int kWidth = 64;
const int kHeight = 8;

// One simulated camera, initialised and open.
class camera : public zelotest::TestViewFront
{
public:
	explicit camera(const std::string &grabberkeys = "")
	    : TestViewFront("e2eans", "frame.width " + std::to_string(kWidth) + "\nframe.height " +
					      std::to_string(kHeight) + "\nframe.period 2\n" + grabberkeys)
	{
		if (lib != nullptr)
			h = init_and_open();
	}
	~camera()
	{
		// The device stays open: uninit closes it.
		if (lib != nullptr)
			close_and_uninit(nullptr);
	}

	// The old interface's code of its last failure on this device.
	int32_t lasterror() { return fn<decltype(&zelo_getlasterror)>("zelo_getlasterror")(h, nullptr, 0); }

	HZELO h = nullptr;
};

#define API(cam, name) ((cam).fn<decltype(&::name)>(#name))

std::vector<uint16_t> frame_memory()
{
	return std::vector<uint16_t>((size_t)kWidth * kHeight * 2);
}

} // namespace

// The device would write frames through every pointer it is given.
TEST(Answers, NullFramePointersAreNotAttached)
{
	camera cam;
	ASSERT_NE(nullptr, cam.h) << dlerror();
	std::vector<uint16_t> a = frame_memory(), b = frame_memory();
	void *frames[2] = { a.data(), nullptr };
	ZELOBUF_ATTACH attach;
	memset(&attach, 0, sizeof(attach));
	attach.size = sizeof(attach);
	attach.buffer = frames;
	attach.buffercount = 2;
	EXPECT_EQ(INVALIDPARAM, API(cam, zelobuf_attach)(cam.h, &attach));
	frames[0] = nullptr;
	frames[1] = b.data();
	EXPECT_EQ(INVALIDPARAM, API(cam, zelobuf_attach)(cam.h, &attach));

	// Nothing stayed half attached: real frames attach and capture.
	frames[0] = a.data();
	ASSERT_EQ(1, API(cam, zelobuf_attach)(cam.h, &attach));
	int32_t status = 0;
	EXPECT_EQ(1, API(cam, zelocap_status)(cam.h, &status));
	EXPECT_EQ(ZELOCAP_STATUS_READY, status);
	EXPECT_EQ(1, API(cam, zelobuf_release)(cam.h, 0));
}

// The old attach counts frame pointers from a byte size; a size that holds
// no whole number of them describes no array.
TEST(Answers, OldAttachSizeCountsWholeFramePointers)
{
	camera cam;
	ASSERT_NE(nullptr, cam.h) << dlerror();
	std::vector<uint16_t> a = frame_memory(), b = frame_memory();
	void *frames[2] = { a.data(), b.data() };
	ASSERT_TRUE(API(cam, zelo_precapture)(cam.h, 1));
	for (int32_t bytes : { 12, 9, 15 }) {
		EXPECT_FALSE(API(cam, zelo_attachbuffer)(cam.h, frames, bytes)) << bytes;
		EXPECT_EQ(INVALIDPARAM, cam.lasterror()) << bytes;
	}
	EXPECT_TRUE(API(cam, zelo_attachbuffer)(cam.h, frames, (int32_t)sizeof(frames)));
	int32_t count = 0;
	EXPECT_TRUE(API(cam, zelo_getframecount)(cam.h, &count));
	EXPECT_EQ(2, count);
	EXPECT_TRUE(API(cam, zelo_releasebuffer)(cam.h));
}

TEST(Answers, ValueTextNeedsRoomForTheText)
{
	camera cam;
	ASSERT_NE(nullptr, cam.h) << dlerror();
	char text[16];
	ZELOPROP_VALUETEXT query;
	memset(&query, 0, sizeof(query));
	query.size = sizeof(query);
	query.iProp = ZELO_IDPROP_PRIMARYBUFFERMODE;
	query.value = 1;
	query.text = text;
	for (int32_t room : { 0, -1 }) {
		query.textbytes = room;
		EXPECT_EQ(INVALIDPARAM, API(cam, zeloprop_getvaluetext)(cam.h, &query)) << room;
		EXPECT_FALSE(API(cam, zelo_getpropertyvaluetext)(cam.h, &query)) << room;
	}
	query.text = nullptr;
	query.textbytes = sizeof(text);
	EXPECT_EQ(INVALIDPARAM, API(cam, zeloprop_getvaluetext)(cam.h, &query));

	query.text = text;
	memset(text, 'x', sizeof(text));
	EXPECT_EQ(1, API(cam, zeloprop_getvaluetext)(cam.h, &query));
	EXPECT_STREQ("AUTO", text);
}

// Freeing no buffer and unlocking no frame succeed on an open device; once
// it is closed only its close and open are served, and closing it again
// succeeds as closing a closed device does.
TEST(Answers, CloseUnlockAndFreeOnAnIdleAndOnAClosedDevice)
{
	camera cam;
	ASSERT_NE(nullptr, cam.h) << dlerror();
	EXPECT_TRUE(API(cam, zelo_unlockdata)(cam.h));
	EXPECT_TRUE(API(cam, zelo_freeframe)(cam.h));
	EXPECT_TRUE(API(cam, zelo_close)(cam.h));

	EXPECT_TRUE(API(cam, zelo_close)(cam.h));
	EXPECT_FALSE(API(cam, zelo_unlockdata)(cam.h));
	EXPECT_EQ(INVALIDHANDLE, cam.lasterror());
	EXPECT_FALSE(API(cam, zelo_freeframe)(cam.h));
	EXPECT_EQ(INVALIDHANDLE, cam.lasterror());
	EXPECT_EQ(INVALIDHANDLE, API(cam, zelodev_close)(cam.h));

	ZELODEV_OPEN open;
	memset(&open, 0, sizeof(open));
	open.size = sizeof(open);
	ASSERT_EQ(1, API(cam, zelodev_open)(&open));
	// The camera open again has a handle of its own: the one from before
	// the close is refused.
	EXPECT_NE(cam.h, open.hzelo);
	EXPECT_FALSE(API(cam, zelo_freeframe)(cam.h));
	EXPECT_EQ(INVALIDHANDLE, cam.lasterror());
	EXPECT_TRUE(API(cam, zelo_freeframe)(open.hzelo));
	cam.h = open.hzelo;
}

// A time-out the grabber reports is no capture event of the device: the
// wait goes on to the frames and the end of the cycle.
TEST(Answers, GrabberTimeOutDoesNotEndTheWait)
{
	camera cam("inject.timeout 2\n");
	ASSERT_NE(nullptr, cam.h) << dlerror();
	const int frames = 3;
	ASSERT_EQ(1, API(cam, zelobuf_alloc)(cam.h, frames));
	const HZELOWAIT hwait = cam.open_wait(cam.h);
	ASSERT_NE(nullptr, hwait);
	ASSERT_EQ(1, API(cam, zelocap_start)(cam.h, ZELOCAP_START_SNAP));
	const int events = zelotest::wait_cycle_end(cam.lib, hwait, 20, 5000);
	ASSERT_LT(0, events);
	EXPECT_TRUE(events & ZELOWAIT_CAPEVENT_CYCLEEND);
	ZELOCAP_TRANSFERINFO info;
	memset(&info, 0, sizeof(info));
	info.size = sizeof(info);
	EXPECT_EQ(1, API(cam, zelocap_transferinfo)(cam.h, &info));
	EXPECT_EQ(frames, info.nFrameCount);
	EXPECT_EQ(1, API(cam, zelocap_stop)(cam.h));
	EXPECT_EQ(1, API(cam, zelowait_close)(hwait));
	EXPECT_EQ(1, API(cam, zelobuf_release)(cam.h, 0));
}

// Device strings by handle and by device index. An open device's handle has
// its text cut to any room and every code's text. Any other value names a
// device index, the null handle device 0 (also while it is open): there a
// string is asked as a value of eight bytes at least, and an error code's
// text only while the device is open. A value that is no device's index, a
// wait handle say, names no camera; the handle of an open since closed, or
// of an earlier open, is refused as a handle.
TEST(Answers, DeviceStringsByHandleAndByIndex)
{
	camera cam("camera.model E2E-MODEL-9\n");
	ASSERT_NE(nullptr, cam.h) << dlerror();
	const HZELOWAIT hwait = cam.open_wait(cam.h);
	ASSERT_NE(nullptr, hwait);
	struct row {
		const char *what;
		HZELO h;
		int32_t id;
		int32_t bytes;
		int32_t answer;
		const char *text;
	};
	// The text, and the answer in `answer`.
	auto text_of = [&](HZELO h, int32_t id, int32_t bytes, int32_t &answer) {
		char text[64];
		memset(text, 'x', sizeof(text));
		ZELODEV_STRING s;
		memset(&s, 0, sizeof(s));
		s.size = sizeof(s);
		s.iString = id;
		s.text = text;
		s.textbytes = bytes;
		answer = API(cam, zelodev_getstring)(h, &s);
		text[sizeof(text) - 1] = 0;
		return std::string(text);
	};
	auto check = [&](const row &r) {
		SCOPED_TRACE(r.what);
		int32_t answer = 0;
		const std::string text = text_of(r.h, r.id, r.bytes, answer);
		EXPECT_EQ(r.answer, answer);
		if (r.answer == 1) {
			EXPECT_EQ(r.text, text);
		}
	};
	const HZELO device0 = nullptr, device1 = (HZELO)(uintptr_t)1;
	const row open[] = {
		{ "the open handle", cam.h, ZELO_IDSTR_MODEL, 64, 1, "E2E-MODEL-9" },
		{ "the open handle, 4 bytes", cam.h, ZELO_IDSTR_MODEL, 4, 1, "E2E" },
		{ "the open handle, 1 byte", cam.h, ZELO_IDSTR_MODEL, 1, 1, "" },
		{ "an error code, the open handle", cam.h, NOTREADY, 64, 1, "Status is not ready!" },
		{ "the null handle: device 0, open", device0, ZELO_IDSTR_MODEL, 64, 1, "E2E-MODEL-9" },
		{ "device 0, 8 bytes", device0, ZELO_IDSTR_MODEL, 8, 1, "E2E-MOD" },
		{ "device 0, 7 bytes", device0, ZELO_IDSTR_MODEL, 7, INVALIDPARAM, "" },
		{ "device 0, 1 byte", device0, ZELO_IDSTR_MODEL, 1, INVALIDPARAM, "" },
		{ "an error code, device 0 open", device0, NOTREADY, 64, 1, "Status is not ready!" },
		{ "device 1, which is not there", device1, ZELO_IDSTR_MODEL, 64, NOCAMERA, "" },
		{ "a wait handle", (HZELO)hwait, ZELO_IDSTR_MODEL, 64, NOCAMERA, "" },
	};
	for (const row &r : open)
		check(r);
	int32_t answer = 0;
	const std::string runtime = text_of(device0, ZELOERR_NEWRUNTIMEREQUIRED, 64, answer);
	EXPECT_EQ(1, answer);

	EXPECT_EQ(1, API(cam, zelowait_close)(hwait));
	ASSERT_EQ(1, API(cam, zelodev_close)(cam.h));
	const row closed[] = {
		{ "device 0, closed", device0, ZELO_IDSTR_MODEL, 64, 1, "E2E-MODEL-9" },
		{ "an error code, device 0 closed", device0, NOTREADY, 64, INVALIDHANDLE, "" },
		{ "the closed device's handle", cam.h, ZELO_IDSTR_MODEL, 64, INVALIDHANDLE, "" },
		{ "the code of a runtime too old, device 0 closed", device0, ZELOERR_NEWRUNTIMEREQUIRED, 64, 1,
		  runtime.c_str() },
	};
	for (const row &r : closed)
		check(r);

	HZELO before = cam.h;
	ASSERT_EQ(1, cam.open_device(cam.h));
	check({ "the handle of the open before", before, ZELO_IDSTR_MODEL, 64, INVALIDHANDLE, "" });
	check({ "the handle of this open", cam.h, ZELO_IDSTR_MODEL, 64, 1, "E2E-MODEL-9" });

	// A handle from before the front was initialised again is no handle of
	// the new units: refused as a handle, or, when the units lie elsewhere
	// now, as the index of no device.
	before = cam.h;
	API(cam, zeloapi_uninit)();
	ASSERT_EQ(1, cam.init_count());
	int32_t stale = 0;
	text_of(before, ZELO_IDSTR_MODEL, 64, stale);
	EXPECT_TRUE(stale == INVALIDHANDLE || stale == NOCAMERA) << std::hex << stale;
	cam.h = nullptr;
}
