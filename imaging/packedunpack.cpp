#include "packedunpack.h"

#include "copylut.h"
#include "widekernel.h"

#ifdef WIDEKERNEL_X86
#include <immintrin.h>
#endif

namespace {

/* The three layouts the pair tables are built for (see copylut_first_sample
 * and copylut_second_sample). */
enum packedlayout { LAYOUT_LOWFIRST_SPLIT, LAYOUT_LOWFIRST, LAYOUT_HIGHFIRST };

template <int L>
inline uint32_t first_sample(uint32_t p0, uint32_t p1)
{
	if (L == LAYOUT_HIGHFIRST)
		return (p0 << 4) | (p1 & 0xF);
	return ((p1 & 0xF) << 8) | p0;
}

template <int L>
inline uint32_t second_sample(uint32_t p1, uint32_t p2)
{
	if (L == LAYOUT_LOWFIRST_SPLIT)
		return ((p1 >> 4) << 8) | p2;
	return (p2 << 4) | (p1 >> 4);
}

template <bool Lookup>
inline uint16_t sample_out(uint32_t v, const uint16_t *samples)
{
	return Lookup ? samples[v] : (uint16_t)v;
}

/* One output row of n pixels from the groups starting at g; parity 1 starts
 * with the second sample of the first group. Reads exactly the bytes the
 * table form reads: p0,p1 for a first sample, p1,p2 for a second. */
template <int L, bool Lookup>
inline __attribute__((always_inline)) void unpack_row(uint16_t *o, const uint8_t *g, int32_t n,
						      int32_t parity, const uint16_t *samples)
{
	if (parity && n > 0) {
		*o++ = sample_out<Lookup>(second_sample<L>(g[1], g[2]), samples);
		g += 3;
		n--;
	}
	const int32_t pairs = n / 2;
	for (int32_t k = 0; k < pairs; k++) {
		const uint32_t p0 = g[3 * k], p1 = g[3 * k + 1], p2 = g[3 * k + 2];
		o[2 * k] = sample_out<Lookup>(first_sample<L>(p0, p1), samples);
		o[2 * k + 1] = sample_out<Lookup>(second_sample<L>(p1, p2), samples);
	}
	if (n & 1)
		o[2 * pairs] = sample_out<Lookup>(
			first_sample<L>(g[3 * pairs], g[3 * pairs + 1]), samples);
}

template <int L, bool Lookup>
inline __attribute__((always_inline)) void unpack_band(const packedband &job,
						       const std::atomic<int> *abort)
{
	uint8_t *d = job.dst;
	const uint8_t *g = job.first - job.parity;
	for (int32_t r = 0; r < job.rows; r++) {
		if (abort && abort->load(std::memory_order_relaxed))
			return;
		unpack_row<L, Lookup>(reinterpret_cast<uint16_t *>(d), g, job.pixels, job.parity,
				      job.samples);
		d += job.dstrowbytes;
		g += job.rowstep;
	}
}

template <int L>
void unpack_band_portable(const packedband &job, const std::atomic<int> *abort)
{
	if (job.samples)
		unpack_band<L, true>(job, abort);
	else
		unpack_band<L, false>(job, abort);
}

#ifdef WIDEKERNEL_X86
/*
 * Vector forms. Each three-byte group gives two 16-bit words by a byte
 * shuffle, and every layout's samples are then
 *     sample = (word & m1) | ((word >> 4) & m2)
 * with its own byte order and masks for the first and the second sample of
 * a group. Four groups (12 bytes read, 16 loaded) give eight samples per
 * SSSE3 step, eight groups (28 bytes loaded) sixteen per AVX2 step. A step
 * runs only while its load stays inside the bytes the row's scalar form
 * reads (the AVX2 build takes two such steps at a time while the row lasts);
 * the rest of the row is unpacked one group at a time as before.
 */
struct vectorform {
	uint8_t first[2], second[2]; // group bytes of each word's low and high byte
	uint16_t m1first, m2first, m1second, m2second;
};

const vectorform vectorforms[3] = {
	{ { 0, 1 }, { 2, 1 }, 0x0FFF, 0x0000, 0x00FF, 0x0F00 }, // LAYOUT_LOWFIRST_SPLIT
	{ { 0, 1 }, { 1, 2 }, 0x0FFF, 0x0000, 0x0000, 0x0FFF }, // LAYOUT_LOWFIRST
	{ { 1, 0 }, { 1, 2 }, 0x000F, 0x0FF0, 0x0000, 0x0FFF }, // LAYOUT_HIGHFIRST
};

struct vectorconst {
	alignas(16) uint8_t shuffle[16];
	alignas(16) uint16_t m1[8];
	alignas(16) uint16_t m2[8];
};

vectorconst vector_constants(int layout)
{
	const vectorform &f = vectorforms[layout];
	vectorconst c;
	for (int k = 0; k < 4; k++) {
		c.shuffle[4 * k] = (uint8_t)(3 * k + f.first[0]);
		c.shuffle[4 * k + 1] = (uint8_t)(3 * k + f.first[1]);
		c.shuffle[4 * k + 2] = (uint8_t)(3 * k + f.second[0]);
		c.shuffle[4 * k + 3] = (uint8_t)(3 * k + f.second[1]);
		c.m1[2 * k] = f.m1first, c.m1[2 * k + 1] = f.m1second;
		c.m2[2 * k] = f.m2first, c.m2[2 * k + 1] = f.m2second;
	}
	return c;
}

/* Stores count samples: as they are, or through the sample table. */
template <bool Lookup>
inline __attribute__((always_inline)) void put_samples(uint16_t *o, const uint16_t *words, int count,
							const uint16_t *samples)
{
	if (Lookup) {
		for (int i = 0; i < count; i++)
			o[i] = samples[words[i]];
	} else {
		memcpy(o, words, 2 * (size_t)count);
	}
}

/* Ends a row from group k on, one group at a time (the scalar form). */
template <int L, bool Lookup>
inline __attribute__((always_inline)) void unpack_rest(uint16_t *o, const uint8_t *g, int32_t k, int32_t n,
						       const uint16_t *samples)
{
	const int32_t pairs = n / 2;
	for (; k < pairs; k++) {
		const uint32_t p0 = g[3 * k], p1 = g[3 * k + 1], p2 = g[3 * k + 2];
		o[2 * k] = sample_out<Lookup>(first_sample<L>(p0, p1), samples);
		o[2 * k + 1] = sample_out<Lookup>(second_sample<L>(p1, p2), samples);
	}
	if (n & 1)
		o[2 * pairs] = sample_out<Lookup>(first_sample<L>(g[3 * pairs], g[3 * pairs + 1]), samples);
}

/* Bytes of a row of n samples (after the parity sample) the scalar form
 * reads from its first group on. */
inline int64_t readable_bytes(int32_t n)
{
	return 3 * (int64_t)(n / 2) + ((n & 1) ? 2 : 0);
}

template <int L, bool Lookup>
__attribute__((target("ssse3"))) void unpack_band_ssse3(const packedband &job, const std::atomic<int> *abort)
{
	const vectorconst c = vector_constants(L);
	const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i *>(c.shuffle));
	const __m128i m1 = _mm_load_si128(reinterpret_cast<const __m128i *>(c.m1));
	const __m128i m2 = _mm_load_si128(reinterpret_cast<const __m128i *>(c.m2));
	uint8_t *d = job.dst;
	const uint8_t *row = job.first - job.parity;
	for (int32_t r = 0; r < job.rows; r++, d += job.dstrowbytes, row += job.rowstep) {
		if (abort && abort->load(std::memory_order_relaxed))
			return;
		uint16_t *o = reinterpret_cast<uint16_t *>(d);
		const uint8_t *g = row;
		int32_t n = job.pixels;
		if (job.parity && n > 0) {
			*o++ = sample_out<Lookup>(second_sample<L>(g[1], g[2]), job.samples);
			g += 3;
			n--;
		}
		const int64_t readable = readable_bytes(n);
		int32_t k = 0;
		for (; 3 * (int64_t)k + 16 <= readable; k += 4) {
			__m128i w = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(g + 3 * k)), shuffle);
			w = _mm_or_si128(_mm_and_si128(w, m1), _mm_and_si128(_mm_srli_epi16(w, 4), m2));
			if (Lookup) {
				alignas(16) uint16_t words[8];
				_mm_store_si128(reinterpret_cast<__m128i *>(words), w);
				put_samples<true>(o + 2 * k, words, 8, job.samples);
			} else {
				_mm_storeu_si128(reinterpret_cast<__m128i *>(o + 2 * k), w);
			}
		}
		unpack_rest<L, Lookup>(o, g, k, n, job.samples);
	}
}

