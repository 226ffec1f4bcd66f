/*
 * The foundation layer's clock for the TAVO command layer: qMisc's tick
 * count and sleep, and the timer's own wait.
 */
#include "tavoclock.h"

#include "qMisc.h"
#include "syncTimer.h"

tavoclock::~tavoclock() = default;

uint32_t tavoclock::tickcount()
{
	return qMisc::tickcount();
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
