/*
 * Factories of the EM-CCD and AET/SHT models, the two-tap models and the
 * two tap-count CCDs. Per-speed table matrices are filled from the tables'
 * names (model, group, speed and binning substituted), so that one rule
 * stands for the 30 or 45 tables of a model.
 */
#include "timingfactories.h"

#include <stdio.h>

#include "timinginfo_K1898TDI.h"
#include "timinginfo_K4957_69.h"
#include "timinginfo_K60487_34.h"
#include "timinginfo_K7003.h"
#include "timinginfo_K7629_510.h"
#include "timinginfo_aetsht.h"
#include "timinginfo_aetsht_2tap.h"
#include "timinginfo_aetsht_K1369_14.h"
#include "timinginfo_aetsht_K1369_14v10.h"
#include "timinginfo_aetsht_luvari.h"
#include "timingtables.h"

namespace {

/* Tables of an AET/SHT model by slot; limits by binning 1, 2, 4, 8, 16. */
struct aetsht_setup
{
	double exposuretime_max;        // 0: the constructor's 10 s
	double exposuretime_roundupstep;
	const timingtable *N, *B2, *B4, *B8, *B16;
	const timingtable *A1, *A2, *A4, *A8;
	const timingtable *EN, *E2, *E4;
	const timingtable *T, *X;
	int32_t fbl_max[5];
	int32_t sht_max[5];
};

timinginfo *store_aetsht(timinginfo_aetsht *t, const aetsht_setup &s)
{
	if (s.exposuretime_max > 0)
		t->set_exposuretime_max(s.exposuretime_max);
	if (s.exposuretime_roundupstep > 0)
		t->set_exposuretime_roundupstep(s.exposuretime_roundupstep);
	t->N = s.N;
	t->B2 = s.B2;
	t->B4 = s.B4;
	t->B8 = s.B8;
	t->B16 = s.B16;
	t->A1 = s.A1;
	t->A2 = s.A2;
	t->A4 = s.A4;
	t->A8 = s.A8;
	t->EN = s.EN;
	t->E2 = s.E2;
	t->E4 = s.E4;
	t->T = s.T;
	t->X = s.X;
	for (int i = 0; i < 5; ++i) {
		t->fbl_max[i] = s.fbl_max[i];
		t->sht_max[i] = s.sht_max[i];
	}
	t->aet_unit = 1e-5;
	return t;
}

timinginfo *make_aetsht(const aetsht_setup &s)
{
	return store_aetsht(new timinginfo_aetsht, s);
}

/* The five binning tables of the models named only by binning: N, B2, B4, B8, B16. */
aetsht_setup binning_setup(const timingtable *b1, const timingtable *b2, const timingtable *b4, const timingtable *b8,
	const timingtable *b16)
{
	aetsht_setup s = {};
	s.exposuretime_roundupstep = 1e-5;
	s.N = b1;
	s.B2 = b2;
	s.B4 = b4;
	s.B8 = b8;
	s.B16 = b16;
	return s;
}

/* Slot of speed letter s and binning b in a matrix group: 4 speeds of binning 1, then 4 for each of 2, 4, 8, 16. */
int matrix_slot(char speed, int binning)
{
	int sp = speed == 'M' ? 1 : speed == 'H' ? 2 : speed == 'U' ? 3 : 0;
	int bl = binning == 2 ? 1 : binning == 4 ? 2 : binning == 8 ? 3 : binning == 16 ? 4 : 0;
	return bl * 4 + sp;
}

/*
 * Fills group slots for the speeds given with the tables named by pattern
 * (a printf format taking the speed letter and the binning).
 */
void fill_matrix(const timingtable **group, const char *speeds, const char *pattern)
{
	static const int binnings[5] = {1, 2, 4, 8, 16};
	for (const char *s = speeds; *s; ++s) {
		for (int b : binnings) {
			char name[96];
			snprintf(name, sizeof name, pattern, *s, b);
			group[matrix_slot(*s, b)] = timingtable_find(name);
		}
	}
}

/* The per-speed models set the 2-hour maximum, the 10 us round-up and the AET unit. */
template <class T> T *matrix_model()
{
	T *t = new T;
	t->set_exposuretime_max(7200);
	t->set_exposuretime_roundupstep(1e-5);
	t->aet_unit = 1e-5;
	return t;
}

/* One tap of a two-tap model: binning tables 1, 2, 4, 8 and sub-array tables 1, 2, 4, 8. */
struct tap_tables
{
	const timingtable *B1, *B2, *B4, *B8;
	const timingtable *A1, *A2, *A4, *A8;
};

/* Limits of one tap by binning 1, 2, 4, 6, 8, 12, 16. */
struct tap_limits
{
	int32_t sht_max[7];
	int32_t mintriggerblanking[7];
};

void store_tap(timinginfo_aetsht_2tap::tapgroup &g, const tap_tables &t, const tap_limits &l)
{
	g.B1 = t.B1;
	g.B2 = t.B2;
	g.B4 = t.B4;
	g.B8 = t.B8;
	g.A1 = t.A1;
	g.A2 = t.A2;
	g.A4 = t.A4;
	g.A8 = t.A8;
	for (int i = 0; i < 7; ++i) {
		g.sht_max[i] = l.sht_max[i];
		g.mintriggerblanking[i] = l.mintriggerblanking[i];
	}
}

timinginfo *make_2tap(const tap_tables &tap1, const tap_limits &l1, const tap_tables &tap2, const tap_limits &l2)
{
	timinginfo_aetsht_2tap *t = new timinginfo_aetsht_2tap;
	store_tap(t->tap1, tap1, l1);
	store_tap(t->tap2, tap2, l2);
	return t;
}

const tap_limits no_limits = {};

} // namespace

