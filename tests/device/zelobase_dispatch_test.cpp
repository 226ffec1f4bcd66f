// Device message table: record checks, old-interface folding, last error.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "fakedevice.h"

namespace {

// Sends messages to a scripted device and checks three things: the answer, the stored last error
// and the calls that reach the device. A test builds a ZELOMSG with msg and passes its address to
// dispatch, on a fakedevice whose properties and answers it can set beforehand. The fake logs what
// the message table asked of it, so an empty calls list shows a message was settled in the table.
// Success is 1; failures are codes with the top bit set, negative as int32_t.
const int32_t INVALIDPARAM = (int32_t)0x80000808;
const int32_t UNKNOWNMSGID = (int32_t)0x80000801;
const int32_t NOTSUPPORT = (int32_t)0x80000F03;

ZELOMSG msg(int id, int param = 0, void *data = nullptr, int bytes = 0, intptr_t extra = 0)
{
	ZELOMSG m;
	m.id = id;
	m.param = param;
	m.data = data;
	m.bytes = bytes;
	m.extra = extra;
	return m;
}

} // namespace

TEST(DeviceDispatch, RecordsTooSmallOrMissingAreRefusedAndKept)
{
	struct row {
		int id;
		int bytes; /* one byte short of what the row needs */
	};
	// 0x1307 with 3 stands for a record of four bytes, 0x2040 with 63 for one of 64. The
	// locked-address rows take their size from void *, so they stay one byte short whatever the
	// pointer width.
	const row rows[] = {
		{ 0x1307, 3 }, { 0x1308, 7 }, { 0x130F, 7 }, { 0x1320, 3 }, { 0x1325, 7 },
		{ 0x2042, 7 }, { 0x2422, 7 }, { 0x2040, 63 }, { 0x2448, 47 }, { 0x2449, 47 },
		{ 0x2450, 15 }, { 0x246F, 15 }, { 0x2418, 23 }, { 0x2417, 23 }, { 0x200, 3 },
		/* rows that write through data without a check of their own */
		{ 0x1302, 7 }, { 0x1313, 3 }, { 0x2460, 3 },
		/* the transfer information's newest frame, the locked frame's
		 * address, the old wait's event word, the capability record */
		{ 0x1315, 3 }, { 0x131A, (int)sizeof(void *) - 1 }, { 0x131B, (int)sizeof(void *) - 1 },
		{ 0x132C, 3 }, { 0x2416, 15 },
	};
	for (const row &r : rows) {
		fakedevice dev;
		unsigned char buf[128] = {};
		ZELOMSG shortrec = msg(r.id, 0, buf, r.bytes);
		EXPECT_EQ(dev.dispatch(&shortrec), INVALIDPARAM) << std::hex << r.id;
		EXPECT_EQ(dev.last_error(), INVALIDPARAM) << std::hex << r.id;
		// 200 bytes is more than the rows need, so the null pointer alone must cause this refusal.
		ZELOMSG nulldata = msg(r.id, 0, nullptr, 200);
		EXPECT_EQ(dev.dispatch(&nulldata), INVALIDPARAM) << std::hex << r.id;
		EXPECT_TRUE(dev.writes.empty());
		// The streamed front() is evaluated only when the expectation fails, and then the list has
		// an element. On an empty vector front() would be undefined.
		EXPECT_TRUE(dev.calls.empty()) << std::hex << r.id << ": " << dev.calls.front();
	}
}

// Records the view zeroes up to their size: a size past the header's bound
// is refused before the device is asked; the bound itself goes on.
TEST(DeviceDispatch, RecordsLargerThanTheBoundAreRefusedBeforeTheDevice)
{
	std::vector<unsigned char> buf(ZELO_RECORD_MAXSIZE, 0);
	for (int id : { 0x2040, 0x2420, 0x2448, 0x2449 }) {
		// Both sizes claim more than buf holds, so a table that zeroed the record before checking
		// its size would write past the end.
		for (int32_t bytes : { (int32_t)ZELO_RECORD_MAXSIZE + 1, (int32_t)0x7FFFFFFF }) {
			fakedevice dev;
			// The record begins with its own size field; it gets the same number as the message's
			// bytes so that the two agree.
			memcpy(buf.data(), &bytes, 4);
			ZELOMSG m = msg(id, 0, buf.data(), bytes);
			EXPECT_EQ(dev.dispatch(&m), INVALIDPARAM) << std::hex << id << " " << bytes;
			EXPECT_EQ(dev.last_error(), INVALIDPARAM) << std::hex << id;
		}
		fakedevice dev;
		const int32_t bytes = ZELO_RECORD_MAXSIZE;
		memcpy(buf.data(), &bytes, 4);
		ZELOMSG m = msg(id, 0, buf.data(), bytes);
		// Past the size check the device's own answer does not matter here, so just the check's
		// code is excluded.
		EXPECT_NE(dev.dispatch(&m), INVALIDPARAM) << std::hex << id << ": the bound itself";
	}
}

