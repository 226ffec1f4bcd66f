/*
 * The clock of the TAVO command layer: the milliseconds the trigger guards
 * compare (the monotonic clock's, 64 bits, so that a stamp of any age and
 * a step of the time of day leave every delay as it is), the sleeps they
 * make and the waits on the recovery timer. The command set (and the TAVO view) take all three from
 * one replaceable clock, the foundation layer's by default, so that a test
 * can run the guards to the millisecond without waiting in real time.
 */
#pragma once

#include <stdint.h>

class syncTimer;

class tavoclock
{
public:
	virtual ~tavoclock();

	/* Milliseconds of the monotonic clock (qMisc::tickcount64). */
	virtual uint64_t tickcount();
	/* Returns after ms milliseconds (nothing for 0 or less). */
	virtual void sleep(int ms);
	/* Waits at most ms milliseconds for the timer: 0 signalled, 258 time-out, 256/257 failures. */
	virtual int wait(syncTimer &timer, int ms);

	/* The foundation layer's clock, shared by every command set that is given no other. */
	static tavoclock &system();
};

/* Signed difference a - b of two readings of the clock, in milliseconds. */
inline int64_t tavoclock_elapsed(uint64_t a, uint64_t b)
{
	return (int64_t)(a - b);
}
