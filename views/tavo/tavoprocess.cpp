/*
 * Host-side frame processing of the TAVO view: CDS, reference subtraction
 * and CMOS correction, in place on the copied frame. Each loop has a plain
 * build and, where the processor runs it, an AVX2 build chosen at run time
 * that gives the same bytes.
 */
#include "tavoprocess.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include <algorithm>

#include "copybands.h"
#include "widekernel.h"

#ifdef WIDEKERNEL_X86
#include <immintrin.h>
#endif

namespace {

template <typename T>
void sum_into(const T *p, int64_t pixels, uint32_t *s)
{
	for (int64_t i = 0; i < pixels; i++)
		s[i] += p[i];
}

template <typename T>
void copy_into(const T *p, int64_t pixels, uint32_t *s)
{
	for (int64_t i = 0; i < pixels; i++)
		s[i] = p[i];
}

template <typename T>
void write_result(T *p, int64_t pixels, int n, uint32_t top, const uint32_t *a, const uint32_t *b)
{
	for (int64_t i = 0; i < pixels; i++) {
		const uint32_t v = b[i] < a[i] ? 0 : ((b[i] - a[i]) * 4u) / (uint32_t)n;
		p[i] = (T)(v > top ? top : v);
	}
}

template <typename T>
void subtract(T *p, const T *r, int64_t pixels)
{
	for (int64_t i = 0; i < pixels; i++)
		p[i] = p[i] > r[i] ? (T)(p[i] - r[i]) : 0;
}

uint32_t top_of(int bits)
{
	if (bits <= 8)
		return 255;
	return bits >= 16 ? 65535u : (1u << bits) - 1;
}

/* One row; the branches are hoisted out of the pixel loop so that it
 * compiles to straight vector code. D is the dark table's type and G the
 * gain table's: a narrower copy that holds the same values gives the same
 * arithmetic (a float gain is widened to the double it came from). */
template <typename T, typename D, typename G, bool GAIN, bool SUBTRACT>
void correct_row(T *row, int32_t n, const D *dark, const G *g, double offset, double top)
{
	for (int32_t x = 0; x < n; x++) {
		double v = (double)row[x];
		if (SUBTRACT)
			v -= dark[x];
		v = GAIN ? v * (double)g[x] + offset : v + offset;
		v = v > 0 ? v : 0;	// also a gain that is not a number
		v = v < top ? v : top;
		row[x] = (T)v;
	}
}

#ifdef WIDEKERNEL_X86
/* Eight pixels widened to 32 bits, and eight 32-bit values at most the
 * pixel's top stored as pixels (a value below 0 as 0: the packs saturate). */
__attribute__((target("avx2"))) inline __m256i widen8(const uint8_t *p)
{
	return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)));
}

__attribute__((target("avx2"))) inline __m256i widen8(const uint16_t *p)
{
	return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
}

__attribute__((target("avx2"))) inline void narrow8(uint8_t *p, __m256i v)
{
	__m128i w = _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
	_mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_packus_epi16(w, w));
}

__attribute__((target("avx2"))) inline void narrow8(uint16_t *p, __m256i v)
{
	_mm_storeu_si128(reinterpret_cast<__m128i *>(p),
			 _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
}

/* Sixteen dark values in 16-bit lanes. */
__attribute__((target("avx2"))) inline __m256i dark16(const uint16_t *d)
{
	return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d));
}

__attribute__((target("avx2"))) inline __m256i dark16(const uint8_t *d)
{
	return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(d)));
}

/* Four gains as doubles. */
__attribute__((target("avx2"))) inline __m256d gain4(const double *g)
{
	return _mm256_loadu_pd(g);
}

__attribute__((target("avx2"))) inline __m256d gain4(const float *g)
{
	return _mm256_cvtps_pd(_mm_loadu_ps(g));
}

/* Four values of the plain loop's arithmetic: the same operations in the
 * same order (no fused multiply-add), clamped as it clamps. Only the top
 * is clamped here (a value that is not a number is kept by the operand
 * order): what is below 0, not a number or too far below for 32 bits
 * truncates to a value at most 0, which narrow8 stores as 0. */
