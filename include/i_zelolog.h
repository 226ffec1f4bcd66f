/*
 * Log sink of the API call log.
 *
 * The front library owns the binary call log; a module that is handed the
 * sink (message 0x0FFF) appends its own records to the same file.  Every
 * record starts with LOG_BASE; the sink fills in the flags, process, thread
 * and time fields when it writes it.
 */
#pragma once

#include <stdint.h>

#pragma pack(push, 1)
struct LOG_BASE {
	int32_t size;		/* byte size of the whole record */
	int32_t sequence;	/* sequence number, 0 in system records */
	uint16_t format;	/* 32 API call, 12 module records, 0 system */
	uint16_t flags;		/* the sink adds 0x28 */
	uint16_t kind;		/* LOG_KIND_* */
	uint16_t bodytype;	/* layout of what follows the header */
	int32_t pid;		/* filled by the sink */
	int32_t tid;		/* kernel thread id, filled by the sink */
	uint64_t time;		/* ns since the epoch, microsecond resolution; filled by the sink */
};
#pragma pack(pop)

static_assert(sizeof(LOG_BASE) == 32, "LOG_BASE is the 32-byte record header");

enum LOG_KIND {
	LOG_KIND_APICALL = 46018,	/* 0xB3C2 */
	LOG_KIND_COMMLOG = 46019,	/* 0xB3C3 serial communication */
	LOG_KIND_DEBUG = 46021,		/* 0xB3C5 */
	LOG_KIND_SYSTEM = 50000
};

/* The version word of the front's sink; a module accepts (version & ~0x10) == 0x100. */
#define I_ZELOLOG_VERSION 0x110

class I_ZELOLOG
{
public:
	explicit I_ZELOLOG(int32_t ver) : version(ver) {}
	virtual ~I_ZELOLOG() {}
	/* Writes one whole record; answers 0 when the log is off. */
	virtual int append(LOG_BASE *record) = 0;

	int32_t version;
};
