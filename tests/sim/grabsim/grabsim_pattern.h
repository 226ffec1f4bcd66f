// The deterministic frame pattern of the simulated grabber: byte `offset` of
// capture frame number `frame` (counted from 0 at each capture start). Tests
// include this to check what they copied. The simulator writes one
// 256-byte period and repeats it, so the pattern's period must divide 256.
#pragma once

#include <stdint.h>
#include <string.h>

inline uint8_t grabsim_pattern(int frame, int64_t offset)
{
	return (uint8_t)((offset * 7 + frame * 13 + 1) & 0xFF);
}

// Writes `bytes` bytes of frame `frame`'s pattern: one period is computed
// into a block that stays in the first-level cache and the frame is written
// from that block only, never read back, so a frame costs one pass of
// writes at memory speed.
inline void grabsim_fill(uint8_t *dst, int64_t bytes, int frame)
{
	constexpr int PERIOD = 256, BLOCK = 4096;
	uint8_t block[BLOCK];
	for (int i = 0; i < PERIOD; i++)
		block[i] = grabsim_pattern(frame, i);
	for (int i = PERIOD; i < BLOCK; i += PERIOD)
		memcpy(block + i, block, PERIOD);
	for (int64_t done = 0; done < bytes; done += BLOCK)
		memcpy(dst + done, block, (size_t)(bytes - done < BLOCK ? bytes - done : BLOCK));
}
