// Reading recorded frames back and the recording's metadata and user data,
// through the public interface: the newest frame, a rectangle too wide,
// turned views, pixel types, processing bits, bytes a replace marker
// covered, user data records of other sizes, block records, and frame
// indexes before the session.
#include "recroad.h"

#include <list>

#include "zelomsg.h"

namespace {

using rectest::frameinfo;
using rectest::recroad;

const int W = 64, H = 8, IMAGE = W * H * 2;

// A captured session of `frames` frames, ended; the recording stays open.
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

ZELOREC_FRAME framerecord(int index, int option = 0)
{
	ZELOREC_FRAME f;
	memset(&f, 0, sizeof f);
	f.size = sizeof f;
	f.iFrame = index;
	f.option = option;
	return f;
}

TEST(RecordingRead, TheNewestFrameAndARectangleTooWide)
{
	recroad r("RECORD", W, H);
	ASSERT_TRUE(r.start());
	HZELOREC rec = captured(r, 4, r.params(10));
	ASSERT_NE(nullptr, rec);
	RECAPI(r, zelorec_lockframe);
	RECAPI(r, zelorec_copyframe);
	const int n = r.frames(rec);
	ASSERT_GE(n, 2);
	ZELOREC_FRAME f = framerecord(-1);
	ASSERT_EQ(1, zelorec_lockframe(rec, &f));
	EXPECT_EQ(n - 1, f.iFrame);
	EXPECT_EQ(recroad::pattern(f.framestamp, IMAGE), std::string(static_cast<const char *>(f.buf), IMAGE));
	ZELOREC_FRAME one = framerecord(1);
	ASSERT_EQ(1, zelorec_lockframe(rec, &one));
	const int camera = one.framestamp;

	std::vector<char> buffer(2 * IMAGE, 0x5C);
	ZELOREC_FRAME c = framerecord(1);
	c.buf = buffer.data();
	c.rowbytes = 2 * W + 2;
	c.width = W + 1;
	c.height = 2;
	const ZELOREC_FRAME before = c;
	EXPECT_EQ(ZELOERR_INVALIDVALUE, zelorec_copyframe(rec, &c));
	EXPECT_EQ(0, memcmp(&before, &c, sizeof c));
	EXPECT_EQ(std::string(buffer.size(), 0x5C), std::string(buffer.begin(), buffer.end()));
	c.width = W;
	ASSERT_EQ(1, zelorec_copyframe(rec, &c));
	EXPECT_EQ(recroad::pattern(camera, IMAGE).substr(0, 2 * W), std::string(buffer.data(), 2 * W));
	RECAPI(r, zelorec_close);
	EXPECT_EQ(1, zelorec_close(rec));
}

// Frames the test writes itself with the view's answers of `knobs`.
class crafted
{
public:
	crafted(recroad &r, frameinfo info) : m_r(r), m_info(info)
	{
		E2ERECOPEN p = r.params(10);
		p.attach = 0;
		rec = r.open(p);
		if (rec != nullptr)
			started = r.entry<E2E_RECSTART>("e2e_recstart")(rec, 0, &m_info, 1, 0);
	}
	bool write(const std::string &frame)
	{
		m_frames.push_back(frame);
		const int before = m_r.count(rec, 0x10000000);
		return m_r.entry<E2E_RECWRITE>("e2e_recwrite")(rec, &m_frames.back()[0], (int)frame.size()) == 1 &&
		       m_r.waitfor(rec, 0x10000000, before + 1);
	}

	HZELOREC rec = nullptr;
	int started = 0;

private:
	recroad &m_r;
	frameinfo m_info;
	std::list<std::string> m_frames;
};

frameinfo layout(int width, int height, int pixeltype, int footer)
{
	frameinfo info;
	info.pixeltype = pixeltype;
	info.width = width;
	info.height = height;
	info.rowbytes = width * 2;
	info.framebytes = width * 2 * height;
	info.footerbytes = footer;
	return info;
}

// 16-bit pixels valued y x 16 + x, then the footer.
std::string pixels(int width, int height, int footer)
{
	std::string f((size_t)(width * height * 2 + footer), '\0');
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++) {
			const uint16_t v = (uint16_t)(y * 16 + x);
			memcpy(&f[(size_t)((y * width + x) * 2)], &v, 2);
		}
	return f;
}

