/* The per-write metadata block: allocation, cells and reading a copy. */
#include "zelometablock_v100.h"

#include <string.h>

#include "zelorec_sizeof.h"

namespace {

/* A cell: a 4-byte frame stamp and an 8-byte time stamp. */
const int CELLBYTES = 12;

} // namespace

// Keeps frame and time stamps in one zeroed block that can be copied whole and read back from the
// copy. Each row stores its 4-byte frame stamps first and its 8-byte time stamps behind them, and
// setters and getters find a cell through the same two offset functions. The setters write the
// holder's own block; the getters read a block passed in but use the holder's dimensions, so the
// holder must stay allocated.
zelometablock_v100::zelometablock_v100()
	: m_block(nullptr), m_length(0), m_rows(0), m_columns(0), m_rowunit(CELLBYTES), m_alignment(0)
{
}

zelometablock_v100::~zelometablock_v100()
{
	release();
}

int zelometablock_v100::alloc(int rows, int columns)
{
	if (m_block != nullptr || rows <= 0 || columns <= 0)
		return 0;
	// The alignment takes effect only here, so it must be set before: 1 row of 3 columns needs 36
	// bytes, which an alignment of 8 rounds up to 40.
	const int64_t length = ZELOREC_SIZEOF::round((int64_t)rows * columns * CELLBYTES, m_alignment);
	if (length > 0x7FFFFFFF)
		return 0;
	m_block = new uint8_t[(size_t)length]();
	m_length = (int32_t)length;
	m_rows = rows;
	m_columns = columns;
	m_rowunit = CELLBYTES;
	return 1;
}

void zelometablock_v100::release()
{
	delete[] m_block;
	m_block = nullptr;
	m_length = 0;
	m_rows = m_columns = 0;
}

void zelometablock_v100::cleardata()
{
	if (m_block != nullptr)
		memset(m_block, 0, (size_t)m_length);
}

int zelometablock_v100::get_metadatablock(void *&block, int &bytes)
{
	block = m_block;
	bytes = m_block != nullptr ? m_length : 0;
	return m_block != nullptr ? 1 : 0;
}

bool zelometablock_v100::in_range(int row, int column) const
{
	return m_block != nullptr && row >= 0 && row < m_rows && column >= 0 && column < m_columns;
}

int64_t zelometablock_v100::framestamp_at(int row, int column) const
{
	return (int64_t)row * m_columns * m_rowunit + (int64_t)column * 4;
}

// With 3 columns, row 1 starts at byte 36, its time stamps follow the three frame stamps at 48,
// and column 2 lands at 64.
int64_t zelometablock_v100::timestamp_at(int row, int column) const
{
	return (int64_t)row * m_columns * m_rowunit + (int64_t)m_columns * 4 + (int64_t)column * 8;
}

int zelometablock_v100::set_metadata_framestamp(int row, int column, uint32_t stamp)
{
	if (!in_range(row, column))
		return 0;
	memcpy(m_block + framestamp_at(row, column), &stamp, 4);
	return 1;
}

int zelometablock_v100::set_metadata_timestamp(int row, int column, uint32_t seconds, uint32_t microseconds)
{
	if (!in_range(row, column))
		return 0;
	uint8_t *p = m_block + timestamp_at(row, column);
	memcpy(p, &seconds, 4);
	memcpy(p + 4, &microseconds, 4);
	return 1;
}

int zelometablock_v100::get_metadata_framestamp(const void *block, int bytes, int row, int column,
						 uint32_t &stamp) const
{
	// The offsets come from this holder's shape, so the block must have exactly its length. On 0
	// the stamp is left as it was.
	if (block == nullptr || bytes != m_length || !in_range(row, column))
		return 0;
	memcpy(&stamp, static_cast<const uint8_t *>(block) + framestamp_at(row, column), 4);
	return 1;
}

int zelometablock_v100::get_metadata_timestamp(const void *block, int bytes, int row, int column, int &seconds,
						int &microseconds) const
{
	if (block == nullptr || bytes != m_length || !in_range(row, column))
		return 0;
	const uint8_t *p = static_cast<const uint8_t *>(block) + timestamp_at(row, column);
	memcpy(&seconds, p, 4);
	memcpy(&microseconds, p + 4, 4);
	return 1;
}
