/*
 * Copies a rectangular region of a capture buffer row by row, without applying the look-up table
 * it stores. initialize checks the region and derives the offsets, row steps and byte counts;
 * copy_frame depends on them and returns unreach until they are valid.
 */
#include "copyimage.h"

#include "imagingerr.h"
#include "splitcopy.h"
#include "intelipp.h"

copyimage::copyimage() = default;

copyimage::~copyimage() = default;

int copyimage::output_samplebytes(const streamtype &st)
{
	if (st.packedoutput)
		return 1;
	// Rounds up to whole bytes: 12 bits give (12 + 7) / 8 = 2, and colour makes that 6.
	int b = (st.bits() + 7) / 8;
	if (st.is_outputdata_color())
		b *= 3;
	switch (st.kind()) {
	case STREAMKIND_SUBARRAY_INTERLEAVE:
	case STREAMKIND_SUBARRAY_INTERLEAVE2:
	case STREAMKIND_SUBARRAY_INTERLEAVE_PACKED:
	case STREAMKIND_SUBARRAY_INTERLEAVE_PACKED2:
		b /= 2;
		break;
	default:
		break;
	}
	return b;
}

int copyimage::initialize(COPY_STREAMTYPE, IMAGEPARAM src, IMAGEPARAM dst, void *)
{
	// Cleared first, so a rejected region leaves copy_frame refusing to run instead of using the
	// previous geometry.
	m_valid = false;
	if (dst.left < 0 || dst.top < 0 || dst.width < 0 || dst.height < 0 ||
	    (int64_t)src.width < (int64_t)dst.left + dst.width ||
	    (int64_t)src.height < (int64_t)dst.top + dst.height)
		return imgerr::invalidsubarray;
	m_samplemode = dst.st.packedoutput ? 3 : 2;
	m_srcframebytes = (int64_t)src.st.get_input_rowbytes(src.width) * src.height;

	/* Plain region copy: whole output rows from the region's first pixel. */
	const int32_t o = src.st.get_input_rowbytes(src.width);
	m_srcoffset = dst.top * o + src.st.get_input_rowbytes(dst.left);
	m_srcrowstep = o;
	m_dstoffset = 0;
	m_dstrowbytes = dst.st.get_output_rowbytes(dst.width);
	m_copybytes = m_dstrowbytes;
	m_rows = dst.height;
	m_samples = dst.width;

	// Describes each row as a single pixel of m_copybytes bytes, so the bounds check covers whole
	// rows.
	copywalk w;
	w.start = m_srcoffset;
	w.pixstep = m_copybytes;
	w.rowstep = m_srcrowstep;
	w.pixels = 1;
	w.rows = m_rows;
	w.dstrowbytes = m_dstrowbytes;
	w.samplebytes = m_copybytes;
	/* Derived copies walk their own geometry and check it themselves; the
	 * plain copy runs only when its own rows stay inside the frame. */
	m_plainfits = w.fits(m_srcframebytes);
	m_valid = true;
	return imgerr::success;
}

int copyimage::copy_frame(void *dst, const char *src, void *)
{
	if (!m_valid || !m_plainfits)
		return imgerr::unreach;
	if (m_rows <= 0 || m_copybytes <= 0)
		return imgerr::success;
	const int r = splitcopy_rows(m_bands, static_cast<char *>(dst) + m_dstoffset, m_dstrowbytes, src + m_srcoffset,
				     m_srcrowstep, (size_t)m_copybytes, m_rows);
	// Negative results are passed on as errors; anything else becomes success.
	return r < 0 ? r : imgerr::success;
}

int copyimage::set_procdata(COPYIMG_PROCHDR *)
{
	return imgerr::notsupport;
}

void copyimage::set_copyfooterbytes(int bytes)
{
	m_footerbytes = bytes;
}

int copyimage::set_lutparam(COPYLUTPARAM &p)
{
	return m_lut.set(p.flags, p.inlow, p.inhigh, p.outlow, p.outhigh);
}

int copyimage::get_dstframebytes()
{
	return m_dstrowbytes * m_rows;
}
