#include "imageprocess.h"

#include <new>
#include <string.h>

#include "highcontrast3x3.h"
#include "imagingerr.h"
#include "packedunpack.h"
#include "qthreadcopyimage.h"

imageprocess::imageprocess()
{
	for (auto &w : m_workers)
		w = new (std::nothrow) qthreadcopyimage(this);
}

imageprocess::~imageprocess()
{
	for (auto &w : m_workers) {
		if (w) {
			if (w->is_created())
				w->destroy();
			delete w;
		}
	}
	delete[] m_distortion;
}

int imageprocess::set_imageformat(IMAGEPROCESS_IMAGEFORMAT format)
{
	if (format.size < 28)
		return imgerr::invalidparam;
	if (format.size < (int32_t)sizeof(format))
		format.reserved4 = 0;
	m_format = format;
	return imgerr::success;
}

int imageprocess::set_lutparam(COPYLUTPARAM &p)
{
	return m_lut.set(p.flags, p.inlow, p.inhigh, p.outlow, p.outhigh);
}

int imageprocess::set_bmplutparam(COPYLUTPARAM &p)
{
	return m_bmplut.set(p.flags, p.inlow, p.inhigh, p.outlow, p.outhigh, false);
}

int imageprocess::set_highcontrast_param(int n, double *weights, int offset, int gain)
{
	m_kernelsize = n;
	if (weights && n > 0 && n <= 5) {
		memcpy(m_weights, weights, sizeof(double) * n * n);
		m_weighted = 1;
	} else {
		m_weighted = 0;
	}
	m_offset = offset;
	m_gain = gain;
	return imgerr::success;
}

int imageprocess::setup_distortion_param(distortion_coef4 *&weights, int **&offsets, int columns,
					 int rows, int p1, int p2, int p3)
{
	if (columns <= 0 || rows <= 0)
		return 0;
	const int64_t n = (int64_t)columns * rows;
	const int64_t bytes = columns * (int64_t)sizeof(int *) + n * 36;
	if (!m_distortion || m_distortionbytes < bytes) {
		delete[] m_distortion;
		m_distortion = new (std::nothrow) uint8_t[(size_t)bytes];
		if (!m_distortion) {
			m_distortionbytes = 0;
			m_distvalid = 0;
			return 0;
		}
		m_distortionbytes = bytes;
	}
	memset(m_distortion, 0, (size_t)m_distortionbytes);
	m_distweights = reinterpret_cast<distortion_coef4 *>(m_distortion);
	m_distoffsets = reinterpret_cast<int **>(m_distortion + n * sizeof(distortion_coef4));
	int *offs = reinterpret_cast<int *>(m_distortion + n * sizeof(distortion_coef4) +
					    columns * sizeof(int *));
	for (int c = 0; c < columns; c++)
		m_distoffsets[c] = offs + (int64_t)c * rows;
	m_distcolumns = columns;
	m_distrows = rows;
	m_distparam[0] = p1;
	m_distparam[1] = p2;
	m_distparam[2] = p3;
	m_distvalid = 1;
	weights = m_distweights;
	offsets = m_distoffsets;
	return 1;
}

void imageprocess::enable_copythread(int on)
{
	m_threadswitch = on ? 1 : 0;
	for (auto &w : m_workers) {
		if (on && (!w || !w->is_created())) {
			/* A fresh thread object per start: a stopped thread's events
			 * may still hold the stop request. */
			delete w;
			w = new (std::nothrow) qthreadcopyimage(this);
			if (w)
				w->create();
		} else if (!on && w && w->is_created()) {
			w->destroy();
		}
	}
}

int imageprocess::copy_frame(void *dst, int dst_rowbytes, void *src, int src_rowbytes,
			     IMAGEPROCESS_TYPE type, int x, int y, int width, int height,
			     void *reserved)
{
	if (!dst || !src)
		return imgerr::invalidparam;
	if (reserved)
		return imgerr::notimplement;
	if ((type & IMAGEPROCESS_KIND_MASK) == IMAGEPROCESS_KIND_QVTFORMAT) {
		const uint8_t *f = static_cast<const uint8_t *>(src);
		int r = check_qvtformat_header(f, m_qvtlimit);
		if (r < 0)
			return r;
		return _copy_frame_qvtformat_extraction_runlength(type, dst, dst_rowbytes,
								  static_cast<const char *>(src),
								  src_rowbytes, x, y, width, height);
	}
	if (x < 0 || y < 0 || width < 0 || height < 0)
		return imgerr::invalidparam;
	return do_copy_frame_process(dst, dst_rowbytes, src, src_rowbytes, type, x, y, width,
				     height);
}

