/* Digital binning: every output pixel is the saturated sum of a block of h
 * columns by v rows of 16-bit source pixels, in any orientation. */
#pragma once

#include "copyimage.h"

class copyimage_digitalbinning : public copyimage
{
public:
	copyimage_digitalbinning();
	~copyimage_digitalbinning() override;

	int copy_frame(void *dst, const char *src, void *extra) override;
	int initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst, void *extra) override;

protected:
	void copy_general(uint8_t *dst, const uint8_t *src) const;

	int m_code = 0;
	int32_t m_h = 0;
	int32_t m_v = 0;
	int32_t m_blocksize = 0;
	int32_t *m_offsets = nullptr;
	int32_t m_R = 0;
	int32_t m_P = 0;
};
