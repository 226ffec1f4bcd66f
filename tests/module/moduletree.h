// A camera module loaded from a temporary installation tree: libzelodig
// copied into <root>/api/ with the grabber modules a test adds, the module
// registry written by the test, and the module's entry resolved, so that a
// test speaks to the module as the front library does.
#pragma once

#include <dlfcn.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "apitree.h"
#include "i_zelolog.h"
#include "zelomsg.h"

namespace zelotest {

/* The module entry as the front calls it (zelomsg.h). */
typedef ZELOPROC ZELOPROC_FN;

class ModuleTree
{
public:
	explicit ModuleTree(const std::string &tag) : tree(tag)
	{
		libpath = tree.addLibrary(ZELODIG_LIBRARY);
	}
	~ModuleTree() { unload(); }

	// Loads the module; false (with the reason in error) when it cannot.
	bool load()
	{
		lib = dlopen(libpath.c_str(), RTLD_NOW | RTLD_LOCAL);
		if (lib == nullptr) {
			error = dlerror();
			return false;
		}
		proc = (ZELOPROC_FN)dlsym(lib, "zeloproc");
		return proc != nullptr;
	}

	void unload()
	{
		if (lib != nullptr) {
			if (proc != nullptr)
				send(0x2001);
			dlclose(lib);
		}
		lib = nullptr;
		proc = nullptr;
	}

	int32_t send(int32_t id, int32_t param = 0, void *data = nullptr, int32_t bytes = 0, HZELO handle = nullptr)
	{
		ZELOMSG msg;
		memset(&msg, 0, sizeof msg);
		msg.id = id;
		msg.param = param;
		msg.data = data;
		msg.bytes = bytes;
		return proc(handle, &msg);
	}

	std::string regpath() const { return tree.etc() + "modules/"; }
	std::string argtext(const std::string &more = "") const
	{
		return "regpath=" + regpath() + (more.empty() ? "" : "|" + more);
	}
	// Pre-initialise and initialise with an argument text; the second answer.
	int32_t init_text(const std::string &more = "", int32_t *pre = nullptr)
	{
		std::string text = argtext(more);
		int32_t r = send(0x2004, 0, (void *)text.c_str(), (int32_t)text.size() + 1);
		if (pre != nullptr)
			*pre = r;
		if (r < 0)
			return r;
		return send(0x2000, 0, (void *)text.c_str(), (int32_t)text.size() + 1);
	}
	int32_t device_count()
	{
		int32_t count = -1;
		send(0x2041, 0xF0010, &count, 4);
		return count;
	}
	std::string lasterror_text(int bytes = 256)
	{
		std::vector<char> buf((size_t)bytes + 1, 'x');
		send(0x1311, 0, buf.data(), bytes);
		return std::string(buf.data(), strnlen(buf.data(), (size_t)bytes));
	}

	ApiTree tree;
	std::string libpath;
	std::string error;
	void *lib = nullptr;
	ZELOPROC_FN proc = nullptr;
};

// A log sink that keeps every record handed to it.
class RecordingSink : public I_ZELOLOG
{
public:
	explicit RecordingSink(int32_t version = I_ZELOLOG_VERSION) : I_ZELOLOG(version) {}
	int append(LOG_BASE *record) override
	{
		records.emplace_back((const unsigned char *)record, (const unsigned char *)record + record->size);
		return 1;
	}
	// The texts of the debug records with the given tag.
	std::vector<std::string> texts(int32_t tag) const
	{
		std::vector<std::string> out;
		for (const auto &r : records) {
			int32_t t;
			uint16_t kind, type;
			memcpy(&kind, r.data() + 12, 2);
			memcpy(&type, r.data() + 14, 2);
			memcpy(&t, r.data() + 36, 4);
			if (kind == 46021 && type == 1025 && t == tag)
				out.emplace_back((const char *)r.data() + 40);
		}
		return out;
	}
	std::vector<std::vector<unsigned char>> records;
};

} // namespace zelotest
