/* Static tables of the manager. */
#pragma once

#include <stdint.h>

/* Device message ids that only the current interface may send; ended by 0. */
extern const int32_t apiver_ids[];
/* Identification strings written to the call log for every device found; ended by 0. */
extern const int32_t foundunit_strids[];
