// Fixtures shared by the image copy tests: exact-size buffers (so that the
// address sanitizer sees every byte read or written outside them), image
// parameters and the straightforward reference mappings the copies are
// compared against.
#pragma once

#include <stdint.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "copyimagebase.h"
#include "widekernel.h"

namespace imgtest {

inline const char *level_name(int level)
{
	return level == WIDEKERNEL_AVX2 ? "avx2" : level == WIDEKERNEL_SSSE3 ? "ssse3" : "baseline";
}

// Runs f(level) once per build of the vector loops that this processor
// runs (widekernel.h), with the choice capped at that level, then restores
// the cap the test found.
template <typename F>
void on_every_level(F f)
{
	const int before = widekernel_get_cap();
	for (int level = WIDEKERNEL_BASELINE; level <= WIDEKERNEL_WIDEST; level++) {
		if (!widekernel_runs(level))
			continue;
		widekernel_cap(level);
		SCOPED_TRACE(level_name(level));
		f(level);
	}
	widekernel_cap(before);
}

inline std::vector<uint8_t> random_bytes(size_t n, unsigned seed = 1)
{
	std::mt19937 g(seed);
	std::vector<uint8_t> v(n);
	for (auto &b : v)
		b = (uint8_t)g();
	return v;
}

inline IMAGEPARAM param(int32_t value, int left, int top, int width, int height)
{
	IMAGEPARAM p;
	memset(static_cast<void *>(&p), 0, sizeof(p));
	p.size = sizeof(p);
	p.st = streamtype(value);
	p.left = left;
	p.top = top;
	p.width = width;
	p.height = height;
	return p;
}

inline uint16_t rd16(const uint8_t *p)
{
	uint16_t v;
	memcpy(&v, p, 2);
	return v;
}

// Source row and column of output row r, sample i for an orientation code
// over the region (L, T, W, H): 1 mirrors rows, 2 flips, 3 both, 4 rotates
// 90 degrees (output row i is column L + i read bottom-up), 5 the same from
// the last column, 6 rotates 270 (column L + W - 1 - i read top-down), 7
// column L + i read top-down.
inline void oriented_source(int code, int r, int i, int L, int T, int W, int H, int &y, int &c)
{
	switch (code) {
	case 0: y = T + r, c = L + i; break;
	case 1: y = T + r, c = L + W - 1 - i; break;
	case 2: y = T + H - 1 - r, c = L + i; break;
	case 3: y = T + H - 1 - r, c = L + W - 1 - i; break;
	case 4: y = T + H - 1 - i, c = L + r; break;
	case 5: y = T + H - 1 - i, c = L + W - 1 - r; break;
	case 6: y = T + i, c = L + W - 1 - r; break;
	default: y = T + i, c = L + r; break;
	}
}

// The two 12-bit samples of a three-byte group in each packing layout.
inline uint16_t unpack12(uint32_t layout, const uint8_t *g, int second)
{
	const uint32_t b0 = g[0], b1 = g[1], b2 = g[2];
	if (layout == 0x40000000)
		return (uint16_t)(second ? (b1 >> 4) << 8 | b2 : (b1 & 0xF) << 8 | b0);
	if (layout == 0x20000000)
		return (uint16_t)(second ? b2 << 4 | b1 >> 4 : (b1 & 0xF) << 8 | b0);
	return (uint16_t)(second ? b2 << 4 | b1 >> 4 : b0 << 4 | (b1 & 0xF));
}

// Pixel c of a packed row.
inline uint16_t packed_pixel(uint32_t layout, const uint8_t *row, int c)
{
	return unpack12(layout, row + (c / 2) * 3, c & 1);
}

} // namespace imgtest
