/* Wait manager: events, timers, waiting calls and their delivery. */
#include "waitmgr.h"

#include <errno.h>
#include <sched.h>
#include <stdlib.h>
#include <time.h>

#include "qMisc.h"

// Lets threads sleep until one of several events or timers is signalled, time runs out or the wait
// is aborted. Signalling puts the object in its device's signalled list and visits the registered
// calls; a match is stored in the call, which is unregistered and woken, and its wait loop then
// turns the object into an index. One global mutex guards the lists and deliveries, and the
// underscore methods expect it to be held. A block's mutex may be taken while the global one is
// held, never the other way round.
uint64_t zelowait_tick()
{
	return qMisc::tickcount64();
}

/* Milliseconds from now until due; negative when passed, however long ago. */
static int64_t ticks_until(uint64_t due)
{
	// The unsigned difference is read as signed, so a tick 5 ms in the past gives -5 and not a
	// huge positive number.
	return (int64_t)(due - zelowait_tick());
}

std::mutex &zelowait_globalmutex()
{
	/*
	 * Built before the module object is complete (ZELOWAIT::setup_process_state),
	 * so it ends after the module has taken its devices down.
	 */
	static std::mutex g_mutexzelowait;
	return g_mutexzelowait;
}

int mpcreatemutex(pthread_mutex_t **mutex)
{
	// A non-null pointer counts as an existing mutex, so callers must null it before the first
	// call.
	if (*mutex == nullptr) {
		*mutex = (pthread_mutex_t *)malloc(sizeof(pthread_mutex_t));
		if (*mutex == nullptr)
			return 0;
		pthread_mutex_init(*mutex, nullptr);
	}
	return 1;
}

int mpcreateevent(pthread_cond_t **cond, pthread_condattr_t **attr)
{
	if (*cond != nullptr)
		return 1;
	*attr = (pthread_condattr_t *)malloc(sizeof(pthread_condattr_t));
	*cond = (pthread_cond_t *)malloc(sizeof(pthread_cond_t));
	// Either allocation may have succeeded alone; free accepts null, so both are released the same
	// way.
	if (*attr == nullptr || *cond == nullptr) {
		::free(*attr);
		::free(*cond);
		*attr = nullptr;
		*cond = nullptr;
		return 0;
	}
	pthread_condattr_init(*attr);
	// Must match the clock mpwaitforevent reads, or its deadlines would be meaningless to the
	// condition.
	pthread_condattr_setclock(*attr, CLOCK_MONOTONIC);
	if (pthread_cond_init(*cond, *attr) != 0) {
		pthread_condattr_destroy(*attr);
		::free(*attr);
		::free(*cond);
		*attr = nullptr;
		*cond = nullptr;
		return 0;
	}
	return 1;
}

int mpdeletemutex(pthread_mutex_t **mutex)
{
	if (*mutex != nullptr) {
		pthread_mutex_destroy(*mutex);
		::free(*mutex);
		*mutex = nullptr;
	}
	return 1;
}

int mpdeleteevent(pthread_cond_t **cond, pthread_condattr_t **attr)
{
	if (*cond != nullptr) {
		pthread_cond_destroy(*cond);
		::free(*cond);
		*cond = nullptr;
	}
	if (attr != nullptr && *attr != nullptr) {
		pthread_condattr_destroy(*attr);
		::free(*attr);
		*attr = nullptr;
	}
	return 1;
}

int mpsetevent(pthread_cond_t *cond, pthread_mutex_t *mutex)
{
	// Holding the mutex keeps the signal from falling between a waiter's check under that mutex
	// and its sleep.
	pthread_mutex_lock(mutex);
	pthread_cond_signal(cond);
	pthread_mutex_unlock(mutex);
	return 1;
}

