/*
 * Old function-per-feature interface of the camera control kit.
 *
 * Every function answers a BOOL: not 0 on success, 0 on failure.  The failure
 * code and its text are read afterwards with zelo_getlasterror, which answers
 * the code itself.  Records and codes are shared with the current interface.
 * docs/api3.md is the guide to its capture.
 */
#pragma once

#include "zeloapi4.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifndef ZELO_BOOL_DEFINED
#define ZELO_BOOL_DEFINED
typedef int32_t ZELOBOOL;
#endif

/* Frame and bitmap size (zelo_getbitssize, zelo_getdatasize). */
typedef struct ZELO_SIZE {
	int32_t cx;
	int32_t cy;
} ZELO_SIZE;

/* Data types of the old interface (zelo_getdatatype, zelo_setdatatype). */
enum ZELO_DATATYPE {
	ZELO_DATATYPE_NONE = 0x00000000,
	ZELO_DATATYPE_MONO8 = 0x00000001,
	ZELO_DATATYPE_MONO16 = 0x00000002,
	ZELO_DATATYPE_MONO12PACKED = 0x00000004,
	ZELO_DATATYPE_RGB24 = 0x00040000,
	ZELO_DATATYPE_RGB48 = 0x00100000
};

/* Bitmap types of the old interface (zelo_getbitstype, zelo_setbitstype). */
enum ZELO_BITSTYPE {
	ZELO_BITSTYPE_NONE = 0x00000000,
	ZELO_BITSTYPE_INDEX8 = 0x00000001,
	ZELO_BITSTYPE_RGB16 = 0x00000002,
	ZELO_BITSTYPE_RGB24 = 0x00000004,
	ZELO_BITSTYPE_RGB32 = 0x00000008
};

/* Extended command that clears the capture preparation after the open-time snap. */
#define ZELO_EXTENDED_RESETPREPARED 4091

ZELOAPI_DECL ZELOBOOL zelo_init(void *instance, int32_t *pCount, const char *option);
ZELOAPI_DECL ZELOBOOL zelo_uninit(void *instance, const char *option);
ZELOAPI_DECL ZELOBOOL zelo_getmodelinfo(int32_t index, int32_t iString, char *buf, int32_t bytes);
ZELOAPI_DECL ZELOBOOL zelo_open(HZELO *phzelo, int32_t index, const char *option);
ZELOAPI_DECL ZELOERR zelo_getlasterror(HZELO h, char *buf, int32_t bytes);

/* A device that is not open (closed already) has nothing to close: TRUE, as a close that closes
 * it; zelodev_close answers ZELOERR_INVALIDHANDLE there. */
ZELOAPI_DECL ZELOBOOL zelo_close(HZELO h);
ZELOAPI_DECL ZELOBOOL zelo_getstring(HZELO h, int32_t iString, char *buf, int32_t bytes);
ZELOAPI_DECL ZELOBOOL zelo_getcapability(HZELO h, uint32_t *capability, int32_t kind);
ZELOAPI_DECL ZELOBOOL zelo_getbitssize(HZELO h, ZELO_SIZE *size);
ZELOAPI_DECL ZELOBOOL zelo_getbitssizeex(HZELO h, ZELO_SIZE *size);
ZELOAPI_DECL ZELOBOOL zelo_getbitstype(HZELO h, int32_t *type);
ZELOAPI_DECL ZELOBOOL zelo_getdatasize(HZELO h, ZELO_SIZE *size);
ZELOAPI_DECL ZELOBOOL zelo_getdatasizeex(HZELO h, ZELO_SIZE *size);
ZELOAPI_DECL ZELOBOOL zelo_getdatatype(HZELO h, int32_t *type);
ZELOAPI_DECL ZELOBOOL zelo_setbitstype(HZELO h, int32_t type);
ZELOAPI_DECL ZELOBOOL zelo_setdatatype(HZELO h, int32_t type);
ZELOAPI_DECL ZELOBOOL zelo_queryupdate(HZELO h, uint32_t *flags, int32_t option);
ZELOAPI_DECL ZELOBOOL zelo_getbinning(HZELO h, int32_t *binning);
ZELOAPI_DECL ZELOBOOL zelo_getexposuretime(HZELO h, double *sec);
ZELOAPI_DECL ZELOBOOL zelo_gettriggermode(HZELO h, int32_t *mode);
ZELOAPI_DECL ZELOBOOL zelo_gettriggerpolarity(HZELO h, int32_t *polarity);
ZELOAPI_DECL ZELOBOOL zelo_setbinning(HZELO h, int32_t binning);
ZELOAPI_DECL ZELOBOOL zelo_setexposuretime(HZELO h, double sec);
ZELOAPI_DECL ZELOBOOL zelo_settriggermode(HZELO h, int32_t mode);
ZELOAPI_DECL ZELOBOOL zelo_settriggerpolarity(HZELO h, int32_t polarity);
ZELOAPI_DECL ZELOBOOL zelo_lockusermemory(HZELO h, void *buffer, intptr_t second);
ZELOAPI_DECL ZELOBOOL zelo_unlockusermemory(HZELO h, void *buffer, intptr_t second);
/* capmode 0 a snap (zelo_capture fills each buffer once and stops), 1 a sequence (round the
 * buffers until zelo_idle).  Comes before the buffers: zelo_allocframe and zelo_attachbuffer answer
 * ZELOERR_NOTSTABLE until it was called on the open camera, and so does it while buffers exist;
 * the mode holds over zelo_freeframe. */
