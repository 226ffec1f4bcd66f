// The lock of one IIDC2 register map: re-entrant, since accessors call one
// another, and a syncMutex underneath, so that a worker thread (a view's
// calibration-status thread) is never ended while it holds the map.
#pragma once

#include <atomic>
#include <thread>

#include "syncMutex.h"

class iidc2maplock
{
public:
	iidc2maplock();

	iidc2maplock(const iidc2maplock &) = delete;
	iidc2maplock &operator=(const iidc2maplock &) = delete;

	void lock();
	void unlock();

private:
	syncMutex m_mutex;
	std::atomic<std::thread::id> m_owner;
	// Nesting of the owner; touched by the owner only.
	int m_depth;
};
