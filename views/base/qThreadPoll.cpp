/*
 * The mark of a polling thread's run end (see qThreadPoll.h).
 */
#include "qThreadPoll.h"

qThreadPoll::qThreadPoll() : qThread(0), m_endedrun(0)
{
}

int qThreadPoll::create()
{
	/* Cleared before the body starts (it may end its run before create
	 * returns); a body still running keeps its mark, and create starts
	 * nothing then. */
	if (wait_destroyed(0))
		m_endedrun.store(0);
	return qThread::create();
}
