// Settable event (auto- or manual-reset) with an optional deadline timer.
// Every wait answers 0 (set), 256 (failure), 257 (not valid) or 258 (time-out).
#pragma once

#include <time.h>

class waitobj;
struct var_syncEvent;

enum {
	SYNC_WAIT_OBJECT_0 = 0,
	SYNC_WAIT_FAILED = 0x100,
	SYNC_WAIT_INVALID = 0x101,
	SYNC_WAIT_TIMEOUT = 0x102,
};

class syncEvent
{
public:
	syncEvent();
	virtual ~syncEvent();

	syncEvent(const syncEvent &) = delete;
	syncEvent &operator=(const syncEvent &) = delete;

	virtual int is_valid();
	virtual void destroy();
	virtual int create();
	virtual int setevent();
	virtual int resetevent();
	virtual int settimer(int ms);
	virtual int wait(int ms);

	int use_manualreset(int manual);
	int get_timer_until(timespec &t);
	// 0 set (consumed when auto-reset), 258 not set, 257 not valid.
	int is_signaled();

	// Used by multi-object waits: test the event and, when it is not set,
	// register the waiter in one step under the event's lock.
	int test_and_regist(waitobj *w);
	void unregist(waitobj *w);
	// Number of waits blocked on the event now (a test waits for them to
	// block before it sets the event).
	int count_waiters();

protected:
	var_syncEvent *m_state;
};
