/*
 * Hands out one replaceable clock through an atomic pointer, which starts at the real clock and is
 * never null, so callers need no check.
 */
#include "phxclock.h"

#include <atomic>

#include "qMisc.h"

namespace {

phxclock g_real;
std::atomic<phxclock *> g_clock{ &g_real };

} // namespace

uint32_t phxclock::tickcount()
{
	return qMisc::tickcount();
}

uint64_t phxclock::tickcount64()
{
	return qMisc::tickcount64();
}

void phxclock::sleep(int ms)
{
	qMisc::sleep(ms);
}

phxclock &phx_clock()
{
	return *g_clock.load();
}

void phx_set_clock(phxclock *clock)
{
	g_clock.store(clock ? clock : &g_real);
}
