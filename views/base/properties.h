// The static property table every camera view instantiates, the value kinds
// that give a property its type, unit and value texts, and the families of
// array properties generated beside it.
#pragma once

#include <stdint.h>

struct PVT;

// One property definition. The row is four pointer-sized words: the device's
// dotted-name lookup reads the id at offset 0 and the name at offset 24.
struct PROPERTYDEF {
	int32_t id; // 0x7FFFFFFF: keeps its slot, never found or enumerated
	int32_t slot; // index in the view's property arrays (enumeration order)
	int32_t group; // one group bit
	int32_t level; // lowest property interface level: 300, 305, 310, 400, 999
	int32_t kind; // value kind: see propertykinds
	int32_t reserved;
	const char *name;
};

// Value kind: type (MODE 1, LONG 2, REAL 3), unit and value-text table.
struct PROPERTYKIND {
	int32_t kind;
	int32_t type;
	int32_t unit;
	const PVT *texts;
};

// A family of array elements: element i is named format % i, has id
// firstid + i * step and slot firstslot + i.
struct PROPERTYARRAYDEF {
	const char *format;
	int32_t count;
	int32_t group;
	int32_t firstid;
	int32_t step;
	int32_t type;
	int32_t unit;
	const PVT *texts;
	int32_t level;
	int32_t firstslot;
	int32_t countid; // property that holds the number of elements
};

// Each table ends with a row whose name (format, type) is null (0).
extern const PROPERTYDEF properties[];

// The row an id names: the row whose id is the id without its view and ratio
// bits, when there is one (a row may own low bits: TRANSFER INFO LOST COUNT is
// 0x410B11, beside FRAME COUNT 0x410B10); else the row of id & 0xFFFFF0, the
// low bits then a channel. Null when neither is in the table.
const PROPERTYDEF *find_propertydef(int id);
extern const PROPERTYKIND propertykinds[];
extern const PROPERTYARRAYDEF propertyarrays[];