// With lockfirst 0 the caller must already hold the mutex; either way it is released on return.
// Gives 0 when woken, which may be spurious, -1 on timeout and -3 on another error.
int mpwaitforevent(pthread_cond_t *cond, pthread_mutex_t *mutex, int ms, int lockfirst)
{
	if (lockfirst)
		pthread_mutex_lock(mutex);
	/* The condition runs on the monotonic clock (see mpcreateevent). */
	struct timespec deadline;
	clock_gettime(CLOCK_MONOTONIC, &deadline);
	if (ms < 0)
		ms = 0;
	deadline.tv_sec += ms / 1000;
	deadline.tv_nsec += (long)(ms % 1000) * 1000000L;
	// The nanoseconds must stay below one second or the wait is refused. For 2500 ms at .7 s, 2 s
	// and 500000000 ns are added, giving 1200000000 ns, which becomes one more second and
	// 200000000 ns.
	if (deadline.tv_nsec >= 1000000000L) {
		deadline.tv_sec += 1;
		deadline.tv_nsec -= 1000000000L;
	}
	int r = pthread_cond_timedwait(cond, mutex, &deadline);
	pthread_mutex_unlock(mutex);
	if (r == 0)
		return 0;
	return r == ETIMEDOUT ? -1 : -3;
}

int zelowait_abortblock_create(zelowait_abortblock &block)
{
	// The create functions take non-null pointers as already built, so the fields are cleared
	// first.
	block.cond = nullptr;
	block.condattr = nullptr;
	block.mutex = nullptr;
	block.abortmark = 0;
	if (!mpcreatemutex(&block.mutex))
		return 0;
	if (!mpcreateevent(&block.cond, &block.condattr)) {
		mpdeletemutex(&block.mutex);
		return 0;
	}
	return 1;
}

void zelowait_abortblock_delete(zelowait_abortblock &block)
{
	mpdeleteevent(&block.cond, &block.condattr);
	mpdeletemutex(&block.mutex);
}

/* --- objects --- */

zelowait_syncobj::zelowait_syncobj(var_zelowait *owner, int manual, EVENTFLAG flag)
	: m_owner(owner), m_manual(manual), m_signaled(0), m_duetick(0), m_armed(0),
	  m_eventflag(flag), m_next(nullptr), m_inlist(false), m_slot(-1)
{
}

zelowait_syncobj::~zelowait_syncobj() = default;

void zelowait_syncobj::_signal()
{
	m_signaled = 1;
	// A listed object was offered to the waiting calls when it was appended, and later calls scan
	// the list as they register, so no new visit is needed.
	if (m_inlist)
		return;
	m_owner->append_signaled(this);
	m_owner->visit_calls();
}

void zelowait_syncobj::signal()
{
	std::lock_guard<std::mutex> lock(zelowait_globalmutex());
	_signal();
}

void zelowait_syncobj::reset_signal()
{
	std::lock_guard<std::mutex> lock(zelowait_globalmutex());
	_reset_signal();
}

void zelowait_syncobj::_reset_signal()
{
	m_signaled = 0;
	if (m_inlist)
		m_owner->remove_signaled(this);
}

int zelowait_syncobj::_update_signal()
{
	return 0;
}

int zelowait_syncobj::get_signal()
{
	return m_signaled;
}

int zelowait_syncobj::get_eventflag()
{
	return m_eventflag;
}

void zelowait_syncobj::close()
{
	std::lock_guard<std::mutex> lock(zelowait_globalmutex());
	if (m_signaled || m_inlist)
		_reset_signal();
}

int zelowait_syncobj::get_signaledtime(uint64_t &due)
{
	if (!m_armed)
		return 0;
	due = m_duetick;
	return 1;
}

zelowait_event::zelowait_event(var_zelowait *owner, int manual, int signal_now, const char *, EVENTFLAG flag)
	: zelowait_syncobj(owner, manual, flag)
{
	// signal() takes the global mutex, so an event that starts signalled must not be built while
	// that mutex is held.
	if (signal_now)
		signal();
}

zelowait_timer::zelowait_timer(var_zelowait *owner, int manual, const char *, EVENTFLAG flag)
	: zelowait_syncobj(owner, manual, flag), m_curflag(flag)
{
}

void zelowait_timer::_signal()
{
	// PENDING tells the announcement of a new deadline, which leaves the timer armed, from the
	// real expiry, which disarms it.
	m_armed = (m_curflag & PENDING) ? 1 : 0;
	zelowait_syncobj::_signal();
}

void zelowait_timer::_reset_signal()
{
	m_armed = 0;
	m_curflag = m_eventflag;
	zelowait_syncobj::_reset_signal();
}

