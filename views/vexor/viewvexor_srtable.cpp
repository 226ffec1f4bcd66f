/*
 * The camera's "SR" status codes: what each writes into the three status
 * properties and whether it ends a running correction. The row of code -1
 * stands for no answer.
 */
#include "viewvexor.h"

const VEXOR_SRROW vexor_srtable[] = {
	{ -1, -1, -1, -1, 0 },
	{ 2, 1, 1, 1, 1 },
	{ 3, 3, -1, 4, 1 },
	{ 4, -1, -1, 5, -1 },
	{ 5, 1, 1, 1, 1 },
	{ 10, -1, 3, -1, -1 },
	{ 11, -1, 1, -1, -1 },
	{ 12, -1, 2, -1, -1 },
	{ 13, -1, 1, -1, -1 },
	{ 15, -1, 1, -1, -1 },
	{ 16, -1, 3, -1, -1 },
	{ 17, -1, 1, -1, -1 },
	{ 21, 2, -1, 3, 0 },
	{ 30, -1, -1, 6, 0 },
	{ 31, -1, -1, 6, 0 },
	{ 32, -1, -1, 5, 0 },
	{ VEXOR_SR_END, -1, -1, -1, -1 },
};
