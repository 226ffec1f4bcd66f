// Rotated, tap-interleaved and frame-bundle copies of the default grabber.
#include "grabimpl.h"

#include "copywalk.h"
#include "grabimpl_copy.h"
#include "intelipp.h"
#include "splitcopy.h"

using namespace grabcopy;

namespace {

// Strided copy of n samples per output row, m rows, with the read bounds
// proven before any byte moves.
template <typename T, bool Mask, bool Widen>
int oriented(uint8_t *dst, int dstrowbytes, const uint8_t *src, int64_t start, int n, int m, int samplestep,
	     int rowstep, uint16_t mask, int64_t limit)
{
	// The walk is filled in only to have its bounds checked; the loops below do the copying with
	// the same start and steps, so the two must be kept in agreement.
	copywalk w;
	w.start = start;
	w.pixstep = samplestep;
	w.rowstep = rowstep;
	w.pixels = n;
	w.rows = m;
	// A widening copy reads one byte per sample but writes two, so the source and destination
	// sizes are tracked separately.
	w.samplebytes = Widen ? 1 : (int)sizeof(T);
	w.dstrowbytes = dstrowbytes;
	const int outbytes = Widen ? 2 : (int)sizeof(T);
	if (!w.fits(limit) || (int64_t)n * outbytes > dstrowbytes)
		return outside;
	for (int r = 0; r < m; r++) {
		// Either step may be negative. start is the source byte of the first output sample, which
		// need not be the lowest address read.
		const uint8_t *p = src + start + (int64_t)r * rowstep;
		uint8_t *o = dst + (int64_t)r * dstrowbytes;
		for (int i = 0; i < n; i++, p += samplestep) {
			if (Widen) {
				store16(o + 2 * i, *p);
			} else if (sizeof(T) == 1) {
				// Only the low 8 bits of the mask matter for byte samples.
				o[i] = Mask ? (uint8_t)(*p & mask) : *p;
			} else {
				// Goes through load16 because a byte offset may put a 16-bit sample on an odd
				// address.
				const uint16_t v = load16(p);
				store16(o + 2 * i, Mask ? (uint16_t)(v & mask) : v);
			}
		}
	}
	return 1;
}

} // namespace

// The caller chooses the orientation through samplestep and rowstep, both in source bytes, while n
// and m are the output's row length and row count. The offset of left and top is worked out here
// from m_streamtype, so start must be the beginning of the buffer.
int grabimpl::_copy_frame_orientation_BW8(void *dst, int dstrowbytes, const char *start, int srcrowbytes, int n,
					  int m, int left, int top, int samplestep, int rowstep)
{
	const int64_t off = (int64_t)top * srcrowbytes + m_streamtype.get_input_rowbytes(left);
	return oriented<uint8_t, false, false>(static_cast<uint8_t *>(dst), dstrowbytes,
					       reinterpret_cast<const uint8_t *>(start), off, n, m, samplestep, rowstep,
					       0, source_bytes(*this));
}

int grabimpl::_copy_frame_orientation_BW16(void *dst, int dstrowbytes, const char *start, int srcrowbytes, int n,
					   int m, int left, int top, int samplestep, int rowstep)
{
	const int64_t off = (int64_t)top * srcrowbytes + m_streamtype.get_input_rowbytes(left);
	return oriented<uint16_t, false, false>(static_cast<uint8_t *>(dst), dstrowbytes,
						reinterpret_cast<const uint8_t *>(start), off, n, m, samplestep,
						rowstep, 0, source_bytes(*this));
}

// Same walk as the unmasked copy, with every sample ANDed with m_samplemask on its way out.
int grabimpl::_copy_mask_frame_orientation_BW8(void *dst, int dstrowbytes, const char *start, int srcrowbytes,
					       int n, int m, int left, int top, int samplestep, int rowstep)
{
	const int64_t off = (int64_t)top * srcrowbytes + m_streamtype.get_input_rowbytes(left);
	return oriented<uint8_t, true, false>(static_cast<uint8_t *>(dst), dstrowbytes,
					      reinterpret_cast<const uint8_t *>(start), off, n, m, samplestep, rowstep,
					      m_samplemask, source_bytes(*this));
}

