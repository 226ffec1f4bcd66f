/* Frames in the maker's own format: "QVTI" header, "EXRL" run-length block,
 * row table, rows stored whole or run-length coded, 32-byte trailer; and
 * the repair of bytes that the frame buffers replaced with a marker. */
#include "imageprocess.h"

#include <string.h>

#include "imagingerr.h"

namespace {

// Builds the value byte by byte, so the pointer needs no alignment and the host's byte order does
// not matter.
inline uint32_t le16(const uint8_t *p)
{
	return (uint32_t)p[0] | (uint32_t)p[1] << 8;
}

inline uint32_t le32(const uint8_t *p)
{
	return le16(p) | le16(p + 2) << 16;
}

inline uint32_t be16(const uint8_t *p)
{
	return (uint32_t)p[0] << 8 | p[1];
}

// Offset of the row table: the 96 bytes cover the leading header and the "EXRL" block that starts
// at byte 64.
constexpr int64_t QVT_HEADER = 96;
constexpr int64_t QVT_TRAILER = 32;

} // namespace

// Answers success (1) or a negative code. A framebytes of 0 or less means the buffer size is
// unknown, which skips the checks against it but not those on the frame's own length field.
int imageprocess::check_qvtformat_header(const uint8_t *f, int64_t framebytes)
{
	// Covers the reads up to byte 15; the field at byte 16 is read only after the length checks
	// have shown that at least 128 bytes are there.
	if (framebytes > 0 && framebytes < 16)
		return imgerr::qvt_length;
	if (memcmp(f, "QVTI", 4) != 0)
		return imgerr::qvt_signature;
	if (f[7] != 1)
		return imgerr::qvt_version;
	if (le16(f + 8) != 0)
		return imgerr::qvt_reserved;
	const uint32_t len = le32(f + 12);
	if (len == 0)
		return imgerr::qvt_length;
	/* The header and trailer must fit the frame's own length, and that
	 * length the buffer it arrived in. */
	if (len < QVT_HEADER + QVT_TRAILER || (framebytes > 0 && len > (uint64_t)framebytes))
		return imgerr::qvt_length;
	if (le16(f + 16) != 1)
		return imgerr::notsupport;
	return imgerr::success;
}

// Does its own header checks instead of calling check_qvtformat_header, because it accepts a
// shorter frame: 28 header bytes plus the trailer, 60 in all. The output arguments are written
// only on success.
int imageprocess::read_qvtformat_footer(const uint8_t *f, int64_t framebytes,
					unsigned short &framestamp, unsigned long &counter,
					unsigned short &third)
{
	if (framebytes > 0 && framebytes < 28)
		return imgerr::qvt_length;
	if (memcmp(f, "QVTI", 4) != 0)
		return imgerr::qvt_signature;
	if (f[7] != 1)
		return imgerr::qvt_version;
	if (le16(f + 8) != 0)
		return imgerr::qvt_reserved;
	const uint32_t len = le32(f + 12);
	if (len == 0 || len < 28 + QVT_TRAILER || (framebytes > 0 && len > (uint64_t)framebytes))
		return imgerr::qvt_length;
	if (le16(f + 26) != 0x0101)
		return imgerr::qvt_notrailer;
	if (le16(f + 16) != 1)
		return imgerr::notsupport;
	// The trailer is found from the frame's own length, not from the buffer size. Its fields are
	// big-endian, unlike the header's: counter bytes 00 01 00 02 give 0x00010002, or 65538.
	const uint8_t *t = f + len - QVT_TRAILER;
	counter = (unsigned long)(be16(t + 8) << 16 | be16(t + 10));
	framestamp = (unsigned short)be16(t + 12);
	third = (unsigned short)be16(t + 14);
	return imgerr::success;
}

// Uses m_qvtlimit as the buffer size, so a limit of 0 or less leaves only the frame's own length
// to check against.
int imageprocess::get_qvtformat_footerinfo(const char *frame, unsigned short &framestamp,
					   unsigned long &counter, unsigned short &third)
{
	if (!frame)
		return imgerr::invalidparam;
	return read_qvtformat_footer(reinterpret_cast<const uint8_t *>(frame), m_qvtlimit,
				     framestamp, counter, third);
}

