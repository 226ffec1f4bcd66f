/*
 * viewiidc: the back-focus calibration and its stage properties. While a
 * capture runs in "BACK FOCUS CALIBRATION" the copied frames drive a state
 * machine instead of being delivered: it checks the exposure, sweeps the
 * stage over its range scoring each frame by its edge strength, measures
 * the backlash from a backward sweep, narrows the range twice at slower
 * speeds and parks the stage near the best position. The scoring runs on
 * the qThreadCalc worker.
 */
#include "viewiidc.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "grabbase3.h"
#include "property.h"
#include "qMisc.h"
#include "qThreadCalc.h"
#include "widekernel.h"
#include "zeloerr.h"

#ifdef WIDEKERNEL_X86
#include <immintrin.h>
#endif

namespace {

/* Grabber-level stage ids. */
enum : int {
	STAGE_TARGET = 0x00804010,
	STAGE_CURRENT = 0x00804020,
	STAGE_SPEED = 0x00804040,
	STAGE_LOAD = 0x00804050,
	STAGE_STORE = 0x00804060,
};

enum {
	SPEED_SLOW = 1,
	SPEED_MEDIUM = 2,
	SPEED_FAST = 3,
};

/* Answers of the intensity check. */
enum {
	INTENSITY_GOOD = 1,
	INTENSITY_TOOBRIGHT = 31,
	INTENSITY_TOODARK = 32,
	// The run stores this answer in capturemode_kind as it is. No case there handles 35, so each
	// later frame gets the default error.
	INTENSITY_UNSUPPORTED = 35,
};

/* Run states that end it. */
enum {
	// These share the number range of the run's steps, which end at 29, so a failure replaces the
	// step itself and the run cannot continue by accident.
	STATE_WRITEFAILED = 33,
	STATE_READFAILED = 34,
};

// The forward sweep stops recording when this many samples are taken; the backward sweep uses the
// same arrays as a ring and overwrites the oldest.
const int RECORDS = 100;
/* Readings at the target before the stage counts as arrived, minus one. */
const int SETTLE_READINGS = 10;

/* Pixels per block of the inner loops: a fixed count the compiler turns
 * into vector instructions. */
const int BLOCK = 32;

/* The samples of one pixel kind. */
template <typename T>
int check_intensity(const uint8_t *frame, int width, int height, int rowbytes, int threshold, double ratio)
{
	// Too bright means at least as many saturated pixels as a row has, wherever they lie.
	// Otherwise the brightest unsaturated pixel must reach ratio times the threshold: with 4080
	// and 0.5 that is 2040. A few saturated pixels therefore do not rescue a frame that is dark
	// elsewhere.
	int saturated = 0;
	unsigned peak = 0;
	// The threshold lies inside the sample range (bits per channel never
	// exceed the sample's).
	const unsigned t = (unsigned)(threshold > 0 ? threshold : 0);
	// A threshold above the pixel type's largest value is cut to it, since a plain cast would wrap
	// to a small number.
	const T tt = t > (unsigned)(T)~(T)0 ? (T)~(T)0 : (T)t;
	for (int y = 0; y < height; y++) {
		const T *row = reinterpret_cast<const T *>(frame + (size_t)y * (size_t)rowbytes);
		unsigned rowsaturated = 0;
		T rowpeak = 0;
		int x = 0;
		for (; x + BLOCK <= width; x += BLOCK) {
			// Branch-free: the peak of the unsaturated pixels and the
			// count of the others.
			T blockpeak = 0, count = 0;
			for (int i = 0; i < BLOCK; i++) {
				const T v = row[x + i];
				// sat is 1 for a saturated pixel and 0 otherwise, so sat - 1 is a mask of no bits
				// or of all bits. A saturated pixel becomes candidate 0 and cannot raise the peak.
				const T sat = (T)(v >= tt);
				const T candidate = (T)(v & (T)(sat - 1));
				blockpeak = candidate > blockpeak ? candidate : blockpeak;
				// The count fits even an 8-bit T, as a block adds at most 32. A larger BLOCK must
				// stay below 256.
				count = (T)(count + sat);
			}
			rowpeak = blockpeak > rowpeak ? blockpeak : rowpeak;
			rowsaturated += count;
		}
		for (; x < width; x++) {
			const T v = row[x];
			if (v >= tt)
				rowsaturated++;
			else if (v > rowpeak)
				rowpeak = v;
		}
		peak = rowpeak > peak ? rowpeak : peak;
		saturated += (int)rowsaturated;
		// Tested after each row, so an overexposed frame is usually settled without reading all of
		// it.
		if (saturated >= width)
			return INTENSITY_TOOBRIGHT;
	}
	return threshold * ratio > (double)peak ? INTENSITY_TOODARK : INTENSITY_GOOD;
}

// The 32-bit sum holds 65537 differences of 65535 each, so a row of 16-bit pixels up to that
// length cannot overflow it.
template <typename T>
uint32_t absdiff(const T *a, const T *b, int n)
{
	uint32_t sum = 0;
	int i = 0;
	for (; i + BLOCK <= n; i += BLOCK) {
		uint32_t block = 0;
		for (int k = 0; k < BLOCK; k++)
			block += (uint32_t)abs((int)a[i + k] - (int)b[i + k]);
		sum += block;
	}
	for (; i < n; i++)
		sum += (uint32_t)abs((int)a[i] - (int)b[i]);
	return sum;
}

/* The column term of one row: the sampled columns x0, x0 + 8, ..., x1
 * against the row two above. */
template <typename T>
uint32_t column_term(const T *row, const T *above, int x0, int x1)
{
	uint32_t part = 0;
	// x1 is itself a sampled column, hence the inclusive bound; the vector versions must include
	// it as well to give the same sum.
	for (int x = x0; x <= x1; x += 8)
		part += (uint32_t)abs((int)above[x] - (int)row[x]);
	return part;
}

typedef uint32_t (*column_term16)(const uint16_t *row, const uint16_t *above, int x0, int x1);

#ifdef WIDEKERNEL_X86
/* The same for 16-bit pixels a vector at a time: each load takes the eight
 * pixels from a sampled column on and keeps the first difference (the
 * window ends at least eight pixels before the row does, so the loads stay
 * inside it). SSE2 belongs to the x86-64 baseline. */
uint32_t column_term16_sse2(const uint16_t *row, const uint16_t *above, int x0, int x1)
{
	// Keeps the lowest 16 bits of the vector, which is the pixel the load began at, and clears the
	// seven between the sampled columns.
	const __m128i first = _mm_set_epi32(0, 0, 0, 0xFFFF);
	__m128i acc0 = _mm_setzero_si128(), acc1 = _mm_setzero_si128();
	int x = x0;
	// One round covers the sampled columns x and x + 8, so both must lie at or before x1.
	for (; x + 8 <= x1; x += 16) {
		const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(above + x));
		const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x));
		const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(above + x + 8));
		const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x + 8));
		// Unsigned saturating subtraction gives 0 in the direction that would go negative, so
		// OR-ing both directions yields the absolute difference: for 3 and 10 it is 0 | 7 = 7.
		const __m128i d0 = _mm_or_si128(_mm_subs_epu16(a0, b0), _mm_subs_epu16(b0, a0));
		const __m128i d1 = _mm_or_si128(_mm_subs_epu16(a1, b1), _mm_subs_epu16(b1, a1));
		acc0 = _mm_add_epi32(acc0, _mm_and_si128(d0, first));
		acc1 = _mm_add_epi32(acc1, _mm_and_si128(d1, first));
	}
	uint32_t part = (uint32_t)_mm_cvtsi128_si32(_mm_add_epi32(acc0, acc1));
	// With an odd number of sampled columns one is left over, the one at x1.
	for (; x <= x1; x += 8)
		part += (uint32_t)abs((int)above[x] - (int)row[x]);
	return part;
}

