/*
 * vexor2trigger: the trigger code table and the register map's failures.
 */
#include "vexor2trigger.h"

#include "myIIDC2.h"
#include "zeloapi4.h"

namespace {

// The first row has to stay code 1, because vexor2_triggerrow returns it by position, and the zero
// row has to stay last, because it stops the search.
const VEXOR2TRIGGER fgtrigger_map[] = {
	{ 1, 1, 0, 0 },	  { 2, 2, 1, 1 },   { 3, 2, 1, 2 },   { 4, 2, 1, 3 },	{ 5, 2, 6, 0 },	  { 7, 2, 9, 1 },
	{ 16, 3, 1, 1 },  { 17, 3, 6, 0 },  { 18, 3, 9, 1 },  { 256, 4, 1, 1 }, { 257, 4, 1, 3 }, { 0, 0, 0, 0 },
};

} // namespace

const VEXOR2TRIGGER &vexor2_triggerrow(int32_t code)
{
	if (code == 1)
		return fgtrigger_map[0];
	const VEXOR2TRIGGER *row = fgtrigger_map + 1;
	while (row->code != 0 && row->code != code)
		row++;
	return *row;
}

// The source is tested first, so an internal source ignores mode and active, and active counts
// only for an external source outside mode 6. Source 2, mode 1, active 3 gives code 4, which
// vexor2_triggerrow turns back into the same three values.
int32_t vexor2_triggercode(int source, int mode, int active)
{
	if (source == 1)
		return 1;
	if (source == 3)
		return mode == 6 ? 17 : 16;
	if (mode == 6)
		return 5;
	return active == 2 ? 3 : active == 3 ? 4 : 2;
}

uint32_t vexor2_triggercapability(myIIDC2 *map)
{
	unsigned int word = 0;
	if (map == nullptr || !map->getsupporttriggerparam(word))
		return 1u << 24;
	return word;
}

int vexor2_iidc2error(myIIDC2 *map, int fallback)
{
	if (map == nullptr)
		return fallback;
	// Unsigned, since the case constants lie above the range of a signed 32-bit int.
	const uint32_t last = (uint32_t)map->get_iidc2lasterror();
	switch (last) {
	case 0x83001003:
	case 0x83001002:
		return (int)last;
	case 0x83002000: {
		unsigned int status = 0;
		if (!map->getdevicestatusall(status))
			return fallback;
		return (status & 1) ? (int)ZELOERR_COOLINGTROUBLE : (int)ZELOERR_WRONGHANDSHAKE;
	}
	default:
		return fallback;
	}
}
