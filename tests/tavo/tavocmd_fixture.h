/*
 * Small stand-ins for the neighbours of the command set in its tests: a
 * clock that moves only when told (sleeps and timer waits advance it, so
 * the guards run to the millisecond without real waiting), and a timing
 * object whose answers a test sets directly.
 */
#pragma once

#include <atomic>
#include <vector>

#include "TAVOCMD.h"
#include "tavoclock.h"
#include "timinginfo.h"

/* A clock of the test: ticks move by sleeps, timer waits and the test itself. */
class testclock : public tavoclock
{
public:
	std::atomic<uint64_t> now{0};
	std::vector<int> sleeps; // the sleeps asked for, in order (one thread only)
	bool record = true;

	uint64_t tickcount() override { return now.load(); }
	void sleep(int ms) override
	{
		if (record)
			sleeps.push_back(ms);
		if (ms > 0)
			now.fetch_add((uint64_t)ms);
	}
	int wait(syncTimer &, int ms) override
	{
		sleep(ms);
		return 258; // the time passed: a time-out
	}
};

/* A timing object whose answers are set by the test; a negative value is "none". */
class fixedtiming : public timinginfo
{
public:
	double exposure = 0, readout = 0, blanking = 0, mintriggerblanking = -1, cyclic = -1, invalid = -1,
	       line = -1, defaultexposure = -1;
	double rangemin = 0, rangemax = 0, rangestep = 0;
	bool ranged = false;

	int get_exposuretime(const TAVO_COMMAND &, double &t) const override
	{
		t = exposure;
		return 1;
	}
	int get_framereadouttime(const TAVO_COMMAND &, double &t) const override
	{
		t = readout;
		return 1;
	}
	int get_blankingtime(const TAVO_COMMAND &, double &t) const override
	{
		t = blanking;
		return 1;
	}
	int get_mintriggerblanking(const TAVO_COMMAND &, double &t) const override { return give(mintriggerblanking, t); }
	int get_cyclictriggerperiod(const TAVO_COMMAND &, double &t) const override { return give(cyclic, t); }
	int get_invalidexposureperiod(const TAVO_COMMAND &, double &t) const override { return give(invalid, t); }
	int get_linereadouttime(const TAVO_COMMAND &, double &t) const override { return give(line, t); }
	int get_defaultexposuretime(const TAVO_COMMAND &, double &t) const override
	{
		return give(defaultexposure, t);
	}
	int get_exposuretime_range(const TAVO_COMMAND &, double &min, double &max, double &step) const override
	{
		if (!ranged)
			return 0;
		min = rangemin;
		max = rangemax;
		step = rangestep;
		return 1;
	}

private:
	static int give(double v, double &t)
	{
		if (v < 0)
			return 0;
		t = v;
		return 1;
	}
};

/* A command set on the test clock with a fixed timing object (owned by the command set). */
struct tavofixture
{
	TAVO_COMMAND cmd;
	testclock clock;
	fixedtiming *timing = new fixedtiming;

	tavofixture()
	{
		cmd.set_clock(&clock);
		cmd.timinginfo = timing;
	}
	~tavofixture() { cmd.set_clock(nullptr); }
};
