/*
 * Device handles: the address of a device unit, with the unit's open count
 * in the address's top bits when the address leaves them free, so that a
 * handle from before a close names the unit no more once it is open again.
 * A unit whose address uses those bits is handed out by its address alone.
 */
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace unithandle {

/* The open count after `opens`: never one whose tag would be 0. */
uint32_t next_open(uint32_t opens);

/* The handle that the open with count `opens` hands out for the unit at
 * `unit`; 0 for a count of 0 (a unit never opened has handed out none). */
uintptr_t of_open(uintptr_t unit, uint32_t opens);

/* The index of the unit, in the array of `count` units of `unitsize` bytes
 * at `base`, whose address `handle` carries, tagged or bare; -1 when it
 * carries none. Whether it is that unit's handle now is of_open's answer. */
long unit_index(uintptr_t handle, uintptr_t base, size_t unitsize, long count);

} // namespace unithandle
