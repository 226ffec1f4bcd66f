/* Digital binning with a fixed 1 by 2 block, summed with fixed forward
 * steps when the orientation walks rows forward. */
#pragma once

#include "copyimage_digitalbinning.h"

class copyimage_digitalbinning_1x2 : public copyimage_digitalbinning
{
public:
	copyimage_digitalbinning_1x2();
	~copyimage_digitalbinning_1x2() override;

	int copy_frame(void *dst, const char *src, void *extra) override;
	int initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst, void *extra) override;
};
