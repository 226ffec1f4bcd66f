/*
 * Factories of the earlier CCD models: frame-blanking/shutter models, the
 * TAVO2 line, full-frame-transfer models, video-rate models, the other
 * table models and the test model. Each model's tables and limits are one
 * setup record; the factory builds the class and stores the record.
 */
#include "timingfactories.h"

#include "timinginfo_FFT.h"
#include "timinginfo_K1946.h"
#include "timinginfo_K1946_80.h"
#include "timinginfo_K5006.h"
#include "timinginfo_K5101_forYQJ.h"
#include "timinginfo_K8125_20_custom.h"
#include "timinginfo_K8750_10.h"
#include "timinginfo_TAVO2BT.h"
#include "timinginfo_TAVO2NR.h"
#include "timinginfo_fake.h"
#include "timinginfo_fblsht.h"
#include "timinginfo_freerun.h"
#include "timinginfo_shtonly.h"
#include "timingtables.h"

namespace {

/* Tables and limits of a frame-blanking/shutter model; limits by binning 1, 2, 4, 8, 816. */
struct fblsht_setup
{
	// The records below fill this struct by position. Swapping two neighbouring fields of one type
	// still compiles and silently exchanges their values, so a new field is best added at the end,
	// where records that omit it get 0.
	double exposuretime_max;
	// A null pointer marks a binning the model has no table for, and the records then hold 0 at
	// the same position of the three limit arrays. The K2827, for example, has only the first two
	// tables, so its limits are 0 from index 2 on.
	const timingtable *N, *B2, *B4, *B8, *B816;
	// There is no slot for binning 816 here. Models without sub-array tables, such as the
	// K4199_95NR, pass four nulls.
	const timingtable *A1, *A2, *A4, *A8;
	// One table may fill several slots: the K4199_95NR repeats its single AMD_E table for binning
	// 1 to 8, while the K2827 has one each for 1x1 and 2x2.
	const timingtable *E1, *E2, *E4, *E8, *E816;
	// Grows with binning in the records, for example 16, 23, 41, 68, except for the K5101_50C,
	// which has 65535 throughout.
	int32_t fbl_max[5];
	// Shrinks to about half with each binning step, for example 1055, 535, 269, 135, 67 for the
	// K5101_50C.
	int32_t sht_max_fbl[5];
	// Each record repeats one value over all the binnings it has tables for.
	int32_t sht_max[5];
};

// Copies the record field by field into a new object, so the record need not outlive the call.
// Only the table pointers are copied, not the tables, so those must stay valid as long as the
// object is used. The caller receives the only pointer to the object.
timinginfo *make_fblsht(const fblsht_setup &s)
{
	timinginfo_fblsht *t = new timinginfo_fblsht;
	// The exposure limit goes through the class's setter; the other fields are written directly.
	t->set_exposuretime_max(s.exposuretime_max);
	t->N = s.N;
	t->B2 = s.B2;
	t->B4 = s.B4;
	t->B8 = s.B8;
	t->B816 = s.B816;
	t->A1 = s.A1;
	t->A2 = s.A2;
	t->A4 = s.A4;
	t->A8 = s.A8;
	t->E1 = s.E1;
	t->E2 = s.E2;
	t->E4 = s.E4;
	t->E8 = s.E8;
	t->E816 = s.E816;
	// The index is the binning position, the same in all three arrays. For the K2827, i = 1 stores
	// 28, 519 and 13755, and i = 2 to 4 store 0.
	for (int i = 0; i < 5; ++i) {
		t->fbl_max[i] = s.fbl_max[i];
		t->sht_max_fbl[i] = s.sht_max_fbl[i];
		t->sht_max[i] = s.sht_max[i];
	}
	return t;
}

/* Tables and AET units of a TAVO2 model. */
struct tavo2_setup
{
	// The first unit belongs to scan 'S', the second to scan 'H'. Models without scan 'H' tables
	// give 0 for the second.
	double aet_unit_s, aet_unit_h;
	// Scan 'S' tables. Where a model has separate vfull tables they go to the B fields and the
	// plain ones to the A fields; the WDS and Pch models put the same tables in both.
	const timingtable *N, *A1, *A2, *A4, *A8, *B1, *B2, *B4, *B8;
	// Scan 'H' tables in the same order as the line above. Every record passed to make_tavo2bt
	// leaves the four HB fields null, even where its scan 'S' tables sit in the B fields.
	const timingtable *HN, *H1, *H2, *H4, *H8, *HB1, *HB2, *HB4, *HB8;
};

// Takes the base class pointer so that make_tavo2 and make_tavo2bt can share it: a
// timinginfo_TAVO2BT converts to it implicitly. A field added to tavo2_setup must also be copied
// here, or both kinds of model miss it.
void store_tavo2(timinginfo_TAVO2 *t, const tavo2_setup &s)
{
	t->aet_unit_s = s.aet_unit_s;
	t->aet_unit_h = s.aet_unit_h;
	t->N = s.N;
	t->A1 = s.A1;
	t->A2 = s.A2;
	t->A4 = s.A4;
	t->A8 = s.A8;
	t->B1 = s.B1;
	t->B2 = s.B2;
	t->B4 = s.B4;
	t->B8 = s.B8;
	t->HN = s.HN;
	t->H1 = s.H1;
	t->H2 = s.H2;
	t->H4 = s.H4;
	t->H8 = s.H8;
	t->HB1 = s.HB1;
	t->HB2 = s.HB2;
	t->HB4 = s.HB4;
	t->HB8 = s.HB8;
}

timinginfo *make_tavo2(const tavo2_setup &s)
{
	timinginfo_TAVO2 *t = new timinginfo_TAVO2;
	store_tavo2(t, s);
	return t;
}

// Keeps minreadout out of the record because it varies per call while the records are static and
// shared. Only new_timinginfo_K4199_98BT forwards a caller's value; the other factories pass 0.
timinginfo *make_tavo2bt(const tavo2_setup &s, int minreadout)
{
	timinginfo_TAVO2BT *t = new timinginfo_TAVO2BT;
	store_tavo2(t, s);
	t->minreadout = minreadout;
	return t;
}

/* The video-rate timing shared by the K8750-20 and the plain K8125. */
timinginfo *make_videorate()
{
	timinginfo_freerun *t = new timinginfo_freerun;
	t->exposure = 0.0321;
	// The division must stay in floating point: 1 / 30 with two integers would give 0. The result,
	// about 0.0333, is slightly longer than the exposure of 0.0321.
	t->blanking = 1.0 / 30;
	t->framereadout = 1.0 / 30;
	t->table = timingtable_dummy_ntsc;
	return t;
}

} // namespace

