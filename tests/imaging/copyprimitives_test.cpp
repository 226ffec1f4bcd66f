// Copy primitives and the colour mosaic converters against straightforward
// references.
#include <gtest/gtest.h>

#include "imagingtestutil.h"
#include "intelipp.h"
#include "rgbmatrix.h"
#include "widekernel.h"

using namespace imgtest;

TEST(CopyPrimitives, RowCopiesFollowSignedStepsAndAppendSwappedFooters)
{
	// Three rows of 4 bytes, copied bottom-up into rows of 6 bytes.
	std::vector<uint8_t> src = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
	std::vector<uint8_t> dst(18, 0xEE);
	EXPECT_EQ(1, iipp_copyframe(src.data() + 8, -4, dst.data(), 6, 4, 3));
	EXPECT_EQ((std::vector<uint8_t>{ 9, 10, 11, 12, 0xEE, 0xEE, 5, 6, 7, 8, 0xEE, 0xEE, 1, 2, 3, 4, 0xEE, 0xEE }),
		  dst);

	std::vector<uint8_t> untouched(dst);
	EXPECT_EQ(1, iipp_copyframe(src.data(), 4, dst.data(), 6, 4, 0));
	EXPECT_EQ(untouched, dst);

	// Footer: 8 bytes appended with every 16-bit word swapped.
	std::vector<uint8_t> row = { 0xA0, 0xA1, 1, 2, 3, 4, 5, 6, 7, 8 };
	std::vector<uint8_t> out(10, 0);
	EXPECT_EQ(1, iipp_copyframe_with_footer_swap_endian(row.data(), 10, out.data(), 10, 2, 1, 2, 8));
	EXPECT_EQ((std::vector<uint8_t>{ 0xA0, 0xA1, 2, 1, 4, 3, 6, 5, 8, 7 }), out);

	// An odd footer count writes whole words only: nothing past the row.
	std::vector<uint8_t> out2(5, 0);
	iipp_copyframe_with_footer_swap_endian(row.data(), 10, out2.data(), 5, 2, 1, 2, 3);
	EXPECT_EQ((std::vector<uint8_t>{ 0xA0, 0xA1, 2, 1, 0 }), out2);
}

