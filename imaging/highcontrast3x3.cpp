/*
 * Replaces each pixel by the sum of its 3x3 neighbourhood, less an offset, times a gain, clamped
 * to the output type. Each entry point combines a pixel reader, a sum and an output rule. Weighted
 * and packed copies run through filter; unweighted 8- and 16-bit copies take filter_plain, which
 * shares column sums and has an AVX2 build chosen at run time. A set edge flag means that real
 * pixels lie beyond that side of the region and are read; a clear one repeats the border pixel
 * instead. Source and destination must not overlap, since later pixels still read earlier source
 * rows.
 */
#include "highcontrast3x3.h"

#include <string.h>

#include "widekernel.h"

/*
 * One engine over a pixel reader: the interior columns of a row use fixed
 * neighbour offsets, the first and last column (and rows at image borders)
 * use clamped coordinates, so the inner loop has no coordinate tests.
 */

namespace {

/* Output rules. */
struct out8_int {
	// Nine 8-bit pixels sum to at most 2295, so the narrowing of the sum loses nothing. With
	// offset 260 and gain 4, a sum of 300 gives 40 * 4 = 160.
	int32_t offset, gain;
	inline uint8_t operator()(uint32_t s) const
	{
		/* Computed in 16-bit unsigned arithmetic. */
		const uint16_t S = (uint16_t)s, off = (uint16_t)offset;
		if (S <= off)
			return 0;
		const uint16_t p = (uint16_t)((uint16_t)(S - off) * (uint16_t)gain);
		return p > 255 ? 255 : (uint8_t)p;
	}
};

struct out16_int {
	int32_t offset, gain;
	inline uint16_t operator()(uint32_t s) const
	{
		// Signed 64-bit arithmetic admits a negative offset, which raises the result, and a
		// negative gain, which ends at 0. A nine-pixel sum less any 32-bit offset stays below 2^32
		// in size, so its product with the gain cannot overflow.
		const int64_t S = s;
		if (S <= offset)
			return 0;
		const int64_t p = (S - offset) * (int64_t)gain;
		if (p > 65535)
			return 65535;
		return p < 0 ? 0 : (uint16_t)p;
	}
};

/* The same rule for a non-negative offset and gain in 32-bit unsigned
 * arithmetic without branches: a difference above 65535 or a gain above
 * 65536 saturates anyway, so both are clamped before the product. */
struct out16_fast {
	// The caller must pass gain already limited to 65536; only the difference is clamped here.
	uint32_t offset, gain;
	inline uint16_t operator()(uint32_t s) const
	{
		uint32_t d = s > offset ? s - offset : 0;
		d = d < 65535u ? d : 65535u;
		// The largest product, 65535 * 65536 = 4294901760, still fits 32 bits.
		const uint32_t p = d * gain;
		return (uint16_t)(p < 65535u ? p : 65535u);
	}
};

template <typename O, int Max>
struct out_weighted {
	int32_t offset, gain;
	inline O operator()(double s) const
	{
		// Written as a negated comparison so that a NaN sum also gives 0.
		if (!(s > offset))
			return 0;
		// The range tests come before the cast because converting an out-of-range double to an
		// integer is undefined. Fractions are cut off, not rounded: 99.9 becomes 99.
		const double p = (s - offset) * gain;
		if (p > Max)
			return (O)Max;
		return p < 0 ? 0 : (O)(int64_t)p;
	}
};

/* Pixel readers: value at (column, row) relative to the region's origin. */
struct read8 {
	const uint8_t *base;
	// Kept pointer-sized and signed so that row or column -1, read when an edge flag is set, gives
	// a proper negative byte offset.
	intptr_t pitch;
	inline uint32_t operator()(int32_t c, int32_t r) const { return base[r * pitch + c]; }
};

struct read16 {
	const uint8_t *base;
	intptr_t pitch;
	inline uint32_t operator()(int32_t c, int32_t r) const
	{
		// memcpy lets the source rows start at odd addresses.
		uint16_t v;
		memcpy(&v, base + r * pitch + 2 * (intptr_t)c, 2);
		return v;
	}
};

struct read12 {
	const uint8_t *base; /* the part's source, row y and column x applied below */
	intptr_t pitch;
	// x cannot be folded into base as in the other readers, because the parity of the absolute
	// column selects the table.
	int32_t x, y;
	const uint16_t *first, *second;
	inline uint32_t operator()(int32_t c, int32_t r) const
	{
		// Column 5 lies in group 2, which starts at byte 6; being odd, it loads bytes 7 and 8 and
		// uses second. Column 4 loads bytes 6 and 7 and uses first. Neither load leaves the
		// three-byte group. The column must not be negative, as the division and the parity test
		// would then pick the wrong bytes.
		const int32_t X = x + c;
		const uint8_t *p = base + (intptr_t)(y + r) * pitch + (intptr_t)(X / 2) * 3 + (X & 1);
		uint16_t w;
		memcpy(&w, p, 2);
		return (X & 1) ? second[w] : first[w];
	}
};

struct sum_plain {
	inline uint32_t operator()(const uint32_t n[9]) const
	{
		// Even nine samples of 65535 sum to 589815, far inside 32 bits.
		return n[0] + n[1] + n[2] + n[3] + n[4] + n[5] + n[6] + n[7] + n[8];
	}
};

struct sum_weighted {
	// Nine weights, owned by the caller, row by row from the top left; w[4] belongs to the centre
	// pixel.
	const double *w;
	inline double operator()(const uint32_t n[9]) const
	{
		double s = 0;
		for (int k = 0; k < 9; k++)
			s += w[k] * n[k];
		return s;
	}
};

// Works for any reader, sum and rule. Output is stored through Out pointers, so dst and
// dstrowbytes must suit that type's alignment.
template <typename Out, typename Reader, typename Sum, typename Rule>
void filter(void *dst, int32_t dstrowbytes, int32_t width, int32_t height, int32_t edges,
	    const Reader &rd, const Sum &sum, const Rule &rule)
{
	if (width <= 0 || height <= 0)
		return;
	const bool top = edges & HIGHCONTRAST_EDGE_TOP;
	const bool right = edges & HIGHCONTRAST_EDGE_RIGHT;
	const bool bottom = edges & HIGHCONTRAST_EDGE_BOTTOM;
	const bool left = edges & HIGHCONTRAST_EDGE_LEFT;
	uint8_t *d = static_cast<uint8_t *>(dst);
	for (int32_t r = 0; r < height; r++) {
		// Only the first and last rows can clamp. With all flags clear, the top left output counts
		// its own pixel four times, the right and lower neighbours twice each and the diagonal one
		// once.
		const int32_t ra = (r == 0 && !top) ? 0 : r - 1;
		const int32_t rb = (r == height - 1 && !bottom) ? height - 1 : r + 1;
		Out *o = reinterpret_cast<Out *>(d + (intptr_t)r * dstrowbytes);
		uint32_t n[9];
		auto at = [&](int32_t c, int32_t cl, int32_t cr) {
			n[0] = rd(cl, ra), n[1] = rd(c, ra), n[2] = rd(cr, ra);
			n[3] = rd(cl, r), n[4] = rd(c, r), n[5] = rd(cr, r);
			n[6] = rd(cl, rb), n[7] = rd(c, rb), n[8] = rd(cr, rb);
			o[c] = rule(sum(n));
		};
		const int32_t c0l = left ? -1 : 0;
		const int32_t lastr = right ? width : width - 1;
		// A single column is first and last at once, so both of its neighbours need the edge
		// treatment in one call.
		if (width == 1) {
			at(0, c0l, lastr);
			continue;
		}
		at(0, c0l, 1);
		for (int32_t c = 1; c < width - 1; c++)
			at(c, c - 1, c + 1);
		at(width - 1, width - 2, lastr);
	}
}

/* The unweighted sum over a row of T pixels: the interior columns read
 * three rows through plain pointers (a loop the compiler can vectorise),
 * the two edge columns go through the clamped reader. */
template <typename T, typename Reader, typename Rule>
__attribute__((always_inline)) inline
void filter_plain(void *dst, int32_t dstrowbytes, int32_t width, int32_t height, int32_t edges,
		  const Reader &rd, const Rule &rule)
{
	// A width of 1 would make the edge calls below read columns 1 and -1 regardless of the flags,
	// so narrow regions go to filter, which also returns at once for empty ones.
	if (width < 3 || height <= 0) {
		filter<T>(dst, dstrowbytes, width, height, edges, rd, sum_plain(), rule);
		return;
	}
	const bool top = edges & HIGHCONTRAST_EDGE_TOP;
	const bool right = edges & HIGHCONTRAST_EDGE_RIGHT;
	const bool bottom = edges & HIGHCONTRAST_EDGE_BOTTOM;
	const bool left = edges & HIGHCONTRAST_EDGE_LEFT;
	uint8_t *d = static_cast<uint8_t *>(dst);
	for (int32_t r = 0; r < height; r++) {
		const int32_t ra = (r == 0 && !top) ? 0 : r - 1;
		const int32_t rb = (r == height - 1 && !bottom) ? height - 1 : r + 1;
		const uint8_t *A = rd.base + ra * rd.pitch;
		const uint8_t *M = rd.base + r * rd.pitch;
		const uint8_t *B = rd.base + rb * rd.pitch;
		T *o = reinterpret_cast<T *>(d + (intptr_t)r * dstrowbytes);
		auto px = [](const uint8_t *row, int32_t c) -> uint32_t {
			T v;
			memcpy(&v, row + (intptr_t)c * sizeof(T), sizeof(T));
			return v;
		};
		/* Column sums of the three rows first, then three neighbouring
		 * column sums per pixel: six loads a pixel instead of nine. */
		constexpr int32_t CHUNK = 1024;
		// Entry k is the sum of column c0 - 1 + k; the two extra entries are the neighbours left
		// and right of the chunk. The fixed size bounds the stack use whatever the width.
		uint32_t col[CHUNK + 2];
		// For width 2000 the first pass writes pixels 1..1024 from columns 0..1025, the second
		// pixels 1025..1998 from columns 1024..1999. Interior pixels thus stay within the region's
		// columns, and the flags matter only to the two edge calls.
		for (int32_t c0 = 1; c0 < width - 1; c0 += CHUNK) {
			const int32_t n = width - 1 - c0 < CHUNK ? width - 1 - c0 : CHUNK;
			for (int32_t k = 0; k < n + 2; k++) {
				const int32_t c = c0 - 1 + k;
				col[k] = px(A, c) + px(M, c) + px(B, c);
			}
			for (int32_t k = 0; k < n; k++)
				o[c0 + k] = rule(col[k] + col[k + 1] + col[k + 2]);
		}
		uint32_t n[9];
		auto at = [&](int32_t c, int32_t cl, int32_t cr) {
			n[0] = rd(cl, ra), n[1] = rd(c, ra), n[2] = rd(cr, ra);
			n[3] = rd(cl, r), n[4] = rd(c, r), n[5] = rd(cr, r);
			n[6] = rd(cl, rb), n[7] = rd(c, rb), n[8] = rd(cr, rb);
			o[c] = rule(sum_plain()(n));
		};
		at(0, left ? -1 : 0, 1);
		at(width - 1, width - 2, right ? width : width - 1);
	}
}

// Compiles the inlined body with the baseline instruction set, as the counterpart of the AVX2
// wrapper.
template <typename T, typename Reader, typename Rule>
void filter_plain_base(void *dst, int32_t dstrowbytes, int32_t width, int32_t height, int32_t edges,
		       const Reader &rd, const Rule &rule)
{
	filter_plain<T>(dst, dstrowbytes, width, height, edges, rd, rule);
}

#ifdef WIDEKERNEL_X86
/* AVX2 has the 32-bit unsigned minimum and product the sums and the output
 * rule need; the baseline emulates them. */
template <typename T, typename Reader, typename Rule>
__attribute__((target("avx2"))) void filter_plain_avx2(void *dst, int32_t dstrowbytes, int32_t width,
							int32_t height, int32_t edges, const Reader &rd,
							const Rule &rule)
{
	filter_plain<T>(dst, dstrowbytes, width, height, edges, rd, rule);
}
#endif

// Both roads run the same integer code, so the choice affects speed and not the output.
template <typename T, typename Reader, typename Rule>
void filter_plain_any(void *dst, int32_t dstrowbytes, int32_t width, int32_t height, int32_t edges,
		      const Reader &rd, const Rule &rule)
{
#ifdef WIDEKERNEL_X86
	if (widekernel_avx2()) {
		filter_plain_avx2<T>(dst, dstrowbytes, width, height, edges, rd, rule);
		return;
	}
#endif
	filter_plain_base<T>(dst, dstrowbytes, width, height, edges, rd, rule);
}

} // namespace

