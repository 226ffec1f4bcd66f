/*
 * The command table of VEXOR_COMMAND as data rows, expanded from the slot
 * list in VEXORCMD_slots.h and ended by an empty row.
 */
#include "VEXORCMD.h"

const VEXORCMD_SLOTROW vexorcmd_slottable[] = {
#define VEXORCMD_SLOT_ROW(member, cls, attr, size, name) {#member, #cls, attr, size, name},
	VEXORCMD_SLOTS(VEXORCMD_SLOT_ROW)
#undef VEXORCMD_SLOT_ROW
	{nullptr, nullptr, 0, 0, nullptr},
};