template <int L, bool Lookup>
__attribute__((target("avx2"))) void unpack_band_avx2(const packedband &job, const std::atomic<int> *abort)
{
	const vectorconst c = vector_constants(L);
	const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i *>(c.shuffle));
	const __m128i m1 = _mm_load_si128(reinterpret_cast<const __m128i *>(c.m1));
	const __m128i m2 = _mm_load_si128(reinterpret_cast<const __m128i *>(c.m2));
	const __m256i shuffle2 = _mm256_broadcastsi128_si256(shuffle);
	const __m256i m12 = _mm256_broadcastsi128_si256(m1);
	const __m256i m22 = _mm256_broadcastsi128_si256(m2);
	uint8_t *d = job.dst;
	const uint8_t *row = job.first - job.parity;
	for (int32_t r = 0; r < job.rows; r++, d += job.dstrowbytes, row += job.rowstep) {
		if (abort && abort->load(std::memory_order_relaxed))
			return;
		uint16_t *o = reinterpret_cast<uint16_t *>(d);
		const uint8_t *g = row;
		int32_t n = job.pixels;
		if (job.parity && n > 0) {
			*o++ = sample_out<Lookup>(second_sample<L>(g[1], g[2]), job.samples);
			g += 3;
			n--;
		}
		const int64_t readable = readable_bytes(n);
		int32_t k = 0;
		/* Each lane shuffles its own four groups: the lanes load 12 bytes
		 * apart. Two vectors a step while the row lasts (the loop's own
		 * cost is then paid once per 32 samples), then one. */
		for (; 3 * (int64_t)k + 52 <= readable; k += 16) {
			const uint8_t *p = g + 3 * k;
			__m256i a = _mm256_inserti128_si256(
				_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))),
				_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 12)), 1);
			__m256i b = _mm256_inserti128_si256(
				_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 24))),
				_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 36)), 1);
			a = _mm256_shuffle_epi8(a, shuffle2);
			b = _mm256_shuffle_epi8(b, shuffle2);
			a = _mm256_or_si256(_mm256_and_si256(a, m12), _mm256_and_si256(_mm256_srli_epi16(a, 4), m22));
			b = _mm256_or_si256(_mm256_and_si256(b, m12), _mm256_and_si256(_mm256_srli_epi16(b, 4), m22));
			if (Lookup) {
				alignas(32) uint16_t words[32];
				_mm256_store_si256(reinterpret_cast<__m256i *>(words), a);
				_mm256_store_si256(reinterpret_cast<__m256i *>(words + 16), b);
				put_samples<true>(o + 2 * k, words, 32, job.samples);
			} else {
				_mm256_storeu_si256(reinterpret_cast<__m256i *>(o + 2 * k), a);
				_mm256_storeu_si256(reinterpret_cast<__m256i *>(o + 2 * k + 16), b);
			}
		}
		for (; 3 * (int64_t)k + 28 <= readable; k += 8) {
			const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(g + 3 * k));
			const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(g + 3 * k + 12));
			__m256i w = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1),
							shuffle2);
			w = _mm256_or_si256(_mm256_and_si256(w, m12), _mm256_and_si256(_mm256_srli_epi16(w, 4), m22));
			if (Lookup) {
				alignas(32) uint16_t words[16];
				_mm256_store_si256(reinterpret_cast<__m256i *>(words), w);
				put_samples<true>(o + 2 * k, words, 16, job.samples);
			} else {
				_mm256_storeu_si256(reinterpret_cast<__m256i *>(o + 2 * k), w);
			}
		}
		for (; 3 * (int64_t)k + 16 <= readable; k += 4) {
			__m128i w = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(g + 3 * k)), shuffle);
			w = _mm_or_si128(_mm_and_si128(w, m1), _mm_and_si128(_mm_srli_epi16(w, 4), m2));
			if (Lookup) {
				alignas(16) uint16_t words[8];
				_mm_store_si128(reinterpret_cast<__m128i *>(words), w);
				put_samples<true>(o + 2 * k, words, 8, job.samples);
			} else {
				_mm_storeu_si128(reinterpret_cast<__m128i *>(o + 2 * k), w);
			}
		}
		unpack_rest<L, Lookup>(o, g, k, n, job.samples);
	}
}
#endif

