// Packed two-tap, packet, shrink and five-segment copies of the default
// grabber.
#include "grabimpl.h"

#include "grabimpl_copy.h"

using namespace grabcopy;

// Source rows are 3-byte groups that each carry two samples: the first belongs to column g of the
// left half, the second to column H + g. Each is fetched as a 16-bit load, at byte 3g or 3g + 1,
// and that raw value indexes a table giving the finished sample. Every bound is proven before the
// first write, so a result of outside leaves dst untouched. An empty region counts as done and
// returns 1.
int grabcopy::packed_2tap_rows(const grabimpl &g, const streamtype &st, void *dst, int dstrowbytes, const char *src,
				int srcrowbytes, int width, int height, int left, int top, int64_t limit)
{
	if (width <= 0 || height <= 0 || left < 0 || top < 0)
		return 1;
	// Groups per row, and also the column where the right tap begins.
	const int64_t H = g.m_width / 2;
	const uint16_t *first, *second;
	packed_tables(g, 0x40000000, first, second);
	// Left tap: columns left..min(left+width, H)-1 as first samples of
	// groups left onwards; right tap: the rest as second samples.
	const int64_t leftcols = left < H ? ((int64_t)left + width < H ? width : H - left) : 0;
	// With m_width 8, H is 4; a region with left 2 and width 4 gives leftcols 2 (groups 2 and 3)
	// and rightcols 2, starting at rightgroup 0.
	const int64_t rightcols = width - leftcols;
	const int64_t rightgroup = left < H ? 0 : left - H;
	// A group holds two samples, so group number left begins 2 * left samples into the row.
	const int64_t leftstart = st.get_input_rowbytes(2 * left);
	if (2 * (int64_t)width > dstrowbytes)
		return outside;
	const int64_t rowbase = (int64_t)top * srcrowbytes;
	// The last load starts at 3 * (leftcols - 1) and takes two bytes, so two columns need 5 bytes,
	// not 6.
	if (leftcols > 0 && !rows_fit(rowbase + leftstart, srcrowbytes, height, 3 * (leftcols - 1) + 2, limit))
		return outside;
	if (rightcols > 0 && !rows_fit(rowbase + 3 * rightgroup + 1, srcrowbytes, height, 3 * (rightcols - 1) + 2, limit))
		return outside;
	const uint8_t *s = reinterpret_cast<const uint8_t *>(src) + rowbase;
	for (int r = 0; r < height; r++) {
		uint16_t *o = reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(dst) + (int64_t)r * dstrowbytes);
		const uint8_t *p = s + (int64_t)r * srcrowbytes;
		for (int64_t i = 0; i < leftcols; i++)
			o[i] = first[load16(p + leftstart + 3 * i)];
		for (int64_t i = 0; i < rightcols; i++)
			o[leftcols + i] = second[load16(p + 3 * (rightgroup + i) + 1)];
	}
	return 1;
}

// Here src is the start of the capture buffer, so the whole buffer is the limit. A caller passing
// a later address must reduce the limit by the same offset.
int grabimpl::_copy_frame_packed_2tapY12(streamtype st, void *dst, int dstrowbytes, const char *src, int srcrowbytes,
					 int width, int height, int left, int top)
{
	return packed_2tap_rows(*this, st, dst, dstrowbytes, src, srcrowbytes, width, height, left, top,
				source_bytes(*this));
}

namespace {

// Walks a sub-array stream position by position and keeps the samples that
// fall into the region; every write is bounded by the destination frame.
class CopyFrameInterleaveSubarray_bw
{
public:
	virtual ~CopyFrameInterleaveSubarray_bw() {}
	virtual int64_t bytes2count(int64_t b) const = 0;
	virtual int64_t count2bytes(int64_t n) const = 0;
	virtual void _copy_block(uint8_t *dst, const uint8_t *src, int32_t n) = 0;
	virtual int bytespersample() const = 0;

	// Must run before any packet: it resets the position and fixes how many samples make one
	// stream row. The right and bottom edges are exclusive, and dstbytes is the write limit
	// counted from dst.
	void setup(int64_t rowbytes, uint8_t *dst, int64_t dststep, int64_t dstbytes, int64_t left, int64_t top,
		   int64_t width, int64_t height)
	{
		m_col = m_row = 0;
		m_rowbytes = rowbytes;
		m_samples = bytes2count(rowbytes);
		m_left = left, m_right = left + width, m_top = top, m_bottom = top + height;
		m_dst = dst;
		m_dststep = dststep;
		m_dstbytes = dstbytes;
	}

