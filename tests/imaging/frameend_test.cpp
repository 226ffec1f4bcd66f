// Copies that end at the end of their source frame: the processing engine's
// two-tap row layouts over odd and even image heights, and the 12-bit packed
// copies of odd widths whose rows hold exactly their bytes, in the engine and
// in the Mono12 copier, on the calling thread and on the workers. Every frame
// ends right before an inaccessible page: a read past it faults. A row the
// frame does not have reads as zeros, and so does a byte past its end.
#include <gtest/gtest.h>

#include <memory>

#include "copybands.h"
#include "copyimage_packed_iidcMono12.h"
#include "copyimagefactory.h"
#include "guardpage.h"
#include "imageprocess.h"
#include "imagingtestutil.h"

using namespace imgtest;

namespace {

// What the engine copies: 16- and 8-bit pixels, the two unpacks of 12-bit
// packed mono and two-tap packed rows.
enum kind { PIX16, PIX8, MONO12, MONO12F, TAP12 };

const char *kind_name(kind k)
{
	static const char *names[] = { "16-bit", "8-bit", "mono12", "mono12 filterable", "two-tap 12" };
	return names[k];
}

int64_t rowbytes_of(kind k, int W)
{
	return k == PIX16 ? 2 * (int64_t)W : k == PIX8 ? W : 3 * (int64_t)W / 2;
}

// A frame of H rows of R bytes that reads 0 outside itself.
struct framebytes {
	const std::vector<uint8_t> &bytes;
	int64_t R, H;
	uint8_t at(int64_t row, int64_t off) const
	{
		if (row < 0 || row >= H)
			return 0;
		const int64_t a = row * R + off;
		return a >= 0 && a < (int64_t)bytes.size() ? bytes[(size_t)a] : 0;
	}
};

// Source row of region row Y for a two-tap layout: the first H/2 output rows
// from the first half's origin with its step, the rest from the second's
// (rows, not bytes).
int64_t layout_row(uint32_t layout, int64_t H, int64_t Y)
{
	const int64_t h = H / 2;
	struct half {
		int64_t origin, step;
	} a, b;
	switch (layout) {
	case 0: return Y;
	case 0x10000000: a = { H - 2, -2 }, b = { 1, 2 }; break;
	case 0x20000000: a = { 0, 2 }, b = { H - 1, -2 }; break;
	case 0x30000000: a = { 0, 2 }, b = { 1, 2 }; break;
	case 0x40000000: a = { H - 2, -2 }, b = { H - 1, -2 }; break;
	default: a = { 0, 1 }, b = { h, 1 }; break;
	}
	return Y < h ? a.origin + Y * a.step : b.origin + (Y - h) * b.step;
}

// Pixel c of source row sr as the engine's kind gives it.
uint16_t pixel(kind k, const framebytes &f, int64_t sr, int c, int W)
{
	switch (k) {
	case PIX16: return (uint16_t)(f.at(sr, 2 * c) | f.at(sr, 2 * c + 1) << 8);
	case PIX8: return f.at(sr, c);
	case TAP12: {
		// Group k holds column k and column W/2 + k.
		const int half = W / 2, g = c < half ? c : c - half;
		const uint8_t b[3] = { f.at(sr, 3 * g), f.at(sr, 3 * g + 1), f.at(sr, 3 * g + 2) };
		return unpack12(0x40000000, b, c >= half);
	}
	default: {
		const uint8_t b[3] = { f.at(sr, (c / 2) * 3), f.at(sr, (c / 2) * 3 + 1), f.at(sr, (c / 2) * 3 + 2) };
		return unpack12(0x10000000, b, c & 1);
	}
	}
}

IMAGEPROCESS_IMAGEFORMAT format(int w, int h, int pixelkind)
{
	IMAGEPROCESS_IMAGEFORMAT f = {};
	f.size = sizeof(f);
	f.width = w;
	f.height = h;
	f.pixelkind = pixelkind;
	return f;
}

int32_t process_type(kind k, uint32_t layout, int code)
{
	const int32_t base = k == PIX16 || k == PIX8 ? 1 : k == MONO12 ? 0x302 : k == MONO12F ? 0x202 : 0x102;
	return base | (int32_t)layout | (code << 16);
}

} // namespace

