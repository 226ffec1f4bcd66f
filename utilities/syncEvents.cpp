// Wait on any of several events. Testing and registering happen under each
// event's lock, so a setevent is either seen by the test or delivered to the
// registered waiter; a delivery the wait does not report is handed back.
#include "syncEvents.h"

#include <string.h>

#include "qThread.h"
#include "syncEvent.h"
#include "var_syncEvents.h"

var_syncEvents::var_syncEvents(syncEvent **evs, int n)
	: events(nullptr), count(0)
{
	if (evs && n > 0) {
		events = new syncEvent *[n];
		memcpy(events, evs, sizeof(syncEvent *) * n);
		count = n;
	}
}

var_syncEvents::~var_syncEvents()
{
	delete[] events;
}

int var_syncEvents::index_of(const syncEvent *ev) const
{
	for (int i = 0; i < count; i++)
		if (events[i] == ev)
			return i;
	return -1;
}

int var_syncEvents::on_event_signaled(syncEvent *ev)
{
	int i = index_of(ev);
	return i < 0 ? SYNC_WAIT_FAILED : i;
}

syncEvent *var_syncEvents::get_timer_target(timespec &t)
{
	syncEvent *best = nullptr;
	for (int i = 0; i < count; i++) {
		timespec d;
		if (!events[i]->get_timer_until(d))
			continue;
		if (!best || d.tv_sec < t.tv_sec || (d.tv_sec == t.tv_sec && d.tv_nsec < t.tv_nsec)) {
			best = events[i];
			t = d;
		}
	}
	return best;
}

int var_syncEvents::on_event_timer(syncEvent *ev)
{
	int r = ev->is_signaled();
	if (r >= SYNC_WAIT_FAILED)
		return r;
	int i = index_of(ev);
	return i < 0 ? SYNC_WAIT_FAILED : i;
}

syncEvents::syncEvents(syncEvent **events, int count)
	: m_waiter(new var_syncEvents(events, count))
{
}

syncEvents::~syncEvents()
{
	delete m_waiter;
}

int syncEvents::wait(int ms, int waitall)
{
	var_syncEvents *w = m_waiter;
	if (w->count <= 0 || waitall)
		return SYNC_WAIT_INVALID;

	w->lock();
	int result = SYNC_WAIT_TIMEOUT;
	int registered = 0;
	for (int i = 0; i < w->count; i++) {
		int r = w->events[i]->test_and_regist(w);
		if (r == SYNC_WAIT_TIMEOUT) {
			registered = i + 1;
			continue;
		}
		result = r == SYNC_WAIT_OBJECT_0 ? i : r;
		registered = i;
		break;
	}

	if (result == SYNC_WAIT_TIMEOUT && registered == w->count && ms != 0) {
		if (qThread::enter_wait(w)) {
			result = w->wait(ms);
			qThread::leave_wait();
		} else {
			result = waitobj::WAIT_CANCELLED;
		}
	}

	for (int i = 0; i < registered; i++)
		w->events[i]->unregist(w);

	// After unregistering nothing more can arrive. A delivery still pending
	// consumed its event's signal: report it when the wait has nothing else
	// to report, otherwise hand the signal back to its event.
	syncEvent *pending = w->take_delivery();
	if (pending) {
		if (result == SYNC_WAIT_TIMEOUT)
			result = w->on_event_signaled(pending);
		else
			pending->setevent();
	}
	w->unlock();

	if (result == waitobj::WAIT_CANCELLED) {
		qThread::cancel_point();
		result = SYNC_WAIT_FAILED;
	}
	return result;
}
