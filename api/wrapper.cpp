/* Entry wrapper: hands every call to one module and restores the old entry when it goes. */
#include "wrapper.h"

#include <dlfcn.h>

zelowrapper::zelowrapper(ZELOPROC entry, void *lib)
	: m_entry(entry), m_lib(lib), m_previous(theEntry)
{
	theEntry = this;
}

zelowrapper::~zelowrapper()
{
	if (theEntry == this)
		theEntry = m_previous;
	if (m_lib)
		dlclose(m_lib);
}

ZELOERR zelowrapper::zeloproc(void *handle, ZELOMSG *msg)
{
	return m_entry ? m_entry(handle, msg) : ZELOERR_UNREACH;
}