int imageprocess::do_copy_frame_process(void *dst, int dst_rowbytes, void *src, int src_rowbytes,
					IMAGEPROCESS_TYPE type, int x, int y, int width, int height)
{
	const uint32_t layout = (uint32_t)type & IMAGEPROCESS_LAYOUT_MASK;
	uint8_t *d = static_cast<uint8_t *>(dst);
	const uint8_t *s = static_cast<const uint8_t *>(src);
	part parts[2];
	int n = 0;
	if (!layout) {
		parts[n++] = { d, dst_rowbytes, s, src_rowbytes, x, y, width, height };
	} else {
		const int64_t H = m_format.height, h = H / 2, b = src_rowbytes;
		int64_t o1, st1, o2, st2;
		switch (layout) {
		case 0x10000000:
			o1 = (H - 2) * b, st1 = -2 * b, o2 = b, st2 = 2 * b;
			break;
		case 0x20000000:
			o1 = 0, st1 = 2 * b, o2 = (H - 1) * b, st2 = -2 * b;
			break;
		case 0x30000000:
			o1 = 0, st1 = 2 * b, o2 = b, st2 = 2 * b;
			break;
		case 0x40000000:
			o1 = (H - 2) * b, st1 = -2 * b, o2 = (H - 1) * b, st2 = -2 * b;
			break;
		default:
			o1 = 0, st1 = b, o2 = h * b, st2 = b;
			break;
		}
		/* Parts address their first row directly: first row 0. */
		if (y + height <= h) {
			parts[n++] = { d, dst_rowbytes, s + o1 + y * st1, (int32_t)st1, x, 0, width,
				       height };
		} else if (y >= h) {
			parts[n++] = { d, dst_rowbytes, s + o2 + (y - h) * st2, (int32_t)st2, x, 0,
				       width, height };
		} else {
			parts[n++] = { d, dst_rowbytes, s + o1 + y * st1, (int32_t)st1, x, 0, width,
				       (int32_t)(h - y) };
			parts[n++] = { d + (h - y) * dst_rowbytes, dst_rowbytes, s + o2, (int32_t)st2,
				       x, 0, width, (int32_t)(y + height - h) };
		}
	}
	int result = imgerr::success;
	for (int i = 0; i < n; i++) {
		int r = imgerr::success;
		switch (type & IMAGEPROCESS_KIND_MASK) {
		case IMAGEPROCESS_KIND_PIXELS:
			r = copy_part_pixels(parts[i], type);
			break;
		case IMAGEPROCESS_KIND_PACKED12:
			r = copy_part_packed(parts[i], type);
			break;
		default:
			break;
		}
		if (r < 0)
			result = r;
	}
	return result;
}

namespace {

inline uint16_t load16(const uint8_t *p)
{
	uint16_t v;
	memcpy(&v, p, 2);
	return v;
}

/* Walk of an orientation code over a part, with P bytes per pixel. */
struct orientwalk {
	int64_t start;
	int64_t pixstep;
	int64_t rowstep;
	int32_t pixels;
	int32_t rows;
};

orientwalk orient(int code, const imageprocess::part &p, int32_t P)
{
	const int64_t R = p.src_rowstep;
	const int64_t first = (int64_t)p.y * R, last = (int64_t)(p.y + p.height - 1) * R;
	const int64_t xf = (int64_t)p.x * P, xl = (int64_t)(p.x + p.width - 1) * P;
	orientwalk w;
	const bool rot = code >= 4;
	w.pixels = rot ? p.height : p.width;
	w.rows = rot ? p.width : p.height;
	switch (code) {
	case 0:
		w = { first + xf, P, R, w.pixels, w.rows };
		break;
	case 1:
		w = { first + xl, -P, R, w.pixels, w.rows };
		break;
	case 2:
		w = { last + xf, P, -R, w.pixels, w.rows };
		break;
	case 3:
		w = { last + xl, -P, -R, w.pixels, w.rows };
		break;
	case 4:
		w = { last + xf, -R, P, w.pixels, w.rows };
		break;
	case 5:
		w = { last + xl, -R, -P, w.pixels, w.rows };
		break;
	case 6:
		w = { first + xl, R, -P, w.pixels, w.rows };
		break;
	default:
		w = { first + xf, R, P, w.pixels, w.rows };
		break;
	}
	return w;
}

} // namespace

