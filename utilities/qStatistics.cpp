// Running statistics with tagged extremes.
#include "qStatistics.h"

#include <math.h>

// Folds samples into a count, a sum and a sum of squares instead of storing them; calc derives
// mean and deviation from these only after a change.
qStatistics::qStatistics()
{
	reset();
}

int qStatistics::reset()
{
	count = 0;
	sum = sum2 = 0;
	max = min = 0;
	tagmax = tagmin = 0;
	mean = stddev = 0;
	changed = 0;
	return 1;
}

void qStatistics::add(double x, unsigned tag)
{
	changed = 1;
	if (count == 0) {
		max = min = x;
	} else {
		if (x > max) {
			max = x;
			tagmax = static_cast<int>(tag);
		}
		if (x < min) {
			min = x;
			tagmin = static_cast<int>(tag);
		}
	}
	count++;
	sum += x;
	sum2 += x * x;
}

void qStatistics::remove(double x)
{
	count--;
	sum -= x;
	sum2 -= x * x;
	changed = 1;
}

int qStatistics::calc()
{
	if (count < 1)
		return 0;
	if (!changed)
		return 1;
	mean = sum / count;
	// Samples 1 and 3 give 10 / 2 - 2 * 2 = 1.
	double var = sum2 / count - mean * mean;
	// Rounding can leave the variance of nearly equal samples below zero, where sqrt would return
	// NaN.
	stddev = var > 0 ? sqrt(var) : 0;
	changed = 0;
	return 1;
}
