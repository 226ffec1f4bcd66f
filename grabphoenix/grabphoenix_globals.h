// Module-wide state of libgrabphoenix: the Phoenix log, the board
// configuration file path, the module and driver version texts, the
// cross-process buffer-access lock, the maker's vendor text and the loader
// of the Phoenix library.
#pragma once

#include "globalMutex.h"
#include "qLogText.h"

class PHXAPI;

// The objects below (and the channel table) are made before and torn down
// after every other object of the library: the module object, torn down
// when the library is unloaded, still finishes the log and closes its
// channels through the Phoenix library.
#define PHX_EARLY __attribute__((init_priority(1000)))

// The Phoenix log: every channel call line is written here while it is
// open. Written from the callers' threads and the event threads alike.
extern qLogText m_phxlog;
// Room for a path as long as the system allows, with its end.
constexpr int PHX_CONFIGPATHBYTES = 4096;
extern char g_szConfigFile[PHX_CONFIGPATHBYTES];
extern char g_cbFgModuleVersion[64];
extern char g_cbDriverVersion[64];
extern globalMutex g_globalmutex_bufaccess;

// The maker's vendor name as CoaXPress cameras report it in the bootstrap
// (compared over its 9 letters).
extern const char PHX_MAKER_VENDOR[10];

// The Phoenix library ("libphxapi.so"), loaded at the module's first
// initialise.
PHXAPI &phxapi();

// One line of the Phoenix log: "tick=%d;\tthreadid=%d;\t" then the text.
void phxlog_write(const char *format, ...) __attribute__((format(printf, 1, 2)));
// True while the Phoenix log is open.
bool phxlog_on();
// The same line, its arguments worked out only while the log is open: the
// board's event callbacks log every event of every frame.
#define phxlog(...) (phxlog_on() ? phxlog_write(__VA_ARGS__) : (void)0)