void imageprocess::copy_part_bitmap(const part &p, IMAGEPROCESS_TYPE type)
{
	/* Bitmap pixels go through the display table; without one there is
	 * nothing meaningful to show. */
	if (!m_bmplut.lut || !m_bmplut.enabled)
		return;
	const int code = (type >> 16) & 7;
	const int32_t P = m_format.pixelkind == 1 ? 1 : 2;
	const bool rgb = (type & IMAGEPROCESS_BITMAP_MASK) == IMAGEPROCESS_BITMAP24;
	/* Bottom-up walks per code: 0-3 flip their row order, 4-7 keep the
	 * rotated walks whose first output row is the bitmap's last. */
	orientwalk w;
	const int64_t R = p.src_rowstep;
	const int64_t first = (int64_t)p.y * R, last = (int64_t)(p.y + p.height - 1) * R;
	const int64_t xf = (int64_t)p.x * P, xl = (int64_t)(p.x + p.width - 1) * P;
	const int32_t W = p.width, H = p.height;
	switch (code) {
	case 0: w = { last + xf, P, -R, W, H }; break;
	case 1: w = { last + xl, -P, -R, W, H }; break;
	case 2: w = { first + xf, P, R, W, H }; break;
	case 3: w = { first + xl, -P, R, W, H }; break;
	case 4: w = { last + xf, -R, P, H, W }; break;
	case 5: w = { last + xl, -R, -P, H, W }; break;
	case 6: w = { first + xf, R, P, H, W }; break;
	default: w = { first + xl, R, -P, H, W }; break;
	}
	const uint16_t *lut = m_bmplut.lut;
	for (int32_t r = 0; r < w.rows; r++) {
		uint8_t *o = p.dst + (int64_t)r * p.dst_rowbytes;
		const uint8_t *s = p.src + w.start + r * w.rowstep;
		for (int32_t i = 0; i < w.pixels; i++) {
			const uint32_t v = P == 1 ? *s : load16(s);
			const uint8_t b = (uint8_t)lut[v];
			if (rgb) {
				o[3 * i] = o[3 * i + 1] = o[3 * i + 2] = b;
			} else {
				o[i] = b;
			}
			s += w.pixstep;
		}
	}
}

void imageprocess::copy_part_distortion(const part &p)
{
	if (!m_distvalid || m_format.pixelkind == 3 || m_format.pixelkind == 5)
		return;
	const int64_t D = p.dst_rowbytes;
	if (D <= 0)
		return;
	/* The table comes from the camera: every tap it names must lie inside
	 * the frame (D bytes per row, the image height), and only pixels the
	 * table covers are corrected. Taps outside give 0. */
	const int64_t framebytes = D * (m_format.height > 0 ? m_format.height : 0);
	const int64_t n[4] = { 0, 1, D / 2, D / 2 + 1 };
	const int32_t rows = p.height < m_distrows ? p.height : m_distrows;
	const int32_t cols = p.width < m_distcolumns ? p.width : m_distcolumns;
	const int64_t tableentries = (int64_t)m_distcolumns * m_distrows;
	const int64_t base = 2 * (int64_t)p.x + (int64_t)p.y * D;
	const uint8_t *src = p.src;
	for (int32_t r = 0; r < rows; r++) {
		uint16_t *o = reinterpret_cast<uint16_t *>(p.dst + r * D);
		for (int32_t c = 0; c < cols; c++) {
			const int64_t wi = (int64_t)r * (D / 2) + c;
			double s = 0;
			if (wi >= 0 && wi < tableentries) {
				const int64_t off = m_distoffsets[c][r];
				for (int k = 0; k < 4; k++) {
					const int64_t at = base + 2 * (off + n[k]);
					if (at < 0 || at + 2 > framebytes)
						continue;
					s += m_distweights[wi].w[k] * load16(src + at);
				}
			}
			o[c] = (uint16_t)((int64_t)s & 0xFFFF);
		}
	}
}

