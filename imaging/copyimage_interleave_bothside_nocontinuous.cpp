/*
 * Copies a mirrored or rotated region that spans both halves of an interleaved frame. initialize
 * builds one walk per half, offsets each to its place in the output and checks it against the
 * source frame; copy_frame runs the two as one set. Codes 0 and 2 are refused.
 */
#include "copyimage_interleave_bothside_nocontinuous.h"

#include "imagingerr.h"

copyimage_interleave_bothside_nocontinuous::copyimage_interleave_bothside_nocontinuous() = default;

copyimage_interleave_bothside_nocontinuous::~copyimage_interleave_bothside_nocontinuous() = default;

int copyimage_interleave_bothside_nocontinuous::initialize(COPY_STREAMTYPE type, IMAGEPARAM src,
							   IMAGEPARAM dst, void *extra)
{
	int r = copyimage::initialize(type, src, dst, extra);
	if (r < 0)
		return r;
	m_valid = false;
	const int code = copy_orientation_code(type);
	const int32_t Hs = src.height, h = Hs / 2, T = dst.top, H = dst.height;
	const int64_t o = src.st.get_input_rowbytes(src.width);
	if (!(T < h && h < T + H) || code == 0 || code == 2)
		return imgerr::invalidparam;

	const int32_t b = output_samplebytes(dst.st);
	const int32_t x = src.st.get_input_rowbytes(dst.left);
	const int32_t xlast = src.st.get_input_rowbytes(dst.left + dst.width) - b;
	const int32_t d = dst.st.get_output_rowbytes(code < 4 ? dst.width : dst.height);
	const int32_t upper = h - T, lower = T + H - h;

	/* Run 0: image rows T..h-1 (source row 2y); run 1: rows h..T+H-1
	 * (source row 2Hs - 1 - 2y). */
	m_run[0] = copywalk_oriented(code, 0, 2 * o, T, dst.width, upper, x, xlast, b);
	// With Hs = 8, image rows 4 to 7 come from source rows 7, 5, 3 and 1, hence the negative step.
	m_run[1] = copywalk_oriented(code, (2 * (int64_t)Hs - 1) * o, -2 * o, h, dst.width, lower,
				     x, xlast, b);
	int32_t off0 = 0, off1 = 0;
	// Codes 1 and 3 stack the halves, so offsets count whole output rows; rotations set them side
	// by side, so offsets count samples within a row. With upper = 2, lower = 4 and 2-byte
	// samples, code 4 starts the upper half at byte 8 of each row.
	switch (code) {
	case 1:
		off1 = upper * d;
		break;
	case 3:
		off0 = lower * d;
		break;
	case 4:
	case 5:
		off0 = lower * b;
		break;
	default:
		off1 = upper * b;
		break;
	}
	m_run[0].dstoffset = off0;
	m_run[1].dstoffset = off1;
	for (copywalk &w : m_run) {
		w.dstrowbytes = d;
		if (!w.fits(m_srcframebytes))
			return imgerr::invalidsubarray;
	}
	m_dstrowbytes = d;
	m_rows = code < 4 ? H : dst.width;
	m_valid = true;
	return imgerr::success;
}

int copyimage_interleave_bothside_nocontinuous::copy_frame(void *dst, const char *src, void *)
{
	if (!m_valid)
		return imgerr::unreach;
	copywalk_set set;
	set.walks = m_run;
	set.count = 2;
	const int r = copywalk_run(m_bands, set, dst, src);
	return r < 0 ? r : imgerr::success;
}
