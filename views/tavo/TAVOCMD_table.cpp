/*
 * The command table of TAVO_COMMAND as data rows, expanded from the slot
 * list in TAVOCMD_slots.h and ended by an empty row.
 */
#include "TAVOCMD.h"

const TAVOCMD_SLOTROW tavocmd_slottable[] = {
#define TAVOCMD_SLOT_ROW(member, cls, attribute, name, suffix, size) {#member, #cls, attribute, name, suffix, size},
	TAVOCMD_SLOTS(TAVOCMD_SLOT_ROW)
#undef TAVOCMD_SLOT_ROW
	{nullptr, nullptr, 0, nullptr, nullptr, 0},
};