template <bool GAIN, typename G>
__attribute__((target("avx2"))) inline __m128i correct4(__m128i p, const G *g, __m256d offset, __m256d top)
{
	__m256d v = _mm256_cvtepi32_pd(p);
	v = GAIN ? _mm256_add_pd(_mm256_mul_pd(v, gain4(g)), offset) : _mm256_add_pd(v, offset);
	return _mm256_cvttpd_epi32(_mm256_min_pd(top, v));
}

template <typename T, typename D, typename G, bool GAIN, bool SUBTRACT>
__attribute__((target("avx2"))) void correct_row_avx2(T *row, int32_t n, const D *dark, const G *g, double offset,
						      double top)
{
	const __m256d off = _mm256_set1_pd(offset), hi = _mm256_set1_pd(top);
	int32_t x = 0;
	/* 8-bit pixels without a gain, sixteen at a time in 16-bit lanes:
	 * max(0, p + offset - dark) is a saturating subtraction after adding a
	 * positive offset (p + offset stays below 2^16), or two saturating
	 * subtractions with a negative one. */
	if (!GAIN && sizeof(T) == 1 && offset > -65536.0 && offset < 65280.0) {
		const __m256i up = _mm256_set1_epi16((int16_t)(uint16_t)(offset > 0 ? offset : 0));
		const __m256i down = _mm256_set1_epi16((int16_t)(uint16_t)(offset < 0 ? -offset : 0));
		const __m256i top8 = _mm256_set1_epi16(255);
		for (; x + 16 <= n; x += 16) {
			__m256i p = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x)));
			p = _mm256_add_epi16(p, up);
			if (SUBTRACT)
				p = _mm256_subs_epu16(p, dark16(dark + x));
			p = _mm256_min_epu16(_mm256_subs_epu16(p, down), top8);
			_mm_storeu_si128(reinterpret_cast<__m128i *>(row + x),
					 _mm_packus_epi16(_mm256_castsi256_si128(p), _mm256_extracti128_si256(p, 1)));
		}
	}
	/* Without a gain every step is an integer one: 32-bit arithmetic gives
	 * the same values while the offset keeps the sums inside 32 bits. */
	if (!GAIN && offset >= -(double)(1 << 30) && offset <= (double)(1 << 30)) {
		const __m256i offi = _mm256_set1_epi32((int32_t)offset), topi = _mm256_set1_epi32((int32_t)top);
		const __m256i zero = _mm256_setzero_si256();
		for (; x + 8 <= n; x += 8) {
			__m256i p = widen8(row + x);
			if (SUBTRACT)
				p = _mm256_sub_epi32(p, widen8(dark + x));
			p = _mm256_add_epi32(p, offi);
			narrow8(row + x, _mm256_min_epi32(_mm256_max_epi32(p, zero), topi));
		}
	}
	for (; x + 8 <= n; x += 8) {
		__m256i p = widen8(row + x);
		/* Pixels and dark values are below 2^16: their difference is
		 * exact in 32 bits as in a double. */
		if (SUBTRACT)
			p = _mm256_sub_epi32(p, widen8(dark + x));
		const __m128i lo = correct4<GAIN>(_mm256_castsi256_si128(p), GAIN ? g + x : nullptr, off, hi);
		const __m128i up = correct4<GAIN>(_mm256_extracti128_si256(p, 1), GAIN ? g + x + 4 : nullptr, off, hi);
		narrow8(row + x, _mm256_set_m128i(up, lo));
	}
	if (x < n)
		correct_row<T, D, G, GAIN, SUBTRACT>(row + x, n - x, dark + x, GAIN ? g + x : nullptr, offset, top);
}