timinginfo *new_timinginfo_K4199_95NR()
{
	// The record is built once and read by every call; make_fblsht copies from it, so objects of
	// the same model share no changeable state except what the tables themselves hold.
	static const fblsht_setup s = {
		10,
		timingtable_K4199_95NR_spx1, timingtable_K4199_95NR_spx2, timingtable_K4199_95NR_spx4, timingtable_K4199_95NR_spx8, nullptr,
		nullptr, nullptr, nullptr, nullptr,
		timingtable_K4199_95NR_AMD_E, timingtable_K4199_95NR_AMD_E, timingtable_K4199_95NR_AMD_E, timingtable_K4199_95NR_AMD_E, nullptr,
		{90, 180, 325, 534, 0}, {1039, 519, 260, 133, 0}, {93600, 93600, 93600, 93600, 0},
	};
	return make_fblsht(s);
}

// Has the same limits as the K4199_95NR and differs only in its tables, so a correction to the
// limits of one may apply to the other.
timinginfo *new_timinginfo_K4199_95NRK()
{
	static const fblsht_setup s = {
		10,
		timingtable_K4199_95NRK_spx1, timingtable_K4199_95NRK_spx2, timingtable_K4199_95NRK_spx4, timingtable_K4199_95NRK_spx8, nullptr,
		nullptr, nullptr, nullptr, nullptr,
		timingtable_K4199_95NRK_AMD_E, timingtable_K4199_95NRK_AMD_E, timingtable_K4199_95NRK_AMD_E, timingtable_K4199_95NRK_AMD_E, nullptr,
		{90, 180, 325, 534, 0}, {1039, 519, 260, 133, 0}, {93600, 93600, 93600, 93600, 0},
	};
	return make_fblsht(s);
}

// Unlike the two models above it has sub-array tables, and its shutter limits are slightly larger:
// 1055 instead of 1039 at binning 1, and 95040 instead of 93600.
timinginfo *new_timinginfo_K4199_95ER()
{
	static const fblsht_setup s = {
		10,
		timingtable_K4199_95ER_spx1, timingtable_K4199_95ER_spx2, timingtable_K4199_95ER_spx4, timingtable_K4199_95ER_spx8, nullptr,
		timingtable_K4199_95ER_subarray1, timingtable_K4199_95ER_subarray2, timingtable_K4199_95ER_subarray4, timingtable_K4199_95ER_subarray8,
		timingtable_K4199_95ER_AMD_E, timingtable_K4199_95ER_AMD_E, timingtable_K4199_95ER_AMD_E, timingtable_K4199_95ER_AMD_E, nullptr,
		{90, 180, 325, 534, 0}, {1055, 535, 265, 137, 0}, {95040, 95040, 95040, 95040, 0},
	};
	return make_fblsht(s);
}

