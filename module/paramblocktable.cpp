/* Old parameter blocks the device answers itself. */
#include "paramblocktable.h"

const paramblockdef g_paramblocks[] = {
	{ 0x800001A1, 1, 56 },	/* feature inquiry */
	{ 0x800001A2, 1, 44 },	/* sub-array inquiry */
	{ 0x800001A3, 1, 24 },	/* frame readout time */
	{ 0x800001A4, 1, 20 },	/* scan speed inquiry */
	{ 0x800001A5, 1, 96 },	/* gating inquiry */
	{ 0xC00001E1, 0, 28 },	/* feature */
	{ 0xC00001E2, 0, 32 },	/* sub-array */
	{ 0xC00001E4, 0, 20 },	/* scan speed */
	{ 0xC00001E5, 0, 48 },	/* gating */
	{ 0xC00481E2, 0, 40 },	/* RGB ratio */
	{ 0xC00481E6, 0, 36 },	/* IP address */
	{ 0, 0, 0 },
};