namespace {

enum { R = 0, G = 1, B = 2 };

// Reference demosaic, pixel by pixel from the rules: own colour; beside
// colour from left and right; above-below colour; cross and diagonal
// averages at red and blue sites; one-sided forms at the row ends. The
// first and last rows take their one neighbour row as both.
template <typename T>
std::vector<T> reference(const std::vector<T> &s, int w, int h, const int pat[4], const uint16_t *lut[3], bool rgb)
{
	std::vector<T> out((size_t)w * h * 3);
	auto colour = [&](int y, int x) { return pat[(y & 1) * 2 + (x & 1)]; };
	auto at = [&](int y, int x) -> uint32_t {
		uint32_t v = s[(size_t)y * w + x];
		return lut ? lut[colour(y, x)][v] : v;
	};
	for (int y = 0; y < h; y++) {
		const int ya = h == 1 ? y : (y == 0 ? 1 : y - 1);
		const int yb = h == 1 ? y : (y == h - 1 ? y - 1 : y + 1);
		for (int x = 0; x < w; x++) {
			uint32_t v[3] = { 0, 0, 0 };
			const int k = colour(y, x);
			v[k] = at(y, x);
			const bool hl = x > 0, hr = x + 1 < w;
			if (k == G) {
				// The non-green colour of this row lies beside a green site.
				const int hc = pat[(y & 1) * 2] == G ? pat[(y & 1) * 2 + 1] : pat[(y & 1) * 2];
				const int vc = hc == R ? B : R;
				if (hl && hr)
					v[hc] = (at(y, x - 1) + at(y, x + 1)) >> 1;
				else if (hl)
					v[hc] = at(y, x - 1);
				else if (hr)
					v[hc] = at(y, x + 1);
				v[vc] = (at(ya, x) + at(yb, x)) >> 1;
			} else {
				const int opp = k == R ? B : R;
				const uint32_t ab = at(ya, x) + at(yb, x);
				if (hl && hr) {
					v[G] = (at(y, x - 1) + at(y, x + 1) + ab) >> 2;
					v[opp] = (at(ya, x - 1) + at(ya, x + 1) + at(yb, x - 1) + at(yb, x + 1)) >> 2;
				} else if (hr) {
					v[G] = (at(y, x + 1) + ab) / 3;
					v[opp] = (at(ya, x + 1) + at(yb, x + 1)) >> 1;
				} else if (hl) {
					v[G] = (at(y, x - 1) + ab) / 3;
					v[opp] = (at(ya, x - 1) + at(yb, x - 1)) >> 1;
				} else {
					v[G] = ab >> 1;
				}
			}
			T *o = &out[((size_t)y * w + x) * 3];
			o[0] = (T)(rgb ? v[R] : v[B]);
			o[1] = (T)v[G];
			o[2] = (T)(rgb ? v[B] : v[R]);
		}
	}
	return out;
}

struct mosaiccase {
	const char *name;
	int pat[4];
	void (*to_bgr8)(uint8_t *, int32_t, const uint8_t *, int32_t, int32_t, int32_t);
	void (*to_rgb8)(uint8_t *, int32_t, const uint8_t *, int32_t, int32_t, int32_t);
	void (*to_bgr16)(uint8_t *, int32_t, const uint8_t *, int32_t, int32_t, int32_t, const uint16_t *,
			 const uint16_t *, const uint16_t *);
	void (*to_rgb16)(uint8_t *, int32_t, const uint8_t *, int32_t, int32_t, int32_t, const uint16_t *,
			 const uint16_t *, const uint16_t *);
};

const mosaiccase mosaiccases[] = {
	{ "rggb", { R, G, G, B }, rggb8_to_bgr24, rggb8_to_rgb24, rggb16_to_bgr48, rggb16_to_rgb48 },
	{ "bggr", { B, G, G, R }, bggr8_to_bgr24, bggr8_to_rgb24, bggr16_to_bgr48, bggr16_to_rgb48 },
	{ "grbg", { G, R, B, G }, grbg8_to_bgr24, grbg8_to_rgb24, grbg16_to_bgr48, grbg16_to_rgb48 },
	{ "gbrg", { G, B, R, G }, gbrg8_to_bgr24, gbrg8_to_rgb24, gbrg16_to_bgr48, gbrg16_to_rgb48 },
};

} // namespace

