// The clock every wait of the Phoenix module runs on: the status retries of
// parameter writes, the abort's idle wait, the recovery protection time, the
// restarts after lost frames, FIFO overflows and CoaXPress errors, the
// serial reply wait and the connection reset. Tests put a clock of their own
// in its place, so that those waits take no real time.
#pragma once

#include <stdint.h>

class phxclock
{
public:
	virtual ~phxclock() {}
	// The kit's millisecond tick (a wrapping 32-bit count), for what the
	// module reports: its log lines and the names of its dumps.
	virtual uint32_t tickcount();
	// Milliseconds of the monotonic clock, which every wait counts on: a
	// stamp of any age and a step of the time of day leave it right.
	virtual uint64_t tickcount64();
	virtual void sleep(int ms);
};

phxclock &phx_clock();
// Null puts the real clock back. Set while no grabber of the module runs.
void phx_set_clock(phxclock *clock);
