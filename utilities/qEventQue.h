// A small queue of distinct non-zero integer events with a wake-up event.
#pragma once

#include "syncEvent.h"
#include "syncMutex.h"

class qEventQue
{
public:
	explicit qEventQue(int n);
	~qEventQue();

	qEventQue(const qEventQue &) = delete;
	qEventQue &operator=(const qEventQue &) = delete;

	void signal(int v);
	// The oldest queued value, 0 when none came in time, -1 on a dead queue.
	int wait(int ms);
	void reset();

private:
	int *m_entries;
	int m_size;
	syncEvent m_event;
	syncMutex m_mutex;
	int m_alive;
};
