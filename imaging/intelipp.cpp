#include "intelipp.h"

#include <stdlib.h>
#include <string.h>

#include "streamcopy.h"

int iipp_init()
{
	return 1;
}

void *iipp_alloc(int32_t size)
{
	if (size <= 0)
		return nullptr;
	return malloc(size);
}

void iipp_free(void *block)
{
	free(block);
}

int iipp_copyframe(const void *src, int32_t srcstep, void *dst, int32_t dststep,
		   int32_t bytesperrow, int32_t rows)
{
	if (rows <= 0 || bytesperrow <= 0)
		return 1;
	/* Frame-sized copies bypass the cache (one block when both sides are
	 * contiguous). */
	streamcopy_rows(dst, dststep, src, srcstep, (size_t)bytesperrow, rows);
	return 1;
}

int iipp_copyframe_with_footer_swap_endian(const void *src, int32_t srcstep, void *dst,
					   int32_t dststep, int32_t bytesperrow, int32_t rows,
					   int32_t footeroffset, int32_t footerbytes)
{
	if (rows <= 0)
		return 1;

	const unsigned char *s = static_cast<const unsigned char *>(src);
	unsigned char *d = static_cast<unsigned char *>(dst);
	/* Whole 16-bit words only: an odd last byte is left unwritten so that
	 * nothing lands beyond footerbytes after the row. */
	const int32_t words = footerbytes > 0 ? footerbytes / 2 : 0;
	for (int32_t r = 0; r < rows; r++) {
		if (bytesperrow > 0)
			memcpy(d, s, bytesperrow);
		const unsigned char *f = s + footeroffset;
		unsigned char *o = d + (bytesperrow > 0 ? bytesperrow : 0);
		for (int32_t i = 0; i < words; i++) {
			o[2 * i] = f[2 * i + 1];
			o[2 * i + 1] = f[2 * i];
		}
		s += srcstep;
		d += dststep;
	}
	return 1;
}
