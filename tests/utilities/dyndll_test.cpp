// Run-time loading through dyndll and its process-wide list.
#include <gtest/gtest.h>

#include <string>

#include "dyndll.h"

namespace {

// Checks that a library is loaded by load() or by the first getproc(), and that unload() clears
// the way for a new attempt. Loaded objects are chained through next from the process-wide head
// _loaded_dll. The tests share that head, so each one unloads what it loaded before its local
// objects go away.
TEST(DynDll, LoadsOnFirstLookupAndUnloads)
{
	dyndll lib(UTILPROBE_PATH);
	void *fn = reinterpret_cast<void *>(1);
	EXPECT_EQ(lib.getproc(&fn, "probe_libdir"), 1);
	EXPECT_NE(fn, nullptr);
	EXPECT_EQ(lib.is_loaded(), 1);
	EXPECT_EQ(dyndll::_loaded_dll, &lib);
	// Starts non-null, so the check below proves that a failed lookup clears the pointer.
	void *missing = reinterpret_cast<void *>(1);
	EXPECT_EQ(lib.getproc(&missing, "no_such_symbol"), 0);
	EXPECT_EQ(missing, nullptr);
	EXPECT_EQ(lib.getproc(&fn, nullptr), 0);
	EXPECT_EQ(lib.set_path("/elsewhere"), 0);  // not while loaded
	lib.unload();
	EXPECT_EQ(lib.is_loaded(), 0);
	EXPECT_EQ(dyndll::_loaded_dll, nullptr);
	lib.unload();  // twice: nothing more happens
}

TEST(DynDll, FailedLoadIsNotRetriedUntilUnload)
{
	dyndll lib("/no/such/libzelo.so");
	void *fn = nullptr;
	EXPECT_EQ(lib.getproc(&fn, "x"), 0);
	// The flag records that a load was tried, not that it worked, and this keeps the next
	// getproc() from trying again.
	EXPECT_EQ(lib.loaded, 1);
	EXPECT_EQ(dyndll::_loaded_dll, nullptr);
	EXPECT_EQ(lib.set_path(UTILPROBE_PATH), 1);
	EXPECT_EQ(lib.getproc(&fn, "probe_libdir"), 0);  // the failed attempt stands
	lib.unload();
	EXPECT_EQ(lib.getproc(&fn, "probe_libdir"), 1);
	lib.unload();
}

TEST(DynDll, ListOrderAndUnloadAll)
{
	dyndll a(UTILPROBE_PATH), b(UTILPROBE_PATH), c(UTILPROBE_PATH), never(UTILPROBE_PATH);
	ASSERT_EQ(a.load(), 1);
	ASSERT_EQ(b.load(), 1);
	ASSERT_EQ(c.load(), 1);
	EXPECT_EQ(c.load(), 1);  // loading again does not list it twice
	// The newest load is at the head: c, b, a. Unloading b from the middle must join c to a.
	EXPECT_EQ(dyndll::_loaded_dll, &c);
	EXPECT_EQ(c.next, &b);
	EXPECT_EQ(b.next, &a);
	b.unload();
	EXPECT_EQ(c.next, &a);
	never.unload();
	EXPECT_EQ(dyndll::_loaded_dll, &c);
	unload_all_dyndll();
	EXPECT_EQ(dyndll::_loaded_dll, nullptr);
	EXPECT_EQ(a.is_loaded(), 0);
	EXPECT_EQ(c.is_loaded(), 0);
}

TEST(DynDll, PathsAreBounded)
{
	const std::string longpath(300, 'p');
	dyndll lib(longpath.c_str());
	char buf[300];
	EXPECT_EQ(lib.get_path(buf, sizeof(buf)), 1);
	EXPECT_STREQ(buf, "");  // refused at construction
	EXPECT_EQ(lib.set_path("/a/libx.so"), 1);
	char small[5];
	EXPECT_EQ(lib.get_path(small, sizeof(small)), 0);
	EXPECT_STREQ(small, "");
	// The path has ten characters, so eleven bytes hold it with its terminator and nothing to
	// spare.
	char exact[11];
	EXPECT_EQ(lib.get_path(exact, sizeof(exact)), 1);
	EXPECT_STREQ(exact, "/a/libx.so");
}

} // namespace
