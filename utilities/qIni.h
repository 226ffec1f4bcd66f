// INI-style settings reader interface; implementations choose the storage.
#pragma once

// Leaves storage to get_string(), which each concrete reader must supply, while the section name
// and the number parsing are shared here.
class qIni
{
public:
	qIni();
	virtual ~qIni();

	virtual int get_string(char *dst, int size, const char *key, const char *def) = 0;
	virtual int set_section(const char *name);
	virtual int get_long(int &v, const char *key, int unused = 0);
	virtual int get_entries(char *dst, int size);

	const char *get_section() const { return m_section; }

protected:
	char m_section[128];
};
