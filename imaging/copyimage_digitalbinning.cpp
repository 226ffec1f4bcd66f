#include "copyimage_digitalbinning.h"

#include <new>
#include <string.h>

#include "binningsum.h"
#include "imagingerr.h"
#include "widekernel.h"

#ifdef WIDEKERNEL_X86
#include <immintrin.h>
#endif

namespace {

/* 2 x 2 blocks of 16-bit pixels walked forward, 65535 when the sum is
 * larger: a loop the compiler can vectorise. */
inline __attribute__((always_inline)) void bin2x2_rows(uint8_t *dst, int32_t dstrowbytes,
							const uint8_t *s, int32_t srcrowbytes,
							int32_t rowstep, int32_t samples, int32_t rows)
{
	for (int32_t r = 0; r < rows; r++) {
		const uint8_t *a = s + (intptr_t)r * rowstep;
		const uint8_t *b = a + srcrowbytes;
		uint16_t *o = reinterpret_cast<uint16_t *>(dst + (intptr_t)r * dstrowbytes);
		for (int32_t c = 0; c < samples; c++) {
			uint16_t a0, a1, b0, b1;
			memcpy(&a0, a + 4 * c, 2);
			memcpy(&a1, a + 4 * c + 2, 2);
			memcpy(&b0, b + 4 * c, 2);
			memcpy(&b1, b + 4 * c + 2, 2);
			const uint32_t sum = (uint32_t)a0 + a1 + b0 + b1;
			o[c] = sum > 65535u ? (uint16_t)65535u : (uint16_t)sum;
		}
	}
}

void bin2x2_base(uint8_t *dst, int32_t dstrowbytes, const uint8_t *s, int32_t srcrowbytes,
		 int32_t rowstep, int32_t samples, int32_t rows)
{
	bin2x2_rows(dst, dstrowbytes, s, srcrowbytes, rowstep, samples, rows);
}

#ifdef WIDEKERNEL_X86
/* AVX2: the two rows are added with unsigned 16-bit saturation, then each
 * 32-bit lane's two column sums likewise; saturating at each step gives the
 * saturated sum of the four (once a partial sum saturates, so does the
 * whole). The low word of each lane is the block's sample: 16 output
 * samples per step from two 32-byte loads of each row (prefetches never
 * fault, so they may point past the frame). The row's end runs through the
 * scalar form. */
__attribute__((target("avx2"), always_inline)) inline __m256i block_sums(const uint8_t *a, const uint8_t *b,
									    __m256i low)
{
	const __m256i v = _mm256_adds_epu16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(a)),
					    _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b)));
	return _mm256_and_si256(_mm256_adds_epu16(v, _mm256_srli_epi32(v, 16)), low);
}

/* Bytes ahead of each row's loads that the loop asks the cache for: the
 * processor's own prefetching leaves one thread waiting on memory for the
 * two row streams of a frame larger than the cache. */
constexpr int32_t PREFETCH_AHEAD = 4096;

__attribute__((target("avx2"))) void bin2x2_avx2(uint8_t *dst, int32_t dstrowbytes,
						 const uint8_t *s, int32_t srcrowbytes,
						 int32_t rowstep, int32_t samples, int32_t rows)
{
	const __m256i low = _mm256_set1_epi32(0xFFFF);
	for (int32_t r = 0; r < rows; r++) {
		const uint8_t *a = s + (intptr_t)r * rowstep;
		const uint8_t *b = a + srcrowbytes;
		uint8_t *o = dst + (intptr_t)r * dstrowbytes;
		int32_t c = 0;
		for (; c + 16 <= samples; c += 16) {
			_mm_prefetch(reinterpret_cast<const char *>((uintptr_t)(a + 4 * c) + PREFETCH_AHEAD), _MM_HINT_T0);
			_mm_prefetch(reinterpret_cast<const char *>((uintptr_t)(b + 4 * c) + PREFETCH_AHEAD), _MM_HINT_T0);
			const __m256i s0 = block_sums(a + 4 * c, b + 4 * c, low);
			const __m256i s1 = block_sums(a + 4 * c + 32, b + 4 * c + 32, low);
			const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(s0, s1), 0xD8);
			_mm256_storeu_si256(reinterpret_cast<__m256i *>(o + 2 * c), packed);
		}
		if (c < samples)
			bin2x2_rows(o + 2 * c, dstrowbytes, a + 4 * c, srcrowbytes, rowstep, samples - c, 1);
	}
}
#endif

} // namespace

copyimage_digitalbinning::copyimage_digitalbinning() = default;

copyimage_digitalbinning::~copyimage_digitalbinning()
{
	delete[] m_offsets;
}

