/*
 * Sums over one timing table: frame readout, exposure parts, steps, dump and
 * delayed times, and the conversions between an exposure time and the SHT
 * line count or the exposure index. Every walk stops at the terminator, so a
 * table is never read past its last row.
 */
#include "timingtable.h"

#include <math.h>

#include "TAVOCMD.h"
#include "timingmath.h"

namespace {

// Walks timing tables row by row, adding up clocks and lines, and divides by the camera clock at
// the end. A null table is replaced by this terminator and so acts as an empty one. The SHT and
// index conversions first walk forward for the frame's totals; a value that fits in the frame is
// then resolved by walking backward from its end, and a longer one is extended with the end row's
// clocks. The SHT-only conversions use the period of a delayed row instead.
const timingtable s_terminator = {0, 0, 0, 0, 0, 0};

const timingtable *rows(const timingtable *table)
{
	return table ? table : &s_terminator;
}

// Both a flagged end row and the terminator stop a frame walk. Callers test flags == 0 to tell
// them apart, because only an end row provides a period for lines beyond the frame.
bool ends_frame(const timingtable &row)
{
	return row.flags == 0 || (row.flags & TIMINGTABLE_END) != 0;
}

bool has(const timingtable &row, uint32_t bits)
{
	return ((uint32_t)row.flags & bits) != 0;
}

/* The row that ends the frame section: the first end row or the terminator. */
const timingtable *end_row(const timingtable *t)
{
	while (!ends_frame(*t))
		++t;
	return t;
}

double row_sum(const timingtable &row, int32_t V, int32_t H, int32_t W)
{
	return timingtable_rowsum(row, V, H, W);
}

// Without a clock the result is 0, which callers cannot tell from a true zero time.
double seconds(double clocks, double clock)
{
	if (!(clock > 0))
		return 0;
	return clocks / clock;
}

/* The forward walk shared by the SHT conversions. */
struct framewalk
{
	double F = 0;               // clocks of the exposure rows
	int64_t N = 0;              // step lines of the frame
	// The row that stopped the walk; its clocks and lines are not in F or N.
	const timingtable *end = nullptr;
	const timingtable *first = nullptr;
};

framewalk walk_frame(const timingtable *table, int32_t V, int32_t H, int32_t W, bool dump_counts)
{
	framewalk w;
	const timingtable *t = rows(table);
	w.first = t;
	for (; !ends_frame(*t); ++t) {
		bool fixed = timingtable_fixedphase(*t);
		if (has(*t, TIMINGTABLE_EXPOSURE))
			w.F += row_sum(*t, V, H, W);
		if (fixed) {
			// A fixed-phase row counts as one line whatever its step flag. Vertical dump rows
			// among them count only when the caller asks, as calc_sht_from_exposuretime does.
			if (dump_counts || !has(*t, TIMINGTABLE_VERTICALDUMP))
				w.N += 1;
		} else if (has(*t, TIMINGTABLE_EXPOSURESTEP)) {
			w.N += timingtable_count(*t, V, H);
		}
	}
	w.end = t;
	return w;
}

int32_t cap_lines(double n, const timingtable &end)
{
	int32_t v = timing_int32(n);
	// A positive line count in the end row is the most lines that may be added beyond the frame:
	// with 500 there, 620 becomes 500. Zero means no cap.
	if (end.lines > 0 && end.lines < v)
		v = end.lines;
	return v;
}

/*
 * The backward walk of the SHT and index conversions: exposure rows from the
 * last frame row up, accumulating clocks until the step rows reach X.
 * Returns true when the walk ended inside the frame.
 */
bool walk_back_to(const timingtable *first, const timingtable *end, double X, int32_t V, int32_t H, int32_t W, bool wholerow_rule, int64_t &C)
{
	double A = 0;
	C = 0;
	for (const timingtable *t = end; t != first;) {
		--t;
		if (!has(*t, TIMINGTABLE_EXPOSURE))
			continue;
		double k = (double)timingtable_rowclocks(*t, W);
		// Fixed-phase rows add clocks but no lines to C, although walk_frame counts them in N.
		if (timingtable_fixedphase(*t)) {
			A += k;
			continue;
		}
		int64_t c = timingtable_count(*t, V, H);
		if (!has(*t, TIMINGTABLE_EXPOSURESTEP)) {
			A += (double)c * k;
			continue;
		}
		// Under the whole-row rule such a row cannot be split, so all its lines are added and the
		// walk goes on even if X is passed.
		bool whole = wholerow_rule && has(*t, TIMINGTABLE_WHOLEROW);
		// With A 500, X 3200 and 10 lines of 1000 clocks, the missing 2700 clocks need 3 lines. A
		// row of zero clocks gets here only when A has already reached X, so the division by k is
		// skipped.
		if (A + (double)c * k >= X && !whole) {
			if (A < X)
				C += timing_int64(ceil((X - A) / k));
			return true;
		}
		C += c;
		A += (double)c * k;
	}
	return false;
}

} // namespace