TEST(FrameEnd, EngineReadsOnlyTheRowsAndBytesOfItsFrame)
{
	const uint32_t layouts[] = { 0, 0x10000000, 0x20000000, 0x30000000, 0x40000000, 0x70000000 };
	struct size {
		int W, H;
	} sizes[] = {
		{ 89, 47 }, // odd height: the second half's last row of 0x10000000 and 0x30000000 is row 47
		{ 9, 4 },   // odd width: the last pixel's word ends one byte past the frame
		{ 10, 7 }, { 8, 6 }, { 9, 35 },
	};
	const kind kinds[] = { PIX16, PIX8, MONO12, MONO12F, TAP12 };
	for (bool workers : { false, true }) {
		imageprocess ip;
		ip.enable_copythread(workers ? 1 : 0);
		for (kind k : kinds) {
			COPYLUTPARAM lp = { (int32_t)(k == TAP12 ? 0xC000000F : 0x9000000F), 0, 4095, 0, 4095 };
			ASSERT_EQ(1, ip.set_lutparam(lp));
			for (const auto &sz : sizes) {
				ip.set_imageformat(format(sz.W, sz.H, k == PIX16 ? 2 : k == PIX8 ? 1 : 3));
				const int64_t R = rowbytes_of(k, sz.W);
				const auto bytes = random_bytes((size_t)(R * sz.H), (unsigned)(sz.W * 100 + sz.H + k));
				guardedframe frame(bytes);
				const framebytes f{ bytes, R, sz.H };
				// The whole frame, rows 28-46 of 47 (the lower rows, down
				// to the last), and an odd left column out to the last.
				struct region {
					int x, y, w, h;
				} regions[] = {
					{ 0, 0, sz.W, sz.H },
					{ 0, sz.H * 3 / 5, sz.W, sz.H - sz.H * 3 / 5 },
					{ 3, 1, sz.W - 3, sz.H - 1 },
				};
				for (uint32_t layout : layouts)
					for (const auto &g : regions) {
						SCOPED_TRACE(std::string(kind_name(k)) + " layout " + std::to_string(layout >> 28) +
							     " " + std::to_string(sz.W) + "x" + std::to_string(sz.H) + " region y " +
							     std::to_string(g.y) + " x " + std::to_string(g.x) +
							     (workers ? " workers" : " calling thread"));
						const int P = k == PIX8 ? 1 : 2;
						std::vector<uint8_t> out((size_t)g.w * g.h * P, 0xCD);
						ASSERT_EQ(1, ip.copy_frame(out.data(), g.w * P, frame.data(), (int)R,
									   process_type(k, layout, 0), g.x, g.y, g.w, g.h, nullptr));
						for (int r = 0; r < g.h; r++) {
							const int64_t sr = layout_row(layout, sz.H, g.y + r);
							for (int i = 0; i < g.w; i++) {
								const uint16_t want = pixel(k, f, sr, g.x + i, sz.W);
								const uint8_t *o = &out[((size_t)r * g.w + i) * P];
								ASSERT_EQ(want, P == 1 ? *o : rd16(o))
									<< "row " << r << " (source row " << sr << ") pixel " << i;
							}
						}
					}
			}
		}
		ip.enable_copythread(0);
	}
}

TEST(FrameEnd, OrientedCopiesOfAMissingRow)
{
	// A region over the second half only is one part: every orientation
	// places the row the frame lacks (source row 47) as zeros.
	const int W = 9, H = 47, h = H / 2, R = 2 * W;
	const auto bytes = random_bytes((size_t)R * H, 47);
	guardedframe frame(bytes);
	const framebytes f{ bytes, R, H };
	imageprocess ip;
	ip.set_imageformat(format(W, H, 2));
	for (uint32_t layout : { 0x10000000u, 0x30000000u })
		for (int code = 1; code < 8; code++) {
			SCOPED_TRACE("layout " + std::to_string(layout >> 28) + " code " + std::to_string(code));
			const int x = 2, y = h, w = W - x, ht = H - h;
			const int outw = code < 4 ? w : ht, outh = code < 4 ? ht : w;
			std::vector<uint16_t> out((size_t)outw * outh, 0xCDCD);
			ASSERT_EQ(1, ip.copy_frame(out.data(), outw * 2, frame.data(), R, process_type(PIX16, layout, code), x,
						   y, w, ht, nullptr));
			for (int r = 0; r < outh; r++)
				for (int i = 0; i < outw; i++) {
					int Y, c;
					oriented_source(code, r, i, x, y, w, ht, Y, c);
					ASSERT_EQ(pixel(PIX16, f, layout_row(layout, H, Y), c, W), out[(size_t)r * outw + i])
						<< r << "," << i;
				}
		}
}

