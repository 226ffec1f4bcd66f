// The confocal unit's distortion tables: the prepared table object, the
// reader of the table text in camera memory and the preparation of a
// section into resampling tables.
#include "SELVA_CH_DISTPARAM.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "selvastream.h"

namespace {

// Largest table buffer: the size field of the table is 32-bit signed.
constexpr int64_t MAXTABLEBYTES = 0x7FFFFFFF;
// A table of more blocks than the primary area holds is not a table.
constexpr int MAXBLOCKS = (int)(SELVA_DISTTABLE_PRIMARYSTEP / SELVA_DISTTABLE_BLOCK);
constexpr int SECTIONS = 6;

// The four characters of the group at p, first character first (the group
// stores them in reverse).
void group_text(const char *block, int p, char *out)
{
	out[0] = block[p + 3];
	out[1] = block[p + 2];
	out[2] = block[p + 1];
	out[3] = block[p];
}

bool group_is(const char *block, int p, const char *tag)
{
	char t[4];
	group_text(block, p, t);
	return memcmp(t, tag, 4) == 0;
}

// Hex value of n consecutive groups from p.
uint32_t group_hex(const char *block, int p, int groups)
{
	char text[9] = {};
	for (int g = 0; g < groups && g < 2; g++)
		group_text(block, p + 4 * g, text + 4 * g);
	return xtoi(text);
}

// The version group: its leading decimal digits (after any blanks) as a
// whole number; four characters cannot overflow it.
int group_version(const char *block, int p)
{
	char text[4];
	group_text(block, p, text);
	int i = 0;
	while (i < 4 && (text[i] == ' ' || text[i] == '\t'))
		i++;
	int v = 0;
	for (; i < 4 && text[i] >= '0' && text[i] <= '9'; i++)
		v = v * 10 + (text[i] - '0');
	return v;
}

int group_digit(const char *block, int p)
{
	const char c = block[p + 3];
	return c >= '0' && c <= '9' ? c - '0' : 0;
}

} // namespace

uint32_t xtoi(const char *text)
{
	uint32_t v = 0;
	for (; *text; text++) {
		const char c = *text;
		uint32_t d;
		if (c >= '0' && c <= '9')
			d = (uint32_t)(c - '0');
		else if (c >= 'A' && c <= 'F')
			d = (uint32_t)(c - 'A' + 10);
		else if (c >= 'a' && c <= 'f')
			d = (uint32_t)(c - 'a' + 10);
		else
			break;
		v = v * 16 + d;
	}
	return v;
}

double selva_half_to_double(uint32_t bits)
{
	const int e = (int)((bits >> 10) & 0x1F);
	const double m = (double)(bits & 0x3FF) / 1024.0;
	double v = e == 0 ? ldexp(m, -14) : ldexp(1.0 + m, e - 15);
	if (bits & 0x8000)
		v = -v;
	return (double)(float)v;
}

/*
 * The prepared table.
 */

SELVA_CH_DISTPARAM::SELVA_CH_DISTPARAM()
	: m_buffer(nullptr), m_capacity(0), m_width(0), m_height(0), m_coef(nullptr), m_columns(nullptr)
{
}

SELVA_CH_DISTPARAM::~SELVA_CH_DISTPARAM()
{
	delete[] m_buffer;
}

int SELVA_CH_DISTPARAM::prepare(distortion_coef4 *&coef, int **&columns, int width, int height, int zeroed)
{
	if (width <= 0 || height <= 0)
		return 0;
	// Sized in 64 bits: W and H come from the camera.
	const int64_t n = (int64_t)width * height;
	const int64_t bytes = (int64_t)width * (int64_t)sizeof(int *) + n * 36;
	if (bytes > MAXTABLEBYTES)
		return 0;
	if (m_buffer == nullptr || m_capacity < bytes) {
		delete[] m_buffer;
		m_capacity = 0;
		m_width = m_height = 0;
		m_buffer = new (std::nothrow) uint8_t[(size_t)bytes];
		if (m_buffer == nullptr)
			return 0;
		m_capacity = bytes;
	}
	if (zeroed)
		memset(m_buffer, 0, (size_t)bytes);
	m_coef = reinterpret_cast<distortion_coef4 *>(m_buffer);
	m_columns = reinterpret_cast<int **>(m_buffer + n * (int64_t)sizeof(distortion_coef4));
	int *indices = reinterpret_cast<int *>(m_buffer + n * (int64_t)sizeof(distortion_coef4) +
					       (int64_t)width * (int64_t)sizeof(int *));
	for (int i = 0; i < width; i++)
		m_columns[i] = indices + (int64_t)i * height;
	m_width = width;
	m_height = height;
	coef = m_coef;
	columns = m_columns;
	return 1;
}

