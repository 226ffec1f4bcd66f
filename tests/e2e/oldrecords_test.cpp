// The records of the old messages sent through zelo_extended, through the
// public headers: each message needs a byte count that holds what it reads
// and writes through its record. One byte short it answers invalid
// parameter and touches nothing; at its need it touches nothing past it. A
// record whose own size word claims more than the byte count is refused,
// the frame and metadata records of the current interface too.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "testviewfront.h"
#include "zeloapi3.h"
#include "zeloapi4.h"

namespace {

const int32_t INVALIDPARAM = (int32_t)0x80000808;
const int32_t NOTSUPPORT = (int32_t)0x80000F03;
const int32_t TIMEOUT = (int32_t)0x80000106;
const uint8_t kFill = 0xA5;
const size_t kGuard = 32;

#define API(front, name) ((front).fn<decltype(&::name)>(#name))

// One simulated camera, open, with a snap of one frame captured and idle:
// the frame locks and the transfer information have something to answer.
struct snapped : zelotest::TestViewFront
{
	snapped() : TestViewFront("e2eoldrec", "frame.width 32\nframe.height 4\nframe.period 2\n")
	{
		if (lib == nullptr || (h = init_and_open()) == nullptr)
			return;
		uint32_t event = ZELOWAIT_CAPEVENT_FRAMEREADY;
		if (!API(*this, zelo_setdatatype)(h, ZELO_DATATYPE_MONO16) ||
		    !API(*this, zelo_setbitstype)(h, ZELO_BITSTYPE_INDEX8) ||
		    !API(*this, zelo_setbitsinputlutrange)(h, 65535, 0) ||
		    !API(*this, zelo_setbitsoutputlutrange)(h, 255, 0) || !API(*this, zelo_precapture)(h, 0) ||
		    !API(*this, zelo_allocframe)(h, 1) || !API(*this, zelo_capture)(h) ||
		    !API(*this, zelo_wait)(h, &event, 30000, nullptr) || !API(*this, zelo_idle)(h))
			failed = lasterror();
	}
	~snapped()
	{
		if (lib != nullptr)
			close_and_uninit(h);
	}
	int32_t lasterror() { return API(*this, zelo_getlasterror)(h, nullptr, 0); }

	HZELO h = nullptr;
	int32_t failed = 0;
};

// A record of `bytes` bytes at the front of a buffer that runs on past it:
// its first words as given, every other byte the fill.
struct guarded {
	guarded(const std::vector<int32_t> &words, size_t bytes) : buf(bytes + kGuard, kFill), words(words)
	{
		if (!words.empty())
			memcpy(buf.data(), words.data(), std::min(bytes, words.size() * 4));
	}
	// The first byte from `from` on that the call changed, or -1.
	long changed_from(size_t from) const
	{
		guarded before(words, buf.size() - kGuard);
		for (size_t i = from; i < buf.size(); i++)
			if (buf[i] != before.buf[i])
				return (long)i;
		return -1;
	}
	std::vector<uint8_t> buf;
	std::vector<int32_t> words;
};

} // namespace

