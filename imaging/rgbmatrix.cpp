#include "rgbmatrix.h"

#include "copybands.h"
#include "widekernel.h"

#ifdef WIDEKERNEL_X86
#include <immintrin.h>
#endif

/*
 * Bilinear demosaic. Each row is converted from three source rows (above,
 * itself, below) in one pass with no intermediate buffer. The interior
 * pixels run through a loop whose colour sites are compile-time constants,
 * the first and last pixel of a row are peeled off so the loop carries no
 * edge tests. Large frames are split into bands of rows over the copy
 * workers (copybands).
 */

namespace {

enum { R = 0, G = 1, B = 2 };

template <typename T, bool Lut>
struct sampler {
	const uint16_t *lut[3];

	inline uint32_t operator()(const T *row, int32_t j, int colour) const
	{
		if (Lut)
			return lut[colour][row[j]];
		return row[j];
	}
};

/* Writes one pixel of the colours v[R], v[G], v[B] in the chosen order. */
template <typename T, bool Rgb>
inline void put(T *__restrict out, int32_t j, const uint32_t v[3])
{
	T *p = out + 3 * j;
	if (Rgb) {
		p[0] = (T)v[R];
		p[1] = (T)v[G];
		p[2] = (T)v[B];
	} else {
		p[0] = (T)v[B];
		p[1] = (T)v[G];
		p[2] = (T)v[R];
	}
}

/*
 * One pixel at column j whose own colour is k; hc is the non-green colour
 * of this row, vc the non-green colour of the rows above and below. HasL and
 * HasR say whether the left and right neighbours exist.
 */
template <typename T, bool Lut, bool Rgb, bool HasL, bool HasR>
inline void pixel(T *__restrict out, const T *__restrict A, const T *__restrict C,
		  const T *__restrict Bw, int32_t j, int k, int hc, int vc, const sampler<T, Lut> &s)
{
	uint32_t v[3];
	v[k] = s(C, j, k);
	if (k == G) {
		/* Beside: the row's own other colour; above and below: the other. */
		if (HasL && HasR)
			v[hc] = (s(C, j - 1, hc) + s(C, j + 1, hc)) >> 1;
		else if (HasL)
			v[hc] = s(C, j - 1, hc);
		else if (HasR)
			v[hc] = s(C, j + 1, hc);
		else
			v[hc] = 0;
		v[vc] = (s(A, j, vc) + s(Bw, j, vc)) >> 1;
	} else {
		const int opp = k == R ? B : R;
		const uint32_t ab = s(A, j, G) + s(Bw, j, G);
		if (HasL && HasR) {
			v[G] = (s(C, j - 1, G) + s(C, j + 1, G) + ab) >> 2;
			v[opp] = (s(A, j - 1, opp) + s(A, j + 1, opp) + s(Bw, j - 1, opp) +
				  s(Bw, j + 1, opp)) >> 2;
		} else if (HasR) {
			v[G] = (s(C, j + 1, G) + ab) / 3;
			v[opp] = (s(A, j + 1, opp) + s(Bw, j + 1, opp)) >> 1;
		} else if (HasL) {
			v[G] = (s(C, j - 1, G) + ab) / 3;
			v[opp] = (s(A, j - 1, opp) + s(Bw, j - 1, opp)) >> 1;
		} else {
			v[G] = ab >> 1;
			v[opp] = 0;
		}
	}
	put<T, Rgb>(out, j, v);
}

#ifdef WIDEKERNEL_X86
/* Byte shuffles that interleave three planes of 16 bytes into 48 bytes of
 * three-sample pixels with samples of sb bytes: output vector o is the OR of
 * plane c shuffled by mask[o][c]. */
struct interleave3 {
	uint8_t mask[3][3][16];
	constexpr explicit interleave3(int sb)
		: mask{}
	{
		for (int o = 0; o < 3; o++)
			for (int c = 0; c < 3; c++)
				for (int b = 0; b < 16; b++) {
					const int k = 16 * o + b, sample = k / sb;
					mask[o][c][b] = sample % 3 == c ? (uint8_t)(sample / 3 * sb + k % sb) : 0x80;
				}
	}
};

constexpr interleave3 interleave_bytes(1), interleave_words(2);

/* Widened samples of one block: 16 8-bit samples in 16-bit lanes or 8
 * 16-bit samples in 32-bit lanes; sites() takes the lanes of xlanes from b. */
#define WIDE_INLINE __attribute__((target("avx2"), always_inline)) static inline
template <typename T, int xlanes>
struct lanes;

template <int xlanes>
struct lanes<uint8_t, xlanes> {
	WIDE_INLINE __m256i load(const uint8_t *p)
	{
		return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
	}
	WIDE_INLINE __m256i add(__m256i a, __m256i b) { return _mm256_add_epi16(a, b); }
	WIDE_INLINE __m256i shift(__m256i a, int n) { return _mm256_srli_epi16(a, n); }
	WIDE_INLINE __m256i sites(__m256i a, __m256i b) { return _mm256_blend_epi16(a, b, xlanes); }
	WIDE_INLINE __m128i narrow(__m256i a)
	{
		return _mm_packus_epi16(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
	}
};

template <int xlanes>
struct lanes<uint16_t, xlanes> {
	WIDE_INLINE __m256i load(const uint16_t *p)
	{
		return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
	}
	WIDE_INLINE __m256i add(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
	WIDE_INLINE __m256i shift(__m256i a, int n) { return _mm256_srli_epi32(a, n); }
	WIDE_INLINE __m256i sites(__m256i a, __m256i b) { return _mm256_blend_epi32(a, b, xlanes); }
	WIDE_INLINE __m128i narrow(__m256i a)
	{
		return _mm_packus_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
	}
};
#undef WIDE_INLINE

/*
 * The interior of a row without tables, a block of pixels at a time (16
 * 8-bit or 8 16-bit samples widened to 16 or 32 bits), from column 1 while
 * the block's right neighbours lie in the row; returns the first column
 * left to the scalar loop. Every column gets the four averages the scalar
 * form may take (beside, above-below, cross, diagonal) and keeps the ones
 * of its site; the three planes are then interleaved into pixels.
 */
template <typename T, bool Rgb, int c0, int c1>
__attribute__((target("avx2"))) int32_t interior_avx2(T *__restrict out, const T *__restrict A,
						     const T *__restrict C, const T *__restrict Bw,
						     int32_t width)
{
	constexpr bool bytes = sizeof(T) == 1;
	constexpr int hc = c0 == G ? c1 : c0;
	constexpr int step = 16 / (int)sizeof(T);
	/* Blocks start at odd columns: lane i is column parity (i + 1) & 1;
	 * the lanes of the non-green sites take their own sample. */
	constexpr int xlanes = c0 == G ? 0x55 : 0xAA;
	typedef lanes<T, xlanes> L;
	const interleave3 &il = bytes ? interleave_bytes : interleave_words;
	__m128i m[3][3];
	for (int o = 0; o < 3; o++)
		for (int c = 0; c < 3; c++)
			m[o][c] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(il.mask[o][c]));
	uint8_t *o8 = reinterpret_cast<uint8_t *>(out);
	int32_t j = 1;
	for (; j + step + 1 <= width; j += step) {
		const __m256i cl = L::load(C + j - 1), cc = L::load(C + j), cr = L::load(C + j + 1);
		const __m256i al = L::load(A + j - 1), ac = L::load(A + j), ar = L::load(A + j + 1);
		const __m256i bl = L::load(Bw + j - 1), bc = L::load(Bw + j), br = L::load(Bw + j + 1);
		const __m256i beside = L::add(cl, cr), updown = L::add(ac, bc);
		const __m256i h2 = L::shift(beside, 1), v2 = L::shift(updown, 1);
		const __m256i g4 = L::shift(L::add(beside, updown), 2);
		const __m256i d4 = L::shift(L::add(L::add(al, ar), L::add(bl, br)), 2);
		const __m128i own = L::narrow(L::sites(h2, cc)); // the row's non-green colour
		const __m128i green = L::narrow(L::sites(cc, g4));
		const __m128i other = L::narrow(L::sites(v2, d4));
		const __m128i red = hc == R ? own : other, blue = hc == R ? other : own;
		const __m128i first = Rgb ? red : blue, last = Rgb ? blue : red;
		for (int k = 0; k < 3; k++) {
			const __m128i v = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(first, m[k][0]),
								    _mm_shuffle_epi8(green, m[k][1])),
						       _mm_shuffle_epi8(last, m[k][2]));
			_mm_storeu_si128(reinterpret_cast<__m128i *>(o8 + 3 * sizeof(T) * (size_t)j + 16 * k), v);
		}
	}
	return j;
}

