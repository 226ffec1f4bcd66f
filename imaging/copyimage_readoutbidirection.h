/* Copy of bundle frames that each arrive read top-down or bottom-up, as the
 * frame's footer says; the grabber fills the per-frame direction table
 * (get_copyimage_optionpointer) before every copy. */
#pragma once

#include "copyimage.h"

struct COPYIMAGE_READOUTOPTION {
	int32_t state;
	int32_t count;
	int32_t *directions;
};

class copyimage_readoutbidirection : public copyimage
{
public:
	copyimage_readoutbidirection();
	~copyimage_readoutbidirection() override;

	int copy_frame(void *dst, const char *src, void *extra) override;
	int initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst, void *extra) override;
	int get_copyimage_optiontype() const override;
	void *get_copyimage_optionpointer() override;

protected:
	int32_t m_frames = 0;
	int32_t m_srcframestep = 0;
	int32_t m_dstframestep = 0;
	copywalk m_normal;
	copywalk m_reversed;
	COPYIMAGE_READOUTOPTION m_option = { 0, 0, nullptr };
};