int grabimpl::_copy_mask_frame_orientation_BW16(void *dst, int dstrowbytes, const char *start, int srcrowbytes,
						int n, int m, int left, int top, int samplestep, int rowstep)
{
	const int64_t off = (int64_t)top * srcrowbytes + m_streamtype.get_input_rowbytes(left);
	return oriented<uint16_t, true, false>(static_cast<uint8_t *>(dst), dstrowbytes,
					       reinterpret_cast<const uint8_t *>(start), off, n, m, samplestep, rowstep,
					       m_samplemask, source_bytes(*this));
}

// Returns 0 when it has no copy for the format or orientation, 1 when the frame was copied and
// outside when a bound fails. Each orientation is reduced to a starting corner of the region plus
// two signed byte steps, one along an output row and one between output rows.
int grabimpl::do_copy_frame_rotate(streamtype st, void *dst, int dstrowbytes, const char *src, int srcrowbytes,
				   int width, int height, int left, int top)
{
	if (width <= 0 || height <= 0 || left < 0 || top < 0)
		return 0;
	const uint32_t v = (uint32_t)st.value;
	const uint32_t kind = v & 0xFC80u;
	// The orientation is held in bits 24 to 26 of the stream value.
	const int code = (v >> 24) & 7;
	const int bits = st.bits();
	const bool eight = bits <= 8;
	const bool sixteen = bits > 8 && bits <= 16;
	const int64_t vb = st.get_input_rowbytes(1);
	const int64_t R = srcrowbytes;
	// The first and last rows and pixels of the region; pairing them gives the four corners from
	// which the walks start.
	const int64_t firstrow = (int64_t)top * R, lastrow = (int64_t)(top + height - 1) * R;
	const int64_t firstpx = st.get_input_rowbytes(left);
	const int64_t lastpx = firstpx + (int64_t)(width - 1) * vb;
	const int64_t limit = source_bytes(*this);
	uint8_t *d = static_cast<uint8_t *>(dst);
	const uint8_t *s = reinterpret_cast<const uint8_t *>(src);
	const int iv = (int)vb, iR = (int)R;

	// Upside-down copy: it starts at the last row and steps backwards. Pixels keep their order
	// within a row, so whole rows can move at once.
	if (code == 2) {
		if (kind == 0x0000 || kind == 0x8000) {
			const int ob = st.get_output_rowbytes(width);
			if (!rows_fit(lastrow + firstpx, -R, height, ob, limit) || ob > dstrowbytes)
				return outside;
			iipp_copyframe(s + lastrow + firstpx, -srcrowbytes, d, dstrowbytes, ob, height);
			return 1;
		}
		if (kind == 0x8800) {
			// Three channels of one or two bytes each. The loop below swaps the first and third
			// while it flips the rows.
			const int px = st.get_input_bitperchannel() <= 8 ? 3 : 6;
			if (!rows_fit(lastrow + firstpx, -R, height, (int64_t)px * width, limit) || px * width > dstrowbytes)
				return outside;
			for (int r = 0; r < height; r++) {
				const uint8_t *p = s + lastrow + firstpx - (int64_t)r * R;
				uint8_t *o = d + (int64_t)r * dstrowbytes;
				for (int i = 0; i < width; i++, p += px, o += px) {
					if (px == 3) {
						o[0] = p[2], o[1] = p[1], o[2] = p[0];
					} else {
						uint16_t a = load16(p), b = load16(p + 2), c = load16(p + 4);
						store16(o, c), store16(o + 2, b), store16(o + 4, a);
					}
				}
			}
			return 1;
		}
		return 0;
	}
	// The remaining orientations move single samples, so they accept one kind only, with samples
	// of up to 16 bits.
	if (kind != 0x0000 || (!eight && !sixteen))
		return 0;

	switch (code) {
	// Mirrors left to right: each row starts at its last pixel and steps back.
	case 1:
		if (eight)
			return oriented<uint8_t, false, false>(d, dstrowbytes, s, firstrow + lastpx, width, height, -iv, iR, 0,
							       limit);
		// Samples above 8 bits normally occupy two bytes. If the input has another pixel size, the
		// call below reads single bytes and widens them to 16 bits.
		if (vb == 2)
			return oriented<uint16_t, false, false>(d, dstrowbytes, s, firstrow + lastpx, width, height, -2, iR,
								0, limit);
		return oriented<uint8_t, false, true>(d, dstrowbytes, s, firstrow + lastpx, width, height, -1, iR, 0,
						      limit);
	// Half turn: starts at the bottom right corner with both steps negative.
	case 3:
		if (eight)
			return oriented<uint8_t, false, false>(d, dstrowbytes, s, lastrow + lastpx, width, height, -iv, -iR,
							       0, limit);
		return oriented<uint16_t, false, false>(d, dstrowbytes, s, lastrow + lastpx, width, height, -iv, -iR, 0,
							limit);
	// From here on, output rows run along source columns, so height becomes the row length and
	// dstrowbytes must hold height samples. This case is a quarter turn clockwise: rows abc, def
	// become da, eb, fc. It is the only orientation here that applies m_samplemask.
	case 4:
		if (m_samplemask) {
			if (eight)
				return oriented<uint8_t, true, false>(d, dstrowbytes, s, lastrow + firstpx, height, width, -iR,
								      iv, m_samplemask, limit);
			return oriented<uint16_t, true, false>(d, dstrowbytes, s, lastrow + firstpx, height, width, -iR, iv,
							       m_samplemask, limit);
		}
		if (eight)
			return oriented<uint8_t, false, false>(d, dstrowbytes, s, lastrow + firstpx, height, width, -iR, iv,
							       0, limit);
		return oriented<uint16_t, false, false>(d, dstrowbytes, s, lastrow + firstpx, height, width, -iR, iv, 0,
							limit);
	// Starts at the bottom right and reads columns upwards: abc, def become fc, eb, da.
	case 5:
		if (eight)
			return oriented<uint8_t, false, false>(d, dstrowbytes, s, lastrow + lastpx, height, width, -iR, -iv,
							       0, limit);
		return oriented<uint16_t, false, false>(d, dstrowbytes, s, lastrow + lastpx, height, width, -iR, -iv, 0,
							limit);
	// Quarter turn counter-clockwise: abc, def become cf, be, ad.
	case 6:
		if (eight)
			return oriented<uint8_t, false, false>(d, dstrowbytes, s, firstrow + lastpx, height, width, iR, -iv,
							       0, limit);
		return oriented<uint16_t, false, false>(d, dstrowbytes, s, firstrow + lastpx, height, width, iR, -iv, 0,
							limit);
	// Plain transpose: abc, def become ad, be, cf.
	case 7:
		if (eight)
			return oriented<uint8_t, false, false>(d, dstrowbytes, s, firstrow + firstpx, height, width, iR, iv,
							       0, limit);
		return oriented<uint16_t, false, false>(d, dstrowbytes, s, firstrow + firstpx, height, width, iR, iv, 0,
							limit);
	default:
		return 0;
	}
}

