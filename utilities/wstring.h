// Owned wide-character string converted from multibyte text.
#pragma once

#include <wchar.h>

class wstring
{
public:
	wstring();
	~wstring();

	wstring(const wstring &) = delete;
	wstring &operator=(const wstring &) = delete;

	int setup(const char *text, int max);
	// Hands the string (length in wide characters with the terminator) over.
	int transfer_to(wchar_t *&s, int &len);
	const wchar_t *c_str() const { return m_str; }
	int length() const { return m_len; }

private:
	wchar_t *m_str;
	int m_len;
};
