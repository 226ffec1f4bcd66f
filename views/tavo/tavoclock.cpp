/*
 * The foundation layer's clock for the TAVO command layer: qMisc's
 * monotonic milliseconds and sleep, and the timer's own wait.
 */
#include "tavoclock.h"

#include "qMisc.h"
#include "syncTimer.h"

tavoclock::~tavoclock() = default;

uint64_t tavoclock::tickcount()
{
	return qMisc::tickcount64();
}

void tavoclock::sleep(int ms)
{
	if (ms > 0)
		qMisc::sleep(ms);
}

int tavoclock::wait(syncTimer &timer, int ms)
{
	return timer.wait(ms);
}

tavoclock &tavoclock::system()
{
	static tavoclock clock;
	return clock;
}