int imageprocess::copy_part_pixels(const part &p, IMAGEPROCESS_TYPE type)
{
	const int code = (type >> 16) & 7;
	const int32_t pk = m_format.pixelkind;
	const int32_t P = pk == 1 ? 1 : 2;
	const bool kind12 = pk == 3 || pk == 5;
	if (type & IMAGEPROCESS_BITMAP_MASK) {
		copy_part_bitmap(p, type);
		return imgerr::success;
	}
	if (code != 0) {
		if (code == 2) {
			const int64_t rb = kind12 ? (int64_t)(p.width / 2) * 3 : (int64_t)p.width * P;
			const int64_t xb = kind12 ? (int64_t)(p.x / 2) * 3 : (int64_t)p.x * P;
			const uint8_t *s = p.src + (int64_t)(p.y + p.height - 1) * p.src_rowstep + xb;
			for (int32_t r = 0; r < p.height; r++) {
				memcpy(p.dst + (int64_t)r * p.dst_rowbytes, s, (size_t)rb);
				s -= p.src_rowstep;
			}
			return imgerr::success;
		}
		const orientwalk w = orient(code, p, P);
		for (int32_t r = 0; r < w.rows; r++) {
			uint8_t *o = p.dst + (int64_t)r * p.dst_rowbytes;
			const uint8_t *s = p.src + w.start + r * w.rowstep;
			if (P == 1) {
				for (int32_t i = 0; i < w.pixels; i++, s += w.pixstep)
					o[i] = *s;
			} else {
				uint16_t *o16 = reinterpret_cast<uint16_t *>(o);
				for (int32_t i = 0; i < w.pixels; i++, s += w.pixstep)
					o16[i] = load16(s);
			}
		}
		return imgerr::success;
	}
	if (m_procflags & IMAGEPROCESS_FLAG_HIGHCONTRAST) {
		if (kind12 || m_kernelsize != 3)
			return imgerr::success;
		const int32_t gain = (int32_t)m_gain;
		const uint8_t *s = p.src + (int64_t)p.y * p.src_rowstep + (int64_t)p.x * P;
		if (P == 1) {
			if (m_weighted)
				_copy_frame_highcontrast_drift3w_BW8(p.dst, p.dst_rowbytes, s,
								     p.src_rowstep, p.width, p.height,
								     0, 0, m_weights, m_offset, gain,
								     m_edgeflags);
			else
				_copy_frame_highcontrast_drift3_BW8(p.dst, p.dst_rowbytes, s,
								    p.src_rowstep, p.width, p.height,
								    0, 0, m_offset, gain, m_edgeflags);
		} else {
			if (m_weighted)
				_copy_frame_highcontrast_drift3w_BW16(p.dst, p.dst_rowbytes, s,
								      p.src_rowstep, p.width, p.height,
								      0, 0, m_weights, m_offset, gain,
								      m_edgeflags);
			else
				_copy_frame_highcontrast_drift3_BW16(p.dst, p.dst_rowbytes, s,
								     p.src_rowstep, p.width, p.height,
								     0, 0, m_offset, gain,
								     m_edgeflags);
		}
		return imgerr::success;
	}
	if (m_procflags & IMAGEPROCESS_FLAG_DISTORTION) {
		copy_part_distortion(p);
		return imgerr::success;
	}
	const int64_t rb = kind12 ? (int64_t)(p.width / 2) * 3 : (int64_t)p.width * P;
	const int64_t xb = kind12 ? (int64_t)(p.x / 2) * 3 : (int64_t)p.x * P;
	const uint8_t *s = p.src + (int64_t)p.y * p.src_rowstep + xb;
	for (int32_t r = 0; r < p.height; r++) {
		memcpy(p.dst + (int64_t)r * p.dst_rowbytes, s, (size_t)rb);
		s += p.src_rowstep;
	}
	return imgerr::success;
}

void imageprocess::unpack_mono12(void *dst, int dst_rowbytes, const char *src, int src_rowbytes,
				 int pixels, int rows, int x, int y,
				 const std::atomic<int> *abort) const
{
	if (!m_lut.lut || !m_lut.lut2)
		return;
	packedband job;
	const int parity = x & 1;
	job.dst = static_cast<uint8_t *>(dst);
	job.dstrowbytes = dst_rowbytes;
	job.even = parity ? m_lut.lut2 : m_lut.lut;
	job.odd = parity ? m_lut.lut : m_lut.lut2;
	job.first = reinterpret_cast<const uint8_t *>(src) + (int64_t)y * src_rowbytes +
		    (int64_t)(x / 2) * 3 + parity;
	job.second = job.first + 1 + parity;
	job.pixels = pixels;
	job.rows = rows;
	job.pairstep = 3;
	job.rowstep = src_rowbytes;
	packedband_use_layout(job, m_lut, parity);
	packedband_run(job, abort);
}

