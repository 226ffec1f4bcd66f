/* A test's own serial camera at the end of a channel's Camera Link serial
 * line: once attached, the channel hands it every command, its line speed
 * and its control-line states, and the exposure pulses, in place of the
 * simulated camera of the board set description. The camera stays the
 * test's; it must outlive the channel's use of it (a reset or a reload of
 * the board set detaches it). */
#pragma once

#include "phxsim.h"

class serialcam;

/* 1, or 0 when the board set has no such channel (load the set first). */
ZELO_EXPORT int phxsim_attach_serialcam(int board, int position, serialcam *camera);
