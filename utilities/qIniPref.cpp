// Preference-file INI reader: builds the path but never reads the file, so
// every caller falls back to its own default.
#include "qIniPref.h"

#include <stdio.h>
#include <string.h>

qIniPref::qIniPref(int)
{
	memset(m_path, 0, sizeof(m_path));
}

qIniPref::~qIniPref()
{
}

int qIniPref::set_zeloprefpath(const char *name)
{
	if (!name)
		return 0;
	int n = snprintf(m_path, sizeof(m_path), "/etc/ZELOAPI/%s.conf", name);
	if (n < 0 || static_cast<size_t>(n) >= sizeof(m_path)) {
		m_path[0] = 0;
		return 0;
	}
	return 1;
}

int qIniPref::get_string(char *, int, const char *, const char *)
{
	return 0;
}
