// Frame access of the grabber-backed view: copies of a rectangle in pieces
// (views, bundle frames, edge flags, processing options, replaced first
// data), the old interface's whole-frame data conversions, frames with the
// maker's header, display bitmaps and the bytes in front of a raw image.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "fakedevice.h"
#include "fakegrabber.h"
#include "framebuffer.h"
#include "grabview.h"
#include "imageprocess.h"

namespace {

// A grabber that keeps the stream type it was given.
class streamgrabber : public fakegrabber
{
public:
	streamtype kept;
	uint32_t grabout = 0; // the stream the grabber delivers, 0: as given
	int get_grabout_streamtype(streamtype &st) override
	{
		st = grabout != 0 ? streamtype((streamtype_value)grabout) : kept;
		return 1;
	}
	int set_streamtype(streamtype st) override
	{
		kept = st;
		return 1;
	}
	int get_streamtype(streamtype &st) override
	{
		st = kept;
		return 1;
	}
};

// The test view with the family answers frame access asks for.
class lockview : public grabview
{
public:
	int left = 0, top = 0;
	int multiview = 0;
	int emulated = 0;
	int bidirection = 0, readoutmask = 0;
	int highcontrast = 1, highcontrast_calls = 0;
	int hc_level = 0, hc_factor = 100;
	int footer_offset = -1, footer_bytes = 0;
	std::vector<std::vector<int32_t>> viewgeometry;

	using viewgrab::m_bitstype;
	using viewgrab::m_stamp_attribute;
	using viewgrab::m_slot_count;

	// A 16-bit (or 8-bit) monochrome image of w x h pixels, rows packed.
	void geometry(int w, int h, int samplebytes = 2)
	{
		width = w;
		height = h;
		m_dimension.user_width = w;
		m_dimension.user_height = h;
		m_dimension.user_rowbytes = w * samplebytes;
		m_dimension.user_framebytes = w * samplebytes * h;
		m_dimension.buffer_rowbytes = m_dimension.user_rowbytes;
		m_dimension.buffer_framebytes = m_dimension.user_framebytes;
		m_dimension.raw_rowbytes = m_dimension.user_rowbytes;
		m_dimension.raw_framebytes = m_dimension.user_framebytes;
		setvalue_datatype(samplebytes == 1 ? 1 : 2);
	}
	void rawrowbytes(int bytes) { m_dimension.raw_rowbytes = bytes; }
	void rawheight(int rows)
	{
		m_dimension.raw_width = m_dimension.user_width;
		m_dimension.raw_height = rows;
		m_dimension.raw_framebytes = rows * m_dimension.raw_rowbytes;
	}
	void userrowbytes(int bytes) { m_dimension.user_rowbytes = bytes; }
	// Identity tables for unpacking 12-bit packed samples.
	void packedlut()
	{
		COPYLUTPARAM p = { (int32_t)0x9000000F, 0, 4095, 0, 4095 };
		m_imageprocess->set_lutparam(p);
	}
	int get_grabarea(const GRABAREAUNIT &u, GRABAREA &raw, GRABAREA &user) override
	{
		const int r = grabview::get_grabarea(u, raw, user);
		user.left = left;
		user.top = top;
		return r;
	}
	int is_onecamera_multiview_mode() override { return multiview; }
	int get_viewgeometry(int view, int32_t g[6]) override
	{
		if (view < 1 || view > (int)viewgeometry.size())
			return 0;
		for (int i = 0; i < 6; i++)
			g[i] = viewgeometry[(size_t)view - 1][(size_t)i];
		return 1;
	}
	int is_framebundle_emulation() override { return emulated; }
	int is_necessary_bidirection_imageprocess() override { return bidirection; }
	int get_zelofooter_imageattribute_bitmask_readoutdir() override { return readoutmask; }
	int get_highcontrast_param(int &size, double *&weights, int &level, int &factor) override
	{
		highcontrast_calls++;
		if (!highcontrast)
			return 0;
		size = 3;
		weights = nullptr;
		level = hc_level;
		factor = hc_factor;
		return 1;
	}
	// Families answer the footer's length first, then where it starts.
	int get_append_footerinfo(int &bytes, int &offset) override
	{
		if (footer_offset < 0)
			return 0;
		bytes = footer_bytes;
		offset = footer_offset;
		return 1;
	}
};

// An opened view with buffers attached over a device of four frames.
struct lockfixture {
	streamgrabber grabber;
	fakedevice device;
	framebuffer frames;
	lockview view;
	explicit lockfixture(int w = 8, int h = 4, int samplebytes = 2, int framebytes = 256) : device(4, framebytes)
	{
		frames.alloc(framebytes, 4, 0, 0, 0);
		view.m_frameset = &frames;
		view.geometry(w, h, samplebytes);
		view.streamword = samplebytes == 1 ? 8 : 16;
		view.initialize(&grabber, nullptr);
		EXPECT_EQ(1, view.open(&device));
		EXPECT_EQ(1, view.attachbuffer(nullptr, 4, 0));
	}
	~lockfixture()
	{
		view.close(0);
		view.m_frameset = nullptr;
	}
};

// A source frame whose 16-bit sample at (x, y) is 100 y + x.
std::vector<uint8_t> pattern16(int w, int h, int rowbytes)
{
	std::vector<uint8_t> f((size_t)rowbytes * h, 0xEE);
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++) {
			const uint16_t v = (uint16_t)(100 * y + x);
			memcpy(&f[(size_t)y * rowbytes + 2 * (size_t)x], &v, 2);
		}
	return f;
}

uint16_t at16(const std::vector<uint8_t> &b, int rowbytes, int x, int y)
{
	uint16_t v;
	memcpy(&v, &b[(size_t)y * rowbytes + 2 * (size_t)x], 2);
	return v;
}

ZELOBUF_FRAME record(void *buf, int rowbytes, int left, int top, int width, int height, int option = 0)
{
	ZELOBUF_FRAME r;
	memset(&r, 0, sizeof r);
	r.size = sizeof r;
	r.option = option;
	r.iFrame = 0;
	r.buf = buf;
	r.rowbytes = rowbytes;
	r.left = left;
	r.top = top;
	r.width = width;
	r.height = height;
	return r;
}

} // namespace