int64_t timingtable_count(const timingtable &row, int32_t V, int32_t H)
{
	// A zero divisor means the row does not depend on that size. 10 lines plus H 1024 with a
	// divisor of 2 make 522; the divisions truncate.
	int64_t n = row.lines;
	if (row.voffset_divisor != 0)
		n += (int64_t)V / row.voffset_divisor;
	if (row.vsize_divisor != 0)
		n += (int64_t)H / row.vsize_divisor;
	return n;
}

int64_t timingtable_rowclocks(const timingtable &row, int32_t W)
{
	return (int64_t)row.clocks + (int64_t)W * row.clocks_per_hpixel;
}

bool timingtable_fixedphase(const timingtable &row)
{
	// Such a row has no line count to multiply by, so timingtable_rowsum takes its clocks once
	// instead of getting zero.
	return row.lines == 0 && row.voffset_divisor == 0 && row.vsize_divisor == 0;
}

double timingtable_rowsum(const timingtable &row, int32_t V, int32_t H, int32_t W)
{
	double k = (double)timingtable_rowclocks(row, W);
	if (timingtable_fixedphase(row))
		return k;
	return (double)timingtable_count(row, V, H) * k;
}

double calc_framereadouttime(double clock, const timingtable *table, int32_t V, int32_t H, int32_t W)
{
	double sum = 0;
	for (const timingtable *t = rows(table); !ends_frame(*t); ++t)
		sum += row_sum(*t, V, H, W);
	return seconds(sum, clock);
}

double calc_frameexposuretime(double clock, const timingtable *table, int32_t V, int32_t H, int32_t W)
{
	double sum = 0;
	for (const timingtable *t = rows(table); !ends_frame(*t); ++t)
		if (has(*t, TIMINGTABLE_EXPOSURE))
			sum += row_sum(*t, V, H, W);
	return seconds(sum, clock);
}

double calc_minimum_exposuretime(double clock, const timingtable *table, int32_t V, int32_t H, int32_t W, int no_step)
{
	const timingtable *first = rows(table);
	// When the table opens with an end row there is no frame to walk, and one period of that row
	// is the minimum.
	if (has(*first, TIMINGTABLE_END))
		return seconds((double)timingtable_rowclocks(*first, W), clock);
	const timingtable *end = end_row(first);
	double sum = 0;
	// Goes up from the frame's end to the nearest step row, which adds a single line, or nothing
	// if no_step is set. A fixed row of 200 clocks after a step row of 1000 gives 1200, or 200
	// with no_step.
	for (const timingtable *t = end; t != first;) {
		--t;
		if (!has(*t, TIMINGTABLE_EXPOSURE))
			continue;
		double k = (double)timingtable_rowclocks(*t, W);
		if (timingtable_fixedphase(*t)) {
			sum += k;
		} else if (has(*t, TIMINGTABLE_EXPOSURESTEP)) {
			if (no_step == 0)
				sum += k;
			break;
		} else {
			sum += (double)timingtable_count(*t, V, H) * k;
		}
	}
	return seconds(sum, clock);
}

