/*
 * Message record between the API front library and the camera modules.
 *
 * Every public call is packed into one ZELOMSG and handed to a module's
 * exported zeloproc(handle, msg).  The record is packed so that both sides
 * agree on it whatever their compiler: in this 64-bit build `extra` lies
 * unaligned at offset 20 and the record is 28 bytes long.
 */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "zeloapi4.h"

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)
typedef struct ZELOMSG {
	int32_t id;		/* message id (ZELOMSG_ID_*) */
	int32_t param;		/* integer parameter */
	void *data;		/* caller's record, buffer or value; null when unused */
	int32_t bytes;		/* byte count of what data points to */
	intptr_t extra;		/* second handle, out pointer or integer (low 32 bits) */
} ZELOMSG;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(offsetof(ZELOMSG, extra) == 12 + sizeof(void *), "ZELOMSG layout");
static_assert(sizeof(ZELOMSG) == 12 + 2 * sizeof(void *), "ZELOMSG size");
#endif

/*
 * A camera module's exported entry. Wait and recording messages are not sent
 * through it: they go to the module's proxy object (its address comes back
 * from message 0x2403), whose first virtual operation must be
 * dispatch(ZELOMSG *); the front calls that slot directly.
 */
typedef ZELOERR (*ZELOPROC)(void *handle, ZELOMSG *msg);

/* Answer of zeloproc(any handle, null message): the module protocol version. */
#define ZELOMSG_PROTOCOL_VERSION 0x03000000

/* Message ids. */
enum ZELOMSG_ID {
	/* module level, null handle */
	ZELOMSG_ID_LOGHOOK = 0x0FFF,		/* structure: I_ZELOLOG sink, param: option */
	ZELOMSG_ID_MODULE_INITIALIZE = 0x2000,	/* structure: argument text */
	ZELOMSG_ID_MODULE_UNINITIALIZE = 0x2001,
	ZELOMSG_ID_MODULE_GETDEVICEHANDLE = 0x2002,	/* param: index, structure: pointer-sized slot */
	ZELOMSG_ID_MODULE_PREINITIALIZE = 0x2004,	/* structure: argument text */
	ZELOMSG_ID_MODULE_INITIALIZE_BLOCK = 0x2005,	/* structure: _ZELOAPI_INITOPTION */
	ZELOMSG_ID_MODULE_PREINITIALIZE_BLOCK = 0x2006,	/* structure: _ZELOAPI_INITOPTION */
	ZELOMSG_ID_MODULE_GETPROXY = 0x2403,	/* structure: pointer-sized slot */

	/* device-level messages of the front's units */
	ZELOMSG_ID_UNIT_OPEN = 0x2080,
	ZELOMSG_ID_UNIT_CLOSE = 0x2081,

