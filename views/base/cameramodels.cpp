// Camera models that need special handling by the views: display name,
// spec items (key << 16 | value) and the properties recorded with a
// recording session. Data only; the table ends with an empty row.
#include "viewbase.h"

// Each item splits at bit 16: 0x10001 is key 1 with value 1, 0x20001 is key 2 with value 1. The 0
// ends the list.
const uint32_t specitems_K17816[] = { 0x10001, 0x20001, 0 };
const uint32_t specitems_driftbinning[] = { 0x20002, 0 };
// Key 2 stands here twice, with value 4 and then value 2, so a key alone does not identify an
// item.
const uint32_t specitems_distortion[] = { 0x20004, 0x20002, 0 };

const int32_t proplist_recsession_kelto40v3[] = {
	0x402110, 0x402120, 0x402130, 0x402140, 0x401110, 0xFFE010, 0xFFE020, 0,
};
// The list above plus 0x400130, placed before the closing 0; a new entry must go in front of that
// 0 as well.
const int32_t proplist_recsession_support_fire[] = {
	0x402110, 0x402120, 0x402130, 0x402140, 0x401110, 0xFFE010, 0xFFE020, 0x400130, 0,
};

// Two rows are named K74866-20UP: the one with "1.05" has the longer property list and stands
// before the one with null. Keep that order, since a search from the top that takes null as
// matching anything would never reach the "1.05" row below it. The property list may be null, as
// in the rows with specitems_driftbinning and specitems_distortion.
const CAMERASPEC cameraspec[] = {
	{ "K17816-20C", nullptr, "TAVO-Kelto4.0 V3", specitems_K17816, proplist_recsession_kelto40v3 },
	{ "K17816-20CU", nullptr, "TAVO-Kelto4.0 V3", specitems_K17816, proplist_recsession_kelto40v3 },
	{ "K68257-20UP", nullptr, nullptr, specitems_K17816, proplist_recsession_kelto40v3 },
	{ "K90645-20UP", nullptr, nullptr, specitems_K17816, proplist_recsession_kelto40v3 },
	{ "K74866-20UP", "1.05", nullptr, specitems_K17816, proplist_recsession_support_fire },
	{ "K74866-20UP", nullptr, nullptr, specitems_K17816, proplist_recsession_kelto40v3 },
	{ "K29266-20UP", nullptr, nullptr, specitems_K17816, proplist_recsession_support_fire },
	{ "K36873-40U", nullptr, nullptr, specitems_K17816, proplist_recsession_kelto40v3 },
	{ "K30910-34C-01", nullptr, nullptr, specitems_driftbinning, nullptr },
	{ "K30910-42U40", nullptr, nullptr, specitems_K17816, proplist_recsession_kelto40v3 },
	{ "K30910-42U40-*", nullptr, nullptr, specitems_K17816, proplist_recsession_kelto40v3 },
	{ "K72455-03", nullptr, "TAVO-Kelto4.0 V3", specitems_K17816, proplist_recsession_kelto40v3 },
	{ "K72455-04", nullptr, "TAVO-Kelto4.0 V3", specitems_K17816, proplist_recsession_kelto40v3 },
	{ "K90584-*", nullptr, "SELVA", specitems_distortion, nullptr },
	{ "K13288-*", nullptr, "SELVA", specitems_distortion, nullptr },
	{ nullptr, nullptr, nullptr, nullptr, nullptr },
};
