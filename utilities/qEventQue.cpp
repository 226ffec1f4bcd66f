// Queue of distinct integer events; the entries are guarded by the mutex,
// the wake-up event is waited on outside it.
#include "qEventQue.h"

#include <string.h>

qEventQue::qEventQue(int n)
	: m_entries(nullptr), m_size(n < 0 ? 1 : n + 1), m_alive(1)
{
	// n+1 entries plus the terminating zero.
	m_entries = new int[m_size + 1]();
	m_event.create();
	m_mutex.create();
}

qEventQue::~qEventQue()
{
	m_alive = 0;
	m_event.destroy();
	delete[] m_entries;
}

void qEventQue::signal(int v)
{
	if (v == 0 || !m_alive)
		return;
	if (v < 0)
		v = -1;
	m_mutex.lock();
	int i = 0;
	for (; i < m_size && m_entries[i] != 0; i++) {
		if (m_entries[i] == v) {
			m_mutex.unlock();
			return;
		}
	}
	if (i < m_size) {
		m_entries[i] = v;
		m_event.setevent();
	}
	m_mutex.unlock();
}

int qEventQue::wait(int ms)
{
	if (!m_alive)
		return -1;
	for (int pass = 0; pass < 3; pass++) {
		m_mutex.lock();
		int v = m_entries[0];
		if (v != 0) {
			memmove(m_entries, m_entries + 1, sizeof(int) * (m_size - 1));
			m_entries[m_size - 1] = 0;
			m_mutex.unlock();
			return v;
		}
		m_mutex.unlock();
		if (pass < 2)
			m_event.wait(ms);
	}
	return 0;
}

void qEventQue::reset()
{
	m_mutex.lock();
	for (int i = 0; i < m_size; i++)
		m_entries[i] = 0;
	m_mutex.unlock();
}
