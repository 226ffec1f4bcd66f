// The confocal unit's distortion table comes from camera memory, and the
// unit's scan lines and channel width size the arrays it is read into:
// whatever the bytes and the sizes say, the reader stays inside its arrays
// and allocates only what the bounds allow, and preparing what it read
// stays inside the tables.
//
// Input: byte 0 flags (bit 0 horizontal and bit 1 vertical mirroring, bit 2
// sizes taken whole instead of small, bits 3-4 the sub-unit), bytes 1-4 the
// scan lines and 5-8 the channel width (little endian), bytes 9-10 where the
// fallback area starts in the memory (in blocks), then the memory from the
// primary area on.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "SELVA_CH_DISTPARAM.h"

namespace {

uint32_t le32(const uint8_t *p)
{
	return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 11)
		return 0;
	const int flags = data[0];
	const int subunit = (flags >> 3) & 3;
	int lines = (int)le32(data + 1), width = (int)le32(data + 5);
	if (!(flags & 4)) {
		// Small sizes: tables prepared in a moment.
		lines &= 0x1FF;
		width &= 0x1FF;
	}
	const size_t fallback = (size_t)(data[9] | data[10] << 8) * SELVA_DISTTABLE_BLOCK;
	const std::vector<uint8_t> memory(data + 11, data + size);

	const uint64_t primary = SELVA_DISTTABLE_PRIMARY + (uint64_t)subunit * SELVA_DISTTABLE_PRIMARYSTEP;
	const uint64_t secondary = SELVA_DISTTABLE_PRIMARY + (uint64_t)subunit * SELVA_DISTTABLE_FALLBACKSTEP;
	// A block is served from the memory image: the primary area from its
	// start, the fallback area from `fallback`; past the image a read fails.
	const selva_blockreader read = [&](uint64_t address, char *block) {
		size_t at;
		if (address >= primary && address - primary < memory.size())
			at = (size_t)(address - primary);
		else if (address >= secondary && address - secondary + fallback < memory.size())
			at = (size_t)(address - secondary) + fallback;
		else
			return false;
		const size_t n = memory.size() - at < (size_t)SELVA_DISTTABLE_BLOCK ? memory.size() - at
										   : (size_t)SELVA_DISTTABLE_BLOCK;
		memcpy(block, memory.data() + at, n);
		return true;
	};

	std::vector<selva_section> sections;
	if (!selva_read_disttable(read, subunit, lines, width, sections))
		return 0;
	for (const selva_section &s : sections) {
		// Sections of more than a quarter million positions are valid but
		// slow to prepare: the reader's bounds are what is fuzzed there.
		if ((int64_t)s.width * s.height > (1 << 18))
			continue;
		SELVA_CH_DISTPARAM full, half;
		if (!selva_prepare_section(s, flags & 1, flags & 2, full, half))
			continue;
		int w = 0, h = 0;
		distortion_coef4 *coef;
		int **columns;
		for (const SELVA_CH_DISTPARAM *t : { &full, &half }) {
			if (!t->get_dimension(w, h))
				continue;
			t->get(coef, columns);
			// Every index names a pixel whose four neighbours are inside.
			for (int q = 0; q < w; q++)
				for (int r = 0; r < h; r++) {
					const int e = columns[q][r];
					if (e < 0 || e % w > w - 2 || e / w > h - 2)
						__builtin_trap();
				}
		}
	}
	return 0;
}
