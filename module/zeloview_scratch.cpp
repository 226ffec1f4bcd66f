/* Per-thread scratch copies of a device's frames. */
#include "zeloview_scratch.h"

#include <new>

void zeloview_scratch::alloc(size_t bytes)
{
	std::lock_guard<std::mutex> lock(m_mutex);
	// Pointers handed out earlier die here, so no thread may still be using its copy.
	m_buffers.clear();
	m_bytes = bytes;
}

void zeloview_scratch::free()
{
	std::lock_guard<std::mutex> lock(m_mutex);
	m_buffers.clear();
	m_bytes = 0;
}

void *zeloview_scratch::getpointer()
{
	std::lock_guard<std::mutex> lock(m_mutex);
	if (m_bytes == 0)
		return nullptr;
	auto &slot = m_buffers[std::this_thread::get_id()];
	// A failed allocation leaves the entry empty: the caller gets null, and the thread's next call
	// tries again.
	if (!slot)
		slot.reset(new (std::nothrow) unsigned char[m_bytes]);
	return slot.get();
}
