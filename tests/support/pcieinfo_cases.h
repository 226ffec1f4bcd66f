// Words of PHX_PCIE_INFO as a FireBird board reports its PCIe link, and the
// bus text each reads as: the generation in bits 0-1 ("PCIe?" when not
// given), the width in bits 2-4 (the seven widths x1 to x32 in order,
// nothing when not given); the bits above the two fields say nothing of
// the link. Read by boardprog and by the Phoenix module alike.
#pragma once

#include <stdint.h>

struct pcieinfo_case {
	uint32_t word;
	const char *text;
};

inline const pcieinfo_case pcieinfo_cases[] = {
	{ 0x07, "PCIe3 x1" },
	{ 0x05, "PCIe x1" },
	{ 0x0E, "PCIe2 x4" },
	// Each field alone, and its edges.
	{ 0x00, "PCIe?" },
	{ 0x01, "PCIe" },
	{ 0x02, "PCIe2" },
	{ 0x03, "PCIe3" },
	{ 0x04, "PCIe? x1" },
	{ 0x1C, "PCIe? x32" },
	// Every width.
	{ 0x09, "PCIe x2" },
	{ 0x12, "PCIe2 x8" },
	{ 0x17, "PCIe3 x12" },
	{ 0x1B, "PCIe3 x16" },
	{ 0x1F, "PCIe3 x32" },
	// The bits above the fields.
	{ 0x20, "PCIe?" },
	{ 0xE5, "PCIe x1" },
	{ 0xFFFFFFE0, "PCIe?" },
	{ 0xFFFFFFFF, "PCIe3 x32" },
	{ 0, nullptr },
};
