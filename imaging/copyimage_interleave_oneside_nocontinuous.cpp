/*
 * Picks the row formula for the half that holds the region and passes it to setup_walk, which also
 * decides m_valid.
 */
#include "copyimage_interleave_oneside_nocontinuous.h"

#include "imagingerr.h"

copyimage_interleave_oneside_nocontinuous::copyimage_interleave_oneside_nocontinuous() = default;

copyimage_interleave_oneside_nocontinuous::~copyimage_interleave_oneside_nocontinuous() = default;

int copyimage_interleave_oneside_nocontinuous::initialize(COPY_STREAMTYPE type, IMAGEPARAM src,
							  IMAGEPARAM dst, void *extra)
{
	int r = copyimage::initialize(type, src, dst, extra);
	if (r < 0)
		return r;
	m_valid = false;
	const int32_t Hs = src.height, h = Hs / 2;
	const int64_t o = src.st.get_input_rowbytes(src.width);
	/* Image row y sits at source row 2y (upper half) or 2Hs - 1 - 2y. */
	if (dst.top + dst.height <= h)
		return setup_walk(copy_orientation_code(type), 0, 2 * o, src, dst);
	// The base is where image row 0 would fall, outside the frame: with Hs = 8 it is row 15, and
	// row 4 lands on source row 7.
	if (dst.top >= h)
		return setup_walk(copy_orientation_code(type), (2 * (int64_t)Hs - 1) * o, -2 * o,
				  src, dst);
	return imgerr::invalidparam;
}
