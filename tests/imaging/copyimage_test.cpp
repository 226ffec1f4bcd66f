// Copy objects that rearrange rows and pixels: the plain and oriented
// copies, tap interleave, frame bundles, readout direction, multi-view, the
// look-up table and the factories' choice of class.
#include <gtest/gtest.h>

#include <memory>

#include "copyimage_interleave_bothside.h"
#include "copyimage_interleave_bothside_nocontinuous.h"
#include "copyimage_interleave_oneside.h"
#include "copyimage_interleave_oneside_nocontinuous.h"
#include "copyimage_orientaion.h"
#include "copyimage_readoutbidirection.h"
#include "copyimage_verticalbundle_continuous.h"
#include "copyimage_verticalbundle_noncontinuous.h"
#include "copyimagefactory.h"
#include "imagingtestutil.h"
#include "multicopyimage.h"

using namespace imgtest;

namespace {

constexpr int32_t MONO16 = 0x00000010;
constexpr int32_t MONO8 = 0x00000008;

// Expected oriented output of a region of a frame of sample bytes b.
std::vector<uint8_t> oriented_reference(const std::vector<uint8_t> &src, int rowbytes, int b, int code, int L, int T,
					int W, int H)
{
	const int outw = code < 4 ? W : H, outh = code < 4 ? H : W;
	std::vector<uint8_t> out((size_t)outw * outh * b);
	for (int r = 0; r < outh; r++)
		for (int i = 0; i < outw; i++) {
			int y, c;
			oriented_source(code, r, i, L, T, W, H, y, c);
			memcpy(&out[((size_t)r * outw + i) * b], &src[(size_t)y * rowbytes + (size_t)c * b], b);
		}
	return out;
}

} // namespace

TEST(CopyImage, OrientationViewMatchesReferenceForEveryCode)
{
	// Odd frame and region sizes at odd offsets, one-row and one-column
	// regions, 8- and 16-bit samples; the last frame's rows are long enough
	// for the rotations to walk in tiles, with partial tiles at both ends.
	struct geom {
		int Ws, Hs, L, T, W, H;
	} geoms[] = { { 9, 7, 1, 3, 5, 3 }, { 5, 1, 2, 0, 3, 1 }, { 6, 5, 5, 0, 1, 5 }, { 4, 4, 0, 0, 4, 4 },
		      { 97, 45, 3, 2, 91, 41 } };
	for (int32_t value : { MONO8, MONO16 }) {
		const int b = value == MONO8 ? 1 : 2;
		for (const auto &g : geoms) {
			for (int code = 0; code < 8; code++) {
				SCOPED_TRACE("value " + std::to_string(value) + " code " + std::to_string(code) + " L " +
					     std::to_string(g.L));
				auto src = random_bytes((size_t)g.Ws * g.Hs * b, code + g.Ws);
				copyimage_orientaion c;
				ASSERT_EQ(1, c.initialize(code << 24, param(value, 0, 0, g.Ws, g.Hs),
							  param(value, g.L, g.T, g.W, g.H), nullptr));
				std::vector<uint8_t> dst((size_t)g.W * g.H * b);
				ASSERT_EQ((int)dst.size(), c.get_dstframebytes());
				ASSERT_EQ(1, c.copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr));
				EXPECT_EQ(oriented_reference(src, g.Ws * b, b, code, g.L, g.T, g.W, g.H), dst);
			}
		}
	}
}

TEST(CopyImage, RegionOutsideTheSourceIsRefused)
{
	copyimage_orientaion c;
	EXPECT_EQ((int)0x8000082B, c.initialize(0, param(MONO16, 0, 0, 99, 10), param(MONO16, 0, 0, 100, 10), nullptr));
	EXPECT_EQ((int)0x8000082B, c.initialize(0, param(MONO16, 0, 0, 99, 10), param(MONO16, 0, 5, 10, 6), nullptr));
	char buf[4] = {};
	EXPECT_LT(c.copy_frame(buf, buf, nullptr), 0);
	EXPECT_EQ(nullptr, new_copyimage_interleave(0, param(MONO16, 0, 0, 99, 40), param(MONO16, 0, 0, 100, 10)));
}

