/*
 * Per-thread scratch copies of a device's frames.
 *
 * A frame lock that has to copy hands out a pointer into the calling
 * thread's own buffer. Each thread keeps its buffer until the buffers are
 * freed, however many threads lock at once, so the pointer stays valid
 * until that thread's next lock. Buffers are allocated once per thread and
 * reused, never per call.
 */
#pragma once

#include <stddef.h>

#include <map>
#include <memory>
#include <mutex>
#include <thread>

class zeloview_scratch
{
public:
	/* Size of every buffer handed out from now on; drops the old ones. */
	void alloc(size_t bytes);
	void free();
	/* The calling thread's buffer, or null when no size is set. */
	void *getpointer();
	size_t get_bytes() const { return m_bytes; }

private:
	std::mutex m_mutex;
	size_t m_bytes = 0;
	std::map<std::thread::id, std::unique_ptr<unsigned char[]>> m_buffers;
};
