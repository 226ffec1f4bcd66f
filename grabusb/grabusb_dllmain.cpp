// libgrabusb's load-time objects and its exported entry point grabproc (the
// other export, g_use_oemcutoff_size, lives with the module's settings).
#include <stdint.h>

#include "module_grabiidcusb.h"
#include "portablelnx.h"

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
