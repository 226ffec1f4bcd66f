/* The wait hub's objects and the mask bits that select them. */
#pragma once

#include <stdint.h>

/* One object of the hub: timer or event, manual reset, event flag. */
struct zelowait_slotdef {
	int timer;
	int manual;
	int flag;
};

/* One mask bit: its object in immediate and in delayed mode, and the outcome code. */
struct zelowait_maskdef {
	uint32_t bit;
	int slot;
	int delayedslot;
	int code;
};

/* 24 rows, one per slot, then an empty row. */
extern const zelowait_slotdef g_zelowait_slots[];
/* In the order a wait looks at them; ends with a row whose bit is 0. */
extern const zelowait_maskdef g_zelowait_masks[];
