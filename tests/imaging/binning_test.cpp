// Digital binning copies and the process-emulation and maker-format copies.
#include <gtest/gtest.h>

#include <memory>

#include "copyimage_digitalbinning.h"
#include "copyimage_digitalbinning_1x2.h"
#include "copyimage_digitalbinning_2x1.h"
#include "copyimage_digitalbinning_verticalline.h"
#include "copyimage_digitalbinning_verticalline16.h"
#include "copyimage_processemulation.h"
#include "copyimage_qvtformat.h"
#include "copyimagefactory.h"
#include "imagingtestutil.h"
#include "widekernel.h"

using namespace imgtest;

namespace {

constexpr int32_t MONO16 = 0x00000010;

IMAGEPARAM binned(int h, int v, int L, int T, int W, int H)
{
	IMAGEPARAM p = param(MONO16, L, T, W, H);
	p.st.digitalbinning = 1;
	p.st.binning_horz = (uint16_t)h;
	p.st.binning_vert = (uint16_t)v;
	return p;
}

// Output (r, i) sums the h x v block of binned pixel (y, c) of the region.
std::vector<uint16_t> binning_reference(const std::vector<uint16_t> &src, int Ws, int h, int v, int code, int L,
					int T, int W, int H)
{
	const int outw = code < 4 ? W : H, outh = code < 4 ? H : W;
	std::vector<uint16_t> out((size_t)outw * outh);
	for (int r = 0; r < outh; r++)
		for (int i = 0; i < outw; i++) {
			int y, c;
			oriented_source(code, r, i, L, T, W, H, y, c);
			uint32_t s = 0;
			for (int a = 0; a < v; a++)
				for (int b = 0; b < h; b++)
					s += src[(size_t)(y * v + a) * Ws + c * h + b];
			out[(size_t)r * outw + i] = s > 65535 ? 65535 : (uint16_t)s;
		}
	return out;
}

std::vector<uint16_t> random_words(size_t n, unsigned seed, uint16_t max)
{
	auto b = random_bytes(n * 2, seed);
	std::vector<uint16_t> w(n);
	for (size_t i = 0; i < n; i++)
		w[i] = (uint16_t)(rd16(&b[2 * i]) % (max + 1u));
	return w;
}

template <typename T>
bool is(copyimagebase *c)
{
	return dynamic_cast<T *>(c) != nullptr;
}

} // namespace

TEST(DigitalBinning, ClassesAndReferenceForEveryCode)
{
	struct cse {
		int h, v, Ws, Hs, L, T, W, H;
	} cases[] = {
		{ 2, 1, 9, 5, 1, 1, 3, 3 },   { 1, 2, 5, 9, 2, 1, 3, 3 },  { 3, 2, 13, 8, 1, 1, 3, 2 },
		{ 1, 1, 4, 3, 1, 0, 2, 3 },   { 2, 2, 8, 8, 0, 0, 4, 4 },  { 1, 16, 5, 32, 0, 1, 5, 1 },
		{ 1, 3, 7, 9, 1, 2, 5, 1 },   { 1, 16, 4, 32, 0, 0, 4, 2 },
	};
	for (const auto &k : cases) {
		for (int code = 0; code < 8; code++) {
			SCOPED_TRACE(std::to_string(k.h) + "x" + std::to_string(k.v) + " code " + std::to_string(code));
			auto src = random_words((size_t)k.Ws * k.Hs, code + k.h * 10 + k.v, 20000);
			std::unique_ptr<copyimagebase> c(new_copyimage_digitalbinning(
				code << 24, param(MONO16, 0, 0, k.Ws, k.Hs), binned(k.h, k.v, k.L, k.T, k.W, k.H), nullptr));
			ASSERT_TRUE(c);
			if (k.h == 2 && k.v == 1)
				EXPECT_TRUE(is<copyimage_digitalbinning_2x1>(c.get()));
			else if (k.h == 1 && k.v == 2)
				EXPECT_TRUE(is<copyimage_digitalbinning_1x2>(c.get()));
			else if (k.h == 1 && k.v == 16 && k.H == 1)
				EXPECT_TRUE(is<copyimage_digitalbinning_verticalline16>(c.get()));
			else if (k.h == 1 && k.v > 1 && k.H == 1)
				EXPECT_TRUE(is<copyimage_digitalbinning_verticalline>(c.get()));
			else
				EXPECT_FALSE(is<copyimage_digitalbinning_verticalline>(c.get()) ||
					     is<copyimage_digitalbinning_2x1>(c.get()) || is<copyimage_digitalbinning_1x2>(c.get()));
			std::vector<uint16_t> dst((size_t)k.W * k.H);
			ASSERT_EQ(1, c->copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr));
			EXPECT_EQ(binning_reference(src, k.Ws, k.h, k.v, code, k.L, k.T, k.W, k.H), dst);
		}
	}
}

