// Base of every worker thread: either one body (`main`) or a loop driven by
// numbered signals (`on_signal`, `on_idle`).
//
// Stopping is cooperative. destroy sets the terminate event and marks the
// thread as stopping; from then on is_destroyed answers 1, and a body blocked
// in (or entering) a wait of this library (syncEvent, syncEvents, qEventQue,
// qMisc::sleep) ends right there, after the wait has released its locks and
// left its events' waiter lists. The end unwinds the body's stack (its
// destructors run), so a body must not swallow it with catch (...) without
// rethrowing. A body busy elsewhere ends at its next such wait, or when it
// tests is_destroyed; destroy returns once it has ended. A body that waits
// while holding a syncMutex is not ended there: its waits then fail at once
// (256) until it lets go, so such a body tests is_destroyed after a failed
// wait.
#pragma once

#include <pthread.h>

class waitobj;

class qThread
{
public:
	explicit qThread(int n = 0);
	virtual ~qThread();

	qThread(const qThread &) = delete;
	qThread &operator=(const qThread &) = delete;

	virtual int create();
	virtual int destroy(int unused = 0);
	// The first half of destroy: sets the terminate event, marks the thread
	// as stopping and wakes the wait it is blocked in, without waiting for
	// its end (0 when it is not running). For a caller holding a lock the
	// body may take: it asks under the lock and calls destroy, which then
	// only joins, after letting go.
	virtual int ask_end();
	// 1 when the calling thread is this object's body.
	int is_calling_thread() const;
	virtual void signal(int i);
	virtual int set_thread_priority(int priority);
	virtual int wait_destroyed(int ms);
	virtual int is_destroyed();
	virtual int on_main();
	virtual void on_create();
	virtual void on_destroy();
	virtual int main();
	virtual int on_signal(int i);
	virtual int on_idle();

	void setThreadName(const char *name);
	static void *proc_main(void *arg);

	// For the waits and sleeps of this library: ends the calling thread here
	// when it is a qThread whose destroy has begun (no lock may be held).
	static void cancel_point();
	// Marks the calling thread as blocked in w so that destroy can wake it;
	// 0 when the calling thread is already being stopped.
	static int enter_wait(waitobj *w);
	static void leave_wait();
	// 1 when the calling thread is the body of a qThread.
	static int in_qthread();

	struct state;

private:
	state *m_state;
};