int copyimage_digitalbinning::initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst,
					 void *)
{
	m_valid = false;
	m_h = dst.st.binning_horz;
	m_v = dst.st.binning_vert;
	const int32_t L = dst.left, T = dst.top, Wd = dst.width, Hd = dst.height;
	if (m_h < 1 || m_v < 1 || L < 0 || T < 0 || Wd < 0 || Hd < 0 ||
	    src.width / m_h < (int64_t)L + Wd || src.height / m_v < (int64_t)T + Hd)
		return imgerr::invalidsubarray;
	m_samplemode = dst.st.packedoutput ? 3 : 2;
	m_srcframebytes = (int64_t)src.st.get_input_rowbytes(src.width) * src.height;

	const int32_t R = src.st.get_input_rowbytes(src.width);
	const int32_t P = src.st.get_input_rowbytes(1);
	m_R = R;
	m_P = P;
	const int32_t x0 = m_h * L, x1 = m_h * (L + Wd) - 1;
	const int32_t y0 = m_v * T, y1 = m_v * (T + Hd) - 1;
	const int64_t ix0 = src.st.get_input_rowbytes(x0), ix1 = src.st.get_input_rowbytes(x1);
	/* Steps from one block to the next along the source's own axes; a
	 * block is always h source columns by v source rows, and rotated
	 * codes walk the blocks down the columns (for square blocks this is
	 * the table of steps in units of h and v). */
	int64_t start;
	int32_t colstep, rowstep;
	m_code = copy_orientation_code(type);
	switch (m_code) {
	case 0:
		start = (int64_t)y0 * R + ix0, colstep = m_h * P, rowstep = m_v * R;
		break;
	case 1:
		start = (int64_t)y0 * R + ix1, colstep = -m_h * P, rowstep = m_v * R;
		break;
	case 2:
		start = (int64_t)y1 * R + ix0, colstep = m_h * P, rowstep = -m_v * R;
		break;
	case 3:
		start = (int64_t)y1 * R + ix1, colstep = -m_h * P, rowstep = -m_v * R;
		break;
	case 4:
		start = (int64_t)y1 * R + ix0, colstep = m_h * P, rowstep = -m_v * R;
		break;
	case 5:
		start = (int64_t)y1 * R + ix1, colstep = -m_h * P, rowstep = -m_v * R;
		break;
	case 6:
		start = (int64_t)y0 * R + ix1, colstep = -m_h * P, rowstep = m_v * R;
		break;
	default:
		start = (int64_t)y0 * R + ix0, colstep = m_h * P, rowstep = m_v * R;
		break;
	}
	const int32_t ps = m_code < 4 ? colstep : rowstep;
	const int32_t rs = m_code < 4 ? rowstep : colstep;
	m_srcoffset = (int32_t)start;
	m_samplestep = ps;
	m_stridestep = rs;
	m_samples = m_code < 4 ? Wd : Hd;
	m_rows = m_code < 4 ? Hd : Wd;
	m_dstoffset = 0;
	m_dstrowbytes = dst.st.get_output_rowbytes(m_samples);

	delete[] m_offsets;
	m_blocksize = m_h * m_v;
	m_offsets = new (std::nothrow) int32_t[m_blocksize];
	if (!m_offsets)
		return imgerr::nomemory;
	for (int32_t i = 0; i < m_v; i++)
		for (int32_t j = 0; j < m_h; j++)
			m_offsets[i * m_h + j] = (rowstep * i) / m_v + (colstep * j) / m_h;

	/* The blocks cover source rows y0..y1 and columns x0..x1; each read is
	 * a 16-bit word. */
	if (Wd > 0 && Hd > 0) {
		if ((int64_t)y1 * R + ix1 + 2 > m_srcframebytes || (int64_t)m_samples * 2 > m_dstrowbytes)
			return imgerr::invalidsubarray;
	}
	m_valid = true;
	return imgerr::success;
}

void copyimage_digitalbinning::copy_general(uint8_t *dst, const uint8_t *src) const
{
	const uint8_t *s = src + m_srcoffset;
	if (m_h == 2 && m_v == 2 && m_P == 2 && m_code == 0) {
#ifdef WIDEKERNEL_X86
		if (widekernel_avx2()) {
			bin2x2_avx2(dst, m_dstrowbytes, s, m_R, m_stridestep, m_samples, m_rows);
			return;
		}
#endif
		bin2x2_base(dst, m_dstrowbytes, s, m_R, m_stridestep, m_samples, m_rows);
		return;
	}
	for (int32_t r = 0; r < m_rows; r++) {
		binning_sum_row(reinterpret_cast<uint16_t *>(dst + (intptr_t)r * m_dstrowbytes), s,
				m_samples, m_samplestep, m_offsets, m_blocksize);
		s += m_stridestep;
	}
}

int copyimage_digitalbinning::copy_frame(void *dst, const char *src, void *)
{
	if (!m_valid)
		return imgerr::unreach;
	copy_general(static_cast<uint8_t *>(dst), reinterpret_cast<const uint8_t *>(src));
	return imgerr::success;
}