template <int L>
void unpack_band_layout(const packedband &job, const std::atomic<int> *abort)
{
#ifdef WIDEKERNEL_X86
	if (widekernel_avx2()) {
		if (job.samples)
			unpack_band_avx2<L, true>(job, abort);
		else
			unpack_band_avx2<L, false>(job, abort);
		return;
	}
	if (widekernel_ssse3()) {
		if (job.samples)
			unpack_band_ssse3<L, true>(job, abort);
		else
			unpack_band_ssse3<L, false>(job, abort);
		return;
	}
#endif
	unpack_band_portable<L>(job, abort);
}

} // namespace

void packedband_use_layout(packedband &job, const copylut_state &lut, int32_t parity)
{
	job.layout = lut.packed_layout();
	job.samples = lut.samples_identity ? nullptr : lut.samples;
	job.parity = parity & 1;
}

namespace {

void run_band(const packedband &job, const std::atomic<int> *abort)
{
	if (job.layout && job.pairstep == 3) {
		if (job.layout == 0x40000000)
			unpack_band_layout<LAYOUT_LOWFIRST_SPLIT>(job, abort);
		else if (job.layout == 0x20000000)
			unpack_band_layout<LAYOUT_LOWFIRST>(job, abort);
		else
			unpack_band_layout<LAYOUT_HIGHFIRST>(job, abort);
		return;
	}
	uint8_t *d = job.dst;
	const uint8_t *f = job.first;
	const uint8_t *s = job.second;
	const int32_t pairs = job.pixels / 2;
	const bool tail = job.pixels & 1;
	const uint16_t *even = job.even;
	const uint16_t *odd = job.odd;
	for (int32_t r = 0; r < job.rows; r++) {
		if (abort && abort->load(std::memory_order_relaxed))
			return;
		uint16_t *o = reinterpret_cast<uint16_t *>(d);
		if (job.pairstep == 3) {
			/* The common forward case with a constant step, so the
			 * compiler can unroll it. */
			for (int32_t k = 0; k < pairs; k++) {
				o[2 * k] = even[packed_load16(f + 3 * k)];
				o[2 * k + 1] = odd[packed_load16(s + 3 * k)];
			}
		} else {
			for (int32_t k = 0; k < pairs; k++) {
				o[2 * k] = even[packed_load16(f + (intptr_t)k * job.pairstep)];
				o[2 * k + 1] = odd[packed_load16(s + (intptr_t)k * job.pairstep)];
			}
		}
		if (tail)
			o[2 * pairs] = even[packed_load16(f + (intptr_t)pairs * job.pairstep)];
		d += job.dstrowbytes;
		f += job.rowstep;
		s += job.rowstep;
	}
}

/* Rows row0..row0+rows-1 of a band. */
packedband subband(const packedband &job, int32_t row0, int32_t rows)
{
	packedband part = job;
	part.rows = rows;
	part.dst += (intptr_t)row0 * job.dstrowbytes;
	part.first += (intptr_t)row0 * job.rowstep;
	part.second += (intptr_t)row0 * job.rowstep;
	return part;
}

/* Rows that reach the frame's end, word by word through the tables (the
 * table form of every layout gives the samples the bit forms give). */
void run_rows_upto(const packedband &job, const std::atomic<int> *abort)
{
	if (!job.even || !job.odd)
		return;
	for (int32_t r = 0; r < job.rows; r++) {
		if (abort && abort->load(std::memory_order_relaxed))
			return;
		uint16_t *o = reinterpret_cast<uint16_t *>(job.dst + (intptr_t)r * job.dstrowbytes);
		const uint8_t *f = job.first + (intptr_t)r * job.rowstep;
		const uint8_t *s = job.second + (intptr_t)r * job.rowstep;
		for (int32_t i = 0; i < job.pixels; i++) {
			const intptr_t k = (intptr_t)(i / 2) * job.pairstep;
			o[i] = (i & 1) ? job.odd[packed_load16_upto(s + k, job.end)]
				       : job.even[packed_load16_upto(f + k, job.end)];
		}
	}
}

/* Bytes past a row's first pointer up to the end of the last word the row
 * reads. */
int64_t row_reach(const packedband &job)
{
	const int64_t ps = job.pairstep;
	const int64_t ke = (job.pixels - 1) / 2;
	int64_t hi = (ke * ps > 0 ? ke * ps : 0) + 2;
	if (job.pixels >= 2) {
		const int64_t ko = job.pixels / 2 - 1;
		const int64_t odd = (job.second - job.first) + (ko * ps > 0 ? ko * ps : 0) + 2;
		hi = odd > hi ? odd : hi;
	}
	return hi;
}

} // namespace

