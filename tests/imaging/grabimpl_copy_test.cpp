// The default grabber's frame copies: the copy object chosen at buffer
// allocation, the error answers of the copy entry, and each copy path
// against a straightforward reference on small frames held in exact-size
// buffers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "copyimage_digitalbinning_2x1.h"
#include "copyimage_interleave_oneside.h"
#include "copyimage_packed_2tapY12_oneside.h"
#include "copyimage_packed_iidcMono12.h"
#include "copyimage_processemulation.h"
#include "copyimage_qvtformat.h"
#include "copyimage_readoutbidirection.h"
#include "copyimage_verticalbundle_continuous.h"
#include "grabimpl.h"
#include "guardpage.h"
#include "imagingtestutil.h"
#include "rgbmatrix.h"

using namespace imgtest;

namespace {

// A grabber whose capture buffers are the test's own exact-size vectors.
class copygrabber : public grabimpl
{
public:
	std::vector<std::vector<uint8_t>> buffers;
	uint8_t *guarded = nullptr; // when set, every buffer index locks this one
	bool nullbuffer = false;
	bool indevice = false;
	int lastlocked = -1;

	int get_allocated_framecount() override { return m_framecount; }
	void *lock_capture_buffer(int index, int &rowbytes) override
	{
		rowbytes = m_rawrowbytes;
		lastlocked = index;
		if (nullbuffer || index < 0 || index >= (int)buffers.size())
			return nullptr;
		return guarded ? guarded : buffers[index].data();
	}
	void unlock_capture_buffer() override {}
	// The device buffer a reload reads is the capture buffer of that index.
	int lock_reload_devicebuffer(int index, void *&src, int &rowbytes) override
	{
		rowbytes = m_rawrowbytes;
		src = index >= 0 && index < (int)buffers.size() ? buffers[index].data() : nullptr;
		return 1;
	}
	int unlock_reload_devicebuffer() override { return 1; }
	int is_data_in_devicebuffer(int) override { return indevice; }

	// A capture of `count` buffers of height rows of rowbytes, one frame
	// ready.
	void frames(int32_t value, int width, int height, int rowbytes, int count = 3, unsigned seed = 1)
	{
		m_streamtype = streamtype(value);
		m_width = width;
		m_height = height;
		m_rawrowbytes = rowbytes;
		m_channels = 1;
		m_framebytes = rowbytes * height;
		m_framecount = count;
		m_lastreadyframe = 0;
		buffers.clear();
		for (int i = 0; i < count; i++)
			buffers.push_back(random_bytes((size_t)m_framebytes, seed + i));
	}

	int copy(std::vector<uint8_t> &dst, int dstrowbytes, int index, int left, int top, int width, int height,
		 int footerbytes = 0, int footeroffset = 0, void *footerdst = nullptr)
	{
		return copy_frame(dst.data(), dstrowbytes, index, left, top, width, height, m_streamtype, footerbytes,
				  footeroffset, footerdst);
	}
};

GRABAREA area(int w, int h)
{
	GRABAREA a;
	memset(static_cast<void *>(&a), 0, sizeof(a));
	a.width = w;
	a.height = h;
	return a;
}

} // namespace

