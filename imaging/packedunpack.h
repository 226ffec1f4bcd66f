/* Inner loops of the 12-bit packed copies. The general form is one
 * little-endian 16-bit load and one lookup in a 65536-entry table per pixel;
 * a band whose tables were built from a known layout unpacks the bits of
 * each three-byte group instead (with byte shuffles, four or eight groups
 * at a time, where the processor has SSSE3 or AVX2), and then either stores
 * the samples as they are (identity tables, the usual case) or looks them up
 * in the 4096-entry sample table, which stays in the first-level cache. All
 * give the bytes the pair tables give. */
#pragma once

#include <atomic>
#include <stdint.h>
#include <string.h>

struct copylut_state;

inline uint16_t packed_load16(const uint8_t *p)
{
	uint16_t v;
	memcpy(&v, p, 2);
	return v;
}

/* The word at p of a frame that ends before end: the bytes from end on
 * are not read and count as 0 (the last pixel of an odd-width frame whose
 * rows hold exactly its bytes has only the first byte of its word). */
inline uint16_t packed_load16_upto(const uint8_t *p, const uint8_t *end)
{
	const intptr_t n = end - p;
	if (n >= 2)
		return packed_load16(p);
	return n == 1 ? p[0] : 0;
}

/* A band of rows unpacked pairwise: output column 2k reads the word at
 * first + k * pairstep through even, column 2k + 1 the word at second +
 * k * pairstep through odd; an odd pixel count ends with an even column.
 * A set abort flag stops the band between rows. With end set (one past
 * the frame's last byte), the rows whose words reach it are unpacked with
 * the bytes from end on taken as 0 (found once per band: only the rows at
 * the frame's end are); the others run as without it. */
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
	const uint8_t *end = nullptr;
	/* Set by packedband_use_layout: the layout the tables were built for
	 * (0: look up the tables), the sample table (null: identity) and the
	 * first column's place in its group. */
	uint32_t layout = 0;
	const uint16_t *samples = nullptr;
	int32_t parity = 0;
};

/* Lets a band with pairstep 3 unpack bits when the tables of lut hold
 * packed pairs; parity is the first output column's place in its group
 * (first then points at byte parity of that group). */
void packedband_use_layout(packedband &job, const copylut_state &lut, int32_t parity);

void packedband_run(const packedband &job, const std::atomic<int> *abort);

/* True when the band runs the AVX2 bit unpack without sample lookups: one
 * thread then writes about as fast as a memcpy of its output, so the frame
 * gains nothing from being split over copy workers (their wake-ups only add
 * to it; measured at 1024 and 2048 squares). */
bool packedband_at_memory_speed(const packedband &job);

/* Rows row0..row0+rows-1 of a packedband (a copybandfn). */
void packedband_rows(const void *band, int32_t row0, int32_t rows, const std::atomic<int> *abort);

/* A table walk over one row layout: output row r, pixel i looks up the word
 * at start + r * rowstep + i * pixstep. */
void packedwalk_run(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t pixstep,
		    int32_t rowstep, int32_t pixels, int32_t rows, const uint16_t *table);