	// Moves the stream position but not the source pointer, so skipped packets use up no buffer
	// bytes.
	void skip_packet(int64_t b) { advance(nullptr, b); }
	void copy_packet(const uint8_t *&src, int64_t b) { advance(&src, b); }

private:
	// Splits a packet into the rest of the current row, whole rows and a tail, since packets need
	// not end on row boundaries. With 10 samples per row, m_col 4 and 25 samples, it takes 6, then
	// 10, then 9, and leaves m_col at 9 two rows further down.
	void advance(const uint8_t **src, int64_t b)
	{
		// A row of zero samples would keep the whole-row loop below running forever.
		if (m_samples <= 0 || b <= 0)
			return;
		int64_t n = bytes2count(b);
		// Finish a partly consumed row.
		const int64_t rest = m_samples - m_col;
		if (m_col > 0) {
			// The comparison is strict so that a packet ending exactly at the row end still wraps
			// to the next row; m_col stays below m_samples between calls.
			if (rest > n) {
				_copy_horz(src, n);
				return;
			}
			_copy_horz(src, rest);
			n -= rest;
			m_col = 0;
			m_row++;
		}
		while (n >= m_samples) {
			_copy_horz(src, m_samples);
			n -= m_samples;
			m_col = 0;
			m_row++;
		}
		if (n > 0)
			_copy_horz(src, n);
	}

	// Handles one piece lying within a single row and clips it to the region. For columns 3 to 6
	// and a piece of 10 samples from column 0, skipped is 3 and take is 4. The source pointer
	// still moves past all 10, which keeps later pieces aligned.
	void _copy_horz(const uint8_t **src, int64_t n)
	{
		if (!src) {
			m_col += n;
			return;
		}
		const uint8_t *s = *src;
		int64_t col = m_col, cnt = n, skipped = 0;
		if (m_row >= m_top && m_row < m_bottom && col < m_right && col + cnt > m_left) {
			if (col < m_left) {
				skipped = m_left - col;
				col = m_left;
				cnt -= skipped;
			}
			const int64_t take = cnt < m_right - col ? cnt : m_right - col;
			const int64_t at = (m_row - m_top) * m_dststep + (col - m_left) * bytespersample();
			// A piece that would pass the end of the destination is dropped whole, not shortened.
			if (take > 0 && at >= 0 && at + take * bytespersample() <= m_dstbytes)
				_copy_block(m_dst + at, s + count2bytes(skipped), (int32_t)take);
		}
		*src = s + (skipped ? count2bytes(skipped) + count2bytes(n - skipped) : count2bytes(n));
		m_col += n;
	}

	// The position survives from packet to packet, so a row can be assembled from several of them.
	int64_t m_col = 0, m_row = 0, m_rowbytes = 0, m_samples = 0;
	int64_t m_left = 0, m_right = 0, m_top = 0, m_bottom = 0;
	uint8_t *m_dst = nullptr;
	int64_t m_dststep = 0, m_dstbytes = 0;
};

class CopyFrameInterleaveSubarray_bw8 : public CopyFrameInterleaveSubarray_bw
{
public:
	int64_t bytes2count(int64_t b) const override { return b; }
	int64_t count2bytes(int64_t n) const override { return n; }
	int bytespersample() const override { return 1; }
	void _copy_block(uint8_t *dst, const uint8_t *src, int32_t n) override
	{
		if (n > 0)
			memcpy(dst, src, n);
	}
};

// The 12-bit stream's block copy writes nothing: the kind has no defined
// unpacking in this path.
class CopyFrameInterleaveSubarray_bw12 : public CopyFrameInterleaveSubarray_bw
{
public:
	// Two samples share 3 bytes and only whole groups count: 7 bytes give 4 samples.
	int64_t bytes2count(int64_t b) const override { return (b / 3) * 2; }
	int64_t count2bytes(int64_t n) const override { return (n / 2) * 3; }
	// Size of a sample in the destination, not in the packed stream.
	int bytespersample() const override { return 2; }
	void _copy_block(uint8_t *, const uint8_t *, int32_t) override {}
};

class CopyFrameInterleaveSubarray_bw16 : public CopyFrameInterleaveSubarray_bw
{
public:
	int64_t bytes2count(int64_t b) const override { return b / 2; }
	int64_t count2bytes(int64_t n) const override { return n * 2; }
	int bytespersample() const override { return 2; }
	void _copy_block(uint8_t *dst, const uint8_t *src, int32_t n) override
	{
		if (n > 0)
			memcpy(dst, src, 2 * (size_t)n);
	}
};

} // namespace

