// Named process-wide mutex: nothing to lock on this platform.
#pragma once

class globalMutex
{
public:
	explicit globalMutex(const char *name = nullptr);
	virtual ~globalMutex();
	virtual int lock();
	virtual int try_lock();
	virtual void unlock();

	int create();
	int create(const char *name);
	int open(const char *name);
	void destroy();
};
