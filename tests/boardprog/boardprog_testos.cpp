// The operating system seam of boardprog's test build. Time passes only
// when the tool sleeps; each sleep also advances the Phoenix stand-in's
// programming clock and then lets every programming whose time has run out
// come to its end, so the dialogue's output does not depend on how fast the
// threads run. The reboot is recorded. A test build program (not the layer
// tests) loads the board set named by BOARDPROG_BOARDSET at start and
// reports on its standard error, at exit, the time slept, the reboots and
// the programming calls the stand-in served.
#include "boardprog_testos.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "MyPhoenix.h"
#include "boardprog_os.h"
#include "phxsim.h"

namespace {

constexpr uint64_t START_MS = 1000000;

std::atomic<uint64_t> g_now{ START_MS };
std::mutex g_lock;
std::vector<std::string> g_reboots;

// Waits (at most half a minute of real time, so that a fault ends as a
// failure) until every board being programmed waits for programming time
// that has not passed yet.
void settle()
{
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	while (std::chrono::steady_clock::now() < until) {
		const int running = MyPhoenix::updates_running();
		if (running == 0 || running <= phxsim_programs_pending())
			return;
		std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
}

// The test build program's start and end.
struct program {
	bool reporting = false;

	program()
	{
		const char *boards = getenv("BOARDPROG_BOARDSET");
		if (!boards)
			return;
		reporting = true;
		phxsim_program_clock(1);
		if (!phxsim_load(boards)) {
			char why[512];
			phxsim_get_error(why, sizeof(why));
			fprintf(stderr, "boardprog test: board set: %s\n", why);
		}
	}
	~program()
	{
		if (!reporting)
			return;
		fprintf(stderr, "boardprog test: slept %llu ms\n", (unsigned long long)boardprog_testos::slept_ms());
		for (const std::string &r : boardprog_testos::reboots())
			fprintf(stderr, "boardprog test: reboot %s\n", r.c_str());
		const int n = phxsim_call_count();
		for (int i = 0; i < n; i++) {
			phxsim_call c;
			if (!phxsim_get_call(i, &c))
				continue;
			if (strcmp(c.function, "Action") == 0 ||
			    (strcmp(c.function, "ParameterSet") == 0 && (c.what & ~3u) == PHX_REV_FLASH))
				fprintf(stderr, "boardprog test: program board %d design %u status %d\n", c.board, c.value,
					c.status);
		}
	}
};

program g_program;

} // namespace

namespace boardprog_testos {

uint64_t slept_ms()
{
	return g_now.load() - START_MS;
}

void reset()
{
	g_now = START_MS;
	std::lock_guard<std::mutex> g(g_lock);
	g_reboots.clear();
}

std::vector<std::string> reboots()
{
	std::lock_guard<std::mutex> g(g_lock);
	return g_reboots;
}

} // namespace boardprog_testos

uint32_t boardprog_ticks()
{
	return (uint32_t)(g_now.load() / 10);
}

void boardprog_sleep(int ms)
{
	if (ms <= 0)
		return;
	g_now += (uint64_t)ms;
	phxsim_program_advance((uint32_t)ms);
	settle();
}

void boardprog_reboot(const char *const argv[])
{
	std::string text;
	for (int i = 0; argv[i]; i++)
		text += (i ? " " : "") + std::string(argv[i]);
	std::lock_guard<std::mutex> g(g_lock);
	g_reboots.push_back(text);
}
