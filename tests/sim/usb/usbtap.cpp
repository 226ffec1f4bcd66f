// Definitions that take the place of libusb's own for the code linked into
// the same executable (see usbtap.h).
#include "usbtap.h"

#include <dlfcn.h>
#include <string.h>
#include <usb.h>

#include <mutex>

namespace {

// Each wrapper calls the library's own function with unchanged arguments, then appends the
// arguments and result to one list shared by the whole process. usbtap_calls returns a copy of
// that list in recorded order, and usbtap_clear empties it between steps of a test.
std::mutex g_lock;
std::vector<usbtap_call> g_calls;

template <typename F>
F real(const char *name)
{
	// RTLD_NEXT searches the objects loaded after this one; a plain lookup of the name could find
	// the wrapper itself and recurse without end.
	return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void add(const char *fn, int ep, int size, int timeout, int result)
{
	std::lock_guard<std::mutex> g(g_lock);
	g_calls.push_back({ fn, ep, size, timeout, result });
}

} // namespace

std::vector<usbtap_call> usbtap_calls(const char *fn)
{
	std::lock_guard<std::mutex> g(g_lock);
	std::vector<usbtap_call> out;
	for (const usbtap_call &c : g_calls) {
		// A null fn selects the whole list.
		if (!fn || c.fn == fn)
			out.push_back(c);
	}
	return out;
}

void usbtap_clear()
{
	std::lock_guard<std::mutex> g(g_lock);
	g_calls.clear();
}

extern "C" int usb_bulk_read(usb_dev_handle *dev, int ep, char *bytes, int size, int timeout)
{
	static auto f = real<int (*)(usb_dev_handle *, int, char *, int, int)>("usb_bulk_read");
	const int r = f(dev, ep, bytes, size, timeout);
	// Added once the call has returned, since the result belongs in the entry; g_lock is therefore
	// not held while a transfer waits.
	add("usb_bulk_read", ep, size, timeout, r);
	return r;
}

extern "C" int usb_bulk_write(usb_dev_handle *dev, int ep, const char *bytes, int size, int timeout)
{
	static auto f = real<int (*)(usb_dev_handle *, int, const char *, int, int)>("usb_bulk_write");
	const int r = f(dev, ep, bytes, size, timeout);
	add("usb_bulk_write", ep, size, timeout, r);
	return r;
}

extern "C" int usb_control_msg(usb_dev_handle *dev, int requesttype, int request, int value, int index,
			       char *bytes, int size, int timeout)
{
	static auto f = real<int (*)(usb_dev_handle *, int, int, int, int, char *, int, int)>("usb_control_msg");
	const int r = f(dev, requesttype, request, value, index, bytes, size, timeout);
	add("usb_control_msg", requesttype, size, timeout, r);
	return r;
}
