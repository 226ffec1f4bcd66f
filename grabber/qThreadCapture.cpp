#include "qThreadCapture.h"

#include <atomic>

#include "grabimpl.h"

// The marks are set by start and stop on the application's thread and read
// by status reads of other threads and by the grabber's capture thread.
struct qThreadCapture::state {
	std::atomic<int> busy{ 0 };
	std::atomic<int> abort{ 0 };
	std::atomic<int> suspended{ 0 };
	// Set by each start and taken by the first abort after it: one stop
	// runs the grabber's abort hook once, whether idle, the wait for the
	// idle or both (as often as a view calls them) reach the shim.
	std::atomic<int> unaborted{ 0 };
	grabimpl *grabber = nullptr;
	int startresult = 1;
};

qThreadCapture::qThreadCapture()
	: m_state(new state)
{
}

qThreadCapture::~qThreadCapture()
{
	delete m_state;
}

int qThreadCapture::create()
{
	return 0;
}

int qThreadCapture::start(grabimpl *g)
{
	m_state->grabber = g;
	m_state->abort = 0;
	m_state->unaborted = 1;
	m_state->busy = 1;
	m_state->startresult = g ? g->on_start_capture() : 1;
	// A failed start leaves nothing running: report it instead of success.
	if (m_state->startresult < 0) {
		m_state->busy = 0;
		return m_state->startresult;
	}
	return 1;
}

int qThreadCapture::wait_start(int /*ms*/)
{
	return 1;
}

void qThreadCapture::run_abort()
{
	if (m_state->unaborted.exchange(0) && m_state->grabber)
		m_state->grabber->on_abort_capture();
}

int qThreadCapture::abort_capture()
{
	m_state->abort = 1;
	if (m_state->busy.exchange(0))
		run_abort();
	return 1;
}

// The wait aborts what no abort stopped yet: a capture that ended by itself,
// or one whose start failed (its grabber may have begun before it failed).
// After idle there is nothing more to stop.
int qThreadCapture::wait_abort(int /*ms*/)
{
	m_state->busy = 0;
	run_abort();
	return 1;
}

int qThreadCapture::is_busy() const
{
	return m_state->busy;
}

int qThreadCapture::suspend_capture()
{
	m_state->suspended = 1;
	return 1;
}

int qThreadCapture::resume_capture()
{
	m_state->suspended = 0;
	return 1;
}

int qThreadCapture::get_start_result() const
{
	return m_state->startresult;
}