// Binning 1 and 2 only. The sub-array slot for binning 2 reuses the full-frame spx2 table, since
// only binning 1 has a sub-array table of its own here.
timinginfo *new_timinginfo_K2827()
{
	static const fblsht_setup s = {
		1,
		timingtable_K2827_spx1, timingtable_K2827_spx2, nullptr, nullptr, nullptr,
		timingtable_K2827_subarray1, timingtable_K2827_spx2, nullptr, nullptr,
		timingtable_K2827_AMD_E_1x1, timingtable_K2827_AMD_E_2x2, nullptr, nullptr, nullptr,
		{14, 28, 0, 0, 0}, {1039, 519, 0, 0, 0}, {13755, 13755, 0, 0, 0},
	};
	return make_fblsht(s);
}

// Any nonzero c selects the AMD_E tables with C in their name. The two records are otherwise
// identical, limits included, so a change to a shared value has to be made in both.
timinginfo *new_timinginfo_K5101v12(int c)
{
	static const fblsht_setup with_c = {
		1,
		timingtable_K5101_C_V12_spx1, timingtable_K5101_C_V12_spx2, timingtable_K5101_C_V12_spx4, timingtable_K5101_C_V12_spx8, nullptr,
		timingtable_K5101_C_V12_SUBARRAY_1, timingtable_K5101_C_V12_SUBARRAY_2, timingtable_K5101_C_V12_SUBARRAY_4, timingtable_K5101_C_V12_SUBARRAY_8,
		timingtable_K5101_C_AMD_E_spx1, timingtable_K5101_C_AMD_E_spx2, timingtable_K5101_C_AMD_E_spx4, timingtable_K5101_C_AMD_E_spx8, nullptr,
		{16, 23, 41, 68, 0}, {1055, 535, 269, 135, 0}, {9504, 9504, 9504, 9504, 0},
	};
	// The plain external tables have no binning-2 table: binning 2 uses binning 1's.
	static const fblsht_setup plain = {
		1,
		timingtable_K5101_C_V12_spx1, timingtable_K5101_C_V12_spx2, timingtable_K5101_C_V12_spx4, timingtable_K5101_C_V12_spx8, nullptr,
		timingtable_K5101_C_V12_SUBARRAY_1, timingtable_K5101_C_V12_SUBARRAY_2, timingtable_K5101_C_V12_SUBARRAY_4, timingtable_K5101_C_V12_SUBARRAY_8,
		timingtable_K5101_AMD_E_spx1, timingtable_K5101_AMD_E_spx1, timingtable_K5101_AMD_E_spx4, timingtable_K5101_AMD_E_spx8, nullptr,
		{16, 23, 41, 68, 0}, {1055, 535, 269, 135, 0}, {9504, 9504, 9504, 9504, 0},
	};
	return make_fblsht(c ? with_c : plain);
}

// Keeps the V12 binning tables and replaces only the sub-array tables by the V13 ones. Two limits
// also differ from V12: the first blanking limit is 13 instead of 16, and the shutter limit is
// 12930 instead of 9504.
timinginfo *new_timinginfo_K5101v13()
{
	static const fblsht_setup s = {
		1,
		timingtable_K5101_C_V12_spx1, timingtable_K5101_C_V12_spx2, timingtable_K5101_C_V12_spx4, timingtable_K5101_C_V12_spx8, nullptr,
		timingtable_K5101_C_V13_SUBARRAY_1, timingtable_K5101_C_V13_SUBARRAY_2, timingtable_K5101_C_V13_SUBARRAY_4, timingtable_K5101_C_V13_SUBARRAY_8,
		timingtable_K5101_C_AMD_E_spx1, timingtable_K5101_C_AMD_E_spx2, timingtable_K5101_C_AMD_E_spx4, timingtable_K5101_C_AMD_E_spx8, nullptr,
		{13, 23, 41, 68, 0}, {1055, 535, 269, 135, 0}, {12930, 12930, 12930, 12930, 0},
	};
	return make_fblsht(s);
}

// Stops at binning 4, so the slots for 8 and 816 are null and their limits 0. The external tables
// are those of the K5101_C models, and the shutter limit is the 12930 of version 13.
timinginfo *new_timinginfo_K5101_16C()
{
	static const fblsht_setup s = {
		1,
		timingtable_K5101_16C_spx1, timingtable_K5101_16C_spx2, timingtable_K5101_16C_spx4, nullptr, nullptr,
		timingtable_K5101_16C_SUBARRAY_1, timingtable_K5101_16C_SUBARRAY_2, timingtable_K5101_16C_SUBARRAY_4, nullptr,
		timingtable_K5101_C_AMD_E_spx1, timingtable_K5101_C_AMD_E_spx2, timingtable_K5101_C_AMD_E_spx4, nullptr, nullptr,
		{12, 22, 36, 0, 0}, {1055, 535, 269, 0, 0}, {12930, 12930, 12930, 0, 0},
	};
	return make_fblsht(s);
}

