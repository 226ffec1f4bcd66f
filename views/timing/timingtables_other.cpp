/*
 * Timing tables of the other models: K7003, K8750, 16VODUDUD, K12852, K17816, K1898,
 * K22075, K24085, K2827, K30910, K4957, K60487, K7495, TAVO2 Pch and the
 * NTSC dummy.
 * Tables whose values we do not have hold only the unknown-values row.
 */
#include "timingtables.h"

// Supplies constant rows of six numbers as data; nothing here computes anything. A filled table is
// an ordered list of rows closed by an all-zero row, which is needed because an array handed on as
// a pointer no longer carries its length. A table without values holds the marker
// timingtable_unknownvalues instead, so its name still exists and can be referred to. The tables
// are const, so they share no changing state and need no call order. A const array at namespace
// scope is private to its source file unless an extern declaration comes before it, so a new table
// needs such a declaration to be reachable from other sources.
const timingtable timimgtable_K7003_amdE_spx1[] = {
	{0x05000000, 1, 0, 0, 0, 2512},
	{0x05200000, 260663, 0, 0, 0, 1688},
	{0, 0, 0, 0, 0, 0},
};

// The array length comes from the initialiser, so a table can grow from the marker to several rows
// without a size to adjust here. Real rows replace the marker and need the closing all-zero row,
// as in the filled tables.
const timingtable timimgtable_K7003_amdE_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timimgtable_K7003_amdE_spx4[] = {
	timingtable_unknownvalues,
};

// In a live row the first and last columns are non-zero, while the four between may all be 0, as
// in {0x05200000, 0, 0, 0, 0, 1688}. The end of a table therefore cannot be told from the second
// column. The first column is a set of bits: 0x25000000 is 0x05000000 plus 0x20000000, and the row
// with 0x05800000 adds 0x00800000. The 1 in the third column and the 1 in the fourth are both
// taken back by the later row with -1, -1, so each of these columns sums to 0.
const timingtable timimgtable_K7003_amdN_spx1[] = {
	{0x25000000, 1, 0, 0, 0, 864},
	{0x25000000, 4, 0, 0, 0, 1688},
	{0x05000000, 12, 0, 0, 0, 1688},
	{0x05000000, 0, 1, 0, 0, 226},
	{0x05000000, 8, 0, 0, 0, 1688},
	{0x05800000, 0, 0, 1, 0, 1688},
	{0x05000000, 1024, -1, -1, 0, 226},
	{0x05000000, 19, 0, 0, 0, 1688},
	{0x05000000, 1, 0, 0, 0, 2512},
	{0x05200000, 0, 0, 0, 0, 1688},
	{0, 0, 0, 0, 0, 0},
};

// Equals timimgtable_K7003_amdN_spx1 without its row {0x05000000, 8, 0, 0, 0, 1688}, so the second
// column sums to 1061 instead of 1069. A correction to another row has to be made in both tables
// if they are to go on differing in that row alone.
const timingtable timimgtable_K7003_amdN_spx1_subarray_voffset0[] = {
	{0x25000000, 1, 0, 0, 0, 864},
	{0x25000000, 4, 0, 0, 0, 1688},
	{0x05000000, 12, 0, 0, 0, 1688},
	{0x05000000, 0, 1, 0, 0, 226},
	{0x05800000, 0, 0, 1, 0, 1688},
	{0x05000000, 1024, -1, -1, 0, 226},
	{0x05000000, 19, 0, 0, 0, 1688},
	{0x05000000, 1, 0, 0, 0, 2512},
	{0x05200000, 0, 0, 0, 0, 1688},
	{0, 0, 0, 0, 0, 0},
};

const timingtable timimgtable_K7003_amdN_spx2[] = {
	timingtable_unknownvalues,
};

// For K7003 the amdN tables come in pairs, with and without subarray_voffset0, while amdE has a
// single table per spx step. A selection by mode has no amdE counterpart to this table.
const timingtable timimgtable_K7003_amdN_spx2_subarray_voffset0[] = {
	timingtable_unknownvalues,
};

const timingtable timimgtable_K7003_amdN_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timimgtable_K7003_amdN_spx4_subarray_voffset0[] = {
	timingtable_unknownvalues,
};

