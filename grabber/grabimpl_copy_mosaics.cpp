// The colour mosaic kinds of the normal copy and their converters.
#include "grabimpl_copy.h"

#include "rgbmatrix.h"

namespace grabcopy {

const mosaicrow mosaic_converters[] = {
	{ 0xE000, bggr8_to_rgb24, bggr16_to_rgb48 },
	{ 0xE400, gbrg8_to_rgb24, gbrg16_to_rgb48 },
	{ 0xE800, grbg8_to_rgb24, grbg16_to_rgb48 },
	{ 0xEC00, rggb8_to_rgb24, rggb16_to_rgb48 },
	{ 0xF000, bggr8_to_bgr24, bggr16_to_bgr48 },
	{ 0xF400, gbrg8_to_bgr24, gbrg16_to_bgr48 },
	{ 0xF800, grbg8_to_bgr24, grbg16_to_bgr48 },
	{ 0xFC00, rggb8_to_bgr24, rggb16_to_bgr48 },
	{ 0, nullptr, nullptr },
};

} // namespace grabcopy
