// Ordered waiter list of an event; grows in steps of 16.
#include "waitobjque.h"

#include <stdlib.h>
#include <string.h>

waitobjque::waitobjque()
	: m_list(nullptr), m_capacity(0), m_count(0)
{
}

waitobjque::~waitobjque()
{
	::free(m_list);
}

int waitobjque::regist(waitobj *w)
{
	// A waiter already listed keeps its place and is reported as success, so a single unregist
	// removes it completely.
	if (is_registed(w))
		return 1;
	if (m_count == m_capacity) {
		waitobj **grown = static_cast<waitobj **>(::realloc(m_list, sizeof(waitobj *) * (m_capacity + 16)));
		// A failed realloc leaves the old block and m_list as they were: only the new waiter is
		// refused.
		if (!grown)
			return 0;
		m_list = grown;
		m_capacity += 16;
	}
	m_list[m_count++] = w;
	return 1;
}

int waitobjque::unregist(waitobj *w)
{
	for (int i = 0; i < m_count; i++) {
		if (m_list[i] == w) {
			// Closes the gap and keeps the order of registration: with 5 waiters and i = 1, the 3
			// behind it move down; for the last one nothing moves.
			memmove(m_list + i, m_list + i + 1, sizeof(waitobj *) * (m_count - i - 1));
			m_count--;
			return 1;
		}
	}
	return 0;
}

int waitobjque::is_registed(const waitobj *w) const
{
	for (int i = 0; i < m_count; i++)
		if (m_list[i] == w)
			return 1;
	return 0;
}

waitobj *waitobjque::first() const
{
	return m_count > 0 ? m_list[0] : nullptr;
}
