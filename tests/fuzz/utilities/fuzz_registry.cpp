// Registry section files: any file content, looked up with keys taken from
// the content itself and with fixed keys, plus enumeration of the folder.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <unistd.h>

#include "qRegistry.h"

namespace {

// The section file lives in a folder of this process's own, removed with it
// at exit so that repeated runs leave nothing in /tmp.
std::string g_dir;

void remove_folder()
{
	unlink((g_dir + "s.conf").c_str());
	rmdir(g_dir.c_str());
}

const std::string &folder()
{
	static const std::string &dir = [] () -> const std::string & {
		char pattern[] = "/tmp/zfuzzreg-XXXXXX";
		if (mkdtemp(pattern)) {
			g_dir = std::string(pattern) + "/";
			atexit(remove_folder);
		} else {
			g_dir = "/tmp/";
		}
		return g_dir;
	}();
	return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const std::string path = folder() + "s.conf";
	FILE *f = fopen(path.c_str(), "wb");
	if (!f)
		return 0;
	fwrite(data, 1, size, f);
	fclose(f);

	// Keys: a few fixed ones and the first word of the data.
	std::string own(reinterpret_cast<const char *>(data), size < 200 ? size : 200);
	own = own.substr(0, own.find_first_of(" \t\r\n\0", 0, 5));
	const char *keys[] = {"path", "a", "#", own.c_str(), ""};

	qRegistry reg(folder().c_str(), 0);
	for (const char *k : keys) {
		char small[4], big[600];
		reg.getString("s", k, small, sizeof(small), "default");
		reg.getString("s", k, big, sizeof(big), nullptr);
		reg.getString("s", k, nullptr, 0, nullptr);
		reg.getLong("s", k, -1);
	}
	reg.is_exist_section("s");
	char name[8];
	for (int ok = reg.findfirst("", name, sizeof(name)), n = 0; ok && n < 8; ok = reg.findnext(name, sizeof(name)), n++)
		;
	return 0;
}
