// State of one event, guarded by its own mutex (the base class).
#pragma once

#include <stdint.h>

#include "syncMutex.h"
#include "waitobjque.h"

struct var_syncEvent : public syncMutex
{
	var_syncEvent();

	int valid;
	int manualreset;
	int timercapable;
	int signalled;
	int armed;
	int64_t deadline_sec;
	int64_t deadline_nsec;
	waitobjque waiters;
};
