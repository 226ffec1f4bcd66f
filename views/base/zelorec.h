/*
 * What a camera view relies on of a recording session.
 *
 * The recording subsystem implements the session; a view only attaches one,
 * describes its frames to it and hands it frames. Keeping the view's needs in
 * one abstract class lets the view base build and be tested before the
 * recording subsystem exists; the recording's session class implements it.
 */
#pragma once

#include <stdint.h>

#include "zelodevrecords.h"

class callback_fromrecctrl;

/* One per view: the geometry of the frames a session will write. */
struct ZELOREC_FRAMEINFOv100 {
	int32_t size; /* 44 */
	int32_t reserved[2];
	int32_t pixeltype;
	int32_t left;
	int32_t top;
	int32_t width;
	int32_t height;
	int32_t rowbytes;
	int32_t framebytes;
	int32_t footerbytes;
};
static_assert(sizeof(ZELOREC_FRAMEINFOv100) == 44, "frame information record is 44 bytes");

/* The per-frame metadata block a session fills while it records: frame and
 * time stamps per view (row) and image of one write (column). */
class ACROSSZELOMETABLOCKv100
{
public:
	virtual ~ACROSSZELOMETABLOCKv100() = default;

	virtual int set_metadata_framestamp(int row, int column, uint32_t stamp) = 0;
	virtual int set_metadata_timestamp(int row, int column, uint32_t seconds, uint32_t microseconds) = 0;
	virtual int get_metadatablock(void *&block, int &bytes) = 0;
};

class ZELOREC
{
public:
	virtual ~ZELOREC() = default;

	/*
	 * The registry of live sessions. A handle from outside is looked up by
	 * its address only, never followed, and held while it is used, so that
	 * a close on another thread cannot free it underneath.
	 */
	/* The session at `handle` with one more user; null when no live session
	 * has that address. */
	static ZELOREC *acquire(const void *handle);
	/* Gives back a session taken with acquire. */
	static void release(ZELOREC *session);
	/* For a user holding `session`: takes it out of the registry, waits for
	 * its other users and deletes it. A second retire of the same session
	 * only gives back its user. */
	static void retire(ZELOREC *session);
	/* 1 when `handle` is the address of a live session. */
	static int is_registered(const void *handle);

	virtual void set_callback_fromrecctrl(callback_fromrecctrl *controller) = 0;
	/* ZELOERR */
	virtual int start_session(const ZELOREC_FRAMEINFOv100 *info, int count, int topdummy, int reattach) = 0;
	virtual int is_valid() = 0;
	virtual int is_recording() = 0;
	virtual int refresh_before_capstart() = 0;
	/* A null device detaches the session from its device. */
	virtual int attach_hzelo(void *device) = 0;
	virtual int writeimage(int frame, char *metadata, int bytes) = 0;
	virtual int writeimage(void *data, int bytes) = 0;
	/* The same as the first form with `footer` (footerbytes long) written
	 * behind the frame's image. */
	virtual int writeimage(int frame, char *footer, int footerbytes, char *metadata, int bytes) = 0;
	virtual int skipimage(int frame) = 0;
	/* Frames the session can hold. */
	virtual int get_framecapacity() = 0;
	/* The session's metadata block; null when it keeps none. */
	virtual ACROSSZELOMETABLOCKv100 *get_metablock() = 0;

	/* What the public recording calls reach through the module's proxy. */
	virtual int close() = 0;
	virtual int pause() = 0;
	virtual int resume() = 0;
	virtual int status(ZELOREC_STATUS *rec) = 0;
	virtual int lockframe(ZELOREC_FRAME *rec) = 0;
	virtual int copyframe(ZELOREC_FRAME *rec) = 0;
	virtual int writeuserdata(const ZELO_USERDATA *rec) = 0;
	virtual int getuserdata(ZELO_USERDATA *rec) = 0;
	virtual int writemetadata(const ZELO_METADATAHDR *hdr) = 0;
	virtual int lockmetadata(ZELO_METADATAHDR *hdr) = 0;
	virtual int copymetadata(ZELO_METADATAHDR *hdr) = 0;
	virtual int lockmetadatablock(ZELO_METADATABLOCKHDR *hdr) = 0;
	virtual int copymetadatablock(ZELO_METADATABLOCKHDR *hdr) = 0;

protected:
	/* A session enters the registry when it is made and leaves it when it
	 * is deleted. */
	static void register_session(ZELOREC *session);
	static void unregister_session(ZELOREC *session);
};
