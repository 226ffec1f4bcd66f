// The camera module's frame processor: record checks, two-tap row layouts,
// orientation and bitmaps, the 3 x 3 filters, packed unpacking on workers,
// distortion, and maker-format frames with their trailer and repair.
#include <gtest/gtest.h>

#include "highcontrast3x3.h"
#include "imageprocess.h"
#include "imagingtestutil.h"
#include "widekernel.h"

using namespace imgtest;

namespace {

IMAGEPROCESS_IMAGEFORMAT format(int w, int h, int pixelkind)
{
	IMAGEPROCESS_IMAGEFORMAT f = {};
	f.size = sizeof(f);
	f.width = w;
	f.height = h;
	f.pixelkind = pixelkind;
	return f;
}

std::vector<uint16_t> iota16(size_t n, uint16_t first = 0)
{
	std::vector<uint16_t> v(n);
	for (size_t i = 0; i < n; i++)
		v[i] = (uint16_t)(first + i);
	return v;
}

} // namespace

TEST(ImageProcess, RecordAndArgumentChecks)
{
	imageprocess ip;
	IMAGEPROCESS_IMAGEFORMAT f = format(4, 4, 2);
	f.size = 24;
	EXPECT_EQ((int)0x80000808, ip.set_imageformat(f));
	f.size = 28;
	EXPECT_EQ(1, ip.set_imageformat(f));

	std::vector<uint16_t> src(16), dst(16, 7);
	int reserved = 0;
	EXPECT_EQ((int)0x80000808, ip.copy_frame(nullptr, 8, src.data(), 8, 1, 0, 0, 4, 4, nullptr));
	EXPECT_EQ((int)0x80000808, ip.copy_frame(dst.data(), 8, nullptr, 8, 1, 0, 0, 4, 4, nullptr));
	EXPECT_EQ((int)0x80000F02, ip.copy_frame(dst.data(), 8, src.data(), 8, 1, 0, 0, 4, 4, &reserved));
	EXPECT_EQ(std::vector<uint16_t>(16, 7), dst);
}

TEST(ImageProcess, TwoTapLayoutsPlaceTheHalves)
{
	// H = 8 rows: the output row of source row s per layout, and the copy
	// of region y = 2, height 4 for layout 0x30000000 (rows 2, 3 from
	// source rows 4, 6; rows 4, 5 from source rows 1, 3).
	const int W = 3, H = 8;
	imageprocess ip;
	ip.set_imageformat(format(W, H, 2));
	auto src = iota16((size_t)W * H);
	struct cse {
		uint32_t layout;
		int rows[8]; // source row of each output row
	} cases[] = {
		{ 0x10000000, { 6, 4, 2, 0, 1, 3, 5, 7 } },
		{ 0x20000000, { 0, 2, 4, 6, 7, 5, 3, 1 } },
		{ 0x30000000, { 0, 2, 4, 6, 1, 3, 5, 7 } },
		{ 0x40000000, { 6, 4, 2, 0, 7, 5, 3, 1 } },
		{ 0x70000000, { 0, 1, 2, 3, 4, 5, 6, 7 } },
	};
	for (const auto &k : cases) {
		SCOPED_TRACE(k.layout);
		std::vector<uint16_t> dst((size_t)W * H);
		ASSERT_EQ(1, ip.copy_frame(dst.data(), W * 2, src.data(), W * 2, (int32_t)k.layout | 1, 0, 0, W, H, nullptr));
		for (int r = 0; r < H; r++)
			EXPECT_EQ(src[(size_t)k.rows[r] * W], dst[(size_t)r * W]) << r;
	}
	std::vector<uint16_t> part((size_t)W * 4);
	ASSERT_EQ(1, ip.copy_frame(part.data(), W * 2, src.data(), W * 2, 0x30000001, 0, 2, W, 4, nullptr));
	const int want[4] = { 4, 6, 1, 3 };
	for (int r = 0; r < 4; r++)
		EXPECT_EQ(src[(size_t)want[r] * W], part[(size_t)r * W]) << r;
}