int imageprocess::copy_part_packed(const part &p, IMAGEPROCESS_TYPE type)
{
	const int32_t packing = type & IMAGEPROCESS_PACKING_MASK;
	const uint16_t *first = m_lut.lut, *second = m_lut.lut2;
	if (!packing || !first || !second)
		return imgerr::success;
	if (packing == IMAGEPROCESS_PACKING_2TAP) {
		const int32_t half = m_format.width / 2;
		const int32_t L = p.x, R = p.x + p.width;
		const int32_t leftcols = (R < half ? R : half) - L;
		const int32_t rightstart = L > half ? L : half;
		const int32_t rightcols = R - rightstart;
		const int64_t rightdst = L < half ? 2 * (int64_t)(half - L) : 0;
		for (int32_t r = 0; r < p.height; r++) {
			const uint8_t *row = p.src + (int64_t)(p.y + r) * p.src_rowstep;
			uint16_t *o = reinterpret_cast<uint16_t *>(p.dst + (int64_t)r * p.dst_rowbytes);
			for (int32_t i = 0; i < leftcols; i++)
				o[i] = first[load16(row + 3 * (int64_t)(L + i))];
			uint16_t *o2 = reinterpret_cast<uint16_t *>(reinterpret_cast<uint8_t *>(o) + rightdst);
			for (int32_t i = 0; i < rightcols; i++)
				o2[i] = second[load16(row + 3 * (int64_t)(rightstart + i - half) + 1)];
		}
		return imgerr::success;
	}
	if (packing == IMAGEPROCESS_PACKING_FILTERABLE && (m_procflags & IMAGEPROCESS_FLAG_HIGHCONTRAST)) {
		const int code = (type >> 16) & 7;
		if ((m_format.pixelkind != 3 && m_format.pixelkind != 5) || code != 0 ||
		    m_kernelsize != 3)
			return imgerr::success;
		if (m_weighted)
			_copy_frame_highcontrast_drift3w_BW12packed(p.dst, p.dst_rowbytes, p.src,
								    p.src_rowstep, p.width, p.height,
								    p.x, p.y, first, second, m_weights,
								    m_offset, (int32_t)m_gain);
		else
			_copy_frame_highcontrast_drift3_BW12packed(p.dst, p.dst_rowbytes, p.src,
								   p.src_rowstep, p.width, p.height,
								   p.x, p.y, first, second, m_offset,
								   (int32_t)m_gain);
		return imgerr::success;
	}

	/* Plain unpack, on four workers for frames of more than 16 rows. */
	const char *src = reinterpret_cast<const char *>(p.src);
	if (!m_threadswitch || p.height <= 16) {
		unpack_mono12(p.dst, p.dst_rowbytes, src, p.src_rowstep, p.width, p.height, p.x, p.y,
			      nullptr);
		return imgerr::success;
	}
	const int32_t band = p.height / WORKERS;
	bool handed[WORKERS] = {};
	for (int i = 0; i < WORKERS; i++) {
		const int32_t rows = i == WORKERS - 1 ? band + p.height % WORKERS : band;
		uint8_t *d = p.dst + (int64_t)i * band * p.dst_rowbytes;
		const int32_t y = p.y + i * band;
		if (m_workers[i] && m_workers[i]->is_running()) {
			m_workers[i]->copy_packed_iidcmono12(d, p.dst_rowbytes, src, p.src_rowstep,
							     p.width, rows, p.x, y, type);
			handed[i] = true;
		} else {
			unpack_mono12(d, p.dst_rowbytes, src, p.src_rowstep, p.width, rows, p.x, y,
				      nullptr);
		}
	}
	/* A late band fails the copy; the worker is stopped and collected so
	 * that nothing writes the destination after the copy answered. */
	int result = imgerr::success;
	for (int i = 0; i < WORKERS; i++) {
		if (handed[i] && !m_workers[i]->wait_done(WORKER_WAIT_MS)) {
			result = imgerr::timeout;
			m_workers[i]->collect_late_job();
		}
	}
	return result;
}
