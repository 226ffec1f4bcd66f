// The control interface of the simulated board set (phxsim.h) and the
// landed controls of the shared serial line (phxapi.h).
#include <string.h>

#include <chrono>

#include "camsim.h"
#include "grabsim_pattern.h"
#include "phxsim_model.h"

using namespace phxsim;

namespace {

// Answers the full length of the text whatever fits, so a caller can ask with a null buffer first.
// What is copied is cut to size - 1 characters and ends in a zero: ten characters into a buffer of
// 4 give three, a zero, and the answer 10.
int copy_out(const std::string &text, char *buffer, int size)
{
	const int n = (int)text.size();
	if (buffer && size > 0) {
		const int k = n < size - 1 ? n : size - 1;
		memcpy(buffer, text.data(), (size_t)k);
		buffer[k] = 0;
	}
	return n;
}

// Waits until `done` holds or the time is up; the lock is held by `l`.
template <typename F>
bool wait_until(std::unique_lock<std::mutex> &l, channel &c, int timeout_ms, F done)
{
	// The end is fixed once, so wakeups meant for other waiters do not stretch the timeout.
	const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
	while (!done()) {
		// Waiting gives the lock up, which lets the event thread make progress. After a timeout
		// the condition is tested once more, as it may have come true just before the lock was
		// taken back.
		if (c.done.wait_until(l, until) == std::cv_status::timeout)
			return done();
	}
	return true;
}

} // namespace

extern "C" {

int phxsim_load(const char *path)
{
	return path && load_file(path) ? 1 : 0;
}

int phxsim_load_text(const char *text, const char *folder)
{
	return text && load_text(text, folder ? folder : "", "(text)") ? 1 : 0;
}

int phxsim_get_error(char *buffer, int size)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	return copy_out(s.error, buffer, size);
}

int phxsim_board_count(void)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	return (int)s.boards.size();
}

int phxsim_fault(int board, int position, int kind, uint32_t what, int32_t code, int count)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	channel *c = find_channel(s, board, position);
	if (!c)
		return 0;
	// Busy reads are a plain counter that status_of counts down, not an entry in the fault list: 3
	// makes three status reads busy, a negative count lasts until cleared, and a new call replaces
	// the old count.
	if (kind == PHXSIM_FAULT_BUSY) {
		c->busyreads = count;
		return 1;
	}
	c->faults.push_back(fault{ kind, what, code, count });
	return 1;
}

void phxsim_clear_faults(void)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	for (auto &b : s.boards) {
		for (auto &c : b.second->channels) {
			c.second->faults.clear();
			c.second->busyreads = 0;
			// Set by a stop that met PHXSIM_FAULT_STUCK; left alone, the status would go on
			// reading busy after its fault was gone.
			c.second->stuckreads = 0;
		}
	}
}

int phxsim_call_count(void)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	return (int)s.calls.size();
}

int phxsim_get_call(int index, phxsim_call *call)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	// An index out of range leaves the caller's record untouched.
	if (!call || index < 0 || index >= (int)s.calls.size())
		return 0;
	*call = s.calls[(size_t)index];
	return 1;
}

void phxsim_clear_calls(void)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	s.calls.clear();
}

void phxsim_set_recording(int on)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	s.recording = on != 0;
}

int phxsim_handle_count(void)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	return (int)s.handles.size();
}

int phxsim_get_param(int board, int position, etParam param, uint32_t *value)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	channel *c = find_channel(s, board, position);
	if (!c || !value)
		return 0;
	// The low two bits of a parameter are not part of its key in the maps.
	const uint32_t p = param & ~3u;
	// The interrupt mask is kept in a field of its own, the one deliver tests, so it is answered
	// from there.
	if (p == PHX_INTRPT_SET) {
		*value = c->intmask;
		return 1;
	}
	auto it = c->params.find(p);
	if (it == c->params.end())
		return 0;
	*value = it->second;
	return 1;
}

int phxsim_set_param(int board, int position, etParam param, uint32_t value)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	channel *c = find_channel(s, board, position);
	if (!c)
		return 0;
	// Goes into the reported values, not into those phxsim_get_param reads, so it does not come
	// back through that call.
	c->reported[param & ~3u] = value;
	return 1;
}

int phxsim_peek(int board, int position, uint32_t address, uint32_t *value)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	channel *c = find_channel(s, board, position);
	return c && value && device_peek(*c, address, *value) ? 1 : 0;
}