template <typename T>
__attribute__((target("avx2"))) void sum_into_avx2(const T *p, int64_t pixels, uint32_t *s)
{
	int64_t i = 0;
	for (; i + 16 <= pixels; i += 16) {
		__m256i *at = reinterpret_cast<__m256i *>(s + i);
		_mm256_storeu_si256(at, _mm256_add_epi32(_mm256_loadu_si256(at), widen8(p + i)));
		_mm256_storeu_si256(at + 1, _mm256_add_epi32(_mm256_loadu_si256(at + 1), widen8(p + i + 8)));
	}
	sum_into(p + i, pixels - i, s + i);
}

template <typename T>
__attribute__((target("avx2"))) void copy_into_avx2(const T *p, int64_t pixels, uint32_t *s)
{
	int64_t i = 0;
	for (; i + 16 <= pixels; i += 16) {
		__m256i *at = reinterpret_cast<__m256i *>(s + i);
		_mm256_storeu_si256(at, widen8(p + i));
		_mm256_storeu_si256(at + 1, widen8(p + i + 8));
	}
	copy_into(p + i, pixels - i, s + i);
}

/* ((b - a) x 4) / n as the plain loop's unsigned 32-bit arithmetic: a
 * shift for a power of two, else a division of doubles, whose truncation
 * is the integer quotient for every 32-bit dividend. */
template <typename T>
__attribute__((target("avx2"))) void write_result_avx2(T *p, int64_t pixels, int n, uint32_t top, const uint32_t *a,
						       const uint32_t *b)
{
	int shift = -1;
	for (int k = 0; k < 31; k++)
		if (n == 1 << k)
			shift = k;
	const __m256i topi = _mm256_set1_epi32((int)top);
	const __m256d topd = _mm256_set1_pd(top), nd = _mm256_set1_pd(n), bias = _mm256_set1_pd(2147483648.0);
	const __m256i flip = _mm256_set1_epi32(INT32_MIN);
	int64_t i = 0;
	for (; i + 8 <= pixels; i += 8) {
		const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + i));
		const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + i));
		const __m256i notless = _mm256_cmpeq_epi32(_mm256_max_epu32(vb, va), vb);
		const __m256i x = _mm256_slli_epi32(_mm256_sub_epi32(vb, va), 2);
		__m256i q;
		if (shift >= 0) {
			q = _mm256_min_epu32(_mm256_srl_epi32(x, _mm_cvtsi32_si128(shift)), topi);
		} else {
			const __m256i xs = _mm256_xor_si256(x, flip);
			__m256d lo = _mm256_add_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(xs)), bias);
			__m256d up = _mm256_add_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(xs, 1)), bias);
			lo = _mm256_min_pd(_mm256_div_pd(lo, nd), topd);
			up = _mm256_min_pd(_mm256_div_pd(up, nd), topd);
			q = _mm256_set_m128i(_mm256_cvttpd_epi32(up), _mm256_cvttpd_epi32(lo));
		}
		narrow8(p + i, _mm256_and_si256(q, notless));
	}
	write_result(p + i, pixels - i, n, top, a + i, b + i);
}

template <typename T>
__attribute__((target("avx2"))) void subtract_avx2(T *p, const T *r, int64_t pixels)
{
	const int64_t per = 32 / (int64_t)sizeof(T);
	int64_t i = 0;
	for (; i + per <= pixels; i += per) {
		__m256i *at = reinterpret_cast<__m256i *>(p + i);
		const __m256i v = _mm256_loadu_si256(at);
		const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r + i));
		_mm256_storeu_si256(at, sizeof(T) == 1 ? _mm256_subs_epu8(v, w) : _mm256_subs_epu16(v, w));
	}
	subtract(p + i, r + i, pixels - i);
}
#endif

/* The builds of each loop, the widest the processor runs chosen per call. */
template <typename T>
void sum_into_any(const T *p, int64_t pixels, uint32_t *s, bool first)
{
#ifdef WIDEKERNEL_X86
	if (widekernel_avx2())
		return first ? copy_into_avx2(p, pixels, s) : sum_into_avx2(p, pixels, s);
#endif
	if (first)
		copy_into(p, pixels, s);
	else
		sum_into(p, pixels, s);
}

