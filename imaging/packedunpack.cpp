#include "packedunpack.h"

#include "copylut.h"
#include "widekernel.h"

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
/* The same loops built for SSSE3 as well: its byte shuffle lets the compiler
 * vectorise the three-byte groups, which the x86-64 baseline cannot. */
template <int L>
__attribute__((target("ssse3"))) void unpack_band_ssse3(const packedband &job,
							 const std::atomic<int> *abort)
{
	if (job.samples)
		unpack_band<L, true>(job, abort);
	else
		unpack_band<L, false>(job, abort);
}
#endif

template <int L>
void unpack_band_layout(const packedband &job, const std::atomic<int> *abort)
{
#ifdef WIDEKERNEL_X86
	if (widekernel_ssse3()) {
		unpack_band_ssse3<L>(job, abort);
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

void packedband_run(const packedband &job, const std::atomic<int> *abort)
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
