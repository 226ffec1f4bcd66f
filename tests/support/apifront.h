// The front library as an application loads it, from a temporary
// installation tree: the tree holds libzeloapi, the camera module and the
// grabber modules a test adds with their registry files, and the test
// reaches the public calls through the loaded copy (ZELO_API). The calls
// every end-to-end run makes (init, open, device strings, waits, frame
// locks) are here once.
#pragma once

#include <dlfcn.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "apitree.h"
#include "zeloapi4.h"

namespace zelotest {

// The capture calls every end-to-end run makes, on the handle of a loaded
// front library: ApiFront's tests reach them through its members, a test
// that loads the front itself through its handle.

// Waits for one of the events in `mask`: the events that happened, or the
// wait's failure. The default time-out only ends a wait for events that
// never come: a loaded machine running sanitized builds may take seconds
// for a large simulated frame.
inline int wait_for(void *lib, HZELOWAIT hwait, int mask, int timeout = 30000)
{
	auto start = reinterpret_cast<decltype(&::zelowait_start)>(dlsym(lib, "zelowait_start"));
	ZELOWAIT_START param;
	memset(&param, 0, sizeof(param));
	param.size = sizeof(param);
	param.eventmask = mask;
	param.timeout = timeout;
	const int err = start(hwait, &param);
	return err < 0 ? err : param.eventhappened;
}
// Opens a wait handle on the device: the handle, or null when the open
// fails.
inline HZELOWAIT open_wait(void *lib, HZELO h)
{
	auto open = reinterpret_cast<decltype(&::zelowait_open)>(dlsym(lib, "zelowait_open"));
	ZELOWAIT_OPEN param;
	memset(&param, 0, sizeof(param));
	param.size = sizeof(param);
	param.hzelo = h;
	return open(&param) == 1 ? param.hwait : nullptr;
}
// Waits through a capture's frames until its cycle ends, `waits` waits at
// the most: the events of the last wait (ZELOWAIT_CAPEVENT_CYCLEEND among
// them when the cycle ended), 0 when a wait failed.
inline int wait_cycle_end(void *lib, HZELOWAIT hwait, int waits = 20, int timeout = 30000)
{
	int happened = 0;
	for (int i = 0; i < waits && !(happened & ZELOWAIT_CAPEVENT_CYCLEEND); i++) {
		happened = wait_for(lib, hwait, ZELOWAIT_CAPEVENT_FRAMEREADY | ZELOWAIT_CAPEVENT_CYCLEEND, timeout);
		if (happened <= 0)
			return 0;
	}
	return happened;
}
// Locks frame `index` of the device's frames (-1: the newest): the lock's
// answer, the frame in `frame`.
inline int lock_frame(void *lib, HZELO h, int index, ZELOBUF_FRAME &frame)
{
	auto lockframe = reinterpret_cast<decltype(&::zelobuf_lockframe)>(dlsym(lib, "zelobuf_lockframe"));
	memset(&frame, 0, sizeof(frame));
	frame.size = sizeof(frame);
	frame.iFrame = index;
	return lockframe(h, &frame);
}

class ApiFront
{
public:
	explicit ApiFront(const std::string &tag) : tree(tag) {}
	~ApiFront()
	{
		if (lib != nullptr)
			dlclose(lib);
	}
	ApiFront(const ApiFront &) = delete;
	ApiFront &operator=(const ApiFront &) = delete;

	// Copies the front library and the camera module into api/ and
	// registers the module: under its own file name with its links when
	// `as` is empty, else as `as`. Returns the registered path.
	std::string addFrontAndModule(const std::string &front, const std::string &module, const std::string &as = "")
	{
		tree.addLibrary(front);
		const std::string path = as.empty() ? tree.addLibrary(module) : tree.addLibraryAs(module, as);
		tree.writeEtc("modules/zelodig.conf", "path\t" + path + "\n");
		return path;
	}
	// Copies a grabber module into api/ as lib<name>.so and writes its
	// registry file with the given keys.
	void addGrabber(const std::string &file, const std::string &name, const std::string &keys = "")
	{
		tree.addLibraryAs(file, "lib" + name + ".so");
		tree.writeEtc("modules/" + name + ".conf", "path lib" + name + ".so\n" + keys);
	}
	// Loads the front library from the tree; false (dlerror() tells why)
	// when it cannot.
	bool load()
	{
		lib = dlopen((tree.api() + "libzeloapi.so").c_str(), RTLD_NOW | RTLD_LOCAL);
		return lib != nullptr;
	}

	template <typename F>
	F fn(const char *name)
	{
		return reinterpret_cast<F>(dlsym(lib, name));
	}

	// Initialises the front: the call's error, or the device count.
	int init_count()
	{
		auto init = fn<decltype(&::zeloapi_init)>("zeloapi_init");
		ZELOAPI_INIT param;
		memset(&param, 0, sizeof(param));
		param.size = sizeof(param);
		const int err = init(&param);
		return err < 0 ? err : param.iDeviceCount;
	}
	// Opens a device: the open's answer, the handle in `h`.
	int open_device(HZELO &h, int index = 0)
	{
		auto open = fn<decltype(&::zelodev_open)>("zelodev_open");
		ZELODEV_OPEN param;
		memset(&param, 0, sizeof(param));
		param.size = sizeof(param);
		param.index = index;
		const int err = open(&param);
		h = param.hzelo;
		return err;
	}
	// Initialises the front and opens its first device: the handle, or
	// null when there is no device to open.
	HZELO init_and_open()
	{
		HZELO h = nullptr;
		if (init_count() < 1 || open_device(h) != 1)
			return nullptr;
		return h;
	}
	// Closes the device (when open) and uninitialises the front.
	void close_and_uninit(HZELO h)
	{
		if (h != nullptr)
			fn<decltype(&::zelodev_close)>("zelodev_close")(h);
		fn<decltype(&::zeloapi_uninit)>("zeloapi_uninit")();
	}
	// A device string, or "(none)" when the device has none.
	std::string device_string(HZELO h, int id)
	{
		auto getstring = fn<decltype(&::zelodev_getstring)>("zelodev_getstring");
		char text[256] = {};
		ZELODEV_STRING s;
		memset(&s, 0, sizeof(s));
		s.size = sizeof(s);
		s.iString = id;
		s.text = text;
		s.textbytes = sizeof(text);
		return getstring(h, &s) == 1 ? std::string(text) : std::string("(none)");
	}
	// The capture calls above on this front.
	int wait_for(HZELOWAIT hwait, int mask, int timeout = 30000)
	{
		return zelotest::wait_for(lib, hwait, mask, timeout);
	}
	HZELOWAIT open_wait(HZELO h) { return zelotest::open_wait(lib, h); }
	int wait_cycle_end(HZELOWAIT hwait, int waits = 20) { return zelotest::wait_cycle_end(lib, hwait, waits); }
	int lock_frame(HZELO h, int index, ZELOBUF_FRAME &frame) { return zelotest::lock_frame(lib, h, index, frame); }

	ApiTree tree;
	void *lib = nullptr;
};

// The lines of a file (a simulator's log), without their ends.
inline std::vector<std::string> fileLines(const std::string &path)
{
	std::vector<std::string> out;
	std::istringstream in(readFile(path));
	std::string line;
	while (std::getline(in, line))
		out.push_back(line);
	return out;
}

} // namespace zelotest

// A public call through the loaded front: ZELO_API(r, zelodev_open) gives a
// local `zelodev_open` with the header's type.
#define ZELO_API(r, name) auto name = (r).fn<decltype(&::name)>(#name)
