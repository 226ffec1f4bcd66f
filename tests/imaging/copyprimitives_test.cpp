// Copy primitives (row copies, streaming copies and the threshold they take
// from the machine) and the colour mosaic converters against
// straightforward references.
#include <gtest/gtest.h>

#include "copybands.h"
#include "imagingtestutil.h"
#include "intelipp.h"
#include "rgbmatrix.h"
#include "streamcopy.h"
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
	// The forms that split frames over copy workers.
	int (*bands_bgr8)(uint8_t *, int32_t, const uint8_t *, int32_t, int32_t, int32_t, copybands *);
	int (*bands_rgb16)(uint8_t *, int32_t, const uint8_t *, int32_t, int32_t, int32_t, const uint16_t *,
			   const uint16_t *, const uint16_t *, copybands *);
};

const mosaiccase mosaiccases[] = {
	{ "rggb", { R, G, G, B }, rggb8_to_bgr24, rggb8_to_rgb24, rggb16_to_bgr48, rggb16_to_rgb48, rggb8_to_bgr24,
	  rggb16_to_rgb48 },
	{ "bggr", { B, G, G, R }, bggr8_to_bgr24, bggr8_to_rgb24, bggr16_to_bgr48, bggr16_to_rgb48, bggr8_to_bgr24,
	  bggr16_to_rgb48 },
	{ "grbg", { G, R, B, G }, grbg8_to_bgr24, grbg8_to_rgb24, grbg16_to_bgr48, grbg16_to_rgb48, grbg8_to_bgr24,
	  grbg16_to_rgb48 },
	{ "gbrg", { G, B, R, G }, gbrg8_to_bgr24, gbrg8_to_rgb24, gbrg16_to_bgr48, gbrg16_to_rgb48, gbrg8_to_bgr24,
	  gbrg16_to_rgb48 },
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
		      // Identity tables: the narrowest rows without and with a
		      // vector block of 16-bit pixels.
		      { 17, 3856, true }, { 18, 3641, true },
		      // From 65536 pixels on, identity tables are looked for.
		      { 257, 257, true }, { 65537, 1, false }, { 2048, 2048, false } };
	std::vector<uint16_t> scale(65536), ident(65536);
	for (int i = 0; i < 65536; i++) {
		scale[i] = (uint16_t)(i * 3 / 2);
		ident[i] = (uint16_t)i;
	}
	// Runs a conversion on every loop build and compares each with ref.
	auto both = [](const auto &ref, auto &out, auto convert) {
		on_every_level([&](int level) {
			std::fill(out.begin(), out.end(), 0xCD);
			convert();
			EXPECT_TRUE(ref == out) << level_name(level);
		});
	};
	// The forms with copy workers, every frame split into bands of rows.
	copybands bands;
	bands.set_split_bytes(0);
	for (const auto &mc : mosaiccases) {
		for (const auto &sz : sizes) {
			if (!sz.all && &mc != &mosaiccases[0])
				continue;
			const int w = sz.w, h = sz.h;
			SCOPED_TRACE(std::string(mc.name) + " " + std::to_string(w) + "x" + std::to_string(h));
			auto raw = random_bytes((size_t)w * h, w * 7 + h);
			std::vector<uint8_t> s8(raw);
			std::vector<uint8_t> d8((size_t)w * h * 3);
			const auto bgr8 = reference<uint8_t>(s8, w, h, mc.pat, nullptr, false);
			both(bgr8, d8, [&] { mc.to_bgr8(d8.data(), w * 3, s8.data(), w, w, h); });
			both(bgr8, d8, [&] { EXPECT_EQ(1, mc.bands_bgr8(d8.data(), w * 3, s8.data(), w, w, h, &bands)); });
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
				const auto rgb16 = reference<uint16_t>(s16, w, h, mc.pat, luts, true);
				both(rgb16, d16, [&] { mc.to_rgb16(d, w * 6, src, w * 2, w, h, luts[0], luts[1], luts[2]); });
				both(rgb16, d16, [&] {
					EXPECT_EQ(1, mc.bands_rgb16(d, w * 6, src, w * 2, w, h, luts[0], luts[1], luts[2],
								    &bands));
				});
				if (sz.all)
					both(reference<uint16_t>(s16, w, h, mc.pat, luts, false), d16,
					     [&] { mc.to_bgr16(d, w * 6, src, w * 2, w, h, luts[0], luts[1], luts[2]); });
			}
		}
	}
}

