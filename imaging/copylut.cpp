/*
 * Turns four range words and a packing layout into lookup tables and keeps them between copies.
 * copylut_state::set resolves the new settings against the stored ones, fills the linear table
 * and, for a packed layout, rewrites it into two word-indexed tables through the sample functions.
 * The fields built and builtmode record what the tables hold, which decides whether a later call
 * may reuse them.
 */
#include "copylut.h"

#include <new>
#include <string.h>

#include "imagingerr.h"

namespace {

int32_t clamp_sample(int32_t v)
{
	return v < 0 ? 0 : (v > 65535 ? 65535 : v);
}

} // namespace

void copylut_build_linear(uint16_t *table, int32_t inlow, int32_t inhigh, int32_t outlow,
			  int32_t outhigh)
{
	// Clamping both ends to 0..65535 keeps the writes of the three loops inside the table.
	inlow = clamp_sample(inlow);
	inhigh = clamp_sample(inhigh);
	for (int32_t i = 0; i < inlow; i++)
		table[i] = (uint16_t)outlow;
	// Skipping a reversed range also avoids a zero divisor when inhigh is inlow - 1.
	if (inhigh >= inlow) {
		// Mapping 0..4095 to 0..255 makes q 256 / 4096 = 1/16, so inputs 4080..4095 all give 255.
		const double q = ((double)outhigh - outlow + 1) / ((double)inhigh - inlow + 1);
		for (int32_t i = 0; i <= inhigh - inlow; i++)
			table[inlow + i] = (uint16_t)(outlow + (int32_t)(q * i));
	}
	for (int32_t i = inhigh + 1; i < COPYLUT_ENTRIES; i++)
		table[i] = (uint16_t)outhigh;
}

uint32_t copylut_first_sample(uint32_t mode, uint8_t p0, uint8_t p1)
{
	// Bytes 0x34, 0x12 give 0x234 here and 0x342 below.
	if (mode == 0x40000000 || mode == 0x20000000)
		return (uint32_t)(p1 & 0xF) * 256 + p0;
	return (uint32_t)p0 * 16 + (p1 & 0xF);
}

uint32_t copylut_second_sample(uint32_t mode, uint8_t p1, uint8_t p2)
{
	// Bytes 0x12, 0x56 give 0x156 here and 0x561 below, where 0x20000000 also ends up, unlike in
	// copylut_first_sample.
	if (mode == 0x40000000)
		return (uint32_t)(p1 >> 4) * 256 + p2;
	return (uint32_t)p2 * 16 + (p1 >> 4);
}

void copylut_build_packed(uint16_t *first, uint16_t *second, const uint16_t *linear,
			  uint32_t mode)
{
	for (uint32_t w = 0; w < (uint32_t)COPYLUT_ENTRIES; w++) {
		const uint8_t lo = (uint8_t)(w & 0xFF);
		const uint8_t hi = (uint8_t)(w >> 8);
		/* Word at byte 0: lo = p0, hi = p1; word at byte 1: lo = p1, hi = p2. */
		first[w] = linear[copylut_first_sample(mode, lo, hi)];
		second[w] = linear[copylut_second_sample(mode, lo, hi)];
	}
}

copylut_state::~copylut_state()
{
	delete[] lut;
	delete[] lut2;
	delete[] samples;
}

int copylut_state::set(int32_t flags, int32_t in_low, int32_t in_high, int32_t out_low,
		       int32_t out_high, bool withpacking)
{
	const uint32_t f = (uint32_t)flags;
	if (withpacking)
		packmode = f & 0x70000000u;
	// Disabling keeps tables and ranges, so enabling the same settings again needs no rebuild.
	if (!(f & 0x80000000u)) {
		enabled = 0;
		return imgerr::success;
	}
	if (!lut) {
		lut = new (std::nothrow) uint16_t[COPYLUT_ENTRIES];
		if (!lut)
			return imgerr::nomemory;
		built = 0;
	}

	int32_t nl = (f & 1) ? in_low : inlow;
	int32_t nh = (f & 2) ? in_high : inhigh;
	int32_t ol = (f & 4) ? out_low : outlow;
	int32_t oh = (f & 8) ? out_high : outhigh;
	const bool changed = nl != inlow || nh != inhigh || ol != outlow || oh != outhigh;
	/* A layout change also needs new tables, or packed samples would be
	 * read through the previous layout's pairs. */
	if (!changed && built && builtmode == packmode) {
		enabled = 1;
		return imgerr::success;
	}

	// Allocated before the ranges are stored, so a failure leaves the previous ranges and tables
	// in place.
	uint16_t *second = lut2;
	if (packmode && !second) {
		second = new (std::nothrow) uint16_t[COPYLUT_ENTRIES];
		if (!second)
			return imgerr::nomemory;
	}
	lut2 = second;
	inlow = nl;
	inhigh = nh;
	outlow = ol;
	outhigh = oh;
	copylut_build_linear(lut, inlow, inhigh, outlow, outhigh);
	if (packmode) {
		// The packed build overwrites lut while still reading linear values, so it needs them in a
		// separate buffer.
		uint16_t *linear = new (std::nothrow) uint16_t[COPYLUT_ENTRIES];
		if (!samples)
			samples = new (std::nothrow) uint16_t[COPYLUT_SAMPLES];
		if (!linear || !samples) {
			delete[] linear;
			// lut already holds the new linear values without matching pairs; clearing built
			// forces a rebuild at the next enabling call.
			built = 0;
			return imgerr::nomemory;
		}
		memcpy(linear, lut, sizeof(uint16_t) * COPYLUT_ENTRIES);
		copylut_build_packed(lut, lut2, linear, packmode);
		memcpy(samples, linear, sizeof(uint16_t) * COPYLUT_SAMPLES);
		samples_identity = true;
		for (int32_t v = 0; v < COPYLUT_SAMPLES; v++)
			samples_identity = samples_identity && samples[v] == v;
		delete[] linear;
	}
	built = 1;
	builtmode = packmode;
	enabled = 1;
	return imgerr::success;
}
