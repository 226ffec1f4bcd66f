/*
 * Copies a region in any orientation through a single walk. setup_walk turns the region and a
 * linear row formula into m_walk and validates it, and copy_frame runs that walk. Subclasses with
 * another row layout supply their own rowbase and rowdelta.
 */
#include "copyimage_orientaion.h"

#include "imagingerr.h"

copyimage_orientaion::copyimage_orientaion() = default;

copyimage_orientaion::~copyimage_orientaion() = default;

int copyimage_orientaion::setup_walk(int code, int64_t rowbase, int64_t rowdelta,
				     const IMAGEPARAM &src, const IMAGEPARAM &dst)
{
	const int32_t b = output_samplebytes(dst.st);
	const int32_t x = src.st.get_input_rowbytes(dst.left);
	// Offset of the row's last sample, from which walks that run right to left can start.
	const int32_t xlast = src.st.get_input_rowbytes(dst.left + dst.width) - b;

	if (dst.st.kind() == STREAMKIND_MONO_PACKED || m_samplemode == 3 || b <= 0) {
		/* Packed rows are copied as bytes in source order; the orientation
		 * code does not apply to them. */
		m_walk = copywalk();
		m_walk.start = rowbase + (int64_t)dst.top * rowdelta + x;
		m_walk.pixstep = 0;
		m_walk.rowstep = (int32_t)rowdelta;
		// The whole output row counts as one sample, so no step within the row is needed.
		m_walk.pixels = 1;
		m_walk.rows = dst.height;
		m_walk.dstrowbytes = dst.st.get_output_rowbytes(dst.width);
		m_walk.samplebytes = m_walk.dstrowbytes;
	} else {
		m_walk = copywalk_oriented(code, rowbase, rowdelta, dst.top, dst.width, dst.height, x,
					   xlast, b);
		// From code 4 on, an output row holds a source column, so its length follows the region's
		// height.
		m_walk.dstrowbytes = dst.st.get_output_rowbytes(code < 4 ? dst.width : dst.height);
	}
	m_dstrowbytes = m_walk.dstrowbytes;
	m_rows = m_walk.rows;
	m_samples = m_walk.pixels;
	m_srcoffset = (int32_t)m_walk.start;
	m_samplestep = m_walk.pixstep;
	m_stridestep = m_walk.rowstep;
	// m_valid is cleared explicitly because initialize does not reset it before calling here.
	if (m_walk.samplebytes <= 0 || !m_walk.fits(m_srcframebytes)) {
		m_valid = false;
		return imgerr::invalidsubarray;
	}
	m_valid = true;
	return imgerr::success;
}

int copyimage_orientaion::initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst,
				     void *extra)
{
	int r = copyimage::initialize(type, src, dst, extra);
	if (r < 0)
		return r;
	const int32_t o = src.st.get_input_rowbytes(src.width);
	// In a plain stream image row y starts at y * o, so the base is 0.
	return setup_walk(copy_orientation_code(type), 0, o, src, dst);
}

int copyimage_orientaion::copy_frame(void *dst, const char *src, void *)
{
	if (!m_valid)
		return imgerr::unreach;
	copywalk_set set;
	set.walks = &m_walk;
	set.count = 1;
	const int r = copywalk_run(m_bands, set, dst, src);
	return r < 0 ? r : imgerr::success;
}