ZELOAPI_DECL ZELOBOOL zelo_precapture(HZELO h, int32_t capmode);
ZELOAPI_DECL ZELOBOOL zelo_getdatarange(HZELO h, int32_t *pMax, int32_t *pBitsize);
ZELOAPI_DECL ZELOBOOL zelo_getdataframebytes(HZELO h, int32_t *pBytes);
/* Frames the system cannot give fail at once with ZELOERR_NOMEMORY, as zelobuf_alloc does. */
ZELOAPI_DECL ZELOBOOL zelo_allocframe(HZELO h, int32_t framecount);
ZELOAPI_DECL ZELOBOOL zelo_getframecount(HZELO h, int32_t *pCount);
ZELOAPI_DECL ZELOBOOL zelo_capture(HZELO h);
ZELOAPI_DECL ZELOBOOL zelo_idle(HZELO h);
/* *pEvent: in, a mask of ZELOWAIT_CAPEVENT_* bits (zeloapi4.h); out, the one event that came.
 * timeout in milliseconds (0 looks, ZELOWAIT_TIMEOUT_INFINITE); abortsignal NULL.  FALSE with
 * ZELOERR_TIMEOUT, ZELOERR_INVALIDPARAM for a mask of 0, ZELOERR_LOSTFRAME for a frame the grabber
 * lost, whatever the mask. */
ZELOAPI_DECL ZELOBOOL zelo_wait(HZELO h, uint32_t *pEvent, int32_t timeout, void *abortsignal);
ZELOAPI_DECL ZELOBOOL zelo_getstatus(HZELO h, int32_t *pStatus);
ZELOAPI_DECL ZELOBOOL zelo_gettransferinfo(HZELO h, int32_t *pNewestFrame, int32_t *pFrameCount);
ZELOAPI_DECL ZELOBOOL zelo_freeframe(HZELO h);
ZELOAPI_DECL ZELOBOOL zelo_attachbuffer(HZELO h, void **frames, int32_t size);
ZELOAPI_DECL ZELOBOOL zelo_releasebuffer(HZELO h);
ZELOAPI_DECL ZELOBOOL zelo_lockdata(HZELO h, void **pTop, int32_t *pRowbytes, int32_t frame);
ZELOAPI_DECL ZELOBOOL zelo_lockbits(HZELO h, uint8_t **pTop, int32_t *pRowbytes, int32_t frame);
ZELOAPI_DECL ZELOBOOL zelo_unlockdata(HZELO h);
ZELOAPI_DECL ZELOBOOL zelo_unlockbits(HZELO h);
ZELOAPI_DECL ZELOBOOL zelo_setbitsinputlutrange(HZELO h, int32_t inMax, int32_t inMin);
ZELOAPI_DECL ZELOBOOL zelo_setbitsoutputlutrange(HZELO h, uint8_t outMax, uint8_t outMin);
ZELOAPI_DECL ZELOBOOL zelo_showpanel(HZELO h, void *window, int32_t option);
ZELOAPI_DECL ZELOBOOL zelo_extended(HZELO h, int32_t command, void *data, int32_t bytes);
ZELOAPI_DECL ZELOBOOL zelo_firetrigger(HZELO h);

/* param->size: at least 64 and at most ZELO_RECORD_MAXSIZE (zeloapi4.h); the
 * bytes past the 88 of ZELOPROP_ATTR are zeroed, a larger size fails with
 * ZELOERR_INVALIDPARAM. */
ZELOAPI_DECL ZELOBOOL zelo_getpropertyattr(HZELO h, ZELOPROP_ATTR *param);
ZELOAPI_DECL ZELOBOOL zelo_getpropertyvalue(HZELO h, int32_t iProp, double *pValue);
ZELOAPI_DECL ZELOBOOL zelo_setpropertyvalue(HZELO h, int32_t iProp, double fValue);
ZELOAPI_DECL ZELOBOOL zelo_setgetpropertyvalue(HZELO h, int32_t iProp, double *pValue, int32_t option);
ZELOAPI_DECL ZELOBOOL zelo_querypropertyvalue(HZELO h, int32_t iProp, double *pValue, int32_t option);
ZELOAPI_DECL ZELOBOOL zelo_getpropertyvaluetext(HZELO h, ZELOPROP_VALUETEXT *param);
ZELOAPI_DECL ZELOBOOL zelo_getpropertyname(HZELO h, int32_t iProp, char *text, int32_t textbytes);
ZELOAPI_DECL ZELOBOOL zelo_getnextpropertyid(HZELO h, int32_t *pProp, int32_t option);

#ifdef __cplusplus
}
#endif
