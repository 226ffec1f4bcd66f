// Wide-character line cursor and bounded writer.
#include "mytextW.h"

#include <string.h>

// Walks a caller's wide buffer with one position shared by reading and writing, all lengths
// counted in characters, not bytes. getline hands out unterminated pieces of the buffer itself,
// and a write that would use the last free place is refused.
mytextW::mytextW(wchar_t *buf, int len, int writable)
	: m_buf(buf), m_pos(0), m_capacity(buf && len > 0 ? len : 0), m_writable(writable)
{
}

mytextW::~mytextW()
{
}

int mytextW::getline(wchar_t *&line, int &len)
{
	if (m_pos >= m_capacity)
		return 0;
	int start = m_pos;
	int i = start;
	while (i < m_capacity && m_buf[i] != L'\r' && m_buf[i] != L'\n')
		i++;
	line = m_buf + start;
	len = i - start;
	if (i < m_capacity) {
		// A CR LF pair is consumed together and ends one line.
		i++;
		if (i < m_capacity && (m_buf[i] == L'\r' || m_buf[i] == L'\n'))
			i++;
	}
	m_pos = i;
	return 1;
}

int mytextW::append(const wchar_t *s, int n)
{
	if (!m_writable || !s || n < 0 || m_pos + n >= m_capacity)
		return 0;
	memcpy(m_buf + m_pos, s, sizeof(wchar_t) * static_cast<size_t>(n));
	m_pos += n;
	return 1;
}

int mytextW::append_zero()
{
	if (!m_writable || m_pos + 1 >= m_capacity)
		return 0;
	m_buf[m_pos++] = 0;
	return 1;
}
