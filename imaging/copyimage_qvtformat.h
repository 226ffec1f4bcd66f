/* Copy of frames in the maker's own format, unchanged: the frame keeps its
 * header and its own length. */
#pragma once

#include "copyimage.h"

class copyimage_qvtformat : public copyimage
{
public:
	copyimage_qvtformat();
	~copyimage_qvtformat() override;

	int copy_frame(void *dst, const char *src, void *extra) override;
	int initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst, void *extra) override;
	int get_dstframebytes() override;

	/* The length of a frame: the header's when the header is valid, else
	 * framebytes; -1 when the header claims more than framebytes. */
	static int64_t frame_length(const char *src, int64_t framebytes);

protected:
	int32_t m_framebytes = 0;
};