void SELVA_CH_DISTPARAM::get(distortion_coef4 *&coef, int **&columns) const
{
	coef = m_coef;
	columns = m_columns;
}

int SELVA_CH_DISTPARAM::get_dimension(int &width, int &height) const
{
	if (m_buffer == nullptr)
		return 0;
	width = m_width;
	height = m_height;
	return width > 0 && height > 0 ? 1 : 0;
}

/*
 * The reader.
 */

namespace {

struct tablereader {
	const selva_blockreader &read;
	uint64_t primary, fallback;
	int64_t capacity; // values an array holds: (lines + width) x 3
	std::vector<selva_section> &sections;

	char block[2 * SELVA_DISTTABLE_BLOCK];
	uint64_t address = 0;
	int blocks = 0;
	int version = 0;
	int64_t total = 0, consumed = 0;
	int64_t count = 0, expected = 0;

	// Reads the block at `at`; false when the read failed or the table ran
	// past the blocks a table can have.
	bool fetch(uint64_t at)
	{
		if (++blocks > MAXBLOCKS)
			return false;
		memset(block, 0, sizeof(block));
		address = at;
		return read(at, block);
	}
	int length() const { return (int)strnlen(block, SELVA_DISTTABLE_BLOCK); }

	// One value at p into the open section. -1 fails the table, else the
	// bytes it took.
	int value(int p)
	{
		double v;
		int bytes;
		if (version == 1) {
			v = selva_half_to_double(group_hex(block, p, 1));
			bytes = 4;
		} else if (version == 2) {
			const uint32_t bits = group_hex(block, p, 2);
			float f;
			memcpy(&f, &bits, sizeof(f));
			v = (double)f;
			bytes = 8;
		} else {
			return -1;
		}
		selva_section &s = sections.back();
		if (count < expected) {
			s.values[(size_t)count] = v;
			count++;
			consumed += bytes;
		} else if (count >= capacity) {
			// Values running on past the array the section may fill.
			return -1;
		}
		return bytes;
	}

	// Walks the block's groups: 1 to go on, 0 to fail.
	int walk()
	{
		int len = length();
		int p = 0;
		while (p + 1 < len && p <= 510) {
			if (group_is(block, p, "QVTC")) {
				version = group_version(block, p + 4);
				const uint32_t headerlength = group_hex(block, p + 8, 1);
				total = group_hex(block, p + 12, 2);
				(void)group_digit(block, p + 20);
				if (headerlength == 0 || total == 0)
					return 0;
				p += (int)headerlength;
			} else if (group_is(block, p, "DIST")) {
				if (!sections.empty() && count != expected)
					return 0;
				if ((int)sections.size() >= SECTIONS)
					return 0;
				(void)group_digit(block, p + 4);
				const uint32_t headerlength = group_hex(block, p + 8, 1);
				const int32_t w = (int32_t)group_hex(block, p + 16, 1);
				const int32_t h = (int32_t)group_hex(block, p + 20, 1);
				const int32_t zoom = group_digit(block, p + 24);
				// A section of more values than the arrays hold, or one
				// whose header never ends, is not read.
				if (headerlength == 0 || ((int64_t)w + h) * 3 > capacity)
					return 0;
				// Room for the section, or the table is refused.
				try {
					sections.push_back({ w, h, zoom, std::vector<double>((size_t)capacity, 0.0) });
				} catch (const std::bad_alloc &) {
					return 0;
				}
				expected = ((int64_t)w + h) * 3;
				count = 0;
				consumed += headerlength;
				p += (int)headerlength;
			} else if (sections.empty()) {
				if (!fetch(fallback))
					return 1;
				if (memcmp(block, "CTVQ", 4) != 0)
					return 0;
				len = length();
				p = 0;
			} else {
				const int bytes = value(p);
				if (bytes < 0)
					return 0;
				p += bytes;
			}
		}
		return 1;
	}

