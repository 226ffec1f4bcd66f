/*
 * The property lock of one view. Readers of values that need no refresh
 * pass a call gate (counters per group of threads, nothing locked, no shared
 * line written); a writer takes the writers' mutex, shuts the gate and waits
 * for the readers inside to leave. A reader that finds the gate shut does not
 * wait there: it takes the lock as a writer does, behind the one inside. The
 * thread that holds the lock may take it again (a write refreshes the view, a
 * refresh reads properties).
 */
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "qCallGate.h"

class propertylock
{
public:
	propertylock() = default;
	propertylock(const propertylock &) = delete;
	propertylock &operator=(const propertylock &) = delete;

	void lock();
	void unlock();
	/* Whether the calling thread holds the lock. */
	bool held_here() const { return m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

	/* A reader comes in: its counter, or -1 when a writer holds or wants the
	 * lock (the reader then takes it with lock()). */
	int enter_reader() { return m_readers.enter(); }
	void leave_reader(int slot) { m_readers.leave(slot); }

private:
	std::mutex m_writers;
	qCallGate m_readers;
	/* The thread that holds the lock; a thread only compares it with itself. */
	std::atomic<std::thread::id> m_owner{};
	/* Times the owner took it; touched by the owner only. */
	int m_depth = 0;
};