timinginfo *new_timinginfo_K4199_95HR()
{
	aetsht_setup s = {};
	s.exposuretime_max = 10;
	s.N = timingtable_K4199_95HR_smdi;
	s.B2 = timingtable_K4199_95HR_spx2;
	s.B4 = timingtable_K4199_95HR_spx4;
	s.A1 = nullptr;
	s.A2 = timingtable_K4199_95HR_subarray2;
	s.A4 = timingtable_K4199_95HR_subarray4;
	// The external trigger reads the K4199-95ER's table at every binning.
	s.EN = s.E2 = s.E4 = timingtable_K4199_95ER_AMD_E;
	const int32_t fbl[5] = {17, 34, 63, 0, 0}, sht[5] = {1327, 1327, 1327, 0, 0};
	for (int i = 0; i < 5; ++i) {
		s.fbl_max[i] = fbl[i];
		s.sht_max[i] = sht[i];
	}
	return make_aetsht(s);
}

timinginfo *new_timinginfo_K1898()
{
	aetsht_setup s = binning_setup(timingtable_K1898_spx1, timingtable_K1898_spx2, timingtable_K1898_spx4, timingtable_K1898_spx8, nullptr);
	s.exposuretime_roundupstep = 0;
	return make_aetsht(s);
}

timinginfo *new_timinginfo_K1898TDI()
{
	aetsht_setup s = binning_setup(timingtable_K1898_spx1, timingtable_K1898_spx2, timingtable_K1898_spx4, timingtable_K1898_spx8, nullptr);
	s.exposuretime_roundupstep = 0;
	s.T = timingtable_K1898_tdi_spx1;
	return store_aetsht(new timinginfo_K1898TDI, s);
}

timinginfo *new_timinginfo_K1369_01()
{
	return make_aetsht(binning_setup(timingtable_K1369_01_spx1, timingtable_K1369_01_spx2, timingtable_K1369_01_spx4,
		timingtable_K1369_01_spx8, timingtable_K1369_01_spx16));
}

