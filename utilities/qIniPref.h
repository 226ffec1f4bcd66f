// INI reader over a preference file. Preference files are never read, so
// every caller falls back to its own default.
#pragma once

#include "qIni.h"

class qIniPref : public qIni
{
public:
	explicit qIniPref(int unused = 0);
	~qIniPref() override;

	int set_zeloprefpath(const char *name);
	int get_string(char *dst, int size, const char *key, const char *def = nullptr) override;
	const char *get_path() const { return m_path; }

private:
	char m_path[260];
};
