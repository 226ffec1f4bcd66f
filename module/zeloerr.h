// Error texts of the kit. The codes and their names are the public header's
// (ZELOERR_*); both the front library and the camera module build this unit.
#pragma once

#include <stdint.h>

#include "zeloapi4.h"

// The constant text of a code; "Undescribable!" for codes without one.
const char *zeloerr2text(ZELOERR code);