timinginfo *new_timinginfo_K1369_02()
{
	return make_aetsht(binning_setup(timingtable_K1369_02_spx1, timingtable_K1369_02_spx2, timingtable_K1369_02_spx4,
		timingtable_K1369_02_spx8, timingtable_K1369_02_spx16));
}

timinginfo *new_timinginfo_K1369_11v04E()
{
	return make_aetsht(binning_setup(timingtable_K1369_11_04e_spx1, timingtable_K1369_11_04e_spx2,
		timingtable_K1369_11_04e_spx4, timingtable_K1369_11_04e_spx8, timingtable_K1369_11_04e_spx16));
}

timinginfo *new_timinginfo_K1369_12()
{
	return make_aetsht(binning_setup(timingtable_K1369_12_spx1, timingtable_K1369_12_spx2, timingtable_K1369_12_spx4,
		timingtable_K1369_12_spx8, timingtable_K1369_12_spx16));
}

timinginfo *new_timinginfo_K1369_50()
{
	return make_aetsht(binning_setup(timingtable_K1369_50_spx1, timingtable_K1369_50_spx2, timingtable_K1369_50_spx4,
		timingtable_K1369_50_spx8, timingtable_K1369_50_spx16));
}

timinginfo *new_timinginfo_K1369_51()
{
	// The K1369-02 tables and two TDI tables.
	aetsht_setup s = binning_setup(timingtable_K1369_02_spx1, timingtable_K1369_02_spx2, timingtable_K1369_02_spx4,
		timingtable_K1369_02_spx8, timingtable_K1369_02_spx16);
	s.T = timingtable_K1369_51_tdi_spx1;
	s.X = timingtable_K1369_51_tdi_x_spx1;
	return make_aetsht(s);
}

timinginfo *new_timinginfo_K1369_14S()
{
	aetsht_setup s = binning_setup(timingtable_K1369_14_amdN_sspH_spx1, timingtable_K1369_14_amdN_sspH_spx2,
		timingtable_K1369_14_amdN_sspH_spx4, nullptr, nullptr);
	s.exposuretime_max = 7200;
	s.EN = timingtable_K1369_14_amdE_sspH_spx1;
	s.E2 = timingtable_K1369_14_amdE_sspH_spx2;
	s.E4 = timingtable_K1369_14_amdE_sspH_spx4;
	s.T = timingtable_K1369_14S_amdT_spx1;
	s.X = timingtable_K1369_14S_amdX_spx1;
	return make_aetsht(s);
}

timinginfo *new_timinginfo_K1369_15S()
{
	aetsht_setup s = binning_setup(timingtable_K1369_15S_amdN_spx1, timingtable_K1369_15S_amdN_spx2,
		timingtable_K1369_15S_amdN_spx4, nullptr, nullptr);
	s.exposuretime_max = 7200;
	s.EN = timingtable_K1369_15S_amdE_spx1;
	s.E2 = timingtable_K1369_15S_amdE_spx2;
	s.E4 = timingtable_K1369_15S_amdE_spx4;
	return make_aetsht(s);
}

timinginfo *new_timinginfo_K1369_16()
{
	// The K1369-13 scan-'H' tables as its normal and external tables.
	aetsht_setup s = binning_setup(timingtable_K1369_13_amdN_sspH_spx1, timingtable_K1369_13_amdN_sspH_spx2,
		timingtable_K1369_13_amdN_sspH_spx4, nullptr, nullptr);
	s.exposuretime_max = 7200;
	s.EN = timingtable_K1369_13_amdE_sspH_spx1;
	s.E2 = timingtable_K1369_13_amdE_sspH_spx2;
	s.E4 = timingtable_K1369_13_amdE_sspH_spx4;
	s.T = timingtable_K1369_16_amdT_spx1;
	s.X = timingtable_K1369_16_amdX_spx1;
	return make_aetsht(s);
}