	// 1 when the table was read as far as it goes, 0 when it is damaged.
	int run()
	{
		expected = capacity;
		if (!fetch(primary))
			return 1;
		// Memory that is empty in both areas holds no table.
		if (length() == 0 && (!fetch(fallback) || length() == 0))
			return 1;
		for (;;) {
			if (!walk())
				return 0;
			if (count < expected) {
				if (!fetch(address + SELVA_DISTTABLE_BLOCK))
					return blocks > MAXBLOCKS ? 0 : 1;
				if (length() == 0 && (!fetch(fallback) || length() == 0))
					return blocks > MAXBLOCKS ? 0 : 1;
				continue;
			}
			if (!sections.empty() && sections.back().zoom == 2 && sections.back().height == 240)
				return 1;
			// The next block, while the sections go on; an empty block or a
			// failed read ends the table.
			if (!fetch(address + SELVA_DISTTABLE_BLOCK))
				return blocks > MAXBLOCKS ? 0 : 1;
			if (length() == 0)
				return 1;
		}
	}
};

} // namespace

int selva_read_disttable(const selva_blockreader &read, int subunit, int lines, int width,
			 std::vector<selva_section> &sections)
{
	sections.clear();
	if (subunit < 0 || subunit > 3 || lines < 0 || width < 0 || lines > SELVA_MAXLINES ||
	    width > SELVA_MAXWIDTH)
		return 0;
	const uint32_t n = (uint32_t)subunit;
	tablereader r = { read, SELVA_DISTTABLE_PRIMARY + n * SELVA_DISTTABLE_PRIMARYSTEP,
			  SELVA_DISTTABLE_PRIMARY + n * SELVA_DISTTABLE_FALLBACKSTEP, ((int64_t)lines + width) * 3,
			  sections, {} };
	if (!r.run() || r.consumed != r.total) {
		sections.clear();
		return 0;
	}
	return 1;
}

/*
 * Preparation.
 */

