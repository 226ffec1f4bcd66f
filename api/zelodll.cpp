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

namespace {

/*
 * Entry i of an adapter list (the first for i below 1). A list of n entries
 * answers its closing empty text at n and null past it; a module that names
 * no adapter has no list and answers null.
 */
const char *list_entry(const std::vector<std::string> &list, int i)
{
	const size_t k = i < 1 ? 0 : static_cast<size_t>(i);
	if (k < list.size())
		return list[k].c_str();
	return k == list.size() && !list.empty() ? "" : nullptr;
}

} // namespace

const char *zelodll::get_support_adapter(int i) const
{
	return list_entry(m_adapternames, i);
}

const char *zelodll::get_support_adapter_option(int i) const
{
	return list_entry(m_adapteroptions, i);
}