TEST(GrabCopyChoice, ClassChosenAtAllocationPerStreamWord)
{
	struct cse {
		const char *name;
		std::function<void(streamtype &, GRABAREA &, GRABAREA &)> set;
		std::function<bool(copyimagebase *)> is;
	} cases[] = {
		{ "process emulation", [](streamtype &s, GRABAREA &, GRABAREA &) { s = streamtype(0x10); s.processemulation = 1; },
		  [](copyimagebase *c) { return dynamic_cast<copyimage_processemulation *>(c) != nullptr; } },
		{ "maker format", [](streamtype &s, GRABAREA &, GRABAREA &) { s = streamtype((int32_t)0xA0000010); },
		  [](copyimagebase *c) { return dynamic_cast<copyimage_qvtformat *>(c) != nullptr; } },
		{ "readout bidirection", [](streamtype &s, GRABAREA &, GRABAREA &) { s = streamtype(0x10); s.readoutbidirection = 1; },
		  [](copyimagebase *c) { return dynamic_cast<copyimage_readoutbidirection *>(c) != nullptr; } },
		{ "binning 2x1",
		  [](streamtype &s, GRABAREA &, GRABAREA &t) {
			  s = streamtype(0x10);
			  s.digitalbinning = 1;
			  s.binning_horz = 2;
			  s.binning_vert = 1;
			  t.width = 4;
		  },
		  [](copyimagebase *c) { return dynamic_cast<copyimage_digitalbinning_2x1 *>(c) != nullptr; } },
		{ "interleave", [](streamtype &s, GRABAREA &, GRABAREA &t) { s = streamtype(0x20000010); t.height = 2; },
		  [](copyimagebase *c) { return dynamic_cast<copyimage_interleave_oneside *>(c) != nullptr; } },
		{ "packed two-tap", [](streamtype &s, GRABAREA &, GRABAREA &t) { s = streamtype(0x0028320C); t.width = 2; },
		  [](copyimagebase *c) { return dynamic_cast<copyimage_packed_2tapY12_oneside *>(c) != nullptr; } },
		{ "packed Mono12", [](streamtype &s, GRABAREA &, GRABAREA &) { s = streamtype(0x0000320C); },
		  [](copyimagebase *c) { return dynamic_cast<copyimage_packed_iidcMono12 *>(c) != nullptr; } },
		{ "packed Mono12 kept packed", [](streamtype &s, GRABAREA &, GRABAREA &) { s = streamtype(0x0000320C); s.packedoutput = 1; },
		  [](copyimagebase *c) { return c == nullptr; } },
		{ "bundle",
		  [](streamtype &s, GRABAREA &src, GRABAREA &t) {
			  s = streamtype(0x50000010);
			  src.bundlerowbytes = 16;
			  src.bundlelines = 4;
			  src.framesperbundle = 2;
			  t.height = 4;
		  },
		  [](copyimagebase *c) { return dynamic_cast<copyimage_verticalbundle_continuous *>(c) != nullptr; } },
		{ "none", [](streamtype &s, GRABAREA &, GRABAREA &) { s = streamtype(0x10); },
		  [](copyimagebase *c) { return c == nullptr; } },
	};
	for (const auto &k : cases) {
		SCOPED_TRACE(k.name);
		copygrabber g;
		g.open();
		streamtype st;
		GRABAREA src = area(8, 8), dst = area(8, 8);
		k.set(st, src, dst);
		g.set_streamtype(st);
		ASSERT_EQ(1, g.allocbuffer(src, dst, 2, &g));
		EXPECT_TRUE(k.is(g.m_copyimage));
		g.releasebuffer();
		g.close(1);
	}
}

TEST(GrabCopyEntry, ErrorAnswersAndBufferRing)
{
	copygrabber g;
	std::vector<uint8_t> dst(8 * 2 * 2);
	// No capture buffers yet.
	EXPECT_EQ((int)0x80000101, g.copy(dst, 16, 0, 0, 0, 8, 2));

	g.frames(0x10, 8, 2, 16);
	g.m_lastreadyframe = -1;
	EXPECT_EQ((int)0x80000101, g.copy(dst, 16, 0, 0, 0, 8, 2));
	g.m_stateflags |= 4; // copies allowed before the first frame
	EXPECT_EQ(1, g.copy(dst, 16, 0, 0, 0, 8, 2));

	// Frame 7 on three buffers is buffer 1; -1 is out of range.
	EXPECT_EQ(1, g.copy(dst, 16, 7, 0, 0, 8, 2));
	EXPECT_EQ(1, g.lastlocked);
	EXPECT_EQ(g.buffers[1], dst);
	EXPECT_EQ((int)0x80000822, g.copy(dst, 16, -1, 0, 0, 8, 2));

	// A buffer that is not there: still in the camera, or unreachable.
	g.nullbuffer = true;
	g.indevice = true;
	EXPECT_EQ((int)0x80000F09, g.copy(dst, 16, 0, 0, 0, 8, 2));
	g.indevice = false;
	EXPECT_EQ((int)0x80000F01, g.copy(dst, 16, 0, 0, 0, 8, 2));
	g.nullbuffer = false;

	// A region beyond the capture buffer is refused, nothing read.
	EXPECT_LT(g.copy(dst, 16, 0, 0, 1, 8, 2), 0);

	// Footer bytes land right after `height` rows without a footer target.
	std::vector<uint8_t> withfooter(8 * 2 * 2 + 4, 0);
	ASSERT_EQ(1, g.copy(withfooter, 16, 0, 0, 0, 8, 2, 4, 12));
	EXPECT_EQ(0, memcmp(&withfooter[32], &g.buffers[0][12], 4));
	EXPECT_EQ((int)0x80000F01, g.copy_frame_direct(dst.data(), 16, nullptr, 0, 0, 8, 2));
}

