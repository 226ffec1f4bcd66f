// The waiter of a wait set: knows the set's events to answer indexes and the
// earliest armed timer.
#pragma once

#include "waitobj.h"

class syncEvent;

class var_syncEvents : public waitobj
{
public:
	var_syncEvents(syncEvent **events, int count);
	~var_syncEvents() override;

	int on_event_signaled(syncEvent *ev) override;
	syncEvent *get_timer_target(timespec &t) override;
	int on_event_timer(syncEvent *ev) override;

	int index_of(const syncEvent *ev) const;

	syncEvent **events;
	int count;
};
