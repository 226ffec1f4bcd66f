// Line reader and bounded writer over a caller's wide-character buffer.
#pragma once

#include <wchar.h>

class mytextW
{
public:
	mytextW(wchar_t *buf, int len, int writable = 0);
	virtual ~mytextW();

	int getline(wchar_t *&line, int &len);
	int append(const wchar_t *s, int n);
	int append_zero();
	int position() const { return m_pos; }

private:
	wchar_t *m_buf;
	int m_pos;
	int m_capacity;
	int m_writable;
};
