/*
 * Derives sample widths and row sizes from a packed stream type word, for frames as they arrive
 * and as they are handed on. Each query splits the word again and stores nothing, so a changed
 * value counts from the next call. Input sizes go by the container and use the bit count where the
 * container does not settle them; output sizes ignore the container. Kinds that convert BGGR and
 * the like to RGB or BGR count as one channel on input and three on output.
 */
#include "streamtype.h"

namespace {

// A value that, with bit 11 cleared, is one of these counts as 8 bits per
// channel in one byte whatever its container says.
bool is_special(streamtype_value v)
{
	// 0x8208 lies in container 0x200, so without this test it would count as 12 bits.
	uint32_t w = (uint32_t)v & ~0x800u;
	return w == 0x00008208u || w == 0x40008008u;
}

bool is_threechannel_input(uint32_t kind)
{
	return kind == STREAMKIND_RGB || kind == STREAMKIND_BGR || kind == STREAMKIND_RGB_PLANES || kind == STREAMKIND_RGB_LINES;
}

// Row sizes of widths beyond any real sensor would overflow 32 bits: they
// saturate, so a caller's size check refuses them instead of wrapping.
int saturate(int64_t bytes)
{
	if (bytes > INT32_MAX)
		return INT32_MAX;
	if (bytes < INT32_MIN)
		return INT32_MIN;
	return (int)bytes;
}

} // namespace

bool streamtype_is_colorkind(uint32_t kind)
{
	if (is_threechannel_input(kind))
		return true;
	// The conversion kinds run from 0xE000 to 0xFC00 in steps of 0x400; the mask rejects values
	// between them, such as 0xE080.
	return kind >= STREAMKIND_BGGR_TO_RGB && (kind & 0x3FF) == 0;
}

streamtype::streamtype()
	: packedoutput(0), shrink(0), readoutbidirection(0), reserved(0), value(0),
	  digitalbinning(0), binning_horz(0), binning_vert(0), processemulation(0)
{
}

streamtype::streamtype(streamtype_value v)
	: packedoutput(0), shrink(0), readoutbidirection(0), reserved(0), value(v),
	  digitalbinning(0), binning_horz(0), binning_vert(0), processemulation(0)
{
}

void streamtype::assign(const streamtype &other)
{
	packedoutput = other.packedoutput;
	shrink = other.shrink;
	readoutbidirection = other.readoutbidirection;
	value = other.value;
	digitalbinning = other.digitalbinning;
	binning_horz = other.binning_horz;
	binning_vert = other.binning_vert;
	processemulation = other.processemulation;
}

int streamtype::get_input_bitperchannel() const
{
	if (is_special(value))
		return 8;
	switch (container()) {
	case 0x200:
		return 12;
	case 0x300:
		return 16;
	case 0x100:
		return 8;
	default:
		return bits();
	}
}

int streamtype::get_input_rowbytes(int width) const
{
	uint32_t k = kind();
	int b;
	// Stays -1 for whole-byte samples; otherwise it holds the whole bytes below a partial one, so
	// 10 or 12 bits give 1.
	int e = -1;

	if (is_special(value)) {
		b = 1;
	} else {
		switch (container()) {
		case 0x100:
			b = 1;
			break;
		case 0x300:
			b = 2;
			break;
		case 0x200:
			e = 1;
			b = 0;
			break;
		default:
			if (bits() % 8 == 0) {
				b = bits() / 8;
			} else {
				e = bits() / 8;
				b = 0;
			}
			break;
		}
	}

	bool viaPacked = false;
	if (e >= 0) {
		// Packed sizes: two samples in three bytes, five in eight.
		if (k == STREAMKIND_MONO_PACKED || k == STREAMKIND_SUBARRAY_INTERLEAVE_PACKED || k == STREAMKIND_SUBARRAY_INTERLEAVE_PACKED2)
			return saturate((int64_t)e * 3 * width / 2);
		if (k == STREAMKIND_MONO_FIVESEGMENT)
			return saturate((int64_t)(width / 5) * 8);
		// Kinds without a packed layout round up to whole bytes: 10 bits take 2.
		b = e + 1;
		viaPacked = true;
	}

	int c = is_threechannel_input(k) ? 3 : 1;
	uint32_t tap = ((uint32_t)value & STREAMTYPE_TAPGEOMETRY) >> 16;
	if (!viaPacked && k == STREAMKIND_MONO_PACKED && (tap == 0x80 || tap == 0x88 || tap == 0xA0)) {
		if (bits() == 12)
			return saturate((int64_t)(width / 2) * 3 * b * c);
		return saturate((int64_t)width * 2 * b * c);
	}
	return saturate((int64_t)width * b * c);
}

int streamtype::get_output_rowbytes(int width) const
{
	uint32_t k = kind();
	int bytes = (bits() + 7) / 8;
	if (streamtype_is_colorkind(k))
		bytes *= 3;
	int64_t result = (int64_t)bytes * width;
	// The interleaved kinds are tested before packedoutput, so they are halved even when that flag
	// is set: 12 bits at width 2048 give 2048 bytes.
	if (k == STREAMKIND_SUBARRAY_INTERLEAVE || k == STREAMKIND_SUBARRAY_INTERLEAVE2 || k == STREAMKIND_SUBARRAY_INTERLEAVE_PACKED || k == STREAMKIND_SUBARRAY_INTERLEAVE_PACKED2)
		return saturate(result / 2);
	if (packedoutput)
		return (width / 2) * 3;
	return saturate(result);
}

int streamtype::get_output_bitperpixel() const
{
	return streamtype_is_colorkind(kind()) ? bits() * 3 : bits();
}

bool streamtype::is_outputdata_color() const
{
	return streamtype_is_colorkind(kind());
}
