// INI readers on any text: the first line names the section and the key,
// the rest is the document.
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <string>

#include "mytextA.h"
#include "qIniMem.h"
#include "wstring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::string all(reinterpret_cast<const char *>(data), size);
	// "net port" on the first line gives section "net" and key "port". Without a space the whole
	// line is the section and the key is "x"; without a newline the section is empty too and all
	// of the input is the document.
	const size_t nl = all.find('\n');
	std::string head = nl == std::string::npos ? "" : all.substr(0, nl);
	std::string doc = nl == std::string::npos ? all : all.substr(nl + 1);
	const size_t sp = head.find(' ');
	std::string section = head.substr(0, sp);
	std::string key = sp == std::string::npos ? "x" : head.substr(sp + 1);

	qIniMem ini;
	ini.set_section(section.c_str());
	ini.setup(doc.data(), static_cast<int>(doc.size()));
	// The same lookups go into 3 bytes and into 300, so that values are met both cut short and
	// whole.
	char small[3], big[300];
	ini.get_string(small, sizeof(small), key.c_str(), nullptr);
	ini.get_string(big, sizeof(big), key.c_str(), nullptr);
	int v;
	ini.get_long(v, key.c_str());
	ini.get_entries(small, sizeof(small));
	ini.get_entries(big, sizeof(big));
	ini.set_section("");
	ini.get_string(big, sizeof(big), key.c_str(), nullptr);

	// The reader takes a writable pointer, so it works on a copy and doc stays intact for the
	// writer below.
	std::string copy = doc;
	mytextA text(&copy[0], static_cast<int>(copy.size()));
	char *line;
	int len;
	while (text.getline(line, len))
		;
	char out[16];
	mytextA writer(out, sizeof(out), 1);
	// Up to 20 characters are offered to a 16-byte buffer, so a longer document reaches the
	// writer's limit before the next append.
	writer.append(doc.c_str(), static_cast<int>(doc.size() < 20 ? doc.size() : 20));
	wstring w;
	if (w.setup(doc.c_str(), static_cast<int>(doc.size())))
		writer.append(w.c_str(), 40);
	writer.append_zero();
	return 0;
}
