// Timer event: arming computes a wall-clock deadline and tells a registered
// waiter to re-compute its own.
#include "syncTimer.h"

#include <sys/time.h>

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
	struct timeval now;
	::gettimeofday(&now, nullptr);
	int64_t sec = static_cast<int64_t>(now.tv_sec) + ms / 1000;
	int64_t nsec = (static_cast<int64_t>(ms % 1000) * 1000 + now.tv_usec) * 1000;
	if (nsec > 999999999) {
		nsec -= 1000000000;
		sec += 1;
	} else if (nsec < 0) {
		nsec += 1000000000;
		sec -= 1;
	}
	m_state->deadline_sec = sec;
	m_state->deadline_nsec = nsec;
	m_state->armed = 1;
	for (int i = 0; i < m_state->waiters.count(); i++)
		if (m_state->waiters.at(i)->send_event(nullptr, waitobj::DELIVERY_TIMER))
			break;
	m_state->unlock();
	return 1;
}
