/*
 * Factories of the CMOS, line-scan, TDI and formula models: most only
 * construct (the class holds its constants); the split-readout cameras get
 * their line clocks, minimum exposures, tables and line counts from one
 * setup record per model, with the exposure clip as argument.
 */
#include "timingfactories.h"

#include "timinginfo_16VODUDUD.h"
#include "timinginfo_K17021_PROTO.h"
#include "timinginfo_K17816.h"
#include "timinginfo_K22075_01.h"
#include "timinginfo_K24085_50E_50.h"
#include "timinginfo_K24085_51E_51.h"
#include "timinginfo_K30910QX1.h"
#include "timinginfo_K30910_10.h"
#include "timinginfo_K30910_22.h"
#include "timinginfo_K30910_34C_01.h"
#include "timinginfo_K41876_01.h"
#include "timinginfo_K43896_11.h"
#include "timinginfo_K43896_11v021.h"
#include "timinginfo_K43896_51.h"
#include "timinginfo_K45272_01.h"
#include "timinginfo_K50289JIG.h"
#include "timinginfo_K50289_201.h"
#include "timinginfo_K50289_401.h"
#include "timinginfo_K50289_401v090.h"
#include "timinginfo_K50289_504.h"
#include "timinginfo_K50289_506.h"
#include "timinginfo_K50289_528.h"
#include "timinginfo_K50289_C01.h"
#include "timinginfo_K53110_10.h"
#include "timinginfo_K78561_01.h"
#include "timinginfo_V91611demo.h"
#include "timinginfo_standardtdi.h"
#include "timingtables.h"

timinginfo *new_timinginfo_K43896_11v021()
{
	return new timinginfo_K43896_11v021;
}

// Uses a different class from version 021, so a change to one of the two does not reach the other.
timinginfo *new_timinginfo_K43896_11()
{
	return new timinginfo_K43896_11;
}

timinginfo *new_timinginfo_K43896_51()
{
	return new timinginfo_K43896_51;
}

timinginfo *new_timinginfo_K24085_51E_51()
{
	return new timinginfo_K24085_51E_51;
}

// Leaves area_extra_lines as the class sets it; new_timinginfo_K78561_01v102 builds the same class
// and changes just that field.
timinginfo *new_timinginfo_K78561_01()
{
	return new timinginfo_K78561_01;
}

timinginfo *new_timinginfo_K45272_01()
{
	return new timinginfo_K45272_01;
}

timinginfo *new_timinginfo_K41876_01()
{
	return new timinginfo_K41876_01;
}

// Keeps the class's own minimum exposure counts; the v111 factory overrides both.
timinginfo *new_timinginfo_K30910_34C_01()
{
	return new timinginfo_K30910_34C_01;
}

timinginfo *new_timinginfo_K30910QX1()
{
	return new timinginfo_K30910QX1;
}

timinginfo *new_timinginfo_V91611demo()
{
	return new timinginfo_V91611demo;
}

timinginfo *new_timinginfo_K50289_504()
{
	return new timinginfo_K50289_504;
}

timinginfo *new_timinginfo_K50289_528()
{
	return new timinginfo_K50289_528;
}

timinginfo *new_timinginfo_K50289_C01()
{
	return new timinginfo_K50289_C01;
}

timinginfo *new_timinginfo_K50289JIG()
{
	return new timinginfo_K50289JIG;
}

timinginfo *new_timinginfo_K17021_PROTO()
{
	return new timinginfo_K17021_PROTO;
}

/* Three models of one standard TDI timing. */
timinginfo *new_timinginfo_K50289_520()
{
	return new timinginfo_standardtdi;
}

// Returns a separate object on each call, but the class is shared with the K50289_520 and
// K92531_JIG01, so editing its constants changes all three models.
timinginfo *new_timinginfo_K50289_A01()
{
	return new timinginfo_standardtdi;
}

timinginfo *new_timinginfo_K92531_JIG01()
{
	return new timinginfo_standardtdi;
}