// The one record here that fills the 816 slots, so its limit arrays use all five entries; at index
// 4 they are 65535, 67 and 95040. One external table serves every binning, and there are no
// sub-array tables.
timinginfo *new_timinginfo_K5101_50C()
{
	static const fblsht_setup s = {
		1,
		timingtable_K5101_50C_spx1, timingtable_K5101_50C_spx2, timingtable_K5101_50C_spx4, timingtable_K5101_50C_spx8, timingtable_K5101_50C_spx816,
		nullptr, nullptr, nullptr, nullptr,
		timingtable_K5101_50C_AMD_E, timingtable_K5101_50C_AMD_E, timingtable_K5101_50C_AMD_E, timingtable_K5101_50C_AMD_E, timingtable_K5101_50C_AMD_E,
		{65535, 65535, 65535, 65535, 65535}, {1055, 535, 269, 135, 67}, {95040, 95040, 95040, 95040, 95040},
	};
	return make_fblsht(s);
}

// Has a class of its own and stores nothing on top of what the constructor sets, so no setup
// record applies to it.
timinginfo *new_timinginfo_K5101_forYQJ()
{
	return new timinginfo_K5101_forYQJ;
}

// The one TAVO2 record whose two units are both nonzero and different: 1e-6 for scan 'S' and
// 1.66e-5 for scan 'H'. The vfull tables exist for scan 'S' only, which leaves the HB fields null.
timinginfo *new_timinginfo_K4199_98ER()
{
	static const tavo2_setup s = {
		1e-6, 1.66e-5,
		timingtable_K4199_98ER_sspS_smdN,
		timingtable_K4199_98ER_sspS_subarray1, timingtable_K4199_98ER_sspS_subarray2, timingtable_K4199_98ER_sspS_subarray4, timingtable_K4199_98ER_sspS_subarray8,
		timingtable_K4199_98ER_sspS_subarray1_vfull, timingtable_K4199_98ER_sspS_subarray2_vfull, timingtable_K4199_98ER_sspS_subarray4_vfull, timingtable_K4199_98ER_sspS_subarray8_vfull,
		timingtable_K4199_98ER_sspH_smdN,
		timingtable_K4199_98ER_sspH_subarray1, timingtable_K4199_98ER_sspH_subarray2, timingtable_K4199_98ER_sspH_subarray4, timingtable_K4199_98ER_sspH_subarray8,
		nullptr, nullptr, nullptr, nullptr,
	};
	return make_tavo2(s);
}

// Any nonzero v10b selects the v10b tables and a unit of 1e-5; zero selects the v10 tables and
// 2e-5. In both records the interlace tables take the normal slots, and the slots for binning 1
// and 8 are null.
timinginfo *new_timinginfo_K4199_98HR(int v10b)
{
	static const tavo2_setup v10b_set = {
		1e-5, 1e-5,
		timingtable_K4199_98HR_v10b_sspS_interlace,
		nullptr, timingtable_K4199_98HR_v10b_sspS_spx2, timingtable_K4199_98HR_v10b_sspS_spx4, nullptr,
		nullptr, timingtable_K4199_98HR_v10b_sspS_spx2_vfull, timingtable_K4199_98HR_v10b_sspS_spx4_vfull, nullptr,
		timingtable_K4199_98HR_v10b_sspH_interlace,
		nullptr, timingtable_K4199_98HR_v10b_sspH_spx2, timingtable_K4199_98HR_v10b_sspH_spx4, nullptr,
		nullptr, timingtable_K4199_98HR_v10b_sspH_spx2_vfull, timingtable_K4199_98HR_v10b_sspH_spx4_vfull, nullptr,
	};
	static const tavo2_setup v10_set = {
		2e-5, 2e-5,
		timingtable_K4199_98HR_v10_sspS_interlace,
		nullptr, timingtable_K4199_98HR_v10_sspS_spx2, timingtable_K4199_98HR_v10_sspS_spx4, nullptr,
		nullptr, timingtable_K4199_98HR_v10_sspS_spx2_vfull, timingtable_K4199_98HR_v10_sspS_spx4_vfull, nullptr,
		timingtable_K4199_98HR_v10_sspH_interlace,
		nullptr, timingtable_K4199_98HR_v10_sspH_spx2, timingtable_K4199_98HR_v10_sspH_spx4, nullptr,
		nullptr, timingtable_K4199_98HR_v10_sspH_spx2_vfull, timingtable_K4199_98HR_v10_sspH_spx4_vfull, nullptr,
	};
	return make_tavo2(v10b ? v10b_set : v10_set);
}

