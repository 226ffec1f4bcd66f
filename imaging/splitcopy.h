/* A frame-sized plain copy split over the copy workers (copybands): on
 * machines where one processor does not saturate the memory, a few threads
 * copying parts of the frame at once finish it sooner. Rows are cut into
 * bands of rows; a contiguous block (both sides without gaps, or a single
 * row) into blocks of bytes, so a one-row frame splits too. Every part
 * streams exactly when the whole copy would (streamcopy.h), so the bytes
 * written are those of streamcopy_rows; the call returns when every part is
 * written and fenced. Copies below the set's split size, or without a set,
 * run on the calling thread. */
#pragma once

#include <stddef.h>
#include <stdint.h>

class copybands;

/* Copies rows of bytesperrow bytes as streamcopy_rows does (signed steps);
 * 1, or the workers' time-out code (copybands::run). */
int splitcopy_rows(copybands *bands, void *dst, int64_t dststep, const void *src, int64_t srcstep,
		   size_t bytesperrow, int64_t rows);

/* True for a plain copy of this many bytes that a set of workers would
 * split (the caller need not start the workers for smaller ones). */
bool splitcopy_worth(int64_t bytes);
