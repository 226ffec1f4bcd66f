/*
 * Sensor timing tables and the sums over them.
 *
 * A table describes one readout mode of a sensor as rows of identical lines
 * (or one fixed phase), each with its length in clocks of the model's timing
 * clock. The free functions here sum selected rows to readout, exposure and
 * dump times and convert between an exposure time and the line counts or
 * exposure index the camera takes. They keep no state and allocate nothing.
 */
#pragma once

#include <stdint.h>

class TAVO_COMMAND;

/* One row; a row with flags 0 ends the table. */
struct timingtable
{
	int32_t flags;
	int32_t lines;
	int32_t voffset_divisor;
	int32_t vsize_divisor;
	int32_t clocks_per_hpixel;
	int32_t clocks;
};

/* Row kinds (flags). */
enum : uint32_t
{
	TIMINGTABLE_LINETRANSFER = 0x00000001,
	TIMINGTABLE_LONGEXPOSURE = 0x00100000,
	TIMINGTABLE_END = 0x00200000,
	TIMINGTABLE_DELAYED = 0x00400000,
	TIMINGTABLE_CYCLIC = 0x00800000,
	TIMINGTABLE_EXPOSURESTEP = 0x01000000,
	TIMINGTABLE_EXPOSURE = 0x04000000,
	TIMINGTABLE_NONEXPOSURE = 0x08000000,
	TIMINGTABLE_VERTICALDUMP = 0x10000000,
	TIMINGTABLE_WHOLEROW = 0x20000000,
};

/*
 * A table whose values we do not have holds only this row. It ends every
 * walk like a terminator (so the sums see an empty table), and its `lines`
 * of -1, which no real row carries, tells it apart from an empty table:
 * the timing objects answer "not available" instead of a number.
 */
#define TIMINGTABLE_UNKNOWNLINES (-1)
constexpr timingtable timingtable_unknownvalues = {0, TIMINGTABLE_UNKNOWNLINES, 0, 0, 0, 0};

/* True for a table that carries the unknown-values mark (never for null). */
inline bool timingtable_unknown(const timingtable *table)
{
	return table != nullptr && table->flags == 0 && table->lines == TIMINGTABLE_UNKNOWNLINES;
}

/* Repetitions of a row for vertical offset V and vertical size H. */
int64_t timingtable_count(const timingtable &row, int32_t V, int32_t H);
/* Clocks of one repetition for horizontal size W. */
int64_t timingtable_rowclocks(const timingtable &row, int32_t W);
/* A row without lines and divisors: it counts its clocks once. */
bool timingtable_fixedphase(const timingtable &row);
/* Clocks a row adds to a frame sum: fixed phases once, other rows per repetition. */
double timingtable_rowsum(const timingtable &row, int32_t V, int32_t H, int32_t W);

/*
 * Times are clock sums divided by `clock` (Hz); a clock that is not above 0
 * gives 0 s. A null table is read as an empty one.
 */
double calc_framereadouttime(double clock, const timingtable *table, int32_t V, int32_t H, int32_t W);
double calc_frameexposuretime(double clock, const timingtable *table, int32_t V, int32_t H, int32_t W);
double calc_minimum_exposuretime(double clock, const timingtable *table, int32_t V, int32_t H, int32_t W, int no_step);
double get_exposuretime_minimumstep(double clock, const timingtable *table, int32_t W);
double get_exposuretime_minimumstep_on_shtonly(double clock, const timingtable *table, int32_t W);
double calc_vertical_dump(double clock, const timingtable *table, int32_t V, int32_t H, int32_t W);
double calc_delayed_frametime(double clock, const timingtable *table, int32_t V, int32_t H, int32_t W);

double calc_exposuretime_from_sht(const TAVO_COMMAND &cmd, const timingtable *table, int32_t sht, int32_t V, int32_t H, int32_t W);
double calc_exposuretime_from_sht_on_shtonly(const TAVO_COMMAND &cmd, const timingtable *table, int32_t sht, int32_t V, int32_t H, int32_t W);

/* 1 with the count written, 0 when no count fits (count then untouched unless stated). */
int calc_sht_from_exposuretime(int32_t &sht, const TAVO_COMMAND &cmd, const timingtable *table, double exposure, int32_t V, int32_t H, int32_t W);
int calc_sht_from_exposuretime_on_shtonly(int32_t &sht, const TAVO_COMMAND &cmd, const timingtable *table, double exposure, int32_t V, int32_t H, int32_t W);
int exposuretime_to_index(int32_t &index, const TAVO_COMMAND &cmd, const timingtable *table, double exposure, int32_t V, int32_t H, int32_t W);

/* Exposures up to this many seconds count in whole long-exposure units. */
#define TIMINGTABLE_LONGEXPOSURE_LIMIT 7200.000000119209
