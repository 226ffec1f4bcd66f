/*
 * Values of the TRIGGER SOURCE, TRIGGER MODE and TRIGGER ACTIVE properties,
 * as the TAVO view's trigger model, setter and refresh read and write them.
 */
#pragma once

namespace tavotrigger {

enum {
	SRC_INTERNAL = 1,
	SRC_EXTERNAL = 2,
	SRC_SOFTWARE = 3,
	SRC_MASTERPULSE = 4,
	MODE_NORMAL = 1,
	MODE_PIV = 3,
	MODE_START = 6,
	MODE_MULTIGATE = 7,
	MODE_SHIFTROI = 10,
	ACT_EDGE = 1,
	ACT_LEVEL = 2,
	ACT_SYNCREADOUT = 3,
	ACT_POINT = 4,
	/* The fourth word of the grabber's GRABSPEC record (word 3): the
	 * grabber's trigger input takes negative polarity only. */
	GRABSPEC3_NEGATIVE_ONLY = 0x02000000,
};

} // namespace tavotrigger