namespace {

// Reference of a plain region copy of b-byte pixels.
std::vector<uint8_t> region(const std::vector<uint8_t> &src, int rowbytes, int b, int L, int T, int W, int H)
{
	std::vector<uint8_t> out((size_t)W * H * b);
	for (int r = 0; r < H; r++)
		memcpy(&out[(size_t)r * W * b], &src[(size_t)(T + r) * rowbytes + (size_t)L * b], (size_t)W * b);
	return out;
}

} // namespace

TEST(GrabCopyNormal, PixelKindsAgainstReferences)
{
	copygrabber g;
	// 16-bit mono region at odd offsets, and one row.
	g.frames(0x10, 9, 7, 18);
	for (auto r : { std::array<int, 4>{ 3, 1, 5, 4 }, std::array<int, 4>{ 0, 6, 9, 1 } }) {
		std::vector<uint8_t> dst((size_t)r[2] * r[3] * 2);
		ASSERT_EQ(1, g.copy(dst, r[2] * 2, 0, r[0], r[1], r[2], r[3]));
		EXPECT_EQ(region(g.buffers[0], 18, 2, r[0], r[1], r[2], r[3]), dst);
	}

	// Sample mask.
	g.m_samplemask = 0x0FFF;
	std::vector<uint8_t> masked(9 * 7 * 2);
	ASSERT_EQ(1, g.copy(masked, 18, 0, 0, 0, 9, 7));
	for (size_t i = 0; i < masked.size(); i += 2)
		ASSERT_EQ(rd16(&g.buffers[0][i]) & 0x0FFF, rd16(&masked[i]));
	g.m_samplemask = 0;

	// Fields: odd height writes 3 even rows from source row top/2 and 2 odd
	// rows from (top + capture height)/2.
	g.frames(0x1010, 4, 8, 8);
	std::vector<uint8_t> fields(4 * 5 * 2);
	ASSERT_EQ(1, g.copy(fields, 8, 0, 0, 2, 4, 5));
	for (int r = 0; r < 5; r++) {
		const int srow = (r % 2 == 0) ? 1 + r / 2 : (2 + 8) / 2 + r / 2;
		EXPECT_EQ(0, memcmp(&fields[r * 8], &g.buffers[0][srow * 8], 8)) << r;
	}

	// Swapped samples from the buffer start, bounded by the buffer.
	g.frames(0x0090, 4, 2, 8);
	std::vector<uint8_t> swapped(4 * 4 * 2); // a destination larger than the frame
	ASSERT_EQ(1, g.copy(swapped, 8, 0, 0, 0, 4, 4));
	for (int i = 0; i < 16; i += 2) {
		EXPECT_EQ(g.buffers[0][i], swapped[i + 1]);
		EXPECT_EQ(g.buffers[0][i + 1], swapped[i]);
	}

	// 12-bit packed unpack with an odd width writes exactly width samples,
	// in each layout of the built tables and on every build of the unpack
	// loops (widths the vector steps reach too); the grabber's own tables
	// are looked up.
	struct packedcase {
		int32_t layout;
		int capturewidth, width, height;
	} packedcases[] = {
		{ 0, 6, 5, 3 }, { 0x40000000, 80, 77, 3 }, { 0x20000000, 90, 90, 2 }, { 0x10000000, 66, 65, 1 },
	};
	for (const auto &k : packedcases) {
		const int R = k.capturewidth * 3 / 2;
		g.frames(0x0000300C, k.capturewidth, k.height, R);
		g.m_lutlayout = k.layout;
		on_every_level([&](int) {
			std::vector<uint8_t> unpacked((size_t)k.width * k.height * 2);
			ASSERT_EQ(1, g.copy(unpacked, k.width * 2, 0, 0, 0, k.width, k.height));
			const uint32_t layout = k.layout ? (uint32_t)k.layout : 0x10000000u;
			for (int r = 0; r < k.height; r++)
				for (int i = 0; i < k.width; i++)
					ASSERT_EQ(packed_pixel(layout, &g.buffers[0][r * R], i),
						  rd16(&unpacked[((size_t)r * k.width + i) * 2]))
						<< "layout " << std::hex << k.layout << std::dec << " row " << r << " pixel " << i;
		});
	}
	g.m_lutlayout = 0;
	g.m_lut = new uint16_t[65536];
	g.m_lut2 = new uint16_t[65536];
	for (int i = 0; i < 65536; i++) {
		g.m_lut[i] = (uint16_t)(i ^ 0x5A5A);
		g.m_lut2[i] = (uint16_t)(i * 3);
	}
	g.frames(0x0000300C, 40, 2, 60);
	std::vector<uint8_t> looked(39 * 2 * 2);
	ASSERT_EQ(1, g.copy(looked, 78, 0, 0, 0, 39, 2));
	for (int r = 0; r < 2; r++)
		for (int i = 0; i < 39; i++) {
			const uint8_t *p = &g.buffers[0][r * 60 + (i / 2) * 3 + (i & 1)];
			EXPECT_EQ((i & 1) ? g.m_lut2[rd16(p)] : g.m_lut[rd16(p)], rd16(&looked[((size_t)r * 39 + i) * 2]));
		}
	delete[] g.m_lut;
	delete[] g.m_lut2;
	g.m_lut = g.m_lut2 = nullptr;

	// Colour order swap at 8 bits: the camera sends bgr (get_streamtype)
	// while the output is rgb.
	class swapgrabber : public copygrabber
	{
	public:
		int get_streamtype(streamtype &v) override
		{
			v = streamtype(0x8808);
			return 1;
		}
	} sg;
	sg.frames(0x8008, 3, 2, 9);
	std::vector<uint8_t> rgb(3 * 2 * 3);
	ASSERT_EQ(1, sg.copy(rgb, 9, 0, 0, 0, 3, 2));
	for (int p = 0; p < 6; p++) {
		EXPECT_EQ(sg.buffers[0][p * 3 + 2], rgb[p * 3]);
		EXPECT_EQ(sg.buffers[0][p * 3], rgb[p * 3 + 2]);
	}

	// Through the look-up table: 8-bit samples take the entry's low byte.
	g.frames(0x2008, 4, 2, 4);
	g.m_lut = new uint16_t[65536];
	for (int i = 0; i < 65536; i++)
		g.m_lut[i] = (uint16_t)(0x100 + 255 - (i & 0xFF));
	std::vector<uint8_t> lut(4 * 2);
	ASSERT_EQ(1, g.copy(lut, 4, 0, 0, 0, 4, 2));
	for (int i = 0; i < 8; i++)
		EXPECT_EQ(255 - g.buffers[0][i], lut[i]);

	// Mosaic kinds: the converter over the buffer from its first byte, 8-bit
	// without tables, 16-bit through identity colour tables.
	g.frames(0xEC08, 4, 4, 4);
	std::vector<uint8_t> mosaic(4 * 4 * 3), want(4 * 4 * 3);
	ASSERT_EQ(1, g.copy(mosaic, 12, 0, 1, 1, 4, 4));
	rggb8_to_rgb24(want.data(), 12, g.buffers[0].data(), 4, 4, 4);
	EXPECT_EQ(want, mosaic);
	g.frames(0xF410, 4, 2, 8);
	std::vector<uint8_t> m16(4 * 2 * 6), w16(4 * 2 * 6);
	std::vector<uint16_t> id(65536);
	for (int i = 0; i < 65536; i++)
		id[i] = (uint16_t)i;
	ASSERT_EQ(1, g.copy(m16, 24, 0, 0, 0, 4, 2));
	gbrg16_to_bgr48(w16.data(), 24, g.buffers[0].data(), 8, 4, 2, id.data(), id.data(), id.data());
	EXPECT_EQ(w16, m16);

	// A frame large enough to be split over the grabber's copy workers
	// gives the converter's own output.
	g.frames(0xEC08, 1024, 701, 1024);
	std::vector<uint8_t> large((size_t)1024 * 701 * 3), largewant(large.size());
	ASSERT_TRUE(mosaic_worth_splitting(1024, 701, 1));
	ASSERT_EQ(1, g.copy(large, 1024 * 3, 0, 0, 0, 1024, 701));
	rggb8_to_rgb24(largewant.data(), 1024 * 3, g.buffers[0].data(), 1024, 1024, 701);
	EXPECT_TRUE(largewant == large);

	// Five segments: width 10 (c = 2) is written from output pixel 9 down.
	g.frames(0xD00C, 10, 2, 16);
	std::vector<uint8_t> five(10 * 2 * 2);
	ASSERT_EQ(1, g.copy(five, 20, 0, 0, 0, 10, 2));
	for (int r = 0; r < 2; r++) {
		const uint8_t *p = &g.buffers[0][r * 16];
		for (int seg = 0; seg < 5; seg++)
			for (int i = 0; i < 2; i++) {
				const uint8_t hb = p[10 + (seg / 2) * 2 + i];
				const int hi = (seg % 2 == 0) ? hb >> 4 : hb & 0xF;
				EXPECT_EQ(hi * 256 + p[seg * 2 + i], rd16(&five[(r * 10 + 9 - (seg * 2 + i)) * 2]));
			}
	}
}

