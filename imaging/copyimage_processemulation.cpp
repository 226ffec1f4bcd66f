/*
 * Copies a region of 16-bit frames in one of eight orientations, optionally mapping samples
 * through a table, convolving them and mapping the result through a second table. initialize
 * checks the region against the source frame and allocates the working buffer; copy_frame returns
 * unreach unless m_valid is set. set_procdata changes kernel and tables under m_mutex, which
 * copy_frame holds for the whole frame, so a new setting takes effect between frames, not within
 * one.
 */
#include "copyimage_processemulation.h"

#include <new>
#include <string.h>

#include "imagingerr.h"

namespace {

// memcpy reads the sample at any byte address, where a uint16_t pointer would need alignment.
inline uint16_t load16(const uint8_t *p)
{
	uint16_t v;
	memcpy(&v, p, 2);
	return v;
}

} // namespace

copyimage_processemulation::copyimage_processemulation()
{
	m_mutex.create();
	// A failed allocation leaves null here, since a constructor has no result code; initialize and
	// set_procdata turn it into nomemory.
	for (auto &c : m_clip) {
		c = new (std::nothrow) cliptable();
	}
}

copyimage_processemulation::~copyimage_processemulation()
{
	m_mutex.destroy();
	delete[] m_work;
	delete[] m_kernel;
	for (auto &c : m_clip)
		delete c;
}

int copyimage_processemulation::initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst,
					   void *extra)
{
	int r = copyimage::initialize(type, src, dst, extra);
	if (r < 0)
		return r;
	m_valid = false;
	m_code = copy_orientation_code(type);
	const int64_t R = src.st.get_input_rowbytes(src.width);
	const int64_t topleft = dst.top * R + src.st.get_input_rowbytes(dst.left);
	m_workoffset = topleft;
	m_workwidth = dst.width;
	m_workheight = dst.height;
	m_workrowbytes = R;
	// Codes 4 to 7 exchange rows and columns: a 640 x 480 region becomes 640 output rows of 480
	// samples.
	m_samples = m_code < 4 ? dst.width : dst.height;
	m_rows = m_code < 4 ? dst.height : dst.width;
	m_dstrowbytes = dst.st.get_output_rowbytes(m_samples);

	/* The walk reads 16-bit words of the region, rows R apart. */
	copywalk w = copywalk_oriented(m_code, 0, R, dst.top, dst.width, dst.height,
				       src.st.get_input_rowbytes(dst.left),
				       src.st.get_input_rowbytes(dst.left) + 2 * (dst.width - 1), 2);
	w.dstrowbytes = m_dstrowbytes;
	if (!w.fits(m_srcframebytes))
		return imgerr::invalidsubarray;

	delete[] m_work;
	m_work = nullptr;
	if (dst.height > 0 && R > 0) {
		// Same row step as the source, so copy_frame can switch its base pointer to this buffer
		// and keep rowbytes.
		m_work = new (std::nothrow) uint8_t[(size_t)(R * dst.height)];
		if (!m_work)
			return imgerr::nomemory;
	}
	if (!m_clip[0] || !m_clip[1])
		return imgerr::nomemory;
	m_valid = true;
	return imgerr::success;
}

// Works out the result for all 65536 inputs, leaving copy_frame one lookup per sample. With the
// filter on, the lower limit is scaled by the kernel's weight sum. For low 100, weight sum 2, high
// 1000 and offsetflag set, m is 200: input 150 gives 0, 500 gives 300 and 5000 gives 800.
void copyimage_processemulation::build_table(cliptable &t)
{
	int64_t m = t.low;
	if (m_filteron)
		m = (int64_t)((double)t.low * m_weightsum);
	for (int64_t i = 0; i < 65536; i++) {
		int64_t v = i < m ? m : i;
		if (v > t.high)
			v = t.high;
		if (t.offsetflag)
			v -= m;
		t.entries[i] = (uint16_t)(v & 0xFFFF);
	}
}

int copyimage_processemulation::set_procdata(COPYIMG_PROCHDR *hdr)
{
	if (!hdr)
		return imgerr::invalidparam;
	if (hdr->kind == 1) {
		if (hdr->size < (int32_t)sizeof(COPYIMG_PROCHDR_FILTER))
			return imgerr::invalidparam;
		const COPYIMG_PROCHDR_FILTER *f = reinterpret_cast<const COPYIMG_PROCHDR_FILTER *>(hdr);
		// The product is formed in 64 bits and capped at 1048576, so the int32_t n below cannot
		// overflow.
		if (f->coefs && (f->columns <= 0 || f->rows <= 0 ||
				 (int64_t)f->columns * f->rows > 1024 * 1024))
			return imgerr::invalidparam;
		m_mutex.lock();
		if (f->coefs) {
			const int32_t n = f->columns * f->rows;
			if (n != m_kw * m_kh || !m_kernel) {
				delete[] m_kernel;
				m_kernel = new (std::nothrow) double[n];
				if (!m_kernel) {
					// The old kernel is already freed; with the filter off copy_frame does not
					// read through the null pointer.
					m_filteron = 0;
					m_kw = m_kh = 0;
					m_mutex.unlock();
					return imgerr::nomemory;
				}
			}
			memcpy(m_kernel, f->coefs, sizeof(double) * n);
			m_kw = f->columns;
			m_kh = f->rows;
			m_weightsum = 0;
			for (int32_t i = 0; i < n; i++)
				m_weightsum += m_kernel[i];
			m_filteron = 1;
		} else {
			m_filteron = 0;
		}
		// This table's lower limit depends on the weight sum and on whether the filter is on, so
		// either change needs a rebuild.
		if (m_clip[1] && m_clip[1]->on)
			build_table(*m_clip[1]);
		m_mutex.unlock();
		return imgerr::success;
	}
	if (hdr->kind == 2) {
		if (hdr->size < (int32_t)sizeof(COPYIMG_PROCHDR_VALUECLIP))
			return imgerr::invalidparam;
		const COPYIMG_PROCHDR_VALUECLIP *c =
			reinterpret_cast<const COPYIMG_PROCHDR_VALUECLIP *>(hdr);
		if (c->table == 0)
			return imgerr::invalidparam;
		// Table 1 is applied before the convolution, any other nonzero number after it.
		cliptable *t = m_clip[c->table == 1 ? 0 : 1];
		if (!t)
			return imgerr::nomemory;
		m_mutex.lock();
		t->mode = c->mode;
		t->offsetflag = c->offsetflag;
		switch (c->mode) {
		case 1:
			t->low = c->low, t->high = 65535;
			break;
		case 2:
			t->low = 0, t->high = c->high;
			break;
		case 3:
			t->low = c->low, t->high = c->high;
			break;
		default:
			t->on = 0;
			m_mutex.unlock();
			return imgerr::success;
		}
		build_table(*t);
		t->on = 1;
		m_mutex.unlock();
		return imgerr::success;
	}
	return imgerr::unknownparamid;
}

