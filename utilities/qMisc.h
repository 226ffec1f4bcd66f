// Time, thread, directory and environment helpers shared by every library.
#pragma once

#include <stdint.h>
#include <time.h>

// A clock that stands in for the system's in the whole process while it is
// set (qMisc::set_testclock): the monotonic milliseconds, the time of day and
// the sleeps of qMisc. Only tests set one; the kit never does.
class qMisc_testclock
{
public:
	virtual ~qMisc_testclock() {}
	virtual uint64_t monotonic_ms() = 0;
	virtual void timeofday(unsigned &sec, unsigned &usec) = 0;
	virtual void sleep(int ms) = 0;
};

class qMisc
{
public:
	// Origin of tickcount; each library's build has its own, recorded by
	// getstarttickcount when the library is loaded.
	static time_t m_startsec;

	static void getstarttickcount();
	// The millisecond tick the kit reports (log lines, records): counted
	// from the whole second of m_startsec as the time of day stood when it
	// was taken, then on the monotonic clock, so that a step of the time of
	// day does not move it. It wraps at 32 bits; intervals and deadlines
	// are measured with tickcount64.
	static uint32_t tickcount(int unused = 0);
	// Milliseconds of the monotonic clock: every interval and deadline of
	// the kit counts on it, so that it holds for a stamp of any age.
	static uint64_t tickcount64();
	static int sleep(int ms);
	static void gettimeofday(unsigned &sec, unsigned &usec);
	// Puts a test's clock in place of the system's (null: the system's
	// again); the tick count's origin is taken afresh on the new clock.
	static void set_testclock(qMisc_testclock *clock);
	// The calling thread's pthread_self() value.
	static unsigned long getthreadid();
	// The calling thread's kernel thread id.
	static int gettid();
	static char *getcwd(char *buf, int size);
	static int setcwd(const char *path);
	static double round_100nsec(double &seconds);
	static int expand_environment_strings(const char *src, char *dst, unsigned size);
	// The most bytes the system can still give this process: what the
	// machine has in memory and swap, what the address-space and data
	// limits leave and, under strict overcommit, what the commit limit
	// leaves. UINT64_MAX when nothing bounds it.
	static uint64_t memory_grantable();
	// Byte counts multiplied or added without wrapping: UINT64_MAX when
	// the result does not fit, so that an oversized request stays one.
	static uint64_t mul_saturated(uint64_t a, uint64_t b);
	static uint64_t add_saturated(uint64_t a, uint64_t b);

	qMisc() = delete;
};
