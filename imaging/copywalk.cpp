#include "copywalk.h"

#include <string.h>

#include "streamcopy.h"

bool copywalk::fits(int64_t srcbytes) const
{
	if (pixels <= 0 || rows <= 0)
		return true;
	if (samplebytes <= 0)
		return false;
	const int64_t a = start;
	const int64_t dp = (int64_t)(pixels - 1) * pixstep;
	const int64_t dr = (int64_t)(rows - 1) * rowstep;
	int64_t lo = a, hi = a;
	const int64_t corners[3] = { a + dp, a + dr, a + dp + dr };
	for (int64_t c : corners) {
		lo = c < lo ? c : lo;
		hi = c > hi ? c : hi;
	}
	if (lo < 0 || hi + samplebytes > srcbytes)
		return false;
	return (int64_t)pixels * samplebytes <= (dstrowbytes < 0 ? -(int64_t)dstrowbytes : (int64_t)dstrowbytes) ||
	       rows == 1;
}

int64_t copywalk::dstextent() const
{
	if (pixels <= 0 || rows <= 0)
		return dstoffset;
	return dstoffset + (int64_t)(rows - 1) * dstrowbytes + (int64_t)pixels * samplebytes;
}

namespace {

template <typename T>
void walk_typed(uint8_t *d, const uint8_t *s, int32_t pixels, int32_t rows, int32_t pixstep,
		int32_t rowstep, int32_t dstrowbytes)
{
	/* Rotations read down the source columns: walk in small tiles so that
	 * the rows read and the rows written stay in the cache (8 source rows
	 * a power of two apart still fit the cache's ways). */
	constexpr int32_t TILE_R = 8, TILE_P = 32;
	if (rows >= TILE_R && pixels >= TILE_P && (pixstep > 64 || pixstep < -64)) {
		for (int32_t r0 = 0; r0 < rows; r0 += TILE_R) {
			const int32_t r1 = r0 + TILE_R < rows ? r0 + TILE_R : rows;
			for (int32_t i0 = 0; i0 < pixels; i0 += TILE_P) {
				const int32_t i1 = i0 + TILE_P < pixels ? i0 + TILE_P : pixels;
				for (int32_t i = i0; i < i1; i++) {
					const uint8_t *p = s + (intptr_t)i * pixstep + (intptr_t)r0 * rowstep;
					uint8_t *o = d + (intptr_t)r0 * dstrowbytes + (intptr_t)i * sizeof(T);
					for (int32_t r = r0; r < r1; r++) {
						T v;
						memcpy(&v, p, sizeof(T));
						memcpy(o, &v, sizeof(T));
						p += rowstep;
						o += dstrowbytes;
					}
				}
			}
		}
		return;
	}
	for (int32_t r = 0; r < rows; r++) {
		T *o = reinterpret_cast<T *>(d);
		const uint8_t *p = s;
		for (int32_t i = 0; i < pixels; i++) {
			T v;
			memcpy(&v, p, sizeof(T));
			o[i] = v;
			p += pixstep;
		}
		s += rowstep;
		d += dstrowbytes;
	}
}

} // namespace

void copywalk::copy(void *dst, const void *src) const
{
	if (pixels <= 0 || rows <= 0)
		return;
	uint8_t *d = static_cast<uint8_t *>(dst) + dstoffset;
	const uint8_t *s = static_cast<const uint8_t *>(src) + start;

	if (pixstep == samplebytes) {
		/* Forward rows: one block copy per row, frame-sized walks with
		 * streaming stores. */
		streamcopy_rows(d, dstrowbytes, s, rowstep, (size_t)pixels * samplebytes, rows);
		return;
	}
	switch (samplebytes) {
	case 1:
		walk_typed<uint8_t>(d, s, pixels, rows, pixstep, rowstep, dstrowbytes);
		return;
	case 2:
		walk_typed<uint16_t>(d, s, pixels, rows, pixstep, rowstep, dstrowbytes);
		return;
	case 4:
		walk_typed<uint32_t>(d, s, pixels, rows, pixstep, rowstep, dstrowbytes);
		return;
	default:
		break;
	}
	for (int32_t r = 0; r < rows; r++) {
		uint8_t *o = d;
		const uint8_t *p = s;
		for (int32_t i = 0; i < pixels; i++) {
			memcpy(o, p, samplebytes);
			o += samplebytes;
			p += pixstep;
		}
		s += rowstep;
		d += dstrowbytes;
	}
}

copywalk copywalk_oriented(int code, int64_t rowbase, int64_t rowdelta, int32_t top,
			   int32_t width, int32_t height, int32_t xfirst, int32_t xlast, int32_t b)
{
	copywalk w;
	const int64_t first = rowbase + (int64_t)top * rowdelta;
	const int64_t last = rowbase + (int64_t)(top + height - 1) * rowdelta;
	const int32_t rd = (int32_t)rowdelta;
	w.samplebytes = b;
	if (code < 4) {
		w.pixels = width;
		w.rows = height;
	} else {
		w.pixels = height;
		w.rows = width;
	}
	switch (code & 7) {
	case 0:
		w.start = first + xfirst, w.pixstep = b, w.rowstep = rd;
		break;
	case 1:
		w.start = first + xlast, w.pixstep = -b, w.rowstep = rd;
		break;
	case 2:
		w.start = last + xfirst, w.pixstep = b, w.rowstep = -rd;
		break;
	case 3:
		w.start = last + xlast, w.pixstep = -b, w.rowstep = -rd;
		break;
	case 4:
		w.start = last + xfirst, w.pixstep = -rd, w.rowstep = b;
		break;
	case 5:
		w.start = last + xlast, w.pixstep = -rd, w.rowstep = -b;
		break;
	case 6:
		w.start = first + xlast, w.pixstep = rd, w.rowstep = -b;
		break;
	default:
		w.start = first + xfirst, w.pixstep = rd, w.rowstep = b;
		break;
	}
	return w;
}
