// What boardprog asks of the operating system, in one small seam: the tick
// counter (100 ticks a second), sleeping and the reboot. The shipped tool
// uses times(), real sleeps and starts the reboot command; the test build
// of the same sources has a clock that sleeping advances and records the
// reboot instead.
#pragma once

#include <stdint.h>

// Clock ticks since an arbitrary start, 100 a second.
uint32_t boardprog_ticks();

// Sleeps `ms` milliseconds.
void boardprog_sleep(int ms);

// Starts the program of `argv` (ended by null, found on the search path,
// no shell) and waits for it.
void boardprog_reboot(const char *const argv[]);
