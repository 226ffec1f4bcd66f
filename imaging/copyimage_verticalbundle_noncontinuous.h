/* Oriented copy of every frame of a frame bundle. */
#pragma once

#include "copyimage_verticalbundle_continuous.h"

class copyimage_verticalbundle_noncontinuous : public copyimage_verticalbundle_continuous
{
public:
	copyimage_verticalbundle_noncontinuous();
	~copyimage_verticalbundle_noncontinuous() override;

	int initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst, void *extra) override;
};