template <typename T>
void write_result_any(T *p, int64_t pixels, int n, uint32_t top, const uint32_t *a, const uint32_t *b)
{
#ifdef WIDEKERNEL_X86
	if (widekernel_avx2())
		return write_result_avx2(p, pixels, n, top, a, b);
#endif
	write_result(p, pixels, n, top, a, b);
}

template <typename T>
void subtract_any(T *p, const T *r, int64_t pixels)
{
#ifdef WIDEKERNEL_X86
	if (widekernel_avx2())
		return subtract_avx2(p, r, pixels);
#endif
	subtract(p, r, pixels);
}

/* A row loop over untyped tables, the widest build the processor runs
 * chosen per row. */
template <typename T>
using rowloop = void (*)(T *, int32_t, const void *, const void *, double, double);

template <typename T, typename D, typename G, bool GAIN, bool SUBTRACT>
void row_any(T *row, int32_t n, const void *dark, const void *g, double offset, double top)
{
#ifdef WIDEKERNEL_X86
	if (widekernel_avx2())
		return correct_row_avx2<T, D, G, GAIN, SUBTRACT>(row, n, (const D *)dark, (const G *)g, offset, top);
#endif
	correct_row<T, D, G, GAIN, SUBTRACT>(row, n, (const D *)dark, (const G *)g, offset, top);
}

template <typename T, typename D, bool SUBTRACT>
rowloop<T> row_with_dark(bool gain, bool floats)
{
	if (!gain)
		return row_any<T, D, double, false, SUBTRACT>;
	return floats ? row_any<T, D, float, true, SUBTRACT> : row_any<T, D, double, true, SUBTRACT>;
}

/* The dark frame and gain table pass over a band of a frame's rows, with
 * the narrowest copy of each table there is. */
struct correctjob {
	const tavoframe *f;
	const tavocmosdata *d;
	unsigned switches;
	int already;
};

template <typename T>
void correct_rows(const void *job, int32_t row0, int32_t rows, const std::atomic<int> *)
{
	const correctjob &j = *(const correctjob *)job;
	const tavoframe &f = *j.f;
	const tavocmosdata &d = *j.d;
	const double top = top_of(f.bits);
	const double offset = d.offset;
	const bool gain = (j.switches & TAVOCMOS_GAIN) != 0;
	const bool floats = gain && !d.gain_floats().empty();
	const bool subtract = !j.already;
	const bool darkbytes = subtract && !d.dark_bytes().empty();
	const rowloop<T> row_of = !subtract ? row_with_dark<T, uint16_t, false>(gain, floats)
				  : darkbytes ? row_with_dark<T, uint8_t, true>(gain, floats)
					      : row_with_dark<T, uint16_t, true>(gain, floats);
	const size_t darksize = darkbytes ? 1 : 2, gainsize = floats ? 4 : 8;
	const uint8_t *dark = darkbytes ? d.dark_bytes().data() : (const uint8_t *)d.dark().data();
	const uint8_t *g = !gain ? nullptr : floats ? (const uint8_t *)d.gain_floats().data() : (const uint8_t *)d.gain().data();
	for (int32_t y = row0; y < row0 + rows; y++) {
		T *row = (T *)f.pixels + (int64_t)y * f.width;
		const size_t at = (size_t)((int64_t)(f.top + y) * d.width + f.left);
		row_of(row, f.width, subtract ? dark + at * darksize : nullptr, gain ? g + at * gainsize : nullptr, offset, top);
	}
}

/* One defect of a plan: the weighted mean of its neighbours. Four weights
 * below 256 times pixels below 2^16 stay below 2^32: a 32-bit sum and
 * division, far quicker than a 64-bit one. An unused neighbour has weight
 * 0 and reads the defect's own pixel. */
template <typename T>
inline void correct_entry(T *p, const tavodefectplan::entry &e)
{
	const T *at = p + e.at;
	const uint32_t sum = (uint32_t)e.weight[0] * at[e.delta[0]] + (uint32_t)e.weight[1] * at[e.delta[1]] +
			     (uint32_t)e.weight[2] * at[e.delta[2]] + (uint32_t)e.weight[3] * at[e.delta[3]];
	p[e.at] = (T)(sum / e.weights);
}