double get_exposuretime_minimumstep(double clock, const timingtable *table, int32_t W)
{
	const timingtable *t = rows(table);
	// The search for the first step row passes end rows; only the comparison that follows stops at
	// one.
	while (t->flags != 0 && !has(*t, TIMINGTABLE_EXPOSURESTEP))
		++t;
	if (t->flags == 0)
		return 0;
	int64_t smallest = timingtable_rowclocks(*t, W);
	for (++t; !ends_frame(*t); ++t)
		if (has(*t, TIMINGTABLE_EXPOSURESTEP) && timingtable_rowclocks(*t, W) < smallest)
			smallest = timingtable_rowclocks(*t, W);
	return seconds((double)smallest, clock);
}

double get_exposuretime_minimumstep_on_shtonly(double clock, const timingtable *table, int32_t W)
{
	for (const timingtable *t = rows(table); t->flags != 0; ++t)
		if (has(*t, TIMINGTABLE_DELAYED))
			return seconds((double)timingtable_rowclocks(*t, W), clock);
	return 0;
}

double calc_vertical_dump(double clock, const timingtable *table, int32_t V, int32_t H, int32_t W)
{
	(void)V;
	(void)H;
	double sum = 0;
	const timingtable *t = rows(table);
	for (; !ends_frame(*t); ++t)
		if (has(*t, TIMINGTABLE_VERTICALDUMP))
			sum += (double)timingtable_rowclocks(*t, W);
	// The row that stopped the walk is added too. Each dump row counts its clocks once, without
	// its line count.
	sum += (double)timingtable_rowclocks(*t, W);
	return seconds(sum, clock);
}

double calc_delayed_frametime(double clock, const timingtable *table, int32_t V, int32_t H, int32_t W)
{
	double sum = 0;
	bool seen = false, counting = false;
	for (const timingtable *t = rows(table); !ends_frame(*t); ++t) {
		// Summing starts at the first undelayed row after a delayed one. From there each row
		// counts, including later delayed ones.
		if (counting) {
			sum += row_sum(*t, V, H, W);
		} else if (has(*t, TIMINGTABLE_DELAYED)) {
			seen = true;
		} else if (seen) {
			counting = true;
			sum += row_sum(*t, V, H, W);
		}
	}
	return seconds(sum, clock);
}

double calc_exposuretime_from_sht(const TAVO_COMMAND &cmd, const timingtable *table, int32_t sht, int32_t V, int32_t H, int32_t W)
{
	double clock = cmd.baseclock;
	framewalk w = walk_frame(table, V, H, W, false);
	// F matters only from N lines up; the shorter case below builds its own sum.
	if (!cmd.expose_during_readout())
		w.F = 0;
	if (sht < w.N) {
		// The last SHT lines of the frame, counted from its end.
		double S = 0;
		int64_t R = sht;
		for (const timingtable *t = w.end; t != w.first;) {
			--t;
			if (!has(*t, TIMINGTABLE_EXPOSURE))
				continue;
			double k = (double)timingtable_rowclocks(*t, W);
			if (timingtable_fixedphase(*t)) {
				S += k;
				continue;
			}
			int64_t c = timingtable_count(*t, V, H);
			// For SHT 15 with a last row of 10 lines at 1000 clocks and 20 lines at 1200 above it,
			// the sum is 10000 + 5 x 1200 = 16000 clocks.
			if (c < R) {
				S += (double)c * k;
				R -= c;
			} else if (!has(*t, TIMINGTABLE_WHOLEROW)) {
				if (R > 0)
					S += (double)R * k;
				break;
			} else {
				// A whole row is taken in full even when fewer lines remain. R may then be zero or
				// negative, and the next divisible row ends the walk without adding clocks.
				S += (double)c * k;
				R -= c;
			}
		}
		return seconds(S, clock);
	}
	// A table closed by the terminator has no period to extend with, so larger counts also give
	// the frame's own exposure.
	if (sht == w.N || w.end->flags == 0)
		return seconds(w.F, clock);
	double extra = (double)((int64_t)sht - w.N);
	if (has(*w.end, TIMINGTABLE_LONGEXPOSURE) && w.end->clocks > 0 && clock > 0) {
		double T = w.end->clocks;
		// The frame part is rounded up to whole units first: F 2500, T 1000 and 4 extra lines make
		// (3 + 4) x 1000 = 7000 clocks.
		double t = (ceil(w.F / T) + extra) * T / clock;
		if (t <= TIMINGTABLE_LONGEXPOSURE_LIMIT)
			return t;
		// Beyond two hours each unit counts 0.1 s.
		return 7200 + 0.1 * floor((t - 7200) * clock / T + 0.5);
	}
	return seconds(w.F + extra * (double)timingtable_rowclocks(*w.end, W), clock);
}

