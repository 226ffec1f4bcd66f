/*
 * The clock of the TAVO command layer: the millisecond tick count the
 * trigger guards compare, the sleeps they make and the waits on the
 * recovery timer. The command set (and the TAVO view) take all three from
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

	/* The unsigned 32-bit millisecond tick count (it wraps). */
	virtual uint32_t tickcount();
	/* Returns after ms milliseconds (nothing for 0 or less). */
	virtual void sleep(int ms);
	/* Waits at most ms milliseconds for the timer: 0 signalled, 258 time-out, 256/257 failures. */
	virtual int wait(syncTimer &timer, int ms);

	/* The foundation layer's clock, shared by every command set that is given no other. */
	static tavoclock &system();
};

/* Signed difference a - b of two ticks, taken across the 32-bit wrap. */
inline int32_t tavoclock_elapsed(uint32_t a, uint32_t b)
{
	return (int32_t)(a - b);
}
