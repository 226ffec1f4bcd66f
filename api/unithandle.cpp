/*
 * Device handles: a unit's address tagged with its open count in bits 48 to
 * 62, which no user-space address of this platform uses; an address that
 * uses them is the handle itself.
 */
#include "unithandle.h"

namespace unithandle {

namespace {

const int kOpenShift = 48;
const uintptr_t kOpenMask = 0x7FFF;
const uintptr_t kAddressMask = (uintptr_t(1) << kOpenShift) - 1;

bool can_tag(uintptr_t unit)
{
	return (unit & ~kAddressMask) == 0;
}

} // namespace

uint32_t next_open(uint32_t opens)
{
	uint32_t n = opens + 1;
	if ((n & kOpenMask) == 0)
		n++;
	return n;
}

uintptr_t of_open(uintptr_t unit, uint32_t opens)
{
	if (opens == 0)
		return 0;
	if (!can_tag(unit))
		return unit;
	return unit | (uintptr_t)(opens & kOpenMask) << kOpenShift;
}

long unit_index(uintptr_t handle, uintptr_t base, size_t unitsize, long count)
{
	auto index_at = [&](uintptr_t address) -> long {
		if (unitsize == 0 || count <= 0 || address < base)
			return -1;
		const uintptr_t distance = address - base;
		if (distance % unitsize)
			return -1;
		const uintptr_t index = distance / unitsize;
		return index < (uintptr_t)count ? (long)index : -1;
	};
	/* The address as it is (a unit that cannot be tagged), else without its tag. */
	const long bare = index_at(handle);
	if (bare >= 0 || (handle >> 63) != 0)
		return bare;
	return index_at(handle & kAddressMask);
}

} // namespace unithandle