// Puts image rows back in order when the upper half was captured on even source rows and the lower
// half on odd ones. The top four bits of the stream value say in which direction each half runs.
// Classes without such a layout, and empty regions, return 0.
int grabimpl::do_copy_frame_interleave(streamtype st, void *dst, int dstrowbytes, const char *src, int srcrowbytes,
				       int captureheight, int width, int height, int left, int top)
{
	const uint32_t cls = (uint32_t)st.value >> 28;
	if (cls != 0x2 && cls != 0x3 && cls != 0x8 && cls != 0x9)
		return 0;
	if (width <= 0 || height <= 0 || left < 0 || top < 0)
		return 0;
	const int64_t h = captureheight / 2;
	const int ob = st.get_output_rowbytes(width);
	const int64_t x = st.get_input_rowbytes(left);
	const int64_t limit = source_bytes(*this);
	if (ob > dstrowbytes)
		return outside;
	// Source row of image row y.
	auto srcrow = [&](int64_t y) -> int64_t {
		// For 8 captured rows, image rows 0 to 7 come from 0 2 4 6 7 5 3 1 in class 2, 6 4 2 0 1 3
		// 5 7 in class 3, 0 2 4 6 1 3 5 7 in class 8 and 6 4 2 0 7 5 3 1 in class 9.
		if (y < h)
			return (cls == 0x2 || cls == 0x8) ? 2 * y : 2 * (h - 1 - y);
		const int64_t j = y - h;
		return (cls == 0x3 || cls == 0x8) ? 2 * j + 1 : captureheight - 1 - 2 * j;
	};
	// Proves every row before anything is copied; the row-by-row loop at the end has no check of
	// its own and depends on this one.
	for (int64_t i = 0; i < height; i++) {
		const int64_t row = srcrow(top + i);
		if (row < 0 || row >= captureheight || !rows_fit(row * srcrowbytes + x, 0, 1, ob, limit))
			return outside;
	}
	// Each half's rows are two source rows apart: a walk of whole rows
	// each, one copy split over the copy workers when frame-sized.
	copywalk walks[2];
	int count = 0;
	// Describes image rows y0 to y1 - 1 as one walk. An empty half adds no walk and still
	// succeeds; false means that a step or offset does not fit in 32 bits.
	auto half = [&](int64_t y0, int64_t y1) {
		if (y0 >= y1)
			return true;
		// A single row gets step 0, because the row after it may belong to the other half or lie
		// outside the image.
		const int64_t step = (y1 - y0 > 1 ? srcrow(y0 + 1) - srcrow(y0) : 0) * srcrowbytes;
		const int64_t dstoffset = (y0 - top) * dstrowbytes;
		if (step < INT32_MIN || step > INT32_MAX || dstoffset > INT32_MAX)
			return false;
		copywalk &w = walks[count++];
		w.start = srcrow(y0) * srcrowbytes + x;
		w.rowstep = (int32_t)step;
		// The whole row is treated as one pixel of ob bytes, so the walk only steps between rows.
		w.pixels = 1;
		w.rows = (int32_t)(y1 - y0);
		w.dstoffset = (int32_t)dstoffset;
		w.dstrowbytes = dstrowbytes;
		w.samplebytes = ob;
		return true;
	};
	const int64_t end = (int64_t)top + height;
	// The region is cut at h because the source step changes there.
	if (half(top, end < h ? end : h) && half(top > h ? top : h, end)) {
		copywalk_set set;
		set.walks = walks;
		set.count = count;
		const int64_t bytes = (int64_t)ob * height;
		// Only copies judged large enough call get_copybands(); smaller ones use whatever pointer
		// m_copybands holds at this moment.
		copybands *bands = splitcopy_worth(bytes) ? get_copybands() : m_copybands.load(std::memory_order_acquire);
		const int r = copywalk_run(bands, set, dst, src);
		// Negative results are passed on as errors, and anything else becomes 1.
		return r < 0 ? r : 1;
	}
	// Rows too far apart for a walk's steps: one at a time.
	for (int64_t i = 0; i < height; i++)
		memcpy(static_cast<uint8_t *>(dst) + i * dstrowbytes, src + srcrow(top + i) * srcrowbytes + x, ob);
	return 1;
}