TEST(ViewgrabCopyPieces, EdgeFlagsTellWhichNeighboursExist)
{
	struct row {
		int left, top, width, height;
		int flags;
	};
	// Source 8 x 4.
	const row rows[] = {
		{ 0, 0, 8, 4, 0 },
		{ 0, 0, 3, 2, VIEWGRAB_EDGE_BELOW + VIEWGRAB_EDGE_RIGHT },
		{ 2, 1, 3, 2, VIEWGRAB_EDGE_ABOVE + VIEWGRAB_EDGE_LEFT + VIEWGRAB_EDGE_BELOW + VIEWGRAB_EDGE_RIGHT },
		{ 5, 2, 3, 2, VIEWGRAB_EDGE_ABOVE + VIEWGRAB_EDGE_LEFT },
		{ 0, 3, 8, 1, VIEWGRAB_EDGE_ABOVE },
		{ 7, 0, 1, 4, VIEWGRAB_EDGE_LEFT },
	};
	for (const row &r : rows)
		EXPECT_EQ(r.flags, viewgrab::copypiece_edgeflags(r.left, r.top, r.width, r.height, 8, 4))
			<< r.left << "," << r.top << " " << r.width << "x" << r.height;
}

TEST(ViewgrabCopyPieces, OnePiecePerViewAndBundleFrame)
{
	struct row {
		int multiview;
		int bundle; // FRAMEBUNDLE NUMBER with the mode on, 0 off
		int option;
		int result;
		std::vector<int> srcoffsets;
	};
	// 8 x 4 16-bit views of 64 bytes; view 1's frame is 80 bytes long in
	// the family's geometry; bundle frames are 96 bytes apart.
	const row rows[] = {
		{ 0, 0, 0, 1, { 0 } },
		{ 0, 0, 0x100000, 1, { 0 } },
		{ 0, 0, 0x200000, ZELOERR_INVALIDVALUE, {} },
		{ 1, 0, 0, 1, { 0, 80 } },
		{ 1, 0, 0x100000, 1, { 0 } },
		{ 1, 0, 0x200000, 1, { 80 } },
		{ 1, 0, 0x300000, ZELOERR_INVALIDVALUE, {} },
		{ 0, 3, 0, 1, { 0, 96, 192 } },
		{ 1, 2, 0, 1, { 0, 96, 80, 176 } },
	};
	lockfixture a;
	a.view.viewgeometry = { { 0, 0, 8, 4, 16, 80 }, { 0, 4, 8, 4, 16, 64 } };
	a.view.expose(ZELO_IDPROP_FRAMEBUNDLEFRAMESTEPBYTES, 96);
	for (const row &r : rows) {
		a.view.multiview = r.multiview;
		a.view.expose(ZELO_IDPROP_NUMBEROFVIEW, r.multiview ? 2 : 1);
		a.view.expose(ZELO_IDPROP_FRAMEBUNDLEMODE, r.bundle ? 2 : 1);
		a.view.expose(ZELO_IDPROP_FRAMEBUNDLENUMBER, r.bundle ? r.bundle : 1);
		std::vector<uint8_t> out(4096);
		const ZELOBUF_FRAME rec = record(out.data(), 20, 1, 1, 3, 2, r.option);
		std::vector<VIEWGRAB_COPYPIECE> pieces;
		ASSERT_EQ(r.result, a.view.plan_copypieces(rec, pieces)) << r.multiview << " " << r.option;
		ASSERT_EQ(r.srcoffsets.size(), pieces.size()) << r.multiview << " " << r.option;
		for (size_t i = 0; i < pieces.size(); i++) {
			const VIEWGRAB_COPYPIECE &p = pieces[i];
			EXPECT_EQ(r.srcoffsets[i], p.srcoffset) << i;
			// Pieces follow one another in the destination.
			EXPECT_EQ((int)i * 20 * 2, p.dstoffset) << i;
			EXPECT_EQ(16, p.srcrowbytes);
			EXPECT_EQ(20, p.dstrowbytes);
			EXPECT_EQ(1, p.left);
			EXPECT_EQ(1, p.top);
			EXPECT_EQ(3, p.width);
			EXPECT_EQ(2, p.height);
			EXPECT_EQ(VIEWGRAB_EDGE_ABOVE + VIEWGRAB_EDGE_LEFT + VIEWGRAB_EDGE_BELOW + VIEWGRAB_EDGE_RIGHT,
				  p.edgeflags);
			EXPECT_EQ(1, p.processtype);
		}
	}
}

TEST(ViewgrabCopyPieces, RectangleOutsideTheImageOrRowsTooShortAreRefused)
{
	lockfixture a;
	std::vector<uint8_t> out(4096);
	std::vector<VIEWGRAB_COPYPIECE> pieces;
	const ZELOBUF_FRAME bad[] = {
		record(out.data(), 16, 6, 0, 3, 1), // passes the right edge
		record(out.data(), 16, 0, 3, 1, 2), // passes the bottom
		record(out.data(), 16, -1, 0, 1, 1),
		record(out.data(), 16, 0, 0, 0, 1),
		record(out.data(), 5, 0, 0, 3, 1), // 3 pixels need 6 bytes
	};
	for (const ZELOBUF_FRAME &rec : bad)
		EXPECT_EQ(ZELOERR_INVALIDPARAM, a.view.plan_copypieces(rec, pieces)) << rec.left << "," << rec.top;
}

TEST(ViewgrabCopyFrame, RectangleIsCopiedIntoTheCallersRows)
{
	lockfixture a;
	std::vector<uint8_t> frame = pattern16(8, 4, 16);
	std::vector<uint8_t> out(200, 0x5A);
	ZELOBUF_FRAME rec = record(out.data(), 10, 2, 1, 3, 2);
	ASSERT_EQ(1, a.view.buf_copyframe(frame.data(), rec));
	for (int y = 0; y < 2; y++) {
		for (int x = 0; x < 3; x++)
			EXPECT_EQ(100 * (y + 1) + x + 2, at16(out, 10, x, y)) << x << "," << y;
		// Row padding of the caller's rows stays as it was.
		EXPECT_EQ(0x5A, out[(size_t)y * 10 + 6]);
		EXPECT_EQ(0x5A, out[(size_t)y * 10 + 9]);
	}
	EXPECT_EQ(0x5A, out[20]);
	EXPECT_EQ(2, rec.type);
}

