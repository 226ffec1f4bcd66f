// The K30910-52U-50's registers as a camera on a CoaXPress board that takes
// no packed data, as the description the IIDC2 simulator loads. Shared by
// the end-to-end tests of the CoaXPress view on the Phoenix stand-in.
#pragma once

#include <string>

namespace coaxunit {

// Edits `text` (the camera's description) in place: no 12-bit pixels, no
// high full well mode, the CoaXPress word order. False when the
// description lacks a text it replaces (the edit would silently not hold).
inline bool unpacked(std::string &text)
{
	const struct {
		const char *from, *to;
	} edits[] = {
		{ "register PIXEL SIZE\nvalues 8 12 16", "register PIXEL SIZE\nvalues 8 16" },
		{ "register HIGH FULL WELL MODE\nvalues 0 1\n", "" },
	};
	bool all = true;
	for (const auto &e : edits) {
		const size_t at = text.find(e.from);
		if (at == std::string::npos) {
			all = false;
			continue;
		}
		text.replace(at, std::string(e.from).size(), e.to);
	}
	text += "\nwordorder coaxpress\n";
	return all;
}

} // namespace coaxunit
