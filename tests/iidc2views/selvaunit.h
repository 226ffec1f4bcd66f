// The simulated confocal unit of the IIDC2 view tests: a description of
// the unit in process (its sub-units, channels and scan lines) and the
// distortion tables of its installed sub-units.
#pragma once

#include <string>

#include "selvatable.h"

namespace selvaunit {

// A unit of four sub-unit slots, 0 and 2 installed and on, 64-pixel
// channels and 240 scan lines; `tables` adds table memory lines.
inline std::string unit(const std::string &tables = "", const char *installed = "0x5")
{
	return std::string("register DEVICE MODEL NAME\ncount 32\ntext K90584-01\n"
			   "register DEVICE STATUS ALL\nreadonly\n"
			   "register SENSOR INFO\ncount 16\ntext CONFOCAL\n"
			   "register IMAGE FORMAT SELECTOR\nvalues 0\n"
			   "register APPLY IMAGE FORMAT\nvalues 0 1 8\n"
			   "register IMAGE SIZE\nrectinq 0 4 4 4 256 1 4 4 4 960\nrect 0 128 0 240\ndefault 0 128 0 240\n"
			   "register PIXEL CODING\nvalues 0\n"
			   "register PIXEL SIZE\nvalues 16\nvalue 16\ndefault 16\n"
			   "register BINNING HORIZONTAL\nrange 1 2\nvalue 1\ndefault 1\n"
			   "register BINNING VERTICAL\nrange 1 2\nvalue 1\ndefault 1\n"
			   "register REVERSE X\nimplemented 0x1\nvalue 0\n"
			   "register REVERSE Y\nimplemented 0x1\nvalue 0\n"
			   "register SCANLINES\nrange 240 960\nvalue 240\n"
			   "register ZOOM\nrange 1 2\nvalue 1\n"
			   "register OUTPUT CHANNEL ENABLE ALL\nimplemented ") +
	       installed + "\nvalue " + installed +
	       "\n"
	       "register CONFOCAL SCANMODE\nvalues 0 1\n"
	       "register PROCESSING METHOD ALL\nimplemented 0x2\nvalue 0\n"
	       "register SUBUNIT SELECTOR\nvalues 0 1 2 3\n"
	       "register DEVICE MODEL NAME SUBUNIT\ncount 16\ntext LASER-488\nbank 1 text UNIT-B\n"
	       "bank 2 text DIODE-405\nbank 3 text UNIT-D\n"
	       "register DEVICE ID SUBUNIT\ncount 16\ntext 1001\nbank 1 text 1002\nbank 2 text 1003\nbank 3 text 1004\n"
	       "register LASERPOWER\nrange 0 1000\nvalue 100\ndefault 250\nbank 2 value 300\n"
	       "register PMTGAIN\nrange 0 255\nvalue 10\n"
	       "register PINHOLESIZE\nvalues 0 1 2 3\nvalue 1\nbank 2 value 3\n"
	       "register CHANNEL WIDTH\nrange 64 64\nvalue 64\nreadonly\n"
	       "register CHANNEL HEIGHT\nrange 240 960\nvalue 240\nreadonly\n" +
	       tables;
}

inline std::string identity_tables(int subunits = 0x5)
{
	std::string out;
	for (int n = 0; n < 4; n++)
		if (subunits & (1 << n))
			out += selvatable::description(selvatable::primary(n),
						       selvatable::table(selvatable::six_identities(64)));
	return out;
}

} // namespace selvaunit