TEST(GrabCopyNormal, OddWidthPackedFramesUnpackToTheirLastByte)
{
	// Rows of exactly (3 W) / 2 bytes and a frame that ends right before an
	// inaccessible page: the last sample of the last row has only the first
	// byte of its word in the frame and takes the second as 0; the last
	// sample of the other rows reads the next row's first byte.
	struct cse {
		int32_t layout;
		int W, H, left, top, width, height;
	} cases[] = {
		{ 0, 9, 4, 0, 0, 9, 4 },		// whole frame
		{ 0x40000000, 9, 4, 4, 1, 5, 3 },	// even left to the last sample
		{ 0x20000000, 77, 3, 2, 0, 75, 3 },	// the vector steps' widths
		{ 0x10000000, 7, 1, 6, 0, 1, 1 },	// the last sample alone
		{ 0x20000000, 33, 19, 0, 2, 33, 17 },
	};
	for (bool owntables : { false, true }) {
		copygrabber g;
		if (owntables) {
			g.m_lut = new uint16_t[65536];
			g.m_lut2 = new uint16_t[65536];
			for (int i = 0; i < 65536; i++) {
				g.m_lut[i] = (uint16_t)(i ^ 0x5A5A);
				g.m_lut2[i] = (uint16_t)(i * 3);
			}
		}
		for (const auto &k : cases) {
			const int R = k.W * 3 / 2;
			g.frames(0x0000300C, k.W, k.H, R, 1);
			g.m_lutlayout = k.layout;
			guardedframe frame(g.buffers[0]);
			g.guarded = frame.data();
			const std::vector<uint8_t> &f = g.buffers[0];
			auto byte = [&](int64_t at) -> uint32_t { return at < (int64_t)f.size() ? f[(size_t)at] : 0; };
			const uint32_t layout = k.layout ? (uint32_t)k.layout : 0x10000000u;
			on_every_level([&](int) {
				SCOPED_TRACE("layout " + std::to_string(k.layout >> 28) + " width " + std::to_string(k.W) +
					     (owntables ? " own tables" : " built tables"));
				std::vector<uint8_t> out((size_t)k.width * k.height * 2, 0xCD);
				ASSERT_EQ(1, g.copy(out, k.width * 2, 0, k.left, k.top, k.width, k.height));
				for (int r = 0; r < k.height; r++)
					for (int i = 0; i < k.width; i++) {
						const int64_t at = (int64_t)(k.top + r) * R + (k.left / 2) * 3 + (i / 2) * 3 + (i & 1);
						const uint32_t word = byte(at) | byte(at + 1) << 8;
						uint16_t want;
						if (owntables) {
							want = (i & 1) ? g.m_lut2[word] : g.m_lut[word];
						} else {
							const uint8_t b[3] = { (uint8_t)byte(at - (i & 1)), (uint8_t)byte(at - (i & 1) + 1),
									       (uint8_t)byte(at - (i & 1) + 2) };
							want = unpack12(layout, b, i & 1);
						}
						ASSERT_EQ(want, rd16(&out[((size_t)r * k.width + i) * 2])) << "row " << r << " sample " << i;
					}
			});
			g.guarded = nullptr;
		}
		delete[] g.m_lut;
		delete[] g.m_lut2;
		g.m_lut = g.m_lut2 = nullptr;
	}
}

