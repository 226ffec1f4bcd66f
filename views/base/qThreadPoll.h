/*
 * Base of the threads that poll a camera-side run (a calibration or a
 * correction the camera makes by itself) until it ends: the body ends the
 * run itself when the camera says it is done, then may sleep one more poll
 * period and returns. The body marks the moment it begins its run's end and
 * the moment it has ended it, so that the view's set of polling threads
 * (pollthreads) knows when telling the thread to end can only cut that last
 * sleep short, never the steps of the run's end, and so that the view can
 * hold the next run back while such an end is in progress.
 */
#pragma once

#include <atomic>

#include "qThread.h"

class qThreadPoll : public qThread
{
public:
	qThreadPoll();

	/* Clears the marks of the body before: each body marks its own run. */
	int create() override;
	/* Called by the body as it begins its run's end, before it takes the
	 * view's flag of the running run (whoever takes that flag ends the
	 * run), so that no moment is left where the flag is taken and the end
	 * not yet marked. */
	void ending_run() { m_phase.store(PHASE_ENDING); }
	/* Called by the body once it has ended its run (finished or failed it,
	 * the capture end reported, or found the run ended by a stop), before
	 * its last poll period. */
	void ended_run() { m_phase.store(PHASE_ENDED); }
	/* 1 from ending_run until ended_run: the run's end is in progress. */
	int is_ending_run() const { return m_phase.load() == PHASE_ENDING; }
	/* 1 from ended_run until the next create. */
	int has_ended_run() const { return m_phase.load() == PHASE_ENDED; }

private:
	enum { PHASE_POLLING, PHASE_ENDING, PHASE_ENDED };
	std::atomic<int> m_phase;
};
