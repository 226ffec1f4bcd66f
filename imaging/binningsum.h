/* Inner loop of the digital binning copies: each output word is the sum of
 * the 16-bit source words at fixed offsets from its block's first pixel,
 * 65535 when the sum is larger. */
#pragma once

#include <stdint.h>

void binning_sum_row(uint16_t *dst, const uint8_t *src, int32_t pixels, int32_t pixstep,
		     const int32_t *offsets, int32_t n);
