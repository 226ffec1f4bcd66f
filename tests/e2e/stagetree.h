// The simulated installation build/stage-sim as an application meets it:
// a copy of the staged tree with its libraries loaded from the copy.
#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

#include "apitree.h"

namespace zelotest {

namespace fs = std::filesystem;

// The staged tree, copied once for the suite, and its libraries loaded from
// the copy: the camera and grabber modules first, so that the front's
// bare-name loads find these copies (a sanitizer's loader does not search
// the front's run path) and each module reads the copy's settings.
class stage
{
public:
	explicit stage(const char *name = "stagesim") : tree(name)
	{
		fs::copy(STAGESIM_DIR, root(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
		for (const auto &entry : fs::directory_iterator(root() + "/api/etc/modules")) {
			if (entry.path().extension() == ".state")
				fs::remove(entry.path());
		}
		for (const char *name : { "libzelodig.so.4", "libgrabsim.so", "libzeloapi.so" }) {
			void *h = dlopen((root() + "/api/" + name).c_str(), RTLD_NOW | RTLD_GLOBAL);
			if (h == nullptr) {
				const char *why = dlerror();
				failure = why != nullptr ? why : name;
				return;
			}
			libs.push_back(h);
		}
		front = libs.back();
	}
	~stage()
	{
		for (auto it = libs.rbegin(); it != libs.rend(); ++it)
			dlclose(*it);
	}
	std::string root() const { return tree.root() + "/stage"; }

	template <typename F>
	F fn(const char *name) const
	{
		return reinterpret_cast<F>(dlsym(front, name));
	}

	zelotest::ApiTree tree;
	std::vector<void *> libs;
	void *front = nullptr;
	std::string failure;
};

} // namespace zelotest
