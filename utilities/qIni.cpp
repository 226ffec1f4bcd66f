// INI reader interface: section name and the number reader shared by all.
#include "qIni.h"

#include <stdlib.h>
#include <string.h>

#include "misctext.h"

qIni::qIni()
{
	memset(m_section, 0, sizeof(m_section));
}

qIni::~qIni()
{
}

int qIni::set_section(const char *name)
{
	memset(m_section, 0, sizeof(m_section));
	if (name)
		strncpy(m_section, name, sizeof(m_section) - 1);
	return 1;
}

int qIni::get_long(int &v, const char *key, int)
{
	char buf[257];
	buf[0] = 0;
	if (get_string(buf, 256, key, nullptr) == 0)
		return 0;
	buf[256] = 0;
	const char *p = buf;
	int x = 0;
	// A leading '+' is accepted as a decimal number's sign.
	p = passspc(p);
	if (*p == '+')
		p++;
	v = _atoi(p, x) ? x : 0;
	return 1;
}

int qIni::get_entries(char *, int)
{
	return 0;
}
