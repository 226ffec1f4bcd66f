/*
 * Copies the same region out of every frame in a bundle, placing the results one after another.
 * initialize describes the region of one frame as a walk, and setup_bundle works out the steps
 * between frames and checks the reads; copy_frame then hands walk and steps to copywalk_run in one
 * call. Only orientation codes 0 and 2 are accepted here, which keep the samples of a row in
 * order.
 */
#include "copyimage_verticalbundle_continuous.h"

#include "imagingerr.h"

copyimage_verticalbundle_continuous::copyimage_verticalbundle_continuous() = default;

copyimage_verticalbundle_continuous::~copyimage_verticalbundle_continuous() = default;

bool copyimage_verticalbundle_continuous::setup_bundle(const IMAGEPARAM &src,
						       const BUNDLEINFO *bundle, const copywalk &w)
{
	(void)src;
	m_frames = bundle ? bundle->frames : 1;
	m_srcframestep = bundle ? bundle->framestep : 0;
	// Taken from the walk's rows, not the region height, so it also holds for a derived class
	// whose walk exchanges rows and columns.
	m_dstframestep = (int32_t)(w.dstrowbytes * (int64_t)w.rows);
	if (m_frames < 0 || m_srcframestep < 0)
		return false;
	/* Every frame of the bundle must lie in the capture buffer: the last
	 * frame's walk ends inside the buffer the grabber allocated. */
	copywalk last = w;
	// Four frames 1000 bytes apart put the last walk 3000 bytes further on; a count of zero leaves
	// it at the first frame.
	last.start += (int64_t)(m_frames > 0 ? m_frames - 1 : 0) * m_srcframestep;
	int64_t bound = m_srcframebytes;
	if ((int64_t)m_frames * m_srcframestep > bound)
		bound = (int64_t)m_frames * m_srcframestep;
	return w.fits(bound) && last.fits(bound);
}

int copyimage_verticalbundle_continuous::initialize(COPY_STREAMTYPE type, IMAGEPARAM src,
						    IMAGEPARAM dst, void *extra)
{
	int r = copyimage::initialize(type, src, dst, extra);
	if (r < 0)
		return r;
	m_valid = false;
	const BUNDLEINFO *bundle = static_cast<const BUNDLEINFO *>(extra);
	const int64_t R = bundle && bundle->rowbytes > 0 ? bundle->rowbytes
							  : src.st.get_input_rowbytes(src.width);
	const int64_t x = src.st.get_input_rowbytes(dst.left);
	copywalk w;
	switch (copy_orientation_code(type)) {
	case 0:
		w.start = R * dst.top + x, w.rowstep = (int32_t)R;
		break;
	case 2:
		w.start = R * (dst.top + dst.height - 1) + x, w.rowstep = (int32_t)-R;
		break;
	default:
		return imgerr::unreach;
	}
	w.pixels = 1;
	w.rows = dst.height;
	w.dstrowbytes = m_dstrowbytes;
	w.samplebytes = m_dstrowbytes;
	if (!setup_bundle(src, bundle, w))
		return imgerr::invalidsubarray;
	m_walk = w;
	m_valid = true;
	return imgerr::success;
}

int copyimage_verticalbundle_continuous::copy_frame(void *dst, const char *src, void *)
{
	if (!m_valid)
		return imgerr::unreach;
	// An empty bundle is a valid setup with nothing to copy.
	if (m_frames <= 0)
		return imgerr::success;
	/* The frames of the bundle as one copy. */
	copywalk_set set;
	set.walks = &m_walk;
	set.count = 1;
	set.frames = m_frames;
	set.srcframestep = m_srcframestep;
	set.dstframestep = m_dstframestep;
	const int r = copywalk_run(m_bands, set, dst, src);
	return r < 0 ? r : imgerr::success;
}

int copyimage_verticalbundle_continuous::get_dstframebytes()
{
	return (int)((int64_t)m_dstframestep * (m_frames > 0 ? m_frames : 0));
}