timinginfo *new_timinginfo_K7495()
{
	aetsht_setup s = binning_setup(timingtable_K7495_spx1, timingtable_K7495_spx2, timingtable_K7495_spx4, timingtable_K7495_spx8, nullptr);
	s.exposuretime_roundupstep = 0;
	return make_aetsht(s);
}

timinginfo *new_timinginfo_K1369_13()
{
	timinginfo_aetsht_luvari *t = matrix_model<timinginfo_aetsht_luvari>();
	fill_matrix(t->normal, "SMH", "timingtable_K1369_13_amdN_ssp%c_spx%d");
	fill_matrix(t->external, "SMH", "timingtable_K1369_13_amdE_ssp%c_spx%d");
	fill_matrix(t->synchronous, "SMH", "timingtable_K1369_13_amdE_emdS_ssp%c_spx%d");
	return t;
}

timinginfo *new_timinginfo_K1369_23()
{
	timinginfo_aetsht_luvari *t = matrix_model<timinginfo_aetsht_luvari>();
	fill_matrix(t->normal, "SHU", "timingtable_K1369_23C_amdN_ssp%c_spx%d");
	fill_matrix(t->external, "SHU", "timingtable_K1369_23C_amdE_ssp%c_spx%d");
	fill_matrix(t->synchronous, "SHU", "timingtable_K1369_23C_amdE_emdS_ssp%c_spx%d");
	return t;
}

timinginfo *new_timinginfo_K1369_54()
{
	timinginfo_aetsht_luvari *t = matrix_model<timinginfo_aetsht_luvari>();
	t->normal[matrix_slot('U', 1)] = timingtable_K1369_23C_amdN_sspU_spx1;
	return t;
}

timinginfo *new_timinginfo_K1369_14v10()
{
	timinginfo_aetsht_K1369_14v10 *t = matrix_model<timinginfo_aetsht_K1369_14v10>();
	fill_matrix(t->normal, "SMH", "timingtable_K1369_14v10_amdN_ssp%c_spx%d");
	fill_matrix(t->external, "SMH", "timingtable_K1369_14v10_amdE_ssp%c_spx%d");
	return t;
}

timinginfo *new_timinginfo_K1369_14()
{
	timinginfo_aetsht_K1369_14 *t = matrix_model<timinginfo_aetsht_K1369_14>();
	fill_matrix(t->normal, "SMH", "timingtable_K1369_14_amdN_ssp%c_spx%d");
	fill_matrix(t->external, "SMH", "timingtable_K1369_14_amdE_ssp%c_spx%d");
	return t;
}

timinginfo *new_timinginfo_K7003()
{
	timinginfo_K7003 *t = new timinginfo_K7003;
	t->set_exposuretime_max(20);
	// A sub-array starting at the top reads like full binning; the offset tables serve the others.
	static const timingtable *const normal[3] = {timimgtable_K7003_amdN_spx1_subarray_voffset0,
		timimgtable_K7003_amdN_spx2_subarray_voffset0, timimgtable_K7003_amdN_spx4_subarray_voffset0};
	static const timingtable *const subarray[3] = {timimgtable_K7003_amdN_spx1, timimgtable_K7003_amdN_spx2,
		timimgtable_K7003_amdN_spx4};
	static const timingtable *const external[3] = {timimgtable_K7003_amdE_spx1, timimgtable_K7003_amdE_spx2,
		timimgtable_K7003_amdE_spx4};
	static const int32_t sht_max[3] = {260664, 230105, 186759};
	for (int i = 0; i < 3; ++i) {
		t->normal[i] = normal[i];
		t->subarray[i] = subarray[i];
		t->external[i] = external[i];
		t->sht_max_v[i] = sht_max[i];
	}
	return t;
}

