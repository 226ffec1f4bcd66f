// Zigzag and sensor-correction copies of the default grabber.
#include "grabimpl.h"

#include "copywalk.h"
#include "grabimpl_copy.h"
#include "splitcopy.h"

using namespace grabcopy;

// Gathers up to eight segments of each source row side by side into the destination row. The
// unnamed left, top and width arguments are ignored, because the geometry comes from m_zigzag and
// m_zigzagstep. Each segment is bounds-checked before copywalk_run starts, so a refused segment
// leaves the destination untouched.
int grabimpl::do_copy_frame_zigzag(void *dst, int dstrowbytes, const char *src, int srcrowbytes, int, int height,
				   int, int)
{
	streamtype st;
	get_grabout_streamtype(st);
	const int64_t limit = source_bytes(*this);
	const int n = m_zigzagcount < 0 ? 0 : (m_zigzagcount > 8 ? 8 : m_zigzagcount);
	// Each segment is a walk of whole rows; all of them are one copy, split
	// over the copy workers when frame-sized.
	copywalk walks[8];
	int64_t bytes = 0;
	int64_t e = 0;
	for (int i = 0; i < n; i++) {
		// Source pixel offset of segment i, while e is the running destination pixel. With a step
		// of 100 and entries {0, 50} and {10, 50}, the second segment starts at source pixel 110
		// and lands at pixel 50.
		const int64_t o = (int64_t)i * m_zigzagstep + m_zigzag[i][0];
		const int w = m_zigzag[i][1];
		if (o < 0 || w < 0 || o > 0x7FFFFFFF)
			return outside;
		const int b = st.get_output_rowbytes(w);
		const int64_t from = st.get_input_rowbytes((int)o);
		const int64_t to = st.get_input_rowbytes((int)e);
		// Segments land side by side inside the destination row.
		if (!rows_fit(from, srcrowbytes, height, b, limit) || to + b > dstrowbytes)
			return outside;
		copywalk &k = walks[i];
		k.start = from;
		k.rowstep = srcrowbytes;
		// A whole row of the segment is treated as one sample of b bytes.
		k.pixels = 1;
		k.rows = height;
		k.dstoffset = (int32_t)to;
		k.dstrowbytes = dstrowbytes;
		k.samplebytes = b;
		bytes += k.outputbytes();
		e += w;
	}
	copywalk_set set;
	set.walks = walks;
	set.count = n;
	// Only a copy that is worth splitting asks get_copybands() for workers; a smaller one uses
	// whatever m_copybands holds already.
	copybands *bands = splitcopy_worth(bytes) ? get_copybands() : m_copybands.load(std::memory_order_acquire);
	const int r = copywalk_run(bands, set, dst, src);
	return r < 0 ? r : 1;
}

// Corrects listed columns that stand out as bright vertical lines, working on 16-bit samples. Only
// corrected samples are stored, so the destination must already hold the copied image.
int grabimpl::do_copy_ingaas_correction(void *dst, int dstrowbytes, const char *src, int srcrowbytes, int width,
					int height, int left, int top)
{
	const int count = m_ingaascount < 0 ? 0 : (m_ingaascount > 32 ? 32 : m_ingaascount);
	if (count <= 0 || width <= 0 || height <= 0)
		return 1;
	const int64_t e = srcrowbytes / 2;
	const int64_t limit = source_bytes(*this) / 2;
	if (2 * (int64_t)width > dstrowbytes)
		return outside;
	int first = 0;
	// The column list has to be ascending: this scan skips entries left of the region, and the
	// loop below stops at the first one past its right edge.
	while (first < count && m_ingaas[first][0] < left)
		first++;
	if (first >= count)
		return 1;
	const uint8_t *s = reinterpret_cast<const uint8_t *>(src);
	// Source sample (row, column) of the region, 0 outside the buffer or
	// outside the row so that a listed edge column never reads beyond it.
	auto at = [&](int64_t row, int64_t col) -> int64_t {
		if (col < 0 || col >= e)
			return 0;
		const int64_t i = row * e + col;
		if (row < 0 || i < 0 || i >= limit)
			return 0;
		return load16(s + 2 * i);
	};
	for (int i = 0; i < height; i++) {
		const int64_t row = top + i;
		int64_t x = m_ingaas[first][0] - left;
		for (int k = first; k < count && x < width; k++) {
			if (k > first)
				x += m_ingaas[k][0] - m_ingaas[k - 1][0];
			if (x >= width)
				break;
			const int64_t col = left + x;
			const int64_t t = at(row, col), r = at(row, col - 1), u = at(row, col + 1);
			// A sample is corrected only if it exceeds both side neighbours, and the same must
			// hold in the rows above and below where the region has them.
			if (!(t > r && t > u))
				continue;
			int64_t v = 0, B = 0, w = 0, h = 0, l = 0, C = 0;
			if (i > 0) {
				v = at(row - 1, col), B = at(row - 1, col - 1), w = at(row - 1, col + 1);
				if (!(v > B && v > w))
					continue;
			}
			if (i < height - 1) {
				h = at(row + 1, col), l = at(row + 1, col - 1), C = at(row + 1, col + 1);
				if (!(h > l && h > C))
					continue;
			}
			// Each term is twice the excess of a row's centre over the mean of its neighbours. The
			// weights below add up to three rows, hence the division by 6: with 130 between 100
			// and 100 in all three rows, P is 60, S is 180 and 130 - 30 stores 100.
			const int64_t P = 2 * t - u - r, Pa = 2 * v - w - B, Pb = 2 * h - C - l;
			int64_t S;
			if (i == 0)
				S = 2 * P + Pb;
			else if (i == height - 1)
				S = Pa + 2 * P;
			else
				S = Pa + P + Pb;
			store16(static_cast<uint8_t *>(dst) + ((int64_t)i * width + x) * 2, (uint16_t)(t - S / 6));
		}
	}
	return 1;
}
