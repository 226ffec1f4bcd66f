// The deterministic frame pattern of the simulated grabber: byte `offset` of
// capture frame number `frame` (counted from 0 at each capture start). Tests
// include this to check what they copied. The simulator writes one
// 256-byte period and repeats it (grabsim_fill.h), so the pattern's period
// must divide 256.
#pragma once

#include <stdint.h>
#include <string.h>

inline uint8_t grabsim_pattern(int frame, int64_t offset)
{
	return (uint8_t)((offset * 7 + frame * 13 + 1) & 0xFF);
}
