// Storage of the module-wide settings. The log is built before any other
// object of the library and so goes last: the module object finishes it
// while it is destroyed.
#include "grabusb_globals.h"

#include "portablelnx.h"
#include "qLogText.h"

qLogText g_libusblog __attribute__((init_priority(200)))(0);
int g_nEnableLibusbLog = 0;
int g_bEnableSendcomm_for_DebugUse = 0;
char g_cbDriverVersion[64];

// Exported: when a host sets it, the IIDC model initialisers reserve OEM
// cut-off modes (nothing of the system sets it).
extern "C" {
ZELO_EXPORT int32_t g_use_oemcutoff_size = 0;
}

IIDCUNLOCKWORDS g_iidcunlock = {};