struct shape {
	const char *name;
	int processtype, pixeltype;
	bool swapped;
};

class RecordingReadShape : public testing::TestWithParam<shape>
{
};

TEST_P(RecordingReadShape, TheFrameIsReportedAsItIsSeen)
{
	const shape &s = GetParam();
	const int w = 8, h = 4;
	recroad r("RECORD", W, H);
	E2ERECKNOBS knobs = e2e_recknobs_default();
	knobs.processtype = s.processtype;
	ASSERT_TRUE(r.start(&knobs));
	crafted c(r, layout(w, h, s.pixeltype, 16));
	ASSERT_EQ(1, c.started);
	ASSERT_TRUE(c.write(pixels(w, h, 16)));
	RECAPI(r, zelorec_lockframe);
	HZELOREC c_rec = c.rec;
	ZELOREC_FRAME f = framerecord(0);
	ASSERT_EQ(1, zelorec_lockframe(c_rec, &f));
	EXPECT_EQ(2, f.type);
	EXPECT_EQ(s.swapped ? h : w, f.width);
	EXPECT_EQ(s.swapped ? w : h, f.height);
	EXPECT_EQ(f.width * 2, f.rowbytes);
	if (s.swapped) {
		// Turned a quarter: row r of the frame as seen is column r, read
		// from the bottom row up.
		const uint16_t *p = static_cast<const uint16_t *>(f.buf);
		for (int row = 0; row < w; row++)
			for (int i = 0; i < h; i++)
				EXPECT_EQ((h - 1 - i) * 16 + row, p[row * h + i]) << row << "," << i;
		// A rectangle is cut from the frame as it is seen.
		const std::vector<uint16_t> seen(p, p + w * h);
		RECAPI(r, zelorec_copyframe);
		uint16_t rect[3 * 2];
		ZELOREC_FRAME c = framerecord(0);
		c.buf = rect;
		c.rowbytes = 2 * 2;
		c.left = 1;
		c.top = 4;
		c.width = 2;
		c.height = 3;
		ASSERT_EQ(1, zelorec_copyframe(c_rec, &c));
		for (int y = 0; y < 3; y++)
			for (int x = 0; x < 2; x++)
				EXPECT_EQ(seen[(size_t)((4 + y) * h + 1 + x)], rect[y * 2 + x]) << x << "," << y;
	}
	RECAPI(r, zelorec_close);
	EXPECT_EQ(1, zelorec_close(c.rec));
}

INSTANTIATE_TEST_SUITE_P(Shapes, RecordingReadShape,
			 testing::Values(shape{ "Turned", 0x40001, 2, true }, shape{ "Mono12", 1, 3, false },
					 shape{ "Mono12Packed", 1, 5, false }),
			 [](const testing::TestParamInfo<shape> &i) { return std::string(i.param.name); });

// The processing bits of a read: high contrast only when the session has
// it on, other processing not at all.
struct processing {
	const char *name;
	int supported, enabled, option, result;
};

class RecordingReadProcessing : public testing::TestWithParam<processing>
{
};

