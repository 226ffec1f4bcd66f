// Read-only configuration registry: one plain text file per section in the
// registry directory "modules/" of the library's configuration directory.
// Each line is a key word at its start and a value word; lines are read
// whole. Only regular files of at most 1 MiB are read as sections.
#pragma once

// Configuration directory (ending in "/") of the library that holds address;
// 1, or 0 with dst empty when it cannot be found or does not fit in size.
int _get_libdir(const void *address, char *dst, int size);
// The calling library's configuration directory followed by name; dst, or
// null (dst empty) when it cannot be found or does not fit in size.
char *get_filepath(char *dst, int size, const char *name);

class qRegistry
{
public:
	explicit qRegistry(int flag = 0);
	qRegistry(const char *path, int flag);
	virtual ~qRegistry();

	qRegistry(const qRegistry &) = delete;
	qRegistry &operator=(const qRegistry &) = delete;

	virtual int set_path(const char *path);
	virtual const char *get_path();
	virtual void set_3264_simultaneously(int);
	virtual int getString(const char *section, const char *key, char *dst, int size, const char *def = nullptr);
	virtual int getStringLength(int &length, const char *section, const char *key);
	virtual int writeString(const char *section, const char *key, const char *value);
	virtual int getBinary(const char *section, const char *key, void *dst, int size);
	virtual int writeBinary(const char *section, const char *key, void *data, int size);
	virtual int getLong(const char *section, const char *key, int def);
	virtual int writeLong(const char *section, const char *key, int value);
	virtual int removeEntry(const char *section, const char *key);
	virtual int removeSection(const char *section);
	virtual int is_exist_section(const char *section);
	virtual int get_entry_bytesize(const char *section, const char *key);
	virtual int findfirst(const char *subdirectory, char *name, int size, int unused = 0);
	virtual int findnext(char *name, int size);
	virtual void findclose();

	// Where this library says why a section file was refused (its own log);
	// null: nowhere. Each library that links the registry has its own.
	static void set_notice(void (*notice)(const char *text));

	int flag;

	struct state;

private:
	state *m_state;
};