timinginfo *new_timinginfo_K7629_000v100()
{
	static const tap_tables tap1 = {timingtable_K7629_001v100_tap1_spx1, timingtable_K7629_001v100_tap1_spx2,
		timingtable_K7629_001v100_tap1_spx4, timingtable_K7629_001v100_tap1_spx8, timingtable_K7629_001v100_tap1_subarray1,
		timingtable_K7629_001v100_tap1_subarray2, timingtable_K7629_001v100_tap1_subarray4, timingtable_K7629_001v100_tap1_subarray8};
	static const tap_tables tap2 = {timingtable_K7629_001v100_tap2_spx1, timingtable_K7629_001v100_tap2_spx2,
		timingtable_K7629_001v100_tap2_spx4, timingtable_K7629_001v100_tap2_spx8, timingtable_K7629_001v100_tap2_subarray1,
		timingtable_K7629_001v100_tap2_subarray2, timingtable_K7629_001v100_tap2_subarray4, timingtable_K7629_001v100_tap2_subarray8};
	return make_2tap(tap1, no_limits, tap2, no_limits);
}

timinginfo *new_timinginfo_K7629_000v101()
{
	static const tap_tables tap1 = {timingtable_K7629_001v101_tap1_spx1, timingtable_K7629_001v101_tap1_spx2,
		timingtable_K7629_001v101_tap1_spx4, timingtable_K7629_001v101_tap1_spx8, timingtable_K7629_001v101_tap1_subarray1,
		timingtable_K7629_001v101_tap1_subarray2, timingtable_K7629_001v101_tap1_subarray4, timingtable_K7629_001v101_tap1_subarray8};
	static const tap_tables tap2 = {timingtable_K7629_001v101_tap2_spx1, timingtable_K7629_001v101_tap2_spx2,
		timingtable_K7629_001v101_tap2_spx4, timingtable_K7629_001v101_tap2_spx8, timingtable_K7629_001v101_tap2_subarray1,
		timingtable_K7629_001v101_tap2_subarray2, timingtable_K7629_001v101_tap2_subarray4, timingtable_K7629_001v101_tap2_subarray8};
	return make_2tap(tap1, no_limits, tap2, no_limits);
}

timinginfo *new_timinginfo_K7629_024v112()
{
	static const tap_tables tap1 = {timingtable_K7629_024v112_tap1_spx1, timingtable_K7629_024v112_tap1_spx2,
		timingtable_K7629_024v112_tap1_spx4, timingtable_K7629_024v112_tap1_spx8, timingtable_K7629_024v112_tap1_subarray1,
		timingtable_K7629_024v112_tap1_subarray2, timingtable_K7629_024v112_tap1_subarray4, timingtable_K7629_024v112_tap1_subarray8};
	static const tap_tables tap2 = {timingtable_K7629_024v112_tap2_spx1, timingtable_K7629_024v112_tap2_spx2,
		timingtable_K7629_024v112_tap2_spx4, timingtable_K7629_024v112_tap2_spx8, timingtable_K7629_024v112_tap2_subarray1,
		timingtable_K7629_024v112_tap2_subarray2, timingtable_K7629_024v112_tap2_subarray4, timingtable_K7629_024v112_tap2_subarray8};
	static const tap_limits l1 = {{13055, 12603, 10460, 0, 8272, 0, 0}, {}};
	static const tap_limits l2 = {{23866, 20704, 16394, 0, 11588, 0, 0}, {}};
	return make_2tap(tap1, l1, tap2, l2);
}