TEST_P(RecordingReadProcessing, OnlyHighContrastTheSessionHasIsDone)
{
	const processing &p = GetParam();
	const int w = 8, h = 4;
	recroad r("RECORD", W, H);
	E2ERECKNOBS knobs = e2e_recknobs_default();
	knobs.hcsupport = p.supported;
	knobs.hcenable = p.enabled;
	knobs.hckernelsize = 3;
	for (double &k : knobs.hckernel)
		k = 1.0 / 9;
	knobs.hcparam1 = 5;
	knobs.hcparam2 = 7;
	ASSERT_TRUE(r.start(&knobs));
	crafted c(r, layout(w, h, 2, 16));
	ASSERT_EQ(1, c.started);
	ASSERT_TRUE(c.write(pixels(w, h, 16)));
	RECAPI(r, zelorec_lockframe);
	RECAPI(r, zelorec_copyframe);
	ZELOREC_FRAME f = framerecord(0, p.option);
	EXPECT_EQ(p.result, zelorec_lockframe(c.rec, &f));
	char rect[16 * 4];
	ZELOREC_FRAME cf = framerecord(0, p.option);
	cf.buf = rect;
	cf.rowbytes = 16;
	cf.width = 8;
	cf.height = 4;
	EXPECT_EQ(p.result, zelorec_copyframe(c.rec, &cf));
	RECAPI(r, zelorec_close);
	ASSERT_EQ(1, zelorec_close(c.rec));

	zelotest::zepixreader reader;
	ASSERT_TRUE(r.read(reader));
	const zelotest::zepixsession &s = reader.sessions[0];
	EXPECT_EQ(p.supported != 0, s.hasprocess);
	if (s.hasprocess) {
		EXPECT_EQ((uint64_t)p.enabled, s.processflags);
		// Supported but off at the start: the processing data is all zero.
		EXPECT_EQ(p.enabled ? 3 : 0, s.kernelsize);
		EXPECT_EQ(p.enabled ? 1 : 0, s.kernelflags);
		EXPECT_EQ(p.enabled ? 1.0 / 9 : 0.0, s.kernel[4]);
		EXPECT_EQ(p.enabled ? 7 : 0, s.processparam2);
	}
}

INSTANTIATE_TEST_SUITE_P(
	Bits, RecordingReadProcessing,
	testing::Values(processing{ "HighContrastOn", 1, 1, 0x10, 1 },
			processing{ "HighContrastOff", 1, 0, 0x10, ZELOERR_INVALIDMEMBER_3 },
			processing{ "HighContrastUnsupported", 0, 0, 0x10, ZELOERR_INVALIDMEMBER_3 },
			processing{ "HighContrastAndMore", 1, 1, 0x30, ZELOERR_INVALIDMEMBER_3 },
			processing{ "OtherProcessing", 1, 1, 0x20, ZELOERR_NOTIMPLEMENT },
			processing{ "None", 1, 0, 0, 1 }),
	[](const testing::TestParamInfo<processing> &i) { return std::string(i.param.name); });

// A frame whose first bytes carry the replace marker: its footer holds the
// bytes the marker covered, and a read puts them back.
TEST(RecordingRead, BytesUnderTheReplaceMarkerArePutBack)
{
	const int w = 8, h = 4, image = w * h * 2, footer = 24;
	recroad r("RECORD", W, H);
	E2ERECKNOBS knobs = e2e_recknobs_default();
	knobs.replacemarker = 1;
	knobs.firstwrite = 8;
	knobs.footeroffsets[0] = 0;
	knobs.footeroffsets[1] = 4;
	knobs.footeroffsets[2] = 12;
	knobs.footeroffsets[3] = -1;
	ASSERT_TRUE(r.start(&knobs));
	crafted c(r, layout(w, h, 2, footer));
	ASSERT_EQ(1, c.started);
	const std::string original = pixels(w, h, footer);
	std::string stored = original;
	static const uint8_t marker[8] = { 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF };
	memcpy(&stored[8], marker, 8);
	memcpy(&stored[image + 12], &original[8], 8);
	ASSERT_TRUE(c.write(stored));
	// A frame whose marker is gone is not written.
	std::string broken = stored;
	broken[10] = 0x12;
	RECAPI(r, zelorec_lockframe);
	RECAPI(r, zelorec_copyframe);
	ZELOREC_FRAME f = framerecord(0);
	ASSERT_EQ(1, zelorec_lockframe(c.rec, &f));
	EXPECT_EQ(original.substr(0, image), std::string(static_cast<const char *>(f.buf), image));
	char row[16];
	ZELOREC_FRAME cf = framerecord(0);
	cf.buf = row;
	cf.rowbytes = 16;
	cf.width = 8;
	cf.height = 1;
	ASSERT_EQ(1, zelorec_copyframe(c.rec, &cf));
	EXPECT_EQ(original.substr(0, 16), std::string(row, 16));
	const int lost = r.count(c.rec, 4);
	EXPECT_EQ(1, r.entry<E2E_RECWRITE>("e2e_recwrite")(c.rec, &broken[0], (int)broken.size()));
	EXPECT_TRUE(r.waitfor(c.rec, 4, lost + 1));
	RECAPI(r, zelorec_close);
	ASSERT_EQ(1, zelorec_close(c.rec));
	zelotest::zepixreader reader;
	ASSERT_TRUE(r.read(reader));
	ASSERT_EQ(1, reader.sessions[0].frames);
	EXPECT_TRUE(reader.sessions[0].hasreplace);
	EXPECT_EQ(8, reader.sessions[0].replaceunit[0]);
	EXPECT_EQ(8, reader.sessions[0].replaceimageoffset[0]);
	std::string slot;
	ASSERT_TRUE(reader.slot(0, 0, slot));
	EXPECT_EQ(stored, slot);
}

