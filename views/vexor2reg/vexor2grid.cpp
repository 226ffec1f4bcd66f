/*
 * vexor2grid: rounding onto a register's grid for the value queries and
 * the line interval writes of the gen-2 register views.
 */
#include "vexor2grid.h"

#include <math.h>

#include "zeloapi4.h"

namespace {

enum : int {
	QUERY_NEAREST = (int)0x80000000u,
	QUERY_SINGLE = (int)0x81000000u,
};

bool has_step(const vexor2grid &g)
{
	return g.step > 0 && g.max > g.min;
}

} // namespace

int vexor2grid::last() const
{
	if (!has_step(*this))
		return 0;
	// Adding 0.5 rounds to the nearest count, so a quotient of 99.9999999 still gives index 100.
	return (int)floor((max - min) / step + 0.5);
}

double vexor2grid::fit(double li) const
{
	if (li < min)
		return min;
	if (li >= max)
		return max;
	if (!has_step(*this))
		return li;
	const double below = min + floor((li - min) / step) * step;
	// The value moves by a whole step and is not snapped to the grid: with min 10 and step 1, 12.5
	// becomes 11.5 while 12.0005 stays.
	return li > below + step / 1000 ? li - step : li;
}

int vexor2grid::round(double &v, int option) const
{
	const int n = last();
	const bool steps = has_step(*this);
	if (option == QUERY_SINGLE) {
		const float fv = (float)v;
		int i;
		if (fv <= (float)min)
			i = 0;
		else if (fv >= (float)max)
			i = n;
		else {
			i = steps ? (int)ceilf((fv - (float)min) / (float)step) : 0;
			if (i > n)
				i = n;
			if (inverse && raterounding && i > 0)
				i--;
		}
		v = point(i);
		return 1;
	}
	const double tol = tolerance && steps ? step / 1000 : 0;
	int i;
	if (v <= min)
		i = 0;
	else if (v >= max)
		i = n;
	else {
		// Rounds up after taking off the tolerance: with min 10, step 1 and tolerance on, 12.0005
		// gives index 2 and 12.5 gives index 3.
		i = steps ? (int)ceil((v - tol - min) / step) : 0;
		if (i < 0)
			i = 0;
		if (i > n)
			i = n;
		if (inverse && raterounding && i > 0 && point(i) > v + tol)
			i--;
	}
	if (option == 0) {
		v = point(i);
		return 1;
	}
	if (option == QUERY_NEAREST) {
		if (v <= min || i == 0) {
			v = min;
			return 1;
		}
		const double lo = point(i - 1), hi = point(i);
		double dlo = fabs(v - lo), dhi = fabs(hi - v);
		// For 14 between 10 and 20 the reciprocals differ by 0.0286 and 0.0214, so 20 wins, though
		// 10 is closer in plain distance. A tie takes the lower point.
		if (inverse && lo > 0 && hi > 0 && v > 0) {
			dlo = fabs(1 / lo - 1 / v);
			dhi = fabs(1 / v - 1 / hi);
		}
		v = dhi < dlo ? hi : lo;
		return 1;
	}
	// The top byte is a signed count: 0x02000000 moves two points up, 0xFE000000 two down, and a
	// zero byte one down.
	int count = (signed char)((unsigned int)option >> 24);
	int moved = count > 0 ? count : -(count < -1 ? -count : 1);
	if (inverse)
		moved = -moved;
	const int to = i + moved;
	// A refused move leaves v unchanged.
	if (to < 0 || to > n)
		return ZELOERR_OUTOFRANGE;
	v = point(to);
	return 1;
}

// For d 1, maximum 0.01 and step 0.001 this is 111.11 - 100 = 11.11.
double vexor2_ratestep(double d, double intervalmax, double intervalstep)
{
	const double below = intervalmax - intervalstep;
	if (below <= 0 || intervalmax <= 0)
		return 0;
	return d / below - d / intervalmax;
}
