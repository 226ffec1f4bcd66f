/*
 * Fields of the application's records, read and written at byte offsets.
 * The records come from the caller unaligned and in the old interface's
 * own layouts, so every access goes through memcpy.
 */
#pragma once

#include <stdint.h>
#include <string.h>

namespace recordfield {

inline int32_t rd32(const void *p, int offset)
{
	int32_t v;
	memcpy(&v, (const char *)p + offset, sizeof(v));
	return v;
}

inline void wr32(void *p, int offset, int32_t v)
{
	memcpy((char *)p + offset, &v, sizeof(v));
}

inline double rdd(const void *p, int offset)
{
	double v;
	memcpy(&v, (const char *)p + offset, sizeof(v));
	return v;
}

inline void wrd(void *p, int offset, double v)
{
	memcpy((char *)p + offset, &v, sizeof(v));
}

inline void *rdptr(const void *p, int offset)
{
	void *v;
	memcpy(&v, (const char *)p + offset, sizeof(v));
	return v;
}

inline void wrptr(void *p, int offset, const void *v)
{
	memcpy((char *)p + offset, &v, sizeof(v));
}

} // namespace recordfield