/* Kernel sum around ROI pixel (row, col) of an image whose rows lie rowbytes
 * apart from base (the region's top-left pixel). */
uint16_t copyimage_processemulation::filtered(const uint8_t *base, int64_t rowbytes, int32_t row,
					      int32_t col) const
{
	const int32_t hw = (m_kw - 1) / 2, hh = (m_kh - 1) / 2;
	double s = 0;
	for (int32_t k = 0; k < m_kh; k++) {
		const uint8_t *p = base + (row + k - hh) * rowbytes + 2 * (int64_t)(col - hw);
		for (int32_t l = 0; l < m_kw; l++)
			s += m_kernel[k * m_kw + l] * load16(p + 2 * l);
	}
	// Sums above the range saturate. NaN and sums too low for int64_t give 0, as converting them
	// would be undefined; other negative sums keep their low 16 bits, so -2.7 becomes 65534.
	if (s > 65535.0)
		return 65535;
	if (!(s > -9.0e18))
		return 0;
	return (uint16_t)((int64_t)s & 0xFFFF);
}

int copyimage_processemulation::copy_frame(void *dst, const char *src, void *)
{
	if (!m_valid)
		return imgerr::unreach;
	m_mutex.lock();
	const uint8_t *base = reinterpret_cast<const uint8_t *>(src) + m_workoffset;
	int64_t rowbytes = m_workrowbytes;
	if (m_clip[0]->on && m_work) {
		/* Clip the unoriented region into the working buffer first. */
		const uint16_t *t = m_clip[0]->entries;
		for (int32_t r = 0; r < m_workheight; r++) {
			const uint8_t *s = base + r * m_workrowbytes;
			uint16_t *o = reinterpret_cast<uint16_t *>(m_work + r * m_workrowbytes);
			for (int32_t c = 0; c < m_workwidth; c++)
				o[c] = t[load16(s + 2 * c)];
		}
		base = m_work;
	}
	const int32_t hw = m_filteron ? (m_kw - 1) / 2 : 0;
	const int32_t hh = m_filteron ? (m_kh - 1) / 2 : 0;
	const uint16_t *clip2 = m_clip[1]->on ? m_clip[1]->entries : nullptr;
	uint8_t *d = static_cast<uint8_t *>(dst);
	for (int32_t r = 0; r < m_rows; r++) {
		uint16_t *o = reinterpret_cast<uint16_t *>(d + (int64_t)r * m_dstrowbytes);
		for (int32_t i = 0; i < m_samples; i++) {
			/* Region row and column of output (r, i). */
			int32_t y, c;
			// Codes 0 to 3 keep rows as rows, bit 0 mirroring columns and bit 1 flipping rows; 4
			// to 7 read a region column per output row. Code 4 turns the region clockwise: output
			// (0, 0) comes from the bottom-left pixel.
			switch (m_code) {
			case 0: y = r, c = i; break;
			case 1: y = r, c = m_workwidth - 1 - i; break;
			case 2: y = m_workheight - 1 - r, c = i; break;
			case 3: y = m_workheight - 1 - r, c = m_workwidth - 1 - i; break;
			case 4: y = m_workheight - 1 - i, c = r; break;
			case 5: y = m_workheight - 1 - i, c = m_workwidth - 1 - r; break;
			case 6: y = i, c = m_workwidth - 1 - r; break;
			default: y = i, c = r; break;
			}
			uint16_t v;
			/* The border is left unfiltered; the kernel never reaches
			 * outside the region. */
			if (m_filteron && r >= hh && r < m_rows - hh && i >= hw && i < m_samples - hw &&
			    y >= hh && y < m_workheight - hh && c >= hw && c < m_workwidth - hw)
				v = filtered(base, rowbytes, y, c);
			else
				v = load16(base + y * rowbytes + 2 * (int64_t)c);
			o[i] = clip2 ? clip2[v] : v;
		}
	}
	m_mutex.unlock();
	return imgerr::success;
}