// Chooses the unpacking from the stream value: packed two-tap frames, rows folded from both ends,
// or the general bundle copy. Formats or settings that give it nothing to copy return 1 with dst
// untouched.
int grabimpl::do_copy_frame_bundled(streamtype st, void *dst, int dstrowbytes, const char *src, int srcrowbytes,
				    int width, int height, int left, int top, int direct)
{
	if (width <= 0 || height <= 0 || left < 0 || top < 0)
		return 1;
	const uint32_t v = (uint32_t)st.value;
	const int64_t R = m_bundlerowbytes, T = m_packetbytes, N = m_bundlelines, G = m_bundlegap;
	const int64_t x = st.get_input_rowbytes(left);
	const int64_t limit = source_bytes(*this);
	uint8_t *d = static_cast<uint8_t *>(dst);
	const uint8_t *s = reinterpret_cast<const uint8_t *>(src);

	if ((v & 0xFC80u) == 0x3000u) {
		if (v != 0x7028300Cu)
			return 1;
		if (G == 0)
			return _copy_frame_packed_2tapY12(st, dst, dstrowbytes, src, srcrowbytes, width, height, left, top);
		if (N <= 0)
			return 1;
		// Only complete frames are copied; a height of 10 with N 4 gives two.
		const int64_t frames = height / N;
		for (int64_t f = 0; f < frames; f++) {
			// Successive frames lie N source rows plus the gap G apart.
			const int64_t off = (int64_t)top * R + f * (N * srcrowbytes + G);
			// Keeps src + off inside the buffer and the remaining limit positive for the call
			// below.
			if (off < 0 || off >= limit)
				return outside;
			// Rows 0..N-1 of the frame at off, bounded by what is left of
			// the buffer.
			int r = packed_2tap_rows(*this, st, d + f * N * dstrowbytes, dstrowbytes, src + off, srcrowbytes,
						 width, (int)N, left, 0, limit - off);
			if (r < 0)
				return r;
		}
		return 1;
	}
	if ((v & 0xFF0000u) == 0x240000u) {
		if (R <= 0)
			return 1;
		// k is the number of R-byte units in the row after left, and c is half of what each unit
		// holds once T bytes are taken off.
		const int64_t k = (srcrowbytes - x) / R;
		const int64_t c = (R - T) / 2;
		if (k <= 0 || c <= 0)
			return 1;
		if (2 * c * k > dstrowbytes)
			return outside;
		for (int64_t r = 0; r < height; r++) {
			const int64_t row = r * srcrowbytes;
			for (int64_t j = 0; j < k; j++) {
				// Output alternates between a piece taken forwards from the row start and one
				// taken backwards from its end. With R 8, T 0, x 0 and k 2, the pieces start at
				// source bytes 0, 12, 4 and 8.
				const int64_t fwd = row + x + j * (R / 2);
				const int64_t bwd = row + x - c + 2 * c * k - j * (R / 2);
				// Checked piece by piece, so when this fails, earlier pieces have already been
				// written.
				if (!rows_fit(fwd, 0, 1, c, limit) || !rows_fit(bwd, 0, 1, c, limit))
					return outside;
				memcpy(d + r * dstrowbytes + 2 * j * c, s + fwd, c);
				memcpy(d + r * dstrowbytes + 2 * j * c + c, s + bwd, c);
			}
		}
		return 1;
	}
	// While bit 0 of m_stateflags is set, only direct calls copy; others report success without
	// writing.
	if ((m_stateflags & 1) && !direct)
		return 1;
	return _copy_frame_framebundle_appendfooter(dst, dstrowbytes, src, srcrowbytes, width, height, left, top, 0, 0);
}