int phxsim_poke(int board, int position, uint32_t address, uint32_t value)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	channel *c = find_channel(s, board, position);
	// Outside the IIDC2 range a poke also creates a word that was not there, and later reads then
	// know its address.
	return c && device_poke(*c, address, value) ? 1 : 0;
}

int phxsim_acquisition_writes(int board, int position, int stop)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	channel *c = find_channel(s, board, position);
	// Index 0 counts start writes, 1 stop writes; -1 tells a missing channel from one with no
	// writes.
	return c ? c->acqwrites[stop ? 1 : 0] : -1;
}

int phxsim_ccline(int board, int position, int line)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	channel *c = find_channel(s, board, position);
	if (!c || line < 1 || line > 4)
		return -1;
	return c->ccmode[line - 1];
}

int phxsim_pulses(int board, int position)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	channel *c = find_channel(s, board, position);
	return c && c->camera ? c->camera->get_pulses() : 0;
}

int phxsim_serial_transmitted(int board, int position, char *buffer, int size)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	channel *c = find_channel(s, board, position);
	if (!c)
		return -1;
	const int n = (int)c->transmitted.size();
	// Raw bytes without a closing zero, unlike copy_out; the answer is the full count even when
	// fewer were copied.
	if (buffer && size > 0)
		memcpy(buffer, c->transmitted.data(), (size_t)(n < size ? n : size));
	return n;
}

int phxsim_serial_push(int board, int position, const char *data, int len)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	channel *c = find_channel(s, board, position);
	// Without a camera of its own the channel takes its input from the shared line, so the bytes
	// are queued there.
	if (!c || !data || len <= 0)
		return 0;
	(c->camera ? c->incoming : s.incoming).emplace_back(data, (size_t)len);
	return 1;
}

int phxsim_frames(int board, int position)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	channel *c = find_channel(s, board, position);
	// Counts on across restarts, while the channel's frame number begins at 0 with each PHX_START.
	return c ? c->total : -1;
}

int phxsim_emit(int board, int position, int count, int timeout_ms)
{
	state &s = sim();
	std::unique_lock<std::mutex> l(s.lock);
	channel *c = find_channel(s, board, position);
	if (!c || count <= 0)
		return 0;
	// With 5 frames made and 3 asked for, the wait ends at 8. The total grows only after a frame's
	// callback has returned, so calling this from that callback just runs into the timeout.
	const int until = c->total + count;
	// Credits not used up by the timeout remain and are spent by later frames.
	c->credits += count;
	c->wake.notify_all();
	return wait_until(l, *c, timeout_ms, [&] { return c->total >= until; }) ? 1 : 0;
}

int phxsim_raise(int board, int position, uint32_t events, int timeout_ms)
{
	state &s = sim();
	std::unique_lock<std::mutex> l(s.lock);
	channel *c = find_channel(s, board, position);
	// Only the event thread empties the queue, so without one the wait could not succeed.
	if (!c || !c->started)
		return 0;
	const int until = c->raised + (int)c->raises.size() + 1;
	// The thread takes raised events before the next frame and delivers them past the interrupt
	// mask.
	c->raises.push_back(events);
	c->wake.notify_all();
	return wait_until(l, *c, timeout_ms, [&] { return c->raised >= until; }) ? 1 : 0;
}

uint8_t phxsim_pattern(int frame, int64_t offset)
{
	return grabsim_pattern(frame, offset);
}

void phxsim_reset(void)
{
	clear_boards();
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	s.incoming.clear();
	s.transmitted.clear();
	s.speed = 9600;
	s.info = 0;
	s.failload = 0;
	s.refused = 0;
	s.lastboardchannel = 0;
	s.calls.clear();
	// Recording is on again even if a test had switched it off.
	s.recording = true;
	s.error.clear();
}

void phxsim_push_incoming(const char *data, int len)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	if (data && len > 0)
		s.incoming.emplace_back(data, (size_t)len);
}

int phxsim_get_transmitted(char *buffer, int size)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	int n = (int)s.transmitted.size();
	// Copied without a closing zero; the caller goes by the count.
	if (buffer && size > 0) {
		int k = n < size ? n : size;
		memcpy(buffer, s.transmitted.data(), (size_t)k);
	}
	return n;
}

uint32_t phxsim_get_speed(void)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	return s.speed;
}

void phxsim_set_boardinfo(uint32_t info)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	s.info = info;
}

void phxsim_fail_configload(int fail)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	s.failload = fail;
}

void phxsim_refuse_speed(uint32_t speed)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	s.refused = speed;
}

uint32_t phxsim_get_boardchannel(void)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	return s.lastboardchannel;
}

} // extern "C"