// Every old message that reads or writes through its record, and the
// capability record of the current interface: what it needs, and how it
// answers that need on the snapped camera (0: it is not sent with its need,
// since it would change the camera or read pointers from the record; the
// test camera has no binning and no trigger polarity, and its one frame's
// ready event was taken by the snap's own wait).
TEST(OldRecords, OneByteShortIsRefusedAndTheNeedIsTheLimit)
{
	snapped cam;
	ASSERT_NE(nullptr, cam.h) << dlerror();
	ASSERT_EQ(0, cam.failed) << std::hex << cam.failed;
	const int P = (int)sizeof(void *);
	struct row {
		const char *what;
		int32_t id;
		int32_t need;
		std::vector<int32_t> words; // the record's first words
		int32_t atneed;             // its answer at its need; 0: not sent with it
	} rows[] = {
		{ "zelo_attachbuffer", 0x1302, P, {}, 0 },
		{ "zelo_getbinning", 0x1307, 4, {}, NOTSUPPORT },
		{ "zelo_getbitssize", 0x1308, 8, {}, 1 },
		{ "zelo_getbitstype", 0x1309, 4, {}, 1 },
		{ "zelo_getcapability", 0x130A, 4, {}, 1 },
		{ "zelo_getdataframebytes", 0x130B, 4, {}, 1 },
		{ "zelo_getdatarange", 0x130C, 4, {}, 1 },
		{ "zelo_getdatasize", 0x130D, 8, {}, 1 },
		{ "zelo_getdatatype", 0x130E, 4, {}, 1 },
		{ "zelo_getexposuretime", 0x130F, 8, {}, 1 },
		{ "zelo_getframecount", 0x1310, 4, {}, 1 },
		{ "zelo_getstatus", 0x1313, 4, {}, 1 },
		{ "zelo_gettransferinfo", 0x1315, 4, {}, 1 },
		{ "zelo_gettriggermode", 0x1316, 4, {}, 1 },
		{ "zelo_gettriggerpolarity", 0x1317, 4, {}, NOTSUPPORT },
		{ "zelo_lockbits", 0x131A, P, {}, 1 },
		{ "zelo_lockdata", 0x131B, P, {}, 1 },
		{ "zelo_open", 0x131C, (int32_t)sizeof(HZELO), {}, 0 },
		{ "zelo_queryupdate", 0x131E, 4, {}, 1 },
		{ "zelo_setbinning", 0x1320, 4, { 1 }, 0 },
		{ "zelo_setbitstype", 0x1323, 4, { ZELO_BITSTYPE_INDEX8 }, 0 },
		{ "zelo_setdatatype", 0x1324, 4, { ZELO_DATATYPE_MONO16 }, 0 },
		{ "zelo_setexposuretime", 0x1325, 8, {}, 0 },
		{ "zelo_settriggermode", 0x1326, 4, { 1 }, 0 },
		{ "zelo_settriggerpolarity", 0x1327, 4, { 0 }, 0 },
		{ "zelo_wait", 0x132C, 4, { ZELOWAIT_CAPEVENT_FRAMEREADY }, TIMEOUT },
		{ "parameter count", 0x200, 4, {}, 1 },
		{ "parameter set", 0x201, 16, { 16 }, 0 },
		{ "parameter get", 0x202, 16, { 16 }, 0 },
		{ "parameter set and get", 0x203, 16, { 16 }, 0 },
		{ "parameter ids", 0x204, 4, {}, 1 },
		{ "value map", 0x401, 24, {}, 0 },
		{ "zelo_getpropertyattr", 0x2040, 64, {}, 0 },
		{ "zelo_getpropertyvalue", 0x2041, 8, {}, 0 },
		{ "zelo_setpropertyvalue", 0x2042, 8, {}, 0 },
		{ "zelo_setgetpropertyvalue", 0x2043, 8, {}, 0 },
		{ "zelo_querypropertyvalue", 0x2044, 8, {}, 0 },
		{ "zelo_getpropertyvaluetext", 0x2045, 40, {}, 0 },
		{ "zelo_getpropertyname", 0x2046, 24, {}, 0 },
		{ "zelo_getnextpropertyid", 0x2047, 4, { 0 }, 1 },
		{ "zelodev_getcapability", 0x2416, 16, { 16, 0 }, 1 },
	};
	auto extended = API(cam, zelo_extended);
	auto unlockdata = API(cam, zelo_unlockdata);
	auto unlockbits = API(cam, zelo_unlockbits);
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		guarded shortrec(r.words, r.need - 1);
		EXPECT_FALSE(extended(cam.h, r.id, shortrec.buf.data(), r.need - 1));
		EXPECT_EQ(INVALIDPARAM, cam.lasterror()) << std::hex << cam.lasterror();
		EXPECT_EQ(-1, shortrec.changed_from(0));
		if (r.atneed == 0)
			continue;
		guarded whole(r.words, r.need);
		const int32_t answer = extended(cam.h, r.id, whole.buf.data(), r.need) ? 1 : cam.lasterror();
		EXPECT_EQ(r.atneed, answer) << std::hex << answer;
		EXPECT_EQ(-1, whole.changed_from(r.need));
		unlockdata(cam.h);
		unlockbits(cam.h);
	}
}

// Records whose size word says how far they reach: the byte count must hold
// that much, or the message answers invalid parameter and touches nothing
// (the frame copy's destination neither).
TEST(OldRecords, SizeWordBeyondTheByteCountIsRefused)
{
	snapped cam;
	ASSERT_NE(nullptr, cam.h) << dlerror();
	ASSERT_EQ(0, cam.failed) << std::hex << cam.failed;
	std::vector<uint8_t> destination(4096, kFill);
	// A frame record of 64 bytes asking for the newest frame, whole: 32 x 4
	// samples of 16 bits, copied to the destination.
	const auto frame = [&](uint8_t *rec) {
		ZELOBUF_FRAME f;
		memset(&f, 0, sizeof(f));
		f.size = sizeof(f);
		f.iFrame = -1;
		f.buf = destination.data();
		f.rowbytes = 64;
		f.width = 32;
		f.height = 4;
		memcpy(rec, &f, 48);
	};
	struct row {
		const char *what;
		int32_t id;
		int32_t bytes;
		std::vector<int32_t> words;
		std::function<void(uint8_t *)> fill; // or the words
	} rows[] = {
		// Domain 1, kind 2: the look-up table's point count goes after the 16 bytes.
		{ "zelodev_getcapability", 0x2416, 16, { 20, 1, 0, 2 }, nullptr },
		{ "zelodev_getcapability, three words more", 0x2416, 24, { 28, 1, 0, 4 }, nullptr },
		{ "parameter set", 0x201, 20, { 24, (int32_t)0xC00001E4 }, nullptr },
		{ "parameter get", 0x202, 20, { 24, (int32_t)0xC00001E4 }, nullptr },
		{ "parameter set and get", 0x203, 20, { 24, (int32_t)0xC00001E4 }, nullptr },
		{ "zelodev_setdata", 0x2480, 16, { 20, 1 }, nullptr },
		{ "zelodev_getdata", 0x2481, 16, { 20, 4 }, nullptr },
		{ "zelobuf_lockframe", 0x2448, 48, {}, frame },
		{ "zelobuf_copyframe", 0x2449, 48, {}, frame },
		// Time stamps: a block of 48 bytes and more.
		{ "zelobuf_copymetadata", 0x2450, 16, { 56, 0x10000 }, nullptr },
	};
	auto extended = API(cam, zelo_extended);
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		guarded rec(r.words, r.bytes);
		if (r.fill)
			r.fill(rec.buf.data());
		const std::vector<uint8_t> before = rec.buf;
		EXPECT_FALSE(extended(cam.h, r.id, rec.buf.data(), r.bytes));
		EXPECT_EQ(INVALIDPARAM, cam.lasterror()) << std::hex << cam.lasterror();
		EXPECT_TRUE(before == rec.buf) << "the record was touched";
		EXPECT_EQ(std::vector<uint8_t>(destination.size(), kFill), destination);
	}
}
