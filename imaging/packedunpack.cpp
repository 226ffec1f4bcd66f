#include "packedunpack.h"

void packedband_run(const packedband &job, const std::atomic<int> *abort)
{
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