TEST(ImageProcess, OrientationAndBottomUpBitmaps)
{
	const int W = 5, H = 3;
	imageprocess ip;
	ip.set_imageformat(format(W, H, 2));
	auto src = iota16((size_t)W * H, 1);
	std::vector<uint8_t> srcb(reinterpret_cast<uint8_t *>(src.data()), reinterpret_cast<uint8_t *>(src.data()) + src.size() * 2);
	for (int code = 0; code < 8; code++) {
		SCOPED_TRACE(code);
		const int L = 1, T = 1, w = 3, h = 2;
		const int outw = code < 4 ? w : h, outh = code < 4 ? h : w;
		std::vector<uint16_t> dst((size_t)outw * outh);
		ASSERT_EQ(1, ip.copy_frame(dst.data(), outw * 2, src.data(), W * 2, 1 | (code << 16), L, T, w, h, nullptr));
		for (int r = 0; r < outh; r++)
			for (int i = 0; i < outw; i++) {
				int y, c;
				oriented_source(code, r, i, L, T, w, h, y, c);
				EXPECT_EQ(src[(size_t)y * W + c], dst[(size_t)r * outw + i]) << r << "," << i;
			}
	}

	// 8-bit bitmap through the display table (value / 2): row 0 of the
	// bitmap is the image's last row.
	COPYLUTPARAM lp = { (int32_t)0x8000000F, 0, 511, 0, 255 };
	ASSERT_EQ(1, ip.set_bmplutparam(lp));
	std::vector<uint8_t> bmp((size_t)W * H);
	ASSERT_EQ(1, ip.copy_frame(bmp.data(), W, src.data(), W * 2, 0x100001, 0, 0, W, H, nullptr));
	for (int r = 0; r < H; r++)
		for (int i = 0; i < W; i++)
			EXPECT_EQ(src[(size_t)(H - 1 - r) * W + i] / 2, bmp[(size_t)r * W + i]);
	std::vector<uint8_t> bmp24((size_t)W * H * 3);
	ASSERT_EQ(1, ip.copy_frame(bmp24.data(), W * 3, src.data(), W * 2, 0x200001, 0, 0, W, H, nullptr));
	EXPECT_EQ(bmp[0], bmp24[0]);
	EXPECT_EQ(bmp[0], bmp24[2]);
}

TEST(HighContrast, ConstantRegionsBordersAndWeights)
{
	// Constant 100, offset 800, gain 4: (900 - 800) x 4 = 400 everywhere in
	// 16-bit output, 255 in 8-bit output.
	std::vector<uint16_t> s16(5 * 4, 100), d16(5 * 4);
	_copy_frame_highcontrast_drift3_BW16(d16.data(), 10, s16.data(), 10, 5, 4, 0, 0, 800, 4, 0);
	EXPECT_EQ(std::vector<uint16_t>(20, 400), d16);
	std::vector<uint8_t> s8(5 * 4, 100), d8(5 * 4);
	_copy_frame_highcontrast_drift3_BW8(d8.data(), 5, s8.data(), 5, 5, 4, 0, 0, 800, 4, 0);
	EXPECT_EQ(std::vector<uint8_t>(20, 255), d8);
	// A sum equal to the offset gives 0.
	_copy_frame_highcontrast_drift3_BW16(d16.data(), 10, s16.data(), 10, 5, 4, 0, 0, 900, 4, 0);
	EXPECT_EQ(std::vector<uint16_t>(20, 0), d16);

	// Corner with clear edge flags: the corner pixel four times, its edge
	// neighbours twice, the diagonal once.
	std::vector<uint16_t> g = { 1, 10, 0, 100, 1000, 0, 0, 0, 0 };
	std::vector<uint16_t> out(9);
	_copy_frame_highcontrast_drift3_BW16(out.data(), 6, g.data(), 6, 3, 3, 0, 0, 0, 1, 0);
	EXPECT_EQ(4 * 1 + 2 * 10 + 2 * 100 + 1000, out[0]);

	// Centre weight 1, others 0, offset 0, gain 1: the identity.
	const double id[9] = { 0, 0, 0, 0, 1, 0, 0, 0, 0 };
	auto rnd = random_bytes(7 * 5 * 2, 3);
	std::vector<uint16_t> r16(reinterpret_cast<uint16_t *>(rnd.data()), reinterpret_cast<uint16_t *>(rnd.data()) + 35);
	std::vector<uint16_t> o16(35);
	_copy_frame_highcontrast_drift3w_BW16(o16.data(), 14, r16.data(), 14, 7, 5, 0, 0, id, 0, 1, 0);
	EXPECT_EQ(r16, o16);

	// Edge flags set: the band reads the real rows around it. A 1-row band
	// in the middle of a 3-row image sees its neighbours.
	std::vector<uint16_t> img = { 1, 1, 1, 5, 5, 5, 9, 9, 9 };
	std::vector<uint16_t> band(3);
	_copy_frame_highcontrast_drift3_BW16(band.data(), 6, img.data() + 3, 6, 3, 1, 0, 0, 0, 1,
					     HIGHCONTRAST_EDGE_TOP | HIGHCONTRAST_EDGE_BOTTOM);
	EXPECT_EQ(3 * (1 + 5 + 9), band[1]);
	EXPECT_EQ(3 * (1 + 5 + 9), band[0]); // left and right edges repeat the edge pixel
}

