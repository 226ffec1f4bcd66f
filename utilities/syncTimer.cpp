// Timer event: arming computes a monotonic deadline and tells a registered
// waiter to re-compute its own.
#include "syncTimer.h"

#include "var_syncEvent.h"
#include "waitobj.h"

syncTimer::syncTimer()
{
	m_state->lock();
	m_state->timercapable = 1;
	m_state->unlock();
}

int syncTimer::settimer(int ms)
{
	m_state->lock();
	if (!m_state->timercapable) {
		m_state->unlock();
		return 0;
	}
	const timespec t = waitobj::deadline_after(ms);
	m_state->deadline_sec = t.tv_sec;
	m_state->deadline_nsec = t.tv_nsec;
	m_state->armed = 1;
	for (int i = 0; i < m_state->waiters.count(); i++)
		if (m_state->waiters.at(i)->send_event(nullptr, waitobj::DELIVERY_TIMER))
			break;
	m_state->unlock();
	return 1;
}
