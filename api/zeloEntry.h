/*
 * The one entry object of the front library.
 *
 * Every exported function packs its arguments into a ZELOMSG and hands it to
 * theEntry; the manager makes itself theEntry when the library is loaded.
 */
#pragma once

#include "zelomsg.h"

class zeloentry
{
public:
	virtual ZELOERR zeloproc(void *handle, ZELOMSG *msg) = 0;

protected:
	~zeloentry() = default;
};

extern zeloentry *theEntry;

/* The camera module's proxy object, where wait and recording messages go. */
extern void *g_hzeloproxy;
