// 12-bit packed copies: the Mono12 copier in both pack types (one thread
// and four row-band workers), the two-tap Y12 copiers and the multi-view
// form, against a per-pixel reference.
#include <gtest/gtest.h>

#include <memory>

#include "copybands.h"
#include "copyimage_packed_2tapY12_bothside.h"
#include "copyimage_packed_2tapY12_oneside.h"
#include "copyimage_packed_iidcMono12.h"
#include "copyimagefactory.h"
#include "imagingtestutil.h"
#include "widekernel.h"

using namespace imgtest;

namespace {

constexpr int32_t PACKED12 = 0x0000320C; // kind 0x3000, container 0x200, 12 bits
constexpr int32_t TWOTAP12 = 0x0028320C;

std::vector<uint16_t> mono12_reference(const std::vector<uint8_t> &src, int rowbytes, uint32_t layout, int code,
				       int L, int T, int W, int H)
{
	const int outw = code < 4 ? W : H, outh = code < 4 ? H : W;
	std::vector<uint16_t> out((size_t)outw * outh);
	for (int r = 0; r < outh; r++)
		for (int i = 0; i < outw; i++) {
			int y, c;
			oriented_source(code, r, i, L, T, W, H, y, c);
			out[(size_t)r * outw + i] = packed_pixel(layout, &src[(size_t)y * rowbytes], c);
		}
	return out;
}

// Pack type 2 splits only frames worth the hand-over; the tests split
// every frame of more than 16 rows, so that the bands meet odd offsets and
// row counts.
copyimagebase *split_every_frame(copyimagebase *c)
{
	auto *p = dynamic_cast<copyimage_packed_iidcMono12 *>(c);
	if (p && p->get_copybands())
		p->get_copybands()->set_split_bytes(0);
	return c;
}

std::vector<uint16_t> run(copyimagebase *c, const std::vector<uint8_t> &src, size_t samples, int *result = nullptr)
{
	std::vector<uint16_t> dst(samples);
	int r = c->copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr);
	if (result)
		*result = r;
	else
		EXPECT_EQ(1, r);
	return dst;
}

// The bit-unpacking loops exist in a baseline, an SSSE3 and an AVX2 build:
// every case runs on each build the processor runs.
class PackedKernels : public ::testing::TestWithParam<int>
{
protected:
	void SetUp() override
	{
		if (!widekernel_runs(GetParam()))
			GTEST_SKIP() << "the processor lacks " << level_name(GetParam());
		m_before = widekernel_get_cap();
		widekernel_cap(GetParam());
	}
	void TearDown() override { widekernel_cap(m_before); }

private:
	int m_before = WIDEKERNEL_WIDEST;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Kernels, PackedKernels,
			 ::testing::Values(WIDEKERNEL_BASELINE, WIDEKERNEL_SSSE3, WIDEKERNEL_AVX2),
			 [](const ::testing::TestParamInfo<int> &i) { return level_name(i.param); });

TEST_P(PackedKernels, BothPackTypesMatchTheReferenceInEveryOrientation)
{
	struct geom {
		int Ws, Hs, L, T, W, H;
	} geoms[] = {
		{ 10, 6, 0, 0, 10, 6 }, // whole frame
		{ 10, 7, 3, 1, 5, 4 },  // odd left: starts with a second pixel
		{ 8, 3, 2, 2, 5, 1 },   // one row, odd width
		{ 6, 20, 1, 0, 4, 17 }, // 17 rows: four bands of 4, 4, 4 and 5
		{ 6, 16, 0, 0, 6, 16 }, // 16 rows: copied on the calling thread
		// Widths the vector steps reach (16 and 32 samples per step), each
		// with a scalar end: odd left, odd width, one row.
		{ 76, 5, 1, 2, 73, 3 },
		{ 64, 1, 0, 0, 47, 1 },
		{ 40, 19, 3, 0, 33, 19 },
	};
	for (int packtype : { 1, 2 }) {
		const uint32_t layout = packtype == 1 ? 0x10000000 : 0x20000000;
		for (const auto &g : geoms) {
			for (int code = 0; code < 8; code++) {
				SCOPED_TRACE("pack " + std::to_string(packtype) + " code " + std::to_string(code) + " H " +
					     std::to_string(g.H));
				const int R = g.Ws * 3 / 2;
				auto src = random_bytes((size_t)R * g.Hs, g.H + code);
				std::unique_ptr<copyimagebase> c(split_every_frame(new_copyimage_packed_iidcMono12(
					code << 24, param(PACKED12, 0, 0, g.Ws, g.Hs), param(PACKED12, g.L, g.T, g.W, g.H),
					nullptr, packtype == 2)));
				ASSERT_TRUE(c);
				EXPECT_EQ(mono12_reference(src, R, layout, code, g.L, g.T, g.W, g.H),
					  run(c.get(), src, (size_t)g.W * g.H));
			}
		}
	}
}