int calc_sht_from_exposuretime(int32_t &sht, const TAVO_COMMAND &cmd, const timingtable *table, double E, int32_t V, int32_t H, int32_t W)
{
	double clock = cmd.baseclock;
	bool expose = cmd.expose_during_readout() != 0;
	framewalk w = walk_frame(table, V, H, W, true);
	if (ends_frame(*w.first)) {
		if (!expose)
			return 0;
		w.F = 0;
		w.N = 0;
	} else if (!expose) {
		if (w.F == 0)
			return 0;
		w.F = 0;
	}
	// Rounds up to whole clocks; the small subtraction keeps noise such as 1000.0000001 from
	// becoming 1001.
	double X = ceil(E * clock - 1e-6);
	if (w.F < X) {
		if (w.end->flags == 0) {
			sht = timing_sat32(w.N);
			return 1;
		}
		// Long-exposure tables are refused here; exposuretime_to_index handles them.
		if (has(*w.end, TIMINGTABLE_LONGEXPOSURE))
			return 0;
		double k = (double)timingtable_rowclocks(*w.end, W);
		if (!(k > 0))
			return 0;
		// With F 50000, X 53500 and k 1000, 3.5 lines round up to 4, giving N + 4.
		int32_t n = cap_lines(ceil((X - w.F) / k), *w.end);
		sht = timing_sat32(w.N + n);
		return 1;
	}
	sht = 0;
	int64_t C = 0;
	bool ended = walk_back_to(w.first, w.end, X, V, H, W, true, C);
	if (C >= 1) {
		// If the walk ran out of rows, N replaces C because it also includes the fixed-phase rows.
		sht = timing_sat32(ended ? C : w.N);
		return 1;
	}
	if (w.N == 0)
		return 0;
	// No step line was needed, so the smallest count the camera permits is returned.
	sht = cmd.get_zerosht_permission() ? 0 : 1;
	return 1;
}

int exposuretime_to_index(int32_t &index, const TAVO_COMMAND &cmd, const timingtable *table, double E, int32_t V, int32_t H, int32_t W)
{
	double clock = cmd.baseclock;
	framewalk w = walk_frame(table, V, H, W, false);
	if (!cmd.expose_during_readout())
		w.F = 0;
	double X = ceil(E * clock - 1e-6);
	if (w.F < X) {
		if (w.end->flags == 0) {
			index = timing_sat32(w.N);
			return 1;
		}
		if (!has(*w.end, TIMINGTABLE_LONGEXPOSURE)) {
			double k = (double)timingtable_rowclocks(*w.end, W);
			int32_t n = k > 0 ? cap_lines(ceil((X - w.F) / k), *w.end) : 0;
			index = timing_sat32(w.N + n);
			return 1;
		}
		double T = w.end->clocks;
		// Without a unit length nothing can be added, so the index stays at the frame's line
		// count.
		if (!(T > 0)) {
			index = timing_sat32(w.N);
			return 1;
		}
		if (E <= TIMINGTABLE_LONGEXPOSURE_LIMIT) {
			// Mirrors the rounding in calc_exposuretime_from_sht: F 2500, T 1000 and X 6200 leave
			// 3200 clocks, so 3.2 rounds up to 4 units.
			double q = (X - ceil(w.F / T) * T) / T;
			double n = q - trunc(q) > 1.1920928955078125e-07 ? ceil(q) : trunc(q);
			index = timing_sat32(w.N + timing_count(n));
			return 1;
		}
		// Beyond two hours each unit is 0.1 s; a quotient within rounding
		// noise of a whole number of tenths is that number (7200.1 s is one
		// unit, not two).
		double q = (E - 7200) / 0.1;
		double units = q - trunc(q) > 1.1920928955078125e-07 ? ceil(q) : trunc(q);
		// Counts the units of T that fill the time from the frame's exposure to two hours; the
		// tenths are added on top.
		double frame = ceil((7200 * clock - w.F) / T);
		index = timing_sat32(w.N + timing_count(units) + timing_count(frame));
		return 1;
	}
	index = 0;
	int64_t C = 0;
	bool ended = walk_back_to(w.first, w.end, X, V, H, W, false, C);
	if (C < 1) {
		index = cmd.get_zerosht_permission() ? 0 : 1;
		return 1;
	}
	index = timing_sat32(ended ? C : w.N);
	return 1;
}