TEST(FrameEnd, DistortionOfATwoTapHalfTapsOnlyTheFrame)
{
	// Layout 0x10000000, H = 4: the first half starts at source row 2, the
	// second at row 1. Each output pixel taps the pixel two rows below its
	// own place in the half: rows 4 and 5 for the first half (not in the
	// frame: 0), rows 3 and 4 for the second (row 3, then 0).
	const int W = 2, H = 4, D = 2 * W;
	std::vector<uint8_t> bytes((size_t)D * H);
	for (int i = 0; i < W * H; i++)
		bytes[2 * i] = (uint8_t)(10 + i), bytes[2 * i + 1] = 0;
	guardedframe frame(bytes);
	imageprocess ip;
	ip.set_imageformat(format(W, H, 2));
	distortion_coef4 *weights = nullptr;
	int **offsets = nullptr;
	ASSERT_EQ(1, ip.setup_distortion_param(weights, offsets, W, H, 0, 0, 0));
	for (int r = 0; r < H; r++)
		for (int c = 0; c < W; c++) {
			weights[r * W + c] = { { 1, 0, 0, 0 } };
			offsets[c][r] = (r + 2) * W + c;
		}
	ip.set_processflags(IMAGEPROCESS_FLAG_DISTORTION);
	std::vector<uint16_t> out((size_t)W * H, 0xCDCD);
	ASSERT_EQ(1, ip.copy_frame(out.data(), D, frame.data(), D, 0x10000001, 0, 0, W, H, nullptr));
	const std::vector<uint16_t> want = { 0, 0, 0, 0, 16, 17, 0, 0 };
	EXPECT_EQ(want, out);
}

TEST(FrameEnd, PackedFilterOfAnOddWidthFrame)
{
	// Every pixel 0x100 (groups 10 00 10; the last pixel of a row its first
	// byte only, whose missing second byte and the next row's first byte
	// both leave it 0x100): the unweighted sum with offset 0 and gain 1 is
	// 9 x 256 everywhere.
	const int W = 9, H = 4, R = W * 3 / 2;
	std::vector<uint8_t> bytes((size_t)R * H);
	for (size_t i = 0; i < bytes.size(); i++)
		bytes[i] = (i % R) % 3 == 1 ? 0x00 : 0x10;
	guardedframe frame(bytes);
	imageprocess ip;
	ip.set_imageformat(format(W, H, 3));
	COPYLUTPARAM lp = { (int32_t)0x9000000F, 0, 4095, 0, 4095 };
	ASSERT_EQ(1, ip.set_lutparam(lp));
	ip.set_highcontrast_param(3, nullptr, 0, 1);
	ip.set_processflags(IMAGEPROCESS_FLAG_HIGHCONTRAST);
	for (int x : { 0, 3 }) {
		const int w = W - x;
		std::vector<uint16_t> out((size_t)w * H, 0xCDCD);
		ASSERT_EQ(1, ip.copy_frame(out.data(), w * 2, frame.data(), R, 0x202, x, 0, w, H, nullptr));
		EXPECT_EQ(std::vector<uint16_t>(out.size(), 9 * 256), out) << x;
	}
}

namespace {

constexpr int32_t PACKED12 = 0x0000320C;

// Pack type 2 splits only frames worth the hand-over; split every frame of
// more than 16 rows here.
copyimagebase *split_every_frame(copyimagebase *c)
{
	auto *p = dynamic_cast<copyimage_packed_iidcMono12 *>(c);
	if (p && p->get_copybands())
		p->get_copybands()->set_split_bytes(0);
	return c;
}

} // namespace