// The unweighted filters against a per-pixel reference on random frames,
// on both builds of the row loops (baseline and, where the processor has
// it, the wider one). A neighbour outside the region is the edge pixel
// unless that side's edge flag says real rows or columns lie there.
TEST(HighContrast, UnweightedFiltersMatchTheReference)
{
	struct cse {
		int bits, W, H, offset, gain, edges;
	} cases[] = {
		{ 16, 2048, 2048, 1000, 2, 0 },
		{ 16, 17, 5, 0, 1, 0 },
		{ 16, 1, 3, 5, 7, 0 },
		{ 16, 9, 1, 70000, 3, 0 },     // one row; offset above many sums
		{ 16, 6, 4, -20, 70000, 0 },   // negative offset, gain past 65536
		{ 16, 13, 3, 100, -1, 0 },     // negative gain: zero, never wrapped
		{ 16, 11, 4, 300000, 1, HIGHCONTRAST_EDGE_TOP | HIGHCONTRAST_EDGE_BOTTOM | HIGHCONTRAST_EDGE_LEFT |
						 HIGHCONTRAST_EDGE_RIGHT },
		{ 8, 33, 7, 500, 3, 0 },
		{ 8, 2, 2, 0, 1, 0 },
		{ 8, 19, 1, 65900, 9, 0 },     // offset beyond 16 bits as the 8-bit rule takes it
		{ 8, 10, 3, 1200, 2, HIGHCONTRAST_EDGE_LEFT | HIGHCONTRAST_EDGE_BOTTOM },
	};
	on_every_level([&](int) {
		for (const auto &k : cases) {
			SCOPED_TRACE(std::to_string(k.bits) + " bits W " + std::to_string(k.W) + " offset " +
				     std::to_string(k.offset));
			// One pixel of margin on every side for the edge flags.
			const int P = k.bits / 8, SW = k.W + 2, SH = k.H + 2;
			auto src = random_bytes((size_t)SW * SH * P, (unsigned)(k.W + k.offset));
			auto at = [&](int c, int r) -> int64_t {
				const uint8_t *p = &src[((size_t)(r + 1) * SW + (c + 1)) * P];
				return P == 2 ? rd16(p) : *p;
			};
			auto clampc = [&](int c) {
				if (c < 0)
					return (k.edges & HIGHCONTRAST_EDGE_LEFT) ? c : 0;
				if (c >= k.W)
					return (k.edges & HIGHCONTRAST_EDGE_RIGHT) ? c : k.W - 1;
				return c;
			};
			auto clampr = [&](int r) {
				if (r < 0)
					return (k.edges & HIGHCONTRAST_EDGE_TOP) ? r : 0;
				if (r >= k.H)
					return (k.edges & HIGHCONTRAST_EDGE_BOTTOM) ? r : k.H - 1;
				return r;
			};
			std::vector<uint8_t> ref((size_t)k.W * k.H * P), out(ref.size(), 0xCD);
			for (int r = 0; r < k.H; r++)
				for (int c = 0; c < k.W; c++) {
					int64_t S = 0;
					for (int dr = -1; dr <= 1; dr++)
						for (int dc = -1; dc <= 1; dc++)
							S += at(clampc(c + dc), clampr(r + dr));
					uint8_t *o = &ref[((size_t)r * k.W + c) * P];
					if (P == 2) {
						int64_t v = S <= k.offset ? 0 : (S - k.offset) * k.gain;
						v = v < 0 ? 0 : v > 65535 ? 65535 : v;
						const uint16_t v16 = (uint16_t)v;
						memcpy(o, &v16, 2);
					} else {
						// 8-bit output works in 16-bit unsigned arithmetic.
						const uint16_t s16 = (uint16_t)S, off = (uint16_t)k.offset;
						const uint16_t v = s16 <= off ? 0 : (uint16_t)((uint16_t)(s16 - off) * (uint16_t)k.gain);
						*o = v > 255 ? 255 : (uint8_t)v;
					}
				}
			const uint8_t *origin = &src[((size_t)SW + 1) * P];
			if (P == 2)
				_copy_frame_highcontrast_drift3_BW16(out.data(), k.W * 2, origin, SW * 2, k.W, k.H, 0, 0,
								     k.offset, k.gain, k.edges);
			else
				_copy_frame_highcontrast_drift3_BW8(out.data(), k.W, origin, SW, k.W, k.H, 0, 0, k.offset,
								    k.gain, k.edges);
			EXPECT_TRUE(ref == out);
		}
	});
}