TEST(Mosaic, EveryOrderAndSizeMatchesTheReference)
{
	// Even sizes follow the frame schedule; odd, narrow and one-row frames
	// must stay inside their buffers. Each runs on the baseline and the
	// wider build of the row loops; 16-bit frames through a scaling table,
	// the identity (converted without lookups) and a table that is the
	// identity but for one value the frame holds.
	struct size {
		int w, h;
		bool all; // every order and table, or the first order's plain forms only
	} sizes[] = { { 4, 4, true }, { 6, 2, true }, { 8, 6, true }, { 5, 3, true }, { 1, 1, true },
		      { 2, 1, true }, { 7, 1, true }, { 3, 5, true }, { 33, 9, true },
		      // From 65536 pixels on, identity tables are looked for.
		      { 257, 257, true }, { 65537, 1, false }, { 2048, 2048, false } };
	std::vector<uint16_t> scale(65536), ident(65536);
	for (int i = 0; i < 65536; i++) {
		scale[i] = (uint16_t)(i * 3 / 2);
		ident[i] = (uint16_t)i;
	}
	// Runs a conversion on both loop builds and compares each with ref.
	auto both = [](const auto &ref, auto &out, auto convert) {
		for (bool portable : { false, true }) {
			widekernel_portable_only(portable);
			convert();
			EXPECT_TRUE(ref == out) << (portable ? "portable" : "native");
		}
	};
	for (const auto &mc : mosaiccases) {
		for (const auto &sz : sizes) {
			if (!sz.all && &mc != &mosaiccases[0])
				continue;
			const int w = sz.w, h = sz.h;
			SCOPED_TRACE(std::string(mc.name) + " " + std::to_string(w) + "x" + std::to_string(h));
			auto raw = random_bytes((size_t)w * h, w * 7 + h);
			std::vector<uint8_t> s8(raw);
			std::vector<uint8_t> d8((size_t)w * h * 3);
			both(reference<uint8_t>(s8, w, h, mc.pat, nullptr, false), d8,
			     [&] { mc.to_bgr8(d8.data(), w * 3, s8.data(), w, w, h); });
			if (sz.all)
				both(reference<uint8_t>(s8, w, h, mc.pat, nullptr, true), d8,
				     [&] { mc.to_rgb8(d8.data(), w * 3, s8.data(), w, w, h); });

			std::vector<uint16_t> s16((size_t)w * h);
			for (size_t i = 0; i < s16.size(); i++)
				s16[i] = (uint16_t)(raw[i] * 200 + i);
			std::vector<uint16_t> nearly(ident);
			nearly[s16[0]] = 5;
			for (const auto *lut : { &scale, &ident, &nearly }) {
				if (!sz.all && lut != &ident)
					continue;
				const uint16_t *luts[3] = { lut->data(), lut->data(), lut->data() };
				std::vector<uint16_t> d16((size_t)w * h * 3);
				uint8_t *d = reinterpret_cast<uint8_t *>(d16.data());
				const uint8_t *src = reinterpret_cast<const uint8_t *>(s16.data());
				both(reference<uint16_t>(s16, w, h, mc.pat, luts, true), d16,
				     [&] { mc.to_rgb16(d, w * 6, src, w * 2, w, h, luts[0], luts[1], luts[2]); });
				if (sz.all)
					both(reference<uint16_t>(s16, w, h, mc.pat, luts, false), d16,
					     [&] { mc.to_bgr16(d, w * 6, src, w * 2, w, h, luts[0], luts[1], luts[2]); });
			}
		}
	}
	widekernel_portable_only(false);
}

TEST(Mosaic, CornerPixelAndTables)
{
	// 4 x 4 RGGB: the corner keeps its red, takes the blue of (1, 1) and
	// the green (G(0,1) + 2 G(1,0)) / 3.
	std::vector<uint8_t> s = { 10, 20, 11, 21, 30, 40, 31, 41, 12, 22, 13, 23, 32, 42, 33, 43 };
	std::vector<uint8_t> d(4 * 4 * 3);
	rggb8_to_rgb24(d.data(), 12, s.data(), 4, 4, 4);
	EXPECT_EQ(10, d[0]);
	EXPECT_EQ((20 + 2 * 30) / 3, d[1]);
	EXPECT_EQ(40, d[2]);

	// The row kernels are the frame's rows: row 1 of RGGB (green, blue)
	// from rows 0 and 2, row 2 (red, green) from rows 1 and 3.
	std::vector<uint8_t> k(4 * 3);
	rggbrg_to_rgb(k.data(), &s[0], &s[4], &s[8], 4);
	EXPECT_EQ(0, memcmp(k.data(), &d[12], 12));
	gbrggb_to_rgb(k.data(), &s[4], &s[8], &s[12], 4);
	EXPECT_EQ(0, memcmp(k.data(), &d[24], 12));

	// A table that maps everything to 0 gives a black frame.
	std::vector<uint16_t> zero(65536, 0);
	std::vector<uint16_t> s16(16, 1000), d16(16 * 3, 7);
	bggr16_to_bgr48(reinterpret_cast<uint8_t *>(d16.data()), 24, reinterpret_cast<uint8_t *>(s16.data()), 8, 4, 4,
			zero.data(), zero.data(), zero.data());
	EXPECT_EQ(std::vector<uint16_t>(16 * 3, 0), d16);
}
