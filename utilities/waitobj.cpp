// A waiter's delivery block: one pending delivery at a time, a condition to
// sleep on, and a cancel mark for a thread that is being stopped.
#include "waitobj.h"

#include <errno.h>
#include <pthread.h>
#include <stdint.h>
#include <time.h>

#include "syncEvent.h"

struct waitobj::delivery
{
	pthread_mutex_t mutex;
	pthread_cond_t cond;
	syncEvent *event;
	int kind;
	int cancel;
};

waitobj::waitobj()
	: m_block(new delivery)
{
	create();
	pthread_mutex_init(&m_block->mutex, nullptr);
	// Deadlines are on the monotonic clock: a step of the time of day
	// moves no wait.
	pthread_condattr_t attr;
	pthread_condattr_init(&attr);
	pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
	pthread_cond_init(&m_block->cond, &attr);
	pthread_condattr_destroy(&attr);
	m_block->event = nullptr;
	m_block->kind = DELIVERY_NONE;
	m_block->cancel = 0;
}

waitobj::~waitobj()
{
	pthread_cond_destroy(&m_block->cond);
	pthread_mutex_destroy(&m_block->mutex);
	delete m_block;
}

int waitobj::send_event(syncEvent *ev, int kind)
{
	int taken = 0;
	pthread_mutex_lock(&m_block->mutex);
	if (kind == DELIVERY_CANCEL) {
		m_block->cancel = 1;
		taken = 1;
	} else if (kind == DELIVERY_EVENT) {
		// A pending event delivery is never overwritten: its signal was
		// consumed and must reach this waiter's caller.
		if (m_block->kind != DELIVERY_EVENT) {
			m_block->event = ev;
			m_block->kind = DELIVERY_EVENT;
			taken = 1;
		}
	} else if (kind == DELIVERY_TIMER) {
		if (m_block->kind == DELIVERY_NONE)
			m_block->kind = DELIVERY_TIMER;
		taken = 1;
	}
	if (taken)
		pthread_cond_signal(&m_block->cond);
	pthread_mutex_unlock(&m_block->mutex);
	return taken;
}

syncEvent *waitobj::take_delivery()
{
	pthread_mutex_lock(&m_block->mutex);
	syncEvent *ev = m_block->kind == DELIVERY_EVENT ? m_block->event : nullptr;
	m_block->event = nullptr;
	m_block->kind = DELIVERY_NONE;
	m_block->cancel = 0;
	pthread_mutex_unlock(&m_block->mutex);
	return ev;
}

int waitobj::on_event_signaled(syncEvent *)
{
	return 0;
}

syncEvent *waitobj::get_timer_target(timespec &)
{
	return nullptr;
}

int waitobj::on_event_timer(syncEvent *)
{
	return 0;
}

timespec waitobj::deadline_after(int ms)
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	int64_t sec = static_cast<int64_t>(now.tv_sec) + ms / 1000;
	int64_t nsec = static_cast<int64_t>(ms % 1000) * 1000000 + now.tv_nsec;
	if (nsec > 999999999) {
		nsec -= 1000000000;
		sec += 1;
	} else if (nsec < 0) {
		nsec += 1000000000;
		sec -= 1;
	}
	timespec t;
	t.tv_sec = static_cast<time_t>(sec);
	t.tv_nsec = static_cast<long>(nsec);
	return t;
}

static bool before(const timespec &a, const timespec &b)
{
	return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

int waitobj::wait(int ms)
{
	const bool bounded = ms != -1;
	const timespec caller = bounded ? deadline_after(ms) : timespec{};
	for (;;) {
		timespec timer = {};
		syncEvent *tev = get_timer_target(timer);

		if (pthread_mutex_lock(&m_block->mutex) != 0)
			return SYNC_WAIT_FAILED;

		bool rearmed = false;
		for (;;) {
			if (m_block->cancel) {
				pthread_mutex_unlock(&m_block->mutex);
				return WAIT_CANCELLED;
			}
			if (m_block->kind == DELIVERY_EVENT) {
				syncEvent *ev = m_block->event;
				m_block->event = nullptr;
				m_block->kind = DELIVERY_NONE;
				pthread_mutex_unlock(&m_block->mutex);
				return on_event_signaled(ev);
			}
			if (m_block->kind == DELIVERY_TIMER) {
				m_block->kind = DELIVERY_NONE;
				rearmed = true;
				break;
			}

			const bool timernearer = tev && (!bounded || before(timer, caller));
			int r;
			if (!bounded && !tev)
				r = pthread_cond_wait(&m_block->cond, &m_block->mutex);
			else
				r = pthread_cond_timedwait(&m_block->cond, &m_block->mutex, timernearer ? &timer : &caller);
			if (r == ETIMEDOUT) {
				// A delivery that raced with the deadline still counts.
				if (m_block->kind != DELIVERY_NONE || m_block->cancel)
					continue;
				pthread_mutex_unlock(&m_block->mutex);
				if (!timernearer)
					return SYNC_WAIT_TIMEOUT;
				// The timer's event may have been taken by another wait:
				// then sleep on towards the caller's own deadline.
				const int res = on_event_timer(tev);
				if (res != SYNC_WAIT_TIMEOUT)
					return res;
				goto next_pass;
			}
			if (r != 0) {
				pthread_mutex_unlock(&m_block->mutex);
				return SYNC_WAIT_FAILED;
			}
		}
		pthread_mutex_unlock(&m_block->mutex);
		if (!rearmed)
			return SYNC_WAIT_FAILED;
	next_pass:;
	}
}