/* Two sampled columns per 16-pixel load. */
__attribute__((target("avx2"))) uint32_t column_term16_avx2(const uint16_t *row, const uint16_t *above, int x0,
							    int x1)
{
	// Two pixels survive in each load, number 0 and number 8, one in each 128-bit half.
	const __m256i first = _mm256_set_epi32(0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF);
	__m256i acc0 = _mm256_setzero_si256(), acc1 = _mm256_setzero_si256();
	int x = x0;
	// A round takes the columns x, x + 8, x + 16 and x + 24. Its last load ends at x + 31, at most
	// seven pixels past x1 and still inside the row.
	for (; x + 24 <= x1; x += 32) {
		const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(above + x));
		const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + x));
		const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(above + x + 16));
		const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + x + 16));
		const __m256i d0 = _mm256_sub_epi16(_mm256_max_epu16(a0, b0), _mm256_min_epu16(a0, b0));
		const __m256i d1 = _mm256_sub_epi16(_mm256_max_epu16(a1, b1), _mm256_min_epu16(a1, b1));
		acc0 = _mm256_add_epi32(acc0, _mm256_and_si256(d0, first));
		acc1 = _mm256_add_epi32(acc1, _mm256_and_si256(d1, first));
	}
	const __m256i acc = _mm256_add_epi32(acc0, acc1);
	// The sums sit in the lowest lane of each 128-bit half, so the halves are added before that
	// lane is read.
	uint32_t part = (uint32_t)_mm_cvtsi128_si32(
		_mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1)));
	for (; x <= x1; x += 8)
		part += (uint32_t)abs((int)above[x] - (int)row[x]);
	return part;
}

/* The row term of a 16-bit row, Σ |a[i] - b[i]| over n pixels, a vector
 * at a time: 16-bit differences widened to 32-bit sums. */
uint32_t row_term16_sse2(const uint16_t *a, const uint16_t *b, int n)
{
	const __m128i zero = _mm_setzero_si128();
	__m128i acc = zero;
	int i = 0;
	for (; i + 8 <= n; i += 8) {
		const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + i));
		const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
		const __m128i d = _mm_or_si128(_mm_subs_epu16(va, vb), _mm_subs_epu16(vb, va));
		// Interleaving with zero widens each 16-bit difference to 32 bits; adding them as 16-bit
		// values would overflow after a few bright edges.
		acc = _mm_add_epi32(acc, _mm_add_epi32(_mm_unpacklo_epi16(d, zero), _mm_unpackhi_epi16(d, zero)));
	}
	// Folds four partial sums into the lowest lane: the first shuffle swaps the 64-bit halves, the
	// second swaps neighbouring lanes.
	acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, 0x4E));
	acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, 0xB1));
	uint32_t sum = (uint32_t)_mm_cvtsi128_si32(acc);
	for (; i < n; i++)
		sum += (uint32_t)abs((int)a[i] - (int)b[i]);
	return sum;
}

