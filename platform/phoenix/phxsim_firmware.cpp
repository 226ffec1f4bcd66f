// The firmware side of the simulated board set: the library's designs and
// their names, the board's firmware keys, programming with its time and
// answer, and the programming clock a test may drive.
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <set>

#include "phxsim_model.h"

namespace phxsim {

namespace {

// Under sim().lock.
struct programming {
	// While false, a programming waits in real time. While true, it waits until `clock` reaches
	// its due time.
	bool driven = false;
	// Milliseconds, moved only by phxsim_program_advance. Switching between driven and real time
	// leaves it where it stood.
	uint64_t clock = 0;
	// Ends of the programmings on the driven clock; the number on real time.
	std::multiset<uint64_t> dues;
	int timed = 0;
	std::condition_variable tick;
};

// One instance for the process, built on the first call. Its members may be touched only with
// sim().lock held; taking the reference alone needs no lock.
programming &prog()
{
	static programming p;
	return p;
}

// Base 0 lets the prefix choose: "0x10" gives 16 and "010" gives 8. The whole text must be
// consumed, so "12ms" is refused.
bool whole_number(const std::string &text, int64_t &value)
{
	if (text.empty())
		return false;
	char *end = nullptr;
	value = strtoll(text.c_str(), &end, 0);
	return end && *end == 0;
}

} // namespace

int firmware_key(board &b, const std::string &key, const std::string &value, std::string &why)
{
	if (key == "design.lib") {
		// Repeated keys append, so the order in the description fixes the 1-based number by which
		// firmware_get finds a design.
		b.libdesigns.push_back(value);
		return 1;
	}
	// A foreign key leaves with 0 before its value is looked at, so board_key can go on to try its
	// own keys.
	if (key != "revfwflash" && key != "program.ms" && key != "program.status")
		return 0;
	int64_t n = 0;
	if (!whole_number(value, n)) {
		why = "a number is needed for " + key;
		return -1;
	}
	if (key == "revfwflash") {
		b.revfwflash = (uint32_t)n;
		// Tells a described revision of 0 from one that was not given.
		b.hasrevfwflash = true;
	} else if (key == "program.ms") {
		b.programms = (int)n;
	} else {
		b.programstatus = (int32_t)n;
	}
	return 1;
}

// The result says only whether `p` belongs here. `status` is written on failure alone, so the
// caller must set it beforehand. `value` must point to a uint32_t for the count and to a const
// char pointer for the name.
bool firmware_get(const board &b, const channel &c, uint32_t p, void *value, etStat &status, uint32_t &shown)
{
	switch (p) {
	case PHX_FW_NUM_DESIGNS:
		*static_cast<uint32_t *>(value) = shown = (uint32_t)b.libdesigns.size();
		return true;
	case PHX_STR_DESIGN_LIB: {
		// The design PHX_FW_DESIGN_LIB names, from 1.
		const uint32_t i = c.param(PHX_FW_DESIGN_LIB);
		shown = i;
		// With two designs, 1 and 2 are accepted while 0 and 3 end in PHX_ERROR_BAD_PARAM. The
		// answer is still true, because the parameter itself was recognised.
		if (i < 1 || i > b.libdesigns.size()) {
			status = PHX_ERROR_BAD_PARAM;
			return true;
		}
		*static_cast<const char **>(value) = b.libdesigns[i - 1].c_str();
		// The caller gets a pointer into the board's own string, which lasts only while
		// `libdesigns` is unchanged and the board exists.
		return true;
	}
	default:
		return false;
	}
}

etStat program(tHandle th, const char *function, uint32_t what, uint32_t design)
{
	state &s = sim();
	programming &pg = prog();
	std::unique_lock<std::mutex> l(s.lock);
	if (!valid(s, th))
		return PHX_ERROR_BAD_HANDLE;
	handle *h = static_cast<handle *>(th);
	channel *c = h->chan;
	if (!c) {
		record(s, function, h, what, design, PHX_ERROR_NOT_OPEN);
		return PHX_ERROR_NOT_OPEN;
	}
	// A design of 0 means the one selected by the channel's PHX_FW_DESIGN_LIB parameter.
	if (!design)
		design = c->param(PHX_FW_DESIGN_LIB);
	// The board may be described anew meanwhile: its facts are taken now.
	const int boardnumber = c->board;
	const int position = c->position;
	const board *b = find_board(s, boardnumber);
	const int ms = b->programms;
	const etStat result = b->programstatus;
	if (ms > 0) {
		if (pg.driven) {
			// With the clock at 100 and 50 ms to go, the programming is due at 150.
			const uint64_t due = pg.clock + (uint64_t)ms;
			// Several programmings may share a due time. The iterator stays valid while others
			// come and go, so the erase below removes exactly this entry.
			auto at = pg.dues.insert(due);
			// The wait releases the lock, and the boards may be replaced meanwhile. From here on
			// only the copied values may be used, not `b` or `c`.
			pg.tick.wait(l, [&] { return !pg.driven || pg.clock >= due; });
			pg.dues.erase(at);
		}
		// Tested again instead of an else: a programming whose clock was switched back to real
		// time during its wait falls through and then waits its full `ms` from now.
		if (!pg.driven) {
			pg.timed++;
			const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
			// Notifications meant for driven waits wake this one too, so only the timeout ends it.
			while (pg.tick.wait_until(l, until) != std::cv_status::timeout) {
			}
			pg.timed--;
		}
	}
	// Recorded when it ends, on the channel it was started on.
	if (s.recording) {
		phxsim_call one;
		memset(&one, 0, sizeof(one));
		snprintf(one.function, sizeof(one.function), "%s", function);
		one.board = boardnumber;
		one.position = position;
		one.what = what;
		one.value = design;
		one.status = result;
		snprintf(one.detail, sizeof(one.detail), "program ms=%d", ms);
		s.calls.push_back(one);
		// The log keeps the newest 65536 calls.
		if (s.calls.size() > 65536)
			s.calls.pop_front();
	}
	return result;
}

} // namespace phxsim

using namespace phxsim;

extern "C" {

etStat PHX_Action(tHandle handle, etAction action, uint32_t value, void *argument)
{
	// Must come before the lock below: program() takes the same non-recursive mutex itself.
	if (action == PHX_FIRMWARE_PROG && !argument)
		return program(handle, "Action", action, value);
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	if (!valid(s, handle))
		return PHX_ERROR_BAD_HANDLE;
	record(s, "Action", static_cast<phxsim::handle *>(handle), action, value, PHX_ERROR_BAD_PARAM);
	return PHX_ERROR_BAD_PARAM;
}

void phxsim_program_clock(int driven)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	prog().driven = driven != 0;
	// Waiting programmings must wake to notice the change of mode, or they would stay blocked on a
	// clock nobody moves.
	prog().tick.notify_all();
}

void phxsim_program_advance(uint32_t ms)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	prog().clock += ms;
	prog().tick.notify_all();
}

int phxsim_programs_pending(void)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	const programming &pg = prog();
	int n = pg.timed;
	// upper_bound skips entries due at or before the clock; they have ended but may not have woken
	// to erase themselves. With the clock at 150 and dues 150 and 200, one counts.
	for (auto at = pg.dues.upper_bound(pg.clock); at != pg.dues.end(); ++at)
		n++;
	return n;
}

// Applies to programmings started later, since a running one has copied both values. Returns 0
// when the board is not described.
int phxsim_set_program(int board, int ms, int32_t status)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	phxsim::board *b = find_board(s, board);
	if (!b)
		return 0;
	b->programms = ms;
	b->programstatus = status;
	return 1;
}

} // extern "C"
