// A minimal grabber module for the loading tests: it answers the
// module-level grabber messages as its registry section tells it and
// writes one trace line per message into the file the section names.
// Section keys: "trace" (file), "init.result" (answer of the initialise
// message, default 1), "count" (grabbers, default 0), "count.fail" (not 0:
// the count message fails). Every grabber-level message fails.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "grabmsg.h"

namespace {

std::string g_trace;
int g_count = 0;
int g_countfail = 0;

void trace(const std::string &line)
{
	if (g_trace.empty())
		return;
	FILE *f = fopen(g_trace.c_str(), "a");
	if (f == nullptr)
		return;
	fprintf(f, "%s\n", line.c_str());
	fclose(f);
}

// Reads "key value" lines of the section file.
std::string setting(const char *path, const char *key)
{
	FILE *f = path != nullptr ? fopen(path, "r") : nullptr;
	if (f == nullptr)
		return "";
	char line[512];
	std::string value;
	while (fgets(line, sizeof line, f) != nullptr) {
		char k[128], v[384];
		if (sscanf(line, "%127s %383s", k, v) == 2 && strcmp(k, key) == 0) {
			value = v;
			break;
		}
	}
	fclose(f);
	return value;
}

int32_t initialise(unsigned char *rec)
{
	const char *section, *argtext;
	int32_t flags;
	uint32_t guidflags;
	memcpy(&section, rec + 8, sizeof section);
	memcpy(&flags, rec + 16, 4);
	memcpy(&argtext, rec + 24, sizeof argtext);
	memcpy(&guidflags, rec + 32, 4);
	g_trace = setting(section, "trace");
	std::string r = setting(section, "init.result");
	g_count = atoi(setting(section, "count").c_str());
	g_countfail = atoi(setting(section, "count.fail").c_str());
	char line[1024];
	snprintf(line, sizeof line, "init flags=0x%X guidflags=0x%X arg=%s section=%s", (unsigned)flags,
		 (unsigned)guidflags, argtext != nullptr ? argtext : "-", section != nullptr ? section : "-");
	trace(line);
	return r.empty() ? 1 : (int32_t)strtoll(r.c_str(), nullptr, 0);
}

} // namespace

extern "C" __attribute__((visibility("default"))) _graberr grabproc(_grabbase *handle, _grabmsg *message)
{
	unsigned char *rec = (unsigned char *)message;
	int32_t size, id;
	if (rec == nullptr)
		return (int32_t)0x80000F81;
	memcpy(&size, rec, 4);
	memcpy(&id, rec + 4, 4);
	if (size < 8)
		return (int32_t)0x80000F81;
	if (handle != nullptr)
		return (int32_t)0x80000F81;
	switch (id) {
	case 0x1800:
		return size >= 20 ? initialise(rec) : (int32_t)0x80000F81;
	case 0x1810:
		trace("uninit");
		return 1;
	case 0x1811:
		trace("terminate");
		return 1;
	case 0x1AB0:
		return (int32_t)0x80000F81; // the module hands no sink
	case 0x1C02: {
		if (size < 16 || g_countfail)
			return (int32_t)0x80000F81;
		int32_t count = g_count;
		memcpy(rec + 12, &count, 4);
		trace("count");
		return 16;
	}
	case 0x1820: {
		if (size < 32)
			return (int32_t)0x80000F81;
		int32_t index;
		memcpy(&index, rec + 8, 4);
		if (index < 0 || index >= g_count)
			return (int32_t)0x80000807;
		void *h = (void *)(uintptr_t)(0x1000 + index);
		memcpy(rec + 16, &h, sizeof h);
		trace("handle " + std::to_string(index));
		return 1;
	}
	default:
		return (int32_t)0x80000807;
	}
}
