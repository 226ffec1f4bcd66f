// Owned byte buffer, zeroed on every hand-out.
#include "qBuffer.h"

#include <stdlib.h>
#include <string.h>

// Keeps one heap block and hands it out again while it is large enough. A larger request makes
// alloc() replace it, which invalidates the pointers handed out earlier.
qBuffer::qBuffer()
	: m_data(nullptr), m_size(0)
{
}

qBuffer::qBuffer(int n)
	: m_data(nullptr), m_size(0)
{
	if (n > 0) {
		m_data = static_cast<unsigned char *>(calloc(static_cast<size_t>(n), 1));
		if (m_data)
			m_size = n;
	}
}

qBuffer::~qBuffer()
{
	::free(m_data);
}

void *qBuffer::alloc(unsigned n)
{
	// Reuse keeps m_size: alloc(10) after alloc(100) clears ten bytes and size() stays 100.
	if (m_data && static_cast<unsigned>(m_size) >= n) {
		memset(m_data, 0, n);
		return m_data;
	}
	if (n > 0x7FFFFFFFu)
		return nullptr;
	unsigned char *fresh = static_cast<unsigned char *>(calloc(n ? n : 1, 1));
	if (!fresh)
		return nullptr;
	::free(m_data);
	m_data = fresh;
	m_size = static_cast<int>(n);
	return m_data;
}
