/*
 * Layout of the public records as a C application compiles them, to be
 * compared with what the C++ front library sees.
 */
#pragma once

#include <stddef.h>

#include "zeloapi3.h"
#include "zeloapi4.h"
#include "zelomsg.h"

/* The same expressions, evaluated by each language. */
#define LAYOUT_ROWS(X) \
	X(sizeof(ZELOMSG)) \
	X(offsetof(ZELOMSG, data)) \
	X(offsetof(ZELOMSG, bytes)) \
	X(offsetof(ZELOMSG, extra)) \
	X(sizeof(ZELOAPI_INIT)) \
	X(sizeof(ZELODEV_OPEN)) \
	X(offsetof(ZELODEV_OPEN, hzelo)) \
	X(sizeof(ZELODEV_STRING)) \
	X(sizeof(ZELOWAIT_OPEN)) \
	X(offsetof(ZELOWAIT_OPEN, hzelo)) \
	X(sizeof(ZELOWAIT_START)) \
	X(sizeof(ZELOPROP_ATTR)) \
	X(offsetof(ZELOPROP_ATTR, valuemin)) \
	X(offsetof(ZELOPROP_ATTR, valuedefault)) \
	X(sizeof(ZELOPROP_VALUETEXT)) \
	X(sizeof(ZELOBUF_FRAME)) \
	X(sizeof(ZELO_SIZE)) \
	X(sizeof(_ZELOPARAM_PROPERTYNAME)) \
	X(sizeof(_ZELOPARAM_PROPERTYVALUETEXT)) \
	X(sizeof(_ZELOAPI_INITOPTION))

#define LAYOUT_ROW(expr) { #expr, expr },

#ifdef __cplusplus
extern "C" {
#endif

struct capi_layout_row {
	const char *name;
	size_t value;
};

/* Rows of sizes and offsets, ended by a row with a null name. */
const struct capi_layout_row *capi_layout_rows(void);

#ifdef __cplusplus
}
#endif