void packedband_run(const packedband &job, const std::atomic<int> *abort)
{
	if (!job.end || job.rows <= 0 || job.pixels <= 0) {
		run_band(job, abort);
		return;
	}
	/* Row r reads up to first + r * rowstep + reach: with rows walked
	 * forward the rows that reach the end are the last ones, walked
	 * backward the first ones. */
	const int64_t room = (job.end - job.first) - row_reach(job);
	const int64_t step = job.rowstep, rows = job.rows;
	int64_t cut0 = rows, cut1 = rows; // rows [cut0, cut1) reach the end
	if (step > 0) {
		cut0 = room < 0 ? 0 : room / step + 1;
		if (cut0 > rows)
			cut0 = rows;
	} else if (step < 0) {
		cut0 = 0;
		cut1 = room >= 0 ? 0 : (-room + (-step) - 1) / (-step);
		if (cut1 > rows)
			cut1 = rows;
	} else if (room < 0) {
		cut0 = 0;
	}
	if (cut0 >= cut1) {
		run_band(job, abort);
		return;
	}
	if (cut0 > 0)
		run_band(subband(job, 0, (int32_t)cut0), abort);
	run_rows_upto(subband(job, (int32_t)cut0, (int32_t)(cut1 - cut0)), abort);
	if (cut1 < rows)
		run_band(subband(job, (int32_t)cut1, (int32_t)(rows - cut1)), abort);
}

void packedband_rows(const void *band, int32_t row0, int32_t rows, const std::atomic<int> *abort)
{
	packedband_run(subband(*static_cast<const packedband *>(band), row0, rows), abort);
}

void packedwalk_run(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t pixstep,
		    int32_t rowstep, int32_t pixels, int32_t rows, const uint16_t *table)
{
	for (int32_t r = 0; r < rows; r++) {
		uint16_t *o = reinterpret_cast<uint16_t *>(dst);
		const uint8_t *p = src;
		for (int32_t i = 0; i < pixels; i++) {
			o[i] = table[packed_load16(p)];
			p += pixstep;
		}
		dst += dstrowbytes;
		src += rowstep;
	}
}

bool packedband_at_memory_speed(const packedband &job)
{
#ifdef WIDEKERNEL_X86
	return job.layout && job.pairstep == 3 && !job.samples && widekernel_avx2();
#else
	(void)job;
	return false;
#endif
}
