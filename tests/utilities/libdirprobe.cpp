// A small test library: answers the configuration directory and registry
// values as a library of the kit sees them from its own file.
#include <string.h>

#include "portablelnx.h"
#include "qRegistry.h"

extern "C" {

ZELO_EXPORT int probe_libdir(char *dst, int size)
{
	return _get_libdir(reinterpret_cast<const void *>(&probe_libdir), dst, size);
}

ZELO_EXPORT const char *probe_filepath(char *dst, int size, const char *name)
{
	return get_filepath(dst, size, name);
}

ZELO_EXPORT int probe_registry(const char *section, const char *key, char *dst, int size, char *base, int basesize)
{
	qRegistry reg(0);
	const char *path = reg.get_path();
	if (base && basesize > 0) {
		strncpy(base, path, static_cast<size_t>(basesize) - 1);
		base[basesize - 1] = 0;
	}
	return reg.getString(section, key, dst, size, "none");
}

} // extern "C"
