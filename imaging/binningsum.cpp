/*
 * Adds up n 16-bit source words for each output pixel and clamps the sum to 65535. Block sizes 1,
 * 2, 4 and 16 use a template with a constant inner loop count; other sizes fall through to a
 * general loop with a wider sum.
 */
#include "binningsum.h"

#include <string.h>

namespace {

inline uint32_t load16(const uint8_t *p)
{
	uint16_t v;
	// Copied bytewise because p may be odd, where a direct 16-bit read is undefined.
	memcpy(&v, p, 2);
	return v;
}

inline uint16_t saturate(uint32_t s)
{
	return s > 65535u ? (uint16_t)65535u : (uint16_t)s;
}

template <int N>
void sum_fixed(uint16_t *dst, const uint8_t *src, int32_t pixels, int32_t pixstep,
	       const int32_t *offsets)
{
	int32_t off[N];
	for (int k = 0; k < N; k++)
		off[k] = offsets[k];
	for (int32_t c = 0; c < pixels; c++) {
		const uint8_t *p = src + (intptr_t)c * pixstep;
		// 32 bits are enough: sixteen words of 65535 add up to 1048560.
		uint32_t s = 0;
		for (int k = 0; k < N; k++)
			s += load16(p + off[k]);
		dst[c] = saturate(s);
	}
}

} // namespace

void binning_sum_row(uint16_t *dst, const uint8_t *src, int32_t pixels, int32_t pixstep,
		     const int32_t *offsets, int32_t n)
{
	switch (n) {
	case 1:
		sum_fixed<1>(dst, src, pixels, pixstep, offsets);
		return;
	case 2:
		sum_fixed<2>(dst, src, pixels, pixstep, offsets);
		return;
	case 4:
		sum_fixed<4>(dst, src, pixels, pixstep, offsets);
		return;
	case 16:
		sum_fixed<16>(dst, src, pixels, pixstep, offsets);
		return;
	default:
		break;
	}
	for (int32_t c = 0; c < pixels; c++) {
		const uint8_t *p = src + (intptr_t)c * pixstep;
		/* 64-bit: a block of more than 65537 pixels cannot wrap. */
		uint64_t s = 0;
		for (int32_t k = 0; k < n; k++)
			s += load16(p + offsets[k]);
		dst[c] = s > 65535u ? (uint16_t)65535u : (uint16_t)s;
	}
}