// The target attribute allows AVX2 code in a build for the plain baseline, so this may be called
// only after a run-time check, as choose_row_term16() makes it. The unpack works within each
// 128-bit half, which changes the order of the differences but not their sum.
__attribute__((target("avx2"))) uint32_t row_term16_avx2(const uint16_t *a, const uint16_t *b, int n)
{
	const __m256i zero = _mm256_setzero_si256();
	__m256i acc = zero;
	int i = 0;
	for (; i + 16 <= n; i += 16) {
		const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + i));
		const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + i));
		const __m256i d = _mm256_sub_epi16(_mm256_max_epu16(va, vb), _mm256_min_epu16(va, vb));
		acc = _mm256_add_epi32(acc,
				       _mm256_add_epi32(_mm256_unpacklo_epi16(d, zero), _mm256_unpackhi_epi16(d, zero)));
	}
	__m128i half = _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
	half = _mm_add_epi32(half, _mm_shuffle_epi32(half, 0x4E));
	half = _mm_add_epi32(half, _mm_shuffle_epi32(half, 0xB1));
	uint32_t sum = (uint32_t)_mm_cvtsi128_si32(half);
	for (; i < n; i++)
		sum += (uint32_t)abs((int)a[i] - (int)b[i]);
	return sum;
}
#endif

typedef uint32_t (*row_term16)(const uint16_t *a, const uint16_t *b, int n);

row_term16 choose_row_term16()
{
#ifdef WIDEKERNEL_X86
	// The processor is asked at run time; all the variants return the same sum, so scores do not
	// depend on the machine.
	if (widekernel_avx2())
		return row_term16_avx2;
	return row_term16_sse2;
#else
	return absdiff<uint16_t>;
#endif
}

column_term16 choose_column_term16()
{
#ifdef WIDEKERNEL_X86
	if (widekernel_avx2())
		return column_term16_avx2;
	return column_term16_sse2;
#else
	return column_term<uint16_t>;
#endif
}

/* The loops of the row and column terms for the pixel kind. */
template <typename T>
uint32_t (*column_kernel())(const T *, const T *, int, int)
{
	return column_term<T>;
}

// The 16-bit specialisation picks a vector loop where there is one. Other pixel types keep the
// plain template, which leaves the vectorising to the compiler.
template <>
uint32_t (*column_kernel<uint16_t>())(const uint16_t *, const uint16_t *, int, int)
{
	return choose_column_term16();
}

template <typename T>
uint32_t (*row_kernel())(const T *, const T *, int)
{
	return absdiff<T>;
}

template <>
uint32_t (*row_kernel<uint16_t>())(const uint16_t *, const uint16_t *, int)
{
	return choose_row_term16();
}

// Scores a central window, higher for stronger edges. For 2048 x 2048, nh is 236 and nv 241, so
// the window runs from 80 to 1968 across and from 60 to 1988 down. The margins of at least 80
// columns and 60 rows make the reads two pixels to the left and two rows above legal.
template <typename T>
double edge_metric(const uint8_t *frame, int width, int height, int rowbytes)
{
	const int nh = width / 8 - 20, nv = height / 8 - 15;
	// Frames narrower than 160 or lower than 120 pixels have no window and score 0.
	if (nh < 0 || nv < 0)
		return 0;
	const int x0 = (width - 8 * nh) / 2, y0 = (height - 8 * nv) / 2;
	const int x1 = x0 + 8 * nh, y1 = y0 + 8 * nv;
	// The loops are chosen once per frame, so the rows do not repeat the processor check.
	uint32_t (*const columns)(const T *, const T *, int, int) = column_kernel<T>();
	uint32_t (*const rowterm)(const T *, const T *, int) = row_kernel<T>();
	uint64_t sum = 0;
	// Row by row, so that the sampled columns are read in memory order
	// too: on every eighth row the whole window's row against itself two
	// pixels on, on each row the eighth columns against the row two above.
	for (int y = y0; y <= y1; y++) {
		const T *row = reinterpret_cast<const T *>(frame + (size_t)y * rowbytes);
		const T *above = reinterpret_cast<const T *>(frame + (size_t)(y - 2) * rowbytes);
		uint32_t part = 0;
		if ((y - y0) % 8 == 0)
			part += rowterm(row + x0 - 2, row + x0, x1 - x0 + 1);
		part += columns(row, above, x0, x1);
		// A row's part fits 32 bits, but the total over all rows may not, hence the 64-bit sum.
		sum += part;
	}
	return (double)sum;
}

/* The position where the metric crosses `half` between two samples. */
double crossing(double xa, double pa, double xb, double pb, double half)
{
	// Equal metrics would divide by zero, so the first position is taken. Otherwise the crossing
	// is interpolated linearly: metric 10 at 100 and 30 at 200 cross 15 at 100 + 5 * 100 / 20 =
	// 125.
	if (pa == half || pa == pb)
		return xa;
	return xa + (half - pa) * (xb - xa) / (pb - pa);
}

} // namespace

/*
 * Frame scoring.
 */

int viewiidc::backfocuscalib_check_intensityrange(const void *frame, double ratio)
{
	const uint8_t *f = static_cast<const uint8_t *>(frame);
	if (f == nullptr)
		return INTENSITY_UNSUPPORTED;
	// Coding 0 is read as 8-bit and coding 5 as 16-bit samples, the same pair that the set-up
	// accepts.
	if (bfc_colorcoding == 0)
		return check_intensity<uint8_t>(f, bfc_width, bfc_height, bfc_rowbytes, bfc_saturation, ratio);
	if (bfc_colorcoding == 5)
		return check_intensity<uint16_t>(f, bfc_width, bfc_height, bfc_rowbytes, bfc_saturation, ratio);
	return INTENSITY_UNSUPPORTED;
}

