// Frames in the maker's format: header checks, run-length rows with a
// region and data alignment, refused overruns, the trailer, and the repair
// of replaced bytes.
#include <gtest/gtest.h>

#include "imageprocess.h"
#include "imagingtestutil.h"

using namespace imgtest;

namespace {

void put16(std::vector<uint8_t> &f, size_t at, uint32_t v)
{
	f[at] = (uint8_t)v;
	f[at + 1] = (uint8_t)(v >> 8);
}

// Builds a frame: header, block, row table, rows (each either whole pixel
// values or a token list), zero padding to the alignment, 32-byte trailer.
struct qvtbuilder {
	int rowpixels;
	int alignment;
	std::vector<std::vector<uint16_t>> rows; // tokens and values, or whole rows
	std::vector<bool> whole;

	std::vector<uint8_t> build() const
	{
		const size_t words = rows.size();
		size_t T = words * 2;
		if (alignment > 0)
			T = (T + alignment - 1) / alignment * alignment;
		size_t data = 0;
		for (const auto &r : rows)
			data += r.size() * 2;
		std::vector<uint8_t> f(96 + T + data + 32, 0);
		memcpy(f.data(), "QVTI", 4);
		f[7] = 1;
		const uint32_t len = (uint32_t)f.size();
		put16(f, 12, len & 0xFFFF);
		put16(f, 14, len >> 16);
		put16(f, 16, 1);
		put16(f, 20, rowpixels);
		put16(f, 22, (uint32_t)words);
		put16(f, 24, 3);
		put16(f, 26, 0x0101);
		memcpy(&f[64], "EXRL", 4);
		f[71] = 1;
		put16(f, 76, 0x0101);
		size_t at = 96 + T;
		for (size_t i = 0; i < words; i++) {
			put16(f, 96 + 2 * i, whole[i] ? 0x8000 : (uint32_t)rows[i].size() * 2);
			for (uint16_t v : rows[i]) {
				put16(f, at, v);
				at += 2;
			}
		}
		// Trailer: microseconds 0x01020304, stamp 0x0506, third 0x0708.
		uint8_t *t = &f[f.size() - 32];
		const uint8_t tr[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
		memcpy(t + 8, tr, 8);
		return f;
	}
};

qvtbuilder sample(int alignment)
{
	qvtbuilder b{ 5, alignment, {}, {} };
	b.rows.push_back({ 0x8003, 2, 7, 9 });	// 0 0 0 7 9
	b.whole.push_back(false);
	b.rows.push_back({ 1, 2, 3, 4, 5 });	// whole row
	b.whole.push_back(true);
	b.rows.push_back({ 5, 11, 12, 13, 14, 15 }); // one value run
	b.whole.push_back(false);
	b.rows.push_back({ 0x8005 });
	b.whole.push_back(false);
	b.rows.push_back({ 2, 20, 21, 0x8001, 2, 22, 23 });
	b.whole.push_back(false);
	return b;
}

const uint16_t expanded[5][5] = {
	{ 0, 0, 0, 7, 9 }, { 1, 2, 3, 4, 5 }, { 11, 12, 13, 14, 15 }, { 0, 0, 0, 0, 0 }, { 20, 21, 0, 22, 23 },
};

} // namespace

TEST(QvtFormat, RowsExpandWithRegionAndAlignment)
{
	for (int alignment : { 0, 16 }) {
		SCOPED_TRACE(alignment);
		auto f = sample(alignment).build();
		imageprocess ip;
		ip.set_dataalignment(alignment);
		std::vector<uint16_t> dst(5 * 5, 0xEEEE);
		ASSERT_EQ(1, ip.copy_frame(dst.data(), 10, f.data(), 0, 4, 0, 0, 5, 5, nullptr));
		for (int r = 0; r < 5; r++)
			for (int c = 0; c < 5; c++)
				EXPECT_EQ(expanded[r][c], dst[r * 5 + c]) << r << "," << c;

		// Region x = 2, width 2 of rows 1..4 (rows before the region are
		// skipped by their sizes).
		std::vector<uint16_t> part(2 * 4);
		ASSERT_EQ(1, ip.copy_frame(part.data(), 4, f.data(), 0, 4, 2, 1, 2, 4, nullptr));
		for (int r = 0; r < 4; r++)
			for (int c = 0; c < 2; c++)
				EXPECT_EQ(expanded[1 + r][2 + c], part[r * 2 + c]) << r << "," << c;
	}
	// The row table of 5 words with alignment 16 puts the data at 96 + 16.
	auto f = sample(16).build();
	EXPECT_EQ(0x8003, f[96 + 16] | f[97 + 16] << 8);
}

TEST(QvtFormat, HeaderChecksAndRefusedOverruns)
{
	auto good = sample(0).build();
	imageprocess ip;
	std::vector<uint16_t> dst(25, 0xEEEE);
	auto run = [&](std::vector<uint8_t> f) {
		return ip.copy_frame(dst.data(), 10, f.data(), 0, 4, 0, 0, 5, 5, nullptr);
	};
	struct cse {
		size_t at;
		uint8_t value;
		int32_t code;
	} cases[] = {
		{ 0, 'X', (int32_t)0x84003001 }, { 7, 2, (int32_t)0x84003002 },	 { 8, 1, (int32_t)0x84003003 },
		{ 16, 2, (int32_t)0x80000F03 },	 { 24, 4, (int32_t)0x80000F03 }, { 64, 'X', (int32_t)0x84003001 },
		{ 71, 0, (int32_t)0x84003002 },	 { 76, 0, (int32_t)0x80000F03 },
	};
	for (const auto &k : cases) {
		auto f = good;
		f[k.at] = k.value;
		std::fill(dst.begin(), dst.end(), 0xEEEE);
		EXPECT_EQ(k.code, run(f)) << k.at;
		EXPECT_EQ(std::vector<uint16_t>(25, 0xEEEE), dst) << k.at;
	}
	auto zero = good;
	zero[12] = zero[13] = zero[14] = zero[15] = 0;
	EXPECT_EQ((int32_t)0x84004004, run(zero));

	// Bitmap output is not implemented for these frames.
	EXPECT_EQ((int32_t)0x80000F02, ip.copy_frame(dst.data(), 10, good.data(), 0, 0x100004, 0, 0, 5, 5, nullptr));

	// A row whose byte length is 2 but whose first token is a value run of
	// one pixel: the second token overruns the row.
	qvtbuilder b{ 3, 0, { { 1, 7 } }, { false } };
	auto f = b.build();
	put16(f, 96, 2);
	std::vector<uint16_t> one(3);
	EXPECT_EQ((int32_t)0x84004005, ip.copy_frame(one.data(), 6, f.data(), 0, 4, 0, 0, 3, 1, nullptr));

	// A value run whose data would reach past the frame is refused.
	qvtbuilder big{ 300, 0, { { 200 } }, { false } };
	auto g = big.build();
	std::vector<uint16_t> wide(300);
	EXPECT_EQ((int32_t)0x84004005, ip.copy_frame(wide.data(), 600, g.data(), 0, 4, 0, 0, 300, 1, nullptr));

	// A region beyond the row table or the row's pixels is refused.
	EXPECT_EQ((int32_t)0x84004005, ip.copy_frame(dst.data(), 10, good.data(), 0, 4, 0, 1, 5, 5, nullptr));
	EXPECT_EQ((int32_t)0x84004005, ip.copy_frame(dst.data(), 10, good.data(), 0, 4, 1, 0, 5, 1, nullptr));

	// A frame length beyond the buffer the owner declared.
	ip.set_qvtformat_framelimit((int64_t)good.size() - 1);
	EXPECT_EQ((int32_t)0x84004004, run(good));
}

TEST(QvtFormat, TrailerValues)
{
	auto f = sample(0).build();
	imageprocess ip;
	unsigned short stamp = 0, third = 0;
	unsigned long counter = 0;
	ASSERT_EQ(1, ip.get_qvtformat_footerinfo(reinterpret_cast<const char *>(f.data()), stamp, counter, third));
	EXPECT_EQ(0x01020304u, counter);
	EXPECT_EQ(0x0506, stamp);
	EXPECT_EQ(0x0708, third);
	f[26] = 0;
	EXPECT_EQ((int32_t)0x84001004,
		  ip.get_qvtformat_footerinfo(reinterpret_cast<const char *>(f.data()), stamp, counter, third));
}

TEST(ReplaceData, SavedBytesLandWhereTheCopyPutThem)
{
	// 16-bit image 6 x 4; the saved bytes are pixels 2..3 of source row 2.
	const int W = 6, H = 4;
	imageprocess ip;
	IMAGEPROCESS_IMAGEFORMAT fmt = {};
	fmt.size = sizeof(fmt);
	fmt.width = W;
	fmt.height = H;
	fmt.pixelkind = 2;
	ip.set_imageformat(fmt);
	std::vector<uint16_t> src((size_t)W * H, 1);
	const uint16_t saved[2] = { 500, 600 };
	const int offset = (2 * W + 2) * 2;

	// Plain copy of region x 1, y 1, 4 x 3: lands at (row 1, columns 1, 2).
	std::vector<uint16_t> dst(4 * 3, 1);
	ASSERT_EQ(1, ip.replace_data(dst.data(), 8, src.data(), W * 2, 1, 1, 1, 4, 3, (void *)saved, offset, 4));
	EXPECT_EQ(500, dst[1 * 4 + 1]);
	EXPECT_EQ(600, dst[1 * 4 + 2]);

	// Rotated by code 4 (column c, row q -> output (height-1-q, c)).
	std::vector<uint16_t> rot(3 * 4, 1);
	ASSERT_EQ(1, ip.replace_data(rot.data(), 6, src.data(), W * 2, 1 | (4 << 16), 1, 1, 4, 3, (void *)saved, offset, 4));
	EXPECT_EQ(500, rot[1 * 3 + 1]);
	EXPECT_EQ(600, rot[2 * 3 + 1]);

	// Outside the region: nothing changes; outside the frame: refused.
	std::vector<uint16_t> same(4 * 3, 1);
	ASSERT_EQ(1, ip.replace_data(same.data(), 8, src.data(), W * 2, 1, 1, 3, 4, 1, (void *)saved, offset, 4));
	EXPECT_EQ(std::vector<uint16_t>(12, 1), same);
	EXPECT_EQ((int32_t)0x80000808,
		  ip.replace_data(same.data(), 8, src.data(), W * 2, 1, 0, 0, 4, 3, (void *)saved, W * H * 2 - 2, 4));
	EXPECT_EQ((int32_t)0x80000808, ip.replace_data(nullptr, 8, src.data(), W * 2, 1, 0, 0, 4, 3, (void *)saved, 0, 4));
	EXPECT_EQ(std::vector<uint16_t>(12, 1), same);
}

TEST(ReplaceData, BitmapsGetTheSavedPixelsWhereTheBitmapCopyPutThem)
{
	// 6 x 4 frames; region x 1, y 1, 4 x 3; the saved bytes are pixels 2
	// and 3 of source row 2, overwritten in the frame by a marker. The
	// marked frame's bitmap with the saved bytes put back is the clean
	// frame's bitmap, in each orientation, 8- and 24-bit, from 8- and 16-bit
	// pixels.
	const int W = 6, H = 4, x = 1, y = 1, w = 4, h = 3;
	for (int pixelkind : { 1, 2 }) {
		const int P = pixelkind == 1 ? 1 : 2;
		imageprocess ip;
		IMAGEPROCESS_IMAGEFORMAT fmt = {};
		fmt.size = sizeof(fmt);
		fmt.width = W;
		fmt.height = H;
		fmt.pixelkind = pixelkind;
		ip.set_imageformat(fmt);
		// Display table: 8-bit pixels as they are, 16-bit ones by their high
		// byte.
		COPYLUTPARAM lp = { (int32_t)0x8000000F, 0, P == 1 ? 255 : 65535, 0, 255 };
		ASSERT_EQ(1, ip.set_bmplutparam(lp));
		auto clean = random_bytes((size_t)W * H * P, 40 + pixelkind);
		const int offset = (2 * W + 2) * P, length = 2 * P;
		std::vector<uint8_t> saved(clean.begin() + offset, clean.begin() + offset + length);
		auto marked = clean;
		for (int i = 0; i < length; i++)
			marked[(size_t)offset + i] = (uint8_t)(saved[(size_t)i] ^ 0x80);
		for (int32_t bitmap : { 0x100000, 0x200000 })
			for (int code = 0; code < 8; code++) {
				SCOPED_TRACE(std::to_string(P * 8) + "-bit pixels, " + (bitmap == 0x100000 ? "8" : "24") +
					     "-bit bitmap, code " + std::to_string(code));
				const int B = bitmap == 0x100000 ? 1 : 3;
				const int outw = code < 4 ? w : h, outh = code < 4 ? h : w;
				const int32_t type = 1 | bitmap | (code << 16);
				std::vector<uint8_t> want((size_t)outw * outh * B), got(want.size());
				ASSERT_EQ(1, ip.copy_frame(want.data(), outw * B, clean.data(), W * P, type, x, y, w, h, nullptr));
				ASSERT_EQ(1, ip.copy_frame(got.data(), outw * B, marked.data(), W * P, type, x, y, w, h, nullptr));
				ASSERT_NE(want, got);
				ASSERT_EQ(1, ip.replace_data(got.data(), outw * B, marked.data(), W * P, type, x, y, w, h,
							     saved.data(), offset, length));
				EXPECT_EQ(want, got);
			}
	}

	// Worked out from the bitmap walks: code 4 starts at the region's last
	// row and first column, one source row up per bitmap pixel and one
	// column right per bitmap row, so source (row 2, column 2) is bitmap
	// row 1, pixel 1 and column 3 row 2, pixel 1; code 5 starts at the last
	// column, one column left per bitmap row: column 3 row 1, column 2 row 2.
	imageprocess ip;
	IMAGEPROCESS_IMAGEFORMAT fmt = {};
	fmt.size = sizeof(fmt);
	fmt.width = W;
	fmt.height = H;
	fmt.pixelkind = 1;
	ip.set_imageformat(fmt);
	COPYLUTPARAM lp = { (int32_t)0x8000000F, 0, 255, 0, 255 };
	ASSERT_EQ(1, ip.set_bmplutparam(lp));
	std::vector<uint8_t> frame((size_t)W * H, 1);
	const uint8_t saved[2] = { 50, 60 };
	for (int code : { 4, 5 }) {
		std::vector<uint8_t> bmp((size_t)h * w, 1);
		ASSERT_EQ(1, ip.replace_data(bmp.data(), h, frame.data(), W, 1 | 0x100000 | (code << 16), x, y, w, h,
					     (void *)saved, 2 * W + 2, 2));
		std::vector<uint8_t> want((size_t)h * w, 1);
		want[(size_t)1 * h + 1] = code == 4 ? 50 : 60;
		want[(size_t)2 * h + 1] = code == 4 ? 60 : 50;
		EXPECT_EQ(want, bmp) << code;
	}
}
