/*
 * The one entry object of the front library.
 *
 * Every exported function packs its arguments into a ZELOMSG and hands it to
 * theEntry; the manager makes itself theEntry when the library is loaded.
 */
#pragma once

#include <atomic>

#include "zeloapi4.h"
#include "zelomsg.h"

class zeloentry
{
public:
	virtual ZELOERR zeloproc(void *handle, ZELOMSG *msg) = 0;

protected:
	~zeloentry() = default;
};

extern zeloentry *theEntry;

/* The camera module's proxy object, where wait and recording messages go
 * (set by an initialise, read by every wait call). */
extern std::atomic<void *> g_hzeloproxy;

/* The queries that the name and value-text calls of both interfaces send. */
_ZELOPARAM_PROPERTYNAME make_name_query(int32_t iProp, char *text, int32_t textbytes);
/* The answer is written straight into the caller's record. */
_ZELOPARAM_PROPERTYVALUETEXT make_valuetext_query(ZELOPROP_VALUETEXT *param);
