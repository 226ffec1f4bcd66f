// Line reader and bounded writer over a caller's narrow-character buffer.
#pragma once

#include <wchar.h>

class mytextA
{
public:
	// writable 0: read-only cursor over len characters.
	mytextA(char *buf, int len, int writable = 0);
	virtual ~mytextA();

	int getline(char *&line, int &len);
	int append(const char *s, int n);
	int append(const wchar_t *s, int max);
	int append_zero();
	int position() const { return m_pos; }

private:
	char *m_buf;
	int m_pos;
	int m_capacity;
	int m_writable;
};