/* A plan in the list's order: defects lie anywhere in the frame, so the
 * rows of one a few places ahead are asked for while this one is
 * corrected. */
template <typename T>
void correct_listed(T *p, const tavodefectplan &plan)
{
	const size_t count = plan.entries.size();
	const size_t ahead = 16;
	for (size_t k = 0; k < count; k++) {
		if (k + ahead < count) {
			const tavodefectplan::entry &later = plan.entries[k + ahead];
			for (int i = 0; i < 4; i++)
				__builtin_prefetch(p + later.at + later.delta[i]);
		}
		correct_entry(p, plan.entries[k]);
	}
}

/* A band of rows of an independent plan (in pixel order). */
struct defectjob {
	void *pixels;
	const tavodefectplan *plan;
};

template <typename T>
void correct_defect_rows(const void *job, int32_t row0, int32_t rows, const std::atomic<int> *)
{
	const defectjob &j = *(const defectjob *)job;
	T *p = (T *)j.pixels;
	const tavodefectplan &plan = *j.plan;
	const uint32_t to = plan.rowstart[(size_t)row0 + (size_t)rows];
	for (uint32_t k = plan.rowstart[(size_t)row0]; k < to; k++)
		correct_entry(p, plan.entries[k]);
}

/* The plain loop over the list, for frames and lists too large for a
 * plan's 32-bit offsets. */
template <typename T>
void correct_defects(const tavoframe &f, const tavocmosdata &d)
{
	T *p = (T *)f.pixels;
	auto inside = [&](int32_t x, int32_t y) {
		return x >= f.left && y >= f.top && x - f.left < f.width && y - f.top < f.height;
	};
	for (const tavodefect &e : d.defects()) {
		if (!inside(e.x, e.y))
			continue;
		uint64_t sum = 0, weights = 0;
		for (int i = 0; i < 4; i++) {
			if (e.weight[i] == 0 || !inside(e.nx[i], e.ny[i]))
				continue;
			sum += (uint64_t)e.weight[i] * p[(int64_t)(e.ny[i] - f.top) * f.width + (e.nx[i] - f.left)];
			weights += e.weight[i];
		}
		if (weights != 0)
			p[(int64_t)(e.y - f.top) * f.width + (e.x - f.left)] = (T)(sum / weights);
	}
}

/* Pixels of a frame a plan addresses: its offsets and counts are 32-bit. */
const int64_t PLAN_PIXELS = INT32_MAX;

/* The defect work a plan's pass counts as, in bytes of a memcpy taking as
 * long per defect (they are scattered over the frame's rows). */
const int64_t DEFECT_WORK = 64;

template <typename T>
void correct_defects(const tavoframe &f, const tavocmosdata &d, copybands *bands)
{
	if ((int64_t)f.width * f.height > PLAN_PIXELS || d.defects().size() > UINT32_MAX) {
		correct_defects<T>(f, d);
		return;
	}
	const tavodefectplan &plan = d.defect_plan(f.width, f.height, f.left, f.top);
	if (!plan.independent) {
		correct_listed((T *)f.pixels, plan);
		return;
	}
	const defectjob job = { f.pixels, &plan };
	const int64_t work = (int64_t)plan.entries.size() * DEFECT_WORK;
	if (bands != nullptr && bands->worth_splitting(work))
		bands->run(correct_defect_rows<T>, &job, f.height);
	else
		correct_defect_rows<T>(&job, 0, f.height, nullptr);
}

} // namespace