TEST(DeviceDispatch, OldInterfaceFoldsViewFailuresCurrentKeepsThem)
{
	struct row {
		int32_t failure;
		int32_t old;
	};
	const row rows[] = {
		{ (int32_t)0x80000821, INVALIDPARAM }, { (int32_t)0x80000822, INVALIDPARAM },
		{ (int32_t)0x80000823, INVALIDPARAM }, { (int32_t)0x80000827, INVALIDPARAM },
		{ (int32_t)0x8000082D, INVALIDPARAM }, { (int32_t)0x80000825, NOTSUPPORT },
		{ (int32_t)0x8000082B, (int32_t)0x8000082B }, { (int32_t)0x80000826, (int32_t)0x80000826 },
		{ (int32_t)0x80000101, (int32_t)0x80000101 },
	};
	for (const row &r : rows) {
		fakedevice dev;
		dev.define(0x00401110, 1);
		dev.setfailure = r.failure;
		// One scripted failure is sent down both ways. With 0x80000825, the old message 0x1320
		// answers 0x80000F03, while 0x2422 on property 0x00401110 answers 0x80000825 itself.
		int32_t binning = 2;
		ZELOMSG old = msg(0x1320, 0, &binning, 4);
		EXPECT_EQ(dev.dispatch(&old), r.old) << std::hex << r.failure;
		EXPECT_EQ(dev.last_error(), r.old);
		double value = 2;
		ZELOMSG current = msg(0x2422, 0x00401110, &value, 8);
		EXPECT_EQ(dev.dispatch(&current), r.failure);
		EXPECT_EQ(dev.last_error(), r.failure);
	}
}

TEST(DeviceDispatch, UnknownIdsAndCaptureStartModes)
{
	fakedevice dev;
	ZELOMSG unknown = msg(0x7777);
	EXPECT_EQ(dev.dispatch(&unknown), UNKNOWNMSGID);
	EXPECT_EQ(dev.last_error(), UNKNOWNMSGID);

	/* Modes 1 and 2 are answered without touching the last error. */
	dev.answers["cap_start"] = (int)0x80000103;
	// Mode 0 reaches the device and leaves its scripted failure, 0x80000103, as the last error.
	// The later checks rely on finding that value still there.
	ZELOMSG snap = msg(0x2461, 0);
	EXPECT_EQ(dev.dispatch(&snap), (int32_t)0x80000103);
	ZELOMSG one = msg(0x2461, 1), two = msg(0x2461, 2);
	EXPECT_EQ(dev.dispatch(&one), NOTSUPPORT);
	EXPECT_EQ(dev.dispatch(&two), INVALIDPARAM);
	EXPECT_EQ(dev.last_error(), (int32_t)0x80000103);

	/* The old last-error message answers the stored code itself. */
	int32_t word = 0;
	ZELOMSG lasterr = msg(0x1311, 0, &word, 4);
	EXPECT_EQ(dev.dispatch(&lasterr), (int32_t)0x80000103);
}

TEST(DeviceDispatch, FireTriggerWithPositiveParamFiresNothing)
{
	fakedevice dev;
	ZELOMSG fire = msg(0x2465, 5);
	// The answer is 1 with param 5 and with param 0 alike, so the call list is what tells them
	// apart.
	EXPECT_EQ(dev.dispatch(&fire), 1);
	EXPECT_TRUE(dev.calls.empty());
	ZELOMSG fire0 = msg(0x2465, 0);
	EXPECT_EQ(dev.dispatch(&fire0), 1);
	ASSERT_EQ(dev.calls.size(), 1u);
	EXPECT_EQ(dev.calls[0], "firetrigger:0:0");
}

TEST(DeviceDispatch, AttachRecordShortOrFailingLeavesNoBuffer)
{
	void *frames[4] = {};
	ZELOBUF_ATTACH rec = { (int32_t)sizeof(ZELOBUF_ATTACH), 0, frames, 4 };

	fakedevice shortdev;
	ZELOMSG shortmsg = msg(0x2442, 0, &rec, 16);
	EXPECT_EQ(shortdev.dispatch(&shortmsg), INVALIDPARAM);
	ASSERT_EQ(shortdev.calls.size(), 1u);
	// No attachbuffer call comes before this: the table refuses the short record itself and still
	// has the frames released.
	EXPECT_EQ(shortdev.calls[0], "buf_release:0");

	fakedevice ok;
	ZELOMSG good = msg(0x2442, 0, &rec, sizeof(rec));
	EXPECT_EQ(ok.dispatch(&good), 1);
	ASSERT_EQ(ok.calls.size(), 1u);
	// The device is given bytes, not frames: 4 pointers of 8 bytes make 32, then kind 0. The
	// expected text holds for 8-byte pointers.
	EXPECT_EQ(ok.calls[0], "attachbuffer:32:0");

	fakedevice failing;
	failing.answers["attachbuffer"] = (int)0x80000104;
	EXPECT_EQ(failing.dispatch(&good), (int32_t)0x80000104);
	ASSERT_EQ(failing.calls.size(), 2u);
	EXPECT_EQ(failing.calls[1], "buf_release:0");

	/* A negative frame count cannot turn into a byte count. */
	ZELOBUF_ATTACH negative = { (int32_t)sizeof(ZELOBUF_ATTACH), 0, frames, -1 };
	fakedevice neg;
	ZELOMSG negmsg = msg(0x2442, 0, &negative, sizeof(negative));
	// -1 times 8 would be -8, or a huge number once unsigned.
	EXPECT_EQ(neg.dispatch(&negmsg), INVALIDPARAM);
}