int grabimpl::_copy_frame_subarray_interleave(streamtype st, void *dst, int dstrowbytes, const char *src,
					      int srcrowbytes, int width, int height, int left, int top)
{
	const int64_t P = m_packetbytes, B = source_bytes(*this);
	if (P <= 0 || B <= 0 || srcrowbytes <= 0 || width <= 0 || height <= 0)
		return 1;
	int bits = st.get_input_bitperchannel();
	if (st.is_outputdata_color())
		bits *= 3;
	CopyFrameInterleaveSubarray_bw8 e8;
	CopyFrameInterleaveSubarray_bw12 e12;
	CopyFrameInterleaveSubarray_bw16 e16;
	// Widths other than 12 and 16, including tripled colour ones such as 24, are walked as plain
	// bytes.
	CopyFrameInterleaveSubarray_bw *e = bits == 12 ? static_cast<CopyFrameInterleaveSubarray_bw *>(&e12)
					    : bits == 16 ? static_cast<CopyFrameInterleaveSubarray_bw *>(&e16)
							 : static_cast<CopyFrameInterleaveSubarray_bw *>(&e8);
	// The doubled step puts region row k on destination row 2k. Rows from the middle of the region
	// on would land past dstrowbytes * height, and the walker drops them.
	e->setup(srcrowbytes, static_cast<uint8_t *>(dst), 2 * (int64_t)dstrowbytes, (int64_t)dstrowbytes * height,
		 left, top, width, height);
	// Counts packet pairs. With B 1000 and P 128, n is 3 and r is 232, so the copies take 3 * 128
	// + 116 = 500 bytes, half of B.
	const int64_t n = (B / P) / 2;
	const int64_t r = B - 2 * n * P;
	const uint8_t *s = reinterpret_cast<const uint8_t *>(src);
	const uint32_t kind = (uint32_t)st.value & 0xFC80u;
	// The copies consume the buffer from its start, B / 2 bytes at most.
	if (kind == 0x4000 || kind == 0x7000) {
		for (int64_t i = 0; i < n; i++) {
			e->copy_packet(s, P);
			e->skip_packet(P);
		}
		e->copy_packet(s, r / 2);
	} else {
		for (int64_t i = 0; i < n; i++) {
			e->skip_packet(P);
			e->copy_packet(s, P);
		}
		e->skip_packet(r / 2);
		e->copy_packet(s, r / 2);
	}
	return 1;
}

// Splits each source row into blocks of e bytes and deals them onto two destination rows: odd
// blocks to row 2k, even blocks to row 2k + 1. With 4 blocks, row 2k receives blocks 1 and 3, and
// row 2k + 1 blocks 0 and 2. Whole source rows are taken, whatever the width.
int grabimpl::_copy_frame_shrink_k43896(streamtype st, void *dst, int dstrowbytes, const char *src, int srcrowbytes,
					int width, int height, int left, int top)
{
	(void)width;
	if (height <= 0 || left < 0 || top < 0)
		return 1;
	const int64_t e = st.get_output_rowbytes(80);
	if (e <= 0)
		return 1;
	const int64_t c = srcrowbytes / e;
	const int64_t limit = source_bytes(*this);
	// One source row carries two image rows, hence half a row of bytes per line of top.
	const int64_t begin = (int64_t)top * (srcrowbytes / 2) + st.get_input_rowbytes(left);
	const int64_t rows = (height + 1) / 2;
	// Half the blocks of a source row fill one destination row.
	if (((c + 1) / 2) * e > dstrowbytes || !rows_fit(begin, c * e, rows, c * e, limit))
		return outside;
	const uint8_t *s = reinterpret_cast<const uint8_t *>(src) + begin;
	uint8_t *d = static_cast<uint8_t *>(dst);
	for (int64_t k = 0; k < rows; k++, s += c * e) {
		// With an odd height the last source row has no second destination row, so its even blocks
		// are left out.
		const bool oddrow = 2 * k + 1 < height;
		int64_t evenpos = 0, oddpos = 0;
		for (int64_t b = 0; b < c; b++) {
			if (b & 1) {
				memcpy(d + 2 * k * dstrowbytes + evenpos, s + b * e, e);
				evenpos += e;
			} else if (oddrow) {
				memcpy(d + (2 * k + 1) * dstrowbytes + oddpos, s + b * e, e);
				oddpos += e;
			}
		}
	}
	return 1;
}

// A source row is eight segments of c bytes: five of low bytes, then three whose nibbles supply
// the high bits. The samples are written in reverse, so the row comes out mirrored. With c 2,
// segment 1 and i 0, the low byte is p[2], the high bits are the lower nibble of p[10], and the
// result goes to o[7].
int grabimpl::_copy_frame_fivesegment(streamtype, void *dst, int dstrowbytes, const char *src, int srcrowbytes,
				      int width, int height, int, int)
{
	const int64_t c = width / 5;
	if (c <= 0 || height <= 0)
		return 1;
	// An even step keeps each destination row on a 16-bit boundary relative to dst.
	const int64_t step = dstrowbytes & ~1;
	const int64_t limit = source_bytes(*this);
	if (10 * c > step || !rows_fit(0, srcrowbytes, height, 8 * c, limit))
		return outside;
	const uint8_t *s = reinterpret_cast<const uint8_t *>(src);
	for (int64_t r = 0; r < height; r++) {
		const uint8_t *p = s + r * srcrowbytes;
		uint16_t *o = reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(dst) + r * step);
		for (int64_t i = 0; i < c; i++) {
			const uint8_t h01 = p[5 * c + i], h23 = p[6 * c + i], h4 = p[7 * c + i];
			const uint32_t hi[5] = { (uint32_t)h01 >> 4, (uint32_t)h01 & 0xF, (uint32_t)h23 >> 4,
						 (uint32_t)h23 & 0xF, (uint32_t)h4 >> 4 };
			// A high nibble of 3 and a low byte of 0x5C combine to 0x35C.
			for (int64_t seg = 0; seg < 5; seg++)
				o[5 * c - 1 - (seg * c + i)] = (uint16_t)(hi[seg] * 256 + p[seg * c + i]);
		}
	}
	return 1;
}