TEST_P(PackedKernels, WorkersAndSingleThreadAgreeOnALargeFrame)
{
	const int W = 2048, H = 2048, R = W * 3 / 2;
	auto src = random_bytes((size_t)R * H, 77);
	std::unique_ptr<copyimagebase> one(
		new_copyimage_packed_iidcMono12(0, param(PACKED12, 0, 0, W, H), param(PACKED12, 0, 0, W, H), nullptr, 0));
	std::unique_ptr<copyimagebase> four(split_every_frame(
		new_copyimage_packed_iidcMono12(0, param(PACKED12, 0, 0, W, H), param(PACKED12, 0, 0, W, H), nullptr, 1)));
	auto a = run(one.get(), src, (size_t)W * H);
	auto b = run(four.get(), src, (size_t)W * H);
	EXPECT_EQ(mono12_reference(src, R, 0x10000000, 0, 0, 0, W, H), a);
	EXPECT_EQ(mono12_reference(src, R, 0x20000000, 0, 0, 0, W, H), b);

	// Same layout, workers against one thread: force pack type 1's tables
	// onto the worker copier.
	COPYLUTPARAM lp = { (int32_t)0x9000000F, 0, 4095, 0, 4095 };
	static_cast<copyimage *>(four.get())->set_lutparam(lp);
	EXPECT_EQ(a, run(four.get(), src, (size_t)W * H));
}

TEST_P(PackedKernels, TablesOtherThanIdentityGiveThePairTablesOutput)
{
	// Whatever the tables hold, each pixel must be the pair table's entry
	// for the word at its byte: first sample at byte 0 of its group through
	// the first table, second at byte 1 through the second.
	struct cse {
		const char *what;
		uint32_t flags;
		int32_t inlow, inhigh, outlow, outhigh;
	} cases[] = {
		{ "stretch", 0x9000000F, 100, 3000, 50, 60000 },
		{ "split layout", 0xC000000F, 0, 4095, 0, 4095 },
		{ "low-first layout, inverted", 0xA000000F, 4095, 0, 65535, 7 },
		{ "disabled keeps the built layout", 0x4000000F, 0, 10, 0, 10 },
		{ "tables without a layout", 0x8000000F, 0, 65535, 0, 65535 },
	};
	struct geom {
		int Ws, Hs, L, T, W, H;
	} geoms[] = {
		{ 2048, 2048, 0, 0, 2048, 2048 },
		{ 14, 20, 3, 1, 9, 17 }, // odd left and width, four worker bands
		{ 10, 3, 1, 2, 7, 1 },   // one row
		{ 90, 18, 5, 1, 81, 17 }, // vector steps with odd left and width
	};
	for (const auto &g : geoms) {
		const int R = g.Ws * 3 / 2;
		auto src = random_bytes((size_t)R * g.Hs, g.W);
		// The large frame (kept to the worker copier and the first two
		// tables, both forms of unpacking) keeps the test quick.
		const bool large = g.W > 1000;
		for (int workers : { 0, 1 }) {
			if (large && workers == 0)
				continue;
			std::unique_ptr<copyimagebase> c(split_every_frame(new_copyimage_packed_iidcMono12(
				0, param(PACKED12, 0, 0, g.Ws, g.Hs), param(PACKED12, g.L, g.T, g.W, g.H), nullptr,
				workers)));
			ASSERT_TRUE(c);
			auto *ci = static_cast<copyimage *>(c.get());
			for (const auto &k : cases) {
				if (large && &k > &cases[1])
					break;
				SCOPED_TRACE(std::string(k.what) + " W " + std::to_string(g.W) + " workers " +
					     std::to_string(workers));
				COPYLUTPARAM lp = { (int32_t)k.flags, k.inlow, k.inhigh, k.outlow, k.outhigh };
				ci->set_lutparam(lp);
				std::vector<uint16_t> ref((size_t)g.W * g.H);
				for (int r = 0; r < g.H; r++)
					for (int i = 0; i < g.W; i++) {
						const int x = g.L + i;
						const uint8_t *p = &src[(size_t)(g.T + r) * R + (x / 2) * 3 + (x & 1)];
						ref[(size_t)r * g.W + i] = ((x & 1) ? ci->get_lut2() : ci->get_lut())[rd16(p)];
					}
				EXPECT_EQ(ref, run(c.get(), src, ref.size()));
			}
		}
	}
}

