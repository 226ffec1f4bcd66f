// The camera module exports the gen-2 model classifier beside zeloproc.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdint.h>

namespace {

// Loads the module, finds get_vexor2type by name and calls it through this pointer type; the cast
// checks nothing, so the signature must match.
typedef bool (*classifier)(const char *, const char *, int32_t &, int &);

TEST(Vexor2Export, CameraModuleClassifiesK40071)
{
	void *lib = dlopen(ZELODIG_LIB, RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(nullptr, lib) << dlerror();
	classifier f = reinterpret_cast<classifier>(dlsym(lib, "get_vexor2type"));
	ASSERT_NE(nullptr, f);
	int32_t model = 0;
	// Starts at -1 so that the 0 expected below shows the call wrote it.
	int value = -1;
	EXPECT_TRUE(f("K40071-02", "1.00.00", model, value));
	EXPECT_EQ(296, model);
	EXPECT_EQ(0, value);
	EXPECT_FALSE(f("K71032-01", "1.00.00", model, value));
	dlclose(lib);
}

} // namespace