int imageprocess::_copy_frame_qvtformat_extraction_runlength(IMAGEPROCESS_TYPE type, void *dst,
							     int dst_rowbytes, const char *frame,
							     int, int x, int y, int width,
							     int height)
{
	if (type & IMAGEPROCESS_BITMAP_MASK)
		return imgerr::notimplement;
	const uint8_t *f = reinterpret_cast<const uint8_t *>(frame);
	// The length is compared with m_qvtlimit here because extract_qvtformat gets this same length
	// as framebytes, and its own check then compares the value with itself.
	int64_t len = le32(f + 12);
	if (m_qvtlimit > 0 && len > m_qvtlimit)
		return imgerr::qvt_length;
	return extract_qvtformat(dst, dst_rowbytes, f, len, m_alignment, x, y, width, height);
}

// Decodes the region x, y, width, height into 16-bit pixels, walking the rows in order because the
// table holds row sizes, not offsets. On a mid-frame error the rows already decoded stay in dst.
int imageprocess::extract_qvtformat(void *dst, int dst_rowbytes, const uint8_t *f,
				    int64_t framebytes, int alignment, int x, int y, int width,
				    int height)
{
	int r = check_qvtformat_header(f, framebytes);
	if (r < 0)
		return r;
	/* Everything below is read from the frame's own length, trailer
	 * excluded: no row, token or value run may reach past it. */
	const int64_t len = le32(f + 12);
	const int64_t end = len - QVT_TRAILER;
	if (le16(f + 24) != 3)
		return imgerr::notsupport;
	if (memcmp(f + 64, "EXRL", 4) != 0)
		return imgerr::qvt_signature;
	if (f[71] != 1)
		return imgerr::qvt_version;
	if (le16(f + 76) != 0x0101)
		return imgerr::notsupport;
	if (x < 0 || y < 0 || width < 0 || height < 0)
		return imgerr::invalidparam;

	const int64_t rowpixels = le16(f + 20);
	const int64_t tablewords = le16(f + 22);
	// The row data starts after the table, padded to the alignment: 1000 rows take 2000 bytes,
	// which an alignment of 64 raises to 2048, so the first row lies at 96 + 2048 = 2144.
	int64_t T = tablewords * 2;
	if (alignment > 0)
		T = (T + alignment - 1) / alignment * alignment;
	// Keeps every later table read inside the frame and the region inside the rows; the 64-bit
	// casts keep the sums from overflowing.
	if (QVT_HEADER + tablewords * 2 > end || (int64_t)y + height > tablewords ||
	    (int64_t)x + width > rowpixels)
		return imgerr::qvt_rowoverrun;
	const uint8_t *table = f + QVT_HEADER;
	int64_t pos = QVT_HEADER + T;

	// Bit 15 of a table entry marks a row stored whole, whose size follows from the row width (640
	// pixels give 1280 bytes). Otherwise the entry is the coded size in bytes.
	auto rowsize = [&](int64_t row) {
		const uint32_t e = le16(table + 2 * row);
		return (e & 0x8000) ? rowpixels * 2 : (int64_t)e;
	};
	for (int64_t row = 0; row < y; row++)
		pos += rowsize(row);

	const int64_t xend = (int64_t)x + width;
	for (int64_t i = 0; i < height; i++) {
		const int64_t row = y + i;
		const uint32_t e = le16(table + 2 * row);
		const int64_t size = rowsize(row);
		uint16_t *o = reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(dst) +
							   i * (int64_t)dst_rowbytes);
		if (pos < 0 || pos > end)
			return imgerr::qvt_rowoverrun;
		if (e & 0x8000) {
			if (pos + size > end)
				return imgerr::qvt_rowoverrun;
			const uint8_t *p = f + pos + 2 * (int64_t)x;
			for (int64_t c = 0; c < width; c++)
				o[c] = (uint16_t)le16(p + 2 * c);
		} else {
			int64_t col = 0;
			int64_t used = 0;
			const uint8_t *p = f + pos;
			// Decodes tokens up to the region's right edge. Bit 15 set means a run of zeros, clear
			// means that many literal values follow. The tokens 0x8003, 0x0002, A, B give 0 0 0 A
			// B; with x = 2 and width = 3 the output is 0 A B.
			while (col < xend) {
				if (pos + used + 2 > end)
					return imgerr::qvt_rowoverrun;
				const uint32_t tok = le16(p + used);
				used += 2;
				// Also ends a row of zero-length tokens, which advance used but never col.
				if (used > size)
					return imgerr::qvt_rowoverrun;
				const int64_t n = tok & 0x7FFF;
				// Clips the run to the region; a run wholly left of x gives b <= a and writes
				// nothing, yet still moves col and used.
				const int64_t a = col > x ? col : x;
				const int64_t b = col + n < xend ? col + n : xend;
				if (tok & 0x8000) {
					for (int64_t c = a; c < b; c++)
						o[c - x] = 0;
				} else {
					/* A value run's data must lie inside the frame. */
					if (pos + used + 2 * n > end)
						return imgerr::qvt_rowoverrun;
					for (int64_t c = a; c < b; c++)
						o[c - x] = (uint16_t)le16(p + used + 2 * (c - col));
					used += 2 * n;
				}
				col += n;
			}
		}
		// Steps by the table's size, not by used, since decoding stops at xend and may leave
		// tokens unread.
		pos += size;
	}
	return imgerr::success;
}

