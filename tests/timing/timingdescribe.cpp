/*
 * describe(): one dump per timing class the factories create, in the slot
 * labels the factory descriptions use.
 */
#include "timingdescribe.h"

#include <typeinfo>

#include "timinginfo_16VODUDUD.h"
#include "timinginfo_FFT.h"
#include "timinginfo_K1898TDI.h"
#include "timinginfo_K17021_PROTO.h"
#include "timinginfo_K17816.h"
#include "timinginfo_K1946.h"
#include "timinginfo_K1946_80.h"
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
#include "timinginfo_K4957_69.h"
#include "timinginfo_K5006.h"
#include "timinginfo_K50289JIG.h"
#include "timinginfo_K50289_201.h"
#include "timinginfo_K50289_401.h"
#include "timinginfo_K50289_401v090.h"
#include "timinginfo_K50289_504.h"
#include "timinginfo_K50289_506.h"
#include "timinginfo_K50289_528.h"
#include "timinginfo_K50289_C01.h"
#include "timinginfo_K5101_forYQJ.h"
#include "timinginfo_K53110_10.h"
#include "timinginfo_K60487_34.h"
#include "timinginfo_K7003.h"
#include "timinginfo_K7629_510.h"
#include "timinginfo_K78561_01.h"
#include "timinginfo_K8125_20_custom.h"
#include "timinginfo_K8750_10.h"
#include "timinginfo_TAVO2BT.h"
#include "timinginfo_TAVO2NR.h"
#include "timinginfo_V91611demo.h"
#include "timinginfo_aetsht_2tap.h"
#include "timinginfo_aetsht_K1369_14.h"
#include "timinginfo_aetsht_K1369_14v10.h"
#include "timinginfo_aetsht_luvari.h"
#include "timinginfo_fake.h"
#include "timinginfo_fblsht.h"
#include "timinginfo_freerun.h"
#include "timinginfo_shtonly.h"
#include "timinginfo_standardtdi.h"

namespace {

// Writes one timinginfo object into the two maps of a timingdescription. Each method handles one
// family of classes or one repeated group of fields, and describe() picks which of them run. The
// struct holds only a reference, so the description must outlive it, and everything lands directly
// in that description. All writes go through slot() and number(), which assign by key: two fields
// given the same label would leave just the later one, so labels must stay unique within one
// object.
struct dumper
{
	// Bound once when describe() writes dumper w{d}; a reference cannot be rebound, so one dumper
	// serves one description.
	timingdescription &d;

	// Stores the pointer itself, not the table's contents, so a comparison is about which table
	// was chosen. A null pointer still creates its entry, which lets a test tell an empty slot
	// from a label that does not exist.
	void slot(const std::string &label, const timingtable *t) { d.slots[label] = t; }
	// Everything numeric is held as double, so integer fields convert on the way in; a zero is
	// stored like any other value.
	void number(const std::string &name, double v) { d.numbers[name] = v; }
	// Spreads an array over one key per element: "fbl_max" with n = 5 gives fbl_max[0] to
	// fbl_max[4]. The array decays to a pointer here, so its length is lost and n must not exceed
	// the real size. The element type is a template parameter because integer and floating-point
	// arrays both pass through.
	template <class T> void numbers(const std::string &name, const T *v, int n)
	{
		// The explicit cast brings any element type to double; integers stay exact up to 2^53, far
		// above the counts in the fixture. With n = 0 nothing is added.
		for (int i = 0; i < n; ++i)
			d.numbers[name + "[" + std::to_string(i) + "]"] = (double)v[i];
	}
	// Runs before the class is known, so even an object with an empty classname carries these two
	// entries.
	void base(const timinginfo &t)
	{
		number("exposuretime_max", t.exposuretime_max);
		number("exposuretime_roundupstep", t.exposuretime_roundupstep);
	}