#define AVX2_INLINE __attribute__((target("avx2"), always_inline)) static inline

/* One colour site's three colours in 32-bit lanes from its own sample, the
 * sums beside it (left + right), above and below, and diagonal. */
template <int k, int hc, int vc>
AVX2_INLINE void site_colours(__m256i v[3], __m256i self, __m256i beside, __m256i updown, __m256i diag)
{
	if (k == G) {
		v[G] = self;
		v[hc] = _mm256_srli_epi32(beside, 1);
		v[vc] = _mm256_srli_epi32(updown, 1);
	} else {
		v[hc] = self;
		v[G] = _mm256_srli_epi32(_mm256_add_epi32(beside, updown), 2);
		v[vc] = _mm256_srli_epi32(diag, 2);
	}
}

/* A row's 16 samples from column j as the low (first-of-pair columns) and
 * high (second-of-pair) words of eight 32-bit lanes, with the neighbours
 * one column left of the first and right of the second. */
struct pairs16 {
	__m256i first, second, left, right;
};

AVX2_INLINE pairs16 split_pairs(const uint16_t *row, int32_t j)
{
	const __m256i low = _mm256_set1_epi32(0xFFFF);
	const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + j));
	const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + j - 1));
	const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + j + 1));
	return { _mm256_and_si256(c, low), _mm256_srli_epi32(c, 16), _mm256_and_si256(l, low),
		 _mm256_srli_epi32(r, 16) };
}

