/*
 * vexor2trigger: the trigger code of the gen-2 register views. The camera
 * keeps its trigger setting as one code of the IIDC2 register map; these
 * turn a code into TRIGGER SOURCE, TRIGGER MODE and TRIGGER ACTIVE and back,
 * and turn the register map's last failure into an error code.
 */
#pragma once

#include <stdint.h>

class myIIDC2;

/* One row of the code table: 0 means no value. */
struct VEXOR2TRIGGER
{
	int32_t code;
	int32_t source; // 1 INTERNAL, 2 EXTERNAL, 3 SOFTWARE, 4 MASTER PULSE
	int32_t mode;	// 1 NORMAL, 6 START, 9 SEQUENTIAL
	int32_t active; // 1 EDGE, 2 LEVEL, 3 SYNCREADOUT
};

/* The row of a code read from the camera: code 1 the first row, other
 * codes searched from the second row on, an unknown code the all-zero end
 * row. */
const VEXOR2TRIGGER &vexor2_triggerrow(int32_t code);

/* The code written for the three properties (a MASTER PULSE source is
 * written as an external one; the sequential and master pulse codes are
 * only ever read). */
int32_t vexor2_triggercode(int source, int mode, int active);

/* The capability word as read, or bit 24 (trigger off) alone when it
 * cannot be read. */
uint32_t vexor2_triggercapability(myIIDC2 *map);

/* The register map's last failure as an error code: a failed write or read
 * of the camera as itself; a device error by DEVICE STATUS ALL bit 0 (cooling
 * trouble) or else a wrong handshake; anything else, or an unreadable
 * status, `fallback`. */
int vexor2_iidc2error(myIIDC2 *map, int fallback);