namespace {

/* The sum that frame index of a cycle of n goes into (0 a, 1 b; -1 none:
 * the middle frame of an odd cycle) and whether it starts that sum. */
int cds_half(int n, int index, bool &first)
{
	first = false;
	if (n == 1 || index > n / 2 || (index == n / 2 && n % 2 == 0)) {
		first = index == (n == 1 ? 0 : n / 2 + n % 2);
		return 1;
	}
	if (index < n / 2) {
		first = index == 0;
		return 0;
	}
	return -1;
}

/* The first frame of each half starts its sum: stored, not added, so that
 * the sum neither reads the buffer nor depends on its clearing. */
void sum_frame(const void *frame, int bits, int64_t pixels, uint32_t *into, bool first)
{
	if (bits > 8)
		sum_into_any((const uint16_t *)frame, pixels, into, first);
	else
		sum_into_any((const uint8_t *)frame, pixels, into, first);
}

/* Pixels of the last frame of a cycle taken at a time: its sum and a sum
 * that counts as 0 are kept in the nearest cache. */
const int64_t CDS_CHUNK = 4096;
const uint32_t cds_zeros[CDS_CHUNK] = {};

} // namespace

void tavo_cds_sum(const void *frame, int bits, int64_t pixels, int n, int index, uint32_t *a, uint32_t *b)
{
	if (n < 1 || pixels <= 0)
		return;
	bool first;
	const int half = cds_half(n, index, first);
	if (half >= 0)
		sum_frame(frame, bits, pixels, half ? b : a, first);
}

namespace {

/* One frame of a CDS cycle over chunks of CDS_CHUNK pixels (the last chunk
 * may be shorter), as tavo_cds_frame describes it. */
struct cdsjob {
	uint8_t *frame;
	int bits;
	int64_t pixels;
	int n, index;
	uint32_t *a, *b;
	bool fresh[2];
};

void cds_chunks(const void *job, int32_t chunk0, int32_t chunks, const std::atomic<int> *)
{
	const cdsjob &j = *(const cdsjob *)job;
	const int bytes = j.bits > 8 ? 2 : 1;
	const int64_t from = (int64_t)chunk0 * CDS_CHUNK;
	const int64_t to = (int64_t)(chunk0 + chunks) * CDS_CHUNK < j.pixels ? (int64_t)(chunk0 + chunks) * CDS_CHUNK : j.pixels;
	if (from >= to)
		return;
	bool first;
	const int half = cds_half(j.n, j.index, first);
	if (j.index < j.n - 1) {
		uint32_t *into = (half ? j.b : j.a) + from;
		/* A sum this cycle has not begun holds 0; only a cycle that did
		 * not start at its first frame adds to one. */
		if (!first && !j.fresh[half])
			memset(into, 0, (size_t)(to - from) * sizeof(uint32_t));
		sum_frame(j.frame + from * bytes, j.bits, to - from, into, first);
		return;
	}
	/* The last frame goes into b (its index is past the middle): b's
	 * chunk plus the frame's is summed on the side and turned into the
	 * result at once, so b is neither written nor read twice. */
	uint32_t sums[CDS_CHUNK];
	for (int64_t at = from; at < to; at += CDS_CHUNK) {
		const int64_t count = to - at < CDS_CHUNK ? to - at : CDS_CHUNK;
		uint8_t *pixel = j.frame + at * bytes;
		if (!first) {
			if (j.fresh[1])
				memcpy(sums, j.b + at, (size_t)count * sizeof(uint32_t));
			else
				memset(sums, 0, (size_t)count * sizeof(uint32_t));
		}
		tavo_cds_sum(pixel, j.bits, count, j.n, j.index, sums, sums);
		tavo_cds_result(pixel, j.bits, count, j.n, j.fresh[0] ? j.a + at : cds_zeros, sums);
	}
}

} // namespace

int tavo_cds_frame(void *frame, int bits, int64_t pixels, int n, int index, uint32_t *a, uint32_t *b, tavocdscycle &cycle)
{
	return tavo_cds_frame(frame, bits, pixels, n, index, a, b, cycle, nullptr);
}

