/*
 * What the ZEPIX writer and its session exchange: the recording parameters a
 * session hands the writer at start, the notifications the writer's thread
 * sends back, the record that comes with a written frame, and what the
 * writer asks of its session (where a frame lies and which frame a buffer
 * holds now).
 */
#pragma once

#include <stdint.h>

/* Notifications of the writer's thread. */
enum : int {
	ZEPIXREC_NOTIFY_ENDED = 1, /* the rings are drained after an end request */
	ZEPIXREC_NOTIFY_QUEUEHIGH = 2, /* the write ring holds more than 4/5 */
	ZEPIXREC_NOTIFY_LOSTFRAME = 4, /* a frame could not be written */
	ZEPIXREC_NOTIFY_STORAGEERROR = 0x10, /* a write failed for lack of storage */
	ZEPIXREC_NOTIFY_WRITEERROR = 0x20, /* positioning or writing failed otherwise */
	ZEPIXREC_NOTIFY_SKIPPED = 0x40, /* a skip request was served */
	ZEPIXREC_NOTIFY_WRITTEN = 0x10000000, /* data: a RECCALLBACK_OPTIONv100 */
};

/* One view of a recording, as the writer needs it. */
struct IMGRECVIEWPARAMv100 {
	int32_t size; /* 32 */
	int32_t reserved;
	int64_t fileoffset; /* the view's first frame, from the start of the file */
	int32_t rowbytes;
	int32_t checkoffset; /* the check area inside a frame buffer */
	int32_t replaceunit; /* marker bytes at the check area; 0 for none, at most 8 */
	int32_t topdummy; /* bytes before the image in a frame buffer */
};
static_assert(sizeof(IMGRECVIEWPARAMv100) == 32, "view parameters");

struct IMGRECRECORDPARAMv100 {
	int32_t size; /* 32 */
	int32_t reserved;
	int32_t framecapacity;
	int32_t views;
	int32_t framesperwrite;
	int32_t footerbytes; /* footer bytes appended to every write */
	const IMGRECVIEWPARAMv100 *viewparams;
};
static_assert(sizeof(IMGRECRECORDPARAMv100) == 32, "record parameters");

/* The frame record of a written-frames notification. */
struct RECCALLBACK_FRAMEv100 {
	int32_t size; /* 40 */
	int32_t zero1;
	int32_t views;
	int32_t framesperwrite;
	int32_t sequence; /* writes before this one */
	int32_t byteswritten; /* frame data and footer */
	int32_t metablockbytes;
	int32_t zero2;
	const void *metablock;
};
static_assert(sizeof(RECCALLBACK_FRAMEv100) == 40, "written frame record");

struct RECCALLBACK_OPTIONv100 {
	int64_t zero;
	int32_t records; /* 1 */
	int32_t pad;
	const RECCALLBACK_FRAMEv100 *frame;
	int32_t framebytes; /* 40 */
	int32_t pad2;
};

/* The 8-byte pattern a device writes over the first data of a frame; the
 * writer checks that it is still in place around each write. */
extern const uint8_t OVERRUN_REPLACEMARKER[8];

/* The writer's view of its session. */
class callback_fromrecthread_v100
{
public:
	virtual ~callback_fromrecthread_v100() = default;
	virtual void do_callback(int code, void *data) = 0;
};

class zepixrec_source
{
public:
	virtual ~zepixrec_source() = default;
	/* The buffer of session frame `index`, its byte count and the frame
	 * index the buffer holds. */
	virtual int get_recording_src(int index, void **frame, int &bytes, uint32_t &frameindex) = 0;
	/* The frame index the buffer of `index` holds now. */
	virtual int get_recording_srcmarker(int index, uint32_t &frameindex) = 0;
};
