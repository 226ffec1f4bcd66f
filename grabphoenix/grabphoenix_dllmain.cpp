// libgrabphoenix's load-time objects and its exported entry point grabproc.
#include <stdint.h>

#include "module_grabphoenix.h"
#include "portablelnx.h"

namespace {

// The library's load hook, before the module object (same file: built in
// this order).
struct my_dllload
{
	my_dllload() { module_grabphoenix::on_dllprocessattach(); }
} g_dllload;

} // namespace

module_grabphoenix aModuleGrabberPhoenix;

extern "C" ZELO_EXPORT _graberr grabproc(_grabbase *handle, _grabmsg *message)
{
	return module_grab::grabproc(theModuleGrabPhoenix, handle, message);
}
