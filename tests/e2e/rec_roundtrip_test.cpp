// Round trips: frames captured into a recording come back, through the
// tests' reader of the file and through lockframe and copyframe, with every
// pixel, stamp and user-data byte they were written with: one view, two
// views, four-frame bundles, and recordings whose frames are read out in
// either direction, written by the test and captured.
#include "recroad.h"

#include <map>
#include <set>

namespace {

using rectest::frameinfo;
using rectest::recroad;

struct stamp {
	uint32_t frame;
	ZELO_TIMESTAMP time;
};

// The record that asks for frame k, all else zero.
ZELOREC_FRAME frame_record(int k)
{
	ZELOREC_FRAME f;
	memset(&f, 0, sizeof f);
	f.size = sizeof f;
	f.iFrame = k;
	return f;
}

// Locks frame k of view `view` (0-based) and checks it against `image`;
// answers the frame's stamps.
stamp check_lockframe(recroad &r, HZELOREC rec, int view, int k, const std::string &image, int width, int height)
{
	RECAPI(r, zelorec_lockframe);
	ZELOREC_FRAME f = frame_record(k);
	f.option = view << 20;
	EXPECT_EQ(1, zelorec_lockframe(rec, &f)) << "frame " << k;
	EXPECT_EQ(k, f.iFrame);
	EXPECT_EQ(2, f.type);
	EXPECT_EQ(width, f.width);
	EXPECT_EQ(height, f.height);
	EXPECT_EQ(width * 2, f.rowbytes);
	if (f.buf != nullptr && (size_t)(f.rowbytes * f.height) == image.size())
		EXPECT_EQ(image, std::string(static_cast<const char *>(f.buf), image.size())) << "frame " << k;
	else
		ADD_FAILURE() << "frame " << k << " not locked";
	return { (uint32_t)f.framestamp, f.timestamp };
}

// Copies a rectangle of frame k and checks it against the same rows of `image`.
void check_copyframe(recroad &r, HZELOREC rec, int view, int k, const std::string &image, int width)
{
	RECAPI(r, zelorec_copyframe);
	const int left = 3, top = 1, w = 5, h = 2, rowbytes = 64;
	std::vector<char> buffer(rowbytes * h, 0x77);
	ZELOREC_FRAME f = frame_record(k);
	f.option = view << 20;
	f.buf = buffer.data();
	f.rowbytes = rowbytes;
	f.left = left;
	f.top = top;
	f.width = w;
	f.height = h;
	ASSERT_EQ(1, zelorec_copyframe(rec, &f)) << "frame " << k;
	for (int y = 0; y < h; y++) {
		EXPECT_EQ(image.substr((size_t)((top + y) * width * 2 + left * 2), (size_t)w * 2),
			  std::string(buffer.data() + y * rowbytes, (size_t)w * 2))
			<< "frame " << k << " row " << y;
		EXPECT_EQ(std::string((size_t)(rowbytes - w * 2), 0x77),
			  std::string(buffer.data() + y * rowbytes + w * 2, (size_t)(rowbytes - w * 2)));
	}
}

// Copies whole rows of frame k (read straight from the file when they lie
// there as they are seen) and checks them and the stamps.
void check_copyrows(recroad &r, HZELOREC rec, int k, const std::string &image, int width, const stamp &s)
{
	RECAPI(r, zelorec_copyframe);
	const int rowbytes = width * 2, top = 2, h = 3;
	std::vector<char> buffer((size_t)(rowbytes * h), 0x66);
	ZELOREC_FRAME f = frame_record(k);
	f.buf = buffer.data();
	f.rowbytes = rowbytes;
	f.top = top;
	f.width = width;
	f.height = h;
	ASSERT_EQ(1, zelorec_copyframe(rec, &f)) << "frame " << k;
	EXPECT_EQ(image.substr((size_t)(top * rowbytes), buffer.size()), std::string(buffer.begin(), buffer.end()));
	EXPECT_EQ(s.frame, (uint32_t)f.framestamp);
	EXPECT_EQ(s.time.sec, f.timestamp.sec);
	EXPECT_EQ(2, f.type);
}

// Each frame's stamps kept by the session, by the block records.
void check_stampblocks(recroad &r, HZELOREC rec, int view, const std::vector<stamp> &stamps)
{
	RECAPI(r, zelorec_copymetadatablock);
	const int n = (int)stamps.size();
	std::vector<uint32_t> frames((size_t)n + 1, 0xFFFFFFFF);
	ZELO_FRAMESTAMPBLOCK fb;
	memset(&fb, 0, sizeof fb);
	fb.hdr.size = sizeof fb;
	fb.hdr.iKind = 0x20000;
	fb.hdr.option = view << 20;
	fb.hdr.in_count = n + 5;
	fb.framestamps = frames.data();
	ASSERT_EQ(1, zelorec_copymetadatablock(rec, &fb.hdr));
	EXPECT_EQ(n, fb.hdr.out_count);
	std::vector<ZELO_TIMESTAMP> times((size_t)n);
	ZELO_TIMESTAMPBLOCK tb;
	memset(&tb, 0, sizeof tb);
	tb.hdr.size = sizeof tb;
	tb.hdr.iKind = 0x10000;
	tb.hdr.option = view << 20;
	tb.hdr.in_count = n;
	tb.timestamps = times.data();
	tb.timestampsize = 8;
	ASSERT_EQ(1, zelorec_copymetadatablock(rec, &tb.hdr));
	EXPECT_EQ(n, tb.hdr.out_count);
	EXPECT_EQ(8, tb.timestampvalidsize);
	for (int k = 0; k < n; k++) {
		EXPECT_EQ(stamps[(size_t)k].frame, frames[(size_t)k]) << k;
		EXPECT_EQ(stamps[(size_t)k].time.sec, times[(size_t)k].sec) << k;
		EXPECT_EQ(stamps[(size_t)k].time.microsec, times[(size_t)k].microsec) << k;
	}
	EXPECT_EQ(0xFFFFFFFFu, frames[(size_t)n]);
}

std::string tag(const char *what, int k)
{
	return std::string(what) + "-" + std::to_string(k);
}

// Per-frame, session and file user data written while the session holds
// its frames; read back through getuserdata.
void write_userdata(recroad &r, HZELOREC rec, int frames)
{
	RECAPI(r, zelorec_writeuserdata);
	RECAPI(r, zelorec_getuserdata);
	for (int k = 0; k < frames; k++) {
		std::string bin = tag("bin", k), text = tag("text", k);
		ZELO_USERDATA u;
		memset(&u, 0, sizeof u);
		u.size = sizeof u;
		u.iFrame = k;
		u.userdata = &bin[0];
		u.userdatasize = (int32_t)bin.size();
		u.usertext = &text[0];
		u.usertextsize = (int32_t)text.size();
		ASSERT_EQ(1, zelorec_writeuserdata(rec, &u)) << k;
	}
	const struct {
		int32_t option;
		const char *bin, *text;
	} levels[] = { { 0x2000000, "session-bin", "session text" }, { 0x1000000, "file-bin", "file text" } };
	for (const auto &l : levels) {
		ZELO_USERDATA u;
		memset(&u, 0, sizeof u);
		u.size = sizeof u;
		u.option = l.option;
		u.userdata = (void *)l.bin;
		u.userdatasize = (int32_t)strlen(l.bin);
		u.usertext = (char *)l.text;
		u.usertextsize = (int32_t)strlen(l.text);
		ASSERT_EQ(1, zelorec_writeuserdata(rec, &u));
	}
	ZELO_USERDATA u;
	memset(&u, 0, sizeof u);
	u.size = sizeof u;
	u.iFrame = frames - 1;
	ASSERT_EQ(1, zelorec_getuserdata(rec, &u));
	EXPECT_EQ(tag("bin", frames - 1), std::string(static_cast<const char *>(u.userdata), (size_t)u.userdatasize));
	EXPECT_EQ(tag("text", frames - 1), std::string(u.usertext, (size_t)u.usertextsize));
}

void check_userdata(const zelotest::zepixreader &reader, int frames)
{
	ASSERT_EQ(1u, reader.sessions.size());
	const zelotest::zepixsession &s = reader.sessions[0];
	for (int k = 0; k < frames; k++) {
		EXPECT_EQ(tag("bin", k), s.frameuser[0][(size_t)k].bin);
		EXPECT_EQ(tag("text", k), s.frameuser[0][(size_t)k].text);
	}
	EXPECT_EQ("session-bin", s.sessionuser.bin);
	EXPECT_EQ("session text", s.sessionuser.text);
	EXPECT_EQ("file-bin", reader.fileuser.bin);
	EXPECT_EQ("file text", reader.fileuser.text);
}

E2ERECOPEN with_userdata(recroad &r, int frames)
{
	E2ERECOPEN p = r.params(frames);
	p.filebin = p.filetext = 32;
	p.sessionbin = p.sessiontext = 32;
	p.framebin = p.frametext = 16;
	return p;
}

uint32_t footer_u32(const std::string &footer, size_t at)
{
	uint32_t v = 0;
	if (at + 4 <= footer.size())
		memcpy(&v, footer.data() + at, 4);
	return v;
}

// The file's frames of the one view, in order: each the camera's pattern of
// the frame its stamp names, its footer carrying that frame and time stamp.
void check_file_frames(const zelotest::zepixreader &reader, const std::vector<stamp> &stamps, int image)
{
	ASSERT_EQ((int)stamps.size(), reader.sessions[0].frames);
	for (int k = 0; k < (int)stamps.size(); k++) {
		std::string bytes, footer;
		ASSERT_TRUE(reader.image(0, 0, k, bytes));
		ASSERT_TRUE(reader.footer(0, k, footer));
		EXPECT_EQ(recroad::pattern((int)stamps[(size_t)k].frame, image), bytes) << k;
		EXPECT_EQ(stamps[(size_t)k].frame, footer_u32(footer, (size_t)reader.sessions[0].stampposition)) << k;
		EXPECT_EQ(stamps[(size_t)k].time.sec, footer_u32(footer, (size_t)reader.sessions[0].timeposition)) << k;
	}
}

// Frames the writer could not reach in time are lost, counted and left
// out; every frame written comes back as it was captured.
int recorded(recroad &r, HZELOREC rec, int captured)
{
	int missing = 0;
	const int n = r.frames_when(rec, &missing, [&](int f, int m) { return f + m >= captured; });
	EXPECT_EQ(captured, n + missing);
	EXPECT_GE(n, 1);
	return n;
}

TEST(RecordingRoundTrip, OneViewGivesBackEveryPixelStampAndUserByte)
{
	const int W = 64, H = 8, N = 6, image = W * H * 2;
	recroad r("RECORD", W, H);
	ASSERT_TRUE(r.start());
	ASSERT_EQ(1, r.alloc(N));
	HZELOREC rec = r.open(with_userdata(r, 10));
	ASSERT_NE(nullptr, rec);
	ASSERT_EQ(1, r.snap());
	ASSERT_EQ(1, r.stop());

	const int n = recorded(r, rec, N);
	std::vector<stamp> stamps;
	for (int k = 0; k < n; k++) {
		// The frame stamp names the camera frame; the pixels are its.
		ZELOREC_FRAME f = frame_record(k);
		RECAPI(r, zelorec_lockframe);
		ASSERT_EQ(1, zelorec_lockframe(rec, &f));
		const int camera = f.framestamp;
		if (k > 0) {
			EXPECT_LT(stamps.back().frame, (uint32_t)camera);
		}
		const stamp s = check_lockframe(r, rec, 0, k, recroad::pattern(camera, image), W, H);
		stamps.push_back(s);
		check_copyframe(r, rec, 0, k, recroad::pattern(camera, image), W);
		check_copyrows(r, rec, k, recroad::pattern(camera, image), W, s);
	}
	check_stampblocks(r, rec, 0, stamps);
	write_userdata(r, rec, n);
	RECAPI(r, zelorec_close);
	ASSERT_EQ(1, zelorec_close(rec));

	zelotest::zepixreader reader;
	ASSERT_TRUE(r.read(reader));
	check_file_frames(reader, stamps, image);
	check_userdata(reader, n);
}

// The application's own frames have no room behind them for the footer:
// the recording appends it to each frame it writes, so the file reads back
// with every frame's pixels and stamps.
TEST(RecordingRoundTrip, TheApplicationsOwnFramesComeBackWithTheirStamps)
{
	const int W = 64, H = 8, N = 6, image = W * H * 2;
	recroad r("RECORD", W, H);
	ASSERT_TRUE(r.start());
	std::vector<std::vector<char>> frames((size_t)N, std::vector<char>((size_t)image));
	std::vector<void *> addresses;
	for (std::vector<char> &f : frames)
		addresses.push_back(f.data());
	ZELOBUF_ATTACH attach;
	memset(&attach, 0, sizeof attach);
	attach.size = sizeof attach;
	attach.buffer = addresses.data();
	attach.buffercount = N;
	RECAPI(r, zelobuf_attach);
	ASSERT_EQ(1, zelobuf_attach(r.h, &attach));
	HZELOREC rec = r.open(r.params(10));
	ASSERT_NE(nullptr, rec);
	ASSERT_EQ(1, r.snap());
	ASSERT_EQ(1, r.stop());

	const int n = recorded(r, rec, N);
	std::vector<stamp> stamps;
	for (int k = 0; k < n; k++) {
		ZELOREC_FRAME f = frame_record(k);
		RECAPI(r, zelorec_lockframe);
		ASSERT_EQ(1, zelorec_lockframe(rec, &f));
		stamps.push_back({ (uint32_t)f.framestamp, f.timestamp });
	}
	RECAPI(r, zelorec_close);
	ASSERT_EQ(1, zelorec_close(rec));

	zelotest::zepixreader reader;
	ASSERT_TRUE(r.read(reader));
	check_file_frames(reader, stamps, image);
}

TEST(RecordingRoundTrip, TwoViewsShareEachFrame)
{
	const int W = 64, H = 8, N = 4, half = W * (H / 2) * 2;
	recroad r("RECORD", W, H);
	E2ERECKNOBS knobs = e2e_recknobs_default();
	knobs.views = 2;
	ASSERT_TRUE(r.start(&knobs));
	ASSERT_EQ(1, r.alloc(N));
	HZELOREC rec = r.open(with_userdata(r, 10));
	ASSERT_NE(nullptr, rec);
	ASSERT_EQ(1, r.snap());
	ASSERT_EQ(1, r.stop());

	const int n = recorded(r, rec, N);
	std::vector<stamp> stamps[2];
	for (int k = 0; k < n; k++) {
		for (int v = 0; v < 2; v++) {
			ZELOREC_FRAME f = frame_record(k);
			f.option = (v + 1) << 20;
			RECAPI(r, zelorec_lockframe);
			ASSERT_EQ(1, zelorec_lockframe(rec, &f));
			const std::string whole = recroad::pattern(f.framestamp, 2 * half);
			const std::string part = whole.substr((size_t)(v * half), (size_t)half);
			const stamp s = check_lockframe(r, rec, v + 1, k, part, W, H / 2);
			if (v == 1) {
				EXPECT_EQ(stamps[0].back().frame, s.frame) << "both views show one camera frame";
			}
			stamps[v].push_back(s);
			check_copyframe(r, rec, v + 1, k, part, W);
		}
	}
	check_stampblocks(r, rec, 1, stamps[0]);
	check_stampblocks(r, rec, 2, stamps[1]);
	write_userdata(r, rec, n);
	RECAPI(r, zelorec_close);
	ASSERT_EQ(1, zelorec_close(rec));

	zelotest::zepixreader reader;
	ASSERT_TRUE(r.read(reader));
	const zelotest::zepixsession &s = reader.sessions[0];
	ASSERT_EQ(2, s.views);
	EXPECT_EQ(1, s.stampvieworder);
	for (int k = 0; k < n; k++) {
		const int camera = (int)stamps[0][(size_t)k].frame;
		const std::string whole = recroad::pattern(camera, 2 * half);
		for (int v = 0; v < 2; v++) {
			std::string bytes;
			ASSERT_TRUE(reader.image(0, v, k, bytes));
			EXPECT_EQ(whole.substr((size_t)(v * half), (size_t)half), bytes) << "frame " << k << " view " << v;
		}
		std::string footer;
		ASSERT_TRUE(reader.footer(0, k, footer));
		// Each view's frame stamp, view 1's first.
		EXPECT_EQ((uint32_t)camera, footer_u32(footer, (size_t)s.stampposition));
		EXPECT_EQ((uint32_t)camera, footer_u32(footer, (size_t)s.stampposition + 4));
	}
	check_userdata(reader, n);
}

TEST(RecordingRoundTrip, FourFrameBundlesRecordEveryCameraFrame)
{
	const int W = 64, H = 8, device = 2, bundle = 4, image = W * H * 2;
	recroad r("BUNDLE4", W, H);
	ASSERT_TRUE(r.start());
	// The grabber writes each camera frame and its footer in place.
	RECAPI(r, zeloprop_setvalue);
	ASSERT_EQ(1, zeloprop_setvalue(r.h, ZELO_IDPROP_PRIMARYBUFFERMODE, 2));
	ASSERT_EQ(1, r.alloc(device));
	HZELOREC rec = r.open(with_userdata(r, 16));
	ASSERT_NE(nullptr, rec);
	ASSERT_EQ(1, r.snap());
	// A device frame is one write of four camera frames.
	const auto settled = [&](int f, int m) { return f / bundle + m >= device; };
	ASSERT_EQ(1, r.stop());

	int missing = 0;
	const int n = r.frames_when(rec, &missing, settled);
	ASSERT_GE(n, bundle) << "missing " << missing;
	EXPECT_EQ(0, n % bundle);
	EXPECT_EQ(device, n / bundle + missing);
	std::vector<stamp> stamps;
	for (int k = 0; k < n; k++) {
		ZELOREC_FRAME f = frame_record(k);
		RECAPI(r, zelorec_lockframe);
		ASSERT_EQ(1, zelorec_lockframe(rec, &f));
		// Each camera frame carries its own stamp: its number.
		if (k % bundle != 0) {
			EXPECT_EQ(stamps.back().frame + 1, (uint32_t)f.framestamp) << k;
		}
		const stamp s = check_lockframe(r, rec, 0, k, recroad::pattern(f.framestamp, image), W, H);
		stamps.push_back(s);
	}
	check_stampblocks(r, rec, 0, stamps);
	write_userdata(r, rec, n);
	RECAPI(r, zelorec_close);
	ASSERT_EQ(1, zelorec_close(rec));

	zelotest::zepixreader reader;
	ASSERT_TRUE(r.read(reader));
	const zelotest::zepixsession &s = reader.sessions[0];
	ASSERT_EQ(n, s.frames);
	// Emulated bundles: one frame a slot, stamps in each frame's footer.
	EXPECT_EQ(1, s.viewinfo[0].framesperbundle);
	EXPECT_EQ(2, s.stamppositiontype);
	for (int k = 0; k < n; k++) {
		std::string bytes, footer;
		ASSERT_TRUE(reader.image(0, 0, k, bytes));
		ASSERT_TRUE(reader.footer(0, k, footer));
		EXPECT_EQ(recroad::pattern((int)stamps[(size_t)k].frame, image), bytes) << k;
		EXPECT_EQ(stamps[(size_t)k].frame, footer_u32(footer, (size_t)s.stampposition)) << k;
		EXPECT_EQ(stamps[(size_t)k].time.sec, footer_u32(footer, (size_t)s.timeposition)) << k;
	}
	check_userdata(reader, n);
}

// Frames read out in either direction: the image attribute word in each
// frame's footer says which; a reversed frame reads back turned over.
TEST(RecordingRoundTrip, ABidirectionalRecordingReadsReversedFramesTurned)
{
	const int W = 8, H = 4, rowbytes = W * 2, image = rowbytes * H, footer = 16, N = 4;
	recroad r("RECORD", 64, 8);
	E2ERECKNOBS knobs = e2e_recknobs_default();
	knobs.bidirection = 1;
	knobs.readoutdirection = 1;
	knobs.footeroffsets[0] = 0;
	knobs.footeroffsets[1] = 4;
	knobs.footeroffsets[2] = -1;
	knobs.footeroffsets[3] = 12;
	knobs.attributeflags = 1;
	ASSERT_TRUE(r.start(&knobs));
	HZELOREC rec = r.open([&] {
		E2ERECOPEN p = r.params(10);
		p.attach = 0;
		return p;
	}());
	ASSERT_NE(nullptr, rec);
	frameinfo info;
	info.width = W;
	info.height = H;
	info.rowbytes = rowbytes;
	info.framebytes = image;
	info.footerbytes = footer;
	ASSERT_EQ(1, r.entry<E2E_RECSTART>("e2e_recstart")(rec, 0, &info, 1, 0));

	// Frame k: row y holds bytes (16k + y); odd frames were read out reversed.
	std::vector<std::string> frames;
	for (int k = 0; k < N; k++) {
		std::string f((size_t)(image + footer), '\0');
		for (int y = 0; y < H; y++)
			memset(&f[(size_t)(y * rowbytes)], 16 * k + y, rowbytes);
		const uint32_t words[4] = { (uint32_t)(100 + k), 5000u + k, 0, (uint32_t)(k % 2) };
		memcpy(&f[(size_t)image], words, sizeof words);
		frames.push_back(f);
	}
	for (int k = 0; k < N; k++)
		ASSERT_EQ(1, r.entry<E2E_RECWRITE>("e2e_recwrite")(rec, &frames[(size_t)k][0], image + footer));
	ASSERT_TRUE(r.waitfor(rec, 0x10000000, N));

	RECAPI(r, zelorec_lockframe);
	RECAPI(r, zelorec_copyframe);
	for (int k = 0; k < N; k++) {
		ZELOREC_FRAME f = frame_record(k);
		ASSERT_EQ(1, zelorec_lockframe(rec, &f));
		EXPECT_EQ(100 + k, f.framestamp);
		EXPECT_EQ(5000u + k, f.timestamp.sec);
		for (int y = 0; y < H; y++) {
			const int stored = k % 2 ? H - 1 - y : y;
			EXPECT_EQ((char)(16 * k + stored), static_cast<const char *>(f.buf)[y * rowbytes]) << k << " " << y;
		}
		// Rows 1 and 2 of the frame as seen: from the turned rows of a
		// reversed frame.
		char rect[2 * 6] = {};
		ZELOREC_FRAME c;
		memset(&c, 0, sizeof c);
		c.size = sizeof c;
		c.iFrame = k;
		c.buf = rect;
		c.rowbytes = 6;
		c.left = 2;
		c.top = 1;
		c.width = 3;
		c.height = 2;
		ASSERT_EQ(1, zelorec_copyframe(rec, &c));
		for (int y = 0; y < 2; y++) {
			const int seen = 1 + y;
			const int stored = k % 2 ? H - 1 - seen : seen;
			EXPECT_EQ((char)(16 * k + stored), rect[y * 6]) << k << " " << y;
		}
	}
	RECAPI(r, zelorec_close);
	ASSERT_EQ(1, zelorec_close(rec));

	zelotest::zepixreader reader;
	ASSERT_TRUE(r.read(reader));
	EXPECT_EQ(0x02010000u, reader.version);
	const zelotest::zepixsession &s = reader.sessions[0];
	EXPECT_EQ(0x02010000u, s.version);
	EXPECT_EQ(12, s.attributeposition);
	EXPECT_EQ(1, s.attributeflags);
	ASSERT_FALSE(s.propids.empty());
	EXPECT_EQ((uint32_t)ZELO_IDPROP_READOUTDIRECTION, s.propids[0]);
	EXPECT_EQ((double)(0x10000000 + 1), s.propvalues[0]);
	for (int k = 0; k < N; k++) {
		std::string bytes;
		ASSERT_TRUE(reader.slot(0, k, bytes));
		EXPECT_EQ(frames[(size_t)k], bytes) << k;
	}
}

// The same, captured: a camera whose frames are read out in either
// direction says which in each frame's image attribute, the frame footer
// carries that word into the recording, and a frame read back comes turned
// exactly when the device's own frame record gives it an attribute.
TEST(RecordingRoundTrip, ACapturedBidirectionalRecordingKeepsEachFramesImageAttribute)
{
	const int W = 16, H = 4, N = 6, rowbytes = W * 2, image = rowbytes * H;
	recroad r("RECORD", W, H, 30);
	E2ERECKNOBS knobs = e2e_recknobs_default();
	knobs.bidirection = 1;
	knobs.readoutdirection = 1;
	knobs.attributes = 1;
	knobs.attributeflags = 1;
	ASSERT_TRUE(r.start(&knobs));
	ASSERT_EQ(1, r.alloc(N));
	HZELOREC rec = r.open(r.params(10));
	ASSERT_NE(nullptr, rec);
	ASSERT_EQ(1, r.snap());
	ASSERT_EQ(1, r.stop());
	const int n = recorded(r, rec, N);

	// The device's frames: each one's frame stamp and image attribute.
	RECAPI(r, zelobuf_lockframe);
	std::map<int32_t, int32_t> attribute;
	for (int i = 0; i < N; i++) {
		ZELOBUF_FRAME f;
		memset(&f, 0, sizeof f);
		f.size = sizeof f;
		f.iFrame = i;
		f.option = ZELOBUF_FRAME_OPTION__IMAGEATTRIBUTE;
		ASSERT_EQ(1, zelobuf_lockframe(r.h, &f)) << i;
		attribute[f.framestamp] = f.camerastamp;
	}
	std::set<int32_t> seen;
	for (const auto &a : attribute)
		seen.insert(a.second);
	ASSERT_EQ((std::set<int32_t>{ 0, 1 }), seen) << "frames read out both ways";

	RECAPI(r, zelorec_lockframe);
	for (int k = 0; k < n; k++) {
		ZELOREC_FRAME f = frame_record(k);
		ASSERT_EQ(1, zelorec_lockframe(rec, &f)) << k;
		ASSERT_EQ(1u, attribute.count(f.framestamp)) << k;
		const bool turned = attribute[f.framestamp] >= 1;
		const std::string stored = recroad::pattern(f.framestamp, image);
		ASSERT_NE(nullptr, f.buf);
		for (int y = 0; y < H; y++) {
			const int from = turned ? H - 1 - y : y;
			EXPECT_EQ(stored.substr((size_t)(from * rowbytes), rowbytes),
				  std::string(static_cast<const char *>(f.buf) + y * rowbytes, rowbytes))
				<< "frame " << k << (turned ? ", turned" : "") << ", row " << y;
		}
	}
	RECAPI(r, zelorec_close);
	ASSERT_EQ(1, zelorec_close(rec));

	zelotest::zepixreader reader;
	ASSERT_TRUE(r.read(reader));
	const zelotest::zepixsession &s = reader.sessions[0];
	ASSERT_EQ(12, s.attributeposition) << "behind the frame and time stamps";
	EXPECT_EQ(1, s.attributeflags);
	for (int k = 0; k < n; k++) {
		std::string footer;
		ASSERT_TRUE(reader.footer(0, k, footer));
		const uint32_t stamp = footer_u32(footer, (size_t)s.stampposition);
		EXPECT_EQ((uint32_t)attribute[(int32_t)stamp], footer_u32(footer, (size_t)s.attributeposition)) << k;
	}
}

} // namespace
