/* Copy of a capture buffer that stacks several frames: the region of every
 * frame, row by row, frames one after the other in the destination. */
#pragma once

#include "copyimage.h"

class copyimage_verticalbundle_continuous : public copyimage
{
public:
	copyimage_verticalbundle_continuous();
	~copyimage_verticalbundle_continuous() override;

	int copy_frame(void *dst, const char *src, void *extra) override;
	int initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst, void *extra) override;
	int get_dstframebytes() override;

protected:
	/* Frame count, source and destination frame steps from the bundle, and
	 * the bound of every frame's reads; false when the walk leaves it. */
	bool setup_bundle(const IMAGEPARAM &src, const BUNDLEINFO *bundle, const copywalk &w);

	int32_t m_frames = 0;
	int32_t m_srcframestep = 0;
	int32_t m_dstframestep = 0;
	copywalk m_walk;
};