TEST(GrabCopyNormal, CopyDirectAndReloadGiveTheSameRegion)
{
	// The three entries of the plain copy over a frame large enough to
	// stream (when the machine's threshold is low or a test run forces it),
	// a region at odd offsets into rows wider than it: every entry writes
	// the region's rows and leaves the rest of each row alone.
	copygrabber g;
	const int W = 700, H = 41, R = W * 2 + 6;
	g.frames(0x10, W, H, R);
	const int L = 3, T = 1, w = 651, h = 37, step = w * 2 + 10;
	const auto want = region(g.buffers[1], R, 2, L, T, w, h);
	auto padded = [&](std::vector<uint8_t> &dst) {
		std::vector<uint8_t> rows((size_t)w * h * 2);
		for (int r = 0; r < h; r++) {
			memcpy(&rows[(size_t)r * w * 2], &dst[(size_t)r * step], (size_t)w * 2);
			for (int i = w * 2; i < step && r + 1 < h; i++)
				EXPECT_EQ(0x3C, dst[(size_t)r * step + i]) << "row " << r;
		}
		return rows;
	};
	struct entry {
		const char *name;
		std::function<int(std::vector<uint8_t> &)> copy;
	} entries[] = {
		{ "copy", [&](std::vector<uint8_t> &d) { return g.copy(d, step, 1, L, T, w, h); } },
		{ "direct",
		  [&](std::vector<uint8_t> &d) { return g.copy_frame_direct(d.data(), step, g.buffers[1].data(), L, T, w, h); } },
		{ "reload",
		  [&](std::vector<uint8_t> &d) {
			  return g.copy_reloadframe_devicebuffer(d.data(), step, 1, L, T, w, h, g.m_streamtype);
		  } },
	};
	for (const auto &e : entries) {
		SCOPED_TRACE(e.name);
		std::vector<uint8_t> dst((size_t)step * (h - 1) + w * 2, 0x3C);
		ASSERT_EQ(1, e.copy(dst));
		EXPECT_EQ(want, padded(dst));
	}
}

