// Board set descriptions of the Phoenix stand-in for the boardprog tests:
// a FireBird board by its facts, as description lines.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace boardprogtest {

// Defaults give a CoaXPress board whose revisions differ: revhw 0x020500 is 2.05.00, revfwlib
// 0x020600 is 2.06.00. Tests change fields, then call text().
struct fbd {
	int number = 1;
	std::string model = "AS-FBD-4XCXP6-2PE8";
	std::string interface = "CoaXPress";
	std::string name = "FireBird";
	std::string variant = "2PE8";
	uint32_t revhw = 0x020500;
	uint32_t revfwlib = 0x020600;
	uint32_t revsw = 0x070600;
	uint32_t info = 0x400;
	uint32_t pcie = 0x12;
	std::string design = "4xCXP6: 1 Camera";
	std::vector<std::string> designs = { "4xCXP6: 1 Camera", "4xCXP6: 2 Camera" };
	int programms = 0;
	int programstatus = 0;
	std::string channels = "channel 1\n";

	// The %0A stays literal, keeping all properties on one description line.
	std::string properties() const
	{
		return "Model=" + model + "%0ACamera Interface=" + interface + "%0AName=" + name + "%0AVariant=" + variant +
		       "%0A";
	}

	std::string text() const
	{
		// Only numbers pass through snprintf; strings are appended afterwards, so long names are
		// not cut at 256 bytes and %0A is not read as a conversion.
		char words[256];
		snprintf(words, sizeof(words),
			 "info 0x%X\nrevhw 0x%06X\nrevsw 0x%06X\nrevfwlib 0x%06X\npcie 0x%X\nprogram.ms %d\nprogram.status %d\n",
			 info, revhw, revsw, revfwlib, pcie, programms, programstatus);
		std::string t = "board " + std::to_string(number) + "\n" + words + "properties " + properties() + "\n";
		if (!design.empty())
			t += "design " + design + "\n";
		for (const std::string &d : designs)
			t += "design.lib " + d + "\n";
		// Channels must end in a newline, because tests join the texts of several boards directly.
		return t + channels;
	}
};

inline fbd board_of(int number)
{
	fbd b;
	b.number = number;
	return b;
}

// A FireBird Camera Link board.
inline fbd clboard(int number)
{
	// The revisions keep their differing defaults, so only the interface sets this board apart in
	// the autorun listing.
	fbd b;
	b.number = number;
	b.model = "AS-FBD-1XCLD-2PE8";
	b.interface = "Camera Link";
	b.info = 0x480;
	b.design = "1xCLD: Standard";
	b.designs = { "1xCLD: Standard" };
	return b;
}

} // namespace boardprogtest
