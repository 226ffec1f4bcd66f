// The firmware designs offered per board model: one row per model, the way
// it picks from the library's designs, and the text a picked name holds.
#include "MyUpdate.h"

const FWDESIGNROW fwdesigntable[] = {
	{ "AS-FBD-1XCLD-2PE8", fwdesign_pick_only_or_standard, "Standard" },
	{ "AS-FBD-2XCLD-2PE8", fwdesign_pick_only_or_standard, "Standard" },
	{ "AS-FBD-2XCLM-2PE8", fwdesign_pick_only_or_standard, "Standard" },
	{ "AS-FBD-1XCLD-2PE4", fwdesign_pick_every, nullptr },
	{ "AS-FBD-1XCLD-2PE4L", fwdesign_pick_every, nullptr },
	{ "AS-FBD-4XCXP6-2PE8", fwdesign_pick_first_holding, "CXP6: 1 Camera" },
	{ "AS-FBD-2XCXP6-2PE8", fwdesign_pick_first_holding, "CXP6: 1 Camera" },
	{ "AS-FBD-4XCXP12-3PE4", fwdesign_pick_first_holding, "CXP12: 1 Camera" },
	{ "AS-FBD-4XCXP12-3PE8", fwdesign_pick_first_holding, "CXP12: 1 Camera" },
	{ "AS-PHX-D24CL-PE1", fwdesign_pick_index0, nullptr },
	{ "AS-PHX-D48CL-PE1", fwdesign_pick_index0, nullptr },
	{ "AS-PHX-D36-PE1", fwdesign_pick_index0, nullptr },
	{ nullptr, fwdesign_pick_every, nullptr },
};
