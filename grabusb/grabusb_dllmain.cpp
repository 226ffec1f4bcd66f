// libgrabusb's load-time objects and its exported entry points: grabproc and
// the OEM cut-off switch g_use_oemcutoff_size.
#include <stdint.h>

#include "module_grabiidcusb.h"
#include "portablelnx.h"

// When not 0, the IIDC model initialisers reserve OEM cut-off modes.
extern "C" {
ZELO_EXPORT int32_t g_use_oemcutoff_size = 0;
}

module_grabiidcusb aModuleGrabberIIDCusbzelo;

namespace {

// The library's load hook, after the module object (same file: built in
// this order).
struct my_dllload
{
	my_dllload() { aModuleGrabberIIDCusbzelo.on_dllprocessattach(); }
} g_dllload;

} // namespace

extern "C" ZELO_EXPORT _graberr grabproc(_grabbase *handle, _grabmsg *message)
{
	return module_grab::grabproc(theModuleGrabUsb, handle, message);
}
