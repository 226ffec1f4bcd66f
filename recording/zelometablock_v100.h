/*
 * The per-write metadata block of a session: one row per view, one column
 * per frame of a write, each cell a frame stamp and a time stamp. The view
 * fills row 0 for every write it hands the session; the writer keeps a copy
 * with the queued frame and gives it back when the frame is written, and the
 * session reads the stamps out of that copy.
 */
#pragma once

#include <stdint.h>

#include "zelorec.h"

class zelometablock_v100 : public ACROSSZELOMETABLOCKv100
{
public:
	zelometablock_v100();
	~zelometablock_v100() override;

	zelometablock_v100(const zelometablock_v100 &) = delete;
	zelometablock_v100 &operator=(const zelometablock_v100 &) = delete;

	/* 1, or 0 when already allocated or an argument is 0 or less. */
	int alloc(int rows, int columns);
	void release();
	void cleardata();
	void set_alignmentsize(int n) { m_alignment = n; }

	int get_metadatablock(void *&block, int &bytes) override;
	int set_metadata_framestamp(int row, int column, uint32_t stamp) override;
	int set_metadata_timestamp(int row, int column, uint32_t seconds, uint32_t microseconds) override;

	/* Read from a block laid out as this holder's: 0 when the block is null,
	 * its length is not this holder's or the cell is out of range. */
	int get_metadata_framestamp(const void *block, int bytes, int row, int column, uint32_t &stamp) const;
	int get_metadata_timestamp(const void *block, int bytes, int row, int column, int &seconds,
				   int &microseconds) const;

	int get_length() const { return m_length; }
	int get_rows() const { return m_rows; }
	int get_columns() const { return m_columns; }

private:
	bool in_range(int row, int column) const;
	int64_t framestamp_at(int row, int column) const;
	int64_t timestamp_at(int row, int column) const;

	uint8_t *m_block;
	int32_t m_length;
	int32_t m_rows;
	int32_t m_columns;
	int32_t m_rowunit;
	int32_t m_alignment;
};