TEST(ViewgrabCopyFrame, EightBitFramesCopyOneBytePerPixel)
{
	lockfixture a(8, 4, 1);
	std::vector<uint8_t> frame(32);
	for (size_t i = 0; i < frame.size(); i++)
		frame[i] = (uint8_t)i;
	std::vector<uint8_t> out(64, 0);
	ZELOBUF_FRAME rec = record(out.data(), 4, 3, 2, 4, 2);
	ASSERT_EQ(1, a.view.buf_copyframe(frame.data(), rec));
	const uint8_t want[] = { 19, 20, 21, 22, 27, 28, 29, 30 };
	EXPECT_EQ(0, memcmp(want, out.data(), sizeof want));
	EXPECT_EQ(0, out[8]);
}

TEST(ViewgrabCopyFrame, BothViewsAndBundleFramesLandOneAfterTheOther)
{
	lockfixture a;
	a.view.multiview = 1;
	a.view.viewgeometry = { { 0, 0, 8, 2, 16, 32 }, { 0, 2, 8, 2, 16, 32 } };
	a.view.expose(ZELO_IDPROP_NUMBEROFVIEW, 2);
	std::vector<uint8_t> frame = pattern16(8, 4, 16);
	std::vector<uint8_t> out(64, 0);
	ZELOBUF_FRAME rec = record(out.data(), 4, 1, 0, 2, 2);
	ASSERT_EQ(1, a.view.buf_copyframe(frame.data(), rec));
	// View 1 rows 0-1, then view 2 (rows 2-3 of the frame).
	const int want[] = { 1, 2, 101, 102, 201, 202, 301, 302 };
	for (int i = 0; i < 8; i++)
		EXPECT_EQ(want[i], at16(out, 4, i % 2, i / 2)) << i;
}

TEST(ViewgrabCopyFrame, ReplacedFirstDataIsPutBack)
{
	lockfixture a;
	std::vector<uint8_t> frame = pattern16(8, 4, 16);
	std::vector<uint8_t> original(frame.begin(), frame.begin() + 8);
	memset(frame.data(), 0xFF, 8); // the device's marker over the first 8 bytes

	std::vector<uint8_t> out(64, 0);
	ZELOBUF_FRAME rec = record(out.data(), 16, 0, 0, 8, 4);
	ASSERT_EQ(1, a.view.buf_copyframe(frame.data(), original.data(), 0, 8, rec));
	for (int x = 0; x < 8; x++)
		EXPECT_EQ(x, at16(out, 16, x, 0)) << x;

	// A rectangle away from the marker is a plain copy.
	std::vector<uint8_t> part(16, 0);
	rec = record(part.data(), 4, 6, 2, 2, 2);
	ASSERT_EQ(1, a.view.buf_copyframe(frame.data(), original.data(), 0, 8, rec));
	EXPECT_EQ(206, at16(part, 4, 0, 0));
	EXPECT_EQ(307, at16(part, 4, 1, 1));
}

TEST(ViewgrabCopyFrame, RecordGetsStampsAndTheRestZeroed)
{
	lockfixture a;
	std::vector<uint8_t> frame = pattern16(8, 4, 16);
	std::vector<uint8_t> out(64);
	std::vector<uint8_t> block(80, 0xCC);
	ZELOBUF_FRAME *rec = reinterpret_cast<ZELOBUF_FRAME *>(block.data());
	*rec = record(out.data(), 16, 0, 0, 8, 4);
	rec->size = 80;
	rec->timestamp.sec = 77;
	ASSERT_EQ(1, a.view.buf_copyframe(frame.data(), *rec));
	EXPECT_EQ(0u, rec->timestamp.sec); // nothing stamped yet: the ring's zero
	for (size_t i = 64; i < 80; i++)
		EXPECT_EQ(0, block[i]) << i;

	// Without stamp arrays the pixels are written but the record is not.
	streamgrabber grabber;
	fakedevice device;
	lockview bare;
	bare.geometry(8, 4);
	bare.initialize(&grabber, nullptr);
	ASSERT_EQ(1, bare.open(&device));
	std::vector<uint8_t> out2(64, 0);
	ZELOBUF_FRAME r2 = record(out2.data(), 16, 0, 0, 8, 4);
	r2.framestamp = 1234;
	EXPECT_EQ(ZELOERR_UNREACH, bare.buf_copyframe(frame.data(), r2));
	EXPECT_EQ(1234, r2.framestamp);
	EXPECT_EQ(307, at16(out2, 16, 7, 3));
	bare.close(0);
}

// The record sizes a copy takes: from 48 bytes (up to the rectangle) to the
// header's bound; the stamps as far as the record reaches, zeros behind its
// own 64 bytes. Each record lies in a block of its own size.
TEST(ViewgrabCopyFrame, RecordSizesFrom48UpToTheBound)
{
	lockfixture a;
	std::vector<uint8_t> frame = pattern16(8, 4, 16);
	const struct {
		int size, answer;
	} rows[] = { { 40, ZELOERR_INVALIDPARAM }, { 47, ZELOERR_INVALIDPARAM }, { 48, 1 }, { 56, 1 }, { 63, 1 },
		     { 64, 1 }, { 80, 1 }, { ZELO_RECORD_MAXSIZE, 1 }, { ZELO_RECORD_MAXSIZE + 1, ZELOERR_INVALIDPARAM } };
	for (const auto &r : rows) {
		std::vector<uint8_t> out(64, 0x5A);
		ZELOBUF_FRAME whole = record(out.data(), 16, 0, 0, 8, 4);
		whole.size = r.size;
		std::vector<uint8_t> block((size_t)r.size, 0xCC);
		memcpy(block.data(), &whole, std::min<size_t>(block.size(), sizeof whole));
		const std::vector<uint8_t> before = block;
		ZELOBUF_FRAME *rec = reinterpret_cast<ZELOBUF_FRAME *>(block.data());
		EXPECT_EQ(r.answer, a.view.buf_copyframe(frame.data(), *rec)) << r.size;
		if (r.answer != 1) {
			EXPECT_EQ(before, block) << r.size;
			EXPECT_EQ(std::vector<uint8_t>(64, 0x5A), out) << r.size;
			continue;
		}
		EXPECT_EQ(307, at16(out, 16, 7, 3)) << r.size;
		int32_t type = 0;
		memcpy(&type, block.data() + 28, 4);
		EXPECT_EQ(2, type) << r.size;
		if (r.size >= 56)
			EXPECT_EQ(0, block[48]) << r.size << ": the time stamp";
		for (int i = 64; i < r.size; i++)
			ASSERT_EQ(0, block[(size_t)i]) << r.size << ", byte " << i;
	}
}