TEST(CopyImage, RegionWhoseEndPassesInt32IsRefused)
{
	// Regions whose top + height or left + width do not fit 32 bits come
	// from a camera or a message; the choice of copy class must not
	// overflow on them and the copy must refuse them.
	const int big = INT32_MAX - 4;
	struct cse {
		int L, T, W, H;
	} cases[] = { { 0, big, 8, 10 }, { 0, 10, 8, big }, { big, 0, 10, 4 }, { 2, 0, big, 4 } };
	for (const auto &k : cases) {
		SCOPED_TRACE("L " + std::to_string(k.L) + " T " + std::to_string(k.T));
		EXPECT_EQ(nullptr, new_copyimage_interleave(0, param(MONO16, 0, 0, 8, 40), param(MONO16, k.L, k.T, k.W, k.H)));
		std::unique_ptr<copyimagebase> c(new_copyimage_packed_2tapY12(
			0, param(MONO16, 0, 0, 8, 40), param(MONO16, k.L, k.T, k.W, k.H), nullptr));
		ASSERT_TRUE(c);
		char buf[64] = {};
		EXPECT_LT(c->copy_frame(buf, buf, nullptr), 0);
	}
}

namespace {

// Image row y of a tap-interleaved frame of Hs rows: even source rows carry
// the upper half top-down, odd rows the lower half from the bottom.
int interleaved_row(int y, int Hs)
{
	const int h = Hs / 2;
	return y < h ? 2 * y : 2 * Hs - 1 - 2 * y;
}

// The row order the plain both-sides copy reads: the upper half stored
// bottom-up in the even rows, the lower half top-down in the odd rows.
int interleaved_row_bothside(int y, int Hs)
{
	const int h = Hs / 2;
	return y < h ? 2 * (h - 1 - y) : 2 * (y - h) + 1;
}

} // namespace

TEST(CopyImage, InterleaveCopiesReadTheirHalves)
{
	const int Ws = 5, Hs = 40;
	auto src = random_bytes((size_t)Ws * Hs * 2, 3);
	// Rebuild the image the interleaved frame carries, in both row orders.
	std::vector<uint8_t> image(src.size()), image3(src.size());
	for (int y = 0; y < Hs; y++) {
		memcpy(&image[(size_t)y * Ws * 2], &src[(size_t)interleaved_row(y, Hs) * Ws * 2], Ws * 2);
		memcpy(&image3[(size_t)y * Ws * 2], &src[(size_t)interleaved_row_bothside(y, Hs) * Ws * 2], Ws * 2);
	}

	struct cse {
		int code, L, T, W, H;
	} cases[] = {
		{ 0, 1, 0, 3, 10 },  // upper half
		{ 0, 0, 25, 5, 15 }, // lower half
		{ 0, 2, 15, 3, 10 }, // across the middle
		{ 2, 0, 15, 5, 10 },
		{ 1, 1, 3, 4, 7 },   { 3, 0, 22, 5, 3 }, { 4, 1, 2, 3, 5 }, { 6, 0, 30, 2, 9 },
		{ 1, 1, 17, 3, 6 },  { 3, 0, 18, 4, 5 }, { 4, 2, 19, 3, 3 }, { 5, 0, 10, 5, 20 },
		{ 6, 1, 15, 2, 8 },  { 7, 0, 1, 5, 38 },
	};
	for (const auto &k : cases) {
		SCOPED_TRACE("code " + std::to_string(k.code) + " top " + std::to_string(k.T));
		std::unique_ptr<copyimagebase> c(
			new_copyimage_interleave(k.code << 24, param(MONO16, 0, 0, Ws, Hs), param(MONO16, k.L, k.T, k.W, k.H)));
		ASSERT_TRUE(c);
		std::vector<uint8_t> dst((size_t)k.W * k.H * 2);
		ASSERT_EQ(1, c->copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr));
		const bool plainboth = k.code == 0 && k.T < Hs / 2 && k.T + k.H > Hs / 2;
		EXPECT_EQ(oriented_reference(plainboth ? image3 : image, Ws * 2, 2, k.code, k.L, k.T, k.W, k.H), dst);
	}

	// The flip code reads the flipped frame's rows 0..9 from source rows
	// 1, 3, ..., 19.
	std::unique_ptr<copyimagebase> flip(
		new_copyimage_interleave(0x02000000, param(MONO16, 0, 0, Ws, Hs), param(MONO16, 0, 0, Ws, 10)));
	ASSERT_TRUE(flip);
	std::vector<uint8_t> dst((size_t)Ws * 10 * 2);
	flip->copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr);
	for (int r = 0; r < 10; r++)
		EXPECT_EQ(0, memcmp(&dst[(size_t)r * Ws * 2], &src[(size_t)(2 * r + 1) * Ws * 2], Ws * 2)) << r;
}

