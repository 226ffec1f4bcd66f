/*
 * Property lock: a writers' mutex the holder may take again, and the call
 * gate its readers pass.
 */
#include "propertylock.h"

void propertylock::lock()
{
	const std::thread::id me = std::this_thread::get_id();
	if (m_owner.load(std::memory_order_relaxed) == me) {
		m_depth++;
		return;
	}
	m_writers.lock();
	m_owner.store(me, std::memory_order_relaxed);
	m_depth = 1;
	/* Later readers are turned to the mutex; those inside finish first. */
	m_readers.shut();
}

void propertylock::unlock()
{
	if (--m_depth > 0)
		return;
	m_readers.open();
	m_owner.store(std::thread::id(), std::memory_order_relaxed);
	m_writers.unlock();
}
