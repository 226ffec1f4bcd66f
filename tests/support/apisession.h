// A device of a loaded front opened the way most end-to-end runs open it:
// frames allocated and a wait handle, each step checked, and closed again
// with checks. A test derives from it to add what it checks of the frames.
#pragma once

#include <gtest/gtest.h>

#include "apifront.h"

namespace zelotest {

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
	void close()
	{
		EXPECT_EQ(1, call<decltype(&::zelowait_close)>("zelowait_close")(hwait));
		EXPECT_EQ(1, call<decltype(&::zelobuf_release)>("zelobuf_release")(h, 0));
		EXPECT_EQ(1, call<decltype(&::zelodev_close)>("zelodev_close")(h));
	}

private:
	template <typename F>
	F call(const char *name)
	{
		return reinterpret_cast<F>(dlsym(lib, name));
	}
};

} // namespace zelotest
