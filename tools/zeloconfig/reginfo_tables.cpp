// The value tables of the setting words: one row per bit pattern of a
// parameter with its name, whether the value menu offers it, the setting
// word and visibility word, the parameter's mask and the pattern; each
// table ends with an empty row.
#include "reginfo.h"

// The field spans three separate bits, 0x8000, 0x4000 and 0x0800, and all three must match a row.
// Water has two rows: the menu offers and writes 0xC000, while 0x8000 is there for matching, not
// for choosing. A word of 0x1880 changed to Water becomes (0x1880 & ~0xC800) | 0xC000 = 0xD080, so
// the neighbouring 0x1000 bit survives. Patterns 0x4800, 0x8800 and 0xC800 have no row.
const _hwreg_assign k30910_22c_coolertype[] = {
	{ "Air", true, SDIPSW_VALUE1, SDIPSW_NONE, 0xC800, 0x0000, COOLERTYPE_AIR },
	{ "Air(Rapid)", false, SDIPSW_VALUE1, SDIPSW_NONE, 0xC800, 0x0800, COOLERTYPE_AIRRAPID },
	{ "Water", true, SDIPSW_VALUE1, SDIPSW_NONE, 0xC800, 0xC000, COOLERTYPE_WATER },
	{ "Water", false, SDIPSW_VALUE1, SDIPSW_NONE, 0xC800, 0x8000, COOLERTYPE_WATER },
	{ "Air(Off)", false, SDIPSW_VALUE1, SDIPSW_NONE, 0xC800, 0x4000, COOLERTYPE_AIROFF },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

// Same mask and patterns as the table before, but 0x0800 can be chosen here as well, and 0x0000
// carries another name and COOLERTYPE_ value.
const _hwreg_assign k30910_22c_coolertype_rapid[] = {
	{ "Air(Standard)", true, SDIPSW_VALUE1, SDIPSW_NONE, 0xC800, 0x0000, COOLERTYPE_AIRSTANDARD },
	{ "Air(Rapid)", true, SDIPSW_VALUE1, SDIPSW_NONE, 0xC800, 0x0800, COOLERTYPE_AIRRAPID },
	{ "Water", true, SDIPSW_VALUE1, SDIPSW_NONE, 0xC800, 0xC000, COOLERTYPE_WATER },
	{ "Water", false, SDIPSW_VALUE1, SDIPSW_NONE, 0xC800, 0x8000, COOLERTYPE_WATER },
	{ "Air(Off)", false, SDIPSW_VALUE1, SDIPSW_NONE, 0xC800, 0x4000, COOLERTYPE_AIROFF },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

// The bit is inverted: clear means ON, set means OFF. Its mask 0x1000 lies outside the 0xC800 of
// the cooler tables, so writing one setting leaves the other as it was.
const _hwreg_assign k30910_22c_backpanelled[] = {
	{ "ON", true, SDIPSW_VALUE1, SDIPSW_NONE, 0x1000, 0x0000, 0 },
	{ "OFF", true, SDIPSW_VALUE1, SDIPSW_NONE, 0x1000, 0x1000, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

const _hwreg_assign k30910_22cu_extendexpotimerange[] = {
	{ "Normal", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x0400, 0x0000, 0 },
	{ "Expanded", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x0400, 0x0400, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

const _hwreg_assign k30910_22cu_watercoolingtarget[] = {
	{ "-20", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x0200, 0x0000, 0 },
	{ "-10", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x0200, 0x0200, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

// Last of three adjacent bits, 0x0400, 0x0200 and 0x0100, that the 22cu tables use. The masks must
// stay disjoint, as a write clears the whole mask before it sets the pattern.
const _hwreg_assign k30910_22cu_temperatureread[] = {
	{ "OFF", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x0100, 0x0000, 0 },
	{ "ON", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x0100, 0x0100, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

// Three tables with the same texts split 0x00E0 into one bit each: 0x0080 here, then 0x0040 and
// 0x0020. A word of 0x00A0 reads ANYVIEW, ALLVIEW, ANYVIEW.
const _hwreg_assign k30910_42u_globalexposuretiming1[] = {
	{ "ALLVIEW", true, SDIPSW_VALUE1, SDIPSW_NONE, 0x0080, 0x0000, 0 },
	{ "ANYVIEW", true, SDIPSW_VALUE1, SDIPSW_NONE, 0x0080, 0x0080, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

const _hwreg_assign k30910_42u_globalexposuretiming2[] = {
	{ "ALLVIEW", true, SDIPSW_VALUE1, SDIPSW_NONE, 0x0040, 0x0000, 0 },
	{ "ANYVIEW", true, SDIPSW_VALUE1, SDIPSW_NONE, 0x0040, 0x0040, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

const _hwreg_assign k30910_42u_globalexposuretiming3[] = {
	{ "ALLVIEW", true, SDIPSW_VALUE1, SDIPSW_NONE, 0x0020, 0x0000, 0 },
	{ "ANYVIEW", true, SDIPSW_VALUE1, SDIPSW_NONE, 0x0020, 0x0020, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

// This bit is in the second setting word. The k30910_22c cooler type uses the same 0x8000 in the
// first, so a mask means nothing without the word named in its row.
const _hwreg_assign k17816_20c_v2compatibility[] = {
	{ "OFF", true, SDIPSW_VALUE2, SDIPSW_NONE, 0x8000, 0x0000, 0 },
	{ "ON", true, SDIPSW_VALUE2, SDIPSW_NONE, 0x8000, 0x8000, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

// A two-bit field, the pattern being the choice shifted left by 12: Top is 2 << 12 = 0x2000. All
// four patterns have a row, so one of them matches whatever the camera holds.
const _hwreg_assign k17816_20c_globalexposuretiming1[] = {
	{ "Allview", true, SDIPSW_VALUE2, SDIPSW_NONE, 0x3000, 0x0000, 0 },
	{ "Anyview", true, SDIPSW_VALUE2, SDIPSW_NONE, 0x3000, 0x1000, 0 },
	{ "Top", true, SDIPSW_VALUE2, SDIPSW_NONE, 0x3000, 0x2000, 0 },
	{ "Bottom", true, SDIPSW_VALUE2, SDIPSW_NONE, 0x3000, 0x3000, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

// The same four choices shifted by 10. With the tables on either side, a word of 0x2400 reads Top
// (0x2000), Anyview (0x0400) and Allview (0x0000).
const _hwreg_assign k17816_20c_globalexposuretiming2[] = {
	{ "Allview", true, SDIPSW_VALUE2, SDIPSW_NONE, 0x0C00, 0x0000, 0 },
	{ "Anyview", true, SDIPSW_VALUE2, SDIPSW_NONE, 0x0C00, 0x0400, 0 },
	{ "Top", true, SDIPSW_VALUE2, SDIPSW_NONE, 0x0C00, 0x0800, 0 },
	{ "Bottom", true, SDIPSW_VALUE2, SDIPSW_NONE, 0x0C00, 0x0C00, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

const _hwreg_assign k17816_20c_globalexposuretiming3[] = {
	{ "Allview", true, SDIPSW_VALUE2, SDIPSW_NONE, 0x0300, 0x0000, 0 },
	{ "Anyview", true, SDIPSW_VALUE2, SDIPSW_NONE, 0x0300, 0x0100, 0 },
	{ "Top", true, SDIPSW_VALUE2, SDIPSW_NONE, 0x0300, 0x0200, 0 },
	{ "Bottom", true, SDIPSW_VALUE2, SDIPSW_NONE, 0x0300, 0x0300, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

const _hwreg_assign k17816_20cu_targettemperature[] = {
	{ "OFF", true, SDIPSW_VALUE2, SDIPSW_VISIBLE2, 0x4000, 0x0000, 0 },
	{ "ON", true, SDIPSW_VALUE2, SDIPSW_VISIBLE2, 0x4000, 0x4000, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

// Inverted against the targettemperature table: here a clear bit means ON, so the row order ON,
// OFF still goes from clear to set.
const _hwreg_assign k17816_20cu_pixelgaincorrection[] = {
	{ "ON", true, SDIPSW_VALUE2, SDIPSW_VISIBLE2, 0x0080, 0x0000, 0 },
	{ "OFF", true, SDIPSW_VALUE2, SDIPSW_VISIBLE2, 0x0080, 0x0080, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

// Three bits but only three rows: the patterns 0x0030 to 0x0070 have no name, and the value menu
// then marks no row. A choice still clears the whole field first, so Minimum turns 0x0050 into
// 0x0010.
const _hwreg_assign k17816_20c_hotpixelcorrection[] = {
	{ "Standard", true, SDIPSW_VALUE2, SDIPSW_NONE, 0x0070, 0x0000, 0 },
	{ "Minimum", true, SDIPSW_VALUE2, SDIPSW_NONE, 0x0070, 0x0010, 0 },
	{ "Aggressive", true, SDIPSW_VALUE2, SDIPSW_NONE, 0x0070, 0x0020, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

const _hwreg_assign k31248_darkoffsetselect[] = {
	{ "50", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x8000, 0x0000, 0 },
	{ "240", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x8000, 0x8000, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

// Texts as in k30910_22cu_extendexpotimerange, but the bit is 0x4000 instead of 0x0400, so the two
// tables can't stand in for each other.
const _hwreg_assign k31248_extendexpotimerange[] = {
	{ "Normal", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x4000, 0x0000, 0 },
	{ "Expanded", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x4000, 0x4000, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

const _hwreg_assign k50050_20p_coolertype[] = {
	{ "Air", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x8000, 0x0000, 0 },
	{ "Water", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x8000, 0x8000, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

const _hwreg_assign k50050_20p_backpanelled[] = {
	{ "ON", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x4000, 0x0000, 0 },
	{ "OFF", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x4000, 0x4000, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

const _hwreg_assign k68257_20up_v3emulation[] = {
	{ "OFF", true, SDIPSW_VALUE2, SDIPSW_VISIBLE2, 0x8000, 0x0000, 0 },
	{ "ON", true, SDIPSW_VALUE2, SDIPSW_VISIBLE2, 0x8000, 0x8000, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

const _hwreg_assign k90645_20up_outputhsync[] = {
	{ "OnlyLightsheet", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x0020, 0x0000, 0 },
	{ "All", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x0020, 0x0020, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

const _hwreg_assign k90645_20up_darovacompatibility[] = {
	{ "OFF", true, SDIPSW_VALUE2, SDIPSW_VISIBLE2, 0x4000, 0x0000, 0 },
	{ "ON", true, SDIPSW_VALUE2, SDIPSW_VISIBLE2, 0x4000, 0x4000, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

const _hwreg_assign k74866_20up_overlappedtrigger[] = {
	{ "OFF", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x0010, 0x0000, 0 },
	{ "ON", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x0010, 0x0010, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

const _hwreg_assign k74866_20up_darovaemulation[] = {
	{ "OFF", true, SDIPSW_VALUE2, SDIPSW_VISIBLE2, 0x1000, 0x0000, 0 },
	{ "ON", true, SDIPSW_VALUE2, SDIPSW_VISIBLE2, 0x1000, 0x1000, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

// The emulation and compatibility tables named k68257, k90645 and k74866 use 0x8000, 0x4000,
// 0x1000 and 0x0800 of the second word, one bit each, so no two of them collide.
const _hwreg_assign k74866_22up_wendoemulation[] = {
	{ "OFF", true, SDIPSW_VALUE2, SDIPSW_VISIBLE2, 0x0800, 0x0000, 0 },
	{ "ON", true, SDIPSW_VALUE2, SDIPSW_VISIBLE2, 0x0800, 0x0800, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

const _hwreg_assign pq3_backpanelled[] = {
	{ "ON", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x1000, 0x0000, 0 },
	{ "OFF", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x1000, 0x1000, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

// Rows stand in menu order, not in pattern order: entry 1 writes 0x0008, entry 2 writes 0x0000 and
// entry 3 writes 0x0004. A cleared field therefore means Middle, and 0x000C matches no row.
const _hwreg_assign pq3_defaultfancontrol_fastmiddleslow[] = {
	{ "Fast", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x000C, 0x0008, 0 },
	{ "Middle", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x000C, 0x0000, 0 },
	{ "Slow", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x000C, 0x0004, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

const _hwreg_assign pq3_pqemulation[] = {
	{ "OFF", true, SDIPSW_VALUE2, SDIPSW_VISIBLE2, 0x8000, 0x0000, 0 },
	{ "ON", true, SDIPSW_VALUE2, SDIPSW_VISIBLE2, 0x8000, 0x8000, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

const _hwreg_assign k50289_c01_coolerfan[] = {
	{ "ON", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x8000, 0x0000, 0 },
	{ "OFF", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x8000, 0x8000, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

const _hwreg_assign k50289_c01_backpanelled[] = {
	{ "ON", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x4000, 0x0000, 0 },
	{ "OFF", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x4000, 0x4000, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

// The wider output is the clear state; setting 0x0080 switches to 2K.
const _hwreg_assign k50289_c01_outputhpixels[] = {
	{ "4K", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x0080, 0x0000, 0 },
	{ "2K", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x0080, 0x0080, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};

const _hwreg_assign k50289_c01v111_tapboundarycorrection[] = {
	{ "OFF", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x0020, 0x0000, 0 },
	{ "ON", true, SDIPSW_VALUE1, SDIPSW_VISIBLE1, 0x0020, 0x0020, 0 },
	{ nullptr, false, 0, 0, 0, 0, 0 },
};
