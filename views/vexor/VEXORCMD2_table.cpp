/*
 * The command table of VEXOR2_COMMAND as data rows, expanded from the slot
 * list in VEXORCMD2_slots.h and ended by an empty row.
 */
#include "VEXORCMD2.h"

const VEXORCMD2_SLOTROW vexorcmd2_slottable[] = {
#define VEXORCMD2_SLOT_ROW(member, cls, attr, size, name) {#member, #cls, attr, size, name},
	VEXORCMD2_SLOTS(VEXORCMD2_SLOT_ROW)
#undef VEXORCMD2_SLOT_ROW
	{nullptr, nullptr, 0, 0, nullptr},
};
