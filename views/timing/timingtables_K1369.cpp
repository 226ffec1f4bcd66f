/*
 * Timing tables of the K1369 EM-CCD and CCD models.
 * Tables whose values we do not have hold only the unknown-values row.
 */
#include "timingtables.h"

// Supplies the per-mode row lists that the sums of timingtable.h walk for this sensor family. Each
// array is separate constant data, read from its first row until a row with flags 0, since a plain
// pointer to it carries no length. All but one of the arrays start with the unknown-values mark,
// so a frame sum over them adds nothing and timingtable_unknown() answers true. A caller has to
// make that test before using a time, or a missing table looks like a mode that takes no clocks.
// The exception, timingtable_K1369_13_amdN_sspH_spx1, holds real rows and a normal terminator.
const timingtable timingtable_K1369_01_spx1[] = {
	timingtable_unknownvalues,
};

// Tables stand in text order of their names, so spx16 comes before spx2. The order carries no
// meaning: each array is an object of its own, not an entry reached by index, and can be moved
// without changing a result.
const timingtable timingtable_K1369_01_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_01_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_01_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_01_spx8[] = {
	timingtable_unknownvalues,
};

// To give a table real values, replace the mark with the rows and close them with an all-zero row.
// Rows written after the mark would never be reached, because its flags of 0 already end the walk,
// and timingtable_unknown() would still answer true because it looks at the first row.
const timingtable timingtable_K1369_02_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_02_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_02_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_02_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_02_spx8[] = {
	timingtable_unknownvalues,
};

// The array length comes from the initializer, so rows can be added without changing a count
// elsewhere. The terminator is what bounds the walk: without it the sums would read past the end
// of the array.
const timingtable timingtable_K1369_11_04e_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_11_04e_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_11_04e_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_11_04e_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_11_04e_spx8[] = {
	timingtable_unknownvalues,
};

// A namespace-scope const array has internal linkage in C++ unless an extern declaration of it is
// already visible. A table added or renamed here therefore needs a matching extern declaration
// ahead of its definition, or other source files cannot link to it.
const timingtable timingtable_K1369_12_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_12_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_12_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_12_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_12_spx8[] = {
	timingtable_unknownvalues,
};

// Each array holds its own copy of the mark row, so two unknown tables have different addresses.
// Tell them by the row's contents through timingtable_unknown(), not by comparing pointers with
// timingtable_unknownvalues.
const timingtable timingtable_K1369_13_amdE_emdS_sspH_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_emdS_sspH_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_emdS_sspH_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_emdS_sspH_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_emdS_sspH_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_emdS_sspM_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_emdS_sspM_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_emdS_sspM_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_emdS_sspM_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_emdS_sspM_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_emdS_sspS_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_emdS_sspS_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_emdS_sspS_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_emdS_sspS_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_emdS_sspS_spx8[] = {
	timingtable_unknownvalues,
};

// These names lack the emdS part of the group above but otherwise run through the same sspH, sspM,
// sspS and spx choices. The two groups are separate tables, so filling one leaves the other
// unknown.
const timingtable timingtable_K1369_13_amdE_sspH_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_sspH_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_sspH_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_sspH_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_sspH_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_sspM_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_sspM_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_sspM_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_sspM_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_sspM_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_sspS_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_sspS_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_sspS_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_sspS_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdE_sspS_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdN_sspH_spx1[] = {
	{0x08000000, 0, 0, 0, 0, 8576},
	{0x04000000, 1, 0, 0, 0, 16},
	{0x04000000, 4, 1, 0, 0, 16},
	{0x04000000, 1, 0, 0, 0, 128},
	{0x04000000, 4, 0, 0, 0, 640},
	{0x04400000, 0, 0, 1, 0, 640},
	{0x04000000, 6, 0, 0, 0, 640},
	{0x04000000, 1, 0, 0, 0, 16},
	{0x04000000, 518, -1, -1, 0, 16},
	{0x04000000, 1, 0, 0, 0, 128},
	{0x04000000, 1, 0, 0, 0, 640},
	{0x04000000, 1, 0, 0, 0, 640},
	{0x05300000, 0, 0, 0, 0, 110},
	{0, 0, 0, 0, 0, 0},
};

