// How the simulated grabber writes a frame of its pattern (grabsim_pattern.h)
// into a capture buffer, as fast as memory allows.
#pragma once

#include <stdint.h>
#include <string.h>

#include "grabsim_pattern.h"
#include "streamcopy.h"

// Writes `bytes` bytes of frame `frame`'s pattern: one period is computed
// into a block that stays in the first-level cache and the frame is written
// from that block only, never read back, so a frame costs one pass of
// writes at memory speed; a frame-sized write streams past the cache as a
// grabber's DMA does (streamcopy.h).
inline void grabsim_fill(uint8_t *dst, int64_t bytes, int frame)
{
	constexpr int PERIOD = 256, BLOCK = 4096;
	alignas(64) uint8_t block[BLOCK];
	for (int i = 0; i < PERIOD; i++)
		block[i] = grabsim_pattern(frame, i);
	for (int i = PERIOD; i < BLOCK; i += PERIOD)
		memcpy(block + i, block, PERIOD);
	if (bytes > 0)
		streamcopy_repeat(dst, (size_t)bytes, block, BLOCK);
}