TEST(Mosaic, PaddedRowsAtOddOffsetsAndBands)
{
	// 8-bit rows starting at odd addresses with odd row steps, 16-bit rows
	// with padded steps: the plain and the split forms write exactly the
	// reference's pixels and leave every padding byte alone, on every
	// build; the bands of 1, 2, 3 and 9 rows split as far as they can.
	copybands bands;
	bands.set_split_bytes(0);
	struct cse {
		int w, h;
	} cases[] = { { 37, 9 }, { 64, 3 }, { 5, 2 }, { 65, 1 }, { 130, 33 }, { 261, 255 } };
	for (const auto &k : cases) {
		const int w = k.w, h = k.h;
		SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
		const int sstep = w + 3, dstep = 3 * w + 5;
		auto src = random_bytes((size_t)sstep * h + 1, (unsigned)(w + h));
		std::vector<uint8_t> tight((size_t)w * h);
		for (int r = 0; r < h; r++)
			memcpy(&tight[(size_t)r * w], &src[1 + (size_t)r * sstep], w);
		const auto ref = reference<uint8_t>(tight, w, h, mosaiccases[2].pat, nullptr, false);
		on_every_level([&](int) {
			for (bool split : { false, true }) {
				std::vector<uint8_t> dst((size_t)dstep * h + 1, 0xE7);
				if (split)
					EXPECT_EQ(1, grbg8_to_bgr24(dst.data() + 1, dstep, src.data() + 1, sstep, w, h, &bands));
				else
					grbg8_to_bgr24(dst.data() + 1, dstep, src.data() + 1, sstep, w, h);
				std::vector<uint8_t> want((size_t)dstep * h + 1, 0xE7);
				for (int r = 0; r < h; r++)
					memcpy(&want[1 + (size_t)r * dstep], &ref[(size_t)r * w * 3], (size_t)w * 3);
				EXPECT_EQ(want, dst) << (split ? "bands" : "plain");
			}
		});

		const int sstep16 = w + 2, dstep16 = 3 * w + 4; // in samples
		std::vector<uint16_t> s16((size_t)sstep16 * h), t16((size_t)w * h);
		for (size_t i = 0; i < s16.size(); i++)
			s16[i] = (uint16_t)(src[i] * 251 + i);
		for (int r = 0; r < h; r++)
			memcpy(&t16[(size_t)r * w], &s16[(size_t)r * sstep16], 2 * (size_t)w);
		// A reversing table, and the identity (converted without lookups
		// from 65536 pixels on).
		std::vector<uint16_t> reverse(65536), ident(65536);
		for (int i = 0; i < 65536; i++) {
			reverse[i] = (uint16_t)(65535 - i);
			ident[i] = (uint16_t)i;
		}
		for (const auto *lut : { &reverse, &ident }) {
			const uint16_t *luts[3] = { lut->data(), lut->data(), lut->data() };
			const auto ref16 = reference<uint16_t>(t16, w, h, mosaiccases[3].pat, luts, true);
			on_every_level([&](int) {
				std::vector<uint16_t> dst((size_t)dstep16 * h, 0xBEEF);
				EXPECT_EQ(1, gbrg16_to_rgb48(reinterpret_cast<uint8_t *>(dst.data()), dstep16 * 2,
							     reinterpret_cast<const uint8_t *>(s16.data()), sstep16 * 2,
							     w, h, luts[0], luts[1], luts[2], &bands));
				std::vector<uint16_t> want((size_t)dstep16 * h, 0xBEEF);
				for (int r = 0; r < h; r++)
					memcpy(&want[(size_t)r * dstep16], &ref16[(size_t)r * w * 3], 6 * (size_t)w);
				EXPECT_EQ(want, dst);
			});
		}
	}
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

namespace {

// Restores the streaming threshold a test changed.
struct thresholdscope {
	const int64_t before = streamcopy_threshold();
	~thresholdscope() { streamcopy_set_threshold(before); }
};

} // namespace

TEST(StreamCopy, CopiesEveryLengthAndAlignmentExactly)
{
	// Lengths around the vector widths and alignments of both sides; each
	// copy lands in a guarded window of a larger buffer, so a store beyond
	// it shows as a changed guard byte.
	thresholdscope restore;
	const auto src = random_bytes(1024, 3);
	on_every_level([&](int) {
		for (int64_t threshold : { (int64_t)0, (int64_t)STREAMCOPY_NEVER }) {
			streamcopy_set_threshold(threshold);
			for (size_t n : { 0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 300, 700 }) {
				for (size_t so : { 0, 1, 7, 16, 31 }) {
					for (size_t doff : { 0, 1, 5, 16, 17, 32 }) {
						std::vector<uint8_t> dst(n + 96, 0xA5);
						streamcopy(dst.data() + doff, src.data() + so, n);
						std::vector<uint8_t> want(n + 96, 0xA5);
						memcpy(want.data() + doff, src.data() + so, n);
						ASSERT_EQ(want, dst) << "n " << n << " offsets " << so << "/" << doff;
					}
				}
			}
		}
	});
}

TEST(StreamCopy, RowsFollowSignedStepsAndLeaveTheGapsAlone)
{
	// Rows of 37 bytes into rows of 50 (the gaps keep their bytes), read
	// top-down and bottom-up, streamed and not; iipp_copyframe is the same.
	thresholdscope restore;
	const int rows = 9, bytes = 37, srcstep = 41, dststep = 50;
	const auto src = random_bytes((size_t)srcstep * rows, 9);
	on_every_level([&](int) {
		for (int64_t threshold : { (int64_t)0, (int64_t)STREAMCOPY_NEVER }) {
			streamcopy_set_threshold(threshold);
			for (bool up : { false, true }) {
				SCOPED_TRACE(std::string(up ? "bottom-up" : "top-down") + (threshold ? "" : " streamed"));
				std::vector<uint8_t> want((size_t)dststep * rows + 3, 0x5A), dst(want), viaipp(want);
				for (int r = 0; r < rows; r++)
					memcpy(&want[(size_t)r * dststep + 1], &src[(size_t)(up ? rows - 1 - r : r) * srcstep],
					       bytes);
				const uint8_t *first = src.data() + (up ? (size_t)(rows - 1) * srcstep : 0);
				streamcopy_rows(dst.data() + 1, dststep, first, up ? -srcstep : srcstep, bytes, rows);
				EXPECT_EQ(want, dst);
				iipp_copyframe(first, up ? -srcstep : srcstep, viaipp.data() + 1, dststep, bytes, rows);
				EXPECT_EQ(want, viaipp);
			}
			// Contiguous rows are one block; zero rows write nothing.
			std::vector<uint8_t> block(src.size());
			streamcopy_rows(block.data(), srcstep, src.data(), srcstep, srcstep, rows);
			EXPECT_EQ(src, block);
			streamcopy_rows(block.data(), srcstep, src.data() + 1, srcstep, srcstep - 1, 0);
			EXPECT_EQ(src, block);
		}
	});
}

TEST(StreamCopy, RepeatWritesTheBlockOverAnyLength)
{
	thresholdscope restore;
	const auto block = random_bytes(4096, 4);
	on_every_level([&](int) {
		for (int64_t threshold : { (int64_t)0, (int64_t)STREAMCOPY_NEVER }) {
			streamcopy_set_threshold(threshold);
			for (size_t blockbytes : { (size_t)4096, (size_t)7 }) {
				for (size_t n : { 0, 1, 6, 7, 8, 4095, 4096, 4097, 3 * 4096 + 300 }) {
					for (size_t off : { 0, 3 }) {
						std::vector<uint8_t> dst(n + 40, 0xC3), want(dst);
						for (size_t i = 0; i < n; i++)
							want[off + i] = block[i % blockbytes];
						streamcopy_repeat(dst.data() + off, n, block.data(), blockbytes);
						ASSERT_EQ(want, dst) << "n " << n << " block " << blockbytes << " off " << off;
					}
				}
			}
		}
	});
}

TEST(StreamCopy, ThresholdFromTheMachineAndFromTheSetting)
{
	// A sixteenth of one processor's share, never below its own L2; as a
	// virtual machine reports the whole package (508 MiB over 8
	// processors) and as a desktop does (8 MiB over 8).
	struct cse {
		int64_t llc, sharers, l2, want;
	} cases[] = {
		{ 508ll << 20, 8, 1 << 20, (508ll << 20) / 8 / 16 },
		{ 8 << 20, 8, 256 << 10, 256 << 10 },
		{ 32 << 20, 0, 1 << 20, 2 << 20 },	// sharers unknown: one
		{ 0, 0, 0, 4 << 20 },			// nothing known
		{ 0, 0, 8 << 20, 8 << 20 },
	};
	for (const auto &k : cases)
		EXPECT_EQ(k.want, streamcopy_threshold_from(k.llc, k.sharers, k.l2)) << k.llc << " " << k.sharers;

	// The kernel's texts.
	EXPECT_EQ(32 << 20, streamcopy_parse_size("32768K\n"));
	EXPECT_EQ(2 << 20, streamcopy_parse_size("2M"));
	EXPECT_EQ(0, streamcopy_parse_size("none"));
	EXPECT_EQ(8, streamcopy_parse_cpulist("0-3,8-11\n"));
	EXPECT_EQ(1, streamcopy_parse_cpulist("5"));
	EXPECT_EQ(0, streamcopy_parse_cpulist(""));
	EXPECT_EQ(1 << 20, streamcopy_parse_cpuinfo("processor\t: 0\ncache size\t: 1024 KB\nflags\t: sse\n"));
	EXPECT_EQ(0, streamcopy_parse_cpuinfo("processor\t: 0\n"));

	// The machine's figure is at least a second-level cache; the setting
	// wins over it until it is taken back.
	thresholdscope restore;
	streamcopy_set_threshold(STREAMCOPY_FROM_MACHINE);
	EXPECT_GE(streamcopy_machine_threshold(), 256 << 10);
	EXPECT_EQ(streamcopy_machine_threshold(), streamcopy_threshold());
	struct text {
		const char *text;
		int64_t want; // -1: the machine's
	} texts[] = {
		{ "0", 0 }, { "4M", 4 << 20 }, { "65536", 65536 }, { "never", STREAMCOPY_NEVER }, { "-1", STREAMCOPY_NEVER },
		{ "", -1 }, { nullptr, -1 }, { "fast", -1 },
	};
	for (const auto &t : texts) {
		streamcopy_set_threshold_text(t.text);
		EXPECT_EQ(t.want < 0 ? streamcopy_machine_threshold() : t.want, streamcopy_threshold())
			<< (t.text ? t.text : "null");
	}
}
