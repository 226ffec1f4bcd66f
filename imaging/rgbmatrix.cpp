#include "rgbmatrix.h"

#include "widekernel.h"

/*
 * Bilinear demosaic. Each row is converted from three source rows (above,
 * itself, below) in one pass with no intermediate buffer. The interior
 * pixels run through a loop whose colour sites are compile-time constants,
 * the first and last pixel of a row are peeled off so the loop carries no
 * edge tests.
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

/* Converts one row whose even columns carry colour c0 and odd columns c1. */
template <typename T, bool Lut, bool Rgb, int c0, int c1>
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

template <typename T, bool Lut, bool Rgb, int c0, int c1>
inline void row_any(T *out, const T *A, const T *C, const T *Bw, int32_t width,
		    const sampler<T, Lut> &s)
{
	row_kernel<T, Lut, Rgb, c0, c1>(out, A, C, Bw, width, s);
}

/*
 * Frame schedule: row 0 takes row 1 as both neighbours, the last row takes
 * the row before it as both, every other row its true neighbours. For an
 * even height this is the pairwise schedule of even and odd row kernels; an
 * odd height or a single row never reaches outside the frame.
 */
template <typename T, bool Lut, bool Rgb, int e0, int e1, int o0, int o1>
__attribute__((always_inline)) inline
void convert(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes,
	     int32_t width, int32_t height, const uint16_t *lr, const uint16_t *lg,
	     const uint16_t *lb)
{
	if (width <= 0 || height <= 0 || !dst || !src)
		return;
	sampler<T, Lut> s{ { lr, lg, lb } };
	auto srow = [&](int32_t r) { return reinterpret_cast<const T *>(src + (intptr_t)r * srcrowbytes); };
	auto drow = [&](int32_t r) { return reinterpret_cast<T *>(dst + (intptr_t)r * dstrowbytes); };
	for (int32_t r = 0; r < height; r++) {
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
			row_any<T, Lut, Rgb, o0, o1>(drow(r), A, C, Bw, width, s);
		else
			row_any<T, Lut, Rgb, e0, e1>(drow(r), A, C, Bw, width, s);
	}
}

template <typename T, bool Lut, bool Rgb, int e0, int e1, int o0, int o1>
void convert_base(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes,
		  int32_t width, int32_t height, const uint16_t *lr, const uint16_t *lg,
		  const uint16_t *lb)
{
	convert<T, Lut, Rgb, e0, e1, o0, o1>(dst, dstrowbytes, src, srcrowbytes, width, height, lr,
					       lg, lb);
}

#ifdef WIDEKERNEL_X86
/* AVX2's wider shuffles let the compiler vectorise the interleaved
 * three-colour stores that the baseline leaves scalar. */
template <typename T, bool Lut, bool Rgb, int e0, int e1, int o0, int o1>
__attribute__((target("avx2"))) void convert_avx2(uint8_t *dst, int32_t dstrowbytes,
						  const uint8_t *src, int32_t srcrowbytes,
						  int32_t width, int32_t height, const uint16_t *lr,
						  const uint16_t *lg, const uint16_t *lb)
{
	convert<T, Lut, Rgb, e0, e1, o0, o1>(dst, dstrowbytes, src, srcrowbytes, width, height, lr,
					       lg, lb);
}
#endif

template <typename T, bool Lut, bool Rgb, int e0, int e1, int o0, int o1>
void convert_any(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes,
		 int32_t width, int32_t height, const uint16_t *lr, const uint16_t *lg,
		 const uint16_t *lb)
{
#ifdef WIDEKERNEL_X86
	if (widekernel_avx2()) {
		convert_avx2<T, Lut, Rgb, e0, e1, o0, o1>(dst, dstrowbytes, src, srcrowbytes, width,
							  height, lr, lg, lb);
		return;
	}
#endif
	convert_base<T, Lut, Rgb, e0, e1, o0, o1>(dst, dstrowbytes, src, srcrowbytes, width, height,
						  lr, lg, lb);
}

/* True when the table gives every value a T sample can take back
 * unchanged: the frame is then converted without lookups. */
template <typename T>
bool lut_is_identity(const uint16_t *lut)
{
	constexpr uint32_t n = (uint32_t)1 << (8 * sizeof(T));
	for (uint32_t i = 0; i < n; i++)
		if (lut[i] != i)
			return false;
	return true;
}

template <typename T, bool Rgb, int e0, int e1, int o0, int o1>
void convert_lut(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes,
		 int32_t width, int32_t height, const uint16_t *lr, const uint16_t *lg,
		 const uint16_t *lb)
{
	if (width <= 0 || height <= 0)
		return;
	/* Checking the tables reads up to three of them whole: only worth it
	 * for frames larger than a table. */
	const bool large = (int64_t)width * height >= ((int64_t)1 << (8 * sizeof(T)));
	if (large && lut_is_identity<T>(lr) && lut_is_identity<T>(lg) && lut_is_identity<T>(lb))
		convert_any<T, false, Rgb, e0, e1, o0, o1>(dst, dstrowbytes, src, srcrowbytes, width,
							   height, nullptr, nullptr, nullptr);
	else
		convert_any<T, true, Rgb, e0, e1, o0, o1>(dst, dstrowbytes, src, srcrowbytes, width,
							  height, lr, lg, lb);
}

} // namespace

#define ZELO_MOSAIC_DEFINE(mosaic, bits, out, T, rgb, e0, e1, o0, o1)                         \
	void mosaic##bits##_to_##out(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src,       \
				      int32_t srcrowbytes, int32_t width, int32_t height,          \
				      const uint16_t *lutR, const uint16_t *lutG,                  \
				      const uint16_t *lutB)                                        \
	{                                                                                        \
		if (!lutR || !lutG || !lutB)                                                      \
			return;                                                                   \
		convert_lut<T, rgb, e0, e1, o0, o1>(dst, dstrowbytes, src, srcrowbytes, width,    \
						    height, lutR, lutG, lutB);                    \
	}

#define ZELO_MOSAIC_DEFINE8(mosaic, out, rgb, e0, e1, o0, o1)                                   \
	ZELO_MOSAIC_DEFINE(mosaic, 8, out, uint8_t, rgb, e0, e1, o0, o1)                        \
	void mosaic##8_to_##out(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src,            \
				int32_t srcrowbytes, int32_t width, int32_t height)                \
	{                                                                                        \
		convert_any<uint8_t, false, rgb, e0, e1, o0, o1>(dst, dstrowbytes, src,           \
								 srcrowbytes, width, height,    \
								 nullptr, nullptr, nullptr);    \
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