TEST(GrabCopyRotate, CodesAgainstReferenceAndUnservedKinds)
{
	copygrabber g;
	for (int code = 1; code < 8; code++) {
		for (int32_t bits : { 8, 16 }) {
			SCOPED_TRACE("code " + std::to_string(code) + " bits " + std::to_string(bits));
			const int b = bits / 8;
			g.frames((code << 24) | bits, 7, 5, 7 * b);
			const int L = 2, T = 1, W = 4, H = 3;
			const int outw = code < 4 ? W : H, outh = code < 4 ? H : W;
			std::vector<uint8_t> dst((size_t)outw * outh * b);
			ASSERT_EQ(1, g.copy(dst, outw * b, 0, L, T, W, H));
			for (int r = 0; r < outh; r++)
				for (int i = 0; i < outw; i++) {
					int y, c;
					oriented_source(code, r, i, L, T, W, H, y, c);
					EXPECT_EQ(0, memcmp(&dst[((size_t)r * outw + i) * b], &g.buffers[0][(size_t)y * 7 * b + c * b], b));
				}
		}
	}
	// Flip of an 8-bit bgr stream reverses each pixel and the row order.
	g.frames(0x02008808, 2, 2, 6);
	std::vector<uint8_t> flip(2 * 2 * 3);
	ASSERT_EQ(1, g.copy(flip, 6, 0, 0, 0, 2, 2));
	EXPECT_EQ(g.buffers[0][6 + 2], flip[0]);
	EXPECT_EQ(g.buffers[0][6], flip[2]);
	// Planes with a rotation code copy nothing.
	g.frames(0x04009010, 2, 2, 12);
	std::vector<uint8_t> none(2 * 2 * 6, 0xEE);
	EXPECT_EQ(1, g.copy(none, 12, 0, 0, 0, 2, 2));
	EXPECT_EQ(std::vector<uint8_t>(24, 0xEE), none);
}

