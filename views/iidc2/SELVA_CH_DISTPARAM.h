// The distortion tables of the confocal unit's sub-units: one prepared
// bilinear resampling table (SELVA_CH_DISTPARAM), the reader of a sub-unit's
// table text in camera memory (header, sections of quadratic polynomials in
// half or single floats), the preparation of a section into full- and
// half-size tables with mirroring, and the joining of the sub-units' tables
// into one table for the whole frame. The view reads the memory; everything
// here works on blocks it is handed, so the camera's sizes and indexes are
// checked where the bytes are touched.
#pragma once

#include <stdint.h>

#include <functional>
#include <vector>

#include "imageprocess.h"

class SELVA_CH_DISTPARAM
{
public:
	SELVA_CH_DISTPARAM();
	~SELVA_CH_DISTPARAM();
	SELVA_CH_DISTPARAM(const SELVA_CH_DISTPARAM &) = delete;
	SELVA_CH_DISTPARAM &operator=(const SELVA_CH_DISTPARAM &) = delete;

	// Makes room for W x H records, W column pointers and W x H indices
	// (keeps a block that is large enough), zeroed unless the caller writes
	// every record and index itself; 0 when the size does not fit in memory
	// or is not positive.
	int prepare(distortion_coef4 *&coef, int **&columns, int width, int height, int zeroed = 1);
	void get(distortion_coef4 *&coef, int **&columns) const;
	// 0 without a buffer; else whether both sizes are above 0.
	int get_dimension(int &width, int &height) const;

private:
	uint8_t *m_buffer;
	int64_t m_capacity;
	int32_t m_width;
	int32_t m_height;
	distortion_coef4 *m_coef;
	int **m_columns;
};

// Table memory of sub-unit n: the primary area and the fallback area.
constexpr uint64_t SELVA_DISTTABLE_PRIMARY = 0xFFFFF8000000ull;
constexpr uint64_t SELVA_DISTTABLE_PRIMARYSTEP = 0x80000;
constexpr uint64_t SELVA_DISTTABLE_FALLBACKSTEP = 0x40000;
constexpr int SELVA_DISTTABLE_BLOCK = 512;

// One section read from the camera: W columns, H rows, the zoom digit and
// (W + H) x 3 values (H row triples, then W column triples).
struct selva_section {
	int32_t width;
	int32_t height;
	int32_t zoom;
	std::vector<double> values;
};

// Reads the 512-byte block at a 48-bit address into `block` (1024 bytes,
// zeroed by the caller); false when the read failed.
typedef std::function<bool(uint64_t address, char *block)> selva_blockreader;

// Largest scan line count and sub-unit image width a table is read for: the
// unit reports both in 16-bit fields.
constexpr int SELVA_MAXLINES = 0xFFFF;
constexpr int SELVA_MAXWIDTH = 0xFFFF;

// Reads sub-unit n's table: 1 with the sections read (none when the memory
// ended before any header), 0 for a table that is damaged or does not fit
// arrays of (lines + width) x 3 values, for scan lines or a width beyond
// the largest above, and for arrays that do not fit in memory.
int selva_read_disttable(const selva_blockreader &read, int subunit, int lines, int width,
			 std::vector<selva_section> &sections);

// Prepares a section into its full-size table (full) and half-size table
// (half), mirrored as asked. 0 when a table cannot be allocated or the
// section is too small to resample (fewer than 2 columns or rows); the half
// table is left unprepared when its image would be smaller than 2 x 2.
int selva_prepare_section(const selva_section &s, int hflip, int vflip, SELVA_CH_DISTPARAM &full,
			  SELVA_CH_DISTPARAM &half);

// The table number of a scan setting: section 3 x zoom - 1 - lines / 480,
// scale binning / 2; -1 when no table stands for it.
int selva_table_number(int subunit, int lines, int zoom, int binning);

// Half and single float patterns as the table stores them; the hex reader.
double selva_half_to_double(uint32_t bits);
uint32_t xtoi(const char *text);
