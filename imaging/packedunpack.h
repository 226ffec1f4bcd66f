/* Inner loops of the 12-bit packed copies: every pixel is one little-endian
 * 16-bit load and one lookup in a 65536-entry table, no bit arithmetic. */
#pragma once

#include <atomic>
#include <stdint.h>
#include <string.h>

inline uint16_t packed_load16(const uint8_t *p)
{
	uint16_t v;
	memcpy(&v, p, 2);
	return v;
}

/* A band of rows unpacked pairwise: output column 2k reads the word at
 * first + k * pairstep through even, column 2k + 1 the word at second +
 * k * pairstep through odd; an odd pixel count ends with an even column.
 * A set abort flag stops the band between rows. */
struct packedband {
	uint8_t *dst = nullptr;
	int32_t dstrowbytes = 0;
	const uint16_t *even = nullptr;
	const uint16_t *odd = nullptr;
	const uint8_t *first = nullptr;
	const uint8_t *second = nullptr;
	int32_t pixels = 0;
	int32_t rows = 0;
	int32_t pairstep = 0;
	int32_t rowstep = 0;
};

void packedband_run(const packedband &job, const std::atomic<int> *abort);

/* A table walk over one row layout: output row r, pixel i looks up the word
 * at start + r * rowstep + i * pixstep. */
void packedwalk_run(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t pixstep,
		    int32_t rowstep, int32_t pixels, int32_t rows, const uint16_t *table);
