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
// The module's exported OEM cut-off switch (0 at load).
extern "C" int32_t g_use_oemcutoff_size;

// Words of the camera maker that IIDC cameras expect before they open their
// protected registers, from "grabusb.conf" (hexadecimal keys; an absent key
// leaves its word unset and nothing is sent). Read by the IIDC grabber.
struct IIDCUNLOCKWORDS
{
	enum {
		ACCESSCONTROL1,		// "unlock.accesscontrol1", to 0xF0F01000
		ACCESSCONTROL2,		// "unlock.accesscontrol2", to 0xF0F01004
		DEBUGADDRESS,		// "unlock.debugaddress", to node 0xF0E00000
		SENDCOMM,		// "unlock.sendcomm", to node 0xF0E00010
		SLIDESCANNER,		// "unlock.slidescanner", to 0xF0F10000
		WHOLEVERSION,		// "unlock.wholeversion", to 0xF0F04C00
		ADVANCEDID_HIGH,	// "advancedfeature.id", bits 63-32
		ADVANCEDID_LOW,		// "advancedfeature.id", bits 31-0
		ADVANCEDTIMEOUT,	// "advancedfeature.timeout"
		COUNT
	};
	uint32_t word[COUNT];
	int32_t present[COUNT];

	bool get(int i, uint32_t &value) const
	{
		if (!present[i])
			return false;
		value = word[i];
		return true;
	}
};
extern IIDCUNLOCKWORDS g_iidcunlock;