int zelowait_timer::_update_signal()
{
	if (m_armed && ticks_until(m_duetick) <= 0) {
		// PENDING must go before _signal, which would otherwise keep the timer armed and make
		// take_delivery ask for a reschedule.
		m_curflag = m_eventflag;
		_signal();
		return 1;
	}
	return 0;
}

int zelowait_timer::get_signal()
{
	// A timer may fall due while it is still listed as pending; clearing PENDING here turns that
	// delivery into a real expiry.
	if (m_armed && ticks_until(m_duetick) <= 0) {
		m_signaled = 1;
		m_armed = 0;
		m_curflag = m_eventflag;
	}
	return m_signaled;
}

int zelowait_timer::get_eventflag()
{
	return m_curflag;
}

void zelowait_timer::settimer(double seconds, int, int)
{
	std::lock_guard<std::mutex> lock(zelowait_globalmutex());
	double ms = seconds * 1000.0;
	// Whole milliseconds, rounded up; a time past what the clock can hold
	// is never due, and one below 0 is due at once.
	const double longest = 4.0e18;
	// The negated test also sends NaN to 0, and the cap keeps the cast in range. For 0.0025 s, 2.5
	// ms is cut to 2 and then raised to 3.
	uint64_t whole = !(ms > 0) ? 0 : ms < longest ? (uint64_t)ms : (uint64_t)longest;
	if ((double)whole < ms && ms < longest)
		whole++;
	m_duetick = zelowait_tick() + whole;
	m_curflag = m_eventflag | PENDING;
	/* A call already in the signalled list must still learn the new deadline. */
	if (m_inlist)
		m_owner->remove_signaled(this);
	// Arming is itself a signal: a waiting call receives the pending timer, gets RESCHEDULE and
	// works out its sleep again from the new deadline.
	_signal();
}

void zelowait_timer::canceltimer()
{
	std::lock_guard<std::mutex> lock(zelowait_globalmutex());
	m_armed = 0;
	// settimer sets m_signaled and delivery does not clear it, so this holds for a timer set since
	// its last reset, even if it has left the list.
	if (m_signaled)
		m_owner->hand_cancelled_timer(this);
}

/* --- waiting calls --- */

zelowait_multilock::zelowait_multilock(var_zelowait *owner, zelowait_syncobj **objects, int count,
				       zelowait_abortblock *block)
	: m_next(nullptr), m_block(block), m_objects(objects), m_count(count), m_delivered(nullptr),
	  m_owner(owner), m_reschedule(0), m_registered(false), m_woken(false), m_closed(false)
{
	m_ownblock.cond = nullptr;
	m_ownblock.condattr = nullptr;
	m_ownblock.mutex = nullptr;
	m_ownblock.abortmark = 0;
	if (m_block == nullptr) {
		zelowait_abortblock_create(m_ownblock);
		m_block = &m_ownblock;
	}
}

zelowait_multilock::~zelowait_multilock()
{
	{
		// Deliveries run under this mutex, so once the call is unregistered none can reach its
		// block, which may be deleted below.
		std::lock_guard<std::mutex> lock(zelowait_globalmutex());
		if (m_registered)
			m_owner->unregister_call(this);
	}
	if (m_block == &m_ownblock)
		zelowait_abortblock_delete(m_ownblock);
}

bool zelowait_multilock::waits_for(const zelowait_syncobj *obj) const
{
	return index_of(obj) >= 0;
}

int zelowait_multilock::index_of(const zelowait_syncobj *obj) const
{
	// If an object is listed twice, the lower index is reported.
	for (int i = 0; i < m_count; i++)
		if (m_objects[i] == obj)
			return i;
	return -1;
}

void zelowait_multilock::wake()
{
	pthread_mutex_lock(m_block->mutex);
	// wait tests this flag under the same mutex before sleeping, so a wake that comes before the
	// sleep is not lost.
	m_woken = true;
	pthread_cond_broadcast(m_block->cond);
	pthread_mutex_unlock(m_block->mutex);
}

/* Under the global mutex. */
int zelowait_multilock::take_delivery()
{
	zelowait_syncobj *obj = m_delivered;
	m_delivered = nullptr;
	// A pending timer only announces a deadline, and m_reschedule marks a cancelled one; neither
	// is a result for the caller.
	bool pending = (obj->get_eventflag() & zelowait_timer::PENDING) != 0;
	if (pending || m_reschedule) {
		m_reschedule = 0;
		return RESCHEDULE;
	}
	int index = index_of(obj);
	return index >= 0 ? index : -2;
}