// Laid out like the v10 record of the K4199_98HR, with the same 2e-5 units: interlace tables in
// the normal slots, and sub-array slots for binning 2 and 4 only.
timinginfo *new_timinginfo_K1946_41SF_08Z050()
{
	static const tavo2_setup s = {
		2e-5, 2e-5,
		timingtable_K1946_41SF_08Z050_sspS_interlace,
		nullptr, timingtable_K1946_41SF_08Z050_sspS_spx2, timingtable_K1946_41SF_08Z050_sspS_spx4, nullptr,
		nullptr, timingtable_K1946_41SF_08Z050_sspS_spx2_vfull, timingtable_K1946_41SF_08Z050_sspS_spx4_vfull, nullptr,
		timingtable_K1946_41SF_08Z050_sspH_interlace,
		nullptr, timingtable_K1946_41SF_08Z050_sspH_spx2, timingtable_K1946_41SF_08Z050_sspH_spx4, nullptr,
		nullptr, timingtable_K1946_41SF_08Z050_sspH_spx2_vfull, timingtable_K1946_41SF_08Z050_sspH_spx4_vfull, nullptr,
	};
	return make_tavo2(s);
}

// Nonzero k selects the BTK tables, zero the BTL tables; units and layout are the same. Scan 'S'
// tables go to the B fields with the A fields null, but scan 'H' tables go to H1 to H8, so the two
// speeds are not stored symmetrically.
timinginfo *new_timinginfo_K4199_98BT(int k, int minreadout)
{
	static const tavo2_setup btk = {
		0.001, 0.001,
		timingtable_K4199_98BTK_sspS_smdN,
		nullptr, nullptr, nullptr, nullptr,
		timingtable_K4199_98BTK_sspS_subarray1, timingtable_K4199_98BTK_sspS_subarray2, timingtable_K4199_98BTK_sspS_subarray4, timingtable_K4199_98BTK_sspS_subarray8,
		timingtable_K4199_98BTK_sspH_smdN,
		timingtable_K4199_98BTK_sspH_subarray1, timingtable_K4199_98BTK_sspH_subarray2, timingtable_K4199_98BTK_sspH_subarray4, timingtable_K4199_98BTK_sspH_subarray8,
		nullptr, nullptr, nullptr, nullptr,
	};
	static const tavo2_setup btl = {
		0.001, 0.001,
		timingtable_K4199_98BTL_sspS_smdN,
		nullptr, nullptr, nullptr, nullptr,
		timingtable_K4199_98BTL_sspS_subarray1, timingtable_K4199_98BTL_sspS_subarray2, timingtable_K4199_98BTL_sspS_subarray4, timingtable_K4199_98BTL_sspS_subarray8,
		timingtable_K4199_98BTL_sspH_smdN,
		timingtable_K4199_98BTL_sspH_subarray1, timingtable_K4199_98BTL_sspH_subarray2, timingtable_K4199_98BTL_sspH_subarray4, timingtable_K4199_98BTL_sspH_subarray8,
		nullptr, nullptr, nullptr, nullptr,
	};
	return make_tavo2bt(k ? btk : btl, minreadout);
}

// Laid out like the K4199_98BT records except for the missing normal tables, so code reading
// either normal slot meets a null pointer for this model.
timinginfo *new_timinginfo_K4199_98KW2_07U796()
{
	// No normal table at either speed.
	static const tavo2_setup s = {
		0.001, 0.001,
		nullptr,
		nullptr, nullptr, nullptr, nullptr,
		timingtable_K4199_98KW2_07U796_sspS_subarray1, timingtable_K4199_98KW2_07U796_sspS_subarray2, timingtable_K4199_98KW2_07U796_sspS_subarray4, timingtable_K4199_98KW2_07U796_sspS_subarray8,
		nullptr,
		timingtable_K4199_98KW2_07U796_sspH_subarray1, timingtable_K4199_98KW2_07U796_sspH_subarray2, timingtable_K4199_98KW2_07U796_sspH_subarray4, timingtable_K4199_98KW2_07U796_sspH_subarray8,
		nullptr, nullptr, nullptr, nullptr,
	};
	return make_tavo2bt(s, 0);
}

// The smdN table also serves as the binning 1 table at both speeds, so N, A1 and B1 are one
// pointer, as are HN and H1.
timinginfo *new_timinginfo_K1946_20WDS()
{
	static const tavo2_setup s = {
		0.001, 0.001,
		timingtable_K1946_20_26WDS_sspS_smdN,
		timingtable_K1946_20_26WDS_sspS_smdN, timingtable_K1946_20_26WDS_sspS_spx2, timingtable_K1946_20_26WDS_sspS_spx4, timingtable_K1946_20_26WDS_sspS_spx8,
		timingtable_K1946_20_26WDS_sspS_smdN, timingtable_K1946_20_26WDS_sspS_spx2, timingtable_K1946_20_26WDS_sspS_spx4, timingtable_K1946_20_26WDS_sspS_spx8,
		timingtable_K1946_20_26WDS_sspH_smdN,
		timingtable_K1946_20_26WDS_sspH_smdN, timingtable_K1946_20_26WDS_sspH_spx2, timingtable_K1946_20_26WDS_sspH_spx4, timingtable_K1946_20_26WDS_sspH_spx8,
		nullptr, nullptr, nullptr, nullptr,
	};
	return make_tavo2bt(s, 0);
}

