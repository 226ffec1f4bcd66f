/*
 * Grabber callback reasons and the device event each one becomes. Reasons
 * whose event carries the capture buffer index put it in the upper 16 bits.
 */
#include "viewgrab_reasons.h"

const VIEWGRAB_REASONROW viewgrab_reasons[] = {
	{ 0x2, 2, 1 },		/* frame begins */
	{ 0x8, 5, 0 },		/* time-out */
	{ 0x20, 3, 0 },		/* lost frame */
	{ 0x100, 11, 0 },	/* frame ends */
	{ 0x200, 12, 0 },	/* exposure aborted */
	{ 0x400, 16, 0 },	/* capture aborted */
	{ 0x800, 17, 0 },	/* delayed idle wanted */
	{ 0x1000, 18, 1 },	/* frame pending */
	{ 0x2000, 22, 0 },	/* data buffer ready */
	{ 0x4000, 29, 0 },	/* CoaXPress error */
	{ 0x8000, 30, 0 },	/* block id skipped */
	{ 0x10000, 23, 0 },	/* refreshing */
	{ 0x20000, 24, 1 },	/* resumed */
	{ 0x100000, 27, 0 },	/* disconnected */
	{ 0, 0, 0 },
};
