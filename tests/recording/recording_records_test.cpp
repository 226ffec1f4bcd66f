// The size record of a recording and the per-write metadata block: sizes by
// alignment, where a cell's stamps lie, and the range checks.
#include <gtest/gtest.h>

#include <string.h>

#include "zelometablock_v100.h"
#include "zelorec_sizeof.h"

namespace {

// Checks the arithmetic and layout the recording format rests on, without opening a file. The
// first test runs a table of alignments through ZELOREC_SIZEOF; the second takes one metadata
// block through its life: refused before alloc, stamped, read back both as raw bytes and through
// the getters, cleared and released.
TEST(RecordingSizeof, SizesRoundToTheAlignment)
{
	// Sizes round up to the next multiple, and 100 shows that it need not be a power of two: 112
	// becomes 200 and 24 becomes 100.
	const struct {
		int alignment;
		int32_t fileheader, processinfo_rounded, endblock;
	} rows[] = {
		{ 0, 112, 24, 144 },
		{ 8, 112, 24, 144 },
		{ 512, 512, 512, 512 },
		{ 100, 200, 100, 200 },
	};
	for (const auto &r : rows) {
		ZELOREC_SIZEOF s;
		s.set_alignmentsize(r.alignment);
		EXPECT_EQ(r.fileheader, s.get(ZELOREC_SIZEOF::FILEHEADER)) << r.alignment;
		EXPECT_EQ(r.endblock, s.get(ZELOREC_SIZEOF::ENDBLOCK)) << r.alignment;
		EXPECT_EQ(r.processinfo_rounded, s.round(24)) << r.alignment;
		EXPECT_EQ(r.alignment, s.get_alignment());
	}
	ZELOREC_SIZEOF s;
	// An index outside the table, below or at COUNT, answers 0.
	EXPECT_EQ(0, s.get(-1));
	EXPECT_EQ(0, s.get(ZELOREC_SIZEOF::COUNT));
	EXPECT_EQ(248, s.get(ZELOREC_SIZEOF::VERSIONDATA));
}

TEST(RecordingMetablock, CellsLieWhereTheRowsAndColumnsSay)
{
	zelometablock_v100 block;
	void *data = nullptr;
	// Starts at -1 so that the 0 expected below must come from the refused call.
	int bytes = -1;
	EXPECT_EQ(0, block.get_metadatablock(data, bytes));
	EXPECT_EQ(nullptr, data);
	EXPECT_EQ(0, bytes);
	EXPECT_EQ(0, block.set_metadata_framestamp(0, 0, 1));
	EXPECT_EQ(0, block.alloc(0, 4));
	EXPECT_EQ(0, block.alloc(2, -1));

	block.set_alignmentsize(8);
	ASSERT_EQ(1, block.alloc(2, 3));
	EXPECT_EQ(0, block.alloc(2, 3)); // already allocated
	ASSERT_EQ(1, block.get_metadatablock(data, bytes));
	EXPECT_EQ(72, bytes); // 2 x 3 x 12, a multiple of 8
	for (int row = 0; row < 2; row++)
		for (int column = 0; column < 3; column++) {
			// Each cell gets its own frame stamp, so a swapped row and column would show.
			EXPECT_EQ(1, block.set_metadata_framestamp(row, column, (uint32_t)(100 * row + column)));
			EXPECT_EQ(1, block.set_metadata_timestamp(row, column, (uint32_t)(1000 + row), (uint32_t)column));
		}
	// The pointer was fetched before the stamps were set, so it must refer to the block's own
	// storage. A row takes 3 x 4 + 3 x 8 = 36 bytes, which puts row 1 at 36 and its time stamps at
	// 48.
	const uint8_t *p = static_cast<const uint8_t *>(data);
	uint32_t v = 0;
	// Row 1: its three frame stamps, then its three time stamps.
	memcpy(&v, p + 36 + 2 * 4, 4);
	EXPECT_EQ(102u, v);
	memcpy(&v, p + 36 + 12 + 1 * 8, 4);
	EXPECT_EQ(1001u, v);
	memcpy(&v, p + 36 + 12 + 1 * 8 + 4, 4);
	EXPECT_EQ(1u, v);

	const struct {
		int row, column, ok;
	} ranges[] = { { -1, 0, 0 }, { 0, -1, 0 }, { 2, 0, 0 }, { 0, 3, 0 }, { 1, 2, 1 } };
	// Row 2 and column 3 lie one past the end; the last entry is valid and replaces the 102 in
	// cell 1,2 with 7.
	for (const auto &r : ranges) {
		EXPECT_EQ(r.ok, block.set_metadata_framestamp(r.row, r.column, 7)) << r.row << "," << r.column;
		uint32_t stamp = 0;
		EXPECT_EQ(r.ok, block.get_metadata_framestamp(data, bytes, r.row, r.column, stamp));
	}
	// A copy of another length is not this holder's block.
	uint32_t stamp = 0;
	int s = 0, us = 0;
	EXPECT_EQ(0, block.get_metadata_framestamp(data, bytes - 8, 0, 0, stamp));
	EXPECT_EQ(0, block.get_metadata_timestamp(nullptr, bytes, 0, 0, s, us));
	ASSERT_EQ(1, block.get_metadata_timestamp(data, bytes, 1, 1, s, us));
	EXPECT_EQ(1001, s);
	EXPECT_EQ(1, us);

	// Clearing zeroes the stamps but keeps the allocation: the same pointer and length still pass,
	// and the 7 reads as 0.
	block.cleardata();
	ASSERT_EQ(1, block.get_metadata_framestamp(data, bytes, 1, 2, stamp));
	EXPECT_EQ(0u, stamp);
	block.release();
	EXPECT_EQ(0, block.get_metadatablock(data, bytes));
}

} // namespace
