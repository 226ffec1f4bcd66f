/* High-contrast 3 x 3 filters: every output pixel is the (weighted) sum of
 * its source pixel's 3 x 3 neighbourhood, less an offset, times a gain,
 * clipped to the output range. Edge flags (8- and 16-bit forms): 0x1 top,
 * 0x10 right, 0x100 bottom, 0x1000 left; a set flag says the source holds
 * real pixels beyond that edge of the region, a clear flag repeats the edge
 * pixel. The packed forms always repeat the edge. */
#pragma once

#include <stdint.h>

enum : int32_t {
	HIGHCONTRAST_EDGE_TOP = 0x1,
	HIGHCONTRAST_EDGE_RIGHT = 0x10,
	HIGHCONTRAST_EDGE_BOTTOM = 0x100,
	HIGHCONTRAST_EDGE_LEFT = 0x1000,
};

void _copy_frame_highcontrast_drift3_BW8(void *dst, int32_t dstrowbytes, const void *src,
					 int32_t srcrowbytes, int32_t width, int32_t height,
					 int32_t x, int32_t y, int32_t offset, int32_t gain,
					 int32_t edges);
void _copy_frame_highcontrast_drift3w_BW8(void *dst, int32_t dstrowbytes, const void *src,
					  int32_t srcrowbytes, int32_t width, int32_t height,
					  int32_t x, int32_t y, const double *weights, int32_t offset,
					  int32_t gain, int32_t edges);
void _copy_frame_highcontrast_drift3_BW16(void *dst, int32_t dstrowbytes, const void *src,
					  int32_t srcrowbytes, int32_t width, int32_t height,
					  int32_t x, int32_t y, int32_t offset, int32_t gain,
					  int32_t edges);
void _copy_frame_highcontrast_drift3w_BW16(void *dst, int32_t dstrowbytes, const void *src,
					   int32_t srcrowbytes, int32_t width, int32_t height,
					   int32_t x, int32_t y, const double *weights,
					   int32_t offset, int32_t gain, int32_t edges);
void _copy_frame_highcontrast_drift3_BW12packed(void *dst, int32_t dstrowbytes, const void *src,
						int32_t srcrowbytes, int32_t width, int32_t height,
						int32_t x, int32_t y, const uint16_t *first,
						const uint16_t *second, int32_t offset, int32_t gain);
void _copy_frame_highcontrast_drift3w_BW12packed(void *dst, int32_t dstrowbytes, const void *src,
						 int32_t srcrowbytes, int32_t width,
						 int32_t height, int32_t x, int32_t y,
						 const uint16_t *first, const uint16_t *second,
						 const double *weights, int32_t offset,
						 int32_t gain);
