// Narrow-character line cursor and bounded writer.
#include "mytextA.h"

#include <string.h>

#include "mbconv.h"

// Walks a caller's buffer with a single position that getline and the append calls share. Lines
// come back as pointers into the buffer with a length and no terminator. A null buffer or a length
// below 1 gives capacity 0, which makes every call return 0.
mytextA::mytextA(char *buf, int len, int writable)
	: m_buf(buf), m_pos(0), m_capacity(buf && len > 0 ? len : 0), m_writable(writable)
{
}

mytextA::~mytextA()
{
}

int mytextA::getline(char *&line, int &len)
{
	if (m_pos >= m_capacity)
		return 0;
	int start = m_pos;
	int i = start;
	while (i < m_capacity && m_buf[i] != '\r' && m_buf[i] != '\n')
		i++;
	line = m_buf + start;
	len = i - start;
	if (i < m_capacity) {
		i++;
		if (i < m_capacity && (m_buf[i] == '\r' || m_buf[i] == '\n'))
			i++;
	}
	m_pos = i;
	return 1;
}

int mytextA::append(const char *s, int n)
{
	// Strictly below capacity: one place stays free after each append.
	if (!m_writable || !s || n < 0 || m_pos + n >= m_capacity)
		return 0;
	memcpy(m_buf + m_pos, s, static_cast<size_t>(n));
	m_pos += n;
	return 1;
}

int mytextA::append(const wchar_t *s, int max)
{
	if (!m_writable || !s || max < 0)
		return 0;
	size_t n = wcsnlen(s, static_cast<size_t>(max));
	// Counting first means that text which does not fit is refused whole, with nothing written.
	size_t bytes = wide_to_mb(s, n, nullptr, 0);
	if (static_cast<size_t>(m_pos) + bytes >= static_cast<size_t>(m_capacity))
		return 0;
	wide_to_mb(s, n, m_buf + m_pos, bytes);
	m_pos += static_cast<int>(bytes);
	return 1;
}

int mytextA::append_zero()
{
	if (!m_writable || m_pos + 1 >= m_capacity)
		return 0;
	m_buf[m_pos++] = 0;
	return 1;
}
