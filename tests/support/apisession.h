// A device of a loaded front opened the way most end-to-end runs open it:
// frames allocated and a wait handle, each step checked, and closed again
// with checks. A test derives from it to add what it checks of the frames.
#pragma once

#include <gtest/gtest.h>

#include "apifront.h"

namespace zelotest {

// Closes the wait handle, releases the frames and closes the device, on a
// loaded front, each call answering 1.
inline void expect_closed(void *lib, HZELO h, HZELOWAIT hwait)
{
	auto call = [lib](const char *name) { return dlsym(lib, name); };
	EXPECT_EQ(1, reinterpret_cast<decltype(&::zelowait_close)>(call("zelowait_close"))(hwait));
	EXPECT_EQ(1, reinterpret_cast<decltype(&::zelobuf_release)>(call("zelobuf_release"))(h, 0));
	EXPECT_EQ(1, reinterpret_cast<decltype(&::zelodev_close)>(call("zelodev_close"))(h));
}

struct ApiSession {
	void *lib;
	HZELO h = nullptr;
	HZELOWAIT hwait = nullptr;

	// Opens device `index` of the front loaded as `frontlib` and allocates
	// `frames` frames.
	ApiSession(void *frontlib, int frames, int index = 0) : lib(frontlib)
	{
		ZELODEV_OPEN open;
		memset(&open, 0, sizeof(open));
		open.size = sizeof(open);
		open.index = index;
		EXPECT_EQ(1, call<decltype(&::zelodev_open)>("zelodev_open")(&open));
		h = open.hzelo;
		EXPECT_EQ(1, call<decltype(&::zelobuf_alloc)>("zelobuf_alloc")(h, frames));
		hwait = open_wait(lib, h);
		EXPECT_NE(nullptr, hwait);
	}
	// Closes the wait handle, releases the frames and closes the device.
	void close() { expect_closed(lib, h, hwait); }

private:
	template <typename F>
	F call(const char *name)
	{
		return reinterpret_cast<F>(dlsym(lib, name));
	}
};

} // namespace zelotest