timinginfo *new_timinginfo_K50289_401()
{
	return new timinginfo_K50289_401;
}

// Version 090 has its own class instead of an adjusted field, so changes to the K50289_401 class
// must be carried over by hand where they apply to both.
timinginfo *new_timinginfo_K50289_401v090()
{
	return new timinginfo_K50289_401v090;
}

timinginfo *new_timinginfo_K50289_506()
{
	return new timinginfo_K50289_506;
}

timinginfo *new_timinginfo_K30910_10()
{
	return new timinginfo_K30910_10;
}

// Differs from new_timinginfo_K78561_01 only by this extra line, set after construction so that it
// replaces the class's value.
timinginfo *new_timinginfo_K78561_01v102()
{
	timinginfo_K78561_01 *t = new timinginfo_K78561_01;
	t->area_extra_lines = 1;
	return t;
}

timinginfo *new_timinginfo_K30910_34C_01v111()
{
	// Version 1.11 reaches much shorter exposures.
	timinginfo_K30910_34C_01 *t = new timinginfo_K30910_34C_01;
	// The minimum is kept as a count, separately for each of the two fields: 3 here and 13 in the
	// next line.
	t->exposure_count_min_h = 3;
	t->exposure_count_min_s = 13;
	return t;
}

timinginfo *new_timinginfo_K53110_10()
{
	timinginfo_K53110_10 *t = new timinginfo_K53110_10;
	t->exposuretime_max = 0;
	t->exposuretime_roundupstep = 0;
	t->line_extra_clocks = 4;
	// The field names give these two in microseconds; together they come to 21.
	t->edge_line_overhead1_us = 20.4667;
	t->edge_line_overhead2_us = 0.5333;
	return t;
}

timinginfo *new_timinginfo_K24085_50E_50()
{
	timinginfo_K24085_50E_50 *t = new timinginfo_K24085_50E_50;
	t->exposuretime_max = 0;
	t->exposuretime_roundupstep = 0;
	t->table_internal = timingtable_K24085_50E_50_amdN;
	t->table_external = timingtable_K24085_50E_50_amdE;
	// The limit is stored as a rate, not a period: 35 corresponds to a period of about 0.0286.
	t->max_frame_rate = 35.0;
	return t;
}

// Unlike the two factories above, it sets a nonzero exposure limit, 10. It stores a single table,
// for binning 1.
timinginfo *new_timinginfo_K50289_201()
{
	timinginfo_K50289_201 *t = new timinginfo_K50289_201;
	t->exposuretime_max = 10;
	t->exposuretime_roundupstep = 0;
	t->table_bin1 = timingtable_K50289_spx1;
	t->aet_step = 1e-5;
	return t;
}

// Sixteen tables, split by speed and by internal or external trigger, with binning as the index.
timinginfo *new_timinginfo_K22075_01()
{
	static const timingtable *const slow_internal[4] = {timingtable_K22075_01_sspS_amdN_1x1,
		timingtable_K22075_01_sspS_amdN_2x2, timingtable_K22075_01_sspS_amdN_4x4, timingtable_K22075_01_sspS_amdN_8x8};
	static const timingtable *const slow_external[4] = {timingtable_K22075_01_sspS_amdE_1x1,
		timingtable_K22075_01_sspS_amdE_2x2, timingtable_K22075_01_sspS_amdE_4x4, timingtable_K22075_01_sspS_amdE_8x8};
	static const timingtable *const fast_internal[4] = {timingtable_K22075_01_sspH_amdN_1x1,
		timingtable_K22075_01_sspH_amdN_2x2, timingtable_K22075_01_sspH_amdN_4x4, timingtable_K22075_01_sspH_amdN_8x8};
	static const timingtable *const fast_external[4] = {timingtable_K22075_01_sspH_amdE_1x1,
		timingtable_K22075_01_sspH_amdE_2x2, timingtable_K22075_01_sspH_amdE_4x4, timingtable_K22075_01_sspH_amdE_8x8};
	timinginfo_K22075_01 *t = new timinginfo_K22075_01;
	t->aet_step_slow = 1e-5;
	t->aet_step_fast = 1e-5;
	// Entry i belongs to binning 1, 2, 4, 8 in all four arrays: the fast external 4x4 table ends
	// up in fast_external[2].
	for (int i = 0; i < 4; ++i) {
		t->slow_internal[i] = slow_internal[i];
		t->slow_external[i] = slow_external[i];
		t->fast_internal[i] = fast_internal[i];
		t->fast_external[i] = fast_external[i];
	}
	return t;
}

