// Camera families and whether their grabbers report frames through the frame
// callback; consulted when a grabber module decides callback support by
// camera type.
#pragma once

#include "grabdef.h"

struct DEVICETYPE {
	const char *name;
	int support;
	CAMERATYPE type;
};

// Rows end with an empty row.
extern const DEVICETYPE devicetypelist[];

// 1 when the row that matches `type` has its support flag set or no row
// matches; type 1 takes the first row, every other type is searched from the
// second row on.
int devicetypelist_supports(CAMERATYPE type);