double viewiidc::backfocuscalib_process(const void *frame)
{
	const uint8_t *f = static_cast<const uint8_t *>(frame);
	// A score is never negative, so -1 marks a frame that could not be scored.
	if (f == nullptr)
		return -1.0;
	if (bfc_colorcoding == 0)
		return edge_metric<uint8_t>(f, bfc_width, bfc_height, bfc_rowbytes);
	if (bfc_colorcoding == 5)
		return edge_metric<uint16_t>(f, bfc_width, bfc_height, bfc_rowbytes);
	return -1.0;
}

void viewiidc::do_backfocuscalib_calculate()
{
	// Phase 2 is the backward sweep; phases 0 and 1 are both forward and end after the scoring.
	// Only the backward phase goes on to the backlash, comparing its record with the forward one,
	// which must therefore still be the first sweep's.
	const bool backward = bfc_phase == 2;
	const int count = backward ? bfc_bwd_count : bfc_fwd_count;
	double *metric = backward ? bfc_bwd_metric : bfc_fwd_metric;
	// Frame i belongs to position i of the same sweep. The backward count can exceed the record,
	// so the loop is bounded by both.
	for (int i = 0; i < count && i < RECORDS; i++)
		metric[i] = bfc_frames[i] != nullptr ? backfocuscalib_process(bfc_frames[i]) : 0;
	if (!backward)
		return;

	// Forward crossing: the last sample above half height before the end
	// of the sweep, kept inside the record.
	const int n = bfc_fwd_count < RECORDS ? bfc_fwd_count : RECORDS;
	const int m = bfc_bwd_count;
	if (n < 2 || m < 3) {
		bfc_backlash = 0; // too few samples: not measured
		return;
	}
	const int32_t *X = bfc_fwd_pos;
	const double *P = bfc_fwd_metric;
	double lo = P[0], hi = P[0];
	for (int i = 1; i < n; i++) {
		lo = P[i] < lo ? P[i] : lo;
		hi = P[i] > hi ? P[i] : hi;
	}
	// Half height is midway between the lowest and highest score, so a constant background in the
	// metric does not shift it.
	double half = (lo + hi) / 2;
	// Walks down from the far end until the sample before j is above half height. Scores 1, 4, 9,
	// 3, 1, 1, 1 have half height 5 and stop at j = 3; with positions 0, 100, 200 and so on the
	// crossing lies between 300 and 200, at 266.
	int j = n - 3;
	if (j < 1)
		j = 1;
	while (j > 1 && !(P[j - 1] > half))
		j--;
	const int o = j - 1;
	const int w = (int)crossing(X[j], P[j], X[o], P[o], half);
	const int jn = j + 1 < n ? j + 1 : n - 1;
	// Half the distance over two sample intervals, that is the mean step of the stage around the
	// crossing.
	const int v = abs(X[o] - X[jn]) / 2;

	// Backward crossing over the ring's samples.
	const int32_t *Y = bfc_bwd_pos;
	const double *Q = bfc_bwd_metric;
	// The newest sample seeds the minimum and maximum and the loop adds the first L. Below a full
	// ring that covers each sample once.
	const int L = m < RECORDS ? m - 1 : RECORDS - 1;
	lo = hi = Q[(m - 1) % RECORDS];
	for (int i = 0; i < L; i++) {
		lo = Q[i] < lo ? Q[i] : lo;
		hi = Q[i] > hi ? Q[i] : hi;
	}
	half = (lo + hi) / 2;
	// The stage now comes down from the upper end, so the first sample above half height lies on
	// the same flank that the forward search found last. The distance between the two crossings is
	// the backlash.
	int i = 1, k = 2;
	if (L > 2 && !(Q[2] > half)) {
		k = L;
		for (int t = 3; t < L; t++) {
			if (Q[t] > half) {
				k = t;
				break;
			}
		}
		i = k - 1;
	}
	if (k >= RECORDS)
		k = RECORDS - 1;
	const int F = (int)crossing(Y[i], Q[i], Y[k], Q[k], half);
	const int g = abs(Y[k] - Y[i - 1]) / 2;

	// Both steps 0: the stage did not move between samples, nothing to
	// measure (the quotient would be infinite).
	if (v + g == 0) {
		bfc_backlash = 0;
		return;
	}
	// Expressed in sample steps, not in stage units: the distance is divided by the mean of v and
	// g. With w = 266, F = 206 and both steps 100 it is 120 / 200 = 0.6.
	const double b = fabs(2.0 * (w - F) / (double)(v + g));
	bfc_backlash = isfinite(b) ? b : 0;
}

/*
 * Sweeps and the worker.
 */

void viewiidc::backfocuscalib_forward_begin()
{
	// Both counts restart together, which keeps frame i and position i a pair.
	bfc_fwd_count = 0;
	bfc_framecount = 0;
}

qThreadCalc *viewiidc::backfocus_worker()
{
	if (bfc_worker == nullptr) {
		// The worker is kept only once its thread exists. After a failure the pointer stays null
		// and the next call tries again.
		qThreadCalc *w = new (std::nothrow) qThreadCalc(this);
		if (w == nullptr)
			return nullptr;
		if (w->create() < 0) {
			delete w;
			return nullptr;
		}
		bfc_worker = w;
	}
	return static_cast<qThreadCalc *>(bfc_worker);
}