// Unlike the K1946_20WDS it has separate spx1 tables, so binning 1 and the normal slot read
// different tables.
timinginfo *new_timinginfo_K1946_22_26WDS()
{
	static const tavo2_setup s = {
		0.001, 0.001,
		timingtable_K1946_22_26WDS_sspS_smdN,
		timingtable_K1946_22_26WDS_sspS_spx1, timingtable_K1946_22_26WDS_sspS_spx2, timingtable_K1946_22_26WDS_sspS_spx4, timingtable_K1946_22_26WDS_sspS_spx8,
		timingtable_K1946_22_26WDS_sspS_spx1, timingtable_K1946_22_26WDS_sspS_spx2, timingtable_K1946_22_26WDS_sspS_spx4, timingtable_K1946_22_26WDS_sspS_spx8,
		timingtable_K1946_22_26WDS_sspH_smdN,
		timingtable_K1946_22_26WDS_sspH_spx1, timingtable_K1946_22_26WDS_sspH_spx2, timingtable_K1946_22_26WDS_sspH_spx4, timingtable_K1946_22_26WDS_sspH_spx8,
		nullptr, nullptr, nullptr, nullptr,
	};
	return make_tavo2bt(s, 0);
}

// Same arrangement as the K1946_20WDS: the smdN tables stand in for binning 1.
timinginfo *new_timinginfo_K1946_51_24WDS_08Z058()
{
	static const tavo2_setup s = {
		0.001, 0.001,
		timingtable_K1946_51_24WDS_sspS_smdN,
		timingtable_K1946_51_24WDS_sspS_smdN, timingtable_K1946_51_24WDS_sspS_spx2, timingtable_K1946_51_24WDS_sspS_spx4, timingtable_K1946_51_24WDS_sspS_spx8,
		timingtable_K1946_51_24WDS_sspS_smdN, timingtable_K1946_51_24WDS_sspS_spx2, timingtable_K1946_51_24WDS_sspS_spx4, timingtable_K1946_51_24WDS_sspS_spx8,
		timingtable_K1946_51_24WDS_sspH_smdN,
		timingtable_K1946_51_24WDS_sspH_smdN, timingtable_K1946_51_24WDS_sspH_spx2, timingtable_K1946_51_24WDS_sspH_spx4, timingtable_K1946_51_24WDS_sspH_spx8,
		nullptr, nullptr, nullptr, nullptr,
	};
	return make_tavo2bt(s, 0);
}

timinginfo *new_timinginfo_TAVO2_PchMini()
{
	// Scan 'S' only: no scan 'H' tables, no binning-1 table, no scan 'H' unit.
	static const tavo2_setup s = {
		0.001, 0,
		timingtable_TAVO2_PchMini_sspS_smdN,
		nullptr, timingtable_TAVO2_PchMini_sspS_spx2, timingtable_TAVO2_PchMini_sspS_spx4, nullptr,
		nullptr, timingtable_TAVO2_PchMini_sspS_spx2, timingtable_TAVO2_PchMini_sspS_spx4, nullptr,
		nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
	};
	return make_tavo2bt(s, 0);
}

// Laid out like the TAVO2_PchMini. The last nine nulls are the scan 'H' slots, HN through HB8, and
// the 0 after 0.001 is the scan 'H' unit.
timinginfo *new_timinginfo_TAVO2_PchHR()
{
	static const tavo2_setup s = {
		0.001, 0,
		timingtable_TAVO2_PchHR_sspS_smdN,
		nullptr, timingtable_TAVO2_PchHR_sspS_spx2, timingtable_TAVO2_PchHR_sspS_spx4, nullptr,
		nullptr, timingtable_TAVO2_PchHR_sspS_spx2, timingtable_TAVO2_PchHR_sspS_spx4, nullptr,
		nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
	};
	return make_tavo2bt(s, 0);
}

// Same layout as the two Pch models above: scan 'S' only, binning 2 and 4 only.
timinginfo *new_timinginfo_TAVO2_PchHS()
{
	static const tavo2_setup s = {
		0.001, 0,
		timingtable_TAVO2_PchHS_sspS_smdN,
		nullptr, timingtable_TAVO2_PchHS_sspS_spx2, timingtable_TAVO2_PchHS_sspS_spx4, nullptr,
		nullptr, timingtable_TAVO2_PchHS_sspS_spx2, timingtable_TAVO2_PchHS_sspS_spx4, nullptr,
		nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
	};
	return make_tavo2bt(s, 0);
}

timinginfo *new_timinginfo_K1946_80()
{
	// Its times come from the readout-sequence model, not from constants.
	return new timinginfo_K1946_80;
}