timinginfo *new_timinginfo_K7629_024v120()
{
	static const tap_tables tap1 = {timingtable_K7629_024v120_tap1_spx1, timingtable_K7629_024v120_tap1_spx2,
		timingtable_K7629_024v120_tap1_spx4, timingtable_K7629_024v120_tap1_spx8, timingtable_K7629_024v120_tap1_subarray1,
		timingtable_K7629_024v120_tap1_subarray2, timingtable_K7629_024v120_tap1_subarray4, timingtable_K7629_024v120_tap1_subarray8};
	static const tap_tables tap2 = {timingtable_K7629_024v120_tap2_spx1, timingtable_K7629_024v120_tap2_spx2,
		timingtable_K7629_024v120_tap2_spx4, timingtable_K7629_024v120_tap2_spx8, timingtable_K7629_024v120_tap2_subarray1,
		timingtable_K7629_024v120_tap2_subarray2, timingtable_K7629_024v120_tap2_subarray4, timingtable_K7629_024v120_tap2_subarray8};
	static const tap_limits l1 = {{13055, 12063, 10471, 0, 8299, 0, 0}, {}};
	static const tap_limits l2 = {{23809, 20704, 16420, 0, 11574, 0, 0}, {}};
	return make_2tap(tap1, l1, tap2, l2);
}

timinginfo *new_timinginfo_K7629_510()
{
	static const tap_tables tap1 = {timingtable_K7629_510_tap1_spx1, timingtable_K7629_510_tap1_spx2,
		timingtable_K7629_510_tap1_spx4, timingtable_K7629_510_tap1_spx8, timingtable_K7629_510_tap1_subarray1,
		timingtable_K7629_510_tap1_subarray2, timingtable_K7629_510_tap1_subarray4, timingtable_K7629_510_tap1_subarray8};
	static const tap_tables tap2 = {timingtable_K7629_510_tap2_spx1, timingtable_K7629_510_tap2_spx2,
		timingtable_K7629_510_tap2_spx4, timingtable_K7629_510_tap2_spx8, timingtable_K7629_510_tap2_subarray1,
		timingtable_K7629_510_tap2_subarray2, timingtable_K7629_510_tap2_subarray4, timingtable_K7629_510_tap2_subarray8};
	static const tap_limits l1 = {{34813, 32155, 27933, 0, 22124, 0, 0}, {}};
	static const tap_limits l2 = {{63391, 55172, 43764, 0, 30864, 0, 0}, {}};
	timinginfo_K7629_510 *t = new timinginfo_K7629_510;
	store_tap(t->tap1, tap1, l1);
	store_tap(t->tap2, tap2, l2);
	return t;
}

/* The K7629-200 tables; the 221 replaces the two binning-8 sub-array tables. */
static const tap_tables k7629_201_tap1 = {timingtable_K7629_201_tap1_spx1, timingtable_K7629_201_tap1_spx2,
	timingtable_K7629_201_tap1_spx4, timingtable_K7629_201_tap1_spx8, timingtable_K7629_201_tap1_subarray1,
	timingtable_K7629_201_tap1_subarray2, timingtable_K7629_201_tap1_subarray4, timingtable_K7629_201_tap1_subarray8};
static const tap_tables k7629_201_tap2 = {timingtable_K7629_201_tap2_spx1, timingtable_K7629_201_tap2_spx2,
	timingtable_K7629_201_tap2_spx4, timingtable_K7629_201_tap2_spx8, timingtable_K7629_201_tap2_subarray1,
	timingtable_K7629_201_tap2_subarray2, timingtable_K7629_201_tap2_subarray4, timingtable_K7629_201_tap2_subarray8};

timinginfo *new_timinginfo_K7629_200()
{
	static const tap_limits l1 = {{40432, 38413, 34803, 0, 29297, 0, 0}, {}};
	static const tap_limits l2 = {{74258, 67721, 57252, 0, 43732, 0, 0}, {}};
	return make_2tap(k7629_201_tap1, l1, k7629_201_tap2, l2);
}

timinginfo *new_timinginfo_K7629_221()
{
	tap_tables tap1 = k7629_201_tap1, tap2 = k7629_201_tap2;
	tap1.A8 = timingtable_K7629_221_tap1_subarray8;
	tap2.A8 = timingtable_K7629_221_tap2_subarray8;
	// Ten times the K7629-200's SHT maxima.
	static const tap_limits l1 = {{404320, 384130, 348030, 0, 292970, 0, 0}, {}};
	static const tap_limits l2 = {{742580, 677210, 572520, 0, 437320, 0, 0}, {}};
	timinginfo *t = make_2tap(tap1, l1, tap2, l2);
	t->set_exposuretime_max(10);
	return t;
}