/* 16-bit planes of 16 pixels (128-bit lane 0 the first eight) interleaved
 * into 96 bytes of three-sample pixels. */
struct interleave16 {
	__m256i mask[3][3];
};

AVX2_INLINE interleave16 interleave16_masks()
{
	/* Output vector o takes its low half from the 48-byte group of lane
	 * part[o][0] of its plane copies, its high half likewise. */
	constexpr int part[3][2] = { { 0, 1 }, { 2, 0 }, { 1, 2 } };
	interleave16 m;
	for (int o = 0; o < 3; o++)
		for (int c = 0; c < 3; c++)
			m.mask[o][c] = _mm256_inserti128_si256(
				_mm256_castsi128_si256(_mm_loadu_si128(
					reinterpret_cast<const __m128i *>(interleave_words.mask[part[o][0]][c]))),
				_mm_loadu_si128(reinterpret_cast<const __m128i *>(interleave_words.mask[part[o][1]][c])),
				1);
	return m;
}

/*
 * The interior of a 16-bit row without tables, 16 pixels a step from column
 * j while the step's right neighbours lie in the row; returns the first
 * column left to the scalar loop. Columns j, j + 2, ... carry colour kf and
 * the others ks: split into the two halves of 32-bit lanes, each half is one
 * colour site and computes only its own averages, with no lane selection
 * and no widening shuffles.
 */
template <bool Rgb, int kf, int ks, int hc, int vc>
__attribute__((target("avx2"))) int32_t interior16_avx2(uint16_t *__restrict out, const uint16_t *__restrict A,
						       const uint16_t *__restrict C, const uint16_t *__restrict Bw,
						       int32_t j, int32_t width)
{
	const interleave16 m = interleave16_masks();
	uint8_t *o8 = reinterpret_cast<uint8_t *>(out);
	for (; j + 17 <= width; j += 16) {
		const pairs16 a = split_pairs(A, j), c = split_pairs(C, j), b = split_pairs(Bw, j);
		__m256i f[3], s[3];
		site_colours<kf, hc, vc>(f, c.first, _mm256_add_epi32(c.left, c.second),
					 _mm256_add_epi32(a.first, b.first),
					 _mm256_add_epi32(_mm256_add_epi32(a.left, a.second),
							  _mm256_add_epi32(b.left, b.second)));
		site_colours<ks, hc, vc>(s, c.second, _mm256_add_epi32(c.first, c.right),
					 _mm256_add_epi32(a.second, b.second),
					 _mm256_add_epi32(_mm256_add_epi32(a.first, a.right),
							  _mm256_add_epi32(b.first, b.right)));
		__m256i plane[3], lo[3], hi[3];
		for (int k = 0; k < 3; k++) {
			const int colour = k == 1 ? G : ((k == 0) == Rgb ? R : B);
			plane[k] = _mm256_or_si256(f[colour], _mm256_slli_epi32(s[colour], 16));
			lo[k] = _mm256_permute2x128_si256(plane[k], plane[k], 0x00);
			hi[k] = _mm256_permute2x128_si256(plane[k], plane[k], 0x11);
		}
		const __m256i *src[3] = { lo, plane, hi };
		uint8_t *p = o8 + 6 * (size_t)j;
		for (int o = 0; o < 3; o++) {
			const __m256i v =
				_mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(src[o][0], m.mask[o][0]),
								_mm256_shuffle_epi8(src[o][1], m.mask[o][1])),
						_mm256_shuffle_epi8(src[o][2], m.mask[o][2]));
			_mm256_storeu_si256(reinterpret_cast<__m256i *>(p + 32 * o), v);
		}
	}
	return j;
}
#undef AVX2_INLINE
#endif

