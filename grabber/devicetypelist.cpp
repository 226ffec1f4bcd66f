/*
 * Holds the table of camera types with their callback flags and looks one type up in it.
 */
#include "devicetypelist.h"

const DEVICETYPE devicetypelist[] = {
	{ "TAVO", 1, 1 },
	{ "VEXOR", 1, 2 },
	{ "VEXOR (no callback)", 0, 2 },
	{ "IIDC", 1, 3 },
	{ "IIDC2", 1, 6 },
	{ "FPS", 1, 7 },
	{ "Fake camera", 1, 10 },
	{ "Sensor 0xD001", 1, 0xD001 },
	{ "Sensor 0xD002", 0, 0xD002 },
	{ "Sensor 0xD003", 0, 0xD003 },
	{ "Sensor 0xD004", 0, 0xD004 },
	{ nullptr, 0, 0 },
};

int devicetypelist_supports(CAMERATYPE type)
{
	if (type == devicetypelist[0].type)
		return devicetypelist[0].support;
	// Two rows carry type 2; the first match wins, so it answers 1.
	for (const DEVICETYPE *row = devicetypelist + 1; row->name; row++) {
		if (row->type == type)
			return row->support;
	}
	return 1;
}
