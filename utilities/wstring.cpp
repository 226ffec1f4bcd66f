// Owned wide string made from multibyte text.
#include "wstring.h"

#include "mbconv.h"

wstring::wstring()
	: m_str(nullptr), m_len(0)
{
}

wstring::~wstring()
{
	delete[] m_str;
}

int wstring::setup(const char *text, int max)
{
	delete[] m_str;
	m_str = nullptr;
	m_len = 0;
	if (max <= 0)
		return 0;
	int n = 0;
	m_str = mb_to_wide(text, static_cast<size_t>(max), n);
	if (!m_str)
		return 0;
	// The count includes the terminator, as transfer_to hands it over.
	m_len = n + 1;
	return 1;
}

int wstring::transfer_to(wchar_t *&s, int &len)
{
	if (!m_str)
		return 0;
	s = m_str;
	len = m_len;
	// The caller owns the array from here on; without this the destructor would delete it too.
	m_str = nullptr;
	m_len = 0;
	return 1;
}