	// Also serves timinginfo_K5101_forYQJ, which reaches it as a timinginfo_fblsht reference; only
	// the members of that base are read here.
	void fblsht(const timinginfo_fblsht &t)
	{
		// The order must match labels below entry by entry, since the two arrays are joined by
		// index alone: index 4 is B816 in both, index 10 is E1. Swapping two entries in one array
		// compiles and silently files tables under the wrong labels.
		const timingtable *const s[15] = {t.N, t.B2, t.B4, t.B8, t.B816, t.A1, t.A2, t.A4, t.A8, t.A816, t.E1, t.E2, t.E4, t.E8, t.E816};
		// These strings are the keys the fixture rows use, so renaming one means changing the rows
		// of this class as well.
		static const char *const labels[15] = {"N", "B2", "B4", "B8", "B816", "A1", "A2", "A4", "A8", "A816", "E1", "E2", "E4", "E8", "E816"};
		// The bound has to follow the two array sizes when a slot is added; a label missing from
		// the list would leave a null char pointer, which cannot be turned into a std::string.
		for (int i = 0; i < 15; ++i)
			slot(labels[i], s[i]);
		// The spares are dumped as spare0 to spare4, so a table stored there shows up instead of
		// going unnoticed.
		for (int i = 0; i < 5; ++i)
			slot("spare" + std::to_string(i), t.spare[i]);
		// The five positions run in step with the binnings N, B2, B4, B8, B816. K2827, for
		// example, expects 14,28,0,0,0: only its first two binnings have tables and limits.
		numbers("fbl_max", t.fbl_max, 5);
		numbers("sht_max_fbl", t.sht_max_fbl, 5);
		numbers("sht_max", t.sht_max, 5);
	}

	// Shared by timinginfo_TAVO2 and timinginfo_TAVO2BT; the extra field of the latter is added by
	// its own branch in describe().
	void tavo2(const timinginfo_TAVO2 &t)
	{
		// Joined to labels by index: 0 is N, 1 to 4 the A slots, 5 to 8 the B slots, and 9 to 17
		// repeat that pattern with H names, so index 9 is HN and index 14 is HB1.
		const timingtable *const s[18] = {t.N, t.A1, t.A2, t.A4, t.A8, t.B1, t.B2, t.B4, t.B8,
			t.HN, t.H1, t.H2, t.H4, t.H8, t.HB1, t.HB2, t.HB4, t.HB8};
		static const char *const labels[18] = {"N", "A1", "A2", "A4", "A8", "B1", "B2", "B4", "B8",
			"HN", "H1", "H2", "H4", "H8", "HB1", "HB2", "HB4", "HB8"};
		// All 18 labels are written for each object, including those a model leaves empty, such as
		// the H slots that the TAVO2_PchMini row does not list.
		for (int i = 0; i < 18; ++i)
			slot(labels[i], s[i]);
		// The two units are kept apart because a model may differ between them: K4199_98ER expects
		// 1e-6 for aet_unit_s and 1.66e-5 for aet_unit_h.
		number("aet_unit_s", t.aet_unit_s);
		number("aet_unit_h", t.aet_unit_h);
	}

	// Serves three classes, timinginfo_FFT, timinginfo_TAVO2NR and timinginfo_K1946_80, which
	// therefore share the same set of keys and differ in the recorded class name and the values.
	void fft(const timinginfo_FFT &t)
	{
		number("mode", t.mode);
		// The first index picks a row of four values. Since numbers() takes a one-dimensional
		// array, the row index is made part of the name and numbers() appends the second index.
		for (int c = 0; c < 3; ++c) {
			// With c = 1 the prefix becomes "pixeltime[1]" and its third element is stored as
			// pixeltime[1][2], which is 1.12e-5 for K1946_DS.
			std::string col = "[" + std::to_string(c) + "]";
			numbers("pixeltime" + col, t.pixeltime[c], 4);
			numbers("lineoverhead" + col, t.lineoverhead[c], 4);
			numbers("frameoverhead" + col, t.frameoverhead[c], 4);
		}
	}

