// Bad input to a recording: records shorter than their fields, rectangles
// and frame indexes outside the frame or the session, a frame in the maker's
// format whose own length word passes its slot, and a disk too full for the
// next session. Each gets a clear code, nothing is read or written past a
// buffer (the suite runs under ASan), and earlier sessions stay intact.
#include "recroad.h"

#include <sys/stat.h>

#include <functional>
#include <list>

#include "zelomsg.h"

namespace {

using rectest::frameinfo;
using rectest::recroad;

const int W = 64, H = 8, IMAGE = W * H * 2;

HZELOREC captured(recroad &r, int frames, E2ERECOPEN p)
{
	if (r.alloc(frames) != 1)
		return nullptr;
	HZELOREC rec = r.open(p);
	if (rec == nullptr || r.snap() != 1 || r.stop() != 1)
		return nullptr;
	// The writer's thread stores what the capture handed over.
	r.frames_when(rec, nullptr, [&](int f, int m) { return f + m >= frames; });
	return rec;
}

// Records one byte short of what their operation reads, at the session
// (the module's proxy refuses most of them before, with the same code).
TEST(RecordingBadInput, ShortRecordsAreRefused)
{
	recroad r("RECORD", W, H);
	ASSERT_TRUE(r.start());
	E2ERECOPEN p = r.params(10);
	p.framebin = p.frametext = 8;
	HZELOREC rec = captured(r, 2, p);
	ASSERT_NE(nullptr, rec);
	auto direct = r.entry<E2E_RECDIRECT>("e2e_recdirect");
	RECAPI(r, zelorec_status);
	RECAPI(r, zelorec_lockframe);
	RECAPI(r, zelorec_getuserdata);

	uint8_t record[128];
	const struct {
		const char *name;
		int msgid, kind, size, result;
	} rows[] = {
		{ "status", ZELOMSG_ID_ZELOREC_STATUS, 0, 31, ZELOERR_INVALIDPARAM },
		{ "lockframe", ZELOMSG_ID_ZELOREC_LOCKFRAME, 0, 47, ZELOERR_INVALIDPARAM },
		{ "copyframe", ZELOMSG_ID_ZELOREC_COPYFRAME, 0, 47, ZELOERR_INVALIDPARAM },
		{ "lockframe, none", ZELOMSG_ID_ZELOREC_LOCKFRAME, 0, -64, ZELOERR_INVALIDPARAM },
		{ "writeuserdata", ZELOMSG_ID_ZELOREC_WRITEUSERDATA, 0, 47, ZELOERR_INVALIDVALUE },
		{ "getuserdata", ZELOMSG_ID_ZELOREC_GETUSERDATA, 0, 0, ZELOERR_INVALIDPARAM },
		{ "getuserdata, negative", ZELOMSG_ID_ZELOREC_GETUSERDATA, 0, -48, ZELOERR_INVALIDPARAM },
		{ "writemetadata", ZELOMSG_ID_ZELOREC_WRITEMETADATA, 2, 31, ZELOERR_INVALIDPARAM },
		{ "lockmetadata", ZELOMSG_ID_ZELOREC_LOCKMETADATA, 1, 31, ZELOERR_INVALIDPARAM },
		{ "copymetadata", ZELOMSG_ID_ZELOREC_COPYMETADATA, 2, 31, ZELOERR_INVALIDPARAM },
		{ "text block", ZELOMSG_ID_ZELOREC_LOCKMETADATABLOCK, 1, 55, ZELOERR_INVALIDPARAM },
		{ "binary block", ZELOMSG_ID_ZELOREC_COPYMETADATABLOCK, 2, 47, ZELOERR_INVALIDPARAM },
		{ "time stamp block", ZELOMSG_ID_ZELOREC_COPYMETADATABLOCK, 0x10000, 47, ZELOERR_INVALIDPARAM },
		{ "frame stamp block", ZELOMSG_ID_ZELOREC_LOCKMETADATABLOCK, 0x20000, 39, ZELOERR_INVALIDPARAM },
	};
	for (const auto &row : rows) {
		memset(record, 0xAB, sizeof record);
		memcpy(record, &row.size, 4);
		memcpy(record + 4, &row.kind, 4);
		uint8_t before[sizeof record];
		memcpy(before, record, sizeof record);
		EXPECT_EQ(row.result, direct(rec, row.msgid, record)) << row.name;
		EXPECT_EQ(0, memcmp(before, record, sizeof record)) << row.name << ": record changed";
	}
	// The same through the public calls.
	ZELOREC_STATUS status;
	memset(&status, 0, sizeof status);
	status.size = 31;
	EXPECT_EQ(ZELOERR_INVALIDPARAM, zelorec_status(rec, &status));
	ZELOREC_FRAME f;
	memset(&f, 0, sizeof f);
	f.size = 40;
	EXPECT_EQ(ZELOERR_INVALIDPARAM, zelorec_lockframe(rec, &f));
	EXPECT_EQ(ZELOERR_INVALIDPARAM, zelorec_getuserdata(rec, nullptr));
	RECAPI(r, zelorec_close);
	EXPECT_EQ(1, zelorec_close(rec));
}

// Rectangles that do not lie inside the frame, with and without processing,
// and frame indexes outside the session.
TEST(RecordingBadInput, RectanglesAndIndexesOutsideAreRefused)
{
	recroad r("RECORD", W, H);
	E2ERECKNOBS knobs = e2e_recknobs_default();
	knobs.hcsupport = knobs.hcenable = 1;
	knobs.hckernelsize = 3;
	ASSERT_TRUE(r.start(&knobs));
	HZELOREC rec = captured(r, 3, r.params(10));
	ASSERT_NE(nullptr, rec);
	const int n = r.frames(rec);
	ASSERT_GE(n, 1);
	RECAPI(r, zelorec_copyframe);
	RECAPI(r, zelorec_lockframe);
	std::vector<char> buffer(IMAGE, 0x3E);
	const struct {
		int left, top, width, height, rowbytes;
	} rects[] = {
		{ -1, 0, 4, 2, 2 * W }, { 0, -1, 4, 2, 2 * W }, { 0, 0, -1, 2, 2 * W }, { 0, 0, 4, -2, 2 * W },
		{ W - 3, 0, 4, 2, 2 * W }, { 0, H - 1, 4, 2, 2 * W }, { -8, -8, 16, 16, 2 * W }, { 0, 0, 4, 2, 7 },
	};
	for (int option : { 0, 0x10 }) {
		for (const auto &rc : rects) {
			ZELOREC_FRAME c;
			memset(&c, 0, sizeof c);
			c.size = sizeof c;
			c.option = option;
			c.buf = buffer.data();
			c.rowbytes = rc.rowbytes;
			c.left = rc.left;
			c.top = rc.top;
			c.width = rc.width;
			c.height = rc.height;
			const ZELOREC_FRAME before = c;
			EXPECT_EQ(ZELOERR_INVALIDVALUE, zelorec_copyframe(rec, &c))
				<< rc.left << "," << rc.top << " " << rc.width << "x" << rc.height << " option " << option;
			EXPECT_EQ(0, memcmp(&before, &c, sizeof c));
		}
	}
	EXPECT_EQ(std::string(buffer.size(), 0x3E), std::string(buffer.begin(), buffer.end()));

	ZELOREC_FRAME c;
	memset(&c, 0, sizeof c);
	c.size = sizeof c;
	c.buf = buffer.data();
	c.rowbytes = 2 * W;
	c.width = 4;
	c.height = 2;
	c.iFrame = n;
	EXPECT_EQ(ZELOERR_INVALIDPARAM, zelorec_copyframe(rec, &c));
	ZELOREC_FRAME f;
	memset(&f, 0, sizeof f);
	f.size = sizeof f;
	f.iFrame = n;
	EXPECT_EQ(ZELOERR_INVALIDFRAMEINDEX, zelorec_lockframe(rec, &f));
	// Any index below 0 is the newest frame.
	f.iFrame = -1000;
	ASSERT_EQ(1, zelorec_lockframe(rec, &f));
	EXPECT_EQ(n - 1, f.iFrame);
	// A view the session does not have.
	f.option = 0x300000;
	EXPECT_EQ(ZELOERR_INVALIDVIEW, zelorec_lockframe(rec, &f));
	RECAPI(r, zelorec_close);
	EXPECT_EQ(1, zelorec_close(rec));
}

// Frames in the maker's format say themselves, at byte 12, where their
// image ends and their footer begins: a word past the frame's slot is read
// nowhere.
TEST(RecordingBadInput, AMakerFormatLengthPastItsSlotReadsNothingOutside)
{
	recroad r("RECORD", W, H);
	E2ERECKNOBS knobs = e2e_recknobs_default();
	knobs.processtype = 4;
	knobs.footeroffsets[0] = 0;
	knobs.footeroffsets[1] = 4;
	knobs.footeroffsets[2] = 12;
	knobs.footeroffsets[3] = 20;
	// A marker covers bytes 24 to 31; their first data sits in the footer,
	// which the frame's length word places.
	knobs.replacemarker = 1;
	knobs.firstwrite = 24;
	ASSERT_TRUE(r.start(&knobs));
	E2ERECOPEN p = r.params(10);
	p.attach = 0;
	HZELOREC rec = r.open(p);
	ASSERT_NE(nullptr, rec);
	frameinfo info;
	info.width = 8;
	info.height = 4;
	info.rowbytes = 16;
	info.framebytes = 64;
	info.footerbytes = 16;
	ASSERT_EQ(1, r.entry<E2E_RECSTART>("e2e_recstart")(rec, 0, &info, 1, 0));
	std::list<std::string> frames;
	for (uint32_t length : { 0x7FFFFFF0u, 80u, 77u, 64u }) {
		static const uint8_t marker[8] = { 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF };
		std::string f(80, '\x11');
		memcpy(&f[0], "QVTI", 4);
		memcpy(&f[12], &length, 4);
		memcpy(&f[24], marker, 8);
		frames.push_back(f);
		ASSERT_EQ(1, r.entry<E2E_RECWRITE>("e2e_recwrite")(rec, &frames.back()[0], 80));
	}
	ASSERT_TRUE(r.waitfor(rec, 0x10000000, 4));
	RECAPI(r, zelorec_lockframe);
	RECAPI(r, zelorec_copyframe);
	for (int k = 0; k < 4; k++) {
		ZELOREC_FRAME f;
		memset(&f, 0, sizeof f);
		f.size = sizeof f;
		f.iFrame = k;
		const ZELOREC_FRAME before = f;
		const int lr = zelorec_lockframe(rec, &f);
		EXPECT_LT(lr, 0) << k;
		EXPECT_EQ(0, memcmp(&before, &f, sizeof f)) << k;
		char rect[32];
		ZELOREC_FRAME c;
		memset(&c, 0, sizeof c);
		c.size = sizeof c;
		c.iFrame = k;
		c.buf = rect;
		c.rowbytes = 16;
		c.width = 8;
		c.height = 2;
		EXPECT_LT(zelorec_copyframe(rec, &c), 0) << k;
	}
	RECAPI(r, zelorec_close);
	ASSERT_EQ(1, zelorec_close(rec));
	zelotest::zepixreader reader;
	ASSERT_TRUE(r.read(reader));
	ASSERT_EQ(4, reader.sessions[0].frames);
	ASSERT_EQ(1u, reader.sessions[0].frameoffsets.size());
	for (int k = 0; k < 4; k++)
		EXPECT_EQ(80 * k, reader.sessions[0].frameoffsets[0][(size_t)k]);
}

// The time stamp, replace data and version records hold two views: a
// session of more is refused before anything is written for it.
TEST(RecordingBadInput, SessionsOfMoreThanTwoViewsAreRefused)
{
	recroad r("RECORD", W, H);
	ASSERT_TRUE(r.start());
	E2ERECOPEN p = r.params(10);
	p.attach = 0;
	HZELOREC rec = r.open(p);
	ASSERT_NE(nullptr, rec);
	frameinfo info[5];
	for (frameinfo &i : info) {
		i.width = 8;
		i.height = 4;
		i.rowbytes = 16;
		i.framebytes = 64;
		i.footerbytes = 16;
	}
	auto start = r.entry<E2E_RECSTART>("e2e_recstart");
	EXPECT_EQ(ZELOERR_NOTSUPPORT, start(rec, 0, info, 3, 0));
	EXPECT_EQ(ZELOERR_NOTSUPPORT, start(rec, 0, info, 4, 0));
	EXPECT_EQ(ZELOERR_INVALIDPARAM, start(rec, 0, info, 5, 0));
	EXPECT_EQ(ZELOERR_INVALIDPARAM, start(rec, 0, info, 0, 0));
	info[1].framebytes = -64;
	EXPECT_EQ(ZELOERR_INVALIDVALUE, start(rec, 0, info, 2, 0));
	EXPECT_EQ(1, start(rec, 0, info, 1, 0));
	RECAPI(r, zelorec_close);
	ASSERT_EQ(1, zelorec_close(rec));
	// Nothing of the empty session stays: a file of no session.
	zelotest::zepixreader reader;
	ASSERT_TRUE(r.read(reader));
	EXPECT_EQ(0, reader.sessioncount);
}

// The disk has no room for the next session: its start says so, and the
// file closes with the earlier session whole.
TEST(RecordingBadInput, AFullDiskRefusesTheNextSessionAndKeepsTheEarlierOne)
{
	recroad r("RECORD", W, H, 40);
	ASSERT_TRUE(r.start());
	HZELOREC rec = captured(r, 3, r.params(10));
	ASSERT_NE(nullptr, rec);
	const int n = r.frames(rec);
	ASSERT_GE(n, 1);
	struct stat st;
	ASSERT_EQ(0, stat(r.path.c_str(), &st));
	// Room for what the open session still writes, not for another.
	ASSERT_EQ(1, r.entry<E2E_RECBUDGET>("e2e_recbudget")(rec, (int64_t)st.st_size + 512));
	EXPECT_EQ(ZELOERR_FAILEDWRITEDATA, r.entry<E2E_RECATTACH>("e2e_recattach")(rec, 0));
	ZELOREC_STATUS status;
	memset(&status, 0, sizeof status);
	status.size = sizeof status;
	RECAPI(r, zelorec_status);
	ASSERT_EQ(1, zelorec_status(rec, &status));
	EXPECT_EQ(0, status.flags);
	RECAPI(r, zelorec_close);
	ASSERT_EQ(1, zelorec_close(rec));

	zelotest::zepixreader reader;
	ASSERT_TRUE(r.read(reader));
	ASSERT_EQ(1, reader.sessioncount);
	ASSERT_EQ(n, reader.sessions[0].frames);
	for (int k = 0; k < n; k++) {
		std::string bytes, footer;
		ASSERT_TRUE(reader.image(0, 0, k, bytes));
		ASSERT_TRUE(reader.footer(0, k, footer));
		uint32_t stamp = 0;
		memcpy(&stamp, footer.data(), 4);
		EXPECT_EQ(recroad::pattern((int)stamp, IMAGE), bytes) << k;
	}
}

} // namespace
