// The old interface's argument text through the public old header: the
// items of the application's text reach the camera module's discovery whole,
// also behind a registry folder of 150 characters.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "apitree.h"
#include "zeloapi3.h"

namespace {

#define OLDAPI(name) auto name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name))

struct Discovered {
	bool initialised;
	int32_t count;
	std::string log;
};

// Initialises the old interface with the registry in a deep folder and the
// application's items after its regpath; what discovery made of it.
Discovered discover_with(const std::string &items)
{
	zelotest::ApiTree tree{ "e2eoldinit" };
	tree.addLibrary(ZELOAPI_LIB);
	tree.addLibraryAs(E2E_MODULE, "libzelodig.so");
	tree.addLibraryAs(GRABSIM_LIBRARY, "libgrabsim.so");
	const std::string folder = "modules/" + std::string(150, 'f') + "/";
	tree.writeEtc(folder + "zelodig.conf", "path\t" + tree.api() + "libzelodig.so\n");
	// A camera of the test view's type whose serial line names a model of
	// another type: a grabber made direct asks the line and finds no view.
	tree.writeEtc(folder + "grabsim.conf",
		      "path libgrabsim.so\ncamera.type 11\ncamera.model K62293\ngrabber.name SIM7\n");
	// Option 0x10: the module's discovery records go into the call log.
	const std::string logfile = tree.root() + "/zelo.log";
	tree.writeEtc("zelolog.conf", "apilog.enable\t16\napilog.output\t" + logfile + "\n");

	Discovered d{ false, 0, "" };
	void *lib = dlopen((tree.api() + "libzeloapi.so").c_str(), RTLD_NOW | RTLD_LOCAL);
	if (lib == nullptr) {
		ADD_FAILURE() << dlerror();
		return d;
	}
	OLDAPI(zelo_init);
	OLDAPI(zelo_uninit);
	const std::string text = "regpath=" + tree.etc() + folder + (items.empty() ? "" : "|" + items);
	d.initialised = zelo_init(nullptr, &d.count, text.c_str()) != 0;
	zelo_uninit(nullptr, nullptr);
	dlclose(lib);
	d.log = zelotest::readFile(logfile);
	return d;
}

bool said(const Discovered &d, const std::string &text)
{
	return d.log.find(text) != std::string::npos;
}

} // namespace

TEST(OldInterfaceInit, ArgumentItemsBehindALongRegistryFolderReachDiscovery)
{
	// Without an item the grabber reports the test view's camera type.
	Discovered plain = discover_with("");
	EXPECT_TRUE(plain.initialised);
	EXPECT_EQ(1, plain.count);
	EXPECT_FALSE(said(plain, "camera model \"K62293\""));

	// GRABBER=DIRECT, or DIRECT for this grabber by its name: discovery asks
	// the serial line, which names a camera without a view here.
	for (const char *item : { "GRABBER=DIRECT", "SIM7=DIRECT" }) {
		SCOPED_TRACE(item);
		Discovered direct = discover_with(item);
		EXPECT_FALSE(direct.initialised);
		EXPECT_EQ(0, direct.count);
		EXPECT_TRUE(said(direct, "camera model \"K62293\" type 1"));
	}
}
