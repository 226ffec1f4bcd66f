// The tables of the attach step: the Phoenix boards and the FireBird
// CoaXPress designs with the firmware they accept.
#pragma once

#include <stdint.h>

// One board of the table: the first row that matches wins. A row matches
// when one of its information bits and one of its interface bits is set in
// PHX_BOARD_INFO (0: any) and its text occurs in the board properties
// (null: any).
struct BOARDROW
{
	const char *board;
	uint32_t info;
	int32_t lanes;
	uint32_t interface;
	const char *text;
	int32_t channels;
	int32_t bits;
	uint32_t inrate;
	uint32_t outrate;
	int32_t allow;
	int32_t serial;		// 2: no Phoenix serial port
	int32_t inputtype;
};

extern const BOARDROW boardtable[];

constexpr uint32_t phx_version(uint32_t major, uint32_t minor, uint32_t patch)
{
	return major << 16 | minor << 8 | patch;
}

enum : uint32_t {
	FACT_MONO12P = 0x1,
	FACT_FRAMEBUNDLE = 0x2,
	FACT_ORDERNOTIFY = 0x4,
	FACT_ALL = 0x7,
};

// One accepted firmware band of a FireBird CoaXPress board and design:
// versions from `from` up to, not including, `below` (0: no end).
struct DESIGNROW
{
	const char *board;
	const char *design;
	uint32_t from;
	uint32_t below;
	uint32_t facts;
};

extern const DESIGNROW designtable[];
