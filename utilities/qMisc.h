// Time, thread, directory and environment helpers shared by every library.
#pragma once

#include <stdint.h>
#include <time.h>

class qMisc
{
public:
	// Origin of tickcount; each library's build has its own, recorded by
	// getstarttickcount when the library is loaded.
	static time_t m_startsec;

	static void getstarttickcount();
	static uint32_t tickcount(int unused = 0);
	// Milliseconds of the monotonic clock, for ordering within the process.
	static uint64_t tickcount64();
	static int sleep(int ms);
	static void gettimeofday(unsigned &sec, unsigned &usec);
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
