/*
 * The registry of live recording sessions (`array_ZELOREC`). A handle that
 * comes from outside is compared by address, never followed; a session in
 * use is counted, so that a close on one thread cannot free it while another
 * still works in it. Sessions left at unload are deleted, the last first.
 */
#include "zelorec.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

struct member {
	ZELOREC *session;
	int users;
	bool retiring;
};

class array_ZELOREC
{
public:
	array_ZELOREC() { m_members.reserve(16); }
	~array_ZELOREC()
	{
		// The module unloads: every session left goes, the newest first.
		for (;;) {
			ZELOREC *last;
			{
				std::lock_guard<std::mutex> lock(m_lock);
				if (m_members.empty())
					break;
				last = m_members.back().session;
				m_members.pop_back();
			}
			delete last;
		}
	}

	void add(ZELOREC *session)
	{
		std::lock_guard<std::mutex> lock(m_lock);
		if (m_members.size() == m_members.capacity())
			m_members.reserve(m_members.size() + 16);
		m_members.push_back({ session, 0, false });
	}

	void remove(ZELOREC *session)
	{
		std::lock_guard<std::mutex> lock(m_lock);
		const size_t i = find(session);
		if (i == npos)
			return;
		// The last entry takes the place of the one that leaves.
		m_members[i] = m_members.back();
		m_members.pop_back();
	}

	bool contains(const void *handle)
	{
		std::lock_guard<std::mutex> lock(m_lock);
		const size_t i = find(handle);
		return i != npos && !m_members[i].retiring;
	}

	ZELOREC *acquire(const void *handle)
	{
		std::lock_guard<std::mutex> lock(m_lock);
		const size_t i = find(handle);
		if (i == npos || m_members[i].retiring)
			return nullptr;
		m_members[i].users++;
		return m_members[i].session;
	}

	void release(ZELOREC *session)
	{
		std::lock_guard<std::mutex> lock(m_lock);
		const size_t i = find(session);
		if (i != npos && m_members[i].users > 0)
			m_members[i].users--;
		m_changed.notify_all();
	}

	/* true when this caller deletes the session. */
	bool retire(ZELOREC *session)
	{
		std::unique_lock<std::mutex> lock(m_lock);
		size_t i = find(session);
		if (i == npos)
			return false;
		if (m_members[i].retiring) {
			m_members[i].users--;
			m_changed.notify_all();
			return false;
		}
		m_members[i].retiring = true;
		m_changed.wait(lock, [&] {
			const size_t k = find(session);
			return k == npos || m_members[k].users <= 1;
		});
		i = find(session);
		if (i == npos)
			return false;
		m_members[i] = m_members.back();
		m_members.pop_back();
		return true;
	}

private:
	static constexpr size_t npos = (size_t)-1;

	size_t find(const void *handle) const
	{
		for (size_t i = 0; i < m_members.size(); i++)
			if ((const void *)m_members[i].session == handle)
				return i;
		return npos;
	}

	std::mutex m_lock;
	std::condition_variable m_changed;
	std::vector<member> m_members;
};

array_ZELOREC &registry()
{
	static array_ZELOREC sessions;
	return sessions;
}

} // namespace

ZELOREC *ZELOREC::acquire(const void *handle)
{
	return handle != nullptr ? registry().acquire(handle) : nullptr;
}

void ZELOREC::release(ZELOREC *session)
{
	if (session != nullptr)
		registry().release(session);
}

void ZELOREC::retire(ZELOREC *session)
{
	if (session != nullptr && registry().retire(session))
		delete session;
}

void ZELOREC::register_session(ZELOREC *session)
{
	registry().add(session);
}

void ZELOREC::unregister_session(ZELOREC *session)
{
	registry().remove(session);
}

int ZELOREC::is_registered(const void *handle)
{
	return handle != nullptr && registry().contains(handle) ? 1 : 0;
}
