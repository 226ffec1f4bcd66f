/* Old parameter blocks the device answers itself: modes and minimum sizes. */
#pragma once

#include <stdint.h>

struct paramblockdef {
	uint32_t id;
	int getonly;	/* only mode 2 (get) is served */
	int minimum;	/* bytes */
};

/* Ends with a row whose id is 0. */
extern const paramblockdef g_paramblocks[];