// Finds the pixels that the saved bytes touch, follows them to their place in the finished output
// and writes them again there. The region, type and row steps must match those of the copy that
// filled dst. Nothing to repair, or a place outside the region, answers success.
int imageprocess::replace_data(void *dst, int dst_rowbytes, void *src, int src_rowbytes,
			       IMAGEPROCESS_TYPE type, int x, int y, int width, int height,
			       void *saved, int offset, int length)
{
	if (!dst || !src)
		return imgerr::invalidparam;
	if (!saved || offset < 0 || length <= 0 || src_rowbytes <= 0 || width <= 0 || height <= 0)
		return imgerr::success;
	const int32_t pk = m_format.pixelkind;
	// These kinds pack two pixels into three bytes; the others take P bytes per pixel.
	const bool kind12 = pk == 3 || pk == 5;
	const int32_t P = pk == 1 ? 1 : 2;
	/* The saved bytes name a place in the source frame: it must lie in
	 * the frame (source row bytes times the image height). */
	const int64_t framebytes = (int64_t)src_rowbytes * (m_format.height > 0 ? m_format.height : 0);
	if ((int64_t)offset + length > framebytes)
		return imgerr::invalidparam;

	int64_t row = offset / src_rowbytes;
	const int64_t b = offset % src_rowbytes;
	int64_t col, count;
	if (kind12) {
		// Widens the range to whole pixel pairs: b = 4 and length = 3 touch bytes 4 to 6, in
		// groups 1 and 2, so col = 2 and count = 4.
		col = (b / 3) * 2;
		const int64_t lastbyte = b + length - 1;
		count = (lastbyte / 3) * 2 + 2 - col;
	} else {
		col = b / P;
		count = length / P;
	}
	const int64_t H = m_format.height, h = H / 2;
	// Turns the source row into the image row for interleaved layouts. With H = 8, source rows 0,
	// 1, 2, 3 become 3, 4, 2, 5 for 0x10000000; 0, 7, 1, 6 for 0x20000000; 0, 4, 1, 5 for
	// 0x30000000; and 3, 7, 2, 6 for 0x40000000.
	switch ((uint32_t)type & IMAGEPROCESS_LAYOUT_MASK) {
	case 0x10000000:
		row = (row & 1) ? h + row / 2 : h - 1 - row / 2;
		break;
	case 0x20000000:
		row = (row & 1) ? H - 1 - row / 2 : row / 2;
		break;
	case 0x30000000:
		row = (row & 1) ? h + row / 2 : row / 2;
		break;
	case 0x40000000:
		row = (row & 1) ? H - 1 - row / 2 : h - 1 - row / 2;
		break;
	default:
		break;
	}
	if (row < y || row >= (int64_t)y + height || col + count <= x || col >= (int64_t)x + width)
		return imgerr::success;
	/* Clip to the region's columns. */
	int64_t first = col, n = count;
	if (first < x) {
		n -= x - first;
		first = x;
	}
	if (first + n > (int64_t)x + width)
		n = (int64_t)x + width - first;
	if (n <= 0)
		return imgerr::success;

	const int64_t q = row - y, c = first - x;
	const int kind = type & IMAGEPROCESS_KIND_MASK;
	const int32_t packing = type & IMAGEPROCESS_PACKING_MASK;
	uint8_t *d = static_cast<uint8_t *>(dst);
	const uint8_t *s = static_cast<const uint8_t *>(src);
	const uint8_t *sv = static_cast<const uint8_t *>(saved);

	/* Byte k of the repaired frame row: the saved byte where it was saved,
	 * else the source frame's own. */
	auto frame_byte = [&](int64_t at) -> uint8_t {
		if (at >= offset && at < (int64_t)offset + length)
			return sv[at - offset];
		return at < framebytes ? s[at] : 0;
	};
	// Taken from offset again, because row now counts image rows while the bytes still lie in the
	// source row.
	const int64_t rowstart = (offset / src_rowbytes) * (int64_t)src_rowbytes;

	if (kind == IMAGEPROCESS_KIND_PACKED12 && (packing == 0x200 || packing == 0x300)) {
		if (!m_lut.lut || !m_lut.lut2)
			return imgerr::success;
		for (int64_t i = 0; i < n; i++) {
			const int64_t pc = first + i;
			// The table index is a 16-bit word of the group: bytes 0 and 1 for an even pixel, 1
			// and 2 for an odd one. Pixel 5 reads bytes 7 and 8 of the row.
			const int64_t at = rowstart + (pc / 2) * 3 + (pc & 1);
			const uint32_t w = frame_byte(at) | (uint32_t)frame_byte(at + 1) << 8;
			const uint16_t v = (pc & 1) ? m_lut.lut2[w] : m_lut.lut[w];
			memcpy(d + q * dst_rowbytes + 2 * (c + i), &v, 2);
		}
		return imgerr::success;
	}
	// Output that stays packed gets whole three-byte groups, since the two pixels of a group share
	// its middle byte.
	if (kind12 && !packing) {
		const int64_t g0 = first / 2, g1 = (first + n - 1) / 2;
		for (int64_t g = g0; g <= g1; g++)
			for (int k = 0; k < 3; k++)
				d[q * dst_rowbytes + (g - x / 2) * 3 + k] = frame_byte(rowstart + g * 3 + k);
		return imgerr::success;
	}
	if (kind != IMAGEPROCESS_KIND_PIXELS && kind != IMAGEPROCESS_KIND_QVTFORMAT)
		return imgerr::success;

	const int code = (type >> 16) & 7;
	const bool bitmap = (type & IMAGEPROCESS_BITMAP_MASK) != 0;
	for (int64_t i = 0; i < n; i++) {
		const int64_t cc = c + i;
		int64_t oc, orow;
		// Places region pixel (cc, q) in the oriented output; codes 4 to 7 exchange rows and
		// columns. In a region 4 wide and 3 high, pixel (1, 0) goes to column 2, row 0 for code 1,
		// and to column 2, row 1 for code 4.
		switch (code) {
		case 0: oc = cc, orow = q; break;
		case 1: oc = width - 1 - cc, orow = q; break;
		case 2: oc = cc, orow = height - 1 - q; break;
		case 3: oc = width - 1 - cc, orow = height - 1 - q; break;
		case 4: oc = height - 1 - q, orow = cc; break;
		case 5: oc = height - 1 - q, orow = width - 1 - cc; break;
		case 6: oc = q, orow = width - 1 - cc; break;
		default: oc = q, orow = cc; break;
		}
		const int64_t at = rowstart + (first + i) * P;
		const uint32_t v = P == 1 ? frame_byte(at) : frame_byte(at) | (uint32_t)frame_byte(at + 1) << 8;
		if (bitmap) {
			if (!m_bmplut.lut)
				return imgerr::success;
			/* Where the bitmap copy's walk put the pixel: its rows are
			 * the oriented copy's bottom-up, except for codes 4 and 5,
			 * whose walks are those of the oriented copy. */
			int64_t brow;
			switch (code) {
			case 0: brow = height - 1 - q; break;
			case 1: brow = height - 1 - q; break;
			case 2: brow = q; break;
			case 3: brow = q; break;
			case 4: brow = cc; break;
			case 5: brow = width - 1 - cc; break;
			case 6: brow = cc; break;
			default: brow = width - 1 - cc; break;
			}
			uint8_t *o = d + brow * dst_rowbytes;
			const uint8_t bv = (uint8_t)m_bmplut.lut[v];
			if ((type & IMAGEPROCESS_BITMAP_MASK) == IMAGEPROCESS_BITMAP24)
				o[3 * oc] = o[3 * oc + 1] = o[3 * oc + 2] = bv;
			else
				o[oc] = bv;
		} else if (P == 1) {
			d[orow * dst_rowbytes + oc] = (uint8_t)v;
		} else {
			const uint16_t v16 = (uint16_t)v;
			// Copied bytewise because dst and its row step need not be aligned to 16 bits.
			memcpy(d + orow * dst_rowbytes + 2 * oc, &v16, 2);
		}
	}
	return imgerr::success;
}
