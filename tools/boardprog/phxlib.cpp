// Run-time binding of the Phoenix API calls boardprog makes.
#include "phxlib.h"

#include <dlfcn.h>

#include <mutex>

#include "modulefile.h"

namespace phxlib {

namespace {

// Each wrapper below passes its arguments unchanged through a table of function pointers that is
// filled from the shared library on first use. api() owns that table: it opens the library, looks
// up the names with resolve() and publishes the result only when the whole set was found. The
// wrappers test the loaded flag before they touch a pointer, so a library that matches only in
// part is treated like an absent one.
struct entries {
	decltype(&PHX_Create) create = nullptr;
	decltype(&PHX_Open) open = nullptr;
	decltype(&PHX_Close) close = nullptr;
	decltype(&PHX_Destroy) destroy = nullptr;
	decltype(&PHX_ParameterGet) get = nullptr;
	decltype(&PHX_ParameterSet) set = nullptr;
	decltype(&PHX_Action) action = nullptr;
	decltype(&PHX_CommsReceive) receive = nullptr;
	decltype(&PHX_CommsTransmit) transmit = nullptr;
	decltype(&PHX_ControlRead) controlread = nullptr;
	bool loaded = false;
};

template <typename F>
bool resolve(void *lib, const char *name, F &out)
{
	// dlsym matches a name and knows no signature. F comes from the declarations in phxapi.h, so
	// that header and the installed library must agree.
	out = reinterpret_cast<F>(dlsym(lib, name));
	return out != nullptr;
}

// Loaded once; the library stays for the life of the process, as the
// handles it gave out do.
const entries &api()
{
	static entries e;
	static std::once_flag once;
	// Concurrent first callers wait here until the attempt is over. A failed load also returns
	// normally, so it counts as done and is not repeated in this process.
	std::call_once(once, [] {
		void *lib = modulefile_dlopen("libphxapi.so", RTLD_NOW | RTLD_GLOBAL);
		if (!lib)
			return;
		// Filled aside from e: if only PHX_ControlRead is missing, nine lookups have succeeded,
		// yet e keeps its null pointers and loaded stays false.
		entries f;
		if (resolve(lib, "PHX_Create", f.create) && resolve(lib, "PHX_Open", f.open) &&
		    resolve(lib, "PHX_Close", f.close) && resolve(lib, "PHX_Destroy", f.destroy) &&
		    resolve(lib, "PHX_ParameterGet", f.get) && resolve(lib, "PHX_ParameterSet", f.set) &&
		    resolve(lib, "PHX_Action", f.action) && resolve(lib, "PHX_CommsReceive", f.receive) &&
		    resolve(lib, "PHX_CommsTransmit", f.transmit) && resolve(lib, "PHX_ControlRead", f.controlread)) {
			f.loaded = true;
			e = f;
		}
	});
	return e;
}

} // namespace

// A further API call needs a field in entries, a resolve() in api() and a wrapper of this shape;
// without the resolve(), loaded would be true over a null pointer.
etStat Create(tHandle *handle, etPhxErrHandler errorhandler)
{
	return api().loaded ? api().create(handle, errorhandler) : PHX_ERROR_BAD_HANDLE;
}

etStat Open(tHandle handle)
{
	return api().loaded ? api().open(handle) : PHX_ERROR_BAD_HANDLE;
}

etStat Close(tHandle *handle)
{
	return api().loaded ? api().close(handle) : PHX_ERROR_BAD_HANDLE;
}

etStat Destroy(tHandle *handle)
{
	return api().loaded ? api().destroy(handle) : PHX_ERROR_BAD_HANDLE;
}

etStat ParameterGet(tHandle handle, etParam param, void *value)
{
	return api().loaded ? api().get(handle, param, value) : PHX_ERROR_BAD_HANDLE;
}

etStat ParameterSet(tHandle handle, etParam param, void *value)
{
	return api().loaded ? api().set(handle, param, value) : PHX_ERROR_BAD_HANDLE;
}

etStat Action(tHandle handle, etAction action, uint32_t value, void *argument)
{
	return api().loaded ? api().action(handle, action, value, argument) : PHX_ERROR_BAD_HANDLE;
}

etStat CommsReceive(tHandle handle, uint8_t *buffer, uint32_t *count, uint32_t timeout)
{
	return api().loaded ? api().receive(handle, buffer, count, timeout) : PHX_ERROR_BAD_HANDLE;
}

etStat CommsTransmit(tHandle handle, const uint8_t *buffer, uint32_t *count, uint32_t timeout)
{
	return api().loaded ? api().transmit(handle, buffer, count, timeout) : PHX_ERROR_BAD_HANDLE;
}

etStat ControlRead(tHandle handle, etControlPort port, uint32_t *address, uint8_t *buffer, uint32_t *count,
		   uint32_t timeout)
{
	return api().loaded ? api().controlread(handle, port, address, buffer, count, timeout) : PHX_ERROR_BAD_HANDLE;
}

} // namespace phxlib
