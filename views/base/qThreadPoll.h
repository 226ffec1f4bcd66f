/*
 * Base of the threads that poll a camera-side run (a calibration or a
 * correction the camera makes by itself) until it ends: the body ends the
 * run itself when the camera says it is done, then sleeps one more poll
 * period and returns. The body marks the moment it has ended its run, so
 * that the view's set of polling threads (pollthreads) knows when telling
 * the thread to end can only cut that last sleep short, and never the
 * steps of the run's end.
 */
#pragma once

#include <atomic>

#include "qThread.h"

class qThreadPoll : public qThread
{
public:
	qThreadPoll();

	/* Clears the mark of the body before: each body marks its own run. */
	int create() override;
	/* Called by the body once it has ended its run (finished or failed
	 * it), before its last poll period. */
	void ended_run() { m_endedrun.store(1); }
	/* 1 from that moment until the next create. */
	int has_ended_run() const { return m_endedrun.load(); }

private:
	std::atomic<int> m_endedrun;
};
