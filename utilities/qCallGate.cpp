// The call gate: per-thread-group counters of the calls inside, a shut flag,
// and the condition the shutting owner waits on.
#include "qCallGate.h"

#include <stdint.h>

#if defined(__x86_64__) && defined(__has_include)
#if __has_include(<sys/rseq.h>)
#include <sys/rseq.h>
#define QCALLGATE_CPU_SLOTS 1
#endif
#endif

qCallGate::qCallGate() : m_shut(false)
{
}

int qCallGate::slot_of_caller()
{
#ifdef QCALLGATE_CPU_SLOTS
	/*
	 * The processor the caller runs on, as the C library's restartable
	 * sequence area of the thread holds it (a load, no call): threads that
	 * run at the same time never share a counter then. Any value is a
	 * valid pick (an unregistered area holds a negative marker), since the
	 * call leaves on the counter it entered on wherever it runs by then.
	 */
	if (__rseq_size > 0) {
		const char *tp;
		__asm__("mov %%fs:0, %0" : "=r"(tp));
		const volatile struct rseq *area = reinterpret_cast<const volatile struct rseq *>(tp + __rseq_offset);
		return static_cast<int>(area->cpu_id & (SLOTS - 1));
	}
#endif
	/*
	 * Otherwise threads run on stacks megabytes apart: the stack address
	 * picks the counter without a thread-local lookup (which costs a call
	 * in a library loaded at run time). Threads that share a counter only
	 * share its cache line; the sums stay right whatever the choice.
	 */
	int here = 0;
	const uint64_t at = reinterpret_cast<uintptr_t>(&here) >> 21;
	return static_cast<int>((at * 0x9E3779B97F4A7C15ull) >> 60) & (SLOTS - 1);
}

int qCallGate::enter()
{
	const int i = slot_of_caller();
	// Counted first, flag read second; shut() writes the flag first and reads
	// the counts second. Both sequentially consistent: either the call sees
	// the gate shut, or the owner sees the call inside.
	m_slots[i].calls.fetch_add(1);
	if (!m_shut.load())
		return i;
	leave(i);
	return -1;
}

void qCallGate::leave(int slot)
{
	m_slots[slot].calls.fetch_sub(1);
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
