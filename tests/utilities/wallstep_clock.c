/*
 * The time of day as this test program reads it: the system's, stepped by
 * the test (wallstep_set), as a time service or an operator steps it. The
 * program's own clock_gettime and gettimeofday stand in for the C
 * library's; the monotonic clock and the kernel's own deadlines are left as
 * they are, so that a wait still computing its deadline from the time of
 * day waits the step longer.
 */
#define _GNU_SOURCE
#include <stdatomic.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

static _Atomic long g_step; /* seconds */

void wallstep_set(long seconds)
{
	atomic_store(&g_step, seconds);
}

int clock_gettime(clockid_t id, struct timespec *ts)
{
	const long r = syscall(SYS_clock_gettime, id, ts);
	if (r == 0 && (id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE))
		ts->tv_sec += atomic_load(&g_step);
	return (int)r;
}

int gettimeofday(struct timeval *restrict tv, void *restrict tz)
{
	const long r = syscall(SYS_gettimeofday, tv, tz);
	if (r == 0)
		tv->tv_sec += atomic_load(&g_step);
	return (int)r;
}