TEST(GrabCopyInterleave, ClassesReadTheirRowOrders)
{
	copygrabber g;
	const int Hs = 8, h = 4;
	struct cse {
		uint32_t cls;
		int upper[4];
		int lower[4];
	} cases[] = {
		{ 0x2, { 0, 2, 4, 6 }, { 7, 5, 3, 1 } },
		{ 0x3, { 6, 4, 2, 0 }, { 1, 3, 5, 7 } },
		{ 0x8, { 0, 2, 4, 6 }, { 1, 3, 5, 7 } },
		{ 0x9, { 6, 4, 2, 0 }, { 7, 5, 3, 1 } },
	};
	for (const auto &k : cases) {
		SCOPED_TRACE(k.cls);
		g.frames((int32_t)(k.cls << 28) | 0x10, 3, Hs, 6);
		std::vector<uint8_t> dst(2 * 6 * 2);
		ASSERT_EQ(1, g.copy(dst, 4, 0, 1, 2, 2, 6)); // image rows 2..7, columns 1..2
		for (int r = 0; r < 6; r++) {
			const int y = 2 + r;
			const int row = y < h ? k.upper[y] : k.lower[y - h];
			EXPECT_EQ(0, memcmp(&dst[r * 4], &g.buffers[0][row * 6 + 2], 4)) << r;
		}
	}
}

