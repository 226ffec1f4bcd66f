/* The firmware side of the simulated board set (included by phxsim.h).
 *
 * Board keys of the description, beside those of phxsim.h:
 *   revfwflash W      PHX_REV_FW_FLASH (default: revhw)
 *   design.lib TEXT   one library design, in library order (PHX_STR_DESIGN_LIB
 *                     of design 1, 2, ...; PHX_FW_NUM_DESIGNS counts them)
 *   program.ms N      how long programming takes (default 0)
 *   program.status S  what programming answers (default 0, PHX_OK)
 * A board offers channels 1 to 8.
 *
 * Programming (PHX_Action with PHX_FIRMWARE_PROG, or a write of
 * PHX_REV_FLASH) flashes nothing: it takes its time, is recorded as the call
 * "Action" or "ParameterSet" with the design in `value`, and answers the
 * board's program.status. Its time is real time unless a test drives the
 * programming clock: then it ends when the clock has been advanced by
 * program.ms since it began. */
#pragma once

#include <stdint.h>

#include "portablelnx.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 1: programming time passes only with phxsim_program_advance; 0: real time
 * (the default). */
ZELO_EXPORT void phxsim_program_clock(int driven);
ZELO_EXPORT void phxsim_program_advance(uint32_t ms);
/* Programmings under way whose time has not run out yet (on the driven
 * clock: whose end the clock has not reached). */
ZELO_EXPORT int phxsim_programs_pending(void);
/* The programming time and answer of board 1 to 7. */
ZELO_EXPORT int phxsim_set_program(int board, int ms, int32_t status);

#ifdef __cplusplus
}
#endif
