/* Oriented (mirrored or rotated) copy of a region lying in one half of a
 * tap-interleaved frame. */
#pragma once

#include "copyimage_orientaion.h"

class copyimage_interleave_oneside_nocontinuous : public copyimage_orientaion
{
public:
	copyimage_interleave_oneside_nocontinuous();
	~copyimage_interleave_oneside_nocontinuous() override;

	int initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst, void *extra) override;
};
