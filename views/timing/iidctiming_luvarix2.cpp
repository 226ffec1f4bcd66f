/*
 * The LUVARI x2 formula set: the mode list by sensor height and model, the
 * table of the four mode keys, and its 22 MHz sums (frame readout, frame
 * interval, default exposure, invalid period). Rows with a line threshold
 * in their fifth field form groups of alternatives: the first row whose
 * threshold the remaining height reaches is the one that counts.
 */
#include "iidctiming.h"

#include <math.h>

#include "timingtable.h"

namespace {

const double luvarix2_clock = 22000000.0;

/* Repetitions of a row for the region; a row without count fields repeats 0 times here. */
int64_t rowcount(const timingtable &r, int voffset, int vsize)
{
	return timingtable_count(r, voffset, vsize);
}

/* The walk of the frame sums; with nonexposing_once a non-exposing row adds its clocks once instead of nothing. */
double walk(const timingtable *table, int voffset, int vsize, int s, int height, bool nonexposing_once)
{
	if (!table || timingtable_unknown(table))
		return 0;
	int64_t sum = 0;
	int64_t remaining = (int64_t)height - s;
	const timingtable *r = table;
	while (r->flags != 0 && !(r->flags & TIMINGTABLE_END)) {
		if (r->flags & TIMINGTABLE_NONEXPOSURE) {
			if (nonexposing_once)
				sum += r->clocks;
			++r;
			continue;
		}
		if (r->clocks_per_hpixel == 0) {
			sum += rowcount(*r, voffset, vsize) * r->clocks;
			++r;
			continue;
		}
		// A threshold group: only its first row within reach counts.
		bool taken = false;
		for (; r->flags != 0 && !(r->flags & (TIMINGTABLE_END | TIMINGTABLE_NONEXPOSURE)) && r->clocks_per_hpixel != 0; ++r) {
			if (!taken && r->clocks_per_hpixel <= remaining) {
				sum += rowcount(*r, voffset, vsize) * r->clocks;
				taken = true;
			}
		}
	}
	return (double)sum / luvarix2_clock;
}

const timingtable *mode_table(int heightkey, int key1, int key2, int key3, int key4, const char *model)
{
	for (const luvarix2_vmode *m = luvarix2_vmodetable(heightkey, model); m->table; ++m)
		if (m->key1 == key1 && m->key2 == key2 && m->key3 == key3 && m->key4 == key4)
			return m->table;
	return nullptr;
}

double invalidperiod(const timingtable *table)
{
	if (!table || timingtable_unknown(table))
		return 0;
	int64_t sum = 0;
	for (const timingtable *r = table; r->flags != 0 && (r->flags & TIMINGTABLE_NONEXPOSURE); ++r)
		sum += r->clocks;
	return (double)sum / luvarix2_clock;
}

} // namespace

bool luvarix2_is55b(const char *model)
{
	static const char target[] = "K1369-55B";
	if (!model)
		return false;
	const char *p = model;
	const char *t = target;
	for (; *p; ++p, ++t) {
		if (*p == '*')
			return true;
		if (*t == '\0')
			return false;
		if (*p == '?')
			continue;
		if (*p == '#') {
			if (*t < '0' || *t > '9')
				return false;
			continue;
		}
		if (*p != *t)
			return false;
	}
	return *t == '\0';
}

const luvarix2_vmode *luvarix2_vmodetable(int heightkey, const char *model)
{
	if (heightkey == 1024)
		return luvarix2_is55b(model) ? k1369_55b_vmode : k1369_24b_vmode;
	return k1369_23b_vmode;
}

double get_framereadouttime(const timingtable *table, int voffset, int vsize, int s, int height)
{
	return walk(table, voffset, vsize, s, height, false);
}

double get_frameinterval_luvarix2(int heightkey, int key1, int key2, int key3, int key4, int s, int, int voffset,
	int vsize, const char *model)
{
	const timingtable *t = mode_table(heightkey, key1, key2, key3, key4, model);
	return walk(t, voffset, vsize, s, heightkey, true);
}

double get_defaultexposuretime_luvarix2(int heightkey, int key1, int key2, int key3, int key4, int s, int,
	int voffset, int vsize, const char *model)
{
	const timingtable *t = mode_table(heightkey, key1, key2, key3, key4, model);
	// Up to whole 10 us.
	return ceil(get_framereadouttime(t, voffset, vsize, s, heightkey) * 100000) / 100000;
}

double get_invalidexposureperiod_luvarix2(int heightkey, int key1, int key2, int key3, int key4, const char *model)
{
	return invalidperiod(mode_table(heightkey, key1, key2, key3, key4, model));
}

double get_framereadouttime_luvarix2(int heightkey, int key1, int key2, int key3, int key4, int s, int,
	int voffset, int vsize, const char *model)
{
	const timingtable *t = mode_table(heightkey, key1, key2, key3, key4, model);
	return get_framereadouttime(t, voffset, vsize, s, heightkey) + invalidperiod(t);
}
