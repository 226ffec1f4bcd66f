// Events: setting an auto-reset event hands it to the first registered waiter
// that can take it, a manual-reset one to every registered waiter; waits go
// through a one-event wait set.
#include "syncEvent.h"

#include <time.h>

#include "syncEvents.h"
#include "var_syncEvent.h"
#include "waitobj.h"

var_syncEvent::var_syncEvent()
	: valid(0), manualreset(0), timercapable(0), signalled(0), armed(0),
	  deadline_sec(0), deadline_nsec(0)
{
	create();
}

syncEvent::syncEvent()
	: m_state(new var_syncEvent)
{
}

syncEvent::~syncEvent()
{
	delete m_state;
}

int syncEvent::is_valid()
{
	m_state->lock();
	int v = m_state->valid;
	m_state->unlock();
	return v;
}

void syncEvent::destroy()
{
	m_state->lock();
	m_state->valid = 0;
	m_state->unlock();
}

int syncEvent::create()
{
	m_state->lock();
	m_state->valid = 1;
	m_state->unlock();
	return 1;
}

int syncEvent::use_manualreset(int manual)
{
	m_state->lock();
	int ok = m_state->valid ? 0 : 1;
	if (ok)
		m_state->manualreset = manual ? 1 : 0;
	m_state->unlock();
	return ok;
}

int syncEvent::setevent()
{
	m_state->lock();
	if (!m_state->valid) {
		m_state->unlock();
		return 0;
	}
	m_state->signalled = 1;
	m_state->armed = 0;
	// Auto-reset: the first waiter that has no delivery pending takes the
	// event; a waiter already woken by another event of its set leaves it for
	// the next one, so a consumed signal is always reported by exactly one
	// wait. Manual reset: the event stays set, so every waiter registered now
	// is woken, as a wait that started a moment later would find it set.
	for (int i = 0; i < m_state->waiters.count(); i++) {
		if (!m_state->waiters.at(i)->send_event(this, waitobj::DELIVERY_EVENT))
			continue;
		if (!m_state->manualreset) {
			m_state->signalled = 0;
			break;
		}
	}
	m_state->unlock();
	return 1;
}

int syncEvent::resetevent()
{
	m_state->lock();
	m_state->signalled = 0;
	m_state->armed = 0;
	m_state->unlock();
	return 1;
}

int syncEvent::settimer(int)
{
	return 0;
}

int syncEvent::wait(int ms)
{
	syncEvent *self = this;
	syncEvents set(&self, 1);
	return set.wait(ms, 0);
}

int syncEvent::get_timer_until(timespec &t)
{
	m_state->lock();
	int armed = m_state->armed;
	if (armed) {
		t.tv_sec = static_cast<time_t>(m_state->deadline_sec);
		t.tv_nsec = static_cast<long>(m_state->deadline_nsec);
	}
	m_state->unlock();
	return armed;
}

static int test_locked(var_syncEvent *s)
{
	if (!s->valid)
		return SYNC_WAIT_INVALID;
	if (s->armed) {
		// The deadline is on the monotonic clock (waitobj::deadline_after).
		timespec now;
		clock_gettime(CLOCK_MONOTONIC, &now);
		if (s->deadline_sec < now.tv_sec || (s->deadline_sec == now.tv_sec && s->deadline_nsec <= now.tv_nsec)) {
			s->armed = 0;
			s->signalled = 1;
		}
	}
	if (!s->signalled)
		return SYNC_WAIT_TIMEOUT;
	if (!s->manualreset)
		s->signalled = 0;
	return SYNC_WAIT_OBJECT_0;
}

int syncEvent::is_signaled()
{
	m_state->lock();
	int r = test_locked(m_state);
	m_state->unlock();
	return r;
}

int syncEvent::test_and_regist(waitobj *w)
{
	m_state->lock();
	int r = test_locked(m_state);
	if (r == SYNC_WAIT_TIMEOUT && !m_state->waiters.regist(w))
		r = SYNC_WAIT_FAILED;
	m_state->unlock();
	return r;
}

void syncEvent::unregist(waitobj *w)
{
	m_state->lock();
	m_state->waiters.unregist(w);
	m_state->unlock();
}

int syncEvent::count_waiters()
{
	m_state->lock();
	const int n = m_state->waiters.count();
	m_state->unlock();
	return n;
}