// Returns the index of the delivered object, -1 on timeout, -2 when closed or aborted and -3 when
// the sleep fails. Time counts from entry, so reschedules do not extend it.
int zelowait_multilock::wait(int, int ms)
{
	const uint64_t start = zelowait_tick();
	std::mutex &global = zelowait_globalmutex();

	for (;;) {
		bool needwait = true;
		{
			std::lock_guard<std::mutex> lock(global);
			if (m_owner->closing || m_closed) {
				if (m_registered)
					m_owner->unregister_call(this);
				m_delivered = nullptr;
				return -2;
			}
			if (m_delivered == nullptr && !m_registered)
				m_owner->register_call(this);
			if (m_delivered == nullptr) {
				// An expired timer may be delivered to a call that registered earlier; this call
				// then goes round again without sleeping.
				for (int i = 0; i < m_count; i++)
					if (m_objects[i]->_update_signal())
						needwait = false;
			}
			if (m_delivered != nullptr) {
				int r = take_delivery();
				if (r != RESCHEDULE)
					return r;
				continue;
			}
		}

		const int64_t elapsed = (int64_t)(zelowait_tick() - start);
		int32_t length;
		if (elapsed >= ms) {
			if (needwait) {
				// A delivery can slip in after the lock was released above, so it is looked for
				// once more before the timeout is reported.
				std::lock_guard<std::mutex> lock(global);
				if (m_registered)
					m_owner->unregister_call(this);
				if (m_delivered != nullptr) {
					int r = take_delivery();
					if (r != RESCHEDULE)
						return r;
				}
				return -1;
			}
			length = 0;
		} else {
			length = (int32_t)(ms - elapsed);
		}
		if (needwait) {
			std::lock_guard<std::mutex> lock(global);
			// Sleeps no longer than the nearest timer. With ms 100 and a timer due in 30, the
			// sleep lasts 30; its end is not a timeout, since the next round finds the timer due
			// and delivers it.
			for (int i = 0; i < m_count; i++) {
				uint64_t due;
				if (m_objects[i]->get_signaledtime(due)) {
					int64_t left = ticks_until(due);
					if (left < 0)
						left = 0;
					if (left < length)
						length = (int32_t)left;
				}
			}
		} else {
			length = 0;
		}

		bool aborted;
		int r = 0;
		bool slept = false;
		pthread_mutex_lock(m_block->mutex);
		if (!m_woken && !m_block->abortmark && length > 0) {
			slept = true;
			m_owner->asleep.fetch_add(1, std::memory_order_relaxed);
			r = mpwaitforevent(m_block->cond, m_block->mutex, length, 0);
		} else {
			pthread_mutex_unlock(m_block->mutex);
		}
		// Both branches above leave the mutex unlocked, so it is taken again to read and clear the
		// wake flag.
		pthread_mutex_lock(m_block->mutex);
		if (slept) {
			m_owner->asleep.fetch_sub(1, std::memory_order_relaxed);
			if (r == -1)
				m_owner->sliceends.fetch_add(1, std::memory_order_relaxed);
			else if (r == 0 && m_woken)
				m_owner->woken.fetch_add(1, std::memory_order_relaxed);
		}
		m_woken = false;
		aborted = m_block->abortmark != 0;
		pthread_mutex_unlock(m_block->mutex);

		std::lock_guard<std::mutex> lock(global);
		// Comes before the abort test because an auto-reset object has already left the signalled
		// list, and its signal would be lost.
		if (m_delivered != nullptr) {
			int d = take_delivery();
			if (d != RESCHEDULE)
				return d;
			continue;
		}
		if (aborted || m_owner->closing || m_closed) {
			if (m_registered)
				m_owner->unregister_call(this);
			return -2;
		}
		if (r == -3) {
			if (m_registered)
				m_owner->unregister_call(this);
			return -3;
		}
	}
}

/* --- signal state of one device --- */

