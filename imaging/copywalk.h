/* One rectangular walk over a source frame: output row r, sample i reads
 * samplebytes bytes at start + r * rowstep + i * pixstep and writes them at
 * dstoffset + r * dstrowbytes + i * samplebytes. Every oriented, interleaved
 * and bundled copy is one or two such walks; fits() proves at setup that no
 * read leaves the source frame, so the per-frame loops carry no checks. */
#pragma once

#include <stdint.h>

class copybands;

struct copywalk {
	int64_t start = 0;
	int32_t pixstep = 0;
	int32_t rowstep = 0;
	int32_t pixels = 0;
	int32_t rows = 0;
	int32_t dstoffset = 0;
	int32_t dstrowbytes = 0;
	int32_t samplebytes = 0;

	/* True when every read lies in [0, srcbytes) and the samples of one
	 * output row fit in dstrowbytes. */
	bool fits(int64_t srcbytes) const;

	/* Bytes of the destination the walk writes up to (offset of the end of
	 * its last row's samples). */
	int64_t dstextent() const;

	/* Bytes the walk writes (output samples of all its rows). */
	int64_t outputbytes() const;

	/* Copies the walk on the calling thread (copywalk_run without workers). */
	void copy(void *dst, const void *src) const;
};

/* The walks of one copy, the whole set repeated for frames frames whose
 * sources lie srcframestep bytes and whose outputs dstframestep bytes apart
 * (a bundle; one frame: steps unused). */
struct copywalk_set {
	const copywalk *walks = nullptr;
	int32_t count = 0;
	int32_t frames = 1;
	int64_t srcframestep = 0;
	int64_t dstframestep = 0;
	/* Rows taken in turn from every walk (row 0 of each, then row 1, ...)
	 * as long as every walk has rows left, then the rest walk after walk:
	 * for walks that write apart and read rows beside each other, so that
	 * the copy reads the source front to back in one pass. */
	bool zip = false;
};

/* Runs a set of walks as one copy. A walk whose samples lie side by side
 * (or whose row is one sample) copies whole rows as block copies; every
 * block copy streams when the whole copy's output reaches the streaming
 * threshold (streamcopy.h). A copy worth splitting over bands' workers is
 * cut into bands of output rows across all its walks and frames; without
 * workers, or smaller, it runs on the calling thread. The bytes written
 * are the same on every road. 1, or the workers' time-out code. */
int copywalk_run(copybands *bands, const copywalk_set &set, void *dst, const void *src);

/* Geometry of an orientation code (0-7) over a region of image rows
 * top..top+height-1 whose rows start at rowbase + y * rowdelta; xfirst and
 * xlast are the byte offsets of the region's first and last pixel within a
 * row, b the bytes per sample. Rotated codes (4-7) give height samples per
 * output row and width output rows. */
copywalk copywalk_oriented(int code, int64_t rowbase, int64_t rowdelta, int32_t top,
			   int32_t width, int32_t height, int32_t xfirst, int32_t xlast, int32_t b);
