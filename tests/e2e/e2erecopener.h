/*
 * The test opener of recordings. Nothing in the camera module opens a
 * recording (the device's record call answers "Not implemented!"); the test
 * build of the module exports these entries so that the end-to-end tests
 * can open one on a device, bind it to the device's view, and then drive it
 * through the public zelorec_* calls. The tests find the entries with dlsym
 * in the module that the front library loaded.
 */
#ifndef E2ERECOPENER_H
#define E2ERECOPENER_H

#include <stdint.h>

#include "zeloapi4.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct E2ERECOPEN {
	int32_t size;
	int32_t device; /* the module's device index */
	const char *path; /* the file to create */
	int32_t frames; /* frames per session */
	int32_t filebin, filetext; /* user data capacities of the file */
	int32_t sessionbin, sessiontext; /* of the session */
	int32_t framebin, frametext; /* of each frame */
	int32_t attach; /* 1: bind the device and attach to its view (a session starts) */
	/* File faults: the n-th frame write fails with `failcode` (and every
	 * later one with `failevery`); `gated` holds frame writes until
	 * e2e_recgate opens; `budget` is the disk's size in bytes (0: none). */
	int32_t failwrite, failcode, failevery;
	int32_t gated;
	int64_t budget;
} E2ERECOPEN;

/* What the recording test view answers to the recording's questions;
 * -2 (or 0 where said) keeps the view's own answer. */
typedef struct E2ERECKNOBS {
	int32_t size;
	int32_t processtype; /* 0: own */
	int32_t pixeltype; /* 0: own */
	int32_t bidirection; /* frames read out in either direction */
	int32_t footeroffsets[4]; /* -2 own, -1 absent, else the part's offset */
	int32_t attributeflags;
	int32_t hcsupport, hcenable; /* buffer processing bit 0x10 */
	int32_t hckernelsize;
	double hckernel[9]; /* used when hckernelsize is 3 */
	int32_t hcparam1, hcparam2;
	int32_t replacemarker; /* -2 own, else the answer */
	int32_t firstwrite; /* first-write offset with a marker */
	int32_t readoutdirection; /* 1: READOUT DIRECTION is a recorded property */
	int32_t views; /* 2: two views, each half of the frame's rows */
	int32_t attributes; /* 1: delivered frame f carries the image attribute f % 2 */
} E2ERECKNOBS;

/* Answers the view's own default knobs. */
static inline E2ERECKNOBS e2e_recknobs_default(void)
{
	E2ERECKNOBS k;
	int i;
	char *p = (char *)&k;
	for (i = 0; i < (int)sizeof k; i++)
		p[i] = 0;
	k.size = (int32_t)sizeof k;
	for (i = 0; i < 4; i++)
		k.footeroffsets[i] = -2;
	k.replacemarker = -2;
	k.views = 1;
	return k;
}

typedef HZELOREC (*E2E_RECOPEN)(const E2ERECOPEN *param, int32_t *err);
/* Binds the device and attaches the recording to its view: a session starts. */
typedef int32_t (*E2E_RECATTACH)(HZELOREC hrec, int32_t device);
/* Binds the device only (attach_hzelo). */
typedef int32_t (*E2E_RECBIND)(HZELOREC hrec, int32_t device);
/* Binds the device if needed and starts a session with these layouts. */
typedef int32_t (*E2E_RECSTART)(HZELOREC hrec, int32_t device, const void *frameinfo, int32_t count,
				int32_t topdummy);
/* Hands the session a block of its own (the data stays the caller's until written). */
typedef int32_t (*E2E_RECWRITE)(HZELOREC hrec, void *data, int32_t bytes);
/* The notifications the recording sent its controller: their count, the
 * first `max` copied to `types`. */
typedef int32_t (*E2E_RECNOTES)(HZELOREC hrec, int32_t *types, int32_t max);
/* 1 opens the gate; 2 waits until a frame write waits at it. */
typedef int32_t (*E2E_RECGATE)(HZELOREC hrec, int32_t what);
/* Calls the session's operation of a zelorec_* message directly, without
 * the module proxy's record checks (for the session's own answers). */
typedef int32_t (*E2E_RECDIRECT)(HZELOREC hrec, int32_t msgid, void *data);
/* The disk's size from now on, in bytes (0: unlimited). */
typedef int32_t (*E2E_RECBUDGET)(HZELOREC hrec, int64_t bytes);
/* Sets the recording test view's answers (before buffers are made). */
typedef int32_t (*E2E_RECVIEW)(int32_t device, const E2ERECKNOBS *knobs);
/* The meeting of the device's next session start and capture start
 * (e2erecview.h): 1 arms it; 2 waits until the session start is held; 3
 * answers whether the capture start came in while it was held (1) or the
 * held start went on at its bound (time-out). */
typedef int32_t (*E2E_RECMEET)(int32_t device, int32_t what);

#ifdef __cplusplus
}
#endif

#endif
