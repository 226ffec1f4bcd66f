/*
 * Sets up an oriented walk, mirrored or turned if asked, over the frames of a bundle; copying and
 * the destination size come from the continuous class, which uses the walk and steps stored here.
 */
#include "copyimage_verticalbundle_noncontinuous.h"

#include "imagingerr.h"

copyimage_verticalbundle_noncontinuous::copyimage_verticalbundle_noncontinuous() = default;

copyimage_verticalbundle_noncontinuous::~copyimage_verticalbundle_noncontinuous() = default;

int copyimage_verticalbundle_noncontinuous::initialize(COPY_STREAMTYPE type, IMAGEPARAM src,
						       IMAGEPARAM dst, void *extra)
{
	int r = copyimage::initialize(type, src, dst, extra);
	if (r < 0)
		return r;
	m_valid = false;
	const BUNDLEINFO *bundle = static_cast<const BUNDLEINFO *>(extra);
	const int64_t R = bundle && bundle->rowbytes > 0 ? bundle->rowbytes
							  : src.st.get_input_rowbytes(src.width);
	const int code = copy_orientation_code(type);
	const int32_t b = output_samplebytes(dst.st);
	if (b <= 0)
		return imgerr::invalidsubarray;
	const int32_t x = src.st.get_input_rowbytes(dst.left);
	// Offset of the row's last sample: at 2 bytes per pixel, left 10 and width 100 give 220 - 2 =
	// 218.
	const int32_t xlast = src.st.get_input_rowbytes(dst.left + dst.width) - b;
	copywalk w = copywalk_oriented(code, 0, R, dst.top, dst.width, dst.height, x, xlast, b);
	// From code 4 on, a region column fills an output row.
	w.dstrowbytes = dst.st.get_output_rowbytes(code < 4 ? dst.width : dst.height);
	if (!setup_bundle(src, bundle, w))
		return imgerr::invalidsubarray;
	m_dstrowbytes = w.dstrowbytes;
	m_rows = w.rows;
	m_walk = w;
	m_valid = true;
	return imgerr::success;
}