double calc_exposuretime_from_sht_on_shtonly(const TAVO_COMMAND &cmd, const timingtable *table, int32_t sht, int32_t V, int32_t H, int32_t W)
{
	double clock = cmd.baseclock;
	if ((cmd.AMD.is_readable() && cmd.AMD.is_same('E')) || cmd.is_external_lineperiod()) {
		// With an external line period the exposure is simply SHT times the first delayed row's
		// period, and that row may lie beyond the frame section.
		for (const timingtable *t = rows(table); t->flags != 0; ++t) {
			if (!has(*t, TIMINGTABLE_DELAYED))
				continue;
			int64_t P = timingtable_rowclocks(*t, W);
			if (P <= 0)
				return 0;
			return seconds((double)sht * (double)P, clock);
		}
		return 0;
	}
	double F = 0, L = 0, P = 0;
	for (const timingtable *t = rows(table); !ends_frame(*t); ++t) {
		if (has(*t, TIMINGTABLE_EXPOSURE)) {
			F += row_sum(*t, V, H, W);
			if (!timingtable_fixedphase(*t))
				L += (double)timingtable_count(*t, V, H);
		}
		if (has(*t, TIMINGTABLE_DELAYED))
			P = (double)timingtable_rowclocks(*t, W);
	}
	if (!cmd.expose_during_readout())
		F = 0;
	// Counts up to L leave the exposure at F. With F 50000, L 1000 and P 1000, SHT 1004 gives
	// 54000 clocks.
	if (sht > L)
		return seconds(F + (sht - L) * P, clock);
	return seconds(F, clock);
}

int calc_sht_from_exposuretime_on_shtonly(int32_t &sht, const TAVO_COMMAND &cmd, const timingtable *table, double E, int32_t V, int32_t H, int32_t W)
{
	double X = E * cmd.baseclock;
	if ((cmd.AMD.is_readable() && cmd.AMD.is_same('E')) || cmd.is_external_lineperiod()) {
		for (const timingtable *t = rows(table); t->flags != 0; ++t) {
			if (!has(*t, TIMINGTABLE_DELAYED))
				continue;
			double P = (double)timingtable_rowclocks(*t, W);
			if (P <= 0)
				return 0;
			int32_t n = timing_int32(X / P);
			// Completes a ceiling by hand: X 2500 over P 1000 truncates to 2 and becomes 3. The
			// bound keeps the increment from overflowing.
			if ((double)n * P < X && n < INT32_MAX)
				n += 1;
			sht = n;
			return 1;
		}
		return 0;
	}
	// This walk passes end rows: the line period may follow the frame section.
	double F = 0, L = 0, P = 0;
	const timingtable *t = rows(table);
	for (; t->flags != 0; ++t) {
		if (has(*t, TIMINGTABLE_EXPOSURE)) {
			F += row_sum(*t, V, H, W);
			if (!timingtable_fixedphase(*t))
				L += (double)timingtable_count(*t, V, H);
		}
		if (has(*t, TIMINGTABLE_DELAYED))
			P = (double)timingtable_rowclocks(*t, W);
	}
	// Fails if exposure cannot overlap readout, or if the requested time is shorter than the
	// exposure rows alone; sht is then left unchanged.
	if (!cmd.expose_during_readout() || F > X)
		return 0;
	if (!(P > 0))
		return 0;
	int32_t n = cap_lines(ceil((X - F - 1e-10) / P), *t);
	sht = timing_sat32((int64_t)L + n);
	return 1;
}
