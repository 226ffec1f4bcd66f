/* Oriented copy of a region that crosses the middle of a tap-interleaved
 * frame: one oriented walk per half, placed where the orientation puts it. */
#pragma once

#include "copyimage.h"

class copyimage_interleave_bothside_nocontinuous : public copyimage
{
public:
	copyimage_interleave_bothside_nocontinuous();
	~copyimage_interleave_bothside_nocontinuous() override;

	int copy_frame(void *dst, const char *src, void *extra) override;
	int initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst, void *extra) override;

protected:
	copywalk m_run[2];
};