// Handles three layouts: with T set it drops the last T bytes of each R-byte unit, with only G set
// it packs frames separated by gaps, and with neither it copies plain rows. The stream type comes
// from get_grabout_streamtype(), not from the caller.
int grabimpl::_copy_frame_framebundle_appendfooter(void *dst, int dstrowbytes, const char *src, int srcrowbytes,
						   int width, int height, int left, int top, int footerbytes,
						   int footeroffset)
{
	streamtype st;
	get_grabout_streamtype(st);
	if (width <= 0 || height <= 0 || left < 0 || top < 0)
		return 1;
	const int64_t R = m_bundlerowbytes, T = m_packetbytes, N = m_bundlelines, G = m_bundlegap;
	const int64_t x = st.get_input_rowbytes(left);
	const int64_t limit = source_bytes(*this);
	uint8_t *d = static_cast<uint8_t *>(dst);
	const uint8_t *s = reinterpret_cast<const uint8_t *>(src);

	if (T != 0) {
		if (R <= T)
			return 1;
		// With srcrowbytes 40, x 0, R 10 and T 2 there are 4 units, which leave 32 bytes per
		// destination row.
		const int64_t k = (srcrowbytes - x) / R;
		if (k <= 0)
			return 1;
		if ((R - T) * k > dstrowbytes)
			return outside;
		if (!rows_fit(x, srcrowbytes, height, k * R, limit))
			return outside;
		for (int64_t r = 0; r < height; r++)
			for (int64_t j = 0; j < k; j++)
				memcpy(d + r * dstrowbytes + j * (R - T), s + r * srcrowbytes + x + j * R, R - T);
		return 1;
	}
	if (G != 0) {
		const int64_t w = st.get_input_rowbytes(width);
		if (N <= 0 || w <= 0)
			return 1;
		const int64_t frames = height / N;
		// pos is the first wanted byte of the current frame, with left and top already included;
		// footeroffset is measured from it as well.
		int64_t pos = (int64_t)top * R + x;
		uint8_t *o = d;
		// The destination holds `height` rows of dstrowbytes (plus the
		// footers the caller asked for): the packed frames must fit it.
		if (frames * N * w > (int64_t)height * dstrowbytes)
			return outside;
		for (int64_t f = 0; f < frames; f++) {
			if (!rows_fit(pos, R, N, w, limit))
				return outside;
			// o moves by w, not by dstrowbytes, so rows and frames follow each other without
			// padding.
			for (int64_t r = 0; r < N; r++, o += w)
				memcpy(o, s + pos + r * R, w);
			if (footerbytes > 0) {
				if (!rows_fit(pos + footeroffset, 0, 1, footerbytes, limit))
					return outside;
				// The footer comes directly after its frame and pushes all later frames back by
				// footerbytes, so dst needs room for frames * footerbytes more.
				memcpy(o, s + pos + footeroffset, footerbytes);
				o += footerbytes;
			}
			// With N 4, R 100 and G 20 the next frame starts 420 bytes further on.
			pos += N * R + G;
		}
		return 1;
	}
	const int ob = st.get_output_rowbytes(width);
	const int64_t begin = st.get_output_rowbytes(left);
	if (!rows_fit(begin, srcrowbytes, height, ob, limit) || ob > dstrowbytes)
		return outside;
	iipp_copyframe(s + begin, srcrowbytes, d, dstrowbytes, ob, height);
	return 1;
}

