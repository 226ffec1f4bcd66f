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

// The opt-in line pattern ("frame.pattern line"): the scene a line camera
// scans, 12 bits at scene line `line` and image column `column`.
inline uint16_t grabsim_linepattern(int64_t line, int64_t column)
{
	return (uint16_t)((line * 61 + column * 7 + 3) & 0xFFF);
}

// The opt-in counting pattern ("frame.pattern count"): pixel `pixel` of
// capture frame `frame`, within `bits` bits. The frame's share jumps about
// from one frame to the next (its square times a large odd number), so the
// sums and differences of a few frames tell the frames apart, and the
// pixel's share makes some pixels wrap round where their neighbours do not.
inline uint16_t grabsim_countpixel(int frame, int64_t pixel, int bits)
{
	const uint64_t mask = bits >= 16 ? 0xFFFFu : (1u << (bits > 0 ? bits : 1)) - 1u;
	const uint64_t n = (uint64_t)frame;
	return (uint16_t)(((uint64_t)pixel * 5 + n * n * 1031 + n * 11) & mask);
}

// A staggered sensor ("frame.pattern.pitch", "frame.pattern.segments"):
// segment i starts at i x pitch + start[i], is length[i] pixels wide and
// sees a scene line offset[i] lines after the first segment does. Without
// segments every column is its own image column.
struct grabsim_segments
{
	int pitch = 0;
	int count = 0;
	int start[8] = {}, length[8] = {}, offset[8] = {};
};

// Raw pixel (row y, column c) of capture frame `frame` of `height` rows:
// the scene line the pixel's segment sees, at the image column the pixel
// has once the segments are packed side by side.
inline uint16_t grabsim_linepixel(const grabsim_segments &s, int frame, int height, int y, int c)
{
	int64_t column = c, late = 0;
	if (s.pitch > 0 && s.count > 0) {
		const int i = c / s.pitch;
		if (i < s.count) {
			const int within = c - i * s.pitch - s.start[i];
			int before = 0;
			for (int j = 0; j < i; j++)
				before += s.length[j];
			if (within >= 0 && within < s.length[i])
				column = before + within;
			late = s.offset[i];
		}
	}
	return grabsim_linepattern((int64_t)frame * height + y - late, column);
}