TEST(DigitalBinning, ForwardTwoByTwoBlocksOnBothLoopBuilds)
{
	// The forward 2 x 2 walk has its own loop (baseline and wider builds);
	// values up to 40000 make about half the sums saturate.
	struct cse {
		int Ws, Hs, L, T, W, H;
	} cases[] = {
		{ 2048, 2048, 0, 0, 1024, 1024 },
		{ 15, 7, 1, 1, 5, 2 }, // odd source width, odd region width
		{ 9, 2, 0, 0, 4, 1 },  // one output row
		{ 4, 4, 1, 1, 1, 1 },
		{ 75, 9, 1, 1, 35, 3 }, // vector steps of 16 with a scalar end
		{ 70, 2, 0, 0, 33, 1 },
	};
	on_every_level([&](int) {
		for (const auto &k : cases) {
			SCOPED_TRACE(std::to_string(k.Ws) + "x" + std::to_string(k.Hs));
			auto src = random_words((size_t)k.Ws * k.Hs, k.Ws + k.L, 40000);
			std::unique_ptr<copyimagebase> c(new_copyimage_digitalbinning(
				0, param(MONO16, 0, 0, k.Ws, k.Hs), binned(2, 2, k.L, k.T, k.W, k.H), nullptr));
			ASSERT_TRUE(c);
			std::vector<uint16_t> dst((size_t)k.W * k.H);
			ASSERT_EQ(1, c->copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr));
			EXPECT_TRUE(binning_reference(src, k.Ws, 2, 2, 0, k.L, k.T, k.W, k.H) == dst);
		}
	});
}

TEST(DigitalBinning, SaturatesAndRefusesRegionsThatDoNotFit)
{
	std::vector<uint16_t> src(4 * 2, 20000);
	std::unique_ptr<copyimagebase> c(
		new_copyimage_digitalbinning(0, param(MONO16, 0, 0, 4, 2), binned(2, 2, 0, 0, 2, 1), nullptr));
	std::vector<uint16_t> dst(2);
	ASSERT_EQ(1, c->copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr));
	EXPECT_EQ((std::vector<uint16_t>{ 65535, 65535 }), dst);

	// 9 / 2 = 4 binned columns: left 1 + width 3 fits, width 4 does not.
	copyimage_digitalbinning ok, bad;
	EXPECT_EQ(1, ok.initialize(0, param(MONO16, 0, 0, 9, 4), binned(2, 2, 1, 0, 3, 2), nullptr));
	EXPECT_EQ((int)0x8000082B, bad.initialize(0, param(MONO16, 0, 0, 9, 4), binned(2, 2, 1, 0, 4, 2), nullptr));
	EXPECT_EQ((int)0x8000082B, bad.initialize(0, param(MONO16, 0, 0, 9, 4), binned(2, 2, 0, 1, 4, 2), nullptr));
	// The factory keeps the failed copier, which then copies nothing.
	std::unique_ptr<copyimagebase> kept(
		new_copyimage_digitalbinning(0, param(MONO16, 0, 0, 9, 2), binned(1, 3, 0, 0, 9, 1), nullptr));
	ASSERT_TRUE(kept);
	EXPECT_LT(kept->copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr), 0);
}