/* Two-tap models with binning 6, 12 and 16: their binning tables by slot 1, 2, 4, 6, 8, 12, 16. */
struct wide_tap
{
	const timingtable *B[7];
	tap_limits limits;
};

void store_wide_tap(timinginfo_aetsht_2tap::tapgroup &g, const wide_tap &w)
{
	g.B1 = w.B[0];
	g.B2 = w.B[1];
	g.B4 = w.B[2];
	g.B6 = w.B[3];
	g.B8 = w.B[4];
	g.B12 = w.B[5];
	g.B16 = w.B[6];
	for (int i = 0; i < 7; ++i) {
		g.sht_max[i] = w.limits.sht_max[i];
		g.mintriggerblanking[i] = w.limits.mintriggerblanking[i];
	}
}

static timinginfo *make_wide_2tap(const wide_tap &tap1, const wide_tap &tap2)
{
	timinginfo_aetsht_2tap *t = new timinginfo_aetsht_2tap;
	store_wide_tap(t->tap1, tap1);
	store_wide_tap(t->tap2, tap2);
	return t;
}

timinginfo *new_timinginfo_K7629_502()
{
	static const wide_tap tap1 = {
		{timingtable_K7629_502_tap1_spx1, timingtable_K7629_502_tap1_spx2, timingtable_K7629_502_tap1_spx4,
			timingtable_K7629_502_tap1_spx6, timingtable_K7629_502_tap1_spx8, timingtable_K7629_502_tap1_spx12,
			timingtable_K7629_502_tap1_spx16},
		{{40323, 38364, 34723, 31646, 29070, 25253, 21930}, {1608, 1684, 1848, 2016, 2184, 2496, 2856}},
	};
	static const wide_tap tap2 = {
		{timingtable_K7629_502_tap2_spx1, timingtable_K7629_502_tap2_spx2, timingtable_K7629_502_tap2_spx4,
			timingtable_K7629_502_tap2_spx6, timingtable_K7629_502_tap2_spx8, timingtable_K7629_502_tap2_spx12,
			timingtable_K7629_502_tap2_spx16},
		{{73892, 67265, 56819, 49020, 43104, 34723, 29070}, {932, 1012, 1176, 1344, 1512, 1848, 2184}},
	};
	return make_wide_2tap(tap1, tap2);
}

timinginfo *new_timinginfo_K7629_511()
{
	static const wide_tap tap1 = {
		{timingtable_K7629_511_tap1_spx1, timingtable_K7629_511_tap1_spx2, timingtable_K7629_511_tap1_spx4,
			timingtable_K7629_511_tap1_spx6, timingtable_K7629_511_tap1_spx8, nullptr, nullptr},
		{{53909, 51283, 46297, 41929, 38760, 0, 0}, {1644, 1720, 1888, 2068, 2224, 0, 0}},
	};
	static const wide_tap tap2 = {
		{timingtable_K7629_511_tap2_spx1, timingtable_K7629_511_tap2_spx2, timingtable_K7629_511_tap2_spx4,
			timingtable_K7629_511_tap2_spx6, timingtable_K7629_511_tap2_spx8, nullptr, nullptr},
		{{99010, 89687, 75758, 64725, 57472, 0, 0}, {968, 1052, 1216, 1396, 1552, 0, 0}},
	};
	return make_wide_2tap(tap1, tap2);
}