TEST(GrabCopyPaths, ZigzagTwoTapShrinkBundleAndCorrection)
{
	copygrabber g;
	// Zigzag: segments (0, 2) and (0, 2) with step 4 build rows from
	// columns 0..1 and 4..5.
	g.frames(0x10, 8, 2, 16);
	g.m_zigzagenable = 1;
	g.m_zigzagcount = 2;
	g.m_zigzagstep = 4;
	g.m_zigzag[0][0] = 0, g.m_zigzag[0][1] = 2;
	g.m_zigzag[1][0] = 0, g.m_zigzag[1][1] = 2;
	std::vector<uint8_t> zz(4 * 2 * 2);
	ASSERT_EQ(1, g.copy(zz, 8, 0, 0, 0, 4, 2));
	for (int r = 0; r < 2; r++) {
		EXPECT_EQ(0, memcmp(&zz[r * 8], &g.buffers[0][r * 16], 4));
		EXPECT_EQ(0, memcmp(&zz[r * 8 + 4], &g.buffers[0][r * 16 + 8], 4));
	}
	g.m_zigzagenable = 0;

	// Two-tap Y12 in the normal path: a region from the middle reads second
	// samples from group 0.
	g.frames(0x0028300C, 8, 2, 12);
	std::vector<uint8_t> tap(3 * 2 * 2);
	ASSERT_EQ(1, g.copy(tap, 6, 0, 4, 0, 3, 2));
	for (int r = 0; r < 2; r++)
		for (int i = 0; i < 3; i++)
			EXPECT_EQ(unpack12(0x40000000, &g.buffers[0][r * 12 + i * 3], 1), rd16(&tap[(r * 3 + i) * 2]));

	// The two-tap bundle with a gap: frames of N = 2 rows, 18 bytes apart.
	g.frames(0x7028300C, 4, 5, 6);
	g.m_bundlerowbytes = 6;
	g.m_bundlelines = 2;
	g.m_bundlegap = 6;
	std::vector<uint8_t> tb(4 * 4 * 2);
	ASSERT_EQ(1, g.copy(tb, 8, 0, 0, 0, 4, 4));
	for (int f = 0; f < 2; f++)
		for (int r = 0; r < 2; r++)
			for (int i = 0; i < 4; i++) {
				const uint8_t *grp = &g.buffers[0][f * 18 + r * 6 + (i % 2) * 3];
				EXPECT_EQ(unpack12(0x40000000, grp, i >= 2), rd16(&tb[((f * 2 + r) * 4 + i) * 2])) << f << r << i;
			}
	g.m_bundlegap = 0;

	// Shrink: 2 blocks of 80 8-bit pixels per source row; block 1 fills row
	// 2k, block 0 row 2k + 1; an odd height leaves the last source row's
	// block 0 out.
	g.frames(0x8, 160, 2, 160);
	g.m_streamtype.shrink = 1;
	std::vector<uint8_t> sh(80 * 3);
	ASSERT_EQ(1, g.copy(sh, 80, 0, 0, 0, 80, 3));
	EXPECT_EQ(0, memcmp(&sh[0], &g.buffers[0][80], 80));
	EXPECT_EQ(0, memcmp(&sh[80], &g.buffers[0][0], 80));
	EXPECT_EQ(0, memcmp(&sh[160], &g.buffers[0][160 + 80], 80));

	// Bundle without tail or gap: plain rows that ignore `top`.
	g.frames(0x50000010, 4, 4, 8);
	g.m_bundlerowbytes = 8;
	g.m_bundlelines = 2;
	std::vector<uint8_t> bundle(4 * 2 * 2);
	ASSERT_EQ(1, g.copy(bundle, 8, 0, 0, 2, 4, 2));
	EXPECT_EQ(0, memcmp(bundle.data(), g.buffers[0].data(), 16));
	// With a gap: frames of N rows packed, a footer after each.
	g.frames(0x50000010, 4, 6, 8);
	g.m_bundlerowbytes = 8;
	g.m_bundlelines = 2;
	g.m_bundlegap = 8; // frames are 24 bytes apart
	std::vector<uint8_t> packedframes(4 * 2 * 2 * 2 + 2 * 4, 0);
	ASSERT_EQ(1, g.copy(packedframes, 8, 0, 0, 0, 4, 4, 4, 16));
	EXPECT_EQ(0, memcmp(&packedframes[0], &g.buffers[0][0], 16));
	EXPECT_EQ(0, memcmp(&packedframes[16], &g.buffers[0][16], 4));
	EXPECT_EQ(0, memcmp(&packedframes[20], &g.buffers[0][24], 16));

	// Sensor correction: a peak in its own row and the rows around it is
	// flattened; a grabber that reports no trigger code leaves it.
	class triggergrabber : public copygrabber
	{
	public:
		int iidc_getfgtrigger(int &v) override
		{
			v = 0;
			return 1;
		}
	} tg;
	tg.frames(0x0E, 5, 3, 10);
	for (auto &b : tg.buffers)
		std::fill(b.begin(), b.end(), 0);
	for (int r = 0; r < 3; r++)
		tg.buffers[0][r * 10 + 4] = 60; // column 2 is a peak of 60 in every row
	tg.m_ingaaskind = 1;
	tg.m_ingaascount = 1;
	tg.m_ingaas[0][0] = 2;
	std::vector<uint8_t> corr(5 * 3 * 2);
	ASSERT_EQ(1, tg.copy(corr, 10, 0, 0, 0, 5, 3));
	// First row: S = 2P + Pb = 2 * 120 + 120; 60 - 360 / 6 = 0.
	EXPECT_EQ(0, rd16(&corr[4]));
	EXPECT_EQ(0, rd16(&corr[10 + 4]));
	copygrabber plain;
	plain.frames(0x0E, 5, 3, 10);
	plain.buffers[0] = tg.buffers[0];
	plain.m_ingaaskind = 1;
	plain.m_ingaascount = 1;
	plain.m_ingaas[0][0] = 2;
	ASSERT_EQ(1, plain.copy(corr, 10, 0, 0, 0, 5, 3));
	EXPECT_EQ(60, rd16(&corr[4]));
}

TEST(GrabCopyPaths, PacketCopyKeepsEveryOtherPacketInsideTheDestination)
{
	// 4 rows of 8 bytes (16-bit), one row per packet: kind 0x4000 copies
	// buffer packets into slots 0 and 2, kind 0x4400 into slots 1 and 3.
	// Destination rows are two output rows apart, so only the slots that
	// fall inside the 4 x 4-byte destination are written.
	for (int32_t kind : { 0x4010, 0x4410 }) {
		SCOPED_TRACE(kind);
		copygrabber g;
		g.frames(kind, 4, 4, 8);
		g.m_packetbytes = 8;
		std::vector<uint8_t> dst(16, 0xEE);
		ASSERT_EQ(1, g.copy(dst, 4, 0, 0, 0, 4, 4));
		std::vector<uint8_t> want(16, 0xEE);
		memcpy(&want[kind == 0x4010 ? 0 : 8], g.buffers[0].data(), 8);
		EXPECT_EQ(want, dst);
	}
}
