/* Colour mosaic converters: one sample per pixel in a 2 x 2 colour filter
 * pattern in, three samples per pixel out. Four mosaic orders, 8-bit and
 * 16-bit samples, blue-first or red-first output, with or without per-colour
 * look-up tables of 65536 entries. Every converter reads only the height
 * rows of width samples of the source and writes only the height rows of
 * width pixels of the destination, whatever the size. The forms that take
 * copy workers (copybands, may be null) split large frames into bands of
 * rows over them and answer 1, or the time-out code of a late band. */
#pragma once

#include <stdint.h>

class copybands;

#define ZELO_MOSAIC_DECLARE(name)                                   \
	void name(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes, \
		  int32_t width, int32_t height);                                           \
	void name(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes, \
		  int32_t width, int32_t height, const uint16_t *lutR, const uint16_t *lutG,  \
		  const uint16_t *lutB);                                                      \
	int name(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes,  \
		 int32_t width, int32_t height, copybands *bands);                            \
	int name(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes,  \
		 int32_t width, int32_t height, const uint16_t *lutR, const uint16_t *lutG,   \
		 const uint16_t *lutB, copybands *bands);

ZELO_MOSAIC_DECLARE(rggb8_to_bgr24)
ZELO_MOSAIC_DECLARE(rggb8_to_rgb24)
ZELO_MOSAIC_DECLARE(bggr8_to_bgr24)
ZELO_MOSAIC_DECLARE(bggr8_to_rgb24)
ZELO_MOSAIC_DECLARE(grbg8_to_bgr24)
ZELO_MOSAIC_DECLARE(grbg8_to_rgb24)
ZELO_MOSAIC_DECLARE(gbrg8_to_bgr24)
ZELO_MOSAIC_DECLARE(gbrg8_to_rgb24)

#undef ZELO_MOSAIC_DECLARE

/* True when a frame is large enough for the converters to split it over
 * copy workers (a caller may start them only then). */
bool mosaic_worth_splitting(int32_t width, int32_t height, int32_t samplebytes);

/* 16-bit converters always take the three tables. */
void rggb16_to_bgr48(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes,
		     int32_t width, int32_t height, const uint16_t *lutR, const uint16_t *lutG,
		     const uint16_t *lutB);
int rggb16_to_bgr48(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes,
		    int32_t width, int32_t height, const uint16_t *lutR, const uint16_t *lutG,
		    const uint16_t *lutB, copybands *bands);
void rggb16_to_rgb48(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes,
		     int32_t width, int32_t height, const uint16_t *lutR, const uint16_t *lutG,
		     const uint16_t *lutB);
int rggb16_to_rgb48(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes,
		    int32_t width, int32_t height, const uint16_t *lutR, const uint16_t *lutG,
		    const uint16_t *lutB, copybands *bands);
void bggr16_to_bgr48(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes,
		     int32_t width, int32_t height, const uint16_t *lutR, const uint16_t *lutG,
		     const uint16_t *lutB);
int bggr16_to_bgr48(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes,
		    int32_t width, int32_t height, const uint16_t *lutR, const uint16_t *lutG,
		    const uint16_t *lutB, copybands *bands);
void bggr16_to_rgb48(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes,
		     int32_t width, int32_t height, const uint16_t *lutR, const uint16_t *lutG,
		     const uint16_t *lutB);
int bggr16_to_rgb48(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes,
		    int32_t width, int32_t height, const uint16_t *lutR, const uint16_t *lutG,
		    const uint16_t *lutB, copybands *bands);
void grbg16_to_bgr48(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes,
		     int32_t width, int32_t height, const uint16_t *lutR, const uint16_t *lutG,
		     const uint16_t *lutB);
int grbg16_to_bgr48(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes,
		    int32_t width, int32_t height, const uint16_t *lutR, const uint16_t *lutG,
		    const uint16_t *lutB, copybands *bands);
void grbg16_to_rgb48(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes,
		     int32_t width, int32_t height, const uint16_t *lutR, const uint16_t *lutG,
		     const uint16_t *lutB);
int grbg16_to_rgb48(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes,
		    int32_t width, int32_t height, const uint16_t *lutR, const uint16_t *lutG,
		    const uint16_t *lutB, copybands *bands);
void gbrg16_to_bgr48(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes,
		     int32_t width, int32_t height, const uint16_t *lutR, const uint16_t *lutG,
		     const uint16_t *lutB);
int gbrg16_to_bgr48(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes,
		    int32_t width, int32_t height, const uint16_t *lutR, const uint16_t *lutG,
		    const uint16_t *lutB, copybands *bands);
void gbrg16_to_rgb48(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes,
		     int32_t width, int32_t height, const uint16_t *lutR, const uint16_t *lutG,
		     const uint16_t *lutB);
int gbrg16_to_rgb48(uint8_t *dst, int32_t dstrowbytes, const uint8_t *src, int32_t srcrowbytes,
		    int32_t width, int32_t height, const uint16_t *lutR, const uint16_t *lutG,
		    const uint16_t *lutB, copybands *bands);

/* Row kernels: one destination row from the row above, the row itself and
 * the row below. The name spells the first two samples of the row above,
 * the row and the row below (gbrggb: above green, blue; row red, green;
 * below green, blue). 8-bit rows with or without tables, 16-bit rows with
 * tables. */
#define ZELO_MOSAIC_KERNEL(name)                                                                   \
	void name(uint8_t *dst, const uint8_t *above, const uint8_t *row, const uint8_t *below,     \
		  int32_t width);                                                                   \
	void name(uint8_t *dst, const uint8_t *above, const uint8_t *row, const uint8_t *below,     \
		  int32_t width, const uint16_t *lutR, const uint16_t *lutG, const uint16_t *lutB);  \
	void name(uint16_t *dst, const uint16_t *above, const uint16_t *row, const uint16_t *below, \
		  int32_t width, const uint16_t *lutR, const uint16_t *lutG, const uint16_t *lutB);

ZELO_MOSAIC_KERNEL(gbrggb_to_bgr)
ZELO_MOSAIC_KERNEL(gbrggb_to_rgb)
ZELO_MOSAIC_KERNEL(rggbrg_to_bgr)
ZELO_MOSAIC_KERNEL(rggbrg_to_rgb)
ZELO_MOSAIC_KERNEL(grbggr_to_bgr)
ZELO_MOSAIC_KERNEL(grbggr_to_rgb)
ZELO_MOSAIC_KERNEL(bggrbg_to_bgr)
ZELO_MOSAIC_KERNEL(bggrbg_to_rgb)

#undef ZELO_MOSAIC_KERNEL
