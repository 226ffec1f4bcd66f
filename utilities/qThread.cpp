// Worker threads. A thread is never cancelled asynchronously: destroy sets
// the terminate event, marks the thread as stopping and wakes it if it is
// blocked in one of this library's waits; the thread then ends at that wait,
// after the wait has released its locks and left its events' waiter lists.
#include "qThread.h"

#include <atomic>
#include <errno.h>
#include <time.h>

#include <mutex>

#include "cboundary.h"
#include "syncEvent.h"
#include "syncEvents.h"
#include "syncMutex.h"
#include "waitobj.h"

struct qThread::state
{
	pthread_t thread;
	syncEvent **events;
	int count;
	std::atomic<int> destroyed;
	std::atomic<int> running;
	std::atomic<int> joinable;
	std::atomic<int> stopping;
	int started;
	pthread_mutex_t lock;  // guards blocking against destroy
	waitobj *blocking;
	// Broadcast under lock when the body has ended (destroyed set); on the
	// monotonic clock, so that a step of the time of day moves no wait.
	pthread_cond_t ended;
};

namespace {

pthread_mutex_t start_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t start_cond = PTHREAD_COND_INITIALIZER;

thread_local qThread::state *current = nullptr;

/*
 * The first pthread_exit of a process has glibc load its unwinder
 * (dlopen of libgcc_s), which takes the dynamic loader's lock. A library's
 * static destructors run under that lock when the library is unloaded
 * (dlclose): a module unloaded without its uninitialise ends its devices'
 * threads there and joins them, and a thread ending in its first
 * pthread_exit would wait for the lock its joiner holds. One thread ended
 * that way before the first worker starts has the unwinder loaded while no
 * such lock is held; later ends need no loader lock.
 */
std::once_flag unwinder_loaded;

void *end_through_pthread_exit(void *)
{
	pthread_exit(nullptr);
}

void load_unwinder()
{
	pthread_t t;
	if (pthread_create(&t, nullptr, &end_through_pthread_exit, nullptr) == 0)
		pthread_join(t, nullptr);
}

} // namespace

qThread::qThread(int n)
	: m_state(new state)
{
	if (n < 0)
		n = 0;
	m_state->thread = pthread_t();
	m_state->count = n + 1;
	m_state->events = new syncEvent *[m_state->count];
	for (int i = 0; i < m_state->count; i++) {
		m_state->events[i] = new syncEvent;
		m_state->events[i]->create();
	}
	m_state->destroyed = 1;
	m_state->running = 0;
	m_state->joinable = 0;
	m_state->stopping = 0;
	m_state->started = 0;
	pthread_mutex_init(&m_state->lock, nullptr);
	m_state->blocking = nullptr;
	pthread_condattr_t attr;
	pthread_condattr_init(&attr);
	pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
	pthread_cond_init(&m_state->ended, &attr);
	pthread_condattr_destroy(&attr);
}

qThread::~qThread()
{
	if (m_state->joinable.exchange(0))
		pthread_join(m_state->thread, nullptr);
	for (int i = 0; i < m_state->count; i++)
		delete m_state->events[i];
	delete[] m_state->events;
	pthread_cond_destroy(&m_state->ended);
	pthread_mutex_destroy(&m_state->lock);
	delete m_state;
}

int qThread::create()
{
	std::call_once(unwinder_loaded, load_unwinder);
	if (m_state->joinable) {
		if (m_state->running && !m_state->destroyed)
			return 0;  // the thread of this object still runs
		// Its body has returned: collect it before starting anew.
		m_state->joinable = 0;
		pthread_join(m_state->thread, nullptr);
	}

	pthread_mutex_lock(&start_mutex);
	m_state->started = 0;
	m_state->stopping = 0;
	// Set before the thread starts: a short body may end before create
	// returns, and its end must leave the flag at 1.
	m_state->destroyed = 0;
	m_state->running = 1;
	m_state->joinable = 1;
	if (pthread_create(&m_state->thread, nullptr, &qThread::proc_main, this) != 0) {
		m_state->destroyed = 1;
		m_state->running = 0;
		m_state->joinable = 0;
		m_state->thread = pthread_t();
		pthread_mutex_unlock(&start_mutex);
		return 0;
	}
	while (!m_state->started)
		pthread_cond_wait(&start_cond, &start_mutex);
	pthread_mutex_unlock(&start_mutex);
	return 1;
}