// The K8750_30 tables share the timimgtable prefix with K7003, while the K8750_10 tables further
// down start with timingtable. A text search for one prefix finds half of the K8750 family, so
// search for the model number instead.
const timingtable timimgtable_K8750_30_amdE_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timimgtable_K8750_30_amdE_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timimgtable_K8750_30_amdE_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timimgtable_K8750_30_amdN_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timimgtable_K8750_30_amdN_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timimgtable_K8750_30_amdN_spx4[] = {
	timingtable_unknownvalues,
};

// Sixteen tables cover this model: sspH and sspS, each with amdE and amdN, each with spx1, 2, 4
// and 8. All sixteen hold the marker.
const timingtable timingtable_16VODUDUD_sspH_amdE_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_16VODUDUD_sspH_amdE_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_16VODUDUD_sspH_amdE_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_16VODUDUD_sspH_amdE_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_16VODUDUD_sspH_amdN_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_16VODUDUD_sspH_amdN_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_16VODUDUD_sspH_amdN_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_16VODUDUD_sspH_amdN_spx8[] = {
	timingtable_unknownvalues,
};

// The sspS tables repeat the order of the sspH ones but are arrays of their own. Filling in an
// sspH table leaves its sspS counterpart unknown.
const timingtable timingtable_16VODUDUD_sspS_amdE_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_16VODUDUD_sspS_amdE_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_16VODUDUD_sspS_amdE_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_16VODUDUD_sspS_amdE_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_16VODUDUD_sspS_amdN_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_16VODUDUD_sspS_amdN_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_16VODUDUD_sspS_amdN_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_16VODUDUD_sspS_amdN_spx8[] = {
	timingtable_unknownvalues,
};

// The first row stands apart with 0x08000000, which shares no bit with the 0x04000000 of the rows
// after it, and with zeros in columns two to five. As in the K7003 amdN tables, the 1 in the third
// column and the 1 in the fourth are cancelled by the row with -1, -1, and that row repeats the
// last value of the row that set the third column, here 48. The fifth column is not cancelled: its
// two -1 entries add up to -2.
const timingtable timingtable_K12852_22B_ssp1_spx1_hclk[] = {
	{0x08000000, 0, 0, 0, 0, 50000},
	{0x04000000, 0, 1, 0, 0, 48},
	{0x04000000, 4, 0, 0, 0, 410},
	{0x04000000, 2, 0, 0, -1, 1471},
	{0x04000000, 0, 0, 1, -1, 1471},
	{0x04000000, 1024, -1, -1, 0, 48},
	{0x04000000, 1, 0, 0, 0, 1491},
	{0, 0, 0, 0, 0, 0},
};

