/*
 * Wait manager under the device wait hubs: events and timers that a
 * device signals from its view's threads, the waiting calls of application
 * threads, and the one process-wide mutex over all of their signal state.
 *
 * Lock order: the global mutex first, then a waiting call's own mutex. A
 * waiting call never takes the global mutex while it holds its own.
 */
#pragma once

#include <pthread.h>
#include <stdint.h>

#include <atomic>
#include <mutex>

class var_zelowait;
class zelowait_multilock;

/* Event flags of the hub's objects. */
typedef int EVENTFLAG;

/* Milliseconds of the monotonic clock (64 bits: a deadline of any age compares as what it is). */
uint64_t zelowait_tick();

/* The process-wide mutex over every object's signal state. */
std::mutex &zelowait_globalmutex();

/* Condition helpers over POSIX objects. */
int mpcreatemutex(pthread_mutex_t **mutex);
int mpcreateevent(pthread_cond_t **cond, pthread_condattr_t **attr);
int mpdeletemutex(pthread_mutex_t **mutex);
int mpdeleteevent(pthread_cond_t **cond, pthread_condattr_t **attr);
int mpsetevent(pthread_cond_t *cond, pthread_mutex_t *mutex);
int mpwaitforevent(pthread_cond_t *cond, pthread_mutex_t *mutex, int ms, int lockfirst);

/* The block a waiting call sleeps on; a wait handle owns one so that it can abort. */
struct zelowait_abortblock {
	pthread_cond_t *cond;
	pthread_condattr_t *condattr;
	pthread_mutex_t *mutex;
	int abortmark;
};

int zelowait_abortblock_create(zelowait_abortblock &block);
void zelowait_abortblock_delete(zelowait_abortblock &block);

class zelowait_syncobj
{
public:
	zelowait_syncobj(var_zelowait *owner, int manual, EVENTFLAG flag);
	virtual ~zelowait_syncobj();

	/* Each of these takes the global mutex itself. */
	virtual void signal();
	virtual void reset_signal();
	/* Callers hold the global mutex. */
	virtual void _reset_signal();
	virtual int _update_signal();
	virtual int get_signal();
	virtual int get_eventflag();

	void close();
	int get_signaledtime(uint64_t &due);
	/* Before the first signal: the hub slot this event stands for. */
	void set_slot(int slot) { m_slot = slot; }

	/* Signal with the global mutex already held. */
	virtual void _signal();

protected:
	friend class var_zelowait;
	friend class zelowait_multilock;

	var_zelowait *m_owner;
	int m_manual;
	int m_signaled;
	uint64_t m_duetick;
	int m_armed;
	EVENTFLAG m_eventflag;
	zelowait_syncobj *m_next;
	bool m_inlist;
	/* The hub's slot of an event, -1 for any other object: its bit in
	 * the owner's pending mask follows m_inlist. */
	int m_slot;
};

class zelowait_event : public zelowait_syncobj
{
public:
	zelowait_event(var_zelowait *owner, int manual, int signal_now, const char *name, EVENTFLAG flag);
};

class zelowait_timer : public zelowait_syncobj
{
public:
	/* Set while a newly set deadline has not been reached. */
	static constexpr int PENDING = 0x10000000;

	zelowait_timer(var_zelowait *owner, int manual, const char *name, EVENTFLAG flag);

	void _signal() override;
	void _reset_signal() override;
	int _update_signal() override;
	int get_signal() override;
	int get_eventflag() override;

	void settimer(double seconds, int = 0, int = 0);
	void canceltimer();

private:
	int m_curflag;
};

/* One waiting call of an application thread. */
class zelowait_multilock
{
public:
	/* Sleeps on block when given, else on a condition of its own. */
	zelowait_multilock(var_zelowait *owner, zelowait_syncobj **objects, int count, zelowait_abortblock *block);
	~zelowait_multilock();

	/* Index of the delivered object, -1 time-out, -2 aborted, -3 failure. */
	int wait(int, int ms);

private:
	friend class var_zelowait;
	friend class zelowait_timer;

	static constexpr int RESCHEDULE = -100;

	bool waits_for(const zelowait_syncobj *obj) const;
	int index_of(const zelowait_syncobj *obj) const;
	int take_delivery();
	/* Called by a signaller holding the global mutex. */
	void wake();

	zelowait_multilock *m_next;
	zelowait_abortblock m_ownblock;
	zelowait_abortblock *m_block;
	zelowait_syncobj **m_objects;
	int m_count;
	zelowait_syncobj *m_delivered;
	var_zelowait *m_owner;
	int m_reschedule;
	bool m_registered;
	bool m_woken;
	bool m_closed;
};

/* Signal state of one device: its 24 objects, the registered calls and the signalled list. */
class var_zelowait
{
public:
	static constexpr int OBJECTS = 24;

	var_zelowait();
	~var_zelowait();

	zelowait_syncobj *objects[OBJECTS];
	int zeloerr;
	std::mutex *transferinfo;
	/* Written under the global mutex; a frame start reads them without it
	 * to see that no lost-frame timer runs. */
	std::atomic<int> lastlostframe;
	std::atomic<int> activelostframe;
	/* One bit per slot whose event waits in the signalled list (written
	 * under the global mutex, read without it): signalling such an event
	 * again changes nothing. */
	std::atomic<uint32_t> pending;
	static_assert(OBJECTS <= 32, "one pending bit per slot");

	/* Under the global mutex. */
	void append_signaled(zelowait_syncobj *obj);
	void remove_signaled(zelowait_syncobj *obj);
	void register_call(zelowait_multilock *call);
	void unregister_call(zelowait_multilock *call);
	void visit_calls();
	void hand_cancelled_timer(zelowait_syncobj *timer);
	/* Wakes every registered call with nothing delivered. */
	void close_calls();

	bool closing;
	int users;

	/* How the waiting calls' sleeps end, for tests: calls asleep now (each
	 * counted under its block's mutex before it sleeps), sleeps that a
	 * notice woke, and sleeps that ran to the end of their slice. A lost
	 * wake-up shows as a delivery found at a slice's end, never as woken. */
	std::atomic<int> asleep;
	std::atomic<unsigned> woken;
	std::atomic<unsigned> sliceends;

private:
	bool deliver(zelowait_multilock *call, zelowait_syncobj *obj);

	zelowait_multilock *m_calls;
	zelowait_syncobj *m_signaled;
};
