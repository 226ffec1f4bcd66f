/*
 * Timing tables of the K5006, K5101 and K50289 models.
 * Tables whose values we do not have hold only the unknown-values row.
 */
#include "timingtables.h"

// Defines the K5006, K50289 and K5101 tables as constant arrays in the byte order of their names.
// Only K5006v12_sequence4 has real rows, and it is closed by an all-zero row that marks the end
// within the data. Nothing here selects or reads a table, so a table is reached purely by its
// identifier. The models do not share one set of suffixes, so check that a variant exists before
// using its name.
const timingtable timingtable_K5006v12_sequence1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5006v12_sequence2[] = {
	timingtable_unknownvalues,
};

// Nine data rows and the closing zero row. The cast in the third row is needed because 0x80000000
// is 2147483648, one more than int32_t can hold, and brace initialization rejects that narrowing.
// The result is negative, so test the first column by its bits and not by size. The fourth and
// fifth rows are identical and stay as two entries. In the last column, 81100, 104500 and 127900
// are 23400 apart, while 118500 lies off that step. The first and ninth rows have 0 in the second
// column, so only the row of six zeros is the end.
const timingtable timingtable_K5006v12_sequence4[] = {
	{0x04000000, 0, 0, 0, 0, 81100},
	{0x05000000, 2, 0, 0, 0, 104500},
	{(int32_t)0x80000000, 263, 0, 0, 0, 3},
	{0x05000000, 1, 0, 0, 0, 104500},
	{0x05000000, 1, 0, 0, 0, 104500},
	{0x05000000, 1, 0, 0, 0, 118500},
	{0x05000000, 2, 0, 0, 0, 104500},
	{0x05000000, 1, 0, 0, 0, 127900},
	{0x05200000, 0, 0, 0, 0, 104500},
	{0, 0, 0, 0, 0, 0},
};

const timingtable timingtable_K5006v12_sequence8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5006v12_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5006v12_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5006v12_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5006v12_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5006v12_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5006v12_subarray2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5006v12_subarray4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5006v12_subarray8[] = {
	timingtable_unknownvalues,
};

// The two JIG tables come before the plain K50289 ones because J sorts below the underscore. They
// differ only in the area suffix, 1024 or 512.
const timingtable timingtable_K50289JIG_K50289_511_area1024[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K50289JIG_K50289_511_area512[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K50289_401_spx1[] = {
	timingtable_unknownvalues,
};

// The v090 tables are split into area and line, while 401 without v090 has a single spx1 table.
// The two 401 names are therefore not interchangeable.
const timingtable timingtable_K50289_401v090_area[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K50289_401v090_line[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K50289_506_area[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K50289_506_slitline[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K50289_spx1[] = {
	timingtable_unknownvalues,
};

// K5101 names spell SUBARRAY in capitals with an underscore before the number, unlike the
// lower-case subarray1 form used for K5006v12. Identifiers are case-sensitive, so a name built on
// the other pattern will not compile. The 16C set stops at 4 for both SUBARRAY and spx.
const timingtable timingtable_K5101_16C_SUBARRAY_1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_16C_SUBARRAY_2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_16C_SUBARRAY_4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_16C_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_16C_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_16C_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_50C_AMD_E[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_50C_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_50C_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_50C_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_50C_spx8[] = {
	timingtable_unknownvalues,
};

// The suffix 816 is a table of its own, next to spx8. The 50C set is the only one here that has
// it.
const timingtable timingtable_K5101_50C_spx816[] = {
	timingtable_unknownvalues,
};

// This set has spx1, spx4 and spx8 but no spx2, whereas the C_AMD_E set below has all four. Code
// that steps through 1, 2, 4 and 8 has to allow for the gap.
const timingtable timingtable_K5101_AMD_E_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_AMD_E_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_AMD_E_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_C_AMD_E_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_C_AMD_E_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_C_AMD_E_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_C_AMD_E_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_C_V12_SUBARRAY_1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_C_V12_SUBARRAY_2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_C_V12_SUBARRAY_4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_C_V12_SUBARRAY_8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_C_V12_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_C_V12_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_C_V12_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_C_V12_spx8[] = {
	timingtable_unknownvalues,
};

// V13 has SUBARRAY tables only. The V12 set also has spx1, spx2, spx4 and spx8, so moving a model
// from V12 to V13 leaves its spx names without a counterpart.
const timingtable timingtable_K5101_C_V13_SUBARRAY_1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_C_V13_SUBARRAY_2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_C_V13_SUBARRAY_4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K5101_C_V13_SUBARRAY_8[] = {
	timingtable_unknownvalues,
};