timinginfo *new_timinginfo_16VODUDUD()
{
	timinginfo_16VODUDUD *t = new timinginfo_16VODUDUD;
	// Each brace list assigns four tables at once, in the order binning 1, 2, 4, 8, so the order
	// within the braces matters.
	t->sspS = {timingtable_16VODUDUD_sspS_amdN_spx1, timingtable_16VODUDUD_sspS_amdN_spx2,
		timingtable_16VODUDUD_sspS_amdN_spx4, timingtable_16VODUDUD_sspS_amdN_spx8};
	t->sspS_amdE = {timingtable_16VODUDUD_sspS_amdE_spx1, timingtable_16VODUDUD_sspS_amdE_spx2,
		timingtable_16VODUDUD_sspS_amdE_spx4, timingtable_16VODUDUD_sspS_amdE_spx8};
	t->sspH = {timingtable_16VODUDUD_sspH_amdN_spx1, timingtable_16VODUDUD_sspH_amdN_spx2,
		timingtable_16VODUDUD_sspH_amdN_spx4, timingtable_16VODUDUD_sspH_amdN_spx8};
	t->sspH_amdE = {timingtable_16VODUDUD_sspH_amdE_spx1, timingtable_16VODUDUD_sspH_amdE_spx2,
		timingtable_16VODUDUD_sspH_amdE_spx4, timingtable_16VODUDUD_sspH_amdE_spx8};
	return t;
}

