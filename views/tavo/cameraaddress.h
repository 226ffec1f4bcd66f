/*
 * The camera's output image area in sensor pixels, as the command sets of
 * the serial camera families report it to their views and timing objects.
 */
#pragma once

#include <stdint.h>

struct CAMERAADDRESS
{
	int32_t hoffset;
	int32_t voffset;
	int32_t width;
	int32_t height;
};

/* Limits of the output area: {minimum, maximum, step} per field, then the horizontal unit. */
struct CAMERAADDRESSUNIT
{
	struct range
	{
		int32_t min;
		int32_t max;
		int32_t step;
	};
	range hoffset;
	range voffset;
	range width;
	range height;
	int32_t hunit;
};
