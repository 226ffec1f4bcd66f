// A gate that calls pass through and that a closing owner shuts: the calls
// inside are counted (one counter per processor the callers run on, each on
// its own cache line, so readers on many threads do not contend), and
// shutting it refuses later calls and waits until the calls inside have
// left. What the owner then tears down is no longer in anyone's hands. A
// pass costs two uncontended atomic additions and two loads; nothing is
// locked.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

class qCallGate
{
public:
	qCallGate();
	~qCallGate() = default;

	qCallGate(const qCallGate &) = delete;
	qCallGate &operator=(const qCallGate &) = delete;

	// A call comes in: the counter it was counted on, or -1 when the gate
	// is shut (the call must not go on and must not call leave()).
	int enter();
	// The call counted on that counter has left.
	void leave(int slot);

	// Refuses later calls and returns when every call inside has left. The
	// calling thread must not be inside, and one owner shuts at a time.
	void shut();
	// The two halves of shut(), for an owner that must wake the calls
	// waiting inside before it waits for them: refuse() refuses later calls,
	// drain() returns once every call inside has left.
	void refuse();
	void drain();
	// Lets calls through again.
	void open();
	bool is_shut() const { return m_shut.load(); }

	// Calls inside now (for the tests).
	long inside() const;

	// A call that passed the gate; converts to false when it was refused.
	class pass
	{
	public:
		explicit pass(qCallGate &gate) : m_gate(gate), m_slot(gate.enter()) {}
		~pass()
		{
			if (m_slot >= 0)
				m_gate.leave(m_slot);
		}
		pass(const pass &) = delete;
		pass &operator=(const pass &) = delete;
		explicit operator bool() const { return m_slot >= 0; }

	private:
		qCallGate &m_gate;
		int m_slot;
	};

private:
	enum { SLOTS = 16 };
	struct alignas(64) slot {
		std::atomic<long> calls{ 0 };
	};

	static int slot_of_caller();

	slot m_slots[SLOTS];
	// Its own line: every call reads it, only the owner writes it.
	alignas(64) std::atomic<bool> m_shut;
	std::mutex m_mutex;
	std::condition_variable m_left;
};