/* Converts one row whose even columns carry colour c0 and odd columns c1;
 * Wide rows (the AVX2 build) run their interior without tables in
 * vectors. */
template <typename T, bool Lut, bool Rgb, int c0, int c1, bool Wide = false>
__attribute__((always_inline)) inline
void row_kernel(T *__restrict out, const T *__restrict A, const T *__restrict C,
		const T *__restrict Bw, int32_t width, const sampler<T, Lut> &s)
{
	constexpr int hc = c0 == G ? c1 : c0;
	constexpr int vc = hc == R ? B : R;
	if (width <= 0)
		return;
	if (width == 1) {
		pixel<T, Lut, Rgb, false, false>(out, A, C, Bw, 0, c0, hc, vc, s);
		return;
	}
	pixel<T, Lut, Rgb, false, true>(out, A, C, Bw, 0, c0, hc, vc, s);
	int32_t j = 1;
#ifdef WIDEKERNEL_X86
	if constexpr (Wide && !Lut && sizeof(T) == 2) {
		/* Blocks of 16 from column 1 while a block fits; the row's last
		 * block is then taken again where it ends at the last but one
		 * column (rewriting a few pixels with the same values) instead of
		 * leaving the rest to the scalar form. */
		if (width >= 18) {
			j = interior16_avx2<Rgb, c1, c0, hc, vc>(out, A, C, Bw, 1, width);
			if (j < width - 1) {
				const int32_t last = width - 17;
				if (last & 1)
					interior16_avx2<Rgb, c1, c0, hc, vc>(out, A, C, Bw, last, width);
				else
					interior16_avx2<Rgb, c0, c1, hc, vc>(out, A, C, Bw, last, width);
				j = width - 1;
			}
		}
	} else if constexpr (Wide && !Lut) {
		j = interior_avx2<T, Rgb, c0, c1>(out, A, C, Bw, width);
	}
#endif
	/* Interior pairs: odd column then even column. */
	for (; j + 2 < width; j += 2) {
		pixel<T, Lut, Rgb, true, true>(out, A, C, Bw, j, c1, hc, vc, s);
		pixel<T, Lut, Rgb, true, true>(out, A, C, Bw, j + 1, c0, hc, vc, s);
	}
	for (; j < width - 1; j++)
		pixel<T, Lut, Rgb, true, true>(out, A, C, Bw, j, (j & 1) ? c1 : c0, hc, vc, s);
	pixel<T, Lut, Rgb, true, false>(out, A, C, Bw, width - 1, ((width - 1) & 1) ? c1 : c0, hc,
					vc, s);
}

template <typename T, bool Lut, bool Rgb, int c0, int c1, bool Wide>
inline void row_any(T *out, const T *A, const T *C, const T *Bw, int32_t width,
		    const sampler<T, Lut> &s)
{
	row_kernel<T, Lut, Rgb, c0, c1, Wide>(out, A, C, Bw, width, s);
}

/* One frame's conversion: the frame, its tables and the row loop chosen
 * for it (build and tables are decided once per frame, not per band). */
struct mosaicjob;
typedef void (*mosaicrows)(const mosaicjob &job, int32_t r0, int32_t r1);

struct mosaicjob {
	uint8_t *dst;
	int32_t dstrowbytes;
	const uint8_t *src;
	int32_t srcrowbytes;
	int32_t width;
	int32_t height;
	const uint16_t *lr, *lg, *lb;
	mosaicrows rows;
};