// Works like the gap layout of the appending copy, but gathers the footers in footerdst so that
// the images stay contiguous. No destination sizes are passed in: the caller must provide frames *
// N * w bytes at dst and frames * footerbytes at footerdst.
int grabimpl::_copy_frame_framebundle_separatefooter(streamtype st, void *dst, const char *src, int width,
						     int height, int left, int top, int footerbytes, int footeroffset,
						     void *footerdst)
{
	if (width <= 0 || height <= 0 || left < 0 || top < 0)
		return 1;
	const int64_t R = m_bundlerowbytes, N = m_bundlelines, G = m_bundlegap;
	const int64_t x = st.get_input_rowbytes(left), w = st.get_input_rowbytes(width);
	const int64_t limit = source_bytes(*this);
	if (N <= 0 || w <= 0)
		return 1;
	const int64_t frames = height / N;
	const uint8_t *s = reinterpret_cast<const uint8_t *>(src);
	uint8_t *o = static_cast<uint8_t *>(dst);
	uint8_t *fo = static_cast<uint8_t *>(footerdst);
	int64_t pos = x + (int64_t)top * R;
	for (int64_t f = 0; f < frames; f++) {
		// Image and footer are both checked before either is copied, so a frame is never written
		// without its footer, though earlier frames may already be in place.
		if (!rows_fit(pos, R, N, w, limit) || !rows_fit(pos + footeroffset, 0, 1, footerbytes, limit))
			return outside;
		for (int64_t r = 0; r < N; r++, o += w)
			memcpy(o, s + pos + r * R, w);
		memcpy(fo, s + pos + footeroffset, footerbytes);
		fo += footerbytes;
		pos += N * R + G;
	}
	return 1;
}
