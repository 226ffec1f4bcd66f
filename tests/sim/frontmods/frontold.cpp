/*
 * Old-style camera module: exports a subset of the old C functions
 * (zelo_getbinning among others is missing) and writes a journal line for
 * every call, so a test sees the arguments the adapter unpacked.
 */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <mutex>
#include <string>

#include "frontmods.h"
#include "portablelnx.h"
#include "zeloapi3.h"

namespace {

// Answers the old C camera calls with fixed results and keeps a text journal of them. The camera
// calls go through note(), which appends the line and decides between success and a failure the
// test has scripted; only on success are output arguments filled. A scripted failure also sets the
// error that zelo_getlasterror() reports. The mutex guards journal, failure table and last error,
// and note() takes it itself, so it must not be called with the mutex held.
std::mutex g_mutex;
std::string g_journal;
// Keeps the text returned by frontold_journal() alive outside the lock, while other threads may go
// on appending to g_journal.
std::string g_journalcopy;
std::map<std::string, int32_t> g_fail;
ZELOERR g_lasterror = 0;
// Only the addresses of these elements matter: they serve as distinct non-null handles for the two
// devices.
int g_device[2];

ZELOBOOL note(const char *name, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Returns 1, or 0 when the function's name is in g_fail. The line is written in both cases, so a
// test sees failed calls too. Arguments are cut to 255 characters.
ZELOBOOL note(const char *name, const char *format, ...)
{
	char args[256];
	va_list ap;
	va_start(ap, format);
	vsnprintf(args, sizeof(args), format, ap);
	va_end(ap);
	std::lock_guard<std::mutex> lock(g_mutex);
	g_journal += name;
	g_journal += "(";
	g_journal += args;
	g_journal += ")\n";
	auto it = g_fail.find(name);
	if (it != g_fail.end()) {
		// The code stays the last error until another scripted failure or a reset; a successful
		// call does not clear it.
		g_lasterror = it->second;
		return 0;
	}
	return 1;
}

HZELO handle_of(int index)
{
	return reinterpret_cast<HZELO>(&g_device[index]);
}

} /* namespace */

extern "C" {

// Leaves no journal line, so asking for the error does not disturb the sequence a test compares.
ZELO_EXPORT ZELOERR zelo_getlasterror(HZELO, char *buf, int32_t bytes)
{
	std::lock_guard<std::mutex> lock(g_mutex);
	if (buf && bytes > 0)
		snprintf(buf, bytes, "old module error");
	return g_lasterror;
}

ZELO_EXPORT ZELOBOOL zelo_init(void *, int32_t *pCount, const char *option)
{
	ZELOBOOL ok = note("zelo_init", "%s", option ? option : "null");
	if (ok && pCount)
		*pCount = 2;
	return ok;
}

ZELO_EXPORT ZELOBOOL zelo_uninit(void *, const char *)
{
	// An empty argument gives the line "zelo_uninit()".
	return note("zelo_uninit", "%s", "");
}

ZELO_EXPORT ZELOBOOL zelo_getmodelinfo(int32_t index, int32_t iString, char *buf, int32_t bytes)
{
	ZELOBOOL ok = note("zelo_getmodelinfo", "%d,0x%08X", index, iString);
	if (ok && buf && bytes > 0)
		snprintf(buf, bytes, "model%d", index);
	return ok;
}

ZELO_EXPORT ZELOBOOL zelo_open(HZELO *phzelo, int32_t index, const char *)
{
	ZELOBOOL ok = note("zelo_open", "%d", index);
	if (ok && phzelo && index >= 0 && index < 2)
		*phzelo = handle_of(index);
	return ok;
}

ZELO_EXPORT ZELOBOOL zelo_close(HZELO h)
{
	return note("zelo_close", "%s", h ? "h" : "null");
}

ZELO_EXPORT ZELOBOOL zelo_getstring(HZELO h, int32_t iString, char *buf, int32_t bytes)
{
	ZELOBOOL ok = note("zelo_getstring", "%s,0x%08X", h ? "h" : "null", iString);
	if (ok && buf && bytes > 0)
		snprintf(buf, bytes, "string");
	return ok;
}

ZELO_EXPORT ZELOBOOL zelo_setexposuretime(HZELO h, double sec)
{
	return note("zelo_setexposuretime", "%s,%g", h ? "h" : "null", sec);
}

ZELO_EXPORT ZELOBOOL zelo_getexposuretime(HZELO h, double *sec)
{
	ZELOBOOL ok = note("zelo_getexposuretime", "%s", h ? "h" : "null");
	if (ok && sec)
		*sec = 0.125;
	return ok;
}

ZELO_EXPORT ZELOBOOL zelo_setbitsoutputlutrange(HZELO h, uint8_t outMax, uint8_t outMin)
{
	return note("zelo_setbitsoutputlutrange", "%s,%u,%u", h ? "h" : "null", outMax, outMin);
}

ZELO_EXPORT ZELOBOOL zelo_extended(HZELO h, int32_t command, void *, int32_t bytes)
{
	return note("zelo_extended", "%s,0x%X,%d", h ? "h" : "null", command, bytes);
}

// The returned pointer is good until the next call of this function, which overwrites the copy.
ZELO_EXPORT const char *frontold_journal()
{
	std::lock_guard<std::mutex> lock(g_mutex);
	g_journalcopy = g_journal;
	return g_journalcopy.c_str();
}

ZELO_EXPORT void frontold_reset()
{
	std::lock_guard<std::mutex> lock(g_mutex);
	g_journal.clear();
	g_fail.clear();
	g_lasterror = 0;
}

// The name must be spelled exactly as the function passes it to note(), such as "zelo_open". The
// failure applies to every later call of that function until frontold_reset().
ZELO_EXPORT void frontold_fail(const char *name, int32_t code)
{
	std::lock_guard<std::mutex> lock(g_mutex);
	g_fail[name] = code;
}

} /* extern "C" */
