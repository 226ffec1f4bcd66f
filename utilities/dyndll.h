// A shared library loaded at run time by path. Every loaded object stands on
// one process-wide list so that all of them can be unloaded together.
#pragma once

class dyndll
{
public:
	dyndll();
	explicit dyndll(const char *path);
	virtual ~dyndll();

	dyndll(const dyndll &) = delete;
	dyndll &operator=(const dyndll &) = delete;

	virtual int load(int unused = 0);
	virtual void unload();
	virtual int getproc(void **out, const char *name);

	// 0 while loaded or when path does not fit.
	int set_path(const char *path);
	// 0 (dst empty) when the path does not fit in size.
	int get_path(char *dst, int size) const;
	int is_loaded() const { return lib != nullptr; }

	static void unload_all();
	static dyndll *_loaded_dll;

	dyndll *next;
	int loaded;
	char path[260];
	void *lib;
};

void unload_all_dyndll();