/*
 * Frame schedule: row 0 takes row 1 as both neighbours, the last row takes
 * the row before it as both, every other row its true neighbours. For an
 * even height this is the pairwise schedule of even and odd row kernels; an
 * odd height or a single row never reaches outside the frame. Rows r0..r1-1
 * of the frame are converted, so bands of one frame can run side by side.
 */
template <typename T, bool Lut, bool Rgb, int e0, int e1, int o0, int o1, bool Wide>
__attribute__((always_inline)) inline
void convert(const mosaicjob &j, int32_t r0, int32_t r1)
{
	sampler<T, Lut> s{ { j.lr, j.lg, j.lb } };
	auto srow = [&](int32_t r) { return reinterpret_cast<const T *>(j.src + (intptr_t)r * j.srcrowbytes); };
	auto drow = [&](int32_t r) { return reinterpret_cast<T *>(j.dst + (intptr_t)r * j.dstrowbytes); };
	const int32_t height = j.height;
	for (int32_t r = r0; r < r1; r++) {
		const T *C = srow(r);
		const T *A, *Bw;
		if (height == 1) {
			A = Bw = C;
		} else if (r == 0) {
			A = Bw = srow(1);
		} else if (r == height - 1) {
			A = Bw = srow(r - 1);
		} else {
			A = srow(r - 1);
			Bw = srow(r + 1);
		}
		if (r & 1)
			row_any<T, Lut, Rgb, o0, o1, Wide>(drow(r), A, C, Bw, j.width, s);
		else
			row_any<T, Lut, Rgb, e0, e1, Wide>(drow(r), A, C, Bw, j.width, s);
	}
}

template <typename T, bool Lut, bool Rgb, int e0, int e1, int o0, int o1>
void convert_base(const mosaicjob &j, int32_t r0, int32_t r1)
{
	convert<T, Lut, Rgb, e0, e1, o0, o1, false>(j, r0, r1);
}

#ifdef WIDEKERNEL_X86
/* The AVX2 build: rows without tables run their interior in vectors
 * (interior_avx2, interior16_avx2); rows with tables are left to the
 * compiler. The stores are ordinary ones: streaming stores measured slower
 * for these rows, even for frames far larger than the cache. */
template <typename T, bool Lut, bool Rgb, int e0, int e1, int o0, int o1>
__attribute__((target("avx2"))) void convert_avx2(const mosaicjob &j, int32_t r0, int32_t r1)
{
	convert<T, Lut, Rgb, e0, e1, o0, o1, true>(j, r0, r1);
}
#endif

template <typename T, bool Lut, bool Rgb, int e0, int e1, int o0, int o1>
mosaicrows choose_rows()
{
#ifdef WIDEKERNEL_X86
	if (widekernel_avx2())
		return convert_avx2<T, Lut, Rgb, e0, e1, o0, o1>;
#endif
	return convert_base<T, Lut, Rgb, e0, e1, o0, o1>;
}

/* A band of a frame's rows on a worker, a few rows at a time so that an
 * abort stops it soon. */
void mosaic_band(const void *job, int32_t row0, int32_t rows, const std::atomic<int> *abort)
{
	const mosaicjob &j = *static_cast<const mosaicjob *>(job);
	constexpr int32_t STEP = 16;
	for (int32_t r = row0; r < row0 + rows; r += STEP) {
		if (abort && abort->load(std::memory_order_relaxed))
			return;
		j.rows(j, r, r + STEP < row0 + rows ? r + STEP : row0 + rows);
	}
}

/* A conversion's time against memcpy of its output: about twice for the
 * 8-bit vector rows, about once for the 16-bit ones, more on the baseline;
 * the larger figure decides from which size a frame is split. */
constexpr int64_t MOSAIC_COST = 2;

int64_t mosaic_work(int32_t width, int32_t height, int32_t samplebytes)
{
	return (int64_t)width * height * 3 * samplebytes * MOSAIC_COST;
}

int run_job(const mosaicjob &j, int32_t samplebytes, copybands *bands)
{
	if (bands && bands->worth_splitting(mosaic_work(j.width, j.height, samplebytes)))
		return bands->run(mosaic_band, &j, j.height, 2);
	j.rows(j, 0, j.height);
	return 1;
}

