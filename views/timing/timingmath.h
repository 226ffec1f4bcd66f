/*
 * Number helpers of the timing computations: conversions from double that
 * saturate instead of overflowing (a wild exposure must not become undefined
 * behaviour in an integer cast) and the ceiling used for counts.
 */
#pragma once

#include <math.h>
#include <stdint.h>

/* Truncation toward zero into int32; NaN gives 0, out-of-range values the nearest bound. */
inline int32_t timing_int32(double v)
{
	if (!(v == v))
		return 0;
	if (v >= 2147483647.0)
		return INT32_MAX;
	if (v <= -2147483648.0)
		return INT32_MIN;
	return (int32_t)v;
}

/* The same into int64. */
inline int64_t timing_int64(double v)
{
	if (!(v == v))
		return 0;
	if (v >= 9.2233720368547748e18)
		return INT64_MAX;
	if (v <= -9.2233720368547758e18)
		return INT64_MIN;
	return (int64_t)v;
}

/* A camera count from a double: truncated, kept in the int32 range but as int64 so that steps added to it cannot overflow. */
inline int64_t timing_count(double v)
{
	return timing_int32(v);
}

/* ceil into int32, saturating. */
inline int32_t timing_ceil32(double v)
{
	return timing_int32(ceil(v));
}

/* A value clamped into [lo, hi] (lo wins when the bounds cross). */
inline int64_t timing_clamp64(int64_t v, int64_t lo, int64_t hi)
{
	if (v > hi)
		v = hi;
	if (v < lo)
		v = lo;
	return v;
}

inline int32_t timing_sat32(int64_t v)
{
	return (int32_t)timing_clamp64(v, INT32_MIN, INT32_MAX);
}

/*
 * x rounded up to a multiple of step. A quotient that lies within rounding
 * noise of a whole number counts as that number: 0.00049 / 1e-5 computes as
 * 49.000000000000007 and must stay 0.00049, not become 0.0005.
 */
inline double timing_roundup(double x, double step)
{
	if (!(step > 0))
		return x;
	double q = x / step;
	double n = nearbyint(q);
	double tol = fabs(q) * 1e-12;
	if (tol < 1e-9)
		tol = 1e-9;
	if (fabs(q - n) <= tol)
		return n * step;
	return ceil(q) * step;
}

/*
 * x rounded down to a multiple of step, with the same tolerance for
 * quotients in rounding noise: 0.0124 / 1e-4 computes as 123.99999999999999
 * and must stay 0.0124. A step that is not above 0 leaves x as it is.
 */
inline double timing_floorstep(double x, double step)
{
	if (!(step > 0))
		return x;
	double q = x / step;
	double n = nearbyint(q);
	double tol = fabs(q) * 1e-12;
	if (tol < 1e-9)
		tol = 1e-9;
	if (fabs(q - n) <= tol)
		return n * step;
	return floor(q) * step;
}

/* ceil(x / step) x step without the rounding noise (the same as timing_roundup). */
inline double timing_ceilstep(double x, double step)
{
	return timing_roundup(x, step);
}

/* floor of a quotient, a count within rounding noise of a whole number counting as that number. */
inline double timing_floorq(double q)
{
	double n = nearbyint(q);
	double tol = fabs(q) * 1e-12;
	if (tol < 1e-9)
		tol = 1e-9;
	return fabs(q - n) <= tol ? n : floor(q);
}

/* ceil of a quotient, likewise. */
inline double timing_ceilq(double q)
{
	double n = nearbyint(q);
	double tol = fabs(q) * 1e-12;
	if (tol < 1e-9)
		tol = 1e-9;
	return fabs(q - n) <= tol ? n : ceil(q);
}

/*
 * An exposure moved k steps on the grid min + i x step (the nearest grid
 * point first, halves going down), inside [min, max]: 0 with e written, 4
 * when the result leaves the range, 5 when a step is asked on no grid.
 * Before stepping, e is brought into the range from the side the step
 * moves away from. Without a grid and without a step the nearest value is
 * e clamped into the range.
 */
inline int timing_query_grid(double &e, int k, double min, double max, double step)
{
	double x = e;
	if (!(step > 0)) {
		if (k != 0)
			return 5;
		if (x > max)
			x = max;
		if (x < min)
			x = min;
		e = x;
		return 0;
	}
	if (k <= 0 && x > max)
		x = max;
	if (k >= 0 && x < min)
		x = min;
	double m = floor((x - min) / step);
	if (x - (m * step + min) > step / 2)
		m += 1;
	double v = (m + k) * step + min;
	// A grid point a hair past a bound from the arithmetic is on it.
	double slack = step * 1e-9;
	if (v < min - slack || v > max + slack)
		return 4;
	if (v > max)
		v = max;
	if (v < min)
		v = min;
	e = v;
	return 0;
}
