/*
 * Host-side frame processing of the TAVO view: CDS, reference subtraction
 * and CMOS correction, in place on the copied frame.
 */
#include "tavoprocess.h"

namespace {

template <typename T>
void sum_into(const T *p, int64_t pixels, uint32_t *s)
{
	for (int64_t i = 0; i < pixels; i++)
		s[i] += p[i];
}

template <typename T>
void write_result(T *p, int64_t pixels, int n, uint32_t top, const uint32_t *a, const uint32_t *b)
{
	for (int64_t i = 0; i < pixels; i++) {
		const uint32_t v = b[i] < a[i] ? 0 : ((b[i] - a[i]) * 4u) / (uint32_t)n;
		p[i] = (T)(v > top ? top : v);
	}
}

template <typename T>
void subtract(T *p, const T *r, int64_t pixels)
{
	for (int64_t i = 0; i < pixels; i++)
		p[i] = p[i] > r[i] ? (T)(p[i] - r[i]) : 0;
}

uint32_t top_of(int bits)
{
	if (bits <= 8)
		return 255;
	return bits >= 16 ? 65535u : (1u << bits) - 1;
}

/* One row; the branches are hoisted out of the pixel loop so that it
 * compiles to straight vector code. */
template <typename T, bool GAIN, bool SUBTRACT>
void correct_row(T *row, int32_t n, const uint16_t *dark, const double *g, double offset, double top)
{
	for (int32_t x = 0; x < n; x++) {
		double v = (double)row[x];
		if (SUBTRACT)
			v -= dark[x];
		v = GAIN ? v * g[x] + offset : v + offset;
		v = v < 0 ? 0 : v;
		v = v > top ? top : v;
		row[x] = (T)v;
	}
}

template <typename T>
void correct_rows(const tavoframe &f, const tavocmosdata &d, unsigned switches, int already)
{
	const double top = top_of(f.bits);
	const double offset = d.offset;
	const bool gain = (switches & TAVOCMOS_GAIN) != 0;
	const bool subtract = !already;
	for (int32_t y = 0; y < f.height; y++) {
		T *row = (T *)f.pixels + (int64_t)y * f.width;
		const int64_t at = (int64_t)(f.top + y) * d.width + f.left;
		const uint16_t *dark = d.dark.data() + at;
		const double *g = gain ? d.gain.data() + at : nullptr;
		if (gain && subtract)
			correct_row<T, true, true>(row, f.width, dark, g, offset, top);
		else if (gain)
			correct_row<T, true, false>(row, f.width, dark, g, offset, top);
		else if (subtract)
			correct_row<T, false, true>(row, f.width, dark, g, offset, top);
		else
			correct_row<T, false, false>(row, f.width, dark, g, offset, top);
	}
}

template <typename T>
void correct_defects(const tavoframe &f, const tavocmosdata &d)
{
	T *p = (T *)f.pixels;
	auto inside = [&](int32_t x, int32_t y) {
		return x >= f.left && y >= f.top && x - f.left < f.width && y - f.top < f.height;
	};
	for (const tavodefect &e : d.defects) {
		if (!inside(e.x, e.y))
			continue;
		uint64_t sum = 0, weights = 0;
		for (int i = 0; i < 4; i++) {
			if (e.weight[i] == 0 || !inside(e.nx[i], e.ny[i]))
				continue;
			sum += (uint64_t)e.weight[i] * p[(int64_t)(e.ny[i] - f.top) * f.width + (e.nx[i] - f.left)];
			weights += e.weight[i];
		}
		if (weights != 0)
			p[(int64_t)(e.y - f.top) * f.width + (e.x - f.left)] = (T)(sum / weights);
	}
}

} // namespace

void tavo_cds_sum(const void *frame, int bits, int64_t pixels, int n, int index, uint32_t *a, uint32_t *b)
{
	if (n < 1 || pixels <= 0)
		return;
	uint32_t *into;
	if (n == 1 || index > n / 2 || (index == n / 2 && n % 2 == 0))
		into = b;
	else if (index < n / 2)
		into = a;
	else
		return;	// the middle frame of an odd cycle
	if (bits > 8)
		sum_into((const uint16_t *)frame, pixels, into);
	else
		sum_into((const uint8_t *)frame, pixels, into);
}

void tavo_cds_result(void *frame, int bits, int64_t pixels, int n, const uint32_t *a, const uint32_t *b)
{
	if (n < 1 || pixels <= 0)
		return;
	if (bits > 8)
		write_result((uint16_t *)frame, pixels, n, top_of(bits), a, b);
	else
		write_result((uint8_t *)frame, pixels, n, 255, a, b);
}

void tavo_subtract_reference(void *frame, const void *reference, int bits, int64_t pixels)
{
	if (pixels <= 0)
		return;
	if ((bits + 7) / 8 == 1)
		subtract((uint8_t *)frame, (const uint8_t *)reference, pixels);
	else
		subtract((uint16_t *)frame, (const uint16_t *)reference, pixels);
}

int tavo_cmos_correct(const tavoframe &f, const tavocmosdata &d, unsigned switches, int already_subtracted)
{
	if (f.pixels == nullptr || f.width <= 0 || f.height <= 0 || f.left < 0 || f.top < 0)
		return 0;
	/* Only a data set of this sensor's size corrects: a missing or smaller
	 * table would be read past its end. */
	const int64_t cells = (int64_t)d.width * d.height;
	if ((int64_t)f.left + f.width > d.width || (int64_t)f.top + f.height > d.height)
		return 0;
	if ((switches & TAVOCMOS_DARK) && (int64_t)d.dark.size() != cells)
		return 0;
	if ((switches & TAVOCMOS_GAIN) && (int64_t)d.gain.size() != cells)
		return 0;
	const int wide = f.bits > 8;
	if (switches & TAVOCMOS_DARK) {
		if (wide)
			correct_rows<uint16_t>(f, d, switches, already_subtracted);
		else
			correct_rows<uint8_t>(f, d, switches, already_subtracted);
	}
	if (switches & TAVOCMOS_DEFECT) {
		if (wide)
			correct_defects<uint16_t>(f, d);
		else
			correct_defects<uint8_t>(f, d);
	}
	return 1;
}