TEST(PackedMono12, FooterFollowsTheLastRowAndBundlesAdvance)
{
	// Two frames of 17 rows (workers) with a 6-byte footer after each
	// frame's rows, in a bundle with a gap.
	const int W = 4, N = 17, R = W * 3 / 2, S = N * R + 10;
	auto src = random_bytes((size_t)2 * S, 5);
	BUNDLEINFO b = { 2, R, S };
	std::unique_ptr<copyimagebase> c(split_every_frame(new_copyimage_packed_iidcMono12(
		0, param(PACKED12, 0, 0, W, 2 * N), param(PACKED12, 0, 0, W, N), &b, 1)));
	ASSERT_TRUE(c);
	c->set_copyfooterbytes(6);
	const size_t frame = (size_t)W * N;
	std::vector<uint8_t> dst(2 * (frame * 2 + 6));
	ASSERT_EQ(1, c->copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr));
	for (int f = 0; f < 2; f++) {
		std::vector<uint8_t> one(src.begin() + f * S, src.begin() + f * S + N * R);
		auto ref = mono12_reference(one, R, 0x20000000, 0, 0, 0, W, N);
		const uint8_t *o = dst.data() + f * (frame * 2 + 6);
		EXPECT_EQ(0, memcmp(o, ref.data(), frame * 2)) << f;
		// The footer is the bytes right after the frame's rows.
		EXPECT_EQ(0, memcmp(o + frame * 2, &src[f * S + N * R], 6)) << f;
	}
}

TEST(PackedTwoTap, OneAndBothSidesMatchTheReference)
{
	// Group k of a row holds column k (first pixel) and column W/2 + k
	// (second pixel), layout 0x40000000.
	const int Ws = 12, Hs = 5, half = Ws / 2, R = Ws * 3 / 2;
	auto src = random_bytes((size_t)R * Hs, 11);
	std::vector<uint8_t> image((size_t)Ws * Hs * 2);
	auto pix = [&](int y, int x) {
		const uint8_t *g = &src[(size_t)y * R + (size_t)(x < half ? x : x - half) * 3];
		return unpack12(0x40000000, g, x >= half);
	};
	struct cse {
		int L, T, W, H;
		bool both;
	} cases[] = {
		{ 0, 0, 4, 5, false }, // left tap only
		{ 7, 1, 3, 3, false }, // right tap only, one byte into each group
		{ 2, 0, 8, 4, true },  // across the middle
		{ 1, 2, 5, 2, true },  // ending exactly at the middle: empty right part
		{ 0, 0, 12, 5, true },
	};
	for (const auto &k : cases) {
		for (int code = 0; code < 8; code++) {
			SCOPED_TRACE("L " + std::to_string(k.L) + " code " + std::to_string(code));
			std::unique_ptr<copyimagebase> c(new_copyimage_packed_2tapY12(
				code << 24, param(TWOTAP12, 0, 0, Ws, Hs), param(TWOTAP12, k.L, k.T, k.W, k.H), nullptr));
			ASSERT_TRUE(c);
			EXPECT_EQ(k.both, dynamic_cast<copyimage_packed_2tapY12_bothside *>(c.get()) != nullptr);
			const int outw = code < 4 ? k.W : k.H, outh = code < 4 ? k.H : k.W;
			std::vector<uint16_t> ref((size_t)outw * outh);
			for (int r = 0; r < outh; r++)
				for (int i = 0; i < outw; i++) {
					int y, x;
					oriented_source(code, r, i, k.L, k.T, k.W, k.H, y, x);
					ref[(size_t)r * outw + i] = pix(y, x);
				}
			EXPECT_EQ(ref, run(c.get(), src, ref.size()));
		}
	}
}

TEST(PackedMono12, MultiViewUsesPackTypeOnePerView)
{
	const int Ws = 8, Hs = 4, R = Ws * 3 / 2;
	auto src = random_bytes((size_t)R * Hs, 21);
	IMAGEPARAM srcs[2] = { param(PACKED12, 0, 0, Ws, Hs), param(PACKED12, 0, 0, Ws, Hs) };
	IMAGEPARAM dsts[2] = { param(PACKED12, 1, 0, 3, 2), param(PACKED12, 4, 2, 4, 2) };
	std::unique_ptr<copyimagebase> m(new_copyimage_multiview_packed_iidcMono12(0, 2, srcs, dsts, nullptr));
	ASSERT_TRUE(m);
	auto ref = mono12_reference(src, R, 0x10000000, 0, 1, 0, 3, 2);
	auto ref2 = mono12_reference(src, R, 0x10000000, 0, 4, 2, 4, 2);
	ref.insert(ref.end(), ref2.begin(), ref2.end());
	EXPECT_EQ(ref, run(m.get(), src, ref.size()));
	EXPECT_EQ(nullptr, new_copyimage_multiview_packed_iidcMono12(0, 0, srcs, dsts, nullptr));
}
