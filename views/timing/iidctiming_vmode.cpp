/*
 * The mode lists of the LUVARI x2 formula set: {amplifier, scan speed,
 * binning, corner readout} -> table. The normal amplifier (ASL 'N') runs
 * at scan speed 1 only; corner readout exists at speeds 2 and 3. The 55B
 * sensor has the 24B's tables, without corner readout, and its speeds 2
 * and 3 read out alike (at speed 2's timing).
 */
#include "iidctiming.h"

#include "timingtables.h"

// Maps four mode keys to a timing table, one list per sensor variant. luvarix2_vmodetable picks
// the list, and mode_table then walks it until all four keys match, so {1, 2, 4, 0} finds
// ssp2_spx4. The row with the null table ends the walk and has to stay last. Keys without a row
// give a null table, which the formulas turn into a time of 0. The header has to be included here,
// since its extern declarations give these const arrays external linkage.
const luvarix2_vmode k1369_23b_vmode[] = {
	{1, 3, 1, 0, timingtable_K1369_23B_ssp3_spx1},
	{1, 3, 2, 0, timingtable_K1369_23B_ssp3_spx2},
	{1, 3, 4, 0, timingtable_K1369_23B_ssp3_spx4},
	{1, 3, 8, 0, timingtable_K1369_23B_ssp3_spx8},
	{1, 3, 16, 0, timingtable_K1369_23B_ssp3_spx16},
	{1, 2, 1, 0, timingtable_K1369_23B_ssp2_spx1},
	{1, 2, 2, 0, timingtable_K1369_23B_ssp2_spx2},
	{1, 2, 4, 0, timingtable_K1369_23B_ssp2_spx4},
	{1, 2, 8, 0, timingtable_K1369_23B_ssp2_spx8},
	{1, 2, 16, 0, timingtable_K1369_23B_ssp2_spx16},
	{1, 1, 1, 0, timingtable_K1369_23B_ssp1_spx1},
	{1, 1, 2, 0, timingtable_K1369_23B_ssp1_spx2},
	{1, 1, 4, 0, timingtable_K1369_23B_ssp1_spx4},
	{1, 1, 8, 0, timingtable_K1369_23B_ssp1_spx8},
	{1, 1, 16, 0, timingtable_K1369_23B_ssp1_spx16},
	{0, 1, 1, 0, timingtable_K1369_23B_asl_N_spx1},
	{0, 1, 2, 0, timingtable_K1369_23B_asl_N_spx2},
	{0, 1, 4, 0, timingtable_K1369_23B_asl_N_spx4},
	{0, 1, 8, 0, timingtable_K1369_23B_asl_N_spx8},
	{0, 1, 16, 0, timingtable_K1369_23B_asl_N_spx16},
	{1, 3, 1, 1, timingtable_K1369_23B_ssp3cr_spx1},
	{1, 3, 2, 1, timingtable_K1369_23B_ssp3cr_spx2},
	{1, 3, 4, 1, timingtable_K1369_23B_ssp3cr_spx4},
	{1, 3, 8, 1, timingtable_K1369_23B_ssp3cr_spx8},
	{1, 3, 16, 1, timingtable_K1369_23B_ssp3cr_spx16},
	{1, 2, 1, 1, timingtable_K1369_23B_ssp2cr_spx1},
	{1, 2, 2, 1, timingtable_K1369_23B_ssp2cr_spx2},
	{1, 2, 4, 1, timingtable_K1369_23B_ssp2cr_spx4},
	{1, 2, 8, 1, timingtable_K1369_23B_ssp2cr_spx8},
	{1, 2, 16, 1, timingtable_K1369_23B_ssp2cr_spx16},
	{0, 0, 0, 0, nullptr},
};

// Chosen for height key 1024 unless the model matches the 55B. Binning stops at 4, so a request
// for 8 or 16 finds no row and its times come out as 0. Each key combination appears once, so the
// order of the rows does not affect the result.
const luvarix2_vmode k1369_24b_vmode[] = {
	{1, 3, 1, 0, timingtable_K1369_24B_ssp3_spx1},
	{1, 3, 2, 0, timingtable_K1369_24B_ssp3_spx2},
	{1, 3, 4, 0, timingtable_K1369_24B_ssp3_spx4},
	{1, 2, 1, 0, timingtable_K1369_24B_ssp2_spx1},
	{1, 2, 2, 0, timingtable_K1369_24B_ssp2_spx2},
	{1, 2, 4, 0, timingtable_K1369_24B_ssp2_spx4},
	{1, 1, 1, 0, timingtable_K1369_24B_ssp1_spx1},
	{1, 1, 2, 0, timingtable_K1369_24B_ssp1_spx2},
	{1, 1, 4, 0, timingtable_K1369_24B_ssp1_spx4},
	{0, 1, 1, 0, timingtable_K1369_24B_asl_N_spx1},
	{0, 1, 2, 0, timingtable_K1369_24B_asl_N_spx2},
	{0, 1, 4, 0, timingtable_K1369_24B_asl_N_spx4},
	{1, 3, 1, 1, timingtable_K1369_24B_ssp3cr_spx1},
	{1, 3, 2, 1, timingtable_K1369_24B_ssp3cr_spx2},
	{1, 3, 4, 1, timingtable_K1369_24B_ssp3cr_spx4},
	{1, 2, 1, 1, timingtable_K1369_24B_ssp2cr_spx1},
	{1, 2, 2, 1, timingtable_K1369_24B_ssp2cr_spx2},
	{1, 2, 4, 1, timingtable_K1369_24B_ssp2cr_spx4},
	{0, 0, 0, 0, nullptr},
};

// The first three rows name the ssp2 tables under speed key 3 on purpose, so that both speeds give
// equal times. With key4 set to 1 nothing matches, and the times are 0.
const luvarix2_vmode k1369_55b_vmode[] = {
	{1, 3, 1, 0, timingtable_K1369_24B_ssp2_spx1},
	{1, 3, 2, 0, timingtable_K1369_24B_ssp2_spx2},
	{1, 3, 4, 0, timingtable_K1369_24B_ssp2_spx4},
	{1, 2, 1, 0, timingtable_K1369_24B_ssp2_spx1},
	{1, 2, 2, 0, timingtable_K1369_24B_ssp2_spx2},
	{1, 2, 4, 0, timingtable_K1369_24B_ssp2_spx4},
	{1, 1, 1, 0, timingtable_K1369_24B_ssp1_spx1},
	{1, 1, 2, 0, timingtable_K1369_24B_ssp1_spx2},
	{1, 1, 4, 0, timingtable_K1369_24B_ssp1_spx4},
	{0, 1, 1, 0, timingtable_K1369_24B_asl_N_spx1},
	{0, 1, 2, 0, timingtable_K1369_24B_asl_N_spx2},
	{0, 1, 4, 0, timingtable_K1369_24B_asl_N_spx4},
	{0, 0, 0, 0, nullptr},
};
