/*
 * The marks of a polling thread's run end (see qThreadPoll.h).
 */
#include "qThreadPoll.h"

qThreadPoll::qThreadPoll() : qThread(0), m_phase(PHASE_POLLING)
{
}

int qThreadPoll::create()
{
	/* Cleared before the body starts (it may end its run before create
	 * returns); a body still running keeps its marks, and create starts
	 * nothing then. */
	if (wait_destroyed(0))
		m_phase.store(PHASE_POLLING);
	return qThread::create();
}