var_zelowait::var_zelowait()
	: zeloerr(0), transferinfo(nullptr), lastlostframe(-1), activelostframe(-1), pending(0), closing(false),
	  users(0), asleep(0), woken(0), sliceends(0), m_calls(nullptr), m_signaled(nullptr)
{
	for (auto &obj : objects)
		obj = nullptr;
}

var_zelowait::~var_zelowait() = default;

void var_zelowait::append_signaled(zelowait_syncobj *obj)
{
	obj->m_next = nullptr;
	obj->m_inlist = true;
	// pending mirrors the list with one bit per slot, so slot 3 sets the value 8; slot -1 has no
	// bit.
	if (obj->m_slot >= 0)
		pending.fetch_or(1u << obj->m_slot);
	if (m_signaled == nullptr) {
		m_signaled = obj;
		return;
	}
	// Appending at the tail lets older signals be found first.
	zelowait_syncobj *p = m_signaled;
	while (p->m_next != nullptr)
		p = p->m_next;
	p->m_next = obj;
}

void var_zelowait::remove_signaled(zelowait_syncobj *obj)
{
	zelowait_syncobj **pp = &m_signaled;
	while (*pp != nullptr) {
		if (*pp == obj) {
			*pp = obj->m_next;
			break;
		}
		pp = &(*pp)->m_next;
	}
	obj->m_next = nullptr;
	obj->m_inlist = false;
	if (obj->m_slot >= 0)
		pending.fetch_and(~(1u << obj->m_slot));
}

/* Hands obj to call; answers whether the visit goes on (manual reset). */
bool var_zelowait::deliver(zelowait_multilock *call, zelowait_syncobj *obj)
{
	call->m_delivered = obj;
	unregister_call(call);
	// Leaving the list is what uses up an auto-reset signal, as m_signaled stays set. A manual
	// object goes back in at the tail, still available to other calls.
	remove_signaled(obj);
	if (obj->m_manual)
		append_signaled(obj);
	call->wake();
	return obj->m_manual != 0;
}

void var_zelowait::register_call(zelowait_multilock *call)
{
	call->m_next = nullptr;
	call->m_registered = true;
	zelowait_multilock **pp = &m_calls;
	while (*pp != nullptr)
		pp = &(*pp)->m_next;
	*pp = call;
	// Catches signals raised before the call began to wait.
	for (zelowait_syncobj *obj = m_signaled; obj != nullptr; obj = obj->m_next) {
		if (call->waits_for(obj) && obj->get_signal()) {
			deliver(call, obj);
			return;
		}
	}
}

void var_zelowait::unregister_call(zelowait_multilock *call)
{
	zelowait_multilock **pp = &m_calls;
	while (*pp != nullptr) {
		if (*pp == call) {
			*pp = call->m_next;
			break;
		}
		pp = &(*pp)->m_next;
	}
	call->m_next = nullptr;
	call->m_registered = false;
}

void var_zelowait::visit_calls()
{
	zelowait_multilock *call = m_calls;
	while (call != nullptr) {
		// Saved first because deliver unregisters the call and clears its link.
		zelowait_multilock *next = call->m_next;
		for (zelowait_syncobj *obj = m_signaled; obj != nullptr; obj = obj->m_next) {
			if (call->waits_for(obj) && obj->get_signal()) {
				// An auto-reset object serves one call, so the visit ends; after a manual one the
				// next call is tried.
				if (!deliver(call, obj))
					return;
				break;
			}
		}
		call = next;
	}
}

void var_zelowait::hand_cancelled_timer(zelowait_syncobj *timer)
{
	for (zelowait_multilock *call = m_calls; call != nullptr; call = call->m_next) {
		if (call->waits_for(timer)) {
			// Makes take_delivery answer RESCHEDULE, so the sleeper drops the cancelled deadline.
			// Only the first call waiting for the timer is told.
			call->m_reschedule = 1;
			call->m_delivered = timer;
			unregister_call(call);
			if (timer->m_inlist)
				remove_signaled(timer);
			call->wake();
			return;
		}
	}
}

void var_zelowait::close_calls()
{
	zelowait_multilock *call = m_calls;
	while (call != nullptr) {
		zelowait_multilock *next = call->m_next;
		// Set before the wake, so the woken wait returns -2 and does not register again.
		call->m_closed = true;
		unregister_call(call);
		call->wake();
		call = next;
	}
}
