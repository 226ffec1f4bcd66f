/* Look-up table construction shared by the copy objects, the image
 * processing engine and the grabber: a linear 65536-entry table from four
 * range words, and the pair of tables that unpack 12-bit packed samples with
 * one 16-bit load and one lookup each. */
#pragma once

#include <stdint.h>

constexpr int COPYLUT_ENTRIES = 65536;
/* Values a 12-bit packed sample can take. */
constexpr int COPYLUT_SAMPLES = 4096;

/* Entries below inlow take outlow, inlow..inhigh rise linearly, the rest
 * take outhigh (written last, so it wins when inhigh < inlow). */
void copylut_build_linear(uint16_t *table, int32_t inlow, int32_t inhigh, int32_t outlow,
			  int32_t outhigh);

/* Rewrites first and second from the linear table so that the little-endian
 * word at byte 0 of a three-byte group looks up the first sample and the
 * word at byte 1 the second, for the packing layout mode (bits 28-30). */
void copylut_build_packed(uint16_t *first, uint16_t *second, const uint16_t *linear,
			  uint32_t mode);

/* Sample values of a group's two pixels for a layout; used by tests and by
 * paths that unpack without tables. */
uint32_t copylut_first_sample(uint32_t mode, uint8_t p0, uint8_t p1);
uint32_t copylut_second_sample(uint32_t mode, uint8_t p1, uint8_t p2);

/* A table pair with its state as copyimage, imageprocess and the grabber
 * keep it: set() follows the COPYLUTPARAM rules (values compared with the
 * stored ones, tables rebuilt only on a change). */
struct copylut_state {
	uint16_t *lut = nullptr;
	uint16_t *lut2 = nullptr;
	int enabled = 0;
	uint32_t packmode = 0;
	int32_t inlow = 0, inhigh = 0, outlow = 0, outhigh = 0;
	int built = 0;
	uint32_t builtmode = 0;
	/* The linear table's first 4096 entries as the pair tables were built
	 * from them (every 12-bit sample indexes it), and whether they map each
	 * sample onto itself: copies then unpack bits instead of looking up. */
	uint16_t *samples = nullptr;
	bool samples_identity = false;

	copylut_state() = default;
	~copylut_state();
	copylut_state(const copylut_state &) = delete;
	copylut_state &operator=(const copylut_state &) = delete;

	/* flags, inlow, inhigh, outlow, outhigh as COPYLUTPARAM; withpacking
	 * false for tables that never take a packed layout (display tables). */
	int set(int32_t flags, int32_t in_low, int32_t in_high, int32_t out_low, int32_t out_high,
		bool withpacking = true);

	/* The layout the pair tables hold now (0 when they hold no packed
	 * pairs, or their build did not finish). */
	uint32_t packed_layout() const { return built && builtmode && samples ? builtmode : 0; }
};