TEST(CopyImage, FactoriesChooseTheClassForTheRegionAndCode)
{
	const IMAGEPARAM src = param(MONO16, 0, 0, 8, 40);
	auto kind = [](copyimagebase *c) -> std::string {
		std::unique_ptr<copyimagebase> own(c);
		if (!c)
			return "null";
		if (dynamic_cast<copyimage_interleave_oneside_nocontinuous *>(c))
			return "oneside_nocontinuous";
		if (dynamic_cast<copyimage_interleave_bothside_nocontinuous *>(c))
			return "bothside_nocontinuous";
		if (dynamic_cast<copyimage_interleave_oneside *>(c))
			return "oneside";
		if (dynamic_cast<copyimage_interleave_bothside *>(c))
			return "bothside";
		if (dynamic_cast<copyimage_verticalbundle_noncontinuous *>(c))
			return "bundle_noncontinuous";
		if (dynamic_cast<copyimage_verticalbundle_continuous *>(c))
			return "bundle_continuous";
		return "other";
	};
	// A region from row h is one-sided; from h - 1 with height 2 both.
	EXPECT_EQ("oneside", kind(new_copyimage_interleave(0, src, param(MONO16, 0, 20, 8, 4))));
	EXPECT_EQ("bothside", kind(new_copyimage_interleave(0, src, param(MONO16, 0, 19, 8, 2))));
	EXPECT_EQ("oneside_nocontinuous", kind(new_copyimage_interleave(0x01000000, src, param(MONO16, 0, 0, 8, 4))));
	EXPECT_EQ("bothside_nocontinuous", kind(new_copyimage_interleave(0x04000000, src, param(MONO16, 0, 10, 8, 20))));
	BUNDLEINFO b = { 2, 16, 16 * 20 };
	EXPECT_EQ("bundle_continuous", kind(new_copyimage_verticalbundled(0, src, param(MONO16, 0, 0, 8, 20), &b)));
	EXPECT_EQ("bundle_noncontinuous",
		  kind(new_copyimage_verticalbundled(0x05000000, src, param(MONO16, 0, 0, 8, 20), &b)));
}

TEST(CopyImage, BundlesAndReadoutDirection)
{
	// Two frames of 3 rows in one buffer with a 4-byte gap.
	const int W = 4, N = 3, R = W * 2, S = N * R + 4;
	auto src = random_bytes((size_t)2 * S, 9);
	BUNDLEINFO b = { 2, R, S };
	IMAGEPARAM s = param(MONO16, 0, 0, W, 2 * N);
	for (int code : { 0, 1, 2, 6 }) {
		SCOPED_TRACE(code);
		std::unique_ptr<copyimagebase> c(new_copyimage_verticalbundled(code << 24, s, param(MONO16, 1, 1, 2, 2), &b));
		ASSERT_TRUE(c);
		std::vector<uint8_t> dst(2 * 2 * 2 * 2);
		ASSERT_EQ(1, c->copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr));
		for (int f = 0; f < 2; f++) {
			std::vector<uint8_t> frame(src.begin() + f * S, src.begin() + f * S + N * R);
			EXPECT_EQ(oriented_reference(frame, R, 2, code, 1, 1, 2, 2),
				  std::vector<uint8_t>(dst.begin() + f * 8, dst.begin() + f * 8 + 8));
		}
	}

	// Readout direction: frame 1 marked reversed is copied bottom-up.
	std::unique_ptr<copyimagebase> rb(new_copyimage_readoutbidirection(0, s, param(MONO16, 0, 0, W, N), &b));
	ASSERT_TRUE(rb);
	ASSERT_EQ(1, rb->get_copyimage_optiontype());
	auto *opt = static_cast<COPYIMAGE_READOUTOPTION *>(rb->get_copyimage_optionpointer());
	ASSERT_EQ(2, opt->count);
	opt->state = 1;
	opt->directions[0] = 0;
	opt->directions[1] = 1;
	std::vector<uint8_t> dst(2 * N * R);
	ASSERT_EQ(1, rb->copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr));
	for (int r = 0; r < N; r++) {
		EXPECT_EQ(0, memcmp(&dst[r * R], &src[r * R], R));
		EXPECT_EQ(0, memcmp(&dst[(N + r) * R], &src[S + (N - 1 - r) * R], R));
	}
}