TEST(ProcessEmulation, ClipTablesFilterBorderAndSettings)
{
	const int W = 5, H = 4;
	std::vector<uint16_t> src((size_t)W * H);
	for (size_t i = 0; i < src.size(); i++)
		src[i] = (uint16_t)(100 * (i + 1));
	std::unique_ptr<copyimagebase> c(
		new_copyimage_processemulation(0, param(MONO16, 0, 0, W, H), param(MONO16, 0, 0, W, H), nullptr));
	ASSERT_TRUE(c);
	std::vector<uint16_t> dst(src.size());
	auto copy = [&] {
		EXPECT_EQ(1, c->copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr));
	};

	// No settings: a plain copy.
	copy();
	EXPECT_EQ(src, dst);

	// Clip after the filter, mode 3, low 100, high 1000, offset flag:
	// 50 -> 0, 500 -> 400, 4000 -> 900.
	COPYIMG_PROCHDR_VALUECLIP clip = { 28, 2, 3, 100, 1000, 2, 1 };
	ASSERT_EQ(1, c->set_procdata(reinterpret_cast<COPYIMG_PROCHDR *>(&clip)));
	src[0] = 50, src[1] = 500, src[2] = 4000;
	copy();
	EXPECT_EQ(0, dst[0]);
	EXPECT_EQ(400, dst[1]);
	EXPECT_EQ(900, dst[2]);

	// Modes 1 and 2 keep one end open; another mode switches the table off.
	COPYIMG_PROCHDR_VALUECLIP low = { 28, 2, 1, 300, 0, 1, 0 };
	ASSERT_EQ(1, c->set_procdata(reinterpret_cast<COPYIMG_PROCHDR *>(&low)));
	clip.mode = 0;
	ASSERT_EQ(1, c->set_procdata(reinterpret_cast<COPYIMG_PROCHDR *>(&clip)));
	copy();
	EXPECT_EQ(300, dst[0]);
	EXPECT_EQ(500, dst[1]);
	EXPECT_EQ(4000, dst[2]);
	COPYIMG_PROCHDR_VALUECLIP high = { 28, 2, 2, 0, 600, 1, 0 };
	ASSERT_EQ(1, c->set_procdata(reinterpret_cast<COPYIMG_PROCHDR *>(&high)));
	copy();
	EXPECT_EQ(50, dst[0]);
	EXPECT_EQ(600, dst[2]);
	high.mode = 0;
	c->set_procdata(reinterpret_cast<COPYIMG_PROCHDR *>(&high));

	// A 3 x 3 kernel: the outer one-pixel frame stays unfiltered, the
	// inside is the weighted sum.
	const double k[9] = { 0, 1, 0, 1, 1, 1, 0, 1, 0 };
	COPYIMG_PROCHDR_FILTER f = { 24, 1, k, 3, 3 };
	ASSERT_EQ(1, c->set_procdata(reinterpret_cast<COPYIMG_PROCHDR *>(&f)));
	copy();
	for (int y = 0; y < H; y++)
		for (int x = 0; x < W; x++) {
			const size_t i = (size_t)y * W + x;
			if (y == 0 || y == H - 1 || x == 0 || x == W - 1) {
				EXPECT_EQ(src[i], dst[i]) << y << "," << x;
			} else {
				uint32_t s = src[i] + src[i - 1] + src[i + 1] + src[i - W] + src[i + W];
				EXPECT_EQ(s > 65535 ? 65535 : s, dst[i]) << y << "," << x;
			}
		}

	// With the filter on (weight sum 5), a table built afterwards scales its
	// low: mode 1 low 100 clips at 500.
	COPYIMG_PROCHDR_VALUECLIP scaled = { 28, 2, 1, 100, 0, 2, 0 };
	ASSERT_EQ(1, c->set_procdata(reinterpret_cast<COPYIMG_PROCHDR *>(&scaled)));
	copy();
	EXPECT_EQ(500, dst[0]); // border pixel 50, clipped up to 100 x 5

	// Refused records change nothing.
	COPYIMG_PROCHDR_VALUECLIP notable = { 28, 2, 3, 1, 2, 0, 0 };
	EXPECT_EQ((int)0x80000808, c->set_procdata(reinterpret_cast<COPYIMG_PROCHDR *>(&notable)));
	COPYIMG_PROCHDR_VALUECLIP shortrec = { 24, 2, 3, 1, 2, 1, 0 };
	EXPECT_EQ((int)0x80000808, c->set_procdata(reinterpret_cast<COPYIMG_PROCHDR *>(&shortrec)));
	COPYIMG_PROCHDR other = { 8, 3 };
	EXPECT_EQ((int)0x80000803, c->set_procdata(&other));
}

TEST(QvtFormatCopy, LengthFromAValidHeaderBoundedByTheFrame)
{
	const int W = 16, H = 8; // 16-bit: 256 frame bytes
	copyimage_qvtformat c;
	ASSERT_EQ(1, c.initialize(0xA0000000, param(MONO16, 0, 0, W, H), param(MONO16, 0, 0, W, H), nullptr));
	auto src = random_bytes(256, 2);
	memcpy(src.data(), "QVTI", 4);
	src[7] = 1, src[8] = 0, src[9] = 0;
	src[12] = 100, src[13] = 0, src[14] = 0, src[15] = 0;
	std::vector<uint8_t> dst(256, 0xEE);
	ASSERT_EQ(1, c.copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr));
	EXPECT_EQ(0, memcmp(dst.data(), src.data(), 100));
	EXPECT_EQ(0xEE, dst[100]);

	// Version byte 0: the copier's own frame bytes.
	src[7] = 0;
	ASSERT_EQ(1, c.copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr));
	EXPECT_EQ(src, dst);

	// A header that claims more than the frame is refused, nothing copied.
	src[7] = 1;
	src[13] = 2; // 612 bytes
	std::vector<uint8_t> before(dst);
	EXPECT_EQ((int)0x80000321, c.copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr));
	EXPECT_EQ(before, dst);
}
