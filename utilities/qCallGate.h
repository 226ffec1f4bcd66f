// A gate that calls pass through and that a closing owner shuts: the calls
// inside are counted (one counter per group of threads, each on its own
// cache line, so readers on many threads do not contend), and shutting it
// refuses later calls and waits until the calls inside have left. What the
// owner then tears down is no longer in anyone's hands.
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

	// A call comes in: false when the gate is shut (the call must not go on
	// and must not call leave()).
	bool enter();
	// The call that entered has left.
	void leave();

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
		explicit pass(qCallGate &gate) : m_gate(gate.enter() ? &gate : nullptr) {}
		~pass()
		{
			if (m_gate != nullptr)
				m_gate->leave();
		}
		pass(const pass &) = delete;
		pass &operator=(const pass &) = delete;
		explicit operator bool() const { return m_gate != nullptr; }

	private:
		qCallGate *m_gate;
	};

private:
	enum { SLOTS = 16 };
	struct alignas(64) slot {
		std::atomic<long> calls{ 0 };
	};

	static int slot_of_thread();

	slot m_slots[SLOTS];
	// Its own line: every call reads it, only the owner writes it.
	alignas(64) std::atomic<bool> m_shut;
	std::mutex m_mutex;
	std::condition_variable m_left;
};
