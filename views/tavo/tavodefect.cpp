/*
 * Defect coordinates, the neighbour search of a defect pixel and the model
 * pattern of calibration data.
 */
#include "tavodefect.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Reads "x,y" text into two ints, picks up to four pixels whose weighted mean can replace a
// defect, and matches a model text against a pattern. The functions share no state. The neighbour
// search needs the defect's x and y filled in, and leaves the weights and positions that the
// correction in tavoprocess.cpp averages.
enum { PART_MAX = 15 };

/* Converts a part of at most PART_MAX characters. */
int read_part(const char *from, size_t n, int &value)
{
	if (n == 0 || n > PART_MAX)
		return 0;
	char part[PART_MAX + 1];
	memcpy(part, from, n);
	part[n] = 0;
	value = (int)strtol(part, nullptr, 10);
	return 1;
}

} // namespace

void set_POINT_value(POINT *p, int x, int y)
{
	if (p == nullptr)
		return;
	p->x = x;
	p->y = y;
}

int interpret_coordinate_string(const char *text, int &x, int &y)
{
	if (text == nullptr)
		return 0;
	const char *comma = strchr(text, ',');
	if (comma == nullptr)
		return 0;
	// Both parts go into locals first, so x and y keep their values when either part fails.
	int a = 0, b = 0;
	if (!read_part(text, (size_t)(comma - text), a) || !read_part(comma + 1, strlen(comma + 1), b))
		return 0;
	x = a;
	y = b;
	return 1;
}

void search_cross_validpixel(tavodefect &d, const char *map, int width, int height)
{
	// Slots left unfilled keep weight 0, which the correction skips.
	for (int i = 0; i < 4; i++) {
		d.weight[i] = 0;
		d.nx[i] = d.ny[i] = 0;
	}
	const int x = d.x, y = d.y;
	if (map == nullptr || x < 0 || y < 0 || x >= width || y >= height)
		return;
	auto at = [&](int px, int py) { return map[(long long)py * width + px]; };
	if (x != 0 && x != width - 1 && y != 0 && y != height - 1) {
		int all = 1;
		for (int dy = -1; dy <= 1; dy++)
			for (int dx = -1; dx <= 1; dx++)
				if ((dx != 0 || dy != 0) && at(x + dx, y + dy) == 0)
					all = 0;
		const int diagonal[4][2] = { { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 } };
		int taken = 0;
		for (const auto &o : diagonal) {
			if (all || at(x + o[0], y + o[1]) != 0) {
				d.weight[taken] = 255;
				d.nx[taken] = x + o[0];
				d.ny[taken] = y + o[1];
				taken++;
			}
		}
		// One valid diagonal is enough; the cross serves border defects and those with no valid
		// diagonal.
		if (taken > 0)
			return;
	}
	/* The cross: the nearest valid pixel left, right, up and down. */
	const int step[4][2] = { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } };
	int found = 0;
	int distance[4] = {};
	for (const auto &s : step) {
		for (int t = 1;; t++) {
			const int px = x + s[0] * t, py = y + s[1] * t;
			if (px < 0 || py < 0 || px >= width || py >= height)
				break;
			if (at(px, py) == 1) {
				d.nx[found] = px;
				d.ny[found] = py;
				distance[found] = t;
				found++;
				break;
			}
		}
	}
	int any = 0;
	for (int i = 0; i < found; i++) {
		// The weight roughly halves per pixel of distance: 1 gives 127, 2 gives 63, 7 gives 1, and
		// 8 or more gives 0.
		d.weight[i] = distance[i] <= 7 ? (uint8_t)((1 << (8 - distance[i])) - 1) : 0;
		any |= d.weight[i];
	}
	// With every neighbour beyond 7 pixels the weights would all be 0 and the defect left
	// uncorrected, so they count equally.
	if (!any)
		for (int i = 0; i < found; i++)
			d.weight[i] = 1;
}

int is_fit_modelpattern(const char *pattern, const char *model)
{
	if (pattern == nullptr || model == nullptr)
		return 0;
	for (;; pattern++, model++) {
		const char p = *pattern;
		// Tested before the model's end, so "AB*" fits "AB" while "AB?" does not.
		if (p == '*')
			return 1;
		// A control character also ends the model text, so a trailing carriage return still fits.
		if (p == 0)
			return (unsigned char)*model < 32;
		const char m = *model;
		if (m == 0)
			return 0;
		if (p == '?' || (p == '#' && m >= '0' && m <= '9') || p == m)
			continue;
		return 0;
	}
}
