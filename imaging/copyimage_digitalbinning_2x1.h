/* Digital binning with a fixed 2 by 1 block, summed with fixed forward
 * steps when the orientation walks rows forward. */
#pragma once

#include "copyimage_digitalbinning.h"

class copyimage_digitalbinning_2x1 : public copyimage_digitalbinning
{
public:
	copyimage_digitalbinning_2x1();
	~copyimage_digitalbinning_2x1() override;

	int copy_frame(void *dst, const char *src, void *extra) override;
	int initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst, void *extra) override;
};