TEST(FrameEnd, Mono12CopierTakesTheLastPixelFromTheBytesThereAre)
{
	// Odd-width frames whose rows hold exactly (3 W) / 2 bytes: the last
	// pixel of each row has the first byte of its word in the row, its
	// second is the next row's first byte, and past the last row nothing.
	struct geom {
		int Ws, Hs, L, T, W, H;
	} geoms[] = {
		{ 9, 4, 0, 0, 9, 4 },     // whole frame
		{ 9, 4, 3, 1, 6, 3 },     // odd left to the last pixel
		{ 11, 20, 2, 2, 9, 18 },  // 18 rows: four bands
		{ 77, 19, 1, 0, 76, 19 }, // the vector steps' widths
		{ 7, 1, 6, 0, 1, 1 },     // the last pixel alone
	};
	on_every_level([&](int) {
		for (int packtype : { 1, 2 })
			for (const auto &g : geoms)
				for (int code = 0; code < 8; code++) {
					SCOPED_TRACE("pack " + std::to_string(packtype) + " code " + std::to_string(code) + " " +
						     std::to_string(g.Ws) + "x" + std::to_string(g.Hs) + " left " +
						     std::to_string(g.L));
					const int R = g.Ws * 3 / 2;
					const auto bytes = random_bytes((size_t)R * g.Hs, (unsigned)(g.Ws + code));
					guardedframe frame(bytes);
					const framebytes f{ bytes, R, g.Hs };
					std::unique_ptr<copyimagebase> c(split_every_frame(new_copyimage_packed_iidcMono12(
						code << 24, param(PACKED12, 0, 0, g.Ws, g.Hs), param(PACKED12, g.L, g.T, g.W, g.H),
						nullptr, packtype == 2)));
					ASSERT_TRUE(c);
					const int outw = code < 4 ? g.W : g.H, outh = code < 4 ? g.H : g.W;
					std::vector<uint16_t> out((size_t)outw * outh, 0xCDCD);
					ASSERT_EQ(1, c->copy_frame(out.data(), frame.chars(), nullptr));
					const uint32_t layout = packtype == 1 ? 0x10000000 : 0x20000000;
					for (int r = 0; r < outh; r++)
						for (int i = 0; i < outw; i++) {
							int y, x;
							oriented_source(code, r, i, g.L, g.T, g.W, g.H, y, x);
							const uint8_t b[3] = { f.at(y, (x / 2) * 3), f.at(y, (x / 2) * 3 + 1),
									       f.at(y, (x / 2) * 3 + 2) };
							ASSERT_EQ(unpack12(layout, b, x & 1), out[(size_t)r * outw + i])
								<< r << "," << i;
						}
				}
	});

	// The same frames through the multi-view copier, one view on the last
	// pixel.
	const int Ws = 9, Hs = 4, R = Ws * 3 / 2;
	const auto bytes = random_bytes((size_t)R * Hs, 99);
	guardedframe frame(bytes);
	const framebytes f{ bytes, R, Hs };
	IMAGEPARAM srcs[2] = { param(PACKED12, 0, 0, Ws, Hs), param(PACKED12, 0, 0, Ws, Hs) };
	IMAGEPARAM dsts[2] = { param(PACKED12, 0, 0, 4, 2), param(PACKED12, 4, 2, 5, 2) };
	std::unique_ptr<copyimagebase> m(new_copyimage_multiview_packed_iidcMono12(0, 2, srcs, dsts, nullptr));
	ASSERT_TRUE(m);
	std::vector<uint16_t> out(4 * 2 + 5 * 2, 0xCDCD);
	ASSERT_EQ(1, m->copy_frame(out.data(), frame.chars(), nullptr));
	size_t at = 0;
	for (const auto &d : dsts)
		for (int r = 0; r < d.height; r++)
			for (int i = 0; i < d.width; i++, at++) {
				const int y = d.top + r, x = d.left + i;
				const uint8_t b[3] = { f.at(y, (x / 2) * 3), f.at(y, (x / 2) * 3 + 1), f.at(y, (x / 2) * 3 + 2) };
				EXPECT_EQ(unpack12(0x10000000, b, x & 1), out[at]) << at;
			}
}