namespace {

// Rows of a band: the indices of a band's rows are gathered per row and
// then written to each column's run of rows, so that the column-major
// index array is written a cache line at a time.
constexpr int BANDROWS = 16;

// One scale of a section (every f-th row and column) into a table of
// w x h, mirrored as the template arguments say.
template <bool HFLIP, bool VFLIP>
void resample(const selva_section &s, int f, int w, int h, distortion_coef4 *coef, int **columns,
	      const double *c0, const double *c1, const double *c2, const double *dcolumn, int *band)
{
	const int W = s.width, H = s.height;
	const double *rows = s.values.data();
	const bool aligned = selva_stream_aligned(coef);
	// 1 / f is exact (f is 1 or 2): multiplying by it gives the quotient
	// bit for bit, without a division per position.
	const double scale = 1.0 / f;
	for (int r0 = 0; r0 < h; r0 += BANDROWS) {
		const int rn = h - r0 < BANDROWS ? h - r0 : BANDROWS;
		for (int t = 0; t < rn; t++) {
			const int r = r0 + t;
			const int i = r * f;
			const double di = i;
			const double *rp = rows + 3 * (size_t)i;
			const int R = VFLIP ? h - 1 - r : r;
			distortion_coef4 *out = coef + (size_t)R * w;
			int *indices = band + (size_t)t * w;
			int q = 0;
#if defined(__SSE2__)
			// Two positions at a time, each computed as the loop below
			// computes it (the same operations in the same order).
			const __m128d one = _mm_set1_pd(1.0), zero = _mm_setzero_pd();
			const __m128d sc = _mm_set1_pd(scale), DI = _mm_set1_pd(di);
			const __m128d RP0 = _mm_set1_pd(rp[0]), RP1 = _mm_set1_pd(rp[1]), RP2 = _mm_set1_pd(rp[2]);
			const __m128d umax = _mm_set1_pd(W - 2), vmax = _mm_set1_pd(H - 2);
			const __m128d xlast = _mm_set1_pd(w - 1), ylast = _mm_set1_pd(h - 1);
			const __m128d xedge = _mm_set1_pd(w - 2), yedge = _mm_set1_pd(h - 2);
			const __m128d wd = _mm_set1_pd(w);
			for (; q + 2 <= w; q += 2) {
				const __m128d dj = _mm_loadu_pd(dcolumn + q);
				__m128d u = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_mul_pd(_mm_loadu_pd(c0 + q), DI), DI),
								  _mm_mul_pd(_mm_loadu_pd(c1 + q), DI)),
						       _mm_loadu_pd(c2 + q));
				__m128d v = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_mul_pd(RP0, dj), dj), _mm_mul_pd(RP1, dj)), RP2);
				u = _mm_and_pd(_mm_cmpge_pd(u, zero), u);
				v = _mm_and_pd(_mm_cmpge_pd(v, zero), v);
				__m128d m = _mm_cmpgt_pd(u, umax);
				u = _mm_or_pd(_mm_and_pd(m, umax), _mm_andnot_pd(m, u));
				m = _mm_cmpgt_pd(v, vmax);
				v = _mm_or_pd(_mm_and_pd(m, vmax), _mm_andnot_pd(m, v));
				const __m128d x = _mm_mul_pd(u, sc), y = _mm_mul_pd(v, sc);
				__m128d ix = _mm_cvtepi32_pd(_mm_cvttpd_epi32(x)), iy = _mm_cvtepi32_pd(_mm_cvttpd_epi32(y));
				__m128d fx = _mm_sub_pd(x, ix), fy = _mm_sub_pd(y, iy);
				// Truncated past the next-to-last column (row): x >= w - 1.
				m = _mm_cmpge_pd(x, xlast);
				ix = _mm_or_pd(_mm_and_pd(m, xedge), _mm_andnot_pd(m, ix));
				fx = _mm_or_pd(_mm_and_pd(m, one), _mm_andnot_pd(m, fx));
				m = _mm_cmpge_pd(y, ylast);
				iy = _mm_or_pd(_mm_and_pd(m, yedge), _mm_andnot_pd(m, iy));
				fy = _mm_or_pd(_mm_and_pd(m, one), _mm_andnot_pd(m, fy));
				const __m128d gx = HFLIP ? fx : _mm_sub_pd(one, fx), hx = HFLIP ? _mm_sub_pd(one, fx) : fx;
				const __m128d gy = VFLIP ? fy : _mm_sub_pd(one, fy), hy = VFLIP ? _mm_sub_pd(one, fy) : fy;
				if (HFLIP)
					ix = _mm_sub_pd(xedge, ix);
				if (VFLIP)
					iy = _mm_sub_pd(yedge, iy);
				// Whole numbers far below 2^53: the index is exact.
				const __m128i e = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(iy, wd), ix));
				const __m128d a = _mm_mul_pd(gx, gy), b = _mm_mul_pd(hx, gy);
				const __m128d c = _mm_mul_pd(gx, hy), d = _mm_mul_pd(hx, hy);
				const int Q = HFLIP ? w - 1 - q : q;
				const int Q1 = HFLIP ? Q - 1 : Q + 1;
				indices[Q] = _mm_cvtsi128_si32(e);
				indices[Q1] = _mm_cvtsi128_si32(_mm_srli_si128(e, 4));
				selva_stream_pair(out + Q, aligned, _mm_unpacklo_pd(a, b), _mm_unpacklo_pd(c, d));
				selva_stream_pair(out + Q1, aligned, _mm_unpackhi_pd(a, b), _mm_unpackhi_pd(c, d));
			}