// The phase is written only once the worker is claimed: a request made
// while a calculation is pending or running is dropped and leaves the phase
// that calculation reads alone.
void viewiidc::backfocuscalib_forward_finish(int first)
{
	qThreadCalc *w = backfocus_worker();
	if (w == nullptr) {
		bfc_phase = first ? 0 : 1;
		return;
	}
	if (!w->claim())
		return;
	// Set before the signal, since the calculation reads the phase to choose its record.
	bfc_phase = first ? 0 : 1;
	w->signal0();
}

void viewiidc::backfocuscalib_backward_finish()
{
	qThreadCalc *w = backfocus_worker();
	if (w == nullptr) {
		bfc_phase = 2;
		return;
	}
	if (!w->claim())
		return;
	bfc_phase = 2;
	w->signal0();
}

int viewiidc::is_backfocuscalib_finish_calculate()
{
	// Without a worker the answer is "not finished".
	return bfc_worker != nullptr && static_cast<qThreadCalc *>(bfc_worker)->is_done() ? 1 : 0;
}

void viewiidc::delete_backfocus_worker()
{
	delete static_cast<qThreadCalc *>(bfc_worker);
	// Cleared so that backfocus_worker() makes a new one instead of using the deleted object.
	bfc_worker = nullptr;
}

/*
 * The stage.
 */

int viewiidc::backfocuscalib_set_stage_speed(int speed)
{
	return m_grabber->set_zeloprop_value(STAGE_SPEED, speed) < 0 ? (int)ZELOERR_FAILWRITECAMERA : 1;
}

int viewiidc::backfocuscalib_set_stage_position(int pos)
{
	if (m_grabber->set_zeloprop_value(STAGE_TARGET, pos) < 0)
		return ZELOERR_FAILWRITECAMERA;
	// The target and the settling count change only after a successful write, so the arrival check
	// never waits for a position the stage was not sent to.
	bfc_target = pos;
	bfc_settle = SETTLE_READINGS;
	return 1;
}

int viewiidc::backfocuscalib_check_stage_currentpos()
{
	double v = 0;
	if (m_grabber->get_zeloprop_value(STAGE_CURRENT, v) < 0) {
		// The 0 returned here looks like "not there yet", so callers must look at capturemode_kind
		// to see the failure.
		capturemode_kind = STATE_READFAILED;
		return 0;
	}
	if ((int)v != bfc_target)
		return 0;
	// Ten readings at the target are used up and the eleventh reports arrival. A reading off the
	// target in between pauses the countdown but does not restart it.
	if (bfc_settle < 1)
		return 1;
	bfc_settle--;
	return 0;
}

int viewiidc::backfocuscalib_get_stage_pos(int &pos)
{
	double v = 0;
	if (m_grabber->get_zeloprop_value(STAGE_CURRENT, v) < 0) {
		capturemode_kind = STATE_READFAILED;
		return 0;
	}
	pos = (int)v;
	return 1;
}

int viewiidc::backfocuscalib_setup_stagecalib_range()
{
	// Derives the next sweep's limits from the last forward record. With fewer than five samples
	// it returns 0 and the previous limits stay.
	const int n = bfc_fwd_count < RECORDS ? bfc_fwd_count : RECORDS;
	if (n < 5)
		return 0;
	const int32_t *X = bfc_fwd_pos;
	const double *P = bfc_fwd_metric;
	// b becomes the index of the best score, the first one among equals, and a the largest upward
	// step between samples.
	int b = 0, a = 0;
	for (int i = 1; i < n; i++) {
		if (P[i] > P[b])
			b = i;
		const int step = X[i] - X[i - 1];
		if (step > a)
			a = step;
	}
	// A best score within two samples of either end does not show both flanks, so the range
	// shrinks to that one position.
	if (b < 2 || b >= n - 2) {
		bfc_lower = bfc_upper = X[b];
		return 1;
	}
	// The centre moves halfway towards the better neighbour. With positions 400, 500, 600 and the
	// best at 500, a higher score at 600 gives 550.
	const int c = P[b + 1] > P[b - 1] ? (X[b] + X[b + 1]) / 2 : (X[b] + X[b - 1]) / 2;
	// With centre 550 and step 100, an unmeasured backlash gives 250 to 650, reaching further down
	// than up; a backlash of 1.5 steps gives 400 to 700.
	if (bfc_backlash == 0) {
		bfc_lower = c - 3 * a;
		bfc_upper = c + a;
	} else {
		bfc_lower = (int)(c - a * bfc_backlash);
		bfc_upper = (int)(c + a * bfc_backlash);
	}
	double min = 0, max = 0, step = 0, def = 0;
	// The widened range may pass the ends of the stage, so it is cut to the limits the grabber
	// reports.
	if (m_grabber->get_zeloprop_attr(STAGE_CURRENT, min, max, step, def) >= 0) {
		if (bfc_lower < (int)min)
			bfc_lower = (int)min;
		if (bfc_upper > (int)max)
			bfc_upper = (int)max;
	}
	return 1;
}

int viewiidc::track_stagepos_forward()
{
	int pos = 0;
	// A full record and a failed reading both return 0; only the failure changes capturemode_kind.
	if (bfc_fwd_count >= RECORDS || !backfocuscalib_get_stage_pos(pos))
		return 0;
	bfc_fwd_pos[bfc_fwd_count] = pos;
	bfc_fwd_tick[bfc_fwd_count] = qMisc::tickcount();
	bfc_fwd_count++;
	return 1;
}