TEST(ImageProcess, FilterThroughTheEngineLeavesKinds12Alone)
{
	const int W = 4, H = 3;
	imageprocess ip;
	ip.set_imageformat(format(W, H, 2));
	std::vector<uint16_t> src((size_t)W * H, 100), dst((size_t)W * H, 1);
	ip.set_highcontrast_param(3, nullptr, 800, 4);
	ip.set_processflags(IMAGEPROCESS_FLAG_HIGHCONTRAST);
	ASSERT_EQ(1, ip.copy_frame(dst.data(), W * 2, src.data(), W * 2, 1, 0, 0, W, H, nullptr));
	EXPECT_EQ(std::vector<uint16_t>((size_t)W * H, 400), dst);
	ip.set_imageformat(format(W, H, 3));
	std::vector<uint16_t> untouched((size_t)W * H, 1);
	ASSERT_EQ(1, ip.copy_frame(untouched.data(), W * 2, src.data(), W * 2, 1, 0, 0, W, H, nullptr));
	EXPECT_EQ(std::vector<uint16_t>((size_t)W * H, 1), untouched);
}

TEST(ImageProcess, PackedUnpackOnWorkersEqualsOneThread)
{
	// 17 rows with the workers switched on against the calling thread, odd
	// left column included; the two-tap packing reads each tap's pixels.
	const int W = 10, H = 17, R = W * 3 / 2;
	auto src = random_bytes((size_t)R * H, 8);
	imageprocess ip;
	ip.set_imageformat(format(W, H, 3));
	COPYLUTPARAM lp = { (int32_t)0x9000000F, 0, 4095, 0, 4095 };
	ASSERT_EQ(1, ip.set_lutparam(lp));
	for (int x : { 0, 3 }) {
		const int w = W - x - 1;
		std::vector<uint16_t> one((size_t)w * H), four((size_t)w * H);
		ASSERT_EQ(1, ip.copy_frame(one.data(), w * 2, src.data(), R, 0x302, x, 0, w, H, nullptr));
		ip.enable_copythread(1);
		ASSERT_EQ(1, ip.copy_frame(four.data(), w * 2, src.data(), R, 0x302, x, 0, w, H, nullptr));
		ip.enable_copythread(0);
		EXPECT_EQ(one, four);
		for (int r = 0; r < H; r++)
			for (int i = 0; i < w; i++)
				ASSERT_EQ(packed_pixel(0x10000000, &src[(size_t)r * R], x + i), one[(size_t)r * w + i]);
	}

	// Two-tap packed rows (layout 0x40000000): columns below half from the
	// first pixels, the rest from the second pixels.
	COPYLUTPARAM tap = { (int32_t)0xC000000F, 0, 4095, 0, 4095 };
	ASSERT_EQ(1, ip.set_lutparam(tap));
	std::vector<uint16_t> d((size_t)6 * 2);
	ASSERT_EQ(1, ip.copy_frame(d.data(), 12, src.data(), R, 0x102, 2, 1, 6, 2, nullptr));
	for (int r = 0; r < 2; r++)
		for (int i = 0; i < 6; i++) {
			const int col = 2 + i, half = W / 2;
			const uint8_t *g = &src[(size_t)(1 + r) * R + (size_t)(col < half ? col : col - half) * 3];
			EXPECT_EQ(unpack12(0x40000000, g, col >= half), d[(size_t)r * 6 + i]) << r << "," << i;
		}
}

TEST(ImageProcess, DistortionTapsOutsideTheFrameReadNothing)
{
	const int W = 4, H = 3;
	imageprocess ip;
	ip.set_imageformat(format(W, H, 2));
	auto src = iota16((size_t)W * H, 10);
	distortion_coef4 *weights = nullptr;
	int **offsets = nullptr;
	ASSERT_EQ(1, ip.setup_distortion_param(weights, offsets, W, H, 0, 0, 0));
	for (int r = 0; r < H; r++)
		for (int c = 0; c < W; c++) {
			weights[r * W + c] = { { 1, 0, 0, 0 } };
			offsets[c][r] = r * W + c; // the pixel itself
		}
	offsets[1][1] = 1 << 28;	 // far outside
	offsets[2][1] = -(1 << 20);	 // before the frame
	ip.set_processflags(IMAGEPROCESS_FLAG_DISTORTION);
	std::vector<uint16_t> dst((size_t)W * H, 0xFFFF);
	ASSERT_EQ(1, ip.copy_frame(dst.data(), W * 2, src.data(), W * 2, 1, 0, 0, W, H, nullptr));
	for (int r = 0; r < H; r++)
		for (int c = 0; c < W; c++) {
			const bool bad = r == 1 && (c == 1 || c == 2);
			EXPECT_EQ(bad ? 0 : src[(size_t)r * W + c], dst[(size_t)r * W + c]) << r << "," << c;
		}
}
