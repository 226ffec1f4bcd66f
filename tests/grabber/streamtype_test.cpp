// Row sizes and bit depths that every copy path and allocation relies on.
#include "streamtype.h"

#include <gtest/gtest.h>

namespace {

struct rowcase {
	uint32_t value;
	int packedoutput;
	int width;
	int inbytes;
	int outbytes;
	int inbits;
	int outbitsperpixel;
};

// value, packedoutput, width -> input row bytes, output row bytes, input bits
// per channel, output bits per pixel.
const rowcase rowcases[] = {
	{ 0x00000008, 0, 100, 100, 100, 8, 8 },		// mono 8
	{ 0x00000010, 0, 100, 200, 200, 16, 16 },		// mono 16
	{ 0x0000000C, 0, 100, 200, 200, 12, 12 },		// 12 bits in container 0: two bytes
	{ 0x0000020C, 0, 100, 200, 200, 12, 12 },		// container 0x200 only packs packed kinds
	{ 0x0000010C, 0, 100, 100, 200, 8, 12 },		// container 0x100: one byte in
	{ 0x0000000A, 0, 10, 20, 20, 10, 10 },		// 10 bits
	{ 0x0000300C, 0, 100, 150, 200, 12, 12 },		// packed 12-bit
	{ 0x0000300C, 0, 101, 151, 202, 12, 12 },		// odd width packed
	{ 0x0000300C, 1, 101, 151, 150, 12, 12 },		// packedoutput drops the last sample
	{ 0x0000720C, 0, 100, 150, 100, 12, 12 },		// sub-array interleave packed: half out
	{ 0x00004010, 0, 100, 200, 100, 16, 16 },		// sub-array interleave: half out
	{ 0x0000D00C, 0, 1000, 1600, 2000, 12, 12 },	// five-segment
	{ 0x0000D00C, 0, 1004, 1600, 2008, 12, 12 },	// five-segment, width not a multiple of 5
	{ 0x00008008, 0, 10, 30, 30, 8, 24 },		// rgb 8
	{ 0x00008A08, 0, 10, 30, 30, 8, 24 },		// special value: 8 bits per channel
	{ 0x40008008, 0, 10, 30, 30, 8, 24 },		// special value with class 4
	{ 0x00009010, 0, 10, 60, 60, 16, 48 },		// rgb planes 16
	{ 0x0000E008, 0, 10, 10, 30, 8, 24 },		// mosaic: one channel in, three out
	{ 0x0000FC10, 0, 10, 20, 60, 16, 48 },		// mosaic 16 bit, BGR out
	{ 0x0080310C, 0, 100, 150, 200, 8, 12 },		// tap 0x80, container 0x100, 12 bits
	{ 0x00A03110, 0, 100, 200, 200, 8, 16 },		// tap 0xA0, 16 bits
	{ 0x0024300C, 0, 100, 150, 200, 12, 12 },		// two-tap geometry changes nothing here
	{ 0x00008010, 0, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 16, 48 },	// sizes past 32 bits saturate
	{ 0x0000D00C, 0, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 12, 12 },	// five-segment too
};

TEST(StreamType, RowSizesAndBitsFollowTheStreamWord)
{
	for (const rowcase &c : rowcases) {
		streamtype st((streamtype_value)c.value);
		st.packedoutput = c.packedoutput;
		SCOPED_TRACE(testing::Message() << std::hex << "value 0x" << c.value << std::dec << " width " << c.width);
		EXPECT_EQ(st.get_input_rowbytes(c.width), c.inbytes);
		EXPECT_EQ(st.get_output_rowbytes(c.width), c.outbytes);
		EXPECT_EQ(st.get_input_bitperchannel(), c.inbits);
		EXPECT_EQ(st.get_output_bitperpixel(), c.outbitsperpixel);
	}
}

TEST(StreamType, ColourKindsAreTheTwelveThreeChannelKinds)
{
	int colour = 0;
	for (uint32_t kind = 0; kind <= 0xFC80; kind += 0x80) {
		if ((kind & 0x300) != 0)
			continue;
		streamtype st((streamtype_value)(kind | 8));
		if (st.is_outputdata_color())
			colour++;
	}
	EXPECT_EQ(colour, 12);
	EXPECT_FALSE(streamtype(0xE088).is_outputdata_color());
}

TEST(StreamType, RecordIsTwentyBytesAndCopiesOnlyTheFlagBits)
{
	static_assert(sizeof(streamtype) == 20, "layout");
	streamtype src(0x1234);
	src.packedoutput = 1;
	src.readoutbidirection = 1;
	src.reserved = 0x1FFFFFFF;
	src.digitalbinning = 1;
	src.binning_horz = 2;
	src.binning_vert = 3;
	src.processemulation = 4;

	streamtype dst;
	dst.reserved = 0x5;
	dst.shrink = 1;
	dst.assign(src);
	EXPECT_EQ(dst.packedoutput, 1u);
	EXPECT_EQ(dst.shrink, 0u);
	EXPECT_EQ(dst.readoutbidirection, 1u);
	EXPECT_EQ(dst.reserved, 0x5u);
	EXPECT_EQ(dst.value, 0x1234);
	EXPECT_EQ(dst.binning_horz, 2);
	EXPECT_EQ(dst.binning_vert, 3);
	EXPECT_EQ(dst.processemulation, 4);
}

} // namespace
