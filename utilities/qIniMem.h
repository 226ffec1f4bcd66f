// INI reader over an in-memory document held as wide text.
#pragma once

#include <wchar.h>

#include "qIni.h"

class qIniMem : public qIni
{
public:
	qIniMem();
	~qIniMem() override;

	int setup(const char *text, int size);
	int set_section(const char *name) override;
	int get_string(char *dst, int size, const char *key, const char *def = nullptr) override;
	int get_entries(char *dst, int size) override;

private:
	int select(const char *name);

	wchar_t *m_doc;
	int m_len;
	const wchar_t *m_start;
};
