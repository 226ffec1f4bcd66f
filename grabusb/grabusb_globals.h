// Module-wide settings and the USB log of libgrabusb, set by the module's
// initialisation and read by the transport and the grabbers.
#pragma once

#include <stdint.h>

class qLogText;

// The module's text log of USB traffic (not thread-safe mode: each line is
// one call).
extern qLogText g_libusblog;
// Which traffic goes into the log ("usblog.enable"): any positive mask logs
// errors; 0x10 control writes and bulk reads; 0x100 control reads; 0x110
// commands and acknowledges; 0x1000 and 0x2000 dumps of each bulk read; -1
// when the log could not be started.
extern int g_nEnableLibusbLog;
// "use.cameralinkcommand" (read by the IIDC grabber).
extern int g_bEnableSendcomm_for_DebugUse;
// The driver version text, "1.2.6.0" once the library is attached.
extern char g_cbDriverVersion[64];
