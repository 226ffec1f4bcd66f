// One blocked call waiting on one or more events. Deliveries land in the
// waiter's own block so that none is lost between registration and sleep.
#pragma once

#include <time.h>

#include "syncMutex.h"

class syncEvent;

class waitobj : public syncMutex
{
public:
	enum {
		DELIVERY_NONE = 0,
		DELIVERY_EVENT = 2,   // an event was set
		DELIVERY_TIMER = 3,   // a timer was re-armed: compute the deadline again
		DELIVERY_CANCEL = 4,  // the waiting thread is being stopped
	};
	// What wait answers when the waiting thread is being stopped.
	enum { WAIT_CANCELLED = -2 };

	waitobj();
	~waitobj() override;

	virtual int send_event(syncEvent *ev, int kind);
	virtual int on_event_signaled(syncEvent *ev);
	virtual syncEvent *get_timer_target(timespec &t);
	virtual int on_event_timer(syncEvent *ev);

	// Sleeps until a delivery or the time-out (-1: none); wait results.
	int wait(int ms);
	// Takes a pending event delivery (null when none) and clears the block.
	syncEvent *take_delivery();

	// The monotonic clock's time ms milliseconds from now (the deadline of
	// a wait and of an armed timer).
	static timespec deadline_after(int ms);

private:
	struct delivery;
	delivery *m_block;
};
