// The pixel stream a camera delivers and the form the grabber module hands
// frames on in. The 20-byte record crosses the module boundary inside grabber
// messages, so its layout is fixed; every row size is computed through it.
#pragma once

#include <stdint.h>

typedef int32_t streamtype_value;

// Field masks of the stream type word.
enum : uint32_t {
	STREAMTYPE_BITS = 0x0000007F,
	STREAMTYPE_KIND = 0x0000FC80,
	STREAMTYPE_CONTAINER = 0x00000300,
	STREAMTYPE_TAPGEOMETRY = 0x00FF0000,
	STREAMTYPE_ORIENTATION = 0x07000000,
	STREAMTYPE_CLASS = 0xF0000000,
};

// Pixel kinds (value & STREAMTYPE_KIND).
enum : uint32_t {
	STREAMKIND_MONO = 0x0000,
	STREAMKIND_MONO_SWAPPED = 0x0080,
	STREAMKIND_MONO_FIELDS = 0x1000,
	STREAMKIND_MONO_LUT = 0x2000,
	STREAMKIND_MONO_PACKED = 0x3000,
	STREAMKIND_SUBARRAY_INTERLEAVE = 0x4000,
	STREAMKIND_SUBARRAY_INTERLEAVE2 = 0x4400,
	STREAMKIND_SUBARRAY_INTERLEAVE_PACKED = 0x7000,
	STREAMKIND_SUBARRAY_INTERLEAVE_PACKED2 = 0x7400,
	STREAMKIND_RGB = 0x8000,
	STREAMKIND_BGR = 0x8800,
	STREAMKIND_RGB_PLANES = 0x9000,
	STREAMKIND_RGB_LINES = 0x9800,
	STREAMKIND_MONO_FIVESEGMENT = 0xD000,
	STREAMKIND_BGGR_TO_RGB = 0xE000,
	STREAMKIND_GBRG_TO_RGB = 0xE400,
	STREAMKIND_GRBG_TO_RGB = 0xE800,
	STREAMKIND_RGGB_TO_RGB = 0xEC00,
	STREAMKIND_BGGR_TO_BGR = 0xF000,
	STREAMKIND_GBRG_TO_BGR = 0xF400,
	STREAMKIND_GRBG_TO_BGR = 0xF800,
	STREAMKIND_RGGB_TO_BGR = 0xFC00,
};

#pragma pack(push, 1)
class streamtype
{
public:
	streamtype();
	streamtype(streamtype_value v);

	// Copies value, the four words and exactly the three flag bits; the other
	// bits of this record's first word are kept.
	void assign(const streamtype &other);

	int get_input_bitperchannel() const;
	int get_input_rowbytes(int width) const;
	int get_output_rowbytes(int width) const;
	int get_output_bitperpixel() const;
	bool is_outputdata_color() const;

	// Helpers over the value word.
	uint32_t kind() const { return (uint32_t)value & STREAMTYPE_KIND; }
	uint32_t container() const { return (uint32_t)value & STREAMTYPE_CONTAINER; }
	int bits() const { return value & STREAMTYPE_BITS; }

	// First word: bit 0 packedoutput, bit 1 shrink, bit 2 readoutbidirection;
	// the rest is not read.
	uint32_t packedoutput : 1;
	uint32_t shrink : 1;
	uint32_t readoutbidirection : 1;
	uint32_t reserved : 29;
	streamtype_value value;
	int32_t digitalbinning;
	uint16_t binning_horz;
	uint16_t binning_vert;
	int32_t processemulation;
};
#pragma pack(pop)

static_assert(sizeof(streamtype) == 20, "streamtype crosses module boundaries as 20 bytes");

// True for the twelve kinds with three output channels.
bool streamtype_is_colorkind(uint32_t kind);
