/* Frame-sized copies and fills that bypass the processor's caches. From a
 * threshold on, a copy is written with streaming (non-temporal) stores: the
 * destination's lines are neither read in before they are written nor kept
 * afterwards. Between frames that rotate through more memory than the cache
 * holds this saves a third of a copy's memory traffic and leaves the cache
 * to the data that is read again; below the threshold the copy is a memcpy.
 * The bytes written are the same either way, and a streaming copy has
 * finished its stores (is fenced) when it returns, so a frame handed on
 * afterwards through a lock or event is seen whole. */
#pragma once

#include <stddef.h>
#include <stdint.h>

/* Settings of streamcopy_set_threshold. */
enum : int64_t {
	STREAMCOPY_FROM_MACHINE = -1,
	STREAMCOPY_NEVER = INT64_MAX,
};

/* Bytes from which a copy streams: the setting, or the machine's threshold
 * while there is none. */
int64_t streamcopy_threshold();

/* Sets the threshold of this library's copies: a byte count (0: every copy
 * streams), STREAMCOPY_NEVER, or STREAMCOPY_FROM_MACHINE. */
void streamcopy_set_threshold(int64_t bytes);

/* The setting as a configuration text gives it: a byte count with an
 * optional K, M or G ("4M"; "0": every copy streams), "never" (or a
 * negative count), or nothing (null or empty: the machine's threshold). */
void streamcopy_set_threshold_text(const char *text);

/* The threshold taken from the machine: a sixteenth of one processor's
 * share of the last-level cache (the copying road keeps about sixteen
 * frames in use, so from there on a frame is gone from the cache before it
 * is written again), never below the processor's own second-level cache. */
int64_t streamcopy_machine_threshold();

/* The same from given figures (0 where unknown): cache bytes, processors
 * sharing it, second-level cache bytes. */
int64_t streamcopy_threshold_from(int64_t llcbytes, int64_t sharers, int64_t l2bytes);

/* Parses the kernel's texts: "32768K" (sysfs cache size), "0-3,8-11"
 * (processor lists) and a /proc/cpuinfo "cache size\t: 1024 KB" line;
 * 0 when the text says nothing. */
int64_t streamcopy_parse_size(const char *text);
int64_t streamcopy_parse_cpulist(const char *text);
int64_t streamcopy_parse_cpuinfo(const char *text);

/* Copies bytes bytes (the regions must not overlap). */
void streamcopy(void *dst, const void *src, size_t bytes);

/* Copies rows of bytesperrow bytes; the steps are signed, so a negative
 * source step copies bottom-up. Streams when all the rows together reach
 * the threshold. */
void streamcopy_rows(void *dst, int64_t dststep, const void *src, int64_t srcstep, size_t bytesperrow,
		     int64_t rows);

/* The same for a part of a larger copy of wholebytes bytes (a band of a
 * frame copied on several threads): streams when the whole copy reaches the
 * threshold, so every part writes as the whole would. */
void streamcopy_rows_part(void *dst, int64_t dststep, const void *src, int64_t srcstep, size_t bytesperrow,
			  int64_t rows, size_t wholebytes);

/* Rows taken in turn from count row sets (row 0 of each set, then row 1,
 * ...), rows rows of bytesperrow bytes each, as a part of a copy of
 * wholebytes bytes (streamcopy_rows_part). */
void streamcopy_rows_zip_part(int count, uint8_t *const *dst, const int64_t *dststep, const uint8_t *const *src,
			      const int64_t *srcstep, size_t bytesperrow, int64_t rows, size_t wholebytes);

/* Writes bytes bytes that repeat the block of blockbytes bytes (the last
 * repetition cut short), as a camera's frame pattern is written. */
void streamcopy_repeat(void *dst, size_t bytes, const void *block, size_t blockbytes);
