// A frame whose last byte is the last byte before an inaccessible page, so
// that a copy reading one byte past the frame faults at once (the address
// sanitizer does not watch mapped memory; this does, in every build).
#pragma once

#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include <gtest/gtest.h>

namespace imgtest {

class guardedframe
{
public:
	explicit guardedframe(const std::vector<uint8_t> &bytes) : m_size(bytes.size())
	{
		const size_t page = (size_t)sysconf(_SC_PAGESIZE);
		const size_t pages = (m_size + page - 1) / page;
		m_mapped = (pages + 1) * page;
		void *p = mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
		if (p == MAP_FAILED) {
			ADD_FAILURE() << "no memory for a guarded frame";
			m_base = nullptr;
			return;
		}
		m_base = static_cast<uint8_t *>(p);
		uint8_t *guard = m_base + pages * page;
		if (mprotect(guard, page, PROT_NONE) != 0)
			ADD_FAILURE() << "the guard page cannot be closed";
		m_data = guard - m_size;
		if (m_size)
			memcpy(m_data, bytes.data(), m_size);
	}
	~guardedframe()
	{
		if (m_base)
			munmap(m_base, m_mapped);
	}
	guardedframe(const guardedframe &) = delete;
	guardedframe &operator=(const guardedframe &) = delete;

	uint8_t *data() const { return m_data; }
	const char *chars() const { return reinterpret_cast<const char *>(m_data); }
	size_t size() const { return m_size; }

private:
	size_t m_size;
	size_t m_mapped = 0;
	uint8_t *m_base = nullptr;
	uint8_t *m_data = nullptr;
};

} // namespace imgtest
