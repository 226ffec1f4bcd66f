/*
 * Timing tables of the K4199 models.
 * Tables whose values we do not have hold only the unknown-values row.
 */
#include "timingtables.h"

// Defines the K4199 tables as constant data, three of them with real rows: 95NR_AMD_E, 95NR_spx1
// and 98ER_sspS_smdN. Those rows have six columns and are closed by a row of zeros, which is the
// only end mark stored in the data itself. Row order is part of the data, since the same first
// column can come back later with other numbers. The definitions follow the byte order of their
// names, which is why 95NRK comes before 95NR: K sorts below the underscore.
const timingtable timingtable_K4199_95ER_AMD_E[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_95ER_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_95ER_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_95ER_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_95ER_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_95ER_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_95ER_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_95ER_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_95ER_subarray8[] = {
	timingtable_unknownvalues,
};

// The 95HR set is narrower than 95ER: one smdi table, then spx and subarray tables for 2 and 4
// only. There is no 1 or 8 variant to refer to.
const timingtable timingtable_K4199_95HR_smdi[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_95HR_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_95HR_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_95HR_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_95HR_subarray4[] = {
	timingtable_unknownvalues,
};

// The 95NRK tables mirror the 95NR ones name for name, but all of these hold the placeholder. The
// rows known for 95NR are not shared with them.
const timingtable timingtable_K4199_95NRK_AMD_E[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_95NRK_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_95NRK_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_95NRK_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_95NRK_spx8[] = {
	timingtable_unknownvalues,
};

// Two rows of data and the closing zero row. Both data rows carry 132070 in the last column and
// differ in the first two, so the last column alone can't tell them apart. The 93599 in the second
// column is beyond the range of a 16-bit integer, so that field needs a wider type.
const timingtable timingtable_K4199_95NR_AMD_E[] = {
	{0x05000000, 1, 0, 0, 0, 132070},
	{0x05200000, 93599, 0, 0, 0, 132070},
	{0, 0, 0, 0, 0, 0},
};

// The last column rises in equal steps of 25190: 81690, then 106880, then 132070, the value that
// 95NR_AMD_E uses in both of its data rows. The first row has 0 in its second column and still
// isn't the end of the table, so a zero there must not be taken for the end mark; the closing row
// is zero in all six columns. The second and third rows share 0x05000000 and differ in the second
// and last columns, so they are separate entries.
const timingtable timingtable_K4199_95NR_spx1[] = {
	{0x04000000, 0, 0, 0, 0, 81690},
	{0x05000000, 1038, 0, 0, 0, 106880},
	{0x05000000, 1, 0, 0, 0, 132070},
	{0, 0, 0, 0, 0, 0},
};

// To fill in a table like this one, replace the placeholder instead of adding rows after it,
// because otherwise the placeholder would still be the first entry. Close the new rows with an
// all-zero row, as the 95NR_spx1 table does.
const timingtable timingtable_K4199_95NR_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_95NR_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_95NR_spx8[] = {
	timingtable_unknownvalues,
};

// The 98BTK and 98BTL sets have the same layout: for each ssp variant, one smdN table and subarray
// tables for 1, 2, 4 and 8. They are stored twice, so a value found for one has to be entered
// separately for the other if it applies to both.
const timingtable timingtable_K4199_98BTK_sspH_smdN[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98BTK_sspH_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98BTK_sspH_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98BTK_sspH_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98BTK_sspH_subarray8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98BTK_sspS_smdN[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98BTK_sspS_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98BTK_sspS_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98BTK_sspS_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98BTK_sspS_subarray8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98BTL_sspH_smdN[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98BTL_sspH_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98BTL_sspH_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98BTL_sspH_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98BTL_sspH_subarray8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98BTL_sspS_smdN[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98BTL_sspS_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98BTL_sspS_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98BTL_sspS_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98BTL_sspS_subarray8[] = {
	timingtable_unknownvalues,
};

// The sspH half of 98ER has no vfull tables, while the sspS half pairs each subarray table with
// one. Swapping sspS for sspH in a name therefore doesn't always give a table that exists.
const timingtable timingtable_K4199_98ER_sspH_smdN[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98ER_sspH_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98ER_sspH_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98ER_sspH_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98ER_sspH_subarray8[] = {
	timingtable_unknownvalues,
};

// Seven data rows and the closing zero row. The fourth row stands out: its first column is
// 0x08000001, so the lowest bit is set as well, and it is the only row here with a nonzero fifth
// column, 7. It also has the largest second column, 1024. Rows with 0x08000000 appear on both
// sides of it with 1620 or 166 in the last column, so rows must not be sorted or merged by their
// first column. The first and seventh rows have 0 in the second column without ending the table.
const timingtable timingtable_K4199_98ER_sspS_smdN[] = {
	{0x08000000, 0, 0, 0, 0, 1620},
	{0x08000000, 15, 0, 0, 0, 166},
	{0x08000000, 3, 0, 0, 0, 1620},
	{0x08000001, 1024, 0, 0, 7, 1956},
	{0x08000000, 1, 0, 0, 0, 1620},
	{0x08000000, 9, 0, 0, 0, 166},
	{0x05300000, 0, 0, 0, 0, 100},
	{0, 0, 0, 0, 0, 0},
};

// From here each subarray size has a plain table followed by its vfull counterpart. They are
// independent arrays, so rows entered in the plain table don't carry over to the vfull one.
const timingtable timingtable_K4199_98ER_sspS_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98ER_sspS_subarray1_vfull[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98ER_sspS_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98ER_sspS_subarray2_vfull[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98ER_sspS_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98ER_sspS_subarray4_vfull[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98ER_sspS_subarray8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98ER_sspS_subarray8_vfull[] = {
	timingtable_unknownvalues,
};

// The v10 and v10b sets contain the same ten suffixes: interlace, spx2, spx2_vfull, spx4 and
// spx4_vfull, for sspH and for sspS. Only the b tells the names apart, and using the wrong set
// still compiles, since the tables have the same element type.
const timingtable timingtable_K4199_98HR_v10_sspH_interlace[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98HR_v10_sspH_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98HR_v10_sspH_spx2_vfull[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98HR_v10_sspH_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98HR_v10_sspH_spx4_vfull[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98HR_v10_sspS_interlace[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98HR_v10_sspS_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98HR_v10_sspS_spx2_vfull[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98HR_v10_sspS_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98HR_v10_sspS_spx4_vfull[] = {
	timingtable_unknownvalues,
};

// The v10b tables come after the v10 ones because the underscore sorts before the letter b.
const timingtable timingtable_K4199_98HR_v10b_sspH_interlace[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98HR_v10b_sspH_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98HR_v10b_sspH_spx2_vfull[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98HR_v10b_sspH_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98HR_v10b_sspH_spx4_vfull[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98HR_v10b_sspS_interlace[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98HR_v10b_sspS_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98HR_v10b_sspS_spx2_vfull[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98HR_v10b_sspS_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98HR_v10b_sspS_spx4_vfull[] = {
	timingtable_unknownvalues,
};

// This set has only subarray tables, for 1, 2, 4 and 8 under each ssp variant. Unlike 98BTK, 98BTL
// and 98ER, it has no smdN table.
const timingtable timingtable_K4199_98KW2_07U796_sspH_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98KW2_07U796_sspH_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98KW2_07U796_sspH_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98KW2_07U796_sspH_subarray8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98KW2_07U796_sspS_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98KW2_07U796_sspS_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98KW2_07U796_sspS_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4199_98KW2_07U796_sspS_subarray8[] = {
	timingtable_unknownvalues,
};
