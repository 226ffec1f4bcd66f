/* Row copy of a region lying in one half of a tap-interleaved frame, whose
 * even source rows carry the upper image half and odd rows the lower. */
#pragma once

#include "copyimage.h"

class copyimage_interleave_oneside : public copyimage
{
public:
	copyimage_interleave_oneside();
	~copyimage_interleave_oneside() override;

	int initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst, void *extra) override;
};