int tavo_cds_frame(void *frame, int bits, int64_t pixels, int n, int index, uint32_t *a, uint32_t *b, tavocdscycle &cycle,
		   copybands *bands)
{
	if (n < 1)
		return 0;
	bool first;
	const int half = cds_half(n, index, first);
	const bool last = index >= n - 1;
	if (!last && half < 0)
		return 0;
	if (pixels > 0) {
		const cdsjob job = { (uint8_t *)frame, bits, pixels, n, index, a, b, { cycle.fresh[0], cycle.fresh[1] } };
		const int64_t chunks = (pixels + CDS_CHUNK - 1) / CDS_CHUNK;
		/* Pixels are summed independently of each other: a large frame's
		 * chunks are shared with the workers. The work counts as a copy
		 * of the sums' bytes. */
		if (bands != nullptr && chunks <= INT32_MAX && bands->worth_splitting(pixels * (int64_t)sizeof(uint32_t)))
			bands->run(cds_chunks, &job, (int32_t)chunks);
		else
			cds_chunks(&job, 0, (int32_t)(chunks < INT32_MAX ? chunks : INT32_MAX), nullptr);
	}
	if (last) {
		cycle.fresh[0] = cycle.fresh[1] = false;
		return 1;
	}
	if (pixels > 0)
		cycle.fresh[half] = true;
	return 0;
}

void tavo_cds_result(void *frame, int bits, int64_t pixels, int n, const uint32_t *a, const uint32_t *b)
{
	if (n < 1 || pixels <= 0)
		return;
	if (bits > 8)
		write_result_any((uint16_t *)frame, pixels, n, top_of(bits), a, b);
	else
		write_result_any((uint8_t *)frame, pixels, n, 255, a, b);
}

void tavo_subtract_reference(void *frame, const void *reference, int bits, int64_t pixels)
{
	if (pixels <= 0)
		return;
	if ((bits + 7) / 8 == 1)
		subtract_any((uint8_t *)frame, (const uint8_t *)reference, pixels);
	else
		subtract_any((uint16_t *)frame, (const uint16_t *)reference, pixels);
}

int tavo_cmos_correct(const tavoframe &f, const tavocmosdata &d, unsigned switches, int already_subtracted)
{
	return tavo_cmos_correct(f, d, switches, already_subtracted, nullptr);
}

int tavo_cmos_correct(const tavoframe &f, const tavocmosdata &d, unsigned switches, int already_subtracted, copybands *bands)
{
	if (f.pixels == nullptr || f.width <= 0 || f.height <= 0 || f.left < 0 || f.top < 0)
		return 0;
	/* Only a data set of this sensor's size corrects: a missing or smaller
	 * table would be read past its end. */
	const int64_t cells = (int64_t)d.width * d.height;
	if ((int64_t)f.left + f.width > d.width || (int64_t)f.top + f.height > d.height)
		return 0;
	if ((switches & TAVOCMOS_DARK) && (int64_t)d.dark().size() != cells)
		return 0;
	if ((switches & TAVOCMOS_GAIN) && (int64_t)d.gain().size() != cells)
		return 0;
	const int wide = f.bits > 8;
	if (switches & TAVOCMOS_DARK) {
		const correctjob job = { &f, &d, switches, already_subtracted };
		const copybandfn rows = wide ? correct_rows<uint16_t> : correct_rows<uint8_t>;
		/* Rows are corrected independently of each other: a large frame's
		 * rows are shared with the workers, which read the tables at
		 * once, each at its own rows. Its work counts as a copy of the
		 * bytes the pass reads and writes. */
		const bool floats = !d.gain_floats().empty(), darkbytes = !d.dark_bytes().empty();
		const int64_t work = (int64_t)f.width * f.height *
				     ((wide ? 4 : 2) + ((switches & TAVOCMOS_GAIN) ? (floats ? 4 : 8) : 0) +
				      (already_subtracted ? 0 : darkbytes ? 1 : 2));
		if (bands != nullptr && bands->worth_splitting(work))
			bands->run(rows, &job, f.height);
		else
			rows(&job, 0, f.height, nullptr);
	}
	if (switches & TAVOCMOS_DEFECT) {
		if (wide)
			correct_defects<uint16_t>(f, d, bands);
		else
			correct_defects<uint8_t>(f, d, bands);
	}
	return 1;
}