// Nothing is borrowed from the filled hclk table above: the sclk variant stays unknown until it
// gets rows of its own.
const timingtable timingtable_K12852_22B_ssp1_spx1_sclk[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K12852_22B_ssp1_spx2_hclk[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K12852_22B_ssp1_spx2_sclk[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K12852_22B_ssp1_spx4_hclk[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K12852_22B_ssp1_spx4_sclk[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K12852_22B_ssp1_spx8_hclk[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K12852_22B_ssp1_spx8_sclk[] = {
	timingtable_unknownvalues,
};

// With ssp2 there is one table per spx step, without the hclk and sclk split of ssp1, so a
// selection by clock applies to ssp1 alone.
const timingtable timingtable_K12852_22B_ssp2_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K12852_22B_ssp2_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K12852_22B_ssp2_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K12852_22B_ssp2_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K17816_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K17816_sspS_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1898_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1898_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1898_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1898_spx8[] = {
	timingtable_unknownvalues,
};

// The tdi variant exists for spx1 alone, whereas the plain K1898 tables run from spx1 to spx8.
const timingtable timingtable_K1898_tdi_spx1[] = {
	timingtable_unknownvalues,
};

// K22075 names its steps 1x1, 2x2, 4x4 and 8x8 where most models here use spx1 to spx8. The set is
// again two ssp variants by two amd variants by four steps, sixteen tables.
const timingtable timingtable_K22075_01_sspH_amdE_1x1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K22075_01_sspH_amdE_2x2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K22075_01_sspH_amdE_4x4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K22075_01_sspH_amdE_8x8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K22075_01_sspH_amdN_1x1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K22075_01_sspH_amdN_2x2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K22075_01_sspH_amdN_4x4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K22075_01_sspH_amdN_8x8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K22075_01_sspS_amdE_1x1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K22075_01_sspS_amdE_2x2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K22075_01_sspS_amdE_4x4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K22075_01_sspS_amdE_8x8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K22075_01_sspS_amdN_1x1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K22075_01_sspS_amdN_2x2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K22075_01_sspS_amdN_4x4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K22075_01_sspS_amdN_8x8[] = {
	timingtable_unknownvalues,
};

// K24085 has one table for amdE and one for amdN, with no step in the name, so the choice depends
// on the amd variant alone.
const timingtable timingtable_K24085_50E_50_amdE[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K24085_50E_50_amdN[] = {
	timingtable_unknownvalues,
};

// Two naming schemes meet in K2827: these two tables write AMD_E in capitals with 1x1 and 2x2, the
// next ones use spx1, spx2 and subarray1. A name derived from the pattern of another model will
// not match.
const timingtable timingtable_K2827_AMD_E_1x1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K2827_AMD_E_2x2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K2827_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K2827_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K2827_subarray1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K30910QX1_temp[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K30910_10_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K30910_22_v012_spx1[] = {
	timingtable_unknownvalues,
};

// Of the K30910 tables this one has values: a single live row and the closing row. One live row is
// a complete table, so a reader must not expect a fixed number of rows.
const timingtable timingtable_K30910_22_v101_spx1[] = {
	{0x05000000, 1026, 0, 0, 0, 2592},
	{0, 0, 0, 0, 0, 0},
};

const timingtable timingtable_K30910_22_v103_spx1_Ext[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K30910_22_v250_sspS_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K30910_22_v295_sspS_spx1[] = {
	timingtable_unknownvalues,
};

// For K4957 both tns1 and tns4 have a second table ending in _nd, so four tables have to be kept
// in step when a variant is added.
const timingtable timingtable_K4957_69_tns1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4957_69_tns1_nd[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4957_69_tns4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K4957_69_tns4_nd[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K60487_34_tns1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K60487_34_tns4[] = {
	timingtable_unknownvalues,
};

// The amdE variant exists for tns4 but not for tns1, so a selection has to settle the tns value
// before it looks at the amd variant.
const timingtable timingtable_K60487_34_tns4_amdE[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7495_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7495_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7495_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K7495_spx8[] = {
	timingtable_unknownvalues,
};

// K8750_10 has 24 tables: sspH, sspM and sspS for each of spx1, 2, 4 and 8, and the same again for
// subarray1, 2, 4 and 8. The ssp variant comes last in these names, unlike in the 16VODUDUD and
// K22075 ones.
const timingtable timingtable_K8750_10_spx1_sspH[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K8750_10_spx1_sspM[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K8750_10_spx1_sspS[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K8750_10_spx2_sspH[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K8750_10_spx2_sspM[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K8750_10_spx2_sspS[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K8750_10_spx4_sspH[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K8750_10_spx4_sspM[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K8750_10_spx4_sspS[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K8750_10_spx8_sspH[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K8750_10_spx8_sspM[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K8750_10_spx8_sspS[] = {
	timingtable_unknownvalues,
};

// The subarray tables stand beside the spx tables of the same number and are not aliases of them,
// so rows entered for spx1 do not reach subarray1.
const timingtable timingtable_K8750_10_subarray1_sspH[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K8750_10_subarray1_sspM[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K8750_10_subarray1_sspS[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K8750_10_subarray2_sspH[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K8750_10_subarray2_sspM[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K8750_10_subarray2_sspS[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K8750_10_subarray4_sspH[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K8750_10_subarray4_sspM[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K8750_10_subarray4_sspS[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K8750_10_subarray8_sspH[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K8750_10_subarray8_sspM[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K8750_10_subarray8_sspS[] = {
	timingtable_unknownvalues,
};

// The nine TAVO2 tables are PchHR, PchHS and PchMini, each with smdN, spx2 and spx4. There is no
// spx1 name; smdN takes the first place in each group.
const timingtable timingtable_TAVO2_PchHR_sspS_smdN[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_TAVO2_PchHR_sspS_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_TAVO2_PchHR_sspS_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_TAVO2_PchHS_sspS_smdN[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_TAVO2_PchHS_sspS_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_TAVO2_PchHS_sspS_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_TAVO2_PchMini_sspS_smdN[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_TAVO2_PchMini_sspS_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_TAVO2_PchMini_sspS_spx4[] = {
	timingtable_unknownvalues,
};

// Has the same form as a real table, one live row and the closing row, so code that walks tables
// needs no special case for it.
const timingtable timingtable_dummy_ntsc[] = {
	{0x04000000, 1, 0, 0, 0, 33333},
	{0, 0, 0, 0, 0, 0},
};
