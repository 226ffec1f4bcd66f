/* Vertical-line binning of exactly 16 rows, summed unrolled. */
#pragma once

#include "copyimage_digitalbinning_verticalline.h"

/* Only new_worker changes behaviour. The number of summed rows still comes from the block size the
   base class computed, not from a constant in this class. */
class copyimage_digitalbinning_verticalline16 : public copyimage_digitalbinning_verticalline
{
public:
	copyimage_digitalbinning_verticalline16();
	~copyimage_digitalbinning_verticalline16() override;

	int copy_frame(void *dst, const char *src, void *extra) override;
	int initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst, void *extra) override;

protected:
	copythread_dbin_verticalline *new_worker() override;
};