// Fills three 3 by 4 matrices: the first index picks one of three constant sets, the second the
// binning 1, 2, 4, 8.
timinginfo *new_timinginfo_K1946_DS()
{
	timinginfo_FFT *t = new timinginfo_FFT(1);
	static const double pixel[3] = {1.24e-5, 2.8e-6, 1.2e-6};
	static const double line[3] = {1.5668e-3, 1.106e-3, 1.0292e-3};
	static const double frame[3] = {0.342644, 0.2822792, 0.2722184};
	static const int binning[4] = {1, 2, 4, 8};
	for (int c = 0; c < 3; ++c) {
		for (int r = 0; r < 4; ++r) {
			// Only the pixel time scales with binning: for c = 0 and r = 3 it is 1.24e-5 * 8 =
			// 9.92e-5. The line and frame overheads below are the same for all four binnings.
			t->pixeltime[c][r] = pixel[c] * binning[r];
			t->lineoverhead[c][r] = line[c];
			t->frameoverhead[c][r] = frame[c];
		}
	}
	return t;
}

// Like the K1946_DS, but with two constant sets and a line overhead that depends on binning.
timinginfo *new_timinginfo_K4199_98NR()
{
	timinginfo_TAVO2NR *t = new timinginfo_TAVO2NR;
	static const double pixel[2] = {8e-7, 1e-7};
	// Listed value by value because one formula would not reproduce it. The first row is exactly
	// 1.104e-4 plus 1.68e-5 times the binning; the second is not linear, rising by 1.18e-5 from
	// binning 1 to 2 but by 2.34e-5, not 2.36e-5, from 2 to 4.
	static const double line[2][4] = {{1.272e-4, 1.44e-4, 1.776e-4, 2.448e-4}, {5.06e-5, 6.24e-5, 8.58e-5, 1.326e-4}};
	static const int binning[4] = {1, 2, 4, 8};
	for (int c = 0; c < 2; ++c) {
		for (int r = 0; r < 4; ++r) {
			t->pixeltime[c][r] = pixel[c] * binning[r];
			t->lineoverhead[c][r] = line[c][r];
			// Written out so that the zero does not depend on what the class's constructor leaves
			// in the matrix.
			t->frameoverhead[c][r] = 0;
		}
	}
	return t;
}

// The position in the list is the lookup key, so pairs must not be reordered. The first 16 are
// found at 4 * binning index + SHA index: vertical binning 4 with 'Q' is 4 * 2 + 2 = 10, the pair
// 2.59e-4 and 0.1245. Scan 'H' starts at 16, so its binning 8 is entry 19.
timinginfo *new_timinginfo_K1946()
{
	// Vertical binning 1, 2, 4, 8, each with SHA other, 'H', 'Q', 'E'; then scan 'H' by binning.
	static const timinginfo_K1946::coeff pairs[20] = {
		{3.453e-3, 1.203}, {1.8e-3, 0.1251}, {1.032e-3, 0.1243}, {6.48e-4, 0.124},
		{1.7375e-3, 1.2031}, {9e-4, 0.1255}, {5.16e-4, 0.1247}, {3.25e-4, 0.1239},
		{8.8e-4, 1.2032}, {4.5e-4, 0.1257}, {2.59e-4, 0.1245}, {1.63e-4, 0.1241},
		{4.514e-4, 1.2031}, {2.25e-4, 0.1258}, {1.3e-4, 0.1245}, {8.25e-5, 0.1239},
		{1.976e-4, 0.1568}, {1.072e-4, 0.15225}, {5.352e-5, 0.15228}, {2.669e-5, 0.1523},
	};
	timinginfo_K1946 *t = new timinginfo_K1946;
	for (int i = 0; i < 20; ++i)
		t->coeffs[i] = pairs[i];
	return t;
}

timinginfo *new_timinginfo_K8750_20()
{
	return make_videorate();
}

// With custom 0 the model runs at the fixed video rate; otherwise it gets one timing per
// combination of binning and sub-array code.
timinginfo *new_timinginfo_K8125_2x(int custom)
{
	if (!custom)
		return make_videorate();
	// Rows binning 1, 2, 4, 8; columns sub-array code 0 to 3. The readout equals the frame period.
	static const double exposure[16] = {
		0.0321, 0.018, 0.0102, 0.00636,
		0.0176, 0.0106, 0.00648, 0.00475,
		0.0109, 0.00693, 0.00483, 0.00371,
		0.00743, 0.0049, 0.00366, 0.00293,
	};
	// Rates rather than periods; the loop below inverts them. Entry 0, rate 30 with exposure
	// 0.0321, matches the video-rate timing, and each exposure stays below its frame period.
	static const double rate[16] = {
		30, 52, 87, 131,
		53, 84, 129, 166,
		82, 122, 164, 201,
		115, 162, 203, 238,
	};
	timinginfo_K8125_20_custom *t = new timinginfo_K8125_20_custom;
	// The index is 4 * row + column. Binning 2 with sub-array code 2 is entry 6: exposure 0.00648
	// and a period of 1 / 129, about 0.00775.
	for (int i = 0; i < 16; ++i) {
		t->mode_exposure[i] = exposure[i];
		t->mode_frame_period[i] = 1 / rate[i];
		t->mode_readout[i] = 1 / rate[i];
	}
	return t;
}

