// Names that dotted texts may use besides the static property table.
#include "text_zeloid.h"

// Holds the two null-ended name lists that _text_to_index scans from the top, comparing only as
// many characters as the token has, so row order decides between names with the same beginning.
const TEXT_INDEX zeloid_string_names[] = {
	{ "bus", 0x04000101 },
	{ "cameraid", 0x04000102 },
	{ "vendor", 0x04000103 },
	{ "model", 0x04000104 },
	{ "version.camera", 0x04000105 },
	{ "version.driver", 0x04000106 },
	{ "version.module", 0x04000107 },
	{ "version.zeloapi", 0x04000108 },
	{ nullptr, 0 },
};

// Searched after the registered table; these names keep their dots.
const TEXT_INDEX zeloid_extra_property_names[] = {
	{ "slide.update.image", 0xEF2010 },
	{ "slide.zoom.ratio", 0xEF2420 },
	{ "slide.horz.pixelcount", 0xEF2510 },
	{ "slide.horz.address", 0xEF2520 },
	{ "slide.vert.pixelcount", 0xEF2610 },
	{ "slide.vert.address", 0xEF2620 },
	{ "slide.depth.index", 0xEF2720 },
	{ "slide.depth.pos", 0xEF2740 },
	{ "slide.horz.pitch", 0xEF2530 },
	{ "slide.vert.pitch", 0xEF2630 },
	{ "imagedetector.pixelwidth", 0x420810 },
	{ "imagedetector.pixelheight", 0x420820 },
	{ nullptr, 0 },
};
