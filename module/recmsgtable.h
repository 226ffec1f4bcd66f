/* Recording messages the proxy serves: record check and the answer to a null handle. */
#pragma once

#include <stdint.h>

struct recmsgrow {
	int id;
	int bound;		/* data must hold more bytes than this; -1: no record */
	int32_t nullhandle;	/* answer when the handle is null */
};

/* Ends with a row whose id is 0. */
extern const recmsgrow g_recmsgrows[];