	// Writes the part common to the aetsht classes. Classes with further tables call this first
	// and then add their own, so labels added there must not repeat the ones used here.
	void aetsht(const timinginfo_aetsht &t)
	{
		// Joined to labels by index: 0 to 4 are N and the B slots, 5 to 9 the A slots, 10 to 14 EN
		// and the E slots, and 15 is T.
		const timingtable *const s[16] = {t.N, t.B2, t.B4, t.B8, t.B16, t.A1, t.A2, t.A4, t.A8, t.A16,
			t.EN, t.E2, t.E4, t.E8, t.E16, t.T};
		static const char *const labels[16] = {"N", "B2", "B4", "B8", "B16", "A1", "A2", "A4", "A8", "A16",
			"EN", "E2", "E4", "E8", "E16", "T"};
		for (int i = 0; i < 16; ++i)
			slot(labels[i], s[i]);
		// X stands outside the array pair, so it needs no matching entry in labels and does not
		// count towards the 16.
		slot("X", t.X);
		// Both spare arrays have four elements and get separate prefixes, giving spare_t0 to
		// spare_t3 and spare_x0 to spare_x3.
		for (int i = 0; i < 4; ++i) {
			slot("spare_t" + std::to_string(i), t.spare_t[i]);
			slot("spare_x" + std::to_string(i), t.spare_x[i]);
		}
		// Positions follow N, B2, B4, B8, B16. K4199_95HR has tables for the first three and
		// expects 17,34,63,0,0.
		numbers("fbl_max", t.fbl_max, 5);
		numbers("sht_max", t.sht_max, 5);
		number("aet_unit", t.aet_unit);
	}

	/* A per-speed matrix: group.<speed letter><binning>. */
	void matrix(const std::string &group, const timingtable *const *slots)
	{
		// The letter order is the column order of the matrix. It is fixed at four columns even for
		// a model that uses three, such as K1369_23 with S, H and U, so a table put in the unused
		// column is still reported.
		static const char speeds[4] = {'S', 'M', 'H', 'U'};
		// Row order of the matrix; the index b selects the row, while the value goes into the
		// label.
		static const int binnings[5] = {1, 2, 4, 8, 16};
		// The table pointers lie flat, four speeds for each binning, so the index is b * 4 + s and
		// runs from 0 to 19. For b = 2 and s = 1 it is 9, stored as "normal.M4" when the group is
		// "normal". The array passed in must hold at least 20 pointers.
		for (int b = 0; b < 5; ++b)
			for (int s = 0; s < 4; ++s)
				slot(group + "." + speeds[s] + std::to_string(binnings[b]), slots[b * 4 + s]);
	}

	// Called once for each tap with a different name; the prefix keeps the two groups apart, so
	// tap1.B2 and tap2.B2 are separate entries.
	void tap(const std::string &name, const timinginfo_aetsht_2tap::tapgroup &g)
	{
		// Joined to labels by index: 0 to 6 are the seven B slots including B6 and B12, 7 to 10
		// the A slots. There are no A slots for 6, 12 or 16.
		const timingtable *const s[11] = {g.B1, g.B2, g.B4, g.B6, g.B8, g.B12, g.B16, g.A1, g.A2, g.A4, g.A8};
		static const char *const labels[11] = {"B1", "B2", "B4", "B6", "B8", "B12", "B16", "A1", "A2", "A4", "A8"};
		for (int i = 0; i < 11; ++i)
			slot(name + "." + labels[i], s[i]);
		// Stored as <name>.spare0 and <name>.spare1, so a stray table in a spare is visible in the
		// comparison.
		slot(name + ".spare0", g.spare[0]);
		slot(name + ".spare1", g.spare[1]);
		// The seven positions follow the B slots 1, 2, 4, 6, 8, 12, 16. For K7629_511v314, tap2
		// expects 99254,91953,80482,0,63999,0,57020: the zeros at positions 3 and 5 are B6 and
		// B12, for which it has no tables.
		numbers(name + ".sht_max", g.sht_max, 7);
		numbers(name + ".mintriggerblanking", g.mintriggerblanking, 7);
	}

