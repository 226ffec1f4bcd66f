// One loaded grabber module: the shared library, its grabproc entry and the
// module-level grabber messages the camera module sends it (initialise,
// grabber count, grabber handles, uninitialise).
#pragma once

#include <stdint.h>

#include "dyndll.h"
#include "grabmsg.h"

class grabbase3;

// Built per registry file and passed by value.
struct dllgrab_loadoption
{
	int32_t by_preinitialize;
	int32_t by_initialize;
	int32_t selector;
	int32_t property_apilevel;
	uint32_t guidflags;
	const char *argtext;
	const int32_t *optionwords;
	int32_t flags; // bit 0: thread protection of lock data off
};
static_assert(sizeof(dllgrab_loadoption) == 48, "load options are 48 bytes");

class dllgrab : public dyndll
{
public:
	explicit dllgrab(const char *librarypath);
	~dllgrab() override;

	using dyndll::load;
	// 1 when the library was loaded and the entry found; else 0 and nothing
	// stays loaded.
	int load(const char *entry);
	// 1 or 0; err receives the module's answer.
	int initialize(int32_t &err, const char *sectionpath, const dllgrab_loadoption &opt, const char *argtext);
	int getgrabbercount();
	// 1 and a new bridge, or 0.
	int getgrabberhandle(int index, grabbase3 *&grabber);
	void unload(unsigned surprise);
	int32_t grabproc(_grabbase *handle, _grabmsg *message);
	const char *get_regpath() const { return m_regpath; }
	const char *get_librarypath() const { return m_librarypath; }
	int is_multigrabber() const { return m_moduleflags & 1; }

	dllgrab *m_nextgrab;
	int32_t m_apiflag_new;
	int32_t m_apiflag_supported;

private:
	using dyndll::unload;

	char m_librarypath[260];
	int32_t m_moduleflags;
	char *m_regpath;
	GRABPROC m_entry;
};
