/*
 * Table of grabber callback reasons with a fixed device event (the frame
 * reasons 0x1 and 0x4 depend on view state and are handled in code).
 */
#pragma once

#include <stdint.h>

struct VIEWGRAB_REASONROW {
	int32_t reason;
	int32_t code;
	int32_t withindex; /* the capture buffer index goes into bits 16-31 */
};

/* Ends with a row whose reason is 0. */
extern const VIEWGRAB_REASONROW viewgrab_reasons[];