	// A template because timinginfo_K17816 and timinginfo_K30910_22 have these fields under the
	// same names; access is resolved by name at compile time, so no common base is required. A
	// field renamed or removed in either class stops the build here.
	template <class T> void splitreadout(const T &t)
	{
		// The _ext values are recorded separately even where they usually equal the plain ones,
		// because they can differ: K30910_22v103 expects 2592 for hclock_normal but 5320 for
		// hclock_normal_ext.
		number("hclock_normal", t.hclock_normal);
		number("hclock_normal_ext", t.hclock_normal_ext);
		number("hclock_slow", t.hclock_slow);
		number("hclock_slow_ext", t.hclock_slow_ext);
		number("readout_extra_lines", t.readout_extra_lines);
		number("min_exposure", t.min_exposure);
		number("min_exposure_ext", t.min_exposure_ext);
		number("min_exposure_slow", t.min_exposure_slow);
		number("min_exposure_slow_ext", t.min_exposure_slow_ext);
		number("invalid_exposure_max", t.invalid_exposure_max);
		// The floor is what tells some variants apart: K17816v021(1) expects 0.001 here, while the
		// row for K17816v021(0) names only min_exposure_floor_ext.
		number("min_exposure_floor", t.min_exposure_floor);
		number("min_exposure_floor_ext", t.min_exposure_floor_ext);
		// The same table may sit in two slots, as in K17816 where table_normal and
		// table_normal_ext are one pointer; both labels are still written.
		slot("table_normal", t.table_normal);
		slot("table_normal_ext", t.table_normal_ext);
		slot("table_slow", t.table_slow);
		slot("table_slow_ext", t.table_slow_ext);
		number("invalid_lines", t.invalid_lines);
		number("sync_delay_lines", t.sync_delay_lines);
		number("invalid_lines_subarray", t.invalid_lines_subarray);
		number("blanking_extra_lines", t.blanking_extra_lines);
		number("invalid_lines_alt", t.invalid_lines_alt);
		// Distinguishes K30910_22v250(1), which expects 3, from K30910_22v260(1), whose row is
		// otherwise the same.
		number("line_mode_extra_lines", t.line_mode_extra_lines);
	}
};

// Returns the object as a T only if T is its exact class, otherwise null. A dynamic_cast would
// also accept derived classes, so a timinginfo_K5101_forYQJ would be reported as a
// timinginfo_fblsht and its own branch would never be reached.
template <class T> const T *as(const timinginfo &t)
{
	// typeid on a reference gives the run-time class only for a polymorphic type, so timinginfo
	// must keep a virtual function. Once the types are equal the static_cast is valid without a
	// further check.
	return typeid(t) == typeid(T) ? static_cast<const T *>(&t) : nullptr;
}

} // namespace