// The user data record and the metadata records at their edges.
TEST(RecordingRead, UserDataAndMetadataRecordsAtTheirEdges)
{
	recroad r("RECORD", W, H);
	ASSERT_TRUE(r.start());
	E2ERECOPEN p = r.params(10);
	p.filebin = p.filetext = 32;
	p.framebin = p.frametext = 16;
	HZELOREC rec = captured(r, 5, p);
	ASSERT_NE(nullptr, rec);
	RECAPI(r, zelorec_writeuserdata);
	RECAPI(r, zelorec_getuserdata);
	RECAPI(r, zelorec_writemetadata);
	RECAPI(r, zelorec_lockmetadata);
	RECAPI(r, zelorec_lockmetadatablock);
	RECAPI(r, zelorec_copymetadatablock);

	char bin[] = "frame-zero";
	ZELO_USERDATA u;
	memset(&u, 0, sizeof u);
	u.size = sizeof u;
	u.iFrame = 0;
	u.userdata = bin;
	u.userdatasize = (int32_t)strlen(bin);
	ASSERT_EQ(1, zelorec_writeuserdata(rec, &u));
	// A frame index before the session is as far outside as one past it.
	u.iFrame = -1;
	EXPECT_EQ(ZELOERR_INVALIDVALUE, zelorec_writeuserdata(rec, &u));
	u.iFrame = 10;
	EXPECT_EQ(ZELOERR_INVALIDVALUE, zelorec_writeuserdata(rec, &u));
	// Bytes counted where no bytes are given are refused, not read.
	u.iFrame = 0;
	u.userdata = nullptr;
	EXPECT_EQ(ZELOERR_INVALIDVALUE, zelorec_writeuserdata(rec, &u));
	u.userdata = bin;

	// A record of 16 bytes gets 16 bytes back (the session's answer; the
	// module's proxy refuses records shorter than 48 before); one of 64
	// has 48 to 63 zeroed.
	struct {
		ZELO_USERDATA u;
		uint8_t more[16];
	} big;
	memset(&big, 0xCC, sizeof big);
	big.u.size = 16;
	big.u.iFrame = 0;
	EXPECT_EQ(ZELOERR_INVALIDPARAM, zelorec_getuserdata(rec, &big.u));
	ASSERT_EQ(1, r.entry<E2E_RECDIRECT>("e2e_recdirect")(rec, ZELOMSG_ID_ZELOREC_GETUSERDATA, &big.u));
	EXPECT_EQ(16, big.u.size);
	EXPECT_NE(nullptr, big.u.userdata);
	EXPECT_EQ((int32_t)0xCCCCCCCC, big.u.userdatasize);
	big.u.size = sizeof big;
	big.u.option = 0;
	ASSERT_EQ(1, zelorec_getuserdata(rec, &big.u));
	EXPECT_EQ((int32_t)strlen(bin), big.u.userdatasize);
	EXPECT_EQ(std::string(bin), std::string(static_cast<const char *>(big.u.userdata), strlen(bin)));
	EXPECT_EQ(std::string(16, '\0'), std::string(reinterpret_cast<const char *>(big.more), 16));
	for (int bad : { -1, r.frames(rec) }) {
		ZELO_USERDATA g;
		memset(&g, 0, sizeof g);
		g.size = sizeof g;
		g.iFrame = bad;
		EXPECT_EQ(ZELOERR_INVALIDPARAM, zelorec_getuserdata(rec, &g)) << bad;
	}

	// A binary count of 0 for the file clears its whole binary area.
	char fill[32];
	memset(fill, 0x41, sizeof fill);
	ZELO_USERDATABIN b;
	memset(&b, 0, sizeof b);
	b.hdr.size = sizeof b;
	b.hdr.iKind = 2;
	b.hdr.option = 0x1000000;
	b.bin = fill;
	b.binsize = 40;
	ASSERT_EQ(1, zelorec_writemetadata(rec, &b.hdr));
	EXPECT_EQ(32, b.binsize);
	b.binsize = 0;
	ASSERT_EQ(1, zelorec_writemetadata(rec, &b.hdr));
	EXPECT_EQ(0, b.binsize);
	ZELO_USERDATABIN l;
	memset(&l, 0, sizeof l);
	l.hdr.size = sizeof l;
	l.hdr.iKind = 2;
	l.hdr.option = 0x1000000;
	ASSERT_EQ(1, zelorec_lockmetadata(rec, &l.hdr));
	EXPECT_EQ(0, l.binsize);
	ASSERT_NE(nullptr, l.bin);
	EXPECT_EQ(std::string(32, '\0'), std::string(static_cast<const char *>(l.bin), 32));
	// A target that is none of frame, file and session stores nothing.
	b.hdr.option = 0x3000000;
	b.binsize = 4;
	EXPECT_EQ(1, zelorec_writemetadata(rec, &b.hdr));

	// A block lock of count 0 runs from its first frame to the newest.
	const int n = r.frames(rec);
	ASSERT_GE(n, 2);
	std::vector<uint32_t> seen;
	for (int k = 0; k < n; k++) {
		ZELOREC_FRAME f = framerecord(k);
		RECAPI(r, zelorec_lockframe);
		ASSERT_EQ(1, zelorec_lockframe(rec, &f));
		seen.push_back((uint32_t)f.framestamp);
	}
	ZELO_FRAMESTAMPBLOCK fb;
	memset(&fb, 0, sizeof fb);
	fb.hdr.size = sizeof fb;
	fb.hdr.iKind = 0x20000;
	fb.hdr.iFrame = 1;
	ASSERT_EQ(1, zelorec_lockmetadatablock(rec, &fb.hdr));
	EXPECT_EQ(n - 1, fb.hdr.out_count);
	ASSERT_NE(nullptr, fb.framestamps);
	for (int k = 1; k < n; k++)
		EXPECT_EQ(seen[(size_t)k], fb.framestamps[k - 1]) << k;
	// A block copy from -1 copies the newest frame only.
	uint32_t stamps[4] = { 9, 9, 9, 9 };
	fb.hdr.iFrame = -1;
	fb.hdr.in_count = 4;
	fb.framestamps = stamps;
	ASSERT_EQ(1, zelorec_copymetadatablock(rec, &fb.hdr));
	EXPECT_EQ(1, fb.hdr.out_count);
	EXPECT_EQ(seen.back(), stamps[0]);
	EXPECT_EQ(9u, stamps[1]);
	// Time stamps come as 8-byte entries whatever entry size is asked.
	ZELO_TIMESTAMP times[4];
	memset(times, 0xEE, sizeof times);
	ZELO_TIMESTAMPBLOCK tb;
	memset(&tb, 0, sizeof tb);
	tb.hdr.size = sizeof tb;
	tb.hdr.iKind = 0x10000;
	tb.hdr.iFrame = 0;
	tb.hdr.in_count = 2;
	tb.timestamps = times;
	tb.timestampsize = 16;
	ASSERT_EQ(1, zelorec_copymetadatablock(rec, &tb.hdr));
	EXPECT_EQ(2, tb.hdr.out_count);
	EXPECT_EQ(8, tb.timestampvalidsize);
	EXPECT_NE(0u, times[0].sec);
	EXPECT_NE(0u, times[1].sec);
	EXPECT_EQ(0xEEEEEEEEu, times[2].sec);
	RECAPI(r, zelorec_close);
	EXPECT_EQ(1, zelorec_close(rec));
}

} // namespace
