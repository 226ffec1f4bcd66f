/* Our stand-in of the Active Silicon Phoenix API: the calls the kit makes of
 * the Phoenix library, with types and values of our own. Built as
 * libphxapi.so so that the grabber framework's Phoenix serial port and the
 * Phoenix grabber module can be exercised without the vendor's library. The
 * phxsim_ functions script the simulated board for tests. */
#pragma once

#include <stdint.h>

#include "portablelnx.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void *tHandle;
typedef int32_t etStat;	/* 0 success, negative failure */
typedef uint32_t etParam;

enum {
	PHX_OK = 0,
	PHX_ERROR_BAD_HANDLE = -1,
	PHX_ERROR_BAD_PARAM = -2,
	PHX_ERROR_FILE_OPEN_FAILED = -3,
	PHX_ERROR_TIMEOUT = -4,
};

/* Board and channel selection of PHX_CameraConfigLoad. */
enum {
	PHX_BOARD_NUMBER_1 = 0x0100,	/* board n: PHX_BOARD_NUMBER_1 * n */
	PHX_CHANNEL_NUMBER_1 = 0x0001,	/* channel n: n */
};

/* Parameters; the low bit asks the library to flush its parameter cache. */
enum {
	PHX_CACHE_FLUSH = 0x1,
	PHX_BOARD_INFO = 0x0100,
	PHX_COMMS_SPEED = 0x0200,
	PHX_COMMS_INCOMING = 0x0300,
	PHX_COMMS_OUTGOING = 0x0400,
};

/* Bits of PHX_BOARD_INFO. */
enum {
	PHX_BOARD_INFO_LVDS = 0x1,
	PHX_BOARD_INFO_CL = 0x2,
};

ZELO_EXPORT etStat PHX_CameraConfigLoad(tHandle *handle, const char *configfile, uint32_t boardchannel, void *errorhandler);
ZELO_EXPORT etStat PHX_CameraRelease(tHandle *handle);
ZELO_EXPORT etStat PHX_ParameterGet(tHandle handle, etParam param, void *value);
ZELO_EXPORT etStat PHX_ParameterSet(tHandle handle, etParam param, void *value);
ZELO_EXPORT etStat PHX_CommsReceive(tHandle handle, uint8_t *buffer, uint32_t *count, uint32_t timeout);
ZELO_EXPORT etStat PHX_CommsTransmit(tHandle handle, const uint8_t *buffer, uint32_t *count, uint32_t timeout);

/* Simulation control for tests. */
ZELO_EXPORT void phxsim_reset(void);
/* Queues bytes the camera sends; each call is one piece that arrives whole. */
ZELO_EXPORT void phxsim_push_incoming(const char *data, int len);
/* Copies what was transmitted since the last reset; answers its length. */
ZELO_EXPORT int phxsim_get_transmitted(char *buffer, int size);
ZELO_EXPORT uint32_t phxsim_get_speed(void);
ZELO_EXPORT void phxsim_set_boardinfo(uint32_t info);
/* Non-zero makes the next configuration loads fail. */
ZELO_EXPORT void phxsim_fail_configload(int fail);
/* Rates the simulated line refuses (0 accepts every rate). */
ZELO_EXPORT void phxsim_refuse_speed(uint32_t speed);
/* Board and channel word of the last configuration load. */
ZELO_EXPORT uint32_t phxsim_get_boardchannel(void);

#ifdef __cplusplus
}
#endif
