/* Oriented region copy (mirror, flip, rotations) of a plain stream; one per
 * view of a multi-view copy. */
#pragma once

#include "copyimage.h"

class copyimage_orientaion : public copyimage
{
public:
	copyimage_orientaion();
	~copyimage_orientaion() override;

	int copy_frame(void *dst, const char *src, void *extra) override;
	int initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst, void *extra) override;

protected:
	/* Sets the walk of a region whose image row y lies at rowbase + y *
	 * rowdelta in the source, and checks it against the source frame. */
	int setup_walk(int code, int64_t rowbase, int64_t rowdelta, const IMAGEPARAM &src,
		       const IMAGEPARAM &dst);

	copywalk m_walk;
};