int viewiidc::track_stagepos_backward()
{
	int pos = 0;
	if (!backfocuscalib_get_stage_pos(pos))
		return 0;
	// The count keeps growing while the index wraps, so the calculation can still find the newest
	// sample at (count - 1) % RECORDS.
	const int i = bfc_bwd_count % RECORDS;
	bfc_bwd_pos[i] = pos;
	bfc_bwd_tick[i] = qMisc::tickcount();
	bfc_bwd_count++;
	return 1;
}

/*
 * Set-up and restore.
 */

int viewiidc::captureex_setup_backfocuscalib()
{
	bfc_savedcode = 0;
	memset(bfc_savedtype, 0, sizeof bfc_savedtype);
	bfc_savedexposure = 0;
	int code = 0, type = 0, coding = 0, hpos = 0, vpos = 0, width = 0, height = 0, bits = 0, flags = 0;
	double min = 0, max = 0, step = 0, def = 0, exposure = 0;
	// Each query runs only if those before it succeeded, and the first error is returned before
	// the geometry and stage fields are changed.
	int r = iidc_getfgtrigger(code, type);
	if (r >= 0)
		r = m_grabber->iidc_getcolorcoding(coding);
	if (r >= 0)
		r = m_grabber->iidc_getsubarray(hpos, vpos, width, height);
	if (r >= 0)
		r = m_grabber->iidc_getfeatureinfo(14, flags, min, max, step, def);
	if (r >= 0)
		r = m_grabber->iidc_getfeaturevalue(14, exposure);
	if (r >= 0)
		r = m_grabber->iidc_getbitsperchannel(bits);
	if (r < 0)
		return r;
	bfc_savedexposure = (int64_t)llround(exposure * 1e9);
	bfc_exposure = exposure;
	// A missing stage does not fail the set-up: it is noted in bfc_stage_present and the function
	// can still return 1.
	const int target = m_grabber->get_zeloprop_attr(STAGE_TARGET, min, max, step, def);
	if (target >= 0) {
		bfc_stage_present = 1;
		bfc_backlash = 0;
		bfc_stage_min = (int)min;
		bfc_stage_max = (int)max;
	} else {
		bfc_stage_present = 0;
	}
	bfc_savedcode = code;
	// The trigger type is filed under the current sensor mode. restore_original_setting() works
	// out the same index, so the two expressions must stay alike.
	const int kind = is_sensormode_area() ? 0 : is_sensormode_splitview() ? 3 : is_prop_sensormode_cornerreadout() ? 2 : 1;
	bfc_savedtype[kind] = type;
	bfc_width = width;
	bfc_height = height;
	// Saturation starts slightly below full scale: 4080 for 12 bits, 240 for 8.
	bfc_saturation = bits > 0 && bits < 31 ? (1 << bits) - 16 : 0;
	bfc_colorcoding = coding;
	if (coding != 0 && coding != 5)
		return ZELOERR_UNKNOWNDATATYPE;
	// The sizes are the camera's: a frame of no pixels, or of more bytes
	// than a frame size can count, is refused.
	const int64_t rowbytes = (int64_t)width * (coding == 5 ? 2 : 1);
	// Computed in 64 bits, so an oversized frame is caught here rather than wrapping in the 32-bit
	// fields that size the copies.
	if (width <= 0 || height <= 0 || rowbytes * height > INT32_MAX)
		return ZELOERR_INVALIDSUBARRAY;
	bfc_rowbytes = (int32_t)rowbytes;
	bfc_framebytes = (int32_t)(rowbytes * height);
	backfocus_worker();
	return target >= 0 ? target : 1;
}

int viewiidc::restore_original_setting()
{
	const int kind = is_sensormode_area() ? 0 : is_sensormode_splitview() ? 3 : is_prop_sensormode_cornerreadout() ? 2 : 1;
	// The exposure is written back only after the trigger setting was accepted; the division
	// undoes the scaling by 1e9 from the set-up.
	if (iidc_setfgtrigger(bfc_savedcode, bfc_savedtype[kind]) >= 0)
		set_iidcfeaturevalue(14, (double)bfc_savedexposure / 1e9);
	if (writable(prop(ZELO_IDPROP_BACKFOCUSPOSITIONTARGET)))
		backfocuscalib_set_stage_speed(SPEED_FAST);
	return 1;
}

/*
 * The run: one step per copied frame.
 */

int viewiidc::backfocus_store_frame(const void *frame)
{
	// The copy takes bfc_framebytes, so both the source frame and the buffer must be at least that
	// long. The count advances even when nothing is copied, which keeps frames and positions
	// paired.
	if (bfc_framecount < RECORDS && bfc_frames[bfc_framecount] != nullptr && frame != nullptr)
		memcpy(bfc_frames[bfc_framecount], frame, (size_t)bfc_framebytes);
	bfc_framecount++;
	return 1;
}