void _copy_frame_highcontrast_drift3_BW8(void *dst, int32_t dstrowbytes, const void *src,
					 int32_t srcrowbytes, int32_t width, int32_t height,
					 int32_t x, int32_t y, int32_t offset, int32_t gain,
					 int32_t edges)
{
	// Moving base to pixel (x, y) lets the filters count from 0; set edge flags require readable
	// pixels around the region.
	read8 rd{ static_cast<const uint8_t *>(src) + (intptr_t)y * srcrowbytes + x, srcrowbytes };
	filter_plain_any<uint8_t>(dst, dstrowbytes, width, height, edges, rd, out8_int{ offset, gain });
}

void _copy_frame_highcontrast_drift3w_BW8(void *dst, int32_t dstrowbytes, const void *src,
					  int32_t srcrowbytes, int32_t width, int32_t height,
					  int32_t x, int32_t y, const double *weights, int32_t offset,
					  int32_t gain, int32_t edges)
{
	read8 rd{ static_cast<const uint8_t *>(src) + (intptr_t)y * srcrowbytes + x, srcrowbytes };
	filter<uint8_t>(dst, dstrowbytes, width, height, edges, rd, sum_weighted{ weights },
			out_weighted<uint8_t, 255>{ offset, gain });
}

void _copy_frame_highcontrast_drift3_BW16(void *dst, int32_t dstrowbytes, const void *src,
					  int32_t srcrowbytes, int32_t width, int32_t height,
					  int32_t x, int32_t y, int32_t offset, int32_t gain,
					  int32_t edges)
{
	read16 rd{ static_cast<const uint8_t *>(src) + (intptr_t)y * srcrowbytes + 2 * (intptr_t)x,
		   srcrowbytes };
	// out16_fast is unsigned, so a negative offset or gain needs out16_int. Limiting gain to 65536
	// changes no result: any difference of at least 1 already saturates there.
	if (offset >= 0 && gain >= 0)
		filter_plain_any<uint16_t>(dst, dstrowbytes, width, height, edges, rd,
					   out16_fast{ (uint32_t)offset, (uint32_t)(gain < 65536 ? gain : 65536) });
	else
		filter_plain_any<uint16_t>(dst, dstrowbytes, width, height, edges, rd,
					   out16_int{ offset, gain });
}