namespace {

/* The constants of one split-readout model; a field left out is 0. */
struct splitreadout_setup
{
	// Line clocks for normal and slow scan, each for internal and external triggering; the minimum
	// exposures and tables below follow the same order. Models without slow scan leave the slow
	// fields at 0 or null.
	int32_t hclock_normal, hclock_normal_ext, hclock_slow, hclock_slow_ext;
	int32_t readout_extra_lines;
	double min_exposure, min_exposure_ext, min_exposure_slow, min_exposure_slow_ext;
	const timingtable *table_normal, *table_normal_ext, *table_slow, *table_slow_ext;
	double invalid_exposure_max;
	double min_exposure_floor_ext; // the internal floor is the clip's
	int32_t invalid_lines, sync_delay_lines, invalid_lines_subarray, blanking_extra_lines;
	int32_t invalid_lines_alt, line_mode_extra_lines;
};

// A template because it fills two classes, timinginfo_K17816 and timinginfo_K30910_22; it needs
// only that T has members of these names. It sets every listed field, so model-specific changes
// must come after the call.
template <class T> void store_splitreadout(T *t, const splitreadout_setup &s, int clip)
{
	t->hclock_normal = s.hclock_normal;
	t->hclock_normal_ext = s.hclock_normal_ext;
	t->hclock_slow = s.hclock_slow;
	t->hclock_slow_ext = s.hclock_slow_ext;
	t->readout_extra_lines = s.readout_extra_lines;
	t->min_exposure = s.min_exposure;
	t->min_exposure_ext = s.min_exposure_ext;
	t->min_exposure_slow = s.min_exposure_slow;
	t->min_exposure_slow_ext = s.min_exposure_slow_ext;
	t->table_normal = s.table_normal;
	t->table_normal_ext = s.table_normal_ext;
	t->table_slow = s.table_slow;
	t->table_slow_ext = s.table_slow_ext;
	t->invalid_exposure_max = s.invalid_exposure_max;
	// The exposure clip keeps internal exposures at 1 ms at least.
	t->min_exposure_floor = clip ? 0.001 : 0;
	// Comes from the record and ignores clip. With clip 0, a model built from clipped_setup
	// therefore has an internal floor of 0 but still an external floor of 0.001.
	t->min_exposure_floor_ext = s.min_exposure_floor_ext;
	t->invalid_lines = s.invalid_lines;
	t->sync_delay_lines = s.sync_delay_lines;
	t->invalid_lines_subarray = s.invalid_lines_subarray;
	t->blanking_extra_lines = s.blanking_extra_lines;
	t->invalid_lines_alt = s.invalid_lines_alt;
	t->line_mode_extra_lines = s.line_mode_extra_lines;
}

timinginfo *make_K17816(int clip, int32_t sync_delay_lines)
{
	// Filled by position: the row 10, 0, 10, 0 is invalid_lines, sync_delay_lines,
	// invalid_lines_subarray, blanking_extra_lines. Its 0 for the synchronous delay is only a
	// placeholder, replaced below.
	static const splitreadout_setup s = {
		2592, 2592, 8640, 8640, 2,
		0.001, 0.001, 0.003, 0.003,
		timingtable_K17816_spx1, timingtable_K17816_spx1, timingtable_K17816_sspS_spx1, timingtable_K17816_sspS_spx1,
		0.1, 0.001,
		10, 0, 10, 0,
		10, 0,
	};
	timinginfo_K17816 *t = new timinginfo_K17816;
	store_splitreadout(t, s, clip);
	// Must follow store_splitreadout, which would otherwise overwrite the version's delay with the
	// record's 0.
	t->sync_delay_lines = sync_delay_lines;
	// The split exposure limits exist only in this class, so they are not part of the shared
	// record. The slow scan range, 0.003 to 6, is three times the normal one.
	t->split_exposure_min = 0.001;
	t->split_exposure_max = 2.0;
	t->split_exposure_min_slow = 0.003;
	t->split_exposure_max_slow = 6.0;
	return t;
}

// Accepts a temporary record, such as the result of clipped_setup, because all its values are
// copied before the call ends.
timinginfo *make_K30910_22(const splitreadout_setup &s, int clip)
{
	timinginfo_K30910_22 *t = new timinginfo_K30910_22;
	store_splitreadout(t, s, clip);
	return t;
}

/* Version 1.04 and the versions with slow scan: 1 ms minima and floors, 0.1 s invalid period, 10/18/10/0 lines. */
splitreadout_setup clipped_setup(int32_t hclock_slow, double min_exposure_slow, const timingtable *table_slow,
	int32_t readout_extra_lines, int32_t invalid_lines_alt, int32_t line_mode_extra_lines)
{
	// The empty braces zero every field first, so a field added to the struct later starts at 0 or
	// null here.
	splitreadout_setup s = {};
	s.hclock_normal = s.hclock_normal_ext = 2592;
	s.hclock_slow = s.hclock_slow_ext = hclock_slow;
	s.readout_extra_lines = readout_extra_lines;
	s.min_exposure = s.min_exposure_ext = 0.001;
	s.min_exposure_slow = s.min_exposure_slow_ext = min_exposure_slow;
	// All models built through here share the v101 table for normal scan, with internal and
	// external triggering alike; only the slow scan table varies.
	s.table_normal = s.table_normal_ext = timingtable_K30910_22_v101_spx1;
	s.table_slow = s.table_slow_ext = table_slow;
	s.invalid_exposure_max = 0.1;
	s.min_exposure_floor_ext = 0.001;
	s.invalid_lines = 10;
	s.sync_delay_lines = 18;
	s.invalid_lines_subarray = 10;
	s.blanking_extra_lines = 0;
	s.invalid_lines_alt = invalid_lines_alt;
	s.line_mode_extra_lines = line_mode_extra_lines;
	return s;
}

} // namespace

// Differs from version 022 only in the synchronous readout delay, 18 lines instead of 5.
timinginfo *new_timinginfo_K17816v021(int clip)
{
	return make_K17816(clip, 18);
}