/* The v3.14 models: one binning-1 table for one tap, five binnings for two taps. */
static const wide_tap k7629_511v314_tap1 = {
	{timingtable_K7629_511v314_tap1_spx1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
	{{53980, 0, 0, 0, 0, 0, 0}, {1642, 0, 0, 0, 0, 0, 0}},
};
static const wide_tap k7629_511v314_tap2 = {
	{timingtable_K7629_511v314_tap2_spx1, timingtable_K7629_511v314_tap2_spx2, timingtable_K7629_511v314_tap2_spx4,
		nullptr, timingtable_K7629_511v314_tap2_spx8, nullptr, timingtable_K7629_511v314_tap2_spx16},
	{{99254, 91953, 80482, 0, 63999, 0, 57020}, {966, 1030, 1154, 0, 1410, 0, 1563}},
};

timinginfo *new_timinginfo_K7629_511v314()
{
	return make_wide_2tap(k7629_511v314_tap1, k7629_511v314_tap2);
}

timinginfo *new_timinginfo_K7629_512v314()
{
	wide_tap tap2 = k7629_511v314_tap2;
	tap2.B[1] = timingtable_K7629_512v314_tap2_spx2;
	return make_wide_2tap(k7629_511v314_tap1, tap2);
}

timinginfo *new_timinginfo_K7629_100(double max)
{
	static const tap_tables tap1 = {timingtable_K7629_124_tap1_spx1, timingtable_K7629_124_tap1_spx2,
		timingtable_K7629_124_tap1_spx4, timingtable_K7629_124_tap1_spx8, timingtable_K7629_124_tap1_subarray1,
		timingtable_K7629_124_tap1_subarray2, timingtable_K7629_124_tap1_subarray4, timingtable_K7629_124_tap1_subarray8};
	static const tap_tables tap2 = {timingtable_K7629_124_tap2_spx1, timingtable_K7629_124_tap2_spx2,
		timingtable_K7629_124_tap2_spx4, timingtable_K7629_124_tap2_spx8, timingtable_K7629_124_tap2_subarray1,
		timingtable_K7629_124_tap2_subarray2, timingtable_K7629_124_tap2_subarray4, timingtable_K7629_124_tap2_subarray8};
	// Limit sets by binning 1, 2, 4, 8 (slots 0, 1, 2 and 4 of the seven).
	static const tap_limits long30_1 = {{201000, 181200, 151440, 0, 113910, 0, 0}, {}};
	static const tap_limits long30_2 = {{368400, 306960, 230250, 0, 153420, 0, 0}, {}};
	static const tap_limits long10_1 = {{65490, 65490, 65490, 0, 65490, 0, 0}, {}};
	static const tap_limits long10_2 = {{61425, 61425, 61425, 0, 61425, 0, 0}, {}};
	static const tap_limits short_1 = {{6700, 6040, 5048, 0, 3797, 0, 0}, {}};
	static const tap_limits short_2 = {{12280, 10232, 7675, 0, 5114, 0, 0}, {}};
	// Only the two long maxima themselves select the long sets.
	if (max == 30 || max == 10) {
		timinginfo *t = max == 30 ? make_2tap(tap1, long30_1, tap2, long30_2) : make_2tap(tap1, long10_1, tap2, long10_2);
		// No exposure maximum: the SHT maximum bounds every scan mode.
		t->set_exposuretime_max(0);
		return t;
	}
	return make_2tap(tap1, short_1, tap2, short_2);
}

timinginfo *new_timinginfo_K4957_69()
{
	timinginfo_K4957_69 *t = new timinginfo_K4957_69;
	t->table_tns1 = timingtable_K4957_69_tns1;
	t->table_tns4 = timingtable_K4957_69_tns4;
	t->table_tns1_nd = timingtable_K4957_69_tns1_nd;
	t->table_tns4_nd = timingtable_K4957_69_tns4_nd;
	return t;
}

timinginfo *new_timinginfo_K60487_34()
{
	timinginfo_K60487_34 *t = new timinginfo_K60487_34;
	t->table_tns1 = timingtable_K60487_34_tns1;
	t->table_tns4 = timingtable_K60487_34_tns4;
	t->table_ext = timingtable_K60487_34_tns4_amdE;
	return t;
}