template <typename T, bool Rgb, int e0, int e1, int o0, int o1>
int convert_plain(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes, int32_t width,
		  int32_t height, copybands *bands)
{
	if (width <= 0 || height <= 0 || !dst || !src)
		return 1;
	const mosaicjob j = { dst,     dstrowbytes, src,     srcrowbytes,
			      width,   height,	    nullptr, nullptr,
			      nullptr, choose_rows<T, false, Rgb, e0, e1, o0, o1>() };
	return run_job(j, (int32_t)sizeof(T), bands);
}

/* True when the table gives every value a T sample can take back
 * unchanged: the frame is then converted without lookups. */
template <typename T>
bool lut_is_identity(const uint16_t *lut)
{
	/* Blocks without an early exit inside, so that the compiler compares
	 * a vector of entries at a time. */
	constexpr uint32_t n = (uint32_t)1 << (8 * sizeof(T)), block = 256;
	for (uint32_t b = 0; b < n; b += block) {
		uint32_t differ = 0;
		for (uint32_t i = 0; i < block; i++)
			differ |= (uint32_t)lut[b + i] ^ (b + i);
		if (differ)
			return false;
	}
	return true;
}

template <typename T, bool Rgb, int e0, int e1, int o0, int o1>
int convert_lut(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes, int32_t width,
		int32_t height, const uint16_t *lr, const uint16_t *lg, const uint16_t *lb, copybands *bands)
{
	if (width <= 0 || height <= 0 || !dst || !src || !lr || !lg || !lb)
		return 1;
	/* Checking the tables reads up to three of them whole: only worth it
	 * for frames larger than a table. */
	const bool large = (int64_t)width * height >= ((int64_t)1 << (8 * sizeof(T)));
	if (large && lut_is_identity<T>(lr) && lut_is_identity<T>(lg) && lut_is_identity<T>(lb))
		return convert_plain<T, Rgb, e0, e1, o0, o1>(dst, dstrowbytes, src, srcrowbytes, width, height,
							     bands);
	const mosaicjob j = { dst, dstrowbytes, src, srcrowbytes, width, height,
			      lr,  lg,	       lb,  choose_rows<T, true, Rgb, e0, e1, o0, o1>() };
	return run_job(j, (int32_t)sizeof(T), bands);
}

} // namespace

bool mosaic_worth_splitting(int32_t width, int32_t height, int32_t samplebytes)
{
	return mosaic_work(width, height, samplebytes) >= copybands::SPLIT_BYTES;
}

#define ZELO_MOSAIC_DEFINE(mosaic, bits, out, T, rgb, e0, e1, o0, o1)                         \
	int mosaic##bits##_to_##out(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src,        \
				     int32_t srcrowbytes, int32_t width, int32_t height,           \
				     const uint16_t *lutR, const uint16_t *lutG, const uint16_t *lutB, \
				     copybands *bands)                                             \
	{                                                                                        \
		return convert_lut<T, rgb, e0, e1, o0, o1>(dst, dstrowbytes, src, srcrowbytes, width, \
							   height, lutR, lutG, lutB, bands);      \
	}                                                                                        \
	void mosaic##bits##_to_##out(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src,       \
				      int32_t srcrowbytes, int32_t width, int32_t height,          \
				      const uint16_t *lutR, const uint16_t *lutG,                  \
				      const uint16_t *lutB)                                        \
	{                                                                                        \
		convert_lut<T, rgb, e0, e1, o0, o1>(dst, dstrowbytes, src, srcrowbytes, width,    \
						    height, lutR, lutG, lutB, nullptr);           \
	}

#define ZELO_MOSAIC_DEFINE8(mosaic, out, rgb, e0, e1, o0, o1)                                   \
	ZELO_MOSAIC_DEFINE(mosaic, 8, out, uint8_t, rgb, e0, e1, o0, o1)                        \
	int mosaic##8_to_##out(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src,             \
			       int32_t srcrowbytes, int32_t width, int32_t height, copybands *bands) \
	{                                                                                        \
		return convert_plain<uint8_t, rgb, e0, e1, o0, o1>(dst, dstrowbytes, src,         \
								   srcrowbytes, width, height, bands); \
	}                                                                                        \
	void mosaic##8_to_##out(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src,            \
				int32_t srcrowbytes, int32_t width, int32_t height)                \
	{                                                                                        \
		convert_plain<uint8_t, rgb, e0, e1, o0, o1>(dst, dstrowbytes, src, srcrowbytes,   \
							    width, height, nullptr);              \
	}

