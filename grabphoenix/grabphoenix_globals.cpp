/*
 * Defines the module-wide objects and builds the lines of the Phoenix log. Each line is put
 * together whole in a stack buffer, the tick and thread prefix first, and only then handed to the
 * log.
 */
#include "grabphoenix_globals.h"

#include <stdarg.h>
#include <stdio.h>

#include <mutex>

#include "PHXAPI.h"
#include "phxclock.h"
#include "qMisc.h"

qLogText m_phxlog PHX_EARLY(0);
char g_szConfigFile[PHX_CONFIGPATHBYTES];
char g_cbFgModuleVersion[64];
char g_cbDriverVersion[64];
globalMutex g_globalmutex_bufaccess("Tarnoweli:ZELO:PHX_BufferAccess");

const char PHX_MAKER_VENDOR[10] = "TARNOWELI";

namespace {

PHXAPI g_phxapi PHX_EARLY;

} // namespace

PHXAPI &phxapi()
{
	return g_phxapi;
}

bool phxlog_on()
{
	return m_phxlog.is_valid() != 0;
}

void phxlog_write(const char *format, ...)
{
	if (!phxlog_on())
		return;
	char line[2048];
	int n = snprintf(line, sizeof(line), "tick=%d;\tthreadid=%d;\t", (int)phx_clock().tickcount(),
			 (int)qMisc::getthreadid());
	// A prefix that failed or was cut drops the line, so the room left for the text stays above
	// zero.
	if (n < 0 || n >= (int)sizeof(line))
		return;
	va_list args;
	va_start(args, format);
	vsnprintf(line + n, sizeof(line) - (size_t)n, format, args);
	va_end(args);
	// The event threads write their lines beside the callers': one line at
	// a time.
	static std::mutex lock;
	std::lock_guard<std::mutex> g(lock);
	m_phxlog.output_text(line);
}