// The rows above serve spx1 alone. This table and the other spx variants of the same group keep
// the mark, so one mode can answer with numbers while its neighbour answers "not available";
// availability has to be tested per table, not per model.
const timingtable timingtable_K1369_13_amdN_sspH_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdN_sspH_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdN_sspH_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdN_sspH_spx8[] = {
	timingtable_unknownvalues,
};

// When rows are entered for a group like this one, flags must stay below 0x80000000. The row kinds
// are uint32_t but the field is int32_t, and a constant that does not fit is a narrowing error
// inside braces. The largest combination in use here, 0x08000000, fits.
const timingtable timingtable_K1369_13_amdN_sspM_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdN_sspM_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdN_sspM_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdN_sspM_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdN_sspM_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdN_sspS_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdN_sspS_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdN_sspS_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdN_sspS_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_13_amdN_sspS_spx8[] = {
	timingtable_unknownvalues,
};

// The 14S tables come in spx1 form only, one for amdT and one for amdX. Code that picks a table by
// spx must not expect the spx2 to spx16 variants that the 14 tables below have.
const timingtable timingtable_K1369_14S_amdT_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14S_amdX_spx1[] = {
	timingtable_unknownvalues,
};

// This group has two amd choices, three ssp choices and five spx choices, which makes 2 x 3 x 5 =
// 30 tables. Unlike the 13 group it has no emdS tables, so a selection shared by both has to drop
// that choice here.
const timingtable timingtable_K1369_14_amdE_sspH_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdE_sspH_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdE_sspH_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdE_sspH_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdE_sspH_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdE_sspM_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdE_sspM_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdE_sspM_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdE_sspM_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdE_sspM_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdE_sspS_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdE_sspS_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdE_sspS_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdE_sspS_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdE_sspS_spx8[] = {
	timingtable_unknownvalues,
};

// An unknown table is not the same as a null pointer. The sums read both as empty, but
// timingtable_unknown() is false for null, so a lookup that finds no table must be handled apart
// from one that finds this mark.
const timingtable timingtable_K1369_14_amdN_sspH_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdN_sspH_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdN_sspH_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdN_sspH_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdN_sspH_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdN_sspM_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdN_sspM_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdN_sspM_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdN_sspM_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdN_sspM_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdN_sspS_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdN_sspS_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdN_sspS_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdN_sspS_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14_amdN_sspS_spx8[] = {
	timingtable_unknownvalues,
};

// The v10 tables repeat the 14 group's choices name for name as separate arrays. Values entered
// for a 14 table do not reach its v10 counterpart, so each has to be filled by itself.
const timingtable timingtable_K1369_14v10_amdE_sspH_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdE_sspH_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdE_sspH_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdE_sspH_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdE_sspH_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdE_sspM_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdE_sspM_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdE_sspM_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdE_sspM_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdE_sspM_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdE_sspS_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdE_sspS_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdE_sspS_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdE_sspS_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdE_sspS_spx8[] = {
	timingtable_unknownvalues,
};

// Putting real rows ahead of the mark also turns this into a known table, since only the first row
// is tested, and the mark then merely ends the walk. An all-zero last row, as in the filled table,
// states that more clearly.
const timingtable timingtable_K1369_14v10_amdN_sspH_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdN_sspH_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdN_sspH_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdN_sspH_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdN_sspH_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdN_sspM_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdN_sspM_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdN_sspM_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdN_sspM_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdN_sspM_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdN_sspS_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdN_sspS_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdN_sspS_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdN_sspS_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_14v10_amdN_sspS_spx8[] = {
	timingtable_unknownvalues,
};

// The 15S tables stop at spx4: amdE and amdN with spx1, spx2 and spx4 make six tables, with no
// spx8 or spx16 to select.
const timingtable timingtable_K1369_15S_amdE_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_15S_amdE_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_15S_amdE_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_15S_amdN_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_15S_amdN_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_15S_amdN_spx4[] = {
	timingtable_unknownvalues,
};

