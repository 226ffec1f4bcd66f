// Stores of the confocal unit's distortion tables that go straight to
// memory. The tables are far larger than the caches and are read again only
// by a later capture: an ordinary store would first read each cache line it
// fills, doubling the memory traffic of preparing and joining them. Where
// the processor has no such store (or a record is not 16-byte aligned) they
// are plain stores. A writer ends with selva_stream_fence, so that a thread
// that is handed the tables afterwards sees every store.
#pragma once

#include <stdint.h>

#include "imageprocess.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Whether records from `at` on can take the direct stores.
inline bool selva_stream_aligned(const distortion_coef4 *at)
{
	return ((uintptr_t)at & 15) == 0;
}

inline void selva_stream_record(distortion_coef4 *to, bool aligned, double a, double b, double c, double d)
{
#if defined(__SSE2__)
	if (aligned) {
		_mm_stream_pd(to->w, _mm_set_pd(b, a));
		_mm_stream_pd(to->w + 2, _mm_set_pd(d, c));
		return;
	}
#else
	(void)aligned;
#endif
	to->w[0] = a;
	to->w[1] = b;
	to->w[2] = c;
	to->w[3] = d;
}

#if defined(__SSE2__)
// A record given as its two halves.
inline void selva_stream_pair(distortion_coef4 *to, bool aligned, __m128d low, __m128d high)
{
	if (aligned) {
		_mm_stream_pd(to->w, low);
		_mm_stream_pd(to->w + 2, high);
	} else {
		_mm_storeu_pd(to->w, low);
		_mm_storeu_pd(to->w + 2, high);
	}
}
#endif

inline void selva_stream_index(int *to, int value)
{
#if defined(__SSE2__)
	_mm_stream_si32(to, value);
#else
	*to = value;
#endif
}

inline void selva_stream_fence()
{
#if defined(__SSE2__)
	_mm_sfence();
#endif
}
