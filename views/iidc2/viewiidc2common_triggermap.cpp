// The meanings of the IIDC2 cameras' trigger parameter codes: the TRIGGER
// SOURCE, TRIGGER MODE and TRIGGER ACTIVE values each code stands for, as
// the trigger refresh maps a camera's code back to the properties (0: the
// user's last value stays). Codes 32 and 33, the software trigger on TRIGGER
// SOURCE 125, have no row: they keep all three.
#include "viewiidc2common.h"

const FGTRIGGERMAP fgtrigger_map[] = {
	{ 1, 1, 0, 0 },	  // internal
	{ 2, 2, 1, 1 },	  // external, normal, edge
	{ 3, 2, 1, 2 },	  // external, normal, level
	{ 4, 2, 1, 3 },	  // external, normal, synchronous readout
	{ 5, 2, 6, 0 },	  // external start
	{ 7, 2, 9, 1 },	  // external sequential
	{ 16, 3, 1, 1 },  // software, normal
	{ 17, 3, 6, 0 },  // software start
	{ 18, 3, 9, 1 },  // software sequential
	{ 256, 4, 1, 1 }, // master pulse
	{ 257, 4, 1, 3 }, // master pulse, synchronous readout
	{ 0, 0, 0, 0 },
};

const FGTRIGGERMAP &fgtrigger_row(unsigned int code)
{
	if (code == 1)
		return fgtrigger_map[0];
	const FGTRIGGERMAP *row = fgtrigger_map + 1;
	while (row->code != 0 && (unsigned int)row->code != code)
		row++;
	return *row;
}
