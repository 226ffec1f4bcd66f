/* Binning into a single output row: each output pixel sums v rows of one
 * source column; a worker sums the first half of the row while the calling
 * thread sums the rest. */
#pragma once

#include "copyimage_digitalbinning.h"

class copythread_dbin_verticalline;

class copyimage_digitalbinning_verticalline : public copyimage_digitalbinning
{
public:
	copyimage_digitalbinning_verticalline();
	~copyimage_digitalbinning_verticalline() override;

	int copy_frame(void *dst, const char *src, void *extra) override;
	int initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst, void *extra) override;

protected:
	virtual copythread_dbin_verticalline *new_worker();

	copythread_dbin_verticalline *m_worker = nullptr;
	int32_t m_ownpixels = 0;
	int32_t m_ownsrcoffset = 0;
	int32_t m_owndstoffset = 0;
	/* Summed words of one block, the worker's and the caller's. */
	int32_t *m_lineoffsets = nullptr;
	int32_t m_linecount = 0;
};
