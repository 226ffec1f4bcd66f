/*
 * The K12852-22B formula set: a frame is a 5 MHz table plus, at the slow
 * readout, a 312.5 kHz table; the invalid period is the table's leading
 * non-exposing rows.
 */
#include "iidctiming.h"

#include <math.h>

#include "timingtable.h"
#include "timingtables.h"

namespace {

/* The 5 MHz table (and the 312.5 kHz one at speed below 2) of a binning; false for other binnings. */
bool k12852_tables(int speed, int binning, const timingtable *&fast, const timingtable *&slow)
{
	static const timingtable *const hclk[4] = {timingtable_K12852_22B_ssp1_spx1_hclk, timingtable_K12852_22B_ssp1_spx2_hclk,
		timingtable_K12852_22B_ssp1_spx4_hclk, timingtable_K12852_22B_ssp1_spx8_hclk};
	static const timingtable *const sclk[4] = {timingtable_K12852_22B_ssp1_spx1_sclk, timingtable_K12852_22B_ssp1_spx2_sclk,
		timingtable_K12852_22B_ssp1_spx4_sclk, timingtable_K12852_22B_ssp1_spx8_sclk};
	static const timingtable *const ssp2[4] = {timingtable_K12852_22B_ssp2_spx1, timingtable_K12852_22B_ssp2_spx2,
		timingtable_K12852_22B_ssp2_spx4, timingtable_K12852_22B_ssp2_spx8};
	int i = binning == 1 ? 0 : binning == 2 ? 1 : binning == 4 ? 2 : binning == 8 ? 3 : -1;
	if (i < 0)
		return false;
	fast = speed < 2 ? hclk[i] : ssp2[i];
	slow = speed < 2 ? sclk[i] : nullptr;
	return true;
}

} // namespace

double get_framereadouttime_k12852_22b(const timingtable *table, int clock, int voffset, int vsize, int h)
{
	if (!table || timingtable_unknown(table) || clock <= 0)
		return 0;
	// Summed in 64 bits so that no row can wrap.
	int64_t sum = 0;
	for (const timingtable *r = table; r->flags != 0 && !(r->flags & TIMINGTABLE_END); ++r) {
		if (r->flags & TIMINGTABLE_NONEXPOSURE)
			continue;
		int64_t count = timingtable_count(*r, voffset, vsize); // no count fields: 0
		// The fifth field adds (or takes) the horizontal clocks of the line.
		int64_t clocks = r->clocks;
		if (r->clocks_per_hpixel > 0)
			clocks += h;
		else if (r->clocks_per_hpixel < 0)
			clocks -= h;
		sum += count * clocks;
	}
	return (double)sum / clock;
}

double get_defaultexposuretime_k12852_22b(int speed, int binning, int, int h, int voffset, int vsize)
{
	const timingtable *fast = nullptr, *slow = nullptr;
	if (!k12852_tables(speed, binning, fast, slow) || timingtable_unknown(fast) || timingtable_unknown(slow))
		return 0;
	double e = get_framereadouttime_k12852_22b(fast, 5000000, voffset, vsize, h);
	if (slow)
		e += get_framereadouttime_k12852_22b(slow, 312500, voffset, vsize, h);
	// Up to whole 10 us.
	return ceil(e * 100000) / 100000;
}

double get_invalidexposureperiod_k12852_22b(int speed, int binning)
{
	const timingtable *fast = nullptr, *slow = nullptr;
	if (!k12852_tables(speed, binning, fast, slow) || timingtable_unknown(fast) || !fast)
		return 0;
	int64_t sum = 0;
	for (const timingtable *r = fast; r->flags != 0 && (r->flags & TIMINGTABLE_NONEXPOSURE); ++r)
		sum += r->clocks;
	return (double)sum / 5000000;
}