timinginfo *new_timinginfo_K17816v022(int clip)
{
	// Synchronous readout delays the trigger by 5 lines from this version.
	return make_K17816(clip, 5);
}

// Sets only the normal line clock, 16 extra lines and the table. The minimum exposures, floors and
// slow scan fields stay 0 or null, and the clip is fixed at 0.
timinginfo *new_timinginfo_K30910_22v012()
{
	splitreadout_setup s = {};
	s.hclock_normal = s.hclock_normal_ext = 2592;
	s.readout_extra_lines = 16;
	s.table_normal = s.table_normal_ext = timingtable_K30910_22_v012_spx1;
	return make_K30910_22(s, 0);
}

// Like version 012, but with 2 extra readout lines instead of 16 and the v101 table, which the
// later versions keep.
timinginfo *new_timinginfo_K30910_22v101()
{
	splitreadout_setup s = {};
	s.hclock_normal = s.hclock_normal_ext = 2592;
	s.readout_extra_lines = 2;
	s.table_normal = s.table_normal_ext = timingtable_K30910_22_v101_spx1;
	return make_K30910_22(s, 0);
}

timinginfo *new_timinginfo_K30910_22v103()
{
	// The one version whose external trigger has its own line length and table.
	splitreadout_setup s = {};
	s.hclock_normal = 2592;
	s.hclock_normal_ext = 5320;
	s.readout_extra_lines = 2;
	// Internal triggering needs 0.003 at least, external only 2e-5, so the two minima must not be
	// merged as in the other versions.
	s.min_exposure = 0.003;
	s.min_exposure_ext = 2e-5;
	s.table_normal = timingtable_K30910_22_v101_spx1;
	s.table_normal_ext = timingtable_K30910_22_v103_spx1_Ext;
	s.invalid_exposure_max = 0.1;
	s.invalid_lines = 3;
	s.sync_delay_lines = 17;
	s.invalid_lines_subarray = 1;
	s.blanking_extra_lines = 2;
	return make_K30910_22(s, 0);
}

// No slow scan yet: its clock and minimum are 0 and its table null. Normal scan gets the 1 ms
// minimum.
timinginfo *new_timinginfo_K30910_22v104(int clip)
{
	return make_K30910_22(clipped_setup(0, 0, nullptr, 2, 0, 0), clip);
}

// Adds slow scan with a line clock of 8640, and is the one version with extra lines in line mode,
// the final 3.
timinginfo *new_timinginfo_K30910_22v250(int clip)
{
	return make_K30910_22(clipped_setup(8640, 0.003, timingtable_K30910_22_v250_sspS_spx1, 2, 10, 3), clip);
}

// Same as version 250 except that the extra line-mode lines drop from 3 to 0.
timinginfo *new_timinginfo_K30910_22v260(int clip)
{
	return make_K30910_22(clipped_setup(8640, 0.003, timingtable_K30910_22_v250_sspS_spx1, 2, 10, 0), clip);
}

// Slow scan is slower still: the line clock of 25920 is three times the 8640 of version 260, the
// minimum exposure is 0.01, and it has its own table.
timinginfo *new_timinginfo_K30910_22v295(int clip)
{
	return make_K30910_22(clipped_setup(25920, 0.01, timingtable_K30910_22_v295_sspS_spx1, 2, 10, 0), clip);
}

// Version 260 with 12 extra readout lines instead of 2.
timinginfo *new_timinginfo_K30910_22C_58(int clip)
{
	return make_K30910_22(clipped_setup(8640, 0.003, timingtable_K30910_22_v250_sspS_spx1, 12, 10, 0), clip);
}

timinginfo *new_timinginfo_K30910_3x()
{
	// No tables: every table lookup answers none.
	splitreadout_setup s = {};
	// The same line clock serves internal and external triggering. Minimum exposures and floors
	// stay 0, as in version 012.
	s.hclock_normal = s.hclock_normal_ext = 5375;
	s.readout_extra_lines = 16;
	return make_K30910_22(s, 0);
}