/* A refused stamp target is a failed attach as a refused frame array is:
 * the frames are released first. */
TEST(DeviceDispatch, RefusedStampTargetReleasesTheFramesFirst)
{
	void *frames[1] = {};
	for (int kind = 1; kind <= 4; kind++) {
		ZELOBUF_ATTACH rec = { (int32_t)sizeof(ZELOBUF_ATTACH), kind, frames, 1 };
		fakedevice dev;
		dev.answers["attachbuffer"] = INVALIDPARAM;
		ZELOMSG m = msg(0x2442, 0, &rec, sizeof(rec));
		EXPECT_EQ(dev.dispatch(&m), INVALIDPARAM) << kind;
		ASSERT_EQ(dev.calls.size(), 2u) << kind;
		EXPECT_EQ(dev.calls[0], "attachbuffer:8:" + std::to_string(kind));
		// The 0 is the kind released, the frames, whichever stamp kind was refused.
		EXPECT_EQ(dev.calls[1], "buf_release:0");
	}
}

TEST(DeviceDispatch, GetValueTakesStringIdsAndPropertyIds)
{
	fakedevice dev;
	dev.define(0x001F0110, 0.5);
	double value = 0;
	ZELOMSG prop = msg(0x2421, 0x001F0110, &value, 8);
	EXPECT_EQ(dev.dispatch(&prop), 1);
	EXPECT_EQ(value, 0.5);

	char text[64];
	ZELOMSG str = msg(0x2421, 0x04000104, text, sizeof(text));
	EXPECT_EQ(dev.dispatch(&str), 1);
	// The fake logs the id in decimal: 0x04000104 is 67109124.
	EXPECT_EQ(dev.calls.back(), "getstring:67109124");

	ZELOMSG neither = msg(0x2421, 5, text, sizeof(text));
	EXPECT_EQ(dev.dispatch(&neither), INVALIDPARAM);
}

TEST(DeviceDispatch, SetExposureTimeSwitchesControlFromOffToOn)
{
	fakedevice dev;
	dev.define(0x001F0130, 1.0);
	dev.define(0x001F0110, 0.1);
	double value = 0.02;
	ZELOMSG set = msg(0x1325, 0, &value, 8);
	EXPECT_EQ(dev.dispatch(&set), 1);
	// One message changes two properties: 0x001F0130 goes from 1.0 to 2.0 besides the time itself.
	EXPECT_EQ(dev.props[0x001F0130].value, 2.0);
	EXPECT_EQ(dev.props[0x001F0110].value, 0.02);
}

TEST(DeviceDispatch, CapabilityWordsAndValueMap)
{
	fakedevice dev;
	dev.capability_functions = 0x1234;
	int32_t word = 0;
	ZELOMSG cap = msg(0x130A, 0, &word, 4);
	EXPECT_EQ(dev.dispatch(&cap), 1);
	EXPECT_EQ(word, 0x1234);
	// param selects the capability word; 0 names one and 9 does not.
	ZELOMSG badcap = msg(0x130A, 9, &word, 4);
	EXPECT_EQ(dev.dispatch(&badcap), INVALIDPARAM);

	struct {
		int32_t id, kind, count, bytes;
		const void *values;
	} map = { 0x00400210, 0, 0, 0, nullptr };
	dev.answers["valuemap_kind"] = 3;
	ZELOMSG vm = msg(0x401, 0, &map, sizeof(map));
	EXPECT_EQ(dev.dispatch(&vm), 1);
	EXPECT_EQ(map.kind, 3);
	EXPECT_EQ(map.count, 3);
	// 3 values in 24 bytes, 8 bytes a value.
	EXPECT_EQ(map.bytes, 24);
	EXPECT_NE(map.values, nullptr);
	dev.answers["valuemap_kind"] = 2;
	EXPECT_EQ(dev.dispatch(&vm), (int32_t)0x80000825);
}
