/*
 * Copies the frames of a bundle, each top-down or bottom-up, to consecutive places in the
 * destination. initialize prepares one walk per direction and clears the option record; the caller
 * then fills the record through get_copyimage_optionpointer, and copy_frame picks m_normal or
 * m_reversed for every frame from it.
 */
#include "copyimage_readoutbidirection.h"

#include <initializer_list>

#include "imagingerr.h"

copyimage_readoutbidirection::copyimage_readoutbidirection() = default;

copyimage_readoutbidirection::~copyimage_readoutbidirection()
{
	delete[] m_option.directions;
}

int copyimage_readoutbidirection::initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst,
					     void *extra)
{
	int r = copyimage::initialize(type, src, dst, extra);
	if (r < 0)
		return r;
	m_valid = false;
	const BUNDLEINFO *bundle = static_cast<const BUNDLEINFO *>(extra);
	const int64_t o = src.st.get_input_rowbytes(src.width);
	int64_t R = o;
	if (bundle && bundle->frames >= 1) {
		m_frames = bundle->frames;
		m_srcframestep = bundle->framestep;
		if (bundle->rowbytes > 0)
			R = bundle->rowbytes;
	} else {
		m_frames = 1;
		m_srcframestep = 0;
	}
	if (m_srcframestep < 0)
		return imgerr::invalidparam;
	m_dstframestep = m_dstrowbytes * dst.height;
	delete[] m_option.directions;
	// Zeroed entries and a zero state make frames copy in the normal direction until the caller
	// sets both.
	m_option.directions = new int32_t[m_frames]();
	m_option.count = m_frames;
	m_option.state = 0;

	const int64_t x = src.st.get_input_rowbytes(dst.left);
	copywalk down, up;
	// With R 100, top 10, height 20 and x 0, down starts at byte 1000 and up at 2900, stepping
	// -100.
	down.start = R * dst.top + x, down.rowstep = (int32_t)R;
	up.start = R * (dst.top + dst.height - 1) + x, up.rowstep = (int32_t)-R;
	for (copywalk *w : { &down, &up }) {
		// A whole output row counts as one sample, so rows are copied unbroken.
		w->pixels = 1;
		w->rows = dst.height;
		w->dstrowbytes = m_dstrowbytes;
		w->samplebytes = m_dstrowbytes;
	}
	switch (copy_orientation_code(type)) {
	case 0:
		m_normal = down, m_reversed = up;
		break;
	case 2:
		m_normal = up, m_reversed = down;
		break;
	default:
		return imgerr::unreach;
	}
	int64_t bound = m_srcframebytes;
	if ((int64_t)m_frames * m_srcframestep > bound)
		bound = (int64_t)m_frames * m_srcframestep;
	copywalk lastdown = down, lastup = up;
	lastdown.start += (int64_t)(m_frames - 1) * m_srcframestep;
	lastup.start += (int64_t)(m_frames - 1) * m_srcframestep;
	// Directions are not known yet, so both walks must fit, for the first and the last frame; as
	// the step is not negative, the frames between lie inside too.
	if (!down.fits(bound) || !up.fits(bound) || !lastdown.fits(bound) || !lastup.fits(bound))
		return imgerr::invalidsubarray;
	m_valid = true;
	return imgerr::success;
}

int copyimage_readoutbidirection::copy_frame(void *dst, const char *src, void *)
{
	if (!m_valid)
		return imgerr::unreach;
	char *d = static_cast<char *>(dst);
	for (int32_t i = 0; i < m_frames; i++) {
		const bool reversed = (m_option.state & m_option.directions[i]) != 0;
		copywalk_set set;
		set.walks = reversed ? &m_reversed : &m_normal;
		set.count = 1;
		const int r = copywalk_run(m_bands, set, d, src);
		if (r < 0)
			return r;
		src += m_srcframestep;
		d += m_dstframestep;
	}
	return imgerr::success;
}

int copyimage_readoutbidirection::get_copyimage_optiontype() const
{
	return 1;
}

void *copyimage_readoutbidirection::get_copyimage_optionpointer()
{
	return &m_option;
}