int viewiidc::process_backfocus_frame(const void *frame)
{
	// The answer for "go on with the next frame". Steps 3 to 6 wait and check the exposure, 13 to
	// 18 sweep the full range up and back, 19 to 22 repeat at medium speed, 23 to 26 at slow
	// speed, and 27 to 29 park the stage.
	const int NEXT = (int)0x90000002u;
	int r;
	// Moves and speed changes: a refused write ends the run.
	auto move = [&](int speed, int pos) -> int {
		// The speed is set first so that the move already runs at it; speed 0 keeps the one in
		// force.
		if ((speed != 0 && backfocuscalib_set_stage_speed(speed) < 0) || backfocuscalib_set_stage_position(pos) < 0) {
			capturemode_kind = STATE_WRITEFAILED;
			return ZELOERR_FAILWRITECAMERA;
		}
		return 1;
	};
	auto forward_sweep = [&](int first) -> int {
		// When the record is full the frames are dropped, but the arrival is still checked so that
		// the sweep can end.
		if (bfc_fwd_count < RECORDS) {
			if (!track_stagepos_forward())
				return capturemode_kind == STATE_READFAILED ? (int)ZELOERR_UNREACH : NEXT;
			backfocus_store_frame(frame);
		}
		const int arrived = backfocuscalib_check_stage_currentpos();
		if (capturemode_kind == STATE_READFAILED)
			return ZELOERR_UNREACH;
		if (arrived) {
			backfocuscalib_forward_finish(first);
			// Leads to the step that waits for the worker: 15 to 16, 21 to 22, 25 to 26.
			capturemode_kind++;
		}
		return NEXT;
	};
	switch (capturemode_kind) {
	case 2:
		return NEXT;
	// Three frames pass unused before the exposure is judged on the fourth.
	case 3:
	case 4:
	case 5:
		capturemode_kind++;
		return NEXT;
	case 6:
		r = backfocuscalib_check_intensityrange(frame, 0.5);
		if (r == INTENSITY_GOOD) {
			capturemode_kind = 13;
			return NEXT;
		}
		if (r == INTENSITY_TOOBRIGHT || r == INTENSITY_TOODARK) {
			// Leaves the reason in the calibration status before the run fails: 8 for too bright,
			// 7 for too dark.
			calib_capture = r == INTENSITY_TOOBRIGHT ? 8 : 7;
			return ZELOERR_FAILCALIBRATION;
		}
		capturemode_kind = r;
		return ZELOERR_UNREACH;
	case 13:
		if ((r = move(SPEED_FAST, bfc_stage_min)) < 0)
			return r;
		capturemode_kind++;
		return NEXT;
	case 14:
	case 20:
	case 24:
	case 28: {
		const int arrived = backfocuscalib_check_stage_currentpos();
		if (capturemode_kind == STATE_READFAILED)
			return ZELOERR_UNREACH;
		if (!arrived)
			return NEXT;
		if (capturemode_kind == 14) {
			if ((r = move(0, bfc_stage_max)) < 0)
				return r;
			// Started only after the move was accepted. It discards the previous sweep's record,
			// whose range has been worked out by now.
			backfocuscalib_forward_begin();
		} else if (capturemode_kind == 20 || capturemode_kind == 24) {
			if ((r = move(capturemode_kind == 20 ? SPEED_MEDIUM : SPEED_SLOW, bfc_upper)) < 0)
				return r;
			backfocuscalib_forward_begin();
		}
		capturemode_kind++;
		return NEXT;
	}
	case 15:
		return forward_sweep(1);
	case 21:
	case 25:
		return forward_sweep(0);
	case 16:
		if (!is_backfocuscalib_finish_calculate())
			return NEXT;
		// The worker reads these frame buffers, so they may be reused only once it is done. The
		// backward sweep then fills them from the start.
		bfc_framecount = 0;
		// Then as the start of the next sweep, recording the way back.
		backfocuscalib_setup_stagecalib_range();
		if ((r = move(SPEED_FAST, bfc_lower)) < 0)
			return r;
		bfc_bwd_count = 0;
		capturemode_kind++;
		return NEXT;
	case 17: {
		if (!track_stagepos_backward())
			return ZELOERR_UNREACH;
		// Wraps like the position ring. Both counts start at 0 for this sweep, so frame i still
		// matches position i.
		if (bfc_framecount >= RECORDS)
			bfc_framecount = bfc_framecount % RECORDS;
		backfocus_store_frame(frame);
		const int arrived = backfocuscalib_check_stage_currentpos();
		if (capturemode_kind == STATE_READFAILED)
			return ZELOERR_UNREACH;
		if (arrived) {
			backfocuscalib_backward_finish();
			capturemode_kind++;
		}
		return NEXT;
	}
	case 18:
	case 22:
	case 26:
		if (is_backfocuscalib_finish_calculate())
			capturemode_kind++;
		return NEXT;
	case 19:
	case 23:
		// In step 19 the forward record is still the first sweep's, but the backlash is now
		// measured, so the same samples can give another range than in step 16. Step 23 uses the
		// medium sweep.
		backfocuscalib_setup_stagecalib_range();
		if ((r = move(SPEED_FAST, bfc_lower)) < 0)
			return r;
		if (capturemode_kind == 19)
			bfc_bwd_count = 0;
		capturemode_kind++;
		return NEXT;
	case 27:
		backfocuscalib_setup_stagecalib_range();
		// Parks two thirds of the way up the final range: 400 to 700 gives (400 + 1400) / 3 = 600.
		if ((r = move(SPEED_FAST, (bfc_lower + 2 * bfc_upper) / 3)) < 0)
			return r;
		capturemode_kind++;
		return NEXT;
	case 29:
		// The successful end has its own return code, distinct from the one asking for more
		// frames.
		calib_capture = 1;
		return (int)0x90000004u;
	case STATE_WRITEFAILED:
		return ZELOERR_FAILWRITECAMERA;
	default:
		return ZELOERR_UNREACH;
	}
}

