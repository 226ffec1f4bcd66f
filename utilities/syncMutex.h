// A plain (non-recursive) mutex that must be created before use; the base of
// the event state and of every waiter, and the lock callers use everywhere.
#pragma once

class syncMutex
{
public:
	syncMutex();
	virtual ~syncMutex();

	syncMutex(const syncMutex &) = delete;
	syncMutex &operator=(const syncMutex &) = delete;

	virtual int lock();
	virtual int try_lock();
	virtual void unlock();

	int create();
	void destroy();
	int is_valid() const;

	// How many syncMutex locks the calling thread holds: a stopping worker
	// thread is never ended while it holds one.
	static int locks_held();

private:
	struct holder;
	holder *m_holder;
};