// As with 14S, there are just an amdT and an amdX table, both spx1. The two models still have
// their own arrays, so the rows of one are not used for the other.
const timingtable timingtable_K1369_16_amdT_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_16_amdX_spx1[] = {
	timingtable_unknownvalues,
};

// From here the names choose between asl_N, ssp1, ssp2, ssp2cr, ssp3 and ssp3cr in place of the
// amd and ssp letter pairs. Six choices with five spx variants give 30 tables for 23B.
const timingtable timingtable_K1369_23B_asl_N_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_asl_N_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_asl_N_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_asl_N_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_asl_N_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp1_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp1_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp1_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp1_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp1_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp2_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp2_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp2_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp2_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp2_spx8[] = {
	timingtable_unknownvalues,
};

// The cr tables exist for ssp2 and ssp3 only; asl_N and ssp1 have none. A selection that adds cr
// must first check which ssp it applies to.
const timingtable timingtable_K1369_23B_ssp2cr_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp2cr_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp2cr_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp2cr_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp2cr_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp3_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp3_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp3_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp3_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp3_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp3cr_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp3cr_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp3cr_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp3cr_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23B_ssp3cr_spx8[] = {
	timingtable_unknownvalues,
};

// The 23C group returns to the amd, emdS and ssp letter scheme of the 13 group, with 45 tables.
// Its ssp letters are H, S and U, where the 13 group has H, M and S, so a mapping from mode to
// table cannot be shared between them unchanged.
const timingtable timingtable_K1369_23C_amdE_emdS_sspH_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_emdS_sspH_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_emdS_sspH_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_emdS_sspH_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_emdS_sspH_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_emdS_sspS_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_emdS_sspS_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_emdS_sspS_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_emdS_sspS_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_emdS_sspS_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_emdS_sspU_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_emdS_sspU_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_emdS_sspU_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_emdS_sspU_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_emdS_sspU_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_sspH_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_sspH_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_sspH_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_sspH_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_sspH_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_sspS_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_sspS_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_sspS_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_sspS_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_sspS_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_sspU_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_sspU_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_sspU_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_sspU_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdE_sspU_spx8[] = {
	timingtable_unknownvalues,
};

// The emdS variants exist under amdE only. The amdN tables have no such counterpart, here or in
// the 13 group, so the emdS choice has to be ignored when amdN is selected.
const timingtable timingtable_K1369_23C_amdN_sspH_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdN_sspH_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdN_sspH_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdN_sspH_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdN_sspH_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdN_sspS_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdN_sspS_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdN_sspS_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdN_sspS_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdN_sspS_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdN_sspU_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdN_sspU_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdN_sspU_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdN_sspU_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_23C_amdN_sspU_spx8[] = {
	timingtable_unknownvalues,
};

// The 24B group offers the same six choices as 23B but ends at spx4, which gives 18 tables instead
// of 30. Code that handles both must limit spx for 24B.
const timingtable timingtable_K1369_24B_asl_N_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_24B_asl_N_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_24B_asl_N_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_24B_ssp1_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_24B_ssp1_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_24B_ssp1_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_24B_ssp2_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_24B_ssp2_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_24B_ssp2_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_24B_ssp2cr_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_24B_ssp2cr_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_24B_ssp2cr_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_24B_ssp3_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_24B_ssp3_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_24B_ssp3_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_24B_ssp3cr_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_24B_ssp3cr_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_24B_ssp3cr_spx4[] = {
	timingtable_unknownvalues,
};

// A single set of five spx tables with no further mode parts in the name, like the 01, 02, 11_04e
// and 12 sets at the top, so spx alone picks the table.
const timingtable timingtable_K1369_50_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_50_spx16[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_50_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_50_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_50_spx8[] = {
	timingtable_unknownvalues,
};

// The two 51 tables are told apart by the x part and exist for spx1 only. Both are unknown, so the
// timing objects give no number for either.
const timingtable timingtable_K1369_51_tdi_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1369_51_tdi_x_spx1[] = {
	timingtable_unknownvalues,
};
