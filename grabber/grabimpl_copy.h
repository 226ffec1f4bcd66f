// Helpers shared by the frame copy paths of the default grabber
// (grabimpl_copy*.cpp): source bounds and the fallback unpacking tables.
#pragma once

#include <stdint.h>
#include <string.h>

class copybands;
class grabimpl;
class streamtype;

namespace grabcopy {

// Result of a copy path whose reads would leave the capture buffer.
constexpr int32_t outside = (int32_t)0x8000082B;

// Bytes of the locked capture buffer: every read of a copy path stays
// below this.
int64_t source_bytes(const grabimpl &g);

// True when rows of `bytes` bytes at start + r * step (r < rows) lie in
// [0, limit).
bool rows_fit(int64_t start, int64_t step, int64_t rows, int64_t bytes, int64_t limit);

// The grabber's packed-pair tables, or identity tables of the layout when
// the grabber has not built any (so a missing table never crashes a copy).
void packed_tables(const grabimpl &g, uint32_t layout, const uint16_t *&first, const uint16_t *&second);

// Colour mosaic kinds and their 8-bit and 16-bit converters (the forms
// that split large frames over the copy workers); the table ends with an
// empty row.
typedef int (*mosaic8)(uint8_t *, int32_t, const uint8_t *, int32_t, int32_t, int32_t, copybands *);
typedef int (*mosaic16)(uint8_t *, int32_t, const uint8_t *, int32_t, int32_t, int32_t, const uint16_t *,
			const uint16_t *, const uint16_t *, copybands *);
struct mosaicrow {
	uint32_t kind;
	mosaic8 eight;
	mosaic16 sixteen;
};
extern const mosaicrow mosaic_converters[];

// Packed two-tap Y12 rows (layout 0x40000000) with reads bounded by limit
// bytes from src.
int packed_2tap_rows(const grabimpl &g, const streamtype &st, void *dst, int dstrowbytes, const char *src,
		     int srcrowbytes, int width, int height, int left, int top, int64_t limit);

inline uint16_t load16(const uint8_t *p)
{
	uint16_t v;
	memcpy(&v, p, 2);
	return v;
}

inline void store16(uint8_t *p, uint16_t v)
{
	memcpy(p, &v, 2);
}

} // namespace grabcopy
