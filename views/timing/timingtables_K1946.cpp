/*
 * Timing tables of the K1946 TAVO2 models.
 * Tables whose values we do not have hold only the unknown-values row.
 */
#include "timingtables.h"

// Defines the K1946 tables as separate constant arrays, with no code that reads them here. In C++
// a const object at namespace scope has internal linkage unless an extern declaration was seen
// first, so other translation units can only link to a table whose extern declaration comes before
// its definition. Array bounds are taken from the initializers, so a table can gain rows without a
// size being changed. The definitions follow the byte order of their names, which makes a gap in a
// model's set easy to spot.
const timingtable timingtable_K1946_20_26WDS_sspH_smdN[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_20_26WDS_sspH_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_20_26WDS_sspH_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_20_26WDS_sspH_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_20_26WDS_sspS_smdN[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_20_26WDS_sspS_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_20_26WDS_sspS_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_20_26WDS_sspS_spx8[] = {
	timingtable_unknownvalues,
};

// Unlike the 20_26WDS set, this one has an spx1 table under both sspH and sspS. The two sets
// therefore can't be matched by position, only by full name.
const timingtable timingtable_K1946_22_26WDS_sspH_smdN[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_22_26WDS_sspH_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_22_26WDS_sspH_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_22_26WDS_sspH_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_22_26WDS_sspH_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_22_26WDS_sspS_smdN[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_22_26WDS_sspS_spx1[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_22_26WDS_sspS_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_22_26WDS_sspS_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_22_26WDS_sspS_spx8[] = {
	timingtable_unknownvalues,
};

// The 41SF_08Z050 set has no smdN, spx1 or spx8 table. It has one interlace table per ssp variant,
// and spx2 and spx4 each come as a plain and a vfull table. That makes five tables for sspH and
// five for sspS.
const timingtable timingtable_K1946_41SF_08Z050_sspH_interlace[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_41SF_08Z050_sspH_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_41SF_08Z050_sspH_spx2_vfull[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_41SF_08Z050_sspH_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_41SF_08Z050_sspH_spx4_vfull[] = {
	timingtable_unknownvalues,
};

// The sspS tables are objects of their own and do not alias the sspH ones, although both hold the
// same placeholder. Filling in one side leaves the other unchanged.
const timingtable timingtable_K1946_41SF_08Z050_sspS_interlace[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_41SF_08Z050_sspS_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_41SF_08Z050_sspS_spx2_vfull[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_41SF_08Z050_sspS_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_41SF_08Z050_sspS_spx4_vfull[] = {
	timingtable_unknownvalues,
};

// The 51_24WDS set has the same shape as 20_26WDS: smdN, spx2, spx4 and spx8 for each ssp variant,
// and no spx1.
const timingtable timingtable_K1946_51_24WDS_sspH_smdN[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_51_24WDS_sspH_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_51_24WDS_sspH_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_51_24WDS_sspH_spx8[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_51_24WDS_sspS_smdN[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_51_24WDS_sspS_spx2[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_51_24WDS_sspS_spx4[] = {
	timingtable_unknownvalues,
};

const timingtable timingtable_K1946_51_24WDS_sspS_spx8[] = {
	timingtable_unknownvalues,
};
