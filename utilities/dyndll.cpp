// Run-time loaded shared library on a process-wide list of loaded ones.
#include "dyndll.h"

#include <dlfcn.h>
#include <string.h>

#include "modulefile.h"

// Loads shared libraries by path and links the loaded objects through next into one process-wide
// list, newest first. A successful load puts the object at the head, getproc loads on first use,
// and unload closes the library and unlinks the object. unload_all keeps unloading the head until
// the list is empty.
dyndll *dyndll::_loaded_dll = nullptr;

dyndll::dyndll()
	: next(nullptr), loaded(0), lib(nullptr)
{
	memset(path, 0, sizeof(path));
}

dyndll::dyndll(const char *p)
	: dyndll()
{
	set_path(p);
}

dyndll::~dyndll()
{
}

int dyndll::load(int)
{
	// Marks the attempt, not its success: after a failed load getproc does not try again until
	// unload clears the mark.
	loaded = 1;
	if (lib)
		return 1;  // already loaded: never put on the list twice
	if (!path[0])
		return 0;
	lib = modulefile_dlopen(path, RTLD_NOW | RTLD_GLOBAL);
	if (!lib) {
		// Reading the error clears it, so a later dlerror call does not report this failure.
		dlerror();
		return 0;
	}
	next = _loaded_dll;
	_loaded_dll = this;
	return 1;
}

int dyndll::getproc(void **out, const char *name)
{
	if (!loaded && !load(0))
		return 0;
	if (!lib || !name || !out)
		return 0;
	*out = dlsym(lib, name);
	return *out ? 1 : 0;
}

void dyndll::unload()
{
	if (lib) {
		dlclose(lib);
		lib = nullptr;
	}
	if (_loaded_dll == this) {
		_loaded_dll = next;
	} else {
		for (dyndll *p = _loaded_dll; p; p = p->next) {
			if (p->next == this) {
				p->next = next;
				break;
			}
		}
	}
	next = nullptr;
	loaded = 0;
}

int dyndll::set_path(const char *p)
{
	if (lib)
		return 0;
	if (!p) {
		path[0] = 0;
		return 1;
	}
	const size_t n = strlen(p);
	if (n >= sizeof(path))
		return 0;
	memcpy(path, p, n + 1);
	return 1;
}

int dyndll::get_path(char *dst, int size) const
{
	if (!dst || size <= 0)
		return 0;
	const size_t n = strlen(path);
	if (n >= static_cast<size_t>(size)) {
		dst[0] = 0;
		return 0;
	}
	memcpy(dst, path, n + 1);
	return 1;
}

void dyndll::unload_all()
{
	while (_loaded_dll)
		_loaded_dll->unload();
}

void unload_all_dyndll()
{
	dyndll::unload_all();
}