	/* old interface */
	ZELOMSG_ID_ZELO_ALLOCFRAME = 0x1301,
	ZELOMSG_ID_ZELO_ATTACHBUFFER = 0x1302,
	ZELOMSG_ID_ZELO_CAPTURE = 0x1303,
	ZELOMSG_ID_ZELO_CLOSE = 0x1304,
	ZELOMSG_ID_ZELO_FREEFRAME = 0x1306,
	ZELOMSG_ID_ZELO_GETBINNING = 0x1307,
	ZELOMSG_ID_ZELO_GETBITSSIZE = 0x1308,
	ZELOMSG_ID_ZELO_GETBITSTYPE = 0x1309,
	ZELOMSG_ID_ZELO_GETCAPABILITY = 0x130A,
	ZELOMSG_ID_ZELO_GETDATAFRAMEBYTES = 0x130B,
	ZELOMSG_ID_ZELO_GETDATARANGE = 0x130C,
	ZELOMSG_ID_ZELO_GETDATASIZE = 0x130D,
	ZELOMSG_ID_ZELO_GETDATATYPE = 0x130E,
	ZELOMSG_ID_ZELO_GETEXPOSURETIME = 0x130F,
	ZELOMSG_ID_ZELO_GETFRAMECOUNT = 0x1310,
	ZELOMSG_ID_ZELO_GETLASTERROR = 0x1311,
	ZELOMSG_ID_ZELO_GETMODELINFO = 0x1312,
	ZELOMSG_ID_ZELO_GETSTATUS = 0x1313,
	ZELOMSG_ID_ZELO_GETSTRING = 0x1314,
	ZELOMSG_ID_ZELO_GETTRANSFERINFO = 0x1315,
	ZELOMSG_ID_ZELO_GETTRIGGERMODE = 0x1316,
	ZELOMSG_ID_ZELO_GETTRIGGERPOLARITY = 0x1317,
	ZELOMSG_ID_ZELO_IDLE = 0x1318,
	ZELOMSG_ID_ZELO_INIT = 0x1319,
	ZELOMSG_ID_ZELO_LOCKBITS = 0x131A,
	ZELOMSG_ID_ZELO_LOCKDATA = 0x131B,
	ZELOMSG_ID_ZELO_OPEN = 0x131C,
	ZELOMSG_ID_ZELO_PRECAPTURE = 0x131D,
	ZELOMSG_ID_ZELO_QUERYUPDATE = 0x131E,
	ZELOMSG_ID_ZELO_RELEASEBUFFER = 0x131F,
	ZELOMSG_ID_ZELO_SETBINNING = 0x1320,
	ZELOMSG_ID_ZELO_SETBITSINPUTLUTRANGE = 0x1321,
	ZELOMSG_ID_ZELO_SETBITSOUTPUTLUTRANGE = 0x1322,
	ZELOMSG_ID_ZELO_SETBITSTYPE = 0x1323,
	ZELOMSG_ID_ZELO_SETDATATYPE = 0x1324,
	ZELOMSG_ID_ZELO_SETEXPOSURETIME = 0x1325,
	ZELOMSG_ID_ZELO_SETTRIGGERMODE = 0x1326,
	ZELOMSG_ID_ZELO_SETTRIGGERPOLARITY = 0x1327,
	ZELOMSG_ID_ZELO_SHOWPANEL = 0x1328,
	ZELOMSG_ID_ZELO_UNINIT = 0x1329,
	ZELOMSG_ID_ZELO_UNLOCKBITS = 0x132A,
	ZELOMSG_ID_ZELO_UNLOCKDATA = 0x132B,
	ZELOMSG_ID_ZELO_WAIT = 0x132C,
	ZELOMSG_ID_ZELO_FIRETRIGGER = 0x132D,
	ZELOMSG_ID_ZELO_USERMEMORY = 0x2106,	/* param 1 lock, 0 unlock */

	/* property messages: old and current interface */
	ZELOMSG_ID_ZELO_GETPROPERTYATTR = 0x2040,
	ZELOMSG_ID_ZELO_GETPROPERTYVALUE = 0x2041,	/* also the module property / string query */
	ZELOMSG_ID_ZELO_SETPROPERTYVALUE = 0x2042,	/* also the module property set */
	ZELOMSG_ID_ZELO_SETGETPROPERTYVALUE = 0x2043,
	ZELOMSG_ID_ZELO_QUERYPROPERTYVALUE = 0x2044,
	ZELOMSG_ID_ZELO_GETPROPERTYVALUETEXT = 0x2045,
	ZELOMSG_ID_ZELO_GETPROPERTYNAME = 0x2046,
	ZELOMSG_ID_ZELO_GETNEXTPROPERTYID = 0x2047,

	/* current interface */
	ZELOMSG_ID_ZELOAPI_INIT = 0x2401,
	ZELOMSG_ID_ZELOAPI_UNINIT = 0x2402,
	ZELOMSG_ID_ZELODEV_OPEN = 0x2413,
	ZELOMSG_ID_ZELODEV_CLOSE = 0x2414,
	ZELOMSG_ID_ZELODEV_SHOWPANEL = 0x2415,
	ZELOMSG_ID_ZELODEV_GETCAPABILITY = 0x2416,
	ZELOMSG_ID_ZELODEV_GETSTRING = 0x2417,
	ZELOMSG_ID_ZELOWAIT_OPEN = 0x2418,
	ZELOMSG_ID_ZELOPROP_GETATTR = 0x2420,
	ZELOMSG_ID_ZELOPROP_GETVALUE = 0x2421,
	ZELOMSG_ID_ZELOPROP_SETVALUE = 0x2422,
	ZELOMSG_ID_ZELOPROP_SETGETVALUE = 0x2423,
	ZELOMSG_ID_ZELOPROP_QUERYVALUE = 0x2424,
	ZELOMSG_ID_ZELOPROP_GETNEXTID = 0x2425,
	ZELOMSG_ID_ZELOPROP_GETNAME = 0x2426,
	ZELOMSG_ID_ZELOPROP_GETVALUETEXT = 0x2427,
	ZELOMSG_ID_ZELOBUF_ALLOC = 0x2441,
	ZELOMSG_ID_ZELOBUF_ATTACH = 0x2442,
	ZELOMSG_ID_ZELOBUF_RELEASE = 0x2443,
	ZELOMSG_ID_ZELOBUF_LOCKPHYSICAL = 0x2444,
	ZELOMSG_ID_ZELOBUF_UNLOCKPHYSICAL = 0x2445,
	ZELOMSG_ID_ZELOBUF_SETLUT = 0x2446,
	ZELOMSG_ID_ZELOBUF_LOCKFRAME = 0x2448,
	ZELOMSG_ID_ZELOBUF_COPYFRAME = 0x2449,
	ZELOMSG_ID_ZELOBUF_COPYMETADATA = 0x2450,
	ZELOMSG_ID_ZELOCAP_STATUS = 0x2460,
	ZELOMSG_ID_ZELOCAP_START = 0x2461,
	ZELOMSG_ID_ZELOCAP_STOP = 0x2462,
	ZELOMSG_ID_ZELOCAP_FIRETRIGGER = 0x2465,
	ZELOMSG_ID_ZELOCAP_RECORD = 0x2468,
	ZELOMSG_ID_ZELOCAP_TRANSFERINFO = 0x246F,
	ZELOMSG_ID_ZELODEV_SETDATA = 0x2480,
	ZELOMSG_ID_ZELODEV_GETDATA = 0x2481,