#endif
			for (; q < w; q++) {
				const double dj = dcolumn[q];
				// The source position: the column's polynomial in the row,
				// the row's polynomial in the column.
				double u = c0[q] * di * di + c1[q] * di + c2[q];
				double v = rp[0] * dj * dj + rp[1] * dj + rp[2];
				// Not-a-number falls to 0 with the values below 0.
				u = u > W - 2 ? W - 2 : (u >= 0 ? u : 0);
				v = v > H - 2 ? H - 2 : (v >= 0 ? v : 0);
				const double x = u * scale, y = v * scale;
				int ix = (int)x, iy = (int)y;
				double fx = x - ix, fy = y - iy;
				// At half size a position on the last column or row keeps
				// its four neighbours inside the image.
				if (ix > w - 2) {
					ix = w - 2;
					fx = 1;
				}
				if (iy > h - 2) {
					iy = h - 2;
					fy = 1;
				}
				// Mirrored, the neighbour pairs trade places.
				const double gx = HFLIP ? fx : 1 - fx, hx = HFLIP ? 1 - fx : fx;
				const double gy = VFLIP ? fy : 1 - fy, hy = VFLIP ? 1 - fy : fy;
				if (HFLIP)
					ix = w - 2 - ix;
				if (VFLIP)
					iy = h - 2 - iy;
				const int Q = HFLIP ? w - 1 - q : q;
				indices[Q] = iy * w + ix;
				selva_stream_record(out + Q, aligned, gx * gy, hx * gy, gx * hy, hx * hy);
			}
		}
		for (int Q = 0; Q < w; Q++) {
			int *column = columns[Q];
			for (int t = 0; t < rn; t++)
				selva_stream_index(column + (VFLIP ? h - 1 - (r0 + t) : r0 + t), band[(size_t)t * w + Q]);
		}
	}
	selva_stream_fence();
}

} // namespace

int selva_prepare_section(const selva_section &s, int hflip, int vflip, SELVA_CH_DISTPARAM &full,
			  SELVA_CH_DISTPARAM &half)
{
	const int W = s.width, H = s.height;
	if (W < 2 || H < 2 || (int64_t)s.values.size() < ((int64_t)W + H) * 3)
		return 0;
	const double *cols = s.values.data() + 3 * (size_t)H;
	std::vector<double> c0, c1, c2, dcolumn;
	std::vector<int> band;
	for (int k = 0; k < 2; k++) {
		const int f = 1 << k;
		const int w = W / f, h = H / f;
		SELVA_CH_DISTPARAM &table = k == 0 ? full : half;
		if (w < 2 || h < 2)
			continue;
		distortion_coef4 *coef;
		int **columns;
		// Every record and index is written below: no zeroing first.
		if (!table.prepare(coef, columns, w, h, 0))
			return 0;
		try {
			c0.resize((size_t)w);
			c1.resize((size_t)w);
			c2.resize((size_t)w);
			dcolumn.resize((size_t)w);
			band.resize((size_t)w * BANDROWS);
		} catch (const std::bad_alloc &) {
			return 0;
		}
		// The polynomials of the sampled columns, one array per term, and
		// the columns' source positions.
		for (int q = 0; q < w; q++) {
			const double *c = cols + 3 * (size_t)q * f;
			c0[(size_t)q] = c[0];
			c1[(size_t)q] = c[1];
			c2[(size_t)q] = c[2];
			dcolumn[(size_t)q] = (double)q * f;
		}
		const int flips = (hflip ? 1 : 0) | (vflip ? 2 : 0);
		void (*const run[4])(const selva_section &, int, int, int, distortion_coef4 *, int **, const double *,
				     const double *, const double *, const double *, int *) = {
			resample<false, false>, resample<true, false>, resample<false, true>, resample<true, true>
		};
		run[flips](s, f, w, h, coef, columns, c0.data(), c1.data(), c2.data(), dcolumn.data(), band.data());
	}
	return 1;
}

int selva_table_number(int subunit, int lines, int zoom, int binning)
{
	if (subunit < 0 || subunit > 3 || binning < 1 || binning > 2)
		return -1;
	const int section = 3 * zoom - 1 - lines / 480;
	if (section < 0 || section > 5)
		return -1;
	return subunit * 12 + section * 2 + binning / 2;
}
