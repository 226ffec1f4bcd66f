/*
 * Module adapter base: the registry facts of a module and the adapter lists
 * that tell which adapter modules stand in front of its devices.
 */
#include "zelodll.h"

#include <string.h>

zelodll::zelodll()
	: m_nextadapterindex(0)
{
}

zelodll::~zelodll()
{
}

ZELOERR zelodll::allocate_adapter(int)
{
	return 0;
}

callobj *zelodll::get_nextadapterobj()
{
	return nullptr;
}

int zelodll::is_adapter_user_of(const char *name) const
{
	if (!name)
		return 0;
	for (const std::string &n : m_adapternames)
		if (n == name)
			return 1;
	return 0;
}

const char *zelodll::get_support_adapter(int i) const
{
	size_t k = i < 1 ? 0 : static_cast<size_t>(i);
	return k < m_adapternames.size() ? m_adapternames[k].c_str() : nullptr;
}

const char *zelodll::get_support_adapter_option(int i) const
{
	size_t k = i < 1 ? 0 : static_cast<size_t>(i);
	return k < m_adapteroptions.size() ? m_adapteroptions[k].c_str() : nullptr;
}