void _copy_frame_highcontrast_drift3w_BW16(void *dst, int32_t dstrowbytes, const void *src,
					   int32_t srcrowbytes, int32_t width, int32_t height,
					   int32_t x, int32_t y, const double *weights,
					   int32_t offset, int32_t gain, int32_t edges)
{
	read16 rd{ static_cast<const uint8_t *>(src) + (intptr_t)y * srcrowbytes + 2 * (intptr_t)x,
		   srcrowbytes };
	filter<uint16_t>(dst, dstrowbytes, width, height, edges, rd, sum_weighted{ weights },
			 out_weighted<uint16_t, 65535>{ offset, gain });
}

void _copy_frame_highcontrast_drift3_BW12packed(void *dst, int32_t dstrowbytes, const void *src,
						int32_t srcrowbytes, int32_t width, int32_t height,
						int32_t x, int32_t y, const uint16_t *first,
						const uint16_t *second, int32_t offset, int32_t gain)
{
	// first and second must be built for the source's packing layout, since the reader indexes
	// them with raw words.
	read12 rd{ static_cast<const uint8_t *>(src), srcrowbytes, x, y, first, second };
	// Edges is 0, so all four borders repeat their pixels and nothing outside the region is read.
	filter<uint16_t>(dst, dstrowbytes, width, height, 0, rd, sum_plain(),
			 out16_int{ offset, gain });
}

void _copy_frame_highcontrast_drift3w_BW12packed(void *dst, int32_t dstrowbytes, const void *src,
						 int32_t srcrowbytes, int32_t width,
						 int32_t height, int32_t x, int32_t y,
						 const uint16_t *first, const uint16_t *second,
						 const double *weights, int32_t offset,
						 int32_t gain)
{
	read12 rd{ static_cast<const uint8_t *>(src), srcrowbytes, x, y, first, second };
	// The weights apply to the table outputs, not to the raw 12-bit samples.
	filter<uint16_t>(dst, dstrowbytes, width, height, 0, rd, sum_weighted{ weights },
			 out_weighted<uint16_t, 65535>{ offset, gain });
}
