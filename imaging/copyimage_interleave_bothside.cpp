#include "copyimage_interleave_bothside.h"

#include "imagingerr.h"

copyimage_interleave_bothside::copyimage_interleave_bothside() = default;

copyimage_interleave_bothside::~copyimage_interleave_bothside() = default;

int copyimage_interleave_bothside::initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst,
					      void *extra)
{
	int r = copyimage::initialize(type, src, dst, extra);
	if (r < 0)
		return r;
	m_valid = false;
	const int64_t Hs = src.height, h = Hs / 2, T = dst.top, H = dst.height;
	const int64_t o = src.st.get_input_rowbytes(src.width);
	const int64_t x = src.st.get_input_rowbytes(dst.left);
	const int32_t d = m_dstrowbytes;
	if (!(T < h && h < T + H))
		return imgerr::invalidparam;

	int64_t row0, row1, dst0, dst1;
	switch (copy_orientation_code(type)) {
	case 0:
		row0 = 2 * (h - 1 - T), dst0 = 0;
		row1 = 1, dst1 = h - T;
		break;
	case 2:
		row0 = Hs - 2, dst0 = T + H - h;
		row1 = 2 * Hs - 2 * (T + H) + 1, dst1 = 0;
		break;
	default:
		return imgerr::invalidparam;
	}
	for (int i = 0; i < 2; i++) {
		copywalk &w = m_run[i];
		w = copywalk();
		w.start = (i ? row1 : row0) * o + x;
		w.rowstep = (int32_t)((i ? 2 : -2) * o);
		w.pixels = 1;
		w.rows = (int32_t)(i ? T + H - h : h - T);
		w.dstoffset = (int32_t)((i ? dst1 : dst0) * d);
		w.dstrowbytes = d;
		w.samplebytes = m_copybytes;
		if (!w.fits(m_srcframebytes))
			return imgerr::invalidsubarray;
		/* The half read bottom-up is walked from its last output row
		 * up, so that both halves read the source top-down. */
		if (w.rowstep < 0 && w.rows > 0) {
			w.start += (int64_t)(w.rows - 1) * w.rowstep;
			w.rowstep = -w.rowstep;
			w.dstoffset += (w.rows - 1) * d;
			w.dstrowbytes = -d;
		}
	}
	m_valid = true;
	return imgerr::success;
}

int copyimage_interleave_bothside::copy_frame(void *dst, const char *src, void *)
{
	if (!m_valid)
		return imgerr::unreach;
	copywalk_set set;
	set.walks = m_run;
	set.count = 2;
	/* The halves' rows lie in turn in the source: taken in turn, the copy
	 * reads it in one pass. */
	set.zip = true;
	const int r = copywalk_run(m_bands, set, dst, src);
	return r < 0 ? r : imgerr::success;
}
