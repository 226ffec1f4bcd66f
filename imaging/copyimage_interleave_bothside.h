/* Row copy of a region that crosses the middle of a tap-interleaved frame:
 * two runs, one per half. */
#pragma once

#include "copyimage.h"

class copyimage_interleave_bothside : public copyimage
{
public:
	copyimage_interleave_bothside();
	~copyimage_interleave_bothside() override;

	int copy_frame(void *dst, const char *src, void *extra) override;
	int initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst, void *extra) override;

protected:
	copywalk m_run[2];
};