/*
 * Stage properties.
 */

int viewiidc::update_properties_stage(int values, int attributes)
{
	if (!values && !attributes)
		return 0;
	zelo_property *target = prop(ZELO_IDPROP_BACKFOCUSPOSITIONTARGET);
	zelo_property *current = prop(ZELO_IDPROP_BACKFOCUSPOSITIONCURRENT);
	zelo_property *load = prop(ZELO_IDPROP_BACKFOCUSPOSITIONLOADFROMMEMORY);
	zelo_property *store = prop(ZELO_IDPROP_BACKFOCUSPOSITIONSTORETOMEMORY);
	double min = 0, max = 0, step = 0, def = 0;
	if (attributes) {
		if (target != nullptr) {
			// Cleared before the grabber is asked, so a stage that gives no range leaves no old
			// one behind.
			target->reset_support();
			if (m_grabber->get_zeloprop_attr(STAGE_TARGET, min, max, step, def) >= 0) {
				target->set_attribute(0xB0000);
				target->support_range(min, max, step);
				target->set_valuedefault(def);
			}
		}
		if (current != nullptr) {
			current->reset_support();
			if (m_grabber->get_zeloprop_attr(STAGE_CURRENT, min, max, step, def) >= 0) {
				current->set_attribute(0x90000);
				current->support_range(min, max, step);
				current->set_valuedefault(def);
			}
		}
		if (load != nullptr && m_grabber->get_zeloprop_attr(STAGE_LOAD, min, max, step, def) >= 0) {
			load->set_attribute(0x30000);
			load->reset_support();
			// At most 256 banks are listed, however wide the reported range is.
			for (int b = (int)min; b <= (int)max && b - (int)min < 256; b++)
				load->support_mode(b);
			load->set_valuedefault(def);
			load->set_attribute_busylocked();
			load->set_attribute2(1, 0);
			load->set_resendcommand();
		}
		double bank = 0;
		if (store != nullptr && m_grabber->get_zeloprop_attr(STAGE_STORE, min, max, step, def) >= 0 &&
		    m_grabber->get_zeloprop_value(STAGE_LOAD, bank) >= 0) {
			store->set_attribute(0x20000);
			store->reset_support();
			// The bank in use is the only one offered for storing, so this list follows the load
			// property's value.
			store->support_mode((int)bank);
			store->set_attribute2(1, 0);
		}
		// The installation's bank names while the view opens.
		if (m_opening)
			refreshbackfocusposini();
	}
	if (values) {
		double v = 0;
		if (readable(target) && m_grabber->get_zeloprop_value(STAGE_TARGET, v) >= 0)
			target->set_value(v, 0, 1);
		if (readable(current) && m_grabber->get_zeloprop_value(STAGE_CURRENT, v) >= 0)
			current->set_value(v, 0, 1);
		// Only a camera with memory banks answers the bank.
		if (readable(load) || readable(store)) {
			// One query serves both bank properties. If it fails, the target and current position
			// above have already been refreshed.
			const int r = m_grabber->get_zeloprop_value(STAGE_LOAD, v);
			if (r < 0)
				return r;
			if (load != nullptr)
				load->set_value(v, 0, 1);
			if (store != nullptr)
				store->set_value(v, 0, 1);
		}
	}
	return 1;
}

int viewiidc::set_propertyvalue_stage(zelo_property *p, double v)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(v))
		return ZELOERR_INVALIDPARAM;
	int r;
	switch (p->get_id()) {
	case ZELO_IDPROP_BACKFOCUSPOSITIONTARGET:
		r = m_grabber->set_zeloprop_value(STAGE_TARGET, v);
		break;
	case ZELO_IDPROP_BACKFOCUSPOSITIONLOADFROMMEMORY:
		r = m_grabber->set_zeloprop_value(STAGE_LOAD, v);
		// Loading a bank changes what the other stage properties should show, so their group is
		// raised; the target and store writes need only their own value cached.
		if (r >= 0)
			raise_groups(IIDCGROUP_STAGE, IIDCGROUP_STAGE);
		break;
	case ZELO_IDPROP_BACKFOCUSPOSITIONSTORETOMEMORY:
		r = m_grabber->set_zeloprop_value(STAGE_STORE, v);
		break;
	default:
		return ZELOERR_UNREACH;
	}
	if (r < 0)
		return r;
	p->set_value(v, 0, 1);
	return r;
}

int viewiidc::inquire_propertyvalue_stage(zelo_property *p)
{
	// Asks the camera for the two positions, which can differ from the cache while the stage
	// moves. The bank properties are not read this way.
	int id;
	switch (p->get_id()) {
	case ZELO_IDPROP_BACKFOCUSPOSITIONTARGET:
		id = STAGE_TARGET;
		break;
	case ZELO_IDPROP_BACKFOCUSPOSITIONCURRENT:
		id = STAGE_CURRENT;
		break;
	default:
		return ZELOERR_NOTIMPLEMENT;
	}
	double v = 0;
	const int r = m_grabber->get_zeloprop_value(id, v);
	if (r < 0)
		return r;
	p->set_value(v, 0, 1);
	return 1;
}

int viewiidc::get_numberof_tdistage()
{
	int n = 0;
	// A failed query counts as no stages, so callers never see an error code here.
	return m_grabber->get_numberof_tdistage(n) < 0 ? 0 : n;
}
