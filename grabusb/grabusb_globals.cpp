// Storage of the module-wide settings. The log is built before any other
// object of the library and so goes last: the module object finishes it
// while it is destroyed.
#include "grabusb_globals.h"

#include "qLogText.h"

qLogText g_libusblog __attribute__((init_priority(200)))(0);
int g_nEnableLibusbLog = 0;
int g_bEnableSendcomm_for_DebugUse = 0;
char g_cbDriverVersion[64];
