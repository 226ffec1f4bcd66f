/*
 * Reduces a region within one half of the frame to a start offset and a signed step of two source
 * rows, which the inherited copy then uses. Only codes 0 and 2 are accepted.
 */
#include "copyimage_interleave_oneside.h"

#include "imagingerr.h"

copyimage_interleave_oneside::copyimage_interleave_oneside() = default;

copyimage_interleave_oneside::~copyimage_interleave_oneside() = default;

int copyimage_interleave_oneside::initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst,
					     void *extra)
{
	int r = copyimage::initialize(type, src, dst, extra);
	if (r < 0)
		return r;
	m_valid = false;
	const int32_t Hs = src.height, h = Hs / 2, T = dst.top, H = dst.height;
	const int32_t o = src.st.get_input_rowbytes(src.width);
	int64_t row;
	int32_t step;
	switch (copy_orientation_code(type)) {
	case 0:
		// With Hs = 8, T = 1 starts at source row 2 going down, while T = 5 starts at row 5 going
		// up.
		if (T + H <= h) {
			row = 2 * (int64_t)T, step = 2;
		} else if (T < h) {
			return imgerr::invalidparam;
		} else {
			row = 2 * ((int64_t)Hs - T) - 1, step = -2;
		}
		break;
	case 2:
		/* T counts rows of the flipped frame. */
		if (T >= Hs - h) {
			// Flipped row T is image row Hs - 1 - T: with Hs = 8, T = 5 is image row 2, at source
			// row 4.
			row = 2 * ((int64_t)Hs - T) - 2, step = -2;
		} else if (Hs - H - T < h) {
			return imgerr::invalidparam;
		} else {
			row = 2 * (int64_t)T + 1, step = 2;
		}
		break;
	default:
		return imgerr::invalidparam;
	}
	// This walk only serves the bounds check; one "pixel" is a whole row of m_copybytes.
	copywalk w;
	w.start = row * o + src.st.get_input_rowbytes(dst.left);
	w.rowstep = step * o;
	w.pixels = 1;
	w.rows = H;
	w.dstrowbytes = m_dstrowbytes;
	w.samplebytes = m_copybytes;
	if (!w.fits(m_srcframebytes))
		return imgerr::invalidsubarray;
	m_srcoffset = (int32_t)w.start;
	m_srcrowstep = w.rowstep;
	m_valid = m_plainfits = true;
	return imgerr::success;
}