	/* recording and wait messages, sent with the module's proxy handle */
	ZELOMSG_ID_ZELOREC_CLOSE = 0x24C3,
	ZELOMSG_ID_ZELOREC_RESUME = 0x24C5,
	ZELOMSG_ID_ZELOREC_PAUSE = 0x24C6,
	ZELOMSG_ID_ZELOREC_LOCKFRAME = 0x24C8,
	ZELOMSG_ID_ZELOREC_COPYFRAME = 0x24C9,
	ZELOMSG_ID_ZELOREC_WRITEUSERDATA = 0x24CA,
	ZELOMSG_ID_ZELOREC_STATUS = 0x24CB,
	ZELOMSG_ID_ZELOREC_GETUSERDATA = 0x24CC,
	ZELOMSG_ID_ZELOREC_COPYMETADATA = 0x24CE,
	ZELOMSG_ID_ZELOREC_WRITEMETADATA = 0x24CF,
	ZELOMSG_ID_ZELOREC_LOCKMETADATA = 0x24D0,
	ZELOMSG_ID_ZELOREC_COPYMETADATABLOCK = 0x24D1,
	ZELOMSG_ID_ZELOREC_LOCKMETADATABLOCK = 0x24D2,
	ZELOMSG_ID_ZELOWAIT_CLOSE = 0x24F2,
	ZELOMSG_ID_ZELOWAIT_START = 0x24F3,
	ZELOMSG_ID_ZELOWAIT_ABORT = 0x24F4
};

/* Module properties carried by 0x2041 / 0x2042 (param). */
enum ZELOMSG_MODULEPROP {
	ZELOMSG_MODULEPROP_DEVICECOUNT = 0xF0010,	/* int32 */
	ZELOMSG_MODULEPROP_ADAPTERCAMERA = 0xF4010,	/* address of the camera call object member */
	ZELOMSG_MODULEPROP_LINKB = 0xF4020,		/* int32 */
	ZELOMSG_MODULEPROP_LINKA = 0xF4030,		/* int32 */
	ZELOMSG_MODULEPROP_ADAPTEROPTION = 0xF4050	/* option text */
};

/* Property name query sent for zeloprop_getname / zelo_getpropertyname. */
typedef struct _ZELOPARAM_PROPERTYNAME {
	int32_t iProp;
	int32_t reserved;	/* 0 */
	char *text;
	int32_t textbytes;
} _ZELOPARAM_PROPERTYNAME;

/* Value text query sent for zeloprop_getvaluetext / zelo_getpropertyvaluetext. */
typedef struct _ZELOPARAM_PROPERTYVALUETEXT {
	int32_t iProp;
	int32_t reserved;	/* 0 */
	double *pValue;
	int32_t valuebytes;	/* 8 */
	char *text;
	int32_t textbytes;
} _ZELOPARAM_PROPERTYVALUETEXT;

/* Option block of the current-interface (pre-)initialise, 0x2006 / 0x2005. */
typedef struct _ZELOAPI_INITOPTION {
	int32_t size;		/* sizeof(_ZELOAPI_INITOPTION); 0 means no block */
	int32_t reserved;
	ZELOAPI_INIT *init;	/* the application's record */
	const char *regpath;	/* the module's registry path */
} _ZELOAPI_INITOPTION;

/* Entry functions exported by the front library (see zeloapi4.h for the public ones). */
ZELOAPI_DECL int32_t zelo213entry(void *handle, ZELOMSG *msg);
ZELOAPI_DECL int32_t zelo220entry(void *handle, ZELOMSG *msg);
ZELOAPI_DECL int32_t zelo40entry(void *handle, ZELOMSG *msg);

#ifdef __cplusplus
}
#endif
