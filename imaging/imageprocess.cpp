/*
 * Copies a region of a camera frame into the caller's buffer, unpacking, orienting, filtering or
 * correcting it on the way. copy_frame checks the request and sends run-length frames to their own
 * extraction; other frames are cut into one part, or up to two for a two-tap row layout, each a
 * run of source rows with a signed byte step. For each part the row bounds are settled first, so
 * that rows the frame does not wholly hold are read from a zero-padded copy, and only then is the
 * pixel or packed copy chosen. The copies take format, tables, filter and distortion settings from
 * members, so these have to be set before the copy.
 */
#include "imageprocess.h"

#include <memory>
#include <new>
#include <string.h>

#include "highcontrast3x3.h"
#include "imagingerr.h"
#include "packedunpack.h"
#include "qthreadcopyimage.h"

// Allocates the worker objects without calling create(), which is left to enable_copythread. A
// failed allocation leaves a null slot, so users of m_workers test for null.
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
	// m_distweights and m_distoffsets point into this one block, so they have no delete of their
	// own.
	delete[] m_distortion;
}

int imageprocess::set_imageformat(IMAGEPROCESS_IMAGEFORMAT format)
{
	// size is the record length the caller filled in. 28 bytes reach through pixelkind, the last
	// field the copies use; a caller with that shorter record gets reserved4 set to 0.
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

// The size is stored even when the weights are refused: null weights or an n outside 1 to 5 only
// select the unweighted sum. m_weights has room for 5 x 5 values, hence the upper limit, while the
// copies run the filter for size 3 alone.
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

// Lays the whole correction table out in one block and hands back pointers into it for the caller
// to fill. They hold until a later call needs a larger block or the object dies. Returns 1 or 0,
// not an imgerr code; sizes of zero or less return 0 and leave the previous table in force.
int imageprocess::setup_distortion_param(distortion_coef4 *&weights, int **&offsets, int columns,
					 int rows, int p1, int p2, int p3)
{
	if (columns <= 0 || rows <= 0)
		return 0;
	const int64_t n = (int64_t)columns * rows;
	// An entry takes 36 bytes: four double weights (32) and one int offset (4). With 8-byte
	// pointers, 4 columns by 3 rows need 4 * 8 + 12 * 36 = 464 bytes: weights from 0, column
	// pointers from 384, offsets from 416. Going from the widest type to the narrowest keeps each
	// section aligned.
	const int64_t bytes = columns * (int64_t)sizeof(int *) + n * 36;
	if (!m_distortion || m_distortionbytes < bytes) {
		delete[] m_distortion;
		m_distortion = new (std::nothrow) uint8_t[(size_t)bytes];
		// The old block is already gone here, so the table is marked invalid and
		// copy_part_distortion writes nothing until a later setup succeeds.
		if (!m_distortion) {
			m_distortionbytes = 0;
			m_distvalid = 0;
			return 0;
		}
		m_distortionbytes = bytes;
	}
	// A reused block still holds the previous table. Cleared weights make an entry the caller does
	// not fill produce 0.
	memset(m_distortion, 0, (size_t)m_distortionbytes);
	m_distweights = reinterpret_cast<distortion_coef4 *>(m_distortion);
	m_distoffsets = reinterpret_cast<int **>(m_distortion + n * sizeof(distortion_coef4));
	int *offs = reinterpret_cast<int *>(m_distortion + n * sizeof(distortion_coef4) +
					    columns * sizeof(int *));
	// Offsets are stored column by column and addressed as [column][row]: with 3 rows, column 2
	// starts at int 6.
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

// Turning the switch on starts only workers that are not yet created, so repeated calls leave
// running ones alone. Turning it off stops the threads but keeps their objects. copy_part_packed
// looks at m_threadswitch before it hands out any band.
void imageprocess::enable_copythread(int on)
{
	m_threadswitch = on ? 1 : 0;
	for (auto &w : m_workers) {
		if (on && (!w || !w->is_created())) {
			/* A fresh thread object per start: a stopped thread's events
			 * may still hold the stop request. */
			delete w;
			w = new (std::nothrow) qthreadcopyimage(this);
			// With a null slot the band falls to the calling thread in copy_part_packed.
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
		// The header is checked against the configured frame limit before the extraction gets to
		// see the frame.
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

// Turns the row layout into parts. For the layouts, output rows 0 to h - 1 come from one half and
// the rest from the other, each with its own first source row and step. Layout 0x30000000 with H =
// 8 gives source rows 0, 2, 4, 6, then 1, 3, 5, 7. A region with y = 2 and height 4 becomes source
// rows 4 and 6, then rows 1 and 3 written two output rows further down.
int imageprocess::do_copy_frame_process(void *dst, int dst_rowbytes, void *src, int src_rowbytes,
					IMAGEPROCESS_TYPE type, int x, int y, int width, int height)
{
	const uint32_t layout = (uint32_t)type & IMAGEPROCESS_LAYOUT_MASK;
	uint8_t *d = static_cast<uint8_t *>(dst);
	const uint8_t *s = static_cast<const uint8_t *>(src);
	const int64_t H = m_format.height, h = H / 2, b = src_rowbytes;
	/* The frame is the image height's rows; plain rows reach at least as
	 * far as the region asks. */
	frame f = { s, H > 0 ? H : 0, b };
	// Without a layout the region may reach below the stated image height, and the frame end
	// computed next moves down with it. With a layout the image height stays the bound, because
	// the halves are computed from it.
	if (!layout && f.rows < (int64_t)y + height)
		f.rows = (int64_t)y + height;
	// A row length of zero or less gives no usable frame end; such parts bypass
	// copy_part_of_frame, which divides by the row length.
	const uint8_t *fend = b > 0 ? s + f.rows * b : nullptr;
	part parts[2];
	int64_t row0[2], rowdelta[2];
	int n = 0;
	if (!layout) {
		parts[n] = { d, dst_rowbytes, s, src_rowbytes, x, y, width, height, s, fend };
		row0[n] = y, rowdelta[n++] = 1;
	} else {
		/* Each half's first source row and its rows per output row. */
		int64_t o1, d1, o2, d2;
		switch (layout) {
		case 0x10000000:
			o1 = H - 2, d1 = -2, o2 = 1, d2 = 2;
			break;
		case 0x20000000:
			o1 = 0, d1 = 2, o2 = H - 1, d2 = -2;
			break;
		case 0x30000000:
			o1 = 0, d1 = 2, o2 = 1, d2 = 2;
			break;
		case 0x40000000:
			o1 = H - 2, d1 = -2, o2 = H - 1, d2 = -2;
			break;
		default:
			o1 = 0, d1 = 1, o2 = h, d2 = 1;
			break;
		}
		/* Parts address their first row directly: first row 0. */
		auto half = [&](uint8_t *to, int64_t first, int64_t delta, int64_t rows) {
			// The direction and the skipped rows go into the row step: delta -2 with 100-byte rows
			// becomes -200, so the copies below need no knowledge of the layout.
			parts[n] = { to, dst_rowbytes, s + first * b, (int32_t)(delta * b), x, 0, width,
				     (int32_t)rows, s, fend };
			row0[n] = first, rowdelta[n++] = delta;
		};
		// The region lies wholly in the first half, wholly in the second, or across the border,
		// where the second part starts at its half's first row.
		if (y + height <= h)
			half(d, o1 + y * d1, d1, height);
		else if (y >= h)
			half(d, o2 + (y - h) * d2, d2, height);
		else {
			half(d, o1 + y * d1, d1, h - y);
			half(d + (h - y) * dst_rowbytes, o2, d2, y + height - h);
		}
	}
	int result = imgerr::success;
	// A failed half does not stop the other one; the last failure is what the caller gets.
	for (int i = 0; i < n; i++) {
		const int r = b > 0 ? copy_part_of_frame(parts[i], row0[i], rowdelta[i], f, type)
				    : copy_part(parts[i], type);
		if (r < 0)
			result = r;
	}
	return result;
}

// Kinds other than pixels and packed report success without writing the destination.
int imageprocess::copy_part(const part &p, IMAGEPROCESS_TYPE type)
{
	switch (type & IMAGEPROCESS_KIND_MASK) {
	case IMAGEPROCESS_KIND_PIXELS:
		return copy_part_pixels(p, type);
	case IMAGEPROCESS_KIND_PACKED12:
		return copy_part_packed(p, type);
	default:
		return imgerr::success;
	}
}

/* Bytes from a source row's start that the part's copy reads in the row. */
int64_t imageprocess::part_rowreach(const part &p, IMAGEPROCESS_TYPE type) const
{
	// X is the last column of the region. The result must stay in step with the bytes the copy
	// functions really touch, since copy_part_of_frame uses it to decide which rows can be read in
	// place.
	const int64_t X = (int64_t)p.x + p.width - 1;
	if ((type & IMAGEPROCESS_KIND_MASK) == IMAGEPROCESS_KIND_PACKED12) {
		if ((type & IMAGEPROCESS_PACKING_MASK) == IMAGEPROCESS_PACKING_2TAP) {
			const int64_t half = m_format.width / 2;
			int64_t reach = 0;
			// Left pixel i has its word at 3 * i, right pixel i at 3 * (i - half) + 1, two bytes
			// each. For width 8, x = 2 and four columns, X is 5: the left side ends at 3 * 3 + 2 =
			// 11, the right at 3 * 1 + 3 = 6, so the reach is 11.
			if (p.x < half)
				reach = 3 * ((X < half ? X : half - 1)) + 2;
			if (X >= half) {
				const int64_t right = 3 * (X - half) + 3;
				reach = right > reach ? right : reach;
			}
			return reach;
		}
		/* Pixel X's word at (X / 2) * 3 + (X mod 2). */
		return (X / 2) * 3 + (X & 1) + 2;
	}
	const int32_t pk = m_format.pixelkind;
	const bool kind12 = pk == 3 || pk == 5;
	const int64_t P = pk == 1 ? 1 : 2;
	const int code = (type >> 16) & 7;
	/* Walks read P bytes a pixel; whole-row copies of 12-bit pixels three
	 * bytes a pair; the filter with real pixels to the right one more. */
	if (type & IMAGEPROCESS_BITMAP_MASK)
		return (X + 1) * P;
	if (code != 0 && code != 2)
		return (X + 1) * P;
	if (code == 0 && (m_procflags & IMAGEPROCESS_FLAG_HIGHCONTRAST))
		return kind12 ? 0 : (X + ((m_edgeflags & HIGHCONTRAST_EDGE_RIGHT) ? 2 : 1)) * P;
	// x and width are halved separately, as in copy_part_pixels: x = 3 and width 5 give (1 + 2) *
	// 3 = 9 bytes.
	return kind12 ? ((int64_t)p.x / 2 + p.width / 2) * 3 : (X + 1) * P;
}

namespace {

// Division rounding down. C++ rounds toward zero, so -7 / 2 is -3 and has to become -4. Negative
// values turn up when a part starts outside the frame or a row needs more bytes than the frame
// has.
int64_t floordiv(int64_t a, int64_t b)
{
	const int64_t q = a / b;
	return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t ceildiv(int64_t a, int64_t b)
{
	return -floordiv(-a, b);
}

} // namespace

/* The rows a part walks are source rows row0, row0 + rowdelta, ... of the
 * frame. A row outside the frame (two-tap halves of an odd image height, a
 * region below the image) is not read, nor a byte past the frame's end:
 * such rows are read from aside, a copy of each row's bytes with zeros for
 * what the frame does not hold (and one such row before and after, for the
 * filter's edges). Copies whose output rows are the part's rows in order
 * take only those rows from aside, the others the whole part; the unpack
 * takes the bytes past the end as 0 itself, and the distortion bounds its
 * taps by the frame. */
int imageprocess::copy_part_of_frame(const part &p, int64_t row0, int64_t rowdelta, const frame &f,
				     IMAGEPROCESS_TYPE type)
{
	const int kind = type & IMAGEPROCESS_KIND_MASK;
	const int32_t packing = type & IMAGEPROCESS_PACKING_MASK;
	const int code = (type >> 16) & 7;
	const bool filter = (m_procflags & IMAGEPROCESS_FLAG_HIGHCONTRAST) != 0;
	// The unoriented, non-bitmap copy: the one case where the filter and distortion flags matter
	// for the pixel kind.
	const bool pixels = kind == IMAGEPROCESS_KIND_PIXELS && !(type & IMAGEPROCESS_BITMAP_MASK) && code == 0;
	/* Parts that copy nothing, and the distortion's taps, which are no
	 * rows. */
	if (p.width <= 0 || p.height <= 0 || (kind != IMAGEPROCESS_KIND_PIXELS && kind != IMAGEPROCESS_KIND_PACKED12) ||
	    (kind == IMAGEPROCESS_KIND_PACKED12 && (!packing || !m_lut.lut || !m_lut.lut2)) ||
	    (pixels && !filter && (m_procflags & IMAGEPROCESS_FLAG_DISTORTION)))
		return copy_part(p, type);
	// The plain unpack is given the frame's end, so for it a row counts as readable once its start
	// is inside the frame.
	const bool unpack = kind == IMAGEPROCESS_KIND_PACKED12 &&
			    (packing == IMAGEPROCESS_PACKING_MONO || (packing == IMAGEPROCESS_PACKING_FILTERABLE && !filter));
	// Here output row k depends on walk row k alone, so the part can be cut between rows. Flipped
	// and rotated walks start from the part's far edges, and the filter also reads neighbouring
	// rows, so cutting those would change the picture.
	const bool inorder = (pixels && !filter) || unpack ||
			     (kind == IMAGEPROCESS_KIND_PACKED12 && packing == IMAGEPROCESS_PACKING_2TAP);

	/* Walk rows [ka, kb) are in the frame with every byte they read. */
	const int64_t reach = part_rowreach(p, type);
	const int64_t framebytes = f.rows * f.rowbytes;
	int64_t lastrow = f.rows - 1;
	// Row r is whole when r * rowbytes + reach stays within the frame. With 10 rows of 100 bytes
	// and a reach of 150, floor((1000 - 150) / 100) = 8, so row 9 is read from aside. A reach
	// beyond the whole frame gives a negative row, and then none qualifies.
	if (!unpack && reach > f.rowbytes)
		lastrow = floordiv(framebytes - reach, f.rowbytes);
	int64_t ka = 0, kb = p.height;
	// Solves 0 <= row0 + k * rowdelta <= lastrow for k. With row0 = 7, rowdelta = -2, lastrow = 7
	// and height 5, the walk is 7, 5, 3, 1, -1: ka = 0 and kb = 3 + 1 = 4, leaving only walk row 4
	// for the copy aside.
	if (rowdelta > 0) {
		ka = ceildiv(-row0, rowdelta);
		kb = floordiv(lastrow - row0, rowdelta) + 1;
	} else if (rowdelta < 0) {
		ka = ceildiv(row0 - lastrow, -rowdelta);
		kb = floordiv(row0, -rowdelta) + 1;
	} else if (row0 < 0 || row0 > lastrow) {
		kb = 0;
	}
	// Clamping keeps 0 <= ka <= kb <= height. If no row qualifies the middle range is empty and
	// the pieces aside cover the whole part.
	ka = ka < 0 ? 0 : ka > p.height ? p.height : ka;
	kb = kb < ka ? ka : kb > p.height ? p.height : kb;
	// The usual case: all rows are in the frame and are read in place, without an extra buffer.
	if (ka == 0 && kb == p.height)
		return copy_part(p, type);
	if (!inorder)
		return copy_part_aside(p, 0, p.height, row0, rowdelta, f, reach, type);
	int result = imgerr::success;
	int r;
	if (ka > 0 && (r = copy_part_aside(p, 0, ka, row0, rowdelta, f, reach, type)) < 0)
		result = r;
	if (kb > ka) {
		// Moving src by whole row steps and keeping y works because the copies address row r as
		// src + (y + r) * step; the same holds for negative steps.
		part mid = p;
		mid.dst += ka * p.dst_rowbytes;
		mid.src += ka * p.src_rowstep;
		mid.height = (int32_t)(kb - ka);
		if ((r = copy_part(mid, type)) < 0)
			result = r;
	}
	if (kb < p.height && (r = copy_part_aside(p, kb, p.height, row0, rowdelta, f, reach, type)) < 0)
		result = r;
	return result;
}

/* Walk rows [k0, k1) of a part, read from a copy of their bytes. */
int imageprocess::copy_part_aside(const part &p, int64_t k0, int64_t k1, int64_t row0, int64_t rowdelta,
				  const frame &f, int64_t reach, IMAGEPROCESS_TYPE type)
{
	// The row length aside covers the reach even where that exceeds the frame's own row length. It
	// becomes the part's 32-bit row step, hence the INT32_MAX test.
	const int64_t S = (reach > f.rowbytes ? reach : f.rowbytes) + 2;
	const int64_t rows = k1 - k0;
	const int64_t bytes = (rows + 2) * S;
	if (S > INT32_MAX)
		return imgerr::invalidparam;
	std::unique_ptr<uint8_t[]> aside(new (std::nothrow) uint8_t[(size_t)bytes]);
	if (!aside)
		return imgerr::nomemory;
	memset(aside.get(), 0, (size_t)bytes);
	const int64_t framebytes = f.rows * f.rowbytes;
	// k = -1 and k = rows are the neighbours above and below, stored as the first and last row of
	// the copy. Rows outside the frame keep the zeros of the memset.
	for (int64_t k = -1; k <= rows; k++) {
		const int64_t r = row0 + (k0 + k) * rowdelta;
		if (r < 0 || r >= f.rows)
			continue;
		// S exceeds the row length, so a row's copy may run on into the next row, just as reading
		// in place would. With 10 rows of 100 bytes and S = 152, row 8 takes 152 bytes, but row 9
		// takes 100 and ends in 52 zeros.
		int64_t take = framebytes - r * f.rowbytes;
		take = take < S ? take : S;
		memcpy(aside.get() + (k + 1) * S, f.bytes + r * f.rowbytes, (size_t)take);
	}
	// The rows now lie in walk order, so the step is positive whatever rowdelta was, and y is 0; x
	// still counts from the row start. The buffer is freed on return, so copy_part must not leave
	// a worker reading it.
	part q = p;
	q.dst += k0 * p.dst_rowbytes;
	q.src = aside.get() + S;
	q.src_rowstep = (int32_t)S;
	q.y = 0;
	q.height = (int32_t)rows;
	q.begin = aside.get();
	q.end = aside.get() + bytes;
	return copy_part(q, type);
}

namespace {

// Goes through memcpy because packed words start at odd addresses too. The value has the machine's
// byte order.
inline uint16_t load16(const uint8_t *p)
{
	uint16_t v;
	memcpy(&v, p, 2);
	return v;
}

/* Walk of an orientation code over a part, with P bytes per pixel. */
struct orientwalk {
	// Byte offset from the part's src to the source of the first output pixel. pixstep and rowstep
	// are byte moves per output pixel and per output row; pixels and rows are the output's
	// dimensions.
	int64_t start;
	int64_t pixstep;
	int64_t rowstep;
	int32_t pixels;
	int32_t rows;
};

// Codes 0 to 3 are identity, left-right mirror, upside-down flip and half turn. Codes 4 to 7 walk
// along source columns, so width and height change places: 4 starts at the bottom left and goes
// up, a clockwise quarter turn; 6 starts at the top right and goes down, the counterclockwise one;
// 5 and 7 are the two diagonal mirrors.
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
	// Anything but 8-bit pixels is read as 16-bit words.
	const int32_t P = m_format.pixelkind == 1 ? 1 : 2;
	const bool rgb = (type & IMAGEPROCESS_BITMAP_MASK) == IMAGEPROCESS_BITMAP24;
	/* Bottom-up walks per code: 0-3 flip their row order, 4-7 keep the
	 * rotated walks whose first output row is the bitmap's last. */
	orientwalk w;
	// Offsets of the region's first and last row and column; each walk starts at one of the four
	// corners they form. Codes 6 and 7 use the walks that orient gives to 7 and 6.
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
			// The raw source value is the table index, and the low byte of the entry is the grey
			// level. The 24-bit form repeats it in all three channels.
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

// Computes each output pixel as the weighted sum of four 16-bit source pixels named by the table.
// The destination's row length D also serves as the source's, so both must have equal rows.
// Without a valid table, or for 12-bit kinds, nothing is written.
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
	int64_t framebytes = D * (m_format.height > 0 ? m_format.height : 0);
	int64_t before = 0;
	/* The taps stay in the frame too (a two-tap half starts inside it). */
	if (p.end && p.end - p.src < framebytes)
		framebytes = p.end - p.src;
	if (p.begin && p.begin - p.src > before)
		before = p.begin - p.src;
	// Pixel distances of the four taps: the named pixel, its right neighbour and the two below
	// them. D = 200 gives 0, 1, 100 and 101.
	const int64_t n[4] = { 0, 1, D / 2, D / 2 + 1 };
	// Output pixels beyond the table's rows or columns are left as they were.
	const int32_t rows = p.height < m_distrows ? p.height : m_distrows;
	const int32_t cols = p.width < m_distcolumns ? p.width : m_distcolumns;
	const int64_t tableentries = (int64_t)m_distcolumns * m_distrows;
	const int64_t base = 2 * (int64_t)p.x + (int64_t)p.y * D;
	const uint8_t *src = p.src;
	for (int32_t r = 0; r < rows; r++) {
		uint16_t *o = reinterpret_cast<uint16_t *>(p.dst + r * D);
		for (int32_t c = 0; c < cols; c++) {
			// Weights are indexed along output rows of D / 2 entries, unlike the offsets, which go
			// by column: with D = 200, row 2, column 5 uses entry 205.
			const int64_t wi = (int64_t)r * (D / 2) + c;
			double s = 0;
			if (wi >= 0 && wi < tableentries) {
				const int64_t off = m_distoffsets[c][r];
				for (int k = 0; k < 4; k++) {
					// Row and column are not added here, so a table offset has to hold the full
					// distance in pixels from the region's first pixel.
					const int64_t at = base + 2 * (off + n[k]);
					if (at < before || at + 2 > framebytes)
						continue;
					s += m_distweights[wi].w[k] * load16(src + at);
				}
			}
			// Drops the fraction and keeps the low 16 bits, without clipping: 70000.9 becomes
			// 4464.
			o[c] = (uint16_t)((int64_t)s & 0xFFFF);
		}
	}
}

// Picks one treatment, in this order: bitmap, orientation, filter, distortion, plain copy. An
// earlier choice shuts out the later ones, so an oriented copy is neither filtered nor corrected.
// Cases a treatment does not cover still return success with the destination untouched.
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
			// 12-bit pixels come as pairs of three bytes and are copied still packed. An odd width
			// loses its last pixel (5 pixels copy 6 bytes), and an odd x starts at the pair
			// holding it.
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
		// The pointer already stands on the region's first pixel, so the filters get 0, 0 for x
		// and y. The edge flags then tell whether pixels around that region may be read.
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

// Hands packed rows to the band unpacker as two interleaved streams, each with its own table: a
// pair's first pixel uses the word at byte 0, the second the word at byte 1. Does nothing until
// both tables exist.
void imageprocess::unpack_mono12(void *dst, int dst_rowbytes, const char *src, int src_rowbytes,
				 int pixels, int rows, int x, int y,
				 const std::atomic<int> *abort, const char *end) const
{
	if (!m_lut.lut || !m_lut.lut2)
		return;
	packedband job;
	// An odd x starts on the second pixel of a pair, so the tables change places.
	const int parity = x & 1;
	job.dst = static_cast<uint8_t *>(dst);
	job.dstrowbytes = dst_rowbytes;
	job.even = parity ? m_lut.lut2 : m_lut.lut;
	job.odd = parity ? m_lut.lut : m_lut.lut2;
	// x = 4 starts at bytes 6 and 7. x = 5 starts at byte 7, the second word of its pair, and the
	// other stream at byte 9, the next pair.
	job.first = reinterpret_cast<const uint8_t *>(src) + (int64_t)y * src_rowbytes +
		    (int64_t)(x / 2) * 3 + parity;
	job.second = job.first + 1 + parity;
	job.pixels = pixels;
	job.rows = rows;
	job.pairstep = 3;
	job.rowstep = src_rowbytes;
	job.end = reinterpret_cast<const uint8_t *>(end);
	packedband_use_layout(job, m_lut, parity);
	packedband_run(job, abort);
}

// Without a packing code or without both tables the copy succeeds and writes nothing.
int imageprocess::copy_part_packed(const part &p, IMAGEPROCESS_TYPE type)
{
	const int32_t packing = type & IMAGEPROCESS_PACKING_MASK;
	const uint16_t *first = m_lut.lut, *second = m_lut.lut2;
	if (!packing || !first || !second)
		return imgerr::success;
	if (packing == IMAGEPROCESS_PACKING_2TAP) {
		const int32_t half = m_format.width / 2;
		const int32_t L = p.x, R = p.x + p.width;
		// A count is zero or negative when the region misses that half, and its loop then does not
		// run. With half = 4, x = 2 and width 5 there are 2 left columns and 3 right ones, the
		// latter written from byte 4 of the output row.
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
		// The packed filter exists only for unoriented 12-bit frames and size 3. It receives x and
		// y instead of a moved pointer, as an odd x falls inside a three-byte pair.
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
	const char *end = reinterpret_cast<const char *>(p.end);
	if (!m_threadswitch || p.height <= 16) {
		unpack_mono12(p.dst, p.dst_rowbytes, src, p.src_rowstep, p.width, p.height, p.x, p.y,
			      nullptr, end);
		return imgerr::success;
	}
	// The last band takes the remainder: 50 rows are split into 12, 12, 12 and 14.
	const int32_t band = p.height / WORKERS;
	bool handed[WORKERS] = {};
	for (int i = 0; i < WORKERS; i++) {
		const int32_t rows = i == WORKERS - 1 ? band + p.height % WORKERS : band;
		uint8_t *d = p.dst + (int64_t)i * band * p.dst_rowbytes;
		const int32_t y = p.y + i * band;
		// A band whose worker is not running is unpacked right here, while workers already started
		// go on with theirs. The destination is moved to the band, but the source is not; y
		// selects its rows.
		if (m_workers[i] && m_workers[i]->is_running()) {
			m_workers[i]->copy_packed_iidcmono12(d, p.dst_rowbytes, src, p.src_rowstep,
							     p.width, rows, p.x, y, type, end);
			handed[i] = true;
		} else {
			unpack_mono12(d, p.dst_rowbytes, src, p.src_rowstep, p.width, rows, p.x, y,
				      nullptr, end);
		}
	}
	/* A late band fails the copy; the worker is stopped and collected so
	 * that nothing writes the destination after the copy answered. */
	int result = imgerr::success;
	// The wait goes on after a late band, because the other workers also write to the caller's
	// buffer. Each band handed out has its own limit of WORKER_WAIT_MS, so the waits can add up.
	for (int i = 0; i < WORKERS; i++) {
		if (handed[i] && !m_workers[i]->wait_done(WORKER_WAIT_MS)) {
			result = imgerr::timeout;
			m_workers[i]->collect_late_job();
		}
	}
	return result;
}
