// The object through which the default grabber starts and aborts capture. It
// runs no thread of its own: start calls the grabber's on_start_capture on
// the caller's thread and abort calls on_abort_capture; the grabber subclass
// does the real work on its own capture thread. Only the busy, abort and
// suspend marks live here. One stop runs on_abort_capture once: idle aborts,
// and the wait for the idle aborts only what no abort stopped since the last
// start.
#pragma once

class grabimpl;

class qThreadCapture
{
public:
	qThreadCapture();
	virtual ~qThreadCapture();

	qThreadCapture(const qThreadCapture &) = delete;
	qThreadCapture &operator=(const qThreadCapture &) = delete;

	virtual int create();

	int start(grabimpl *g);
	int wait_start(int ms);
	int abort_capture();
	int wait_abort(int ms);
	int is_busy() const;
	int suspend_capture();
	int resume_capture();

	// The answer of the grabber's on_start_capture at the last start.
	int get_start_result() const;

private:
	// The grabber's abort hook, when no abort ran since the last start.
	void run_abort();

	struct state;
	state *m_state;
};