TEST(ViewgrabCopyFrame, ProcessingOptions)
{
	lockfixture a;
	std::vector<uint8_t> frame = pattern16(8, 4, 16);
	std::vector<uint8_t> out(64, 0);

	// High contrast asks the family for its parameters; a plain copy
	// afterwards is plain again (the processing does not stay on).
	ZELOBUF_FRAME rec = record(out.data(), 16, 0, 0, 8, 4, 0x10);
	ASSERT_EQ(1, a.view.buf_copyframe(frame.data(), rec));
	EXPECT_EQ(1, a.view.highcontrast_calls);
	std::vector<uint8_t> plain(64, 0);
	rec = record(plain.data(), 16, 0, 0, 8, 4);
	ASSERT_EQ(1, a.view.buf_copyframe(frame.data(), rec));
	EXPECT_EQ(0, memcmp(frame.data(), plain.data(), 64));

	// The old interface's processed lock refuses when the family has no
	// high-contrast parameters, and writes nothing.
	a.view.highcontrast = 0;
	std::vector<uint8_t> locked(64, 0x11);
	EXPECT_EQ(ZELOERR_NOTSUPPORT, a.view.copy_lockdata_proc(locked.data(), frame.data(), 0, 0x10));
	EXPECT_EQ(std::vector<uint8_t>(64, 0x11), locked);
	ASSERT_EQ(1, a.view.copy_lockdata_proc(locked.data(), frame.data(), 0, 0));
	EXPECT_EQ(0, memcmp(frame.data(), locked.data(), 64));
}

TEST(ViewgrabLockData, WholeFrameWithTheCameraFooterBehindIt)
{
	lockfixture a(8, 4, 2, 128);
	std::vector<uint8_t> frame = pattern16(8, 4, 16);
	frame.resize(128, 0);
	for (int i = 0; i < 8; i++)
		frame[100 + (size_t)i] = (uint8_t)(0xA0 + i);
	a.view.footer_offset = 100;
	a.view.footer_bytes = 8;
	std::vector<uint8_t> out(128, 0);
	ASSERT_EQ(1, a.view.copy_lockdata(out.data(), frame.data(), 0));
	EXPECT_EQ(0, memcmp(frame.data(), out.data(), 64));
	EXPECT_EQ(0, memcmp(&frame[100], &out[64], 8));

	// A footer the family places beyond the device frame is not copied.
	a.view.footer_offset = 124;
	std::vector<uint8_t> out2(128, 0);
	ASSERT_EQ(1, a.view.copy_lockdata(out2.data(), frame.data(), 0));
	EXPECT_EQ(0, out2[64]);
}