void tavocmosdata::set_dark(std::vector<uint16_t> dark)
{
	m_dark = std::move(dark);
	m_darkbytes.clear();
	bool bytes = !m_dark.empty();
	for (uint16_t v : m_dark)
		bytes = bytes && v < 256;
	/* Half the table's bytes are read per frame. */
	if (bytes)
		m_darkbytes.assign(m_dark.begin(), m_dark.end());
	m_darkbytes.shrink_to_fit();
}

void tavocmosdata::set_gain(std::vector<double> gain)
{
	m_gain = std::move(gain);
	m_gainfloats.clear();
	/* A gain that is not a number makes any pixel 0 whatever its bits; a
	 * denormal float is left out, as a processor that flushes them would
	 * widen it to 0. */
	bool floats = !m_gain.empty();
	for (double g : m_gain) {
		const float f = (float)g;
		floats = floats && (isnan(g) || ((double)f == g && (f == 0 || fabsf(f) >= FLT_MIN)));
		if (!floats)
			break;
	}
	if (floats)
		m_gainfloats.assign(m_gain.begin(), m_gain.end());
	m_gainfloats.shrink_to_fit();
}

void tavocmosdata::set_defects(std::vector<tavodefect> defects)
{
	m_defects = std::move(defects);
	m_plan = tavodefectplan();
}

const tavodefectplan &tavocmosdata::defect_plan(int32_t w, int32_t h, int32_t left, int32_t top) const
{
	tavodefectplan &plan = m_plan;
	if (plan.built && plan.width == w && plan.height == h && plan.left == left && plan.top == top)
		return plan;
	plan = tavodefectplan();
	plan.width = w;
	plan.height = h;
	plan.left = left;
	plan.top = top;
	plan.built = true;
	auto inside = [&](int32_t x, int32_t y) {
		return x >= left && y >= top && (int64_t)x - left < w && (int64_t)y - top < h;
	};
	auto pixel = [&](int32_t x, int32_t y) { return (int64_t)(y - top) * w + (x - left); };
	/* Defects outside the frame or without a neighbour inside it change
	 * nothing and are left out. */
	for (const tavodefect &e : m_defects) {
		if (!inside(e.x, e.y))
			continue;
		tavodefectplan::entry entry = {};
		entry.at = (uint32_t)pixel(e.x, e.y);
		for (int i = 0; i < 4; i++) {
			if (e.weight[i] == 0 || !inside(e.nx[i], e.ny[i]))
				continue;
			entry.delta[i] = (int32_t)(pixel(e.nx[i], e.ny[i]) - entry.at);
			entry.weight[i] = e.weight[i];
			entry.weights += e.weight[i];
		}
		if (entry.weights != 0)
			plan.entries.push_back(entry);
	}
	/* A defect that reads another defect's pixel sees it corrected or not
	 * by the list's order, which then holds. Reading its own pixel is no
	 * such read: the same pixel's entries stay in one row, in list order. */
	std::vector<uint32_t> written(plan.entries.size());
	for (size_t k = 0; k < plan.entries.size(); k++)
		written[k] = plan.entries[k].at;
	std::sort(written.begin(), written.end());
	plan.independent = true;
	for (const tavodefectplan::entry &e : plan.entries)
		for (int i = 0; i < 4 && plan.independent; i++)
			if (e.weight[i] != 0 && e.delta[i] != 0 &&
			    std::binary_search(written.begin(), written.end(), (uint32_t)((int64_t)e.at + e.delta[i])))
				plan.independent = false;
	if (plan.independent) {
		std::stable_sort(plan.entries.begin(), plan.entries.end(),
				 [](const tavodefectplan::entry &a, const tavodefectplan::entry &b) { return a.at < b.at; });
		plan.rowstart.resize((size_t)h + 1);
		size_t k = 0;
		for (int32_t y = 0; y <= h; y++) {
			while (k < plan.entries.size() && plan.entries[k].at < (int64_t)y * w)
				k++;
			plan.rowstart[(size_t)y] = (uint32_t)k;
		}
	}
	return plan;
}
