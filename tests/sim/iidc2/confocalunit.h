// The confocal unit of the tests: a K90584-01 (camera type 18) with two
// 64-pixel sub-units and distortion tables in its memory, as the
// description the IIDC2 simulator loads. Shared by the end-to-end tests of
// its view.
#pragma once

#include <stdint.h>

#include <string>

#include "selvatable.h"

namespace confocal {

constexpr int WIDTH = 128, HEIGHT = 240, STRIP = 64;

// Two sub-units of 64 pixels, on, 240 scan lines at zoom 1, frames of
// 128 x 240 pixels of 16 bits; identity tables for both.
inline std::string unit(uint32_t reversex)
{
	std::string text = "register DEVICE MODEL NAME\ncount 32\ntext K90584-01\n"
			   "register DEVICE FIRMWARE VERSION\ncount 16\ntext 1.00\n"
			   "register DEVICE STATUS ALL\nreadonly\n"
			   "register IMAGE FORMAT SELECTOR\nvalues 0\n"
			   "register APPLY IMAGE FORMAT\nvalues 0 1 8\n"
			   "register IMAGE SIZE\nrectinq 0 4 4 4 128 1 4 4 4 240\nrect 0 128 0 240\ndefault 0 128 0 240\n"
			   "register PIXEL CODING\nvalues 0\n"
			   "register PIXEL SIZE\nvalues 16\nvalue 16\ndefault 16\n"
			   "register BINNING HORIZONTAL\nrange 1 2\nvalue 1\ndefault 1\n"
			   "register BINNING VERTICAL\nrange 1 2\nvalue 1\ndefault 1\n"
			   "register ACQUISITION COMMAND\nvalues 1 8 9 10\nvalue 1\n"
			   "register REVERSE X\nimplemented 0x1\nvalue " +
			   std::to_string(reversex) +
			   "\n"
			   "register REVERSE Y\nimplemented 0x1\nvalue 0\n"
			   "register SCANLINES\nrange 240 960\nvalue 240\n"
			   "register ZOOM\nrange 1 2\nvalue 1\n"
			   "register OUTPUT CHANNEL ENABLE ALL\nimplemented 0x3\nvalue 0x3\n"
			   "register SUBUNIT SELECTOR\nvalues 0 1 2 3\n"
			   "register DEVICE MODEL NAME SUBUNIT\ncount 16\ntext LASER-488\nbank 1 text LASER-561\n"
			   "register DEVICE ID SUBUNIT\ncount 16\ntext 7001\nbank 1 text 7002\n"
			   "register CHANNEL WIDTH\nrange 64 64\nvalue 64\nreadonly\n";
	for (int n = 0; n < 2; n++)
		text += selvatable::description(selvatable::primary(n),
						selvatable::table(selvatable::six_identities(STRIP)));
	return text;
}

} // namespace confocal