// Besides returning the object, it overwrites the caller's clock, so the caller must use the value
// found there after the call.
timinginfo *new_timinginfo_K5006v12(double &clock)
{
	timinginfo_K5006 *t = new timinginfo_K5006;
	static const timingtable *const sequence[4] = {timingtable_K5006v12_sequence1, timingtable_K5006v12_sequence2,
		timingtable_K5006v12_sequence4, timingtable_K5006v12_sequence8};
	static const timingtable *const subarray[4] = {timingtable_K5006v12_subarray1, timingtable_K5006v12_subarray2,
		timingtable_K5006v12_subarray4, timingtable_K5006v12_subarray8};
	static const timingtable *const binning[4] = {timingtable_K5006v12_spx1, timingtable_K5006v12_spx2,
		timingtable_K5006v12_spx4, timingtable_K5006v12_spx8};
	// Index 0 to 3 stands for binning 1, 2, 4, 8 in all three arrays, so binning 4 uses the
	// entries at 2.
	for (int i = 0; i < 4; ++i) {
		t->sequence[i] = sequence[i];
		t->subarray[i] = subarray[i];
		t->binning[i] = binning[i];
	}
	// The tables of this model count nanoseconds.
	clock = 1e9;
	return t;
}

timinginfo *new_timinginfo_K8750_10()
{
	// [binning 1, 2, 4, 8][speed 'S', 'M', 'H'].
	static const timingtable *const binning[4][3] = {
		{timingtable_K8750_10_spx1_sspS, timingtable_K8750_10_spx1_sspM, timingtable_K8750_10_spx1_sspH},
		{timingtable_K8750_10_spx2_sspS, timingtable_K8750_10_spx2_sspM, timingtable_K8750_10_spx2_sspH},
		{timingtable_K8750_10_spx4_sspS, timingtable_K8750_10_spx4_sspM, timingtable_K8750_10_spx4_sspH},
		{timingtable_K8750_10_spx8_sspS, timingtable_K8750_10_spx8_sspM, timingtable_K8750_10_spx8_sspH},
	};
	static const timingtable *const subarray[4][3] = {
		{timingtable_K8750_10_subarray1_sspS, timingtable_K8750_10_subarray1_sspM, timingtable_K8750_10_subarray1_sspH},
		{timingtable_K8750_10_subarray2_sspS, timingtable_K8750_10_subarray2_sspM, timingtable_K8750_10_subarray2_sspH},
		{timingtable_K8750_10_subarray4_sspS, timingtable_K8750_10_subarray4_sspM, timingtable_K8750_10_subarray4_sspH},
		{timingtable_K8750_10_subarray8_sspS, timingtable_K8750_10_subarray8_sspM, timingtable_K8750_10_subarray8_sspH},
	};
	timinginfo_K8750_10 *t = new timinginfo_K8750_10;
	// Both matrices share the same two indices: binning 4 at speed 'H' is [2][2], the spx4_sspH
	// and subarray4_sspH tables.
	for (int b = 0; b < 4; ++b) {
		for (int s = 0; s < 3; ++s) {
			t->binning[b][s] = binning[b][s];
			t->subarray[b][s] = subarray[b][s];
		}
	}
	return t;
}

// Covers binning 1, 2 and 4 only; the loop fills three entries per array, so index 3 is never set
// here.
timinginfo *new_timinginfo_K8750_30()
{
	timinginfo_shtonly *t = new timinginfo_shtonly;
	t->set_exposuretime_max(1);
	static const timingtable *const internal[3] = {timimgtable_K8750_30_amdN_spx1, timimgtable_K8750_30_amdN_spx2,
		timimgtable_K8750_30_amdN_spx4};
	static const timingtable *const external[3] = {timimgtable_K8750_30_amdE_spx1, timimgtable_K8750_30_amdE_spx2,
		timimgtable_K8750_30_amdE_spx4};
	// One limit per binning, falling from 16695 at binning 1 to 14273 at binning 4.
	static const int32_t sht_max[3] = {16695, 15726, 14273};
	for (int i = 0; i < 3; ++i) {
		t->internal[i] = internal[i];
		t->external[i] = external[i];
		// Synchronous external triggering reads like internal triggering.
		t->external_sync[i] = internal[i];
		t->sht_max[i] = sht_max[i];
	}
	return t;
}

// Passes the three values on as given; no check of their order or sign takes place here.
timinginfo *new_timinginfo_fake(double min, double max, double step)
{
	return new timinginfo_fake(min, max, step);
}