TEST(CopyImage, MultiViewPacksViewsFrameAfterFrame)
{
	const int Ws = 6, Hs = 4;
	auto src = random_bytes((size_t)Ws * Hs * 2, 4);
	IMAGEPARAM srcs[2] = { param(MONO16, 0, 0, Ws, Hs), param(MONO16, 0, 0, Ws, Hs) };
	IMAGEPARAM dsts[2] = { param(MONO16, 1, 0, 2, 2), param(MONO16, 3, 1, 3, 3) };
	std::unique_ptr<copyimagebase> m(new_copyimage_multiview(0x01000000, 2, srcs, dsts, nullptr));
	ASSERT_TRUE(m);
	std::vector<uint8_t> dst(2 * 2 * 2 + 3 * 3 * 2);
	ASSERT_EQ(1, m->copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr));
	auto v0 = oriented_reference(src, Ws * 2, 2, 1, 1, 0, 2, 2);
	auto v1 = oriented_reference(src, Ws * 2, 2, 1, 3, 1, 3, 3);
	v0.insert(v0.end(), v1.begin(), v1.end());
	EXPECT_EQ(v0, dst);
	EXPECT_EQ((int)0x80000F02, m->set_procdata(nullptr));

	EXPECT_EQ(nullptr, new_copyimage_multiview(0, 0, srcs, dsts, nullptr));
	IMAGEPARAM bad[2] = { dsts[0], param(MONO16, 5, 0, 3, 1) };
	EXPECT_EQ(nullptr, new_copyimage_multiview(0, 2, srcs, bad, nullptr));

	// No frames in a bundle: nothing is copied and the result says so.
	multicopyimage empty;
	BUNDLEINFO none = { 0, 0, 0 };
	ASSERT_EQ(1, empty.initialize(1, &none));
	EXPECT_EQ((int)0x80000F01, empty.initialize(1, nullptr));
	EXPECT_EQ((int)0x80000808, empty.copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr));
}

TEST(CopyImage, LookUpTableBuildAndSwitch)
{
	copyimage c;
	COPYLUTPARAM p = { (int32_t)0x8000000F, 100, 200, 10, 20 };
	ASSERT_EQ(1, c.set_lutparam(p));
	const uint16_t *t = c.get_lut();
	ASSERT_TRUE(t);
	EXPECT_EQ(10, t[0]);
	EXPECT_EQ(10, t[99]);
	EXPECT_EQ(10, t[100]);
	EXPECT_EQ(10 + (int)(11.0 / 101.0 * 50), t[150]);
	EXPECT_EQ(20, t[201]);
	EXPECT_EQ(20, t[65535]);

	// Off keeps the table; on again with the same values does not rebuild.
	p.flags = 0x0000000F;
	EXPECT_EQ(1, c.set_lutparam(p));
	EXPECT_FALSE(c.is_lut_enabled());
	p.flags = (int32_t)0x8000000F;
	EXPECT_EQ(1, c.set_lutparam(p));
	EXPECT_TRUE(c.is_lut_enabled());
	EXPECT_EQ(t, c.get_lut());

	// Input high below input low: two constant ranges, the upper written last.
	COPYLUTPARAM q = { (int32_t)0x8000000F, 300, 100, 1, 2 };
	c.set_lutparam(q);
	EXPECT_EQ(1, c.get_lut()[0]);
	EXPECT_EQ(1, c.get_lut()[100]);
	EXPECT_EQ(2, c.get_lut()[101]);
	EXPECT_EQ(2, c.get_lut()[299]);

	EXPECT_EQ((int)0x80000F03, c.set_procdata(nullptr));
}
