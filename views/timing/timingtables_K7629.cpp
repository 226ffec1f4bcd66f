/*
 * Timing tables of the K7629 two-tap models.
 * Tables whose values we do not have hold only the unknown-values row.
 */
#include "timingtables.h"

// Defines the K7629 tables as constant arrays, each name carrying the model, tap1 or tap2, and a
// variant suffix. Seven models, 001v100, 001v101, 024v112, 024v120, 124, 201 and 510, have the
// full grid of sixteen: two taps, each with spx and subarray tables for 1, 2, 4 and 8. The other
// models have only part of that grid or use other sizes. Real rows exist only in
// 201_tap2_subarray8, which ends in an all-zero row. The tap1 and tap2 tables are not linked in
// the data, so a reader has to pick the pair by name.
const timingtable timingtable_K7629_001v100_tap1_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v100_tap1_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v100_tap1_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v100_tap1_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v100_tap1_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v100_tap1_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v100_tap1_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v100_tap1_subarray8[] = {
	timingtable_unknownvalues,
};

// The tap2 half repeats the eight suffixes of tap1 in the same order. Each half is stored in full,
// so a change to a tap1 table has no effect on its tap2 partner.
const timingtable timingtable_K7629_001v100_tap2_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v100_tap2_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v100_tap2_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v100_tap2_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v100_tap2_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v100_tap2_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v100_tap2_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v100_tap2_subarray8[] = {
	timingtable_unknownvalues,
};

// The v101 set repeats the v100 grid without sharing any array with it. Rows found for one version
// have to be entered in the other as well if they hold for both.
const timingtable timingtable_K7629_001v101_tap1_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v101_tap1_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v101_tap1_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v101_tap1_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v101_tap1_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v101_tap1_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v101_tap1_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v101_tap1_subarray8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v101_tap2_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v101_tap2_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v101_tap2_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v101_tap2_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v101_tap2_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v101_tap2_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v101_tap2_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_001v101_tap2_subarray8[] = {
	timingtable_unknownvalues,
};

// The 024 tables also come in two versions, v112 here and v120 below, with the same sixteen
// suffixes each.
const timingtable timingtable_K7629_024v112_tap1_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v112_tap1_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v112_tap1_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v112_tap1_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v112_tap1_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v112_tap1_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v112_tap1_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v112_tap1_subarray8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v112_tap2_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v112_tap2_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v112_tap2_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v112_tap2_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v112_tap2_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v112_tap2_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v112_tap2_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v112_tap2_subarray8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v120_tap1_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v120_tap1_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v120_tap1_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v120_tap1_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v120_tap1_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v120_tap1_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v120_tap1_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v120_tap1_subarray8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v120_tap2_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v120_tap2_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v120_tap2_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v120_tap2_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v120_tap2_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v120_tap2_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v120_tap2_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_024v120_tap2_subarray8[] = {
	timingtable_unknownvalues,
};

// The 124 names have no version part, unlike the 001 and 024 names above, so the tap follows the
// model number directly.
const timingtable timingtable_K7629_124_tap1_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_124_tap1_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_124_tap1_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_124_tap1_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_124_tap1_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_124_tap1_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_124_tap1_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_124_tap1_subarray8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_124_tap2_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_124_tap2_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_124_tap2_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_124_tap2_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_124_tap2_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_124_tap2_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_124_tap2_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_124_tap2_subarray8[] = {
	timingtable_unknownvalues,
};

// The 201 set has the full grid, but only its tap2 subarray8 table has known rows. Its tap1
// subarray8 partner still holds the placeholder, so the pair is only half known.
const timingtable timingtable_K7629_201_tap1_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_201_tap1_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_201_tap1_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_201_tap1_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_201_tap1_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_201_tap1_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_201_tap1_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_201_tap1_subarray8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_201_tap2_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_201_tap2_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_201_tap2_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_201_tap2_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_201_tap2_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_201_tap2_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_201_tap2_subarray4[] = {
	timingtable_unknownvalues,
};

// Six data rows and the closing zero row. The third and fourth columns are used here: 8 and 0 in
// the second row, 0 and 8 in the third, -8 and -8 in the fourth. Counting each row once, both
// columns add up to zero: 8 + 0 - 8 and 0 + 8 - 8. Keep that balance in mind when changing a
// single row. The negative values need signed fields. The second and sixth rows have 0 in the
// second column but are data, not the end of the table.
const timingtable timingtable_K7629_201_tap2_subarray8[] = {
	{0x05000000, 1, 0, 0, 0, 868},
	{0x05000000, 0, 8, 0, 0, 480},
	{0x05800000, 1, 0, 8, 0, 1372},
	{0x05000000, 60, -8, -8, 0, 480},
	{0x05000000, 1, 0, 0, 0, 984},
	{0x05200000, 0, 0, 0, 0, 1372},
	{0, 0, 0, 0, 0, 0},
};

// The 221 model has just this table and its tap2 partner, both subarray8. No spx table and no
// smaller subarray is defined for it.
const timingtable timingtable_K7629_221_tap1_subarray8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_221_tap2_subarray8[] = {
	timingtable_unknownvalues,
};

// The 502 set has no subarray tables but more spx sizes: 1, 2, 4, 6, 8, 12 and 16 for each tap.
// Names are sorted as text, so spx12 and spx16 stand between spx1 and spx2. Don't take the
// position of a definition as its numeric order.
const timingtable timingtable_K7629_502_tap1_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_502_tap1_spx12[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_502_tap1_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_502_tap1_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_502_tap1_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_502_tap1_spx6[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_502_tap1_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_502_tap2_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_502_tap2_spx12[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_502_tap2_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_502_tap2_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_502_tap2_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_502_tap2_spx6[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_502_tap2_spx8[] = {
	timingtable_unknownvalues,
};

// The 510 set returns to the regular grid of sixteen, without the 6, 12 and 16 sizes of 502.
const timingtable timingtable_K7629_510_tap1_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_510_tap1_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_510_tap1_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_510_tap1_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_510_tap1_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_510_tap1_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_510_tap1_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_510_tap1_subarray8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_510_tap2_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_510_tap2_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_510_tap2_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_510_tap2_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_510_tap2_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_510_tap2_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_510_tap2_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_510_tap2_subarray8[] = {
	timingtable_unknownvalues,
};

// The 511 set has spx tables only, with sizes 1, 2, 4, 6 and 8 for each tap. The 6 is shared with
// 502, but 12 and 16 are absent.
const timingtable timingtable_K7629_511_tap1_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_511_tap1_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_511_tap1_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_511_tap1_spx6[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_511_tap1_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_511_tap2_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_511_tap2_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_511_tap2_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_511_tap2_spx6[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_511_tap2_spx8[] = {
	timingtable_unknownvalues,
};

// The taps are uneven in 511v314: tap1 has only this spx1 table, while tap2 has spx1, spx2, spx4,
// spx8 and spx16. For the larger sizes there is no tap1 table of the same version to pair with, so
// a lookup can't just swap tap2 for tap1 in the name.
const timingtable timingtable_K7629_511v314_tap1_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_511v314_tap2_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_511v314_tap2_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_511v314_tap2_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_511v314_tap2_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7629_511v314_tap2_spx8[] = {
	timingtable_unknownvalues,
};

// A single tap2 spx2 table is all that is defined for 512v314. It differs from the 511v314 table
// of the same suffix by one digit, so check the model number when copying a name.
const timingtable timingtable_K7629_512v314_tap2_spx2[] = {
	timingtable_unknownvalues,
};
