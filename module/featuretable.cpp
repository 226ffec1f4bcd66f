/* Feature ids of the old interface: value property and mode property of each. */
#include "featuretable.h"

const featureprop g_featureprops[] = {
	{ 1, 0x00300130, 0 },	/* CONTRAST OFFSET */
	{ 2, 0x00300120, 0 },	/* CONTRAST GAIN */
	{ 6, 0x00200110, 0 },	/* LIGHT MODE */
	{ 7, 0x00300220, 0x00300210 },	/* WHITEBALANCE TEMPERATURE / MODE */
	{ 14, 0x001F0110, -1 },	/* EXPOSURE TIME / the device's exposure mode */
	{ 15, 0x00200310, -2 },	/* SENSOR TEMPERATURE / the device's cooler */
	{ 16, 0x00200410, 0x00200410 },	/* MECHANICAL SHUTTER */
	{ 17, 0x00200110, 0 },	/* LIGHT MODE */
	{ 18, 0x00300130, 0 },	/* CONTRAST OFFSET */
	{ 19, 0x00300120, 0 },	/* CONTRAST GAIN */
	{ 20, 0x00300140, 0 },
	{ 21, 0x00200330, 0x00200330 },	/* SENSOR TEMPERATURE TARGET */
	{ 22, 0x00200220, 0x00200210 },	/* SENSITIVITY / SENSITIVITY MODE */
	{ 23, 0x00100240, 0 },	/* TRIGGER TIMES */
	{ 0, 0, 0 },
};
