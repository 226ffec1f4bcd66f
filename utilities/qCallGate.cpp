// The call gate: per-thread-group counters of the calls inside, a shut flag,
// and the condition the shutting owner waits on.
#include "qCallGate.h"

namespace {

std::atomic<int> g_nextslot{ 0 };

} // namespace

qCallGate::qCallGate() : m_shut(false)
{
}

int qCallGate::slot_of_thread()
{
	// Threads take the slots in turn, so up to SLOTS threads never share one.
	thread_local int mine = g_nextslot.fetch_add(1, std::memory_order_relaxed) % SLOTS;
	return mine;
}

bool qCallGate::enter()
{
	slot &s = m_slots[slot_of_thread()];
	// Counted first, flag read second; shut() writes the flag first and reads
	// the counts second. Both sequentially consistent: either the call sees
	// the gate shut, or the owner sees the call inside.
	s.calls.fetch_add(1);
	if (!m_shut.load())
		return true;
	leave();
	return false;
}

void qCallGate::leave()
{
	m_slots[slot_of_thread()].calls.fetch_sub(1);
	if (m_shut.load()) {
		// Under the mutex, so the owner is either before its check of the
		// counts or already waiting.
		std::lock_guard<std::mutex> lock(m_mutex);
		m_left.notify_all();
	}
}

long qCallGate::inside() const
{
	long sum = 0;
	for (const slot &s : m_slots)
		sum += s.calls.load();
	return sum;
}

void qCallGate::shut()
{
	refuse();
	drain();
}

void qCallGate::refuse()
{
	m_shut.store(true);
}

void qCallGate::drain()
{
	std::unique_lock<std::mutex> lock(m_mutex);
	m_left.wait(lock, [this] { return inside() == 0; });
}

void qCallGate::open()
{
	m_shut.store(false);
}
