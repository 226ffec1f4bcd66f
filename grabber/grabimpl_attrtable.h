// Tables of the value-family attributes that the default grabber decodes by
// calling one grabbase3 operation; each ends with an empty row.
#pragma once

#include <stdint.h>

#include "grabbase3.h"
#include "grabmsg.h"

struct grabimpl_putlong_row {
	int32_t attribute;
	int (grabbase3::*set)(int);
};

struct grabimpl_getlong_row {
	int32_t attribute;
	int (grabbase3::*get)(int &);
};

// Queries that answer directly; the answer travels in the value field.
struct grabimpl_querylong_row {
	int32_t attribute;
	int (grabbase3::*query)();
};

struct grabimpl_putreal_row {
	int32_t attribute;
	int (grabbase3::*set)(double);
};

struct grabimpl_getreal_row {
	int32_t attribute;
	int (grabbase3::*get)(double &);
};

// Smallest record a per-grabber id accepts (ids without a row: the header).
struct grabimpl_minsize_row {
	int32_t id;
	int32_t min;
};

extern const grabimpl_minsize_row grabimpl_minsize_table[];
extern const grabimpl_putlong_row grabimpl_putlong_table[];
extern const grabimpl_getlong_row grabimpl_getlong_table[];
extern const grabimpl_querylong_row grabimpl_querylong_table[];
extern const grabimpl_putreal_row grabimpl_putreal_table[];
extern const grabimpl_getreal_row grabimpl_getreal_table[];
