#include "copyimage_digitalbinning_1x2.h"

#include <string.h>

#include "imagingerr.h"

copyimage_digitalbinning_1x2::copyimage_digitalbinning_1x2() = default;

copyimage_digitalbinning_1x2::~copyimage_digitalbinning_1x2() = default;

int copyimage_digitalbinning_1x2::initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst,
					     void *extra)
{
	return copyimage_digitalbinning::initialize(type, src, dst, extra);
}

int copyimage_digitalbinning_1x2::copy_frame(void *dst, const char *src, void *extra)
{
	if (!m_valid)
		return imgerr::unreach;
	/* The second row of a block lies one row below only when the walk
	 * starts at the block's top row and runs forward along it. */
	if (m_code != 0 || m_P != 2)
		return copyimage_digitalbinning::copy_frame(dst, src, extra);
	uint8_t *d = static_cast<uint8_t *>(dst);
	const uint8_t *s = reinterpret_cast<const uint8_t *>(src) + m_srcoffset;
	for (int32_t r = 0; r < m_rows; r++) {
		uint16_t *o = reinterpret_cast<uint16_t *>(d);
		const uint8_t *s2 = s + m_R;
		for (int32_t c = 0; c < m_samples; c++) {
			uint16_t a, b;
			memcpy(&a, s + 2 * c, 2);
			memcpy(&b, s2 + 2 * c, 2);
			const uint32_t sum = (uint32_t)a + b;
			o[c] = sum > 65535u ? 65535u : (uint16_t)sum;
		}
		s += m_stridestep;
		d += m_dstrowbytes;
	}
	return imgerr::success;
}
