#include "copyimage_packed_iidcMono12.h"

#include <new>
#include <string.h>

#include "copybands.h"
#include "imagingerr.h"
#include "packedunpack.h"

copyimage_packed_iidcMono12::copyimage_packed_iidcMono12(int packtype)
	: m_packtype(packtype)
{
	if (packtype == MONO12PACKTYPE_2)
		m_packbands = new (std::nothrow) copybands();
}

copyimage_packed_iidcMono12::~copyimage_packed_iidcMono12()
{
	delete m_packbands;
}

void copyimage_packed_iidcMono12::prepare_lut()
{
	int32_t flags;
	if (m_packtype == MONO12PACKTYPE_1)
		flags = (int32_t)0x9000000F;
	else if (m_packtype == MONO12PACKTYPE_2)
		flags = (int32_t)0xA000000F;
	else
		return;
	COPYLUTPARAM lp = { flags, 0, 4095, 0, 4095 };
	set_lutparam(lp);
	m_first = m_lut.lut;
	m_second = m_lut.lut2;
}

int copyimage_packed_iidcMono12::initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst,
					    void *extra)
{
	int r = copyimage::initialize(type, src, dst, extra);
	m_valid = false;
	const BUNDLEINFO *bundle = static_cast<const BUNDLEINFO *>(extra);
	if (bundle) {
		m_R = bundle->rowbytes;
		m_frames = bundle->frames;
		m_srcframestep = bundle->framestep;
		m_dstframestep = dst.st.get_output_rowbytes(dst.width) * dst.height;
	} else {
		m_R = src.st.get_input_rowbytes(src.width);
		m_frames = 1;
		m_srcframestep = m_dstframestep = 0;
	}
	const int32_t rowsperframe = bundle && bundle->frames > 0 ? src.height / bundle->frames
								: src.height;
	m_footeroffset = (int32_t)(rowsperframe * m_R);
	m_parity = dst.left & 1;
	prepare_lut();

	m_code = copy_orientation_code(type);
	m_left = dst.left;
	m_top = dst.top;
	m_width = dst.width;
	m_height = dst.height;
	m_rows = m_code < 4 ? dst.height : dst.width;
	m_samples = m_code < 4 ? dst.width : dst.height;
	m_dstrowbytes = dst.st.get_output_rowbytes(m_samples);
	if (r < 0 || m_R <= 0 || m_frames < 0 || m_srcframestep < 0 || !m_first || !m_second)
		return 1;

	/* Every pixel reads the word at (c / 2) * 3 + (c & 1) of its row. The
	 * last pixel of an odd-width frame whose rows hold exactly their bytes
	 * has only the first byte of its word in the frame: the copy takes the
	 * missing byte as 0, so that pixel needs one byte, a second pixel both.
	 * The region's last row and column bound the reads of the last frame. */
	int64_t bound = (int64_t)rowsperframe * m_R;
	if (bundle && (int64_t)m_frames * m_srcframestep > bound)
		bound = (int64_t)m_frames * m_srcframestep;
	if (!bundle)
		bound = (int64_t)src.height * m_R;
	m_srcbytes = bound;
	if (dst.width > 0 && dst.height > 0) {
		const int64_t c = dst.left + dst.width - 1;
		const int64_t last = (int64_t)(m_frames > 0 ? m_frames - 1 : 0) * m_srcframestep +
				     ((int64_t)dst.top + dst.height - 1) * m_R + (c / 2) * 3 + ((c & 1) ? 3 : 1);
		if (last > bound || (int64_t)dst.top + dst.height > rowsperframe ||
		    (int64_t)m_samples * 2 > m_dstrowbytes)
			return 1;
	}
	m_valid = true;
	return 1;
}

