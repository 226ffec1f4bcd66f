/*
 * Library side of the module adapters: owning the loader's handle and the
 * module file name that error texts carry.
 */
#include "lnxzelodll.h"

#include <dlfcn.h>
#include <string.h>

lnxzelodll::lnxzelodll()
	: m_lib(nullptr)
{
	m_moduleversion[0] = '\0';
}

lnxzelodll::~lnxzelodll()
{
	if (m_lib)
		dlclose(m_lib);
}

void lnxzelodll::set_library(void *lib, const char *path)
{
	m_lib = lib;
	const char *slash = path ? strrchr(path, '/') : nullptr;
	m_filename = slash ? slash + 1 : (path ? path : "");
}

int lnxzelodll::get_dllspecified_string(int strid, char *buffer, int size) const
{
	if (!buffer || size < 1 || strid != ZELO_IDSTR_MODULEVERSION || m_moduleversion[0] == '\0')
		return 0;
	size_t n = strnlen(m_moduleversion, sizeof(m_moduleversion));
	if (n > static_cast<size_t>(size - 1))
		n = size - 1;
	memcpy(buffer, m_moduleversion, n);
	buffer[n] = '\0';
	return 1;
}