// Builds the description by value: the base constants first, then the fields of the one class that
// matches exactly. If none matches, classname stays empty and the slots map too, so a new class
// needs its own branch even when it derives from one listed here. The table pointers are copied as
// they are and the object is left unchanged.
timingdescription describe(const timinginfo &t)
{
	timingdescription d;
	// Refers to the local d, so every call on w fills the object returned at the end.
	dumper w{d};
	w.base(t);
// The macro supplies the parentheses of the if statement. It declares p with the tested type, and
// only when p is not null does the comma expression store the class name, spelled exactly as in
// the source through #T. So a branch with an empty body still records its class. Each branch sees
// its own p, and because the match is exact at most one branch runs and their order does not
// matter.
#define IS(T) (const T *p = as<T>(t); p && (d.classname = #T, true))
	if IS (timinginfo_fblsht) {
		w.fblsht(*p);
	} else if IS (timinginfo_K5101_forYQJ) {
		// p converts to the base reference that fblsht() takes; the class name has already been
		// recorded as the derived one.
		w.fblsht(*p);
	} else if IS (timinginfo_TAVO2) {
		w.tavo2(*p);
	} else if IS (timinginfo_TAVO2BT) {
		w.tavo2(*p);
		// Added beside the shared TAVO2 fields. It separates K4199_98BT(1,1), which expects 1,
		// from K4199_98BT(0,0), whose row does not list it.
		w.number("minreadout", p->minreadout);
	} else if IS (timinginfo_FFT) {
		w.fft(*p);
	} else if IS (timinginfo_TAVO2NR) {
		w.fft(*p);
	} else if IS (timinginfo_K1946_80) {
		w.fft(*p);
	} else if IS (timinginfo_K1946) {
		// The coefficients are an array of structs, so numbers() cannot walk one field of it; the
		// keys are built here in the same name[i] form, from perline[0] and constant[0] up to
		// index 19.
		for (int i = 0; i < 20; ++i) {
			w.number("perline[" + std::to_string(i) + "]", p->coeffs[i].perline);
			w.number("constant[" + std::to_string(i) + "]", p->coeffs[i].constant);
		}
	} else if IS (timinginfo_freerun) {
		// This class keeps single values and one table. K8750_20 and K8125_2x(0) produce the same
		// description, so their rows agree in all but the name.
		w.number("exposure", p->exposure);
		w.number("blanking", p->blanking);
		w.number("framereadout", p->framereadout);
		w.slot("table", p->table);
	} else if IS (timinginfo_K8125_20_custom) {
		// All three arrays have 16 elements, one per mode, and the same index means the same mode
		// in each.
		w.numbers("mode_exposure", p->mode_exposure, 16);
		w.numbers("mode_frame_period", p->mode_frame_period, 16);
		w.numbers("mode_readout", p->mode_readout, 16);
	} else if IS (timinginfo_K5006) {
		// The loop index is a position, while the label carries the binning itself: i = 3 gives
		// sequence8, subarray8 and spx8.
		static const char *const b[4] = {"1", "2", "4", "8"};
		for (int i = 0; i < 4; ++i) {
			w.slot(std::string("sequence") + b[i], p->sequence[i]);
			w.slot(std::string("subarray") + b[i], p->subarray[i]);
			// The field is called binning but its label is spx, the word used in the table names,
			// so the fixture has to say spx1 rather than binning1.
			w.slot(std::string("spx") + b[i], p->binning[i]);
		}
	} else if IS (timinginfo_K8750_10) {
		static const char *const b[4] = {"1", "2", "4", "8"};
		static const char *const s[3] = {"S", "M", "H"};
		// Both matrices are indexed by binning first and speed second: i = 1 and j = 2 give
		// spx2_sspH and subarray2_sspH, 24 labels in total.
		for (int i = 0; i < 4; ++i) {
			for (int j = 0; j < 3; ++j) {
				w.slot(std::string("spx") + b[i] + "_ssp" + s[j], p->binning[i][j]);
				w.slot(std::string("subarray") + b[i] + "_ssp" + s[j], p->subarray[i][j]);
			}
		}
	} else if IS (timinginfo_shtonly) {
		// Five binnings are written although K8750_30 lists tables for 1, 2 and 4 only; the labels
		// for 8 and 16 are there to catch a table stored by mistake.
		static const char *const b[5] = {"1", "2", "4", "8", "16"};
		for (int i = 0; i < 5; ++i) {
			w.slot(std::string("internal") + b[i], p->internal[i]);
			w.slot(std::string("external") + b[i], p->external[i]);
			w.slot(std::string("external_sync") + b[i], p->external_sync[i]);
		}
		// Only three limits exist against five table positions, so the count here must stay 3 and
		// not follow the loop above.
		w.numbers("sht_max", p->sht_max, 3);
	} else if IS (timinginfo_fake) {
		w.number("exposure_min", p->exposure_min);
		w.number("exposure_max", p->exposure_max);
		w.number("exposure_step", p->exposure_step);
	} else if IS (timinginfo_aetsht) {
		w.aetsht(*p);
	} else if IS (timinginfo_K1898TDI) {
		// T, the slot that sets the K1898TDI row apart from K1898 in tables, is already written by
		// aetsht(), so nothing more is added.
		w.aetsht(*p);
	} else if IS (timinginfo_aetsht_luvari) {
		// Writes the inherited slots first; K1369_13 is then described mainly by the three
		// matrices that follow, whose keys start with a group name and so cannot clash with N, B2
		// and the like.
		w.aetsht(*p);
		w.matrix("normal", p->normal);
		w.matrix("external", p->external);
		w.matrix("synchronous", p->synchronous);
	} else if IS (timinginfo_aetsht_K1369_14v10) {
		// Has the same calls as the timinginfo_aetsht_K1369_14 branch but cannot be merged with
		// it, because each exact class must be recorded under its own name.
		w.aetsht(*p);
		w.matrix("normal", p->normal);
		w.matrix("external", p->external);
	} else if IS (timinginfo_aetsht_K1369_14) {
		w.aetsht(*p);
		w.matrix("normal", p->normal);
		w.matrix("external", p->external);
	} else if IS (timinginfo_K7003) {
		w.aetsht(*p);
		// The class has its own arrays for binnings 1, 2 and 4 besides the inherited slots. The
		// K7003. prefix is needed because aetsht() has already written B2, A1, E2 and others;
		// without it these writes would replace the inherited entries.
		static const char *const b[3] = {"1", "2", "4"};
		for (int i = 0; i < 3; ++i) {
			w.slot(std::string("K7003.B") + b[i], p->normal[i]);
			// The subarray tables use the letter A and the external ones E, the same letters as
			// the inherited slots, so K7003.A2 is the subarray table for binning 2.
			w.slot(std::string("K7003.A") + b[i], p->subarray[i]);
			w.slot(std::string("K7003.E") + b[i], p->external[i]);
		}
		// A separate key from the inherited sht_max, with three elements to match the three
		// binnings above.
		w.numbers("sht_max_v", p->sht_max_v, 3);
	} else if IS (timinginfo_aetsht_2tap) {
		w.tap("tap1", p->tap1);
		w.tap("tap2", p->tap2);
	} else if IS (timinginfo_K7629_510) {
		// K7629_510 stores its taps in the same group type, so tap() serves both classes, but the
		// exact match means it needs a branch of its own.
		w.tap("tap1", p->tap1);
		w.tap("tap2", p->tap2);
	} else if IS (timinginfo_K4957_69) {
		w.slot("table_tns1", p->table_tns1);
		w.slot("table_tns4", p->table_tns4);
		w.slot("table_tns1_nd", p->table_tns1_nd);
		w.slot("table_tns4_nd", p->table_tns4_nd);
	} else if IS (timinginfo_K60487_34) {
		w.slot("table_tns1", p->table_tns1);
		w.slot("table_tns4", p->table_tns4);
		w.slot("table_ext", p->table_ext);
	} else if IS (timinginfo_K43896_11v021) {
	} else if IS (timinginfo_K43896_11) {
	} else if IS (timinginfo_K43896_51) {
	} else if IS (timinginfo_K30910_10) {
	} else if IS (timinginfo_K30910QX1) {
	} else if IS (timinginfo_K50289JIG) {
	} else if IS (timinginfo_K50289_401) {
	} else if IS (timinginfo_K50289_401v090) {
	} else if IS (timinginfo_K50289_506) {
	} else if IS (timinginfo_K17021_PROTO) {
	} else if IS (timinginfo_K22075_01) {
		// Labels name both directions of the binning, as the table names do: i = 1 gives
		// slow.internal2x2 and its three counterparts. The order must follow the order of the four
		// arrays.
		static const char *const b[4] = {"1x1", "2x2", "4x4", "8x8"};
		for (int i = 0; i < 4; ++i) {
			w.slot(std::string("slow.internal") + b[i], p->slow_internal[i]);
			w.slot(std::string("slow.external") + b[i], p->slow_external[i]);
			w.slot(std::string("fast.internal") + b[i], p->fast_internal[i]);
			w.slot(std::string("fast.external") + b[i], p->fast_external[i]);
		}
		w.number("aet_step_slow", p->aet_step_slow);
		w.number("aet_step_fast", p->aet_step_fast);
	} else if IS (timinginfo_K24085_50E_50) {
		w.slot("table_internal", p->table_internal);
		w.slot("table_external", p->table_external);
		w.number("max_frame_rate", p->max_frame_rate);
	} else if IS (timinginfo_K24085_51E_51) {
		w.number("max_frame_rate", p->max_frame_rate);
		w.number("exposure_overhead", p->exposure_overhead);
		w.number("line_overhead", p->line_overhead);
		w.number("line_gap", p->line_gap);
		w.number("line_clocks", p->line_clocks);
		w.number("readout_lines", p->readout_lines);
		w.number("extra_line_overheads", p->extra_line_overheads);
		// Compared like any other constant; the row for K24085_51E_51 expects 3, so a change to
		// this field shows up.
		w.number("reserved", p->reserved);
	} else if IS (timinginfo_K30910_34C_01) {
		// Two factories make this class and differ only in the lower limits: K30910_34C_01 expects
		// 366 and 304, K30910_34C_01v111 expects 3 and 13.
		w.number("exposure_count_min_h", p->exposure_count_min_h);
		w.number("exposure_count_max_h", p->exposure_count_max_h);
		w.number("exposure_count_min_s", p->exposure_count_min_s);
		w.number("exposure_count_max_s", p->exposure_count_max_s);
	} else if IS (timinginfo_K78561_01) {
		w.number("area_line_clocks", p->area_line_clocks);
		w.number("sht_unit", p->sht_unit);
		// The only expected difference between K78561_01 and K78561_01v102, which share a class;
		// the latter expects 1.
		w.number("area_extra_lines", p->area_extra_lines);
	} else if IS (timinginfo_K45272_01) {
		w.number("fbl_offset", p->fbl_offset);
		w.number("fbl_unit", p->fbl_unit);
	} else if IS (timinginfo_K53110_10) {
		w.number("line_extra_clocks", p->line_extra_clocks);
		w.number("edge_line_overhead1_us", p->edge_line_overhead1_us);
		w.number("edge_line_overhead2_us", p->edge_line_overhead2_us);
	} else if IS (timinginfo_K41876_01) {
		w.number("exposure_offset", p->exposure_offset);
	} else if IS (timinginfo_K50289_504) {
		w.number("reserved_step", p->reserved_step);
	} else if IS (timinginfo_K50289_528) {
		w.number("blanking_lines", p->blanking_lines);
		w.number("fbl_unit", p->fbl_unit);
		w.number("area_line_clocks", p->area_line_clocks);
		w.number("area_extra_lines", p->area_extra_lines);
	} else if IS (timinginfo_K50289_C01) {
		w.number("fbl_max_lvw_other", p->fbl_max_lvw_other);
		w.number("fbl_max_lvw192", p->fbl_max_lvw192);
		w.number("fbl_max_lvw128", p->fbl_max_lvw128);
		w.number("fbl_max_lvw64", p->fbl_max_lvw64);
		w.number("line_unit", p->line_unit);
	} else if IS (timinginfo_K50289_201) {
		w.slot("table_bin1", p->table_bin1);
		w.number("aet_step", p->aet_step);
	} else if IS (timinginfo_standardtdi) {
		// Three factories, K50289_520, K50289_A01 and K92531_JIG01, return this class, so their
		// descriptions name the same type.
		w.number("blankinglines", p->blankinglines);
	} else if IS (timinginfo_V91611demo) {
		w.number("lineblanking", p->lineblanking);
	} else if IS (timinginfo_16VODUDUD) {
		// The four groups have one type, so pointers to them let a single loop write all 16 slots.
		// The order must match names below, as the prefix is picked by the same index.
		const timinginfo_16VODUDUD::group *g[4] = {&p->sspS, &p->sspS_amdE, &p->sspH, &p->sspH_amdE};
		static const char *const names[4] = {"sspS", "sspS_amdE", "sspH", "sspH_amdE"};
		for (int i = 0; i < 4; ++i) {
			// The unbinned table is in the field called normal but is labelled spx1 to fit the
			// series, so the last group gives sspH_amdE.spx1.
			w.slot(std::string(names[i]) + ".spx1", g[i]->normal);
			w.slot(std::string(names[i]) + ".spx2", g[i]->spx2);
			w.slot(std::string(names[i]) + ".spx4", g[i]->spx4);
			w.slot(std::string(names[i]) + ".spx8", g[i]->spx8);
		}
	} else if IS (timinginfo_K17816) {
		// The fields shared with timinginfo_K30910_22 come first; the four split_exposure limits
		// after them exist for this class alone.
		w.splitreadout(*p);
		w.number("split_exposure_min", p->split_exposure_min);
		w.number("split_exposure_max", p->split_exposure_max);
		w.number("split_exposure_min_slow", p->split_exposure_min_slow);
		w.number("split_exposure_max_slow", p->split_exposure_max_slow);
	} else if IS (timinginfo_K30910_22) {
		w.splitreadout(*p);
	}
#undef IS
	return d;
}
