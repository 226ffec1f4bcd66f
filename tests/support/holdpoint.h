// A point where a test holds one of the kit's threads: the thread that
// reaches it waits there until the test lets it go, and the test waits until
// it is held. Both waits are bounded by a minute, a safety net against a
// thread that never comes, not a measure.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zelotest {

class holdpoint
{
public:
	// Run by the held thread: marks it held, then waits for go().
	void hold()
	{
		std::unique_lock<std::mutex> l(m_lock);
		m_held = true;
		m_cond.notify_all();
		m_cond.wait_for(l, std::chrono::seconds(60), [&] { return m_go; });
	}
	// Until a thread waits in hold().
	bool wait_held()
	{
		std::unique_lock<std::mutex> l(m_lock);
		return m_cond.wait_for(l, std::chrono::seconds(60), [&] { return m_held; });
	}
	void go()
	{
		std::lock_guard<std::mutex> l(m_lock);
		m_go = true;
		m_cond.notify_all();
	}

private:
	std::mutex m_lock;
	std::condition_variable m_cond;
	bool m_held = false, m_go = false;
};

} // namespace zelotest