void *qThread::proc_main(void *arg)
{
	qThread *self = static_cast<qThread *>(arg);
	state *st = self->m_state;
	// Never cancelled asynchronously: the thread ends only at cancel_point.
	pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
	current = st;

	pthread_mutex_lock(&start_mutex);
	st->started = 1;
	pthread_cond_broadcast(&start_cond);
	pthread_mutex_unlock(&start_mutex);

	// An exception ends the body here, never the process.
	cboundary_run("worker thread", [self] {
		self->on_create();
		self->on_main();
		self->on_destroy();
	});
	pthread_mutex_lock(&st->lock);
	st->destroyed = 1;
	pthread_cond_broadcast(&st->ended);
	pthread_mutex_unlock(&st->lock);
	current = nullptr;
	return nullptr;
}

namespace {

// Terminate event, stopping mark, and the wait the body is blocked in woken.
void ask_stop(qThread *self, qThread::state *st)
{
	self->signal(-1);
	pthread_mutex_lock(&st->lock);
	st->stopping = 1;
	if (st->blocking)
		st->blocking->send_event(nullptr, waitobj::DELIVERY_CANCEL);
	pthread_mutex_unlock(&st->lock);
}

} // namespace

int qThread::ask_end()
{
	// Running stays set: the destroy that follows still joins, and create
	// refuses to start a second body on this object until then.
	if (!m_state->running.load())
		return 0;
	ask_stop(this, m_state);
	return 1;
}

int qThread::is_calling_thread() const
{
	return current == m_state ? 1 : 0;
}

int qThread::destroy(int)
{
	state *st = m_state;
	if (st->running.exchange(0)) {
		ask_stop(this, st);
		if (st->joinable.exchange(0)) {
			if (pthread_equal(st->thread, pthread_self()))
				pthread_detach(st->thread);  // a thread cannot join itself
			else
				pthread_join(st->thread, nullptr);
		}
		st->thread = pthread_t();
	}
	st->destroyed = 1;
	return 1;
}

void qThread::signal(int i)
{
	int k = i + 1;
	if (k < 0 || k >= m_state->count)
		return;
	m_state->events[k]->setevent();
}

int qThread::set_thread_priority(int)
{
	return 1;
}

int qThread::wait_destroyed(int ms)
{
	if (!m_state->joinable)
		return m_state->destroyed ? 1 : 0;
	// The end of the body is waited for on the monotonic clock; the join
	// that follows it only collects the thread.
	timespec t = waitobj::deadline_after(ms);
	state *st = m_state;
	pthread_mutex_lock(&st->lock);
	int r = 0;
	while (!st->destroyed && r == 0)
		r = pthread_cond_timedwait(&st->ended, &st->lock, &t);
	const bool ended = st->destroyed != 0;
	pthread_mutex_unlock(&st->lock);
	if (!ended)
		return 0;
	if (st->joinable.exchange(0))
		pthread_join(st->thread, nullptr);
	return 1;
}

int qThread::is_destroyed()
{
	// A thread that is being stopped reads as destroyed, so that bodies
	// polling this flag between their own waits end promptly.
	return (m_state->destroyed || m_state->stopping) ? 1 : 0;
}

int qThread::on_main()
{
	if (m_state->count == 1) {
		main();
		return 0;
	}
	for (;;) {
		syncEvents set(m_state->events, m_state->count);
		int r = set.wait(0, 0);
		if (r == SYNC_WAIT_TIMEOUT) {
			if (!on_idle())
				break;
			r = set.wait(-1, 0);
		}
		if (r >= SYNC_WAIT_FAILED || r >= m_state->count || r <= 0)
			break;
		if (!on_signal(r - 1))
			break;
	}
	return 0;
}

void qThread::on_create()
{
}

void qThread::on_destroy()
{
}

int qThread::main()
{
	return 0;
}

int qThread::on_signal(int)
{
	return 1;
}

int qThread::on_idle()
{
	return 1;
}

void qThread::setThreadName(const char *)
{
}

void qThread::cancel_point()
{
	state *st = current;
	// Never ended while it holds a lock: the wait fails instead, and the body
	// ends at a later wait once it has let go, or when it tests is_destroyed.
	if (st && st->stopping && syncMutex::locks_held() == 0) {
		current = nullptr;
		pthread_exit(nullptr);
	}
}

int qThread::enter_wait(waitobj *w)
{
	state *st = current;
	if (!st)
		return 1;
	pthread_mutex_lock(&st->lock);
	const int ok = st->stopping ? 0 : 1;
	if (ok)
		st->blocking = w;
	pthread_mutex_unlock(&st->lock);
	return ok;
}

void qThread::leave_wait()
{
	state *st = current;
	if (!st)
		return;
	pthread_mutex_lock(&st->lock);
	st->blocking = nullptr;
	pthread_mutex_unlock(&st->lock);
}

int qThread::in_qthread()
{
	return current ? 1 : 0;
}
