// Re-entrant lock of the IIDC2 register map over a syncMutex.
#include "iidc2maplock.h"

iidc2maplock::iidc2maplock()
	: m_owner(std::thread::id()), m_depth(0)
{
	m_mutex.create();
}

void iidc2maplock::lock()
{
	const std::thread::id self = std::this_thread::get_id();
	if (m_owner.load() == self) {
		m_depth++;
		return;
	}
	m_mutex.lock();
	m_owner.store(self);
	m_depth = 1;
}

void iidc2maplock::unlock()
{
	if (--m_depth > 0)
		return;
	m_owner.store(std::thread::id());
	m_mutex.unlock();
}