ZELO_MOSAIC_DEFINE8(rggb, bgr24, false, R, G, G, B)
ZELO_MOSAIC_DEFINE8(rggb, rgb24, true, R, G, G, B)
ZELO_MOSAIC_DEFINE8(bggr, bgr24, false, B, G, G, R)
ZELO_MOSAIC_DEFINE8(bggr, rgb24, true, B, G, G, R)
ZELO_MOSAIC_DEFINE8(grbg, bgr24, false, G, R, B, G)
ZELO_MOSAIC_DEFINE8(grbg, rgb24, true, G, R, B, G)
ZELO_MOSAIC_DEFINE8(gbrg, bgr24, false, G, B, R, G)
ZELO_MOSAIC_DEFINE8(gbrg, rgb24, true, G, B, R, G)

ZELO_MOSAIC_DEFINE(rggb, 16, bgr48, uint16_t, false, R, G, G, B)
ZELO_MOSAIC_DEFINE(rggb, 16, rgb48, uint16_t, true, R, G, G, B)
ZELO_MOSAIC_DEFINE(bggr, 16, bgr48, uint16_t, false, B, G, G, R)
ZELO_MOSAIC_DEFINE(bggr, 16, rgb48, uint16_t, true, B, G, G, R)
ZELO_MOSAIC_DEFINE(grbg, 16, bgr48, uint16_t, false, G, R, B, G)
ZELO_MOSAIC_DEFINE(grbg, 16, rgb48, uint16_t, true, G, R, B, G)
ZELO_MOSAIC_DEFINE(gbrg, 16, bgr48, uint16_t, false, G, B, R, G)
ZELO_MOSAIC_DEFINE(gbrg, 16, rgb48, uint16_t, true, G, B, R, G)

#define ZELO_MOSAIC_KERNEL_DEFINE(name, rgb, c0, c1)                                               \
	void name(uint8_t *dst, const uint8_t *above, const uint8_t *row, const uint8_t *below,     \
		  int32_t width)                                                                    \
	{                                                                                           \
		sampler<uint8_t, false> s{ { nullptr, nullptr, nullptr } };                         \
		row_kernel<uint8_t, false, rgb, c0, c1>(dst, above, row, below, width, s);         \
	}                                                                                           \
	void name(uint8_t *dst, const uint8_t *above, const uint8_t *row, const uint8_t *below,     \
		  int32_t width, const uint16_t *lutR, const uint16_t *lutG, const uint16_t *lutB)   \
	{                                                                                           \
		if (!lutR || !lutG || !lutB)                                                        \
			return;                                                                     \
		sampler<uint8_t, true> s{ { lutR, lutG, lutB } };                                   \
		row_kernel<uint8_t, true, rgb, c0, c1>(dst, above, row, below, width, s);          \
	}                                                                                           \
	void name(uint16_t *dst, const uint16_t *above, const uint16_t *row, const uint16_t *below, \
		  int32_t width, const uint16_t *lutR, const uint16_t *lutG, const uint16_t *lutB)   \
	{                                                                                           \
		if (!lutR || !lutG || !lutB)                                                        \
			return;                                                                     \
		sampler<uint16_t, true> s{ { lutR, lutG, lutB } };                                  \
		row_kernel<uint16_t, true, rgb, c0, c1>(dst, above, row, below, width, s);         \
	}

ZELO_MOSAIC_KERNEL_DEFINE(gbrggb_to_bgr, false, R, G)
ZELO_MOSAIC_KERNEL_DEFINE(gbrggb_to_rgb, true, R, G)
ZELO_MOSAIC_KERNEL_DEFINE(rggbrg_to_bgr, false, G, B)
ZELO_MOSAIC_KERNEL_DEFINE(rggbrg_to_rgb, true, G, B)
ZELO_MOSAIC_KERNEL_DEFINE(grbggr_to_bgr, false, B, G)
ZELO_MOSAIC_KERNEL_DEFINE(grbggr_to_rgb, true, B, G)
ZELO_MOSAIC_KERNEL_DEFINE(bggrbg_to_bgr, false, G, R)
ZELO_MOSAIC_KERNEL_DEFINE(bggrbg_to_rgb, true, G, R)
