/* Copy primitives under every frame copy: block allocation and the
 * row-by-row rectangle copies. Plain functions without state. */
#pragma once

#include <stdint.h>

int iipp_init();
void *iipp_alloc(int32_t size);
void iipp_free(void *block);

/* Copies rows of bytesperrow bytes; the row steps are signed so that a
 * negative source step copies bottom-up. Nothing happens when rows <= 0.
 * Frame-sized copies use streaming stores (streamcopy.h). */
int iipp_copyframe(const void *src, int32_t srcstep, void *dst, int32_t dststep,
		   int32_t bytesperrow, int32_t rows);

/* As iipp_copyframe, and after each row appends footerbytes bytes from
 * source row + footeroffset with the bytes of every 16-bit word exchanged. */
int iipp_copyframe_with_footer_swap_endian(const void *src, int32_t srcstep, void *dst,
					   int32_t dststep, int32_t bytesperrow, int32_t rows,
					   int32_t footeroffset, int32_t footerbytes);
