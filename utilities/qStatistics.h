// Running count, extremes, mean and (population) standard deviation.
#pragma once

class qStatistics
{
public:
	qStatistics();
	int reset();
	void add(double x, unsigned tag);
	void remove(double x);
	int calc();

	int count;
	double sum;
	double sum2;
	double max;
	double min;
	int tagmax;
	int tagmin;
	double mean;
	double stddev;
	int changed;
};