TEST(ViewgrabLockData, BundleFramesAdvanceByTheirSteps)
{
	// Two real bundle frames of 8 x 2 in one 8 x 4 device frame; the
	// application's frames are 40 bytes apart.
	lockfixture a;
	a.view.expose(ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
	a.view.expose(ZELO_IDPROP_FRAMEBUNDLENUMBER, 2);
	a.view.expose(ZELO_IDPROP_FRAMEBUNDLEFRAMESTEPBYTES, 40);
	std::vector<uint8_t> frame = pattern16(8, 4, 16);
	std::vector<uint8_t> out(96, 0x33);
	ASSERT_EQ(1, a.view.copy_lockdata(out.data(), frame.data(), 0));
	for (int i = 0; i < 2; i++)
		for (int y = 0; y < 2; y++)
			for (int x = 0; x < 8; x++)
			{
				uint16_t v;
				memcpy(&v, &out[(size_t)i * 40 + (size_t)y * 16 + 2 * (size_t)x], 2);
				EXPECT_EQ(100 * (2 * i + y) + x, v) << i << " " << x << "," << y;
			}
	EXPECT_EQ(0x33, out[32]); // the gap between the two frames

	// The second bundle frame read out the other way is mirrored within
	// its own two rows (the source holds exactly the device frame).
	a.view.bidirection = 1;
	a.view.readoutmask = 0x4;
	ASSERT_GT(a.view.m_slot_count, 1);
	a.view.m_stamp_attribute[1] = 0x4;
	std::vector<uint8_t> mirrored(96, 0x33);
	ASSERT_EQ(1, a.view.copy_lockdata(mirrored.data(), frame.data(), 0));
	const int firstcolumn[] = { 0, 100, 300, 200 };
	for (int i = 0; i < 2; i++)
		for (int y = 0; y < 2; y++) {
			uint16_t v;
			memcpy(&v, &mirrored[(size_t)i * 40 + (size_t)y * 16], 2);
			EXPECT_EQ(firstcolumn[2 * i + y], v) << i << " " << y;
		}
}

TEST(ViewgrabLockData, ReadoutDirectionMirrorsTheFrame)
{
	lockfixture a;
	a.view.bidirection = 1;
	a.view.readoutmask = 0x4;
	a.view.direct = 1; // raw frames: the processing gets the rows as read out
	std::vector<uint8_t> frame = pattern16(8, 4, 16);
	ASSERT_GT(a.view.m_slot_count, 1);
	a.view.m_stamp_attribute[1] = 0x4;
	std::vector<uint8_t> straight(64), mirrored(64);
	ASSERT_EQ(1, a.view.copy_lockdata(straight.data(), frame.data(), 0));
	ASSERT_EQ(1, a.view.copy_lockdata(mirrored.data(), frame.data(), 1));
	EXPECT_EQ(0, memcmp(frame.data(), straight.data(), 64));
	for (int y = 0; y < 4; y++)
		EXPECT_EQ(100 * (3 - y), at16(mirrored, 16, 0, y)) << y;

	// A rectangle of such a frame is counted from the bottom.
	std::vector<uint8_t> part(8, 0);
	ZELOBUF_FRAME rec = record(part.data(), 4, 3, 0, 2, 2);
	rec.iFrame = 1;
	std::vector<VIEWGRAB_COPYPIECE> pieces;
	ASSERT_EQ(1, a.view.plan_copypieces(rec, pieces));
	ASSERT_EQ(1u, pieces.size());
	EXPECT_EQ(2, pieces[0].top);
	EXPECT_EQ(0x20000, pieces[0].processtype & 0x20000);
	// Its neighbours are those of source rows 2-3: one above, none below.
	EXPECT_EQ(VIEWGRAB_EDGE_ABOVE + VIEWGRAB_EDGE_LEFT + VIEWGRAB_EDGE_RIGHT, pieces[0].edgeflags);
	ASSERT_EQ(1, a.view.buf_copyframe(frame.data(), rec));
	const int want[] = { 303, 304, 203, 204 };
	for (int i = 0; i < 4; i++)
		EXPECT_EQ(want[i], at16(part, 4, i % 2, i / 2)) << i;
}

TEST(ViewgrabCopyPieces, RectangleMustFitEveryViewCopied)
{
	struct row {
		int option, top, height;
		int result;
		std::vector<int> edgeflags; // per piece
	};
	// View 1 has three rows, view 2 one row (frame of 4 rows of 16 bytes).
	const row rows[] = {
		{ 0, 1, 2, ZELOERR_INVALIDPARAM, {} },
		{ 0x100000, 1, 2, 1, { VIEWGRAB_EDGE_ABOVE + VIEWGRAB_EDGE_RIGHT } },
		{ 0x200000, 1, 1, ZELOERR_INVALIDPARAM, {} },
		{ 0, 0, 1, 1, { VIEWGRAB_EDGE_BELOW + VIEWGRAB_EDGE_RIGHT, VIEWGRAB_EDGE_RIGHT } },
		{ 0x200000, 0, 1, 1, { VIEWGRAB_EDGE_RIGHT } },
	};
	lockfixture a;
	a.view.multiview = 1;
	a.view.viewgeometry = { { 0, 0, 8, 3, 16, 48 }, { 0, 3, 8, 1, 16, 16 } };
	a.view.expose(ZELO_IDPROP_NUMBEROFVIEW, 2);
	std::vector<uint8_t> frame = pattern16(8, 4, 16);
	for (const row &r : rows) {
		std::vector<uint8_t> out(64, 0x5A);
		ZELOBUF_FRAME rec = record(out.data(), 4, 0, r.top, 2, r.height, r.option);
		std::vector<VIEWGRAB_COPYPIECE> pieces;
		ASSERT_EQ(r.result, a.view.plan_copypieces(rec, pieces)) << r.option << " " << r.top;
		ASSERT_EQ(r.edgeflags.size(), pieces.size());
		for (size_t i = 0; i < pieces.size(); i++)
			EXPECT_EQ(r.edgeflags[i], pieces[i].edgeflags) << r.option << " " << i;
		EXPECT_EQ(r.result, a.view.buf_copyframe(frame.data(), rec)) << r.option << " " << r.top;
		if (r.result < 0) {
			EXPECT_EQ(std::vector<uint8_t>(64, 0x5A), out);
		}
	}
}

TEST(ViewgrabLockData, ReadoutDirectionCountsTheRegionFromTheRawFramesBottom)
{
	// A raw frame of four rows holds the copy region at rows 1-2; read out
	// the other way, those rows lie at buffer rows 1-2 counted from the
	// bottom, and come out in image order 2, 1.
	lockfixture a(8, 2);
	a.view.direct = 1;
	a.view.top = 1;
	a.view.bidirection = 1;
	a.view.readoutmask = 0x4;
	ASSERT_EQ(1, a.view.attachbuffer(nullptr, 4, 0));
	a.view.rawheight(4); // attaching wrote the dimension record anew
	ASSERT_GT(a.view.m_slot_count, 1);
	a.view.m_stamp_attribute[1] = 0x4;
	std::vector<uint8_t> frame = pattern16(8, 4, 16);
	std::vector<uint8_t> out(32, 0);
	ASSERT_EQ(1, a.view.copy_lockdata(out.data(), frame.data(), 1));
	EXPECT_EQ(200, at16(out, 16, 0, 0));
	EXPECT_EQ(100, at16(out, 16, 0, 1));
}

TEST(ViewgrabLockData, FirstDataOfAMirroredRawRegionGoesBackWhereItsRowLanded)
{
	// A raw frame of five rows holds the copy region at rows 1-2; read out
	// the other way, the copy takes buffer rows 2-3 and puts row 3 first.
	// A marker covers the start of buffer row 3: its first data belongs in
	// the first row copied.
	lockfixture a(8, 2);
	a.view.direct = 1;
	a.view.top = 1;
	a.view.bidirection = 1;
	a.view.readoutmask = 0x4;
	ASSERT_EQ(1, a.view.attachbuffer(nullptr, 4, 0));
	a.view.rawheight(5);
	a.view.m_stamp_attribute[1] = 0x4;
	std::vector<uint8_t> frame = pattern16(8, 5, 16);
	std::vector<uint8_t> original(frame.begin() + 48, frame.begin() + 56);
	memset(&frame[48], 0xFF, 8);
	std::vector<uint8_t> out(32, 0);
	ASSERT_EQ(1, a.view.copy_lockdata(out.data(), frame.data(), original.data(), 48, 8, 1));
	for (int x = 0; x < 8; x++) {
		EXPECT_EQ(300 + x, at16(out, 16, x, 0)) << x;
		EXPECT_EQ(200 + x, at16(out, 16, x, 1)) << x;
	}
}

TEST(ViewgrabLockData, MarkerListsPutEveryMarkersFirstDataBack)
{
	// Markers over the start of row 0 and the middle of row 2, each saved
	// 8 bytes, one after another.
	lockfixture a;
	std::vector<uint8_t> frame = pattern16(8, 4, 16);
	const std::vector<uint8_t> clean = frame;
	const MARKERINFO markers[2] = { { 8, 0 }, { 8, 40 } };
	std::vector<uint8_t> saved;
	for (const MARKERINFO &m : markers) {
		saved.insert(saved.end(), frame.begin() + m.offset, frame.begin() + m.offset + 8);
		memset(&frame[(size_t)m.offset], 0xFF, 8);
	}

	std::vector<uint8_t> out(64, 0);
	ASSERT_EQ(1, a.view.copy_lockdata(out.data(), frame.data(), saved.data(), markers, 2, 0));
	EXPECT_EQ(clean, out) << "data lock";

	std::vector<uint8_t> copied(64, 0);
	ZELOBUF_FRAME rec = record(copied.data(), 16, 0, 0, 8, 4);
	ASSERT_EQ(1, a.view.buf_copyframe(frame.data(), saved.data(), markers, 2, rec));
	EXPECT_EQ(clean, copied) << "whole-frame copy";

	// A rectangle of row 2 alone still gets its marker's data back.
	std::vector<uint8_t> part(16, 0);
	rec = record(part.data(), 16, 0, 2, 8, 1);
	ASSERT_EQ(1, a.view.buf_copyframe(frame.data(), saved.data(), markers, 2, rec));
	EXPECT_EQ(std::vector<uint8_t>(clean.begin() + 32, clean.begin() + 48), part);
}

TEST(ViewgrabLockData, EncodedFramesAreCheckedThenCopiedAsTheyAre)
{
	struct row {
		const char *signature;
		uint8_t version;
		uint16_t status;
		uint32_t total;
		int result;
	};
	const row rows[] = {
		{ "QVTI", 1, 0, 48, 1 },
		{ "QVTX", 1, 0, 48, ZELOERR_IMAGE_UNKNOWNSIGNATURE },
		{ "QVTI", 2, 0, 48, ZELOERR_IMAGE_NEWRUNTIMEREQUIRED },
		{ "QVTI", 1, 3, 48, ZELOERR_IMAGE_ERRORSTATUSEXIST },
		{ "QVTI", 1, 0, 0, ZELOERR_IMAGE_HEADERCORRUPTED },
		// A camera size beyond the 256-byte device frame.
		{ "QVTI", 1, 0, 257, ZELOERR_IMAGE_HEADERCORRUPTED },
	};
	lockfixture a;
	ASSERT_EQ(256, a.view.m_frameset->get_framebytes());
	for (const row &r : rows) {
		std::vector<uint8_t> frame(256);
		for (size_t i = 16; i < frame.size(); i++)
			frame[i] = (uint8_t)i;
		memcpy(frame.data(), r.signature, 4);
		frame[7] = r.version;
		memcpy(&frame[8], &r.status, 2);
		memcpy(&frame[12], &r.total, 4);
		std::vector<uint8_t> out(300, 0x77);
		EXPECT_EQ(r.result, a.view.copy_lockdata_encodeddata(out.data(), frame.data())) << r.signature;
		if (r.result == 1) {
			EXPECT_EQ(0, memcmp(frame.data(), out.data(), r.total));
			EXPECT_EQ(0x77, out[r.total]);
		} else {
			EXPECT_EQ(std::vector<uint8_t>(300, 0x77), out) << "nothing copied on failure";
		}
	}
}

TEST(ViewgrabLockData, OneViewOfATwoViewFrame)
{
	lockfixture a;
	a.view.viewgeometry = { { 0, 0, 8, 2, 16, 32 }, { 0, 2, 8, 2, 16, 32 } };
	a.view.expose(ZELO_IDPROP_IMAGEHEIGHT, 2);
	std::vector<uint8_t> frame = pattern16(8, 4, 16);
	std::vector<uint8_t> out(32, 0);
	ASSERT_EQ(1, a.view.copy_lockdata_multiview_single(out.data(), frame.data(), 0x200000));
	EXPECT_EQ(200, at16(out, 16, 0, 0));
	EXPECT_EQ(307, at16(out, 16, 7, 1));
	ASSERT_EQ(1, a.view.copy_lockdata_multiview_single(out.data(), frame.data(), 0x100000));
	EXPECT_EQ(0, at16(out, 16, 0, 0));
	EXPECT_EQ(107, at16(out, 16, 7, 1));
}

TEST(ViewgrabLockRecord, BundleRowBytesAndSelectedView)
{
	lockfixture a;
	std::vector<uint8_t> frame(128);
	ZELOBUF_FRAME rec = record(nullptr, 0, 0, 0, 0, 0);
	ASSERT_EQ(1, a.view.buf_lockframe(frame.data(), rec));
	EXPECT_EQ(16, rec.rowbytes);
	EXPECT_EQ(frame.data(), rec.buf);

	a.view.viewgeometry = { { 0, 0, 8, 2, 16, 48 }, { 0, 2, 8, 2, 16, 32 } };
	rec = record(nullptr, 0, 0, 0, 0, 0, 0x200000);
	ASSERT_EQ(1, a.view.buf_lockframe(frame.data(), rec));
	EXPECT_EQ(frame.data() + 48, rec.buf);

	a.view.expose(ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
	a.view.expose(ZELO_IDPROP_FRAMEBUNDLEROWBYTES, 24);
	rec = record(nullptr, 0, 0, 0, 0, 0, 0x200000);
	ASSERT_EQ(1, a.view.buf_lockframe(frame.data(), rec));
	EXPECT_EQ(24, rec.rowbytes);
	EXPECT_EQ(frame.data(), rec.buf); // bundle frames: no view offset
}

TEST(ViewgrabTopDummy, BytesInFrontOfTheImage)
{
	struct row {
		uint32_t word;
		int left, top, rawrowbytes;
		int attached;
		int bytes;
	};
	const row rows[] = {
		{ 16, 3, 2, 100, 0, 200 + 6 }, // 16-bit
		{ 8, 3, 2, 100, 0, 200 + 3 }, // 8-bit
		{ 0x8208, 5, 0, 100, 0, 5 }, // one byte per pixel whatever the bits
		{ 0x320C, 4, 1, 60, 0, 60 + 6 }, // 12-bit packed: three bytes per two pixels
		{ 0xD00A, 10, 0, 60, 0, 16 }, // eight bytes per five pixels
		{ 0x8008, 2, 0, 60, 0, 6 }, // three samples per pixel
		{ 16, 3, 2, 100, 1, 200 }, // application frames: the rows only
		{ 0x50000010, 3, 2, 100, 0, 0 }, // bundle-format stream
	};
	lockfixture a;
	a.view.direct = 1;
	std::vector<void *> frames(4, a.device.storage.data());
	for (const row &r : rows) {
		ASSERT_EQ(1, a.view.releasebuffer());
		a.view.streamword = r.word;
		a.view.left = r.left;
		a.view.top = r.top;
		ASSERT_EQ(1, a.view.attachbuffer(r.attached ? frames.data() : nullptr, 4, 0));
		a.view.rawrowbytes(r.rawrowbytes);
		int bytes = -1;
		EXPECT_EQ(1, a.view.get_topdummy_datasize(bytes));
		EXPECT_EQ(r.bytes, bytes) << std::hex << r.word;
	}
}

TEST(ViewbaseBitmap, BitsTypesAndColourOrder)
{
	struct row {
		int colortype;
		int bits; // BIT PER CHANNEL
		int bitstype;
		int result;
		std::vector<uint8_t> first; // bytes of the bitmap's first pixel
	};
	// Samples of the first pixel: 500, 257, 1 (16-bit) or 50, 20, 10 (8-bit);
	// the LUT maps 0..1000 onto 0..250.
	const row rows[] = {
		{ 1, 16, 1, 1, { 125 } },
		{ 1, 16, 4, 1, { 125, 125, 125 } },
		{ 1, 8, 1, 1, { 12 } },
		{ 1, 16, 2, ZELOERR_UNREACH, {} },
		{ 2, 16, 4, 1, { 0, 64, 125 } }, // R, G, B becomes B, G, R
		{ 3, 16, 4, 1, { 125, 64, 0 } },
		{ 2, 8, 4, 1, { 2, 5, 12 } },
		{ 2, 16, 1, ZELOERR_UNREACH, {} },
		{ 3, 8, 1, ZELOERR_UNREACH, {} },
	};
	lockfixture a;
	a.view.setvalue_lutbitsinputrange(1000, 0);
	a.view.setvalue_lutbitsoutputrange(250, 0);
	for (const row &r : rows) {
		a.view.expose(ZELO_IDPROP_COLORTYPE, r.colortype);
		a.view.expose(ZELO_IDPROP_BITPERCHANNEL, r.bits);
		a.view.m_bitstype = r.bitstype;
		const int samples = r.colortype == 1 ? 1 : 3;
		const int samplebytes = r.bits > 8 ? 2 : 1;
		const int srcrowbytes = 8 * samples * samplebytes;
		std::vector<uint8_t> frame((size_t)srcrowbytes * 4, 0);
		const uint16_t wide[3] = { 500, 257, 1 };
		const uint8_t narrow[3] = { 50, 20, 10 };
		if (samplebytes == 2)
			memcpy(frame.data(), wide, 6);
		else
			memcpy(frame.data(), narrow, 3);
		std::vector<uint8_t> bitmap(8 * 3 * 4, 0xAB);
		const int bytes = (int)bitmap.size();
		const int result = a.view.copy_bitmap(bitmap.data(), 8 * 3, bytes, frame.data(), srcrowbytes);
		EXPECT_EQ(r.result, result) << r.colortype << " " << r.bits << " " << r.bitstype;
		for (size_t i = 0; i < r.first.size(); i++)
			EXPECT_EQ(r.first[i], bitmap[i]) << r.colortype << " " << r.bits << " " << r.bitstype << " "
							 << i;
	}
}

TEST(ViewbaseBitmap, EveryBundleFrameBecomesRowsAndTheBitmapBoundsTheRows)
{
	for (int bits : { 8, 16 }) {
		lockfixture a(4, 2, bits / 8);
		a.view.expose(ZELO_IDPROP_BITPERCHANNEL, bits);
		a.view.expose(ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
		a.view.expose(ZELO_IDPROP_FRAMEBUNDLENUMBER, 4);
		const int step = 4 * 2 * (bits / 8) + 8; // each bundle frame plus a gap
		a.view.expose(ZELO_IDPROP_FRAMEBUNDLEFRAMESTEPBYTES, step);
		a.view.m_bitstype = 1;
		a.view.setvalue_lutbitsinputrange(255, 0);
		a.view.setvalue_lutbitsoutputrange(255, 0);
		std::vector<uint8_t> frame((size_t)step * 4, 0);
		for (int f = 0; f < 4; f++)
			for (int i = 0; i < 8; i++) {
				const uint16_t v = (uint16_t)(f * 10 + i);
				memcpy(&frame[(size_t)f * step + (size_t)i * (bits / 8)], &v, (size_t)(bits / 8));
			}
		std::vector<uint8_t> bitmap(32, 0xAB);
		ASSERT_EQ(1, a.view.copy_bitmap(bitmap.data(), 4, 32, frame.data(), 4 * (bits / 8)));
		for (int f = 0; f < 4; f++)
			for (int i = 0; i < 8; i++)
				EXPECT_EQ(f * 10 + i, bitmap[(size_t)f * 8 + (size_t)i])
					<< bits << " " << f << " " << i;

		// A bitmap of half the size gets one row of each bundle frame.
		std::vector<uint8_t> small(32, 0xAB);
		ASSERT_EQ(1, a.view.copy_bitmap(small.data(), 4, 16, frame.data(), 4 * (bits / 8)));
		EXPECT_EQ(10, small[4]);
		EXPECT_EQ(0xAB, small[16]);
	}
}

TEST(ViewgrabBitmap, GreyFramesThroughTheDisplayTable)
{
	for (int bitstype : { 1, 4 }) {
		lockfixture a;
		a.view.m_bitstype = bitstype;
		a.view.setvalue_lutbitsinputrange(400, 0);
		a.view.setvalue_lutbitsoutputrange(200, 0);
		std::vector<uint8_t> frame = pattern16(8, 4, 16);
		const int outbytes = bitstype == 4 ? 3 : 1;
		const int rowbytes = (8 * outbytes + 3) & ~3;
		std::vector<uint8_t> bitmap((size_t)rowbytes * 4, 0xAB);
		const int bytes = (int)bitmap.size();
		ASSERT_EQ(1, a.view.copy_bitmap(bitmap.data(), rowbytes, bytes, frame.data(), nullptr, 0, 0));
		// Bitmap rows run bottom-up: its first row is the image's last.
		for (int y = 0; y < 4; y++)
			for (int x = 0; x < 8; x++)
				for (int k = 0; k < outbytes; k++)
					EXPECT_EQ((100 * (3 - y) + x) / 2,
						  bitmap[(size_t)y * rowbytes + (size_t)x * outbytes + (size_t)k])
						<< bitstype << " " << x << "," << y;
	}
	lockfixture a;
	a.view.m_bitstype = 2;
	std::vector<uint8_t> frame = pattern16(8, 4, 16);
	std::vector<uint8_t> bitmap(128, 0);
	EXPECT_EQ(ZELOERR_UNREACH, a.view.copy_bitmap(bitmap.data(), 32, 128, frame.data(), nullptr, 0, 0));
}

TEST(ViewgrabBitmap, ColourFramesGetTheirFirstDataBackBeforeConversion)
{
	// An 8-bit RGB frame of 8 x 4 in a 256-byte device frame whose first
	// three bytes were replaced by a marker.
	lockfixture a(8, 4, 1);
	a.view.expose(ZELO_IDPROP_COLORTYPE, 2);
	a.view.expose(ZELO_IDPROP_BITPERCHANNEL, 8);
	a.view.m_bitstype = 4;
	a.view.setvalue_lutbitsinputrange(255, 0);
	a.view.setvalue_lutbitsoutputrange(255, 0);
	a.view.userrowbytes(24);
	a.view.rawrowbytes(24);
	std::vector<uint8_t> frame(256, 7);
	memset(frame.data(), 0xEE, 3); // the marker
	uint8_t first[3] = { 10, 20, 30 }; // R, G, B under the marker
	std::vector<uint8_t> bitmap(24 * 4, 0);
	ASSERT_EQ(1, a.view.copy_bitmap(bitmap.data(), 24, (int)bitmap.size(), frame.data(), first, 0, 3));
	EXPECT_EQ(30, bitmap[0]);
	EXPECT_EQ(20, bitmap[1]);
	EXPECT_EQ(10, bitmap[2]);
	EXPECT_EQ(7, bitmap[3]);
	EXPECT_EQ(0xEE, frame[0]); // the device frame itself is left as it is
	// Replaced data said to lie outside the device frame is refused.
	EXPECT_EQ(ZELOERR_INVALIDPARAM,
		  a.view.copy_bitmap(bitmap.data(), 24, (int)bitmap.size(), frame.data(), first, 254, 3));
}

TEST(ViewgrabBitmap, ASmallBitmapIsNeverOverrun)
{
	lockfixture a;
	a.view.m_bitstype = 1;
	std::vector<uint8_t> frame = pattern16(8, 4, 16);
	std::vector<uint8_t> bitmap(24, 0xAB);
	// Room for two rows of 8 bytes only.
	ASSERT_EQ(1, a.view.copy_bitmap(bitmap.data(), 8, 16, frame.data(), nullptr, 0, 0));
	EXPECT_EQ(std::vector<uint8_t>(8, 0xAB), std::vector<uint8_t>(bitmap.begin() + 16, bitmap.end()));
	// Rows shorter than the image are refused.
	EXPECT_EQ(ZELOERR_INVALIDPARAM, a.view.copy_bitmap(bitmap.data(), 4, 24, frame.data(), nullptr, 0, 0));
}

TEST(ViewgrabBitmap, PackedTwelveBitFramesBecomeOneBytePerPixel)
{
	// A raw 12-bit packed frame (three bytes per two pixels) made into an
	// 8-bit bitmap of exactly its size: the unpacked 16-bit samples must not
	// be written into the bitmap's rows.
	lockfixture a;
	a.view.direct = 1;
	a.grabber.grabout = 0x300C;
	a.view.userrowbytes(12);
	a.view.packedlut();
	a.view.m_bitstype = 1;
	a.view.setvalue_lutbitsinputrange(4095, 0);
	a.view.setvalue_lutbitsoutputrange(255, 0);
	std::vector<uint8_t> frame(12 * 4, 0x80); // samples 2048 and 2056
	std::vector<uint8_t> bitmap(8 * 4, 0);
	ASSERT_EQ(1, a.view.copy_bitmap(bitmap.data(), 8, (int)bitmap.size(), frame.data(), nullptr, 0, 0));
	EXPECT_EQ(std::vector<uint8_t>(32, 128), bitmap);
}

TEST(ViewgrabCopyFrame, HighContrastPiecesSeeTheirNeighbours)
{
	// A rectangle copied through the 3 x 3 filter equals the same place of
	// the whole filtered frame: its edge flags let the filter read the
	// pixels around it.
	lockfixture a;
	a.view.hc_level = 9000; // the output is the 3 x 3 sum above 9000
	a.view.hc_factor = 1;
	std::vector<uint8_t> frame(64);
	for (int i = 0; i < 32; i++) {
		const uint16_t v = (uint16_t)(1000 + (i * 397) % 600);
		memcpy(&frame[2 * (size_t)i], &v, 2);
	}
	std::vector<uint8_t> whole(64, 0);
	ZELOBUF_FRAME rec = record(whole.data(), 16, 0, 0, 8, 4, 0x10);
	ASSERT_EQ(1, a.view.buf_copyframe(frame.data(), rec));
	std::vector<uint8_t> part(12, 0);
	rec = record(part.data(), 6, 2, 1, 3, 2, 0x10);
	ASSERT_EQ(1, a.view.buf_copyframe(frame.data(), rec));
	bool filtered = false;
	for (int y = 0; y < 2; y++)
		for (int x = 0; x < 3; x++) {
			EXPECT_EQ(at16(whole, 16, x + 2, y + 1), at16(part, 6, x, y)) << x << "," << y;
			filtered |= at16(part, 6, x, y) != at16(frame, 16, x + 2, y + 1);
		}
	EXPECT_TRUE(filtered);
}
