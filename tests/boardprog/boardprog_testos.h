// The test build's operating system seam of boardprog: a clock that only
// sleeping advances (and with it the stand-in's programming clock), and a
// reboot that is recorded instead of run.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace boardprog_testos {

// Milliseconds slept since the start (or the last reset).
uint64_t slept_ms();
void reset();
// The reboot commands asked for, each as one text.
std::vector<std::string> reboots();

} // namespace boardprog_testos
