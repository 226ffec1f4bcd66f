// The library's load-time objects and its one exported entry, zeloproc.
#include <dlfcn.h>
#include <stdint.h>

#include <atomic>
#include <mutex>

#include "cboundary.h"
#include "portablelnx.h"
#include "zelodig.h"

module_zelodig aModule;

namespace {

std::once_flag g_attached;
// Set once the module knows its own file: later calls skip the once-flag
// (whose every pass sets thread-local state).
std::atomic<bool> g_attachdone{ false };

void on_loadlibzeloapi()
{
	Dl_info info;
	if (dladdr((void *)&on_loadlibzeloapi, &info) != 0 && info.dli_fname != nullptr)
		theModuleZELO->on_dllprocessattach(info.dli_fname);
}

} // namespace

// The exact type the front calls through (ZELOPROC), so the call matches the
// definition.
extern "C" ZELO_EXPORT ZELOERR zeloproc(void *entryhandle, ZELOMSG *msg)
{
	HZELO handle = static_cast<HZELO>(entryhandle);
	if (msg == nullptr)
		return 0x03000000;
	if (theModuleZELO == nullptr)
		return (int32_t)0x80000807;
	return cboundary_call<int32_t>("libzelodig", (int32_t)0x80000203 /* out of memory */,
				       (int32_t)0x80000F0B /* unknown error */, [&] {
					       // Other threads wait until the module knows its own file.
					       if (!g_attachdone.load(std::memory_order_acquire)) {
						       std::call_once(g_attached, on_loadlibzeloapi);
						       g_attachdone.store(true, std::memory_order_release);
					       }
					       return theModuleZELO->zeloproc(handle, msg);
				       });
}