namespace {

/* Source row y and column c of output row r, pixel i of an orientation
 * code over the region (left, top, width, height). */
inline void oriented(int code, int32_t r, int32_t i, int32_t left, int32_t top, int32_t width, int32_t height,
		     int32_t &y, int32_t &c)
{
	switch (code) {
	case 1:
		y = top + r, c = left + width - 1 - i;
		break;
	case 3:
		y = top + height - 1 - r, c = left + width - 1 - i;
		break;
	case 4:
		y = top + height - 1 - i, c = left + r;
		break;
	case 5:
		y = top + height - 1 - i, c = left + width - 1 - r;
		break;
	case 6:
		y = top + i, c = left + width - 1 - r;
		break;
	default:
		y = top + i, c = left + r;
		break;
	}
}

} // namespace

/* Orientations that do not walk one source row forward: each output pixel
 * finds its own source column and row, and its table by the column's place
 * in its group. An output row holds one source row (codes 1, 3) or one
 * source column (4-7); a row whose last word reaches the end of the source
 * (end) takes the bytes from there on as 0. */
void copyimage_packed_iidcMono12::copy_pixelwise(uint8_t *dst, const uint8_t *src, const uint8_t *end) const
{
	const bool rowwise = m_code < 4;
	for (int32_t r = 0; r < m_rows; r++) {
		uint16_t *o = reinterpret_cast<uint16_t *>(dst + (intptr_t)r * m_dstrowbytes);
		/* The row's word furthest into the source: its last column of
		 * its source row, or its source column in the region's last row. */
		int32_t y, c;
		oriented(m_code, r, 0, m_left, m_top, m_width, m_height, y, c);
		if (rowwise)
			c = m_left + m_width - 1;
		else
			y = m_top + m_height - 1;
		const bool upto = end - (src + y * m_R + (c / 2) * 3 + (c & 1)) < 2;
		for (int32_t i = 0; i < m_samples; i++) {
			oriented(m_code, r, i, m_left, m_top, m_width, m_height, y, c);
			const uint8_t *p = src + y * m_R + (c / 2) * 3 + (c & 1);
			o[i] = ((c & 1) ? m_second : m_first)[upto ? packed_load16_upto(p, end) : packed_load16(p)];
		}
	}
}

int copyimage_packed_iidcMono12::copy_frame(void *dst, const char *src, void *)
{
	if (!m_valid)
		return imgerr::unreach;
	uint8_t *d = static_cast<uint8_t *>(dst);
	const uint8_t *s = reinterpret_cast<const uint8_t *>(src);
	const uint8_t *end = s + m_srcbytes;
	/* Table of even and odd output columns by the first column's parity. */
	const uint16_t *even = m_parity ? m_second : m_first;
	const uint16_t *odd = m_parity ? m_first : m_second;
	for (int32_t f = 0; f < m_frames; f++) {
		if (m_code == 0 || m_code == 2) {
			const int64_t row = m_code == 0 ? m_top : m_top + m_height - 1;
			const uint8_t *first = s + row * m_R + (m_left / 2) * 3 + m_parity;
			packedband job;
			job.dst = d, job.dstrowbytes = m_dstrowbytes, job.even = even;
			job.odd = odd, job.first = first, job.second = first + 1 + m_parity;
			job.pixels = m_samples, job.rows = m_rows, job.pairstep = 3;
			job.rowstep = (int32_t)(m_code == 2 ? -m_R : m_R);
			job.end = end;
			packedband_use_layout(job, m_lut, m_parity);
			/* The work a split would share: the output bytes, or nothing
			 * when one thread unpacks at memory speed. */
			const int64_t work = packedband_at_memory_speed(job) ? 0 : (int64_t)m_rows * m_samples * 2;
			if (m_packbands && m_rows > 16 && m_packbands->worth_splitting(work)) {
				int r = m_packbands->run(packedband_rows, &job, m_rows);
				if (r < 0)
					return r;
			} else {
				packedband_run(job, nullptr);
			}
		} else {
			copy_pixelwise(d, s, end);
		}
		if (m_footerbytes > 0) {
			memcpy(d + (intptr_t)m_rows * m_dstrowbytes, s + m_footeroffset, m_footerbytes);
			d += m_footerbytes;
		}
		s += m_srcframestep;
		d += m_dstframestep;
	}
	return imgerr::success;
}
