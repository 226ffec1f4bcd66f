/*
 * Exposure, readout and interval timing of the command set: what passes
 * straight to the model's timing object, and what the command set adds by
 * trigger mode, model flags and single commands (overlap and clipping, the
 * frame and line intervals and their ranges, the trigger blanking and
 * interval, the reply time-out, the ultra-shutter counts in seconds, the
 * exchange of the timing object for the clipped or unclipped variant).
 */
#include "TAVOCMD.h"

#include <ctype.h>
#include <math.h>

#include "timingfactories.h"
#include "timinginfo.h"
#include "timingmath.h"

// Answers timing questions by combining what the model's timing object computes with the current
// command values and trigger state. Most queries pass the command set itself to that object and
// give 0 while none is set. The frame-interval functions then join exposure, blanking and readout
// by overlap mode and trigger. The command set owns the object: a replacement deletes the old one,
// so a pointer kept across set_exposuretime_max or set_exposuretime_clip dangles. Trigger
// blanking, trigger interval and reply time-out read the cached framereadouttime, so
// update_framereadouttime must run after a change that affects the readout.
void TAVO_COMMAND::replace_timinginfo(::timinginfo *next)
{
	delete timinginfo;
	timinginfo = next;
}

/* ---- Straight to the timing object ---- */

int TAVO_COMMAND::get_exposuretime_range(double &min, double &max, double &step) const
{
	return timinginfo ? timinginfo->get_exposuretime_range(*this, min, max, step) : 0;
}

int TAVO_COMMAND::get_blankingtime(double &t) const
{
	return timinginfo ? timinginfo->get_blankingtime(*this, t) : 0;
}

int TAVO_COMMAND::get_invalidexposureperiod(double &t) const
{
	return timinginfo ? timinginfo->get_invalidexposureperiod(*this, t) : 0;
}

int TAVO_COMMAND::get_invalidexposurepreiod_range(double &min, double &max, double &step) const
{
	return timinginfo ? timinginfo->get_invalidexposureperiod_range(*this, min, max, step) : 0;
}

int TAVO_COMMAND::get_delayed_frametime(double &t) const
{
	return timinginfo ? timinginfo->get_delayed_frametime(*this, t) : 0;
}

// TIMING_NOTSUPPORTED counts as success here, while query_linerate accepts TIMING_OK alone, so the
// caller also gets 1 where the timing object does not support the query.
int TAVO_COMMAND::query_exposuretime(double &t, int which) const
{
	if (!timinginfo)
		return 0;
	int r = timinginfo->query_exposuretime(*this, t, which);
	return r == TIMING_OK || r == TIMING_NOTSUPPORTED;
}

int TAVO_COMMAND::query_linerate(double &rate, int which) const
{
	return timinginfo && timinginfo->query_linerate(*this, rate, which) == TIMING_OK;
}

// Without a cyclic trigger the period is 0 and the call succeeds, even with no timing object. A
// return of 0 therefore arises only while the trigger is cyclic.
int TAVO_COMMAND::get_cyclictriggerperiod(double &t) const
{
	if (!is_cyclic_trigger()) {
		t = 0;
		return 1;
	}
	return timinginfo ? timinginfo->get_cyclictriggerperiod(*this, t) : 0;
}

// This and the following converters reduce the timing object's result code to 1 or 0. Unlike
// exposuretime_to_aet, they do not clamp the count into the command's range themselves.
int TAVO_COMMAND::exposuretime_to_fblsht(double t, int &fbl, int &sht) const
{
	return timinginfo && timinginfo->exposuretime_to_fblsht(*this, t, fbl, sht) == TIMING_OK;
}

int TAVO_COMMAND::exposuretime_to_fbl(double t, int &fbl) const
{
	return timinginfo && timinginfo->exposuretime_to_fbl(*this, t, fbl) == TIMING_OK;
}

int TAVO_COMMAND::exposuretime_to_sht(double t, int &sht) const
{
	return timinginfo && timinginfo->exposuretime_to_sht(*this, t, sht) == TIMING_OK;
}

int TAVO_COMMAND::exposuretime_to_est(double t, int &est) const
{
	// The "EST" count is an "SHT" count of the same lines.
	return timinginfo && timinginfo->exposuretime_to_sht(*this, t, est) == TIMING_OK;
}

int TAVO_COMMAND::exposuretime_to_hln(double t, int &hln) const
{
	return timinginfo && timinginfo->exposuretime_to_hln(*this, t, hln) == TIMING_OK;
}

/* ---- Exposure ---- */

int TAVO_COMMAND::get_exposuretime(double &t) const
{
	if (!timinginfo) {
		t = 0;
		return 0;
	}
	// With a fixed exposure the trigger period is the exposure, and the timing object is not
	// asked. It must still exist, because the null test comes first.
	if (is_fixed_exposure()) {
		t = triggerperiod;
		return 1;
	}
	return timinginfo->get_exposuretime(*this, t);
}

int TAVO_COMMAND::get_exposuretime(double &t1, double &t2) const
{
	if (!timinginfo) {
		t1 = t2 = 0;
		return 0;
	}
	if (is_fixed_exposure()) {
		t1 = t2 = triggerperiod;
		return 1;
	}
	return timinginfo->get_exposuretime(*this, t1, t2);
}

int TAVO_COMMAND::get_rgbexposuretime(double &r, double &g, double &b) const
{
	// One of the two exposure types being 23 or 29 is enough, whichever trigger is active at the
	// moment.
	auto percolour = [](int32_t type) { return type == 23 || type == 29; };
	if (!timinginfo || !(percolour(exposuretype_internal) || percolour(exposuretype_external)))
		return 0;
	return timinginfo->get_rgbexposuretime(*this, r, g, b);
}

double TAVO_COMMAND::get_exposuretime_default() const
{
	if (!timinginfo)
		return 0;
	// A positive stored default wins over the timing object, except in multi-gate mode, where the
	// object is always asked. A result of 0 means that no default is known.
	if (exposuretime_default > 0 && !is_triggermode_multigate())
		return exposuretime_default;
	double t = 0;
	if (!timinginfo->get_defaultexposuretime(*this, t))
		return 0;
	return t;
}

void TAVO_COMMAND::set_exposuretime_max(double t)
{
	// Model 71 gets a new object built around the limit, even if it had none before. Model 6 keeps
	// its object and only passes the limit on, and other models ignore the call.
	if (cameramodel == 71)
		replace_timinginfo(new_timinginfo_K7629_100(t));
	else if (cameramodel == 6 && timinginfo)
		timinginfo->set_exposuretime_max(t);
}

namespace {

/* "X.YZ" itself or "X.YZ.A" to "X.YZ.Z" (any case). */
bool version_family(const char *version, const char *base)
{
	if (tavo_versioncompare(version, base) == 0)
		return true;
	size_t n = 0;
	while (base[n])
		++n;
	for (size_t i = 0; i < n; ++i) {
		// The test for the end of the version string keeps the loop inside it and guarantees that
		// version[n] below can be read.
		if (!version[i] || tolower((unsigned char)version[i]) != tolower((unsigned char)base[i]))
			return false;
	}
	// Exactly one letter may follow the dot: base "2.99" takes "2.99.B" but neither "2.99.10" nor
	// "2.99.BC". The tests run left to right, so none reads past the terminating zero.
	return version[n] == '.' && isalpha((unsigned char)version[n + 1]) && version[n + 2] == 0;
}

} // namespace

void TAVO_COMMAND::set_exposuretime_clip(int clip)
{
	const char *v = VER.get_text();
	bool widen = clip == 0;
	switch (cameramodel) {
	case 99:
		// Firmware below 1.04 leaves at once, so both its timing object and its AET range stay as
		// they are.
		if (tavo_versioncompare(v, "1.04") < 0)
			return;
		// This span has to be tested before the 2.6 comparison, which its versions would also
		// pass. Inside it the version family decides, not the order: 2.99 takes the v104 variant
		// although it is newer than 2.95.
		if (tavo_versioncompare(v, "2.90") >= 0 && tavo_versioncompare(v, "3.00") < 0) {
			if (version_family(v, "2.99"))
				replace_timinginfo(new_timinginfo_K30910_22v104(clip));
			else if (version_family(v, "2.90"))
				replace_timinginfo(new_timinginfo_K30910_22v250(clip));
			else if (version_family(v, "2.95"))
				replace_timinginfo(new_timinginfo_K30910_22v295(clip));
			// any other firmware of that span keeps its timing object
		} else if (tavo_versioncompare(v, "2.6") >= 0) {
			replace_timinginfo(new_timinginfo_K30910_22v260(clip));
		} else if (tavo_versioncompare(v, "2.5") < 0) {
			replace_timinginfo(new_timinginfo_K30910_22v104(clip));
		} else {
			replace_timinginfo(new_timinginfo_K30910_22v250(clip));
		}
		break;
	case 101:
		replace_timinginfo(new_timinginfo_K30910_22C_58(clip));
		break;
	case 102:
		replace_timinginfo(new_timinginfo_K30910_22v260(clip));
		break;
	case 115:
		if (tavo_versioncompare(v, "0.22") < 0)
			replace_timinginfo(new_timinginfo_K17816v021(clip));
		else
			replace_timinginfo(new_timinginfo_K17816v022(clip));
		// Only this model widens the two WET commands; the AET range is widened after the switch
		// for every model that reaches it.
		if (widen) {
			WET_T.support_range(1e-8, 10, 1e-8);
			WET_B.support_range(1e-8, 10, 1e-8);
		}
		break;
	default:
		return;
	}
	// Clip 0 opens the range to 1e-8 up to 10. A nonzero clip does not touch the range, so the
	// caller has to set the narrower one where it is wanted.
	if (widen)
		AET.support_range(1e-8, 10, 1e-8);
}

void TAVO_COMMAND::update_command_exposure_range()
{
	if (!timinginfo)
		return;
	// The supported commands select one of three cases, and the first that fits ends the function.
	// The pair must be tested before SHT alone, since a model with both would otherwise get the
	// limits meant for SHT by itself.
	if (FBL.is_supported() && SHT.is_supported()) {
		int fblmax = 0, shtmax = 0;
		if (!timinginfo->get_maxvalue_fblsht(*this, fblmax, shtmax))
			return;
		// A range of a single value gets step 0: fblmax 1 gives 1 to 1 with step 0, fblmax 8 gives
		// 1 to 8 with step 1.
		FBL.support_range(1, fblmax, fblmax == 1 ? 0 : 1, 1);
		// With exposureindex_rule the lowest SHT is 0 instead of 1. For shtmax 1 that means 0 to 1
		// with step 1, without the rule 1 to 1 with step 0.
		int m = exposureindex_rule ? 0 : 1;
		SHT.support_range(m, shtmax, m < shtmax ? 1 : 0, m);
		return;
	}
	if (SHT.is_supported()) {
		// These models keep the SHT range they already have.
		if (cameramodel == 118 || cameramodel == 119 || cameramodel == 26)
			return;
		int largest = 0, smallest = 0;
		timinginfo->get_maxvalue_sht_auto(*this, largest);
		timinginfo->get_minvalue_sht(*this, smallest);
		int m = exposureindex_rule ? 0 : smallest;
		SHT.support_range(m, largest, m < largest ? 1 : 0, m);
		// EST takes the limits of SHT but not the lowering to 0 by exposureindex_rule: with a
		// smallest count of 3, SHT starts at 0 and EST still at 3.
		if (EST.is_supported() && exposurerange_rule)
			EST.support_range(smallest, largest, smallest == largest ? 0 : 1, smallest);
		return;
	}
	if (AET_long.is_supported() && (optflags14 & OPTFLAGS14_FRAMEAET_RANGE)) {
		int largest = 0, step = 0;
		if (!timinginfo->get_maxvalue_frameaet(*this, largest, step))
			return;
		int32_t min = 0, max = 0, s = 0;
		// Only the present minimum is carried over; the maximum and step read here are replaced by
		// the timing object's answers.
		AET_long.get_support_range(min, max, s);
		AET_long.support_range(min, largest, step, min);
	}
}

/* ---- Readout ---- */

int TAVO_COMMAND::update_framereadouttime()
{
	double t = 0;
	if (!timinginfo || !timinginfo->get_framereadouttime(*this, t)) {
		// Zero marks the cache as empty, so get_framereadouttime reports failure instead of
		// handing out the readout of earlier settings.
		framereadouttime = 0;
		return 0;
	}
	framereadouttime = t;
	return 1;
}

int TAVO_COMMAND::get_framereadouttime(double &t) const
{
	// The negated comparison also turns away a NaN. On failure t keeps the caller's value, so
	// callers have to set it themselves.
	if (!(framereadouttime > 0))
		return 0;
	t = framereadouttime;
	return 1;
}

/* ---- Overlap and clipping ---- */

int TAVO_COMMAND::expose_during_readout() const
{
	if (!is_no_overlap_internal() && !is_no_overlap_external())
		return 1;
	// A start trigger is judged by the internal flag, like the internal source. The order matters
	// below too: a pulse trigger overlaps even in multi-gate mode, because it is tested first.
	if (is_triggersource_internal() || is_triggermode_start())
		return !is_no_overlap_internal();
	if (is_triggeractive_pulse())
		return 1;
	if (is_triggermode_multigate())
		return 0;
	return !is_no_overlap_external();
}

int TAVO_COMMAND::is_minimum_exposure_clipped_by_framereadouttime() const
{
	if (!is_clip_by_readout_internal() && !is_clip_by_readout_external())
		return 0;
	// The trigger picks the flag as in expose_during_readout, but pulse and multi-gate triggers
	// have no exception here.
	if (is_triggersource_internal() || is_triggermode_start())
		return is_clip_by_readout_internal();
	return is_clip_by_readout_external();
}

int TAVO_COMMAND::is_minimum_exposuretime_vertical_dump() const
{
	switch (cameramodel) {
	case 57:
	case 58:
	case 59:
	case 63:
	case 114:
		return AMD.is_same('E') && EMD.is_same('L');
	default:
		return 0;
	}
}

/* ---- Frame interval ---- */

int TAVO_COMMAND::framecountfactor() const
{
	if (is_sensormode_area() && is_triggersource_internal()) {
		// FSN counts from zero, so a value of 3 gives the factor 4. IFN holds the factor itself
		// and counts only with IPR 'I'. FSN wins when both are readable.
		if (FSN.is_readable())
			return FSN.get_value() + 1;
		if (IFN.is_readable() && IPR.is_same('I'))
			return IFN.get_value();
	}
	return 1;
}

namespace {

/* The timing object's answers that are 0 when it gives none. */
struct timingvalues
{
	double R = 0, E = 0, B = 0;
};

// Asks the timing object anew, whereas the member get_framereadouttime returns the cached value.
// The two can differ until update_framereadouttime has run.
double framereadout(const TAVO_COMMAND &c)
{
	double t = 0;
	if (!c.timinginfo || !c.timinginfo->get_framereadouttime(c, t))
		return 0;
	return t;
}

double linereadout(const TAVO_COMMAND &c)
{
	double t = 0;
	if (!c.timinginfo || !c.timinginfo->get_linereadouttime(c, t))
		return 0;
	return t;
}

/* The shortest trigger blanking of the model, its default when the timing object gives none. */
double mintriggerblanking(const TAVO_COMMAND &c)
{
	double m = 0;
	if (!c.timinginfo || !c.timinginfo->get_mintriggerblanking(c, m))
		m = c.triggerblanking_default;
	return m;
}

double cyclicperiod(const TAVO_COMMAND &c)
{
	double t = 0;
	if (!c.timinginfo || !c.timinginfo->get_cyclictriggerperiod(c, t))
		return 0;
	return t;
}

// The exposure comes through the command set's own get_exposuretime, so a fixed exposure enters
// the frame interval as the trigger period. A failed query leaves its part at 0 and does not fail
// the caller.
timingvalues values(const TAVO_COMMAND &c)
{
	timingvalues v;
	v.R = framereadout(c);
	if (!c.get_exposuretime(v.E))
		v.E = 0;
	if (!c.get_blankingtime(v.B))
		v.B = 0;
	return v;
}

} // namespace

int TAVO_COMMAND::get_frameinterval(double &t) const
{
	const timingvalues v = values(*this);
	double r = 0;
	// Here the interval is the readout whatever the exposure, so this case answers before the
	// trigger test and also holds for trigger modes refused below.
	if (exposuretiming == 13) {
		r = v.R;
	} else {
		if (!is_triggersource_internal() && !is_triggeractive_edge() && !is_triggermode_start())
			return 0;
		if (!expose_during_readout()) {
			r = v.E + v.B;
		} else if (exposuretiming == 3 && is_sensormode_area()) {
			r = v.E + v.R;
		} else if (is_using_master_pulse()) {
			r = v.E + v.R + mintriggerblanking(*this);
			// In these modes the OPH setting above its lower bound adds lines: a value of 12 with
			// bound 2 and a line readout of 10 us adds 100 us.
			if ((AMD.is_same('L') || AMD.is_same('D')) && (LSM.is_same('I') || LSM.is_same('S'))) {
				double L = 0;
				if (timinginfo && timinginfo->get_linereadouttime(*this, L)) {
					int32_t lo = 0, hi = 0, st = 0;
					OPH.get_support_range(0, lo, hi, st);
					r += (OPH.get_value(0) - lo) * L;
				}
			}
		} else if (is_cyclic_trigger()) {
			double C = cyclicperiod(*this);
			// The cyclic period C hides that much of the exposure. With C 8 ms and R 10 ms, an
			// exposure of 5 ms gives 10 ms, and one of 12 ms gives 12 + 10 - 8 = 14 ms.
			r = C > v.E ? v.R : v.E + v.R - C;
		} else {
			// Overlapped frames follow each other at the slower of readout and exposure plus
			// blanking. With R 10 ms and B 1 ms, an exposure of 5 ms gives 10 ms and one of 20 ms
			// gives 21 ms.
			r = v.R > v.E + v.B ? v.R : v.E + v.B;
		}
	}
	// PET is added before the frame factor, so it is multiplied as well: (10 + 2) * 4 = 48. The
	// range function keeps the same order.
	if (PET.is_readable())
		r += PET.get_value();
	if (is_sensormode_area() && is_triggersource_internal())
		r *= framecountfactor();
	t = r;
	return 1;
}

int TAVO_COMMAND::get_frameinterval_range(double &min, double &max, double &step) const
{
	double lo = 0, hi = 0, st = 0;
	// The exposure range is the starting point; each case below shifts or raises its ends, and the
	// step changes only with the frame factor.
	if (!get_exposuretime_range(lo, hi, st))
		return 0;
	const timingvalues v = values(*this);
	if (sensorkind == 40) {
		if (!IPR.is_same('I')) {
			// Without IPR 'I' the interval is never below 1/30, and the upper end is lifted to it
			// when exposure plus readout is shorter. With IPR 'I' the exposure range passes
			// unchanged.
			lo = 1.0 / 30;
			hi += v.R;
			if (hi < lo)
				hi = lo;
		}
	} else if (!expose_during_readout()) {
		lo += v.R;
		hi += v.R;
	} else if (is_using_master_pulse()) {
		const double M = mintriggerblanking(*this);
		if ((AMD.is_same('L') || AMD.is_same('D')) && OPH.is_supported() && (LSM.is_same('I') || LSM.is_same('S'))) {
			double L = 0;
			get_lineinterval(L);
			int32_t low = 0, high = 0, s = 0;
			OPH.get_support_range(0, low, high, s);
			// The span starts at the larger of the lower bound and the OPH value at index 1. With
			// low 2, that value 5, high 105 and L 10 us, hi lies 1 ms above lo. Here lo is built
			// from the current exposure, not from the shortest one.
			if (OPH.get_value(1) > low)
				low = OPH.get_value(1);
			lo = v.E + v.R + M;
			hi = lo + (double)(high - low) * L;
		} else {
			lo += v.R + M;
			hi += v.R + M;
		}
	} else if (lo == hi) {
		// A single possible exposure must give a single interval, so both ends move together.
		if (v.R > lo + v.B) {
			lo = hi = v.R;
		} else {
			lo += v.B;
			hi += v.B;
		}
	} else if (v.R > lo + v.B) {
		// The readout is the floor of overlapped frames: exposures of 1 to 50 ms with a 10 ms
		// readout and 1 ms blanking give 10 to 50 ms.
		lo = v.R;
		if (v.R > hi)
			hi = v.R;
	} else {
		lo += v.B;
	}
	if (PET.is_readable()) {
		lo += PET.get_value();
		hi += PET.get_value();
	}
	// A start trigger is admitted here too, but framecountfactor gives 1 unless the source counts
	// as internal, so only then do the values grow.
	if (is_sensormode_area() && (is_triggersource_internal() || is_triggermode_start())) {
		const int F = framecountfactor();
		lo *= F;
		hi *= F;
		st *= F;
	}
	min = lo;
	max = hi;
	step = st;
	return 1;
}

// Works out the interval for a given exposure e instead of the current one. Master pulse has no
// case of its own and PET is not added, so the result can differ from get_frameinterval for the
// same exposure.
int TAVO_COMMAND::exposure_to_frameinterval(double e, double &t) const
{
	if (!is_triggersource_internal() && !is_triggeractive_edge())
		return 0;
	const timingvalues v = values(*this);
	double r;
	if (exposuretiming == 13) {
		r = v.R;
	} else if (!expose_during_readout()) {
		r = e + v.B;
	} else if (exposuretiming == 3 && is_sensormode_area()) {
		r = e + v.R;
	} else if (is_cyclic_trigger()) {
		double C = cyclicperiod(*this);
		r = C > e ? v.R : e + v.R - C;
	} else {
		r = v.R > e + v.B ? v.R : e + v.B;
	}
	if (is_sensormode_area() && is_triggersource_internal()) {
		if (FSN.is_readable())
			r *= FSN.get_value() + 1;
		else if (IFN.is_readable())
			r *= IFN.get_value();
	}
	t = r;
	return 1;
}

int TAVO_COMMAND::frameinterval_to_exposure(double t, double &e) const
{
	if (is_sensormode_area() && is_triggersource_internal()) {
		const int F = framecountfactor();
		// IFN can make the factor 0, hence the test before dividing. An interval of 40 ms with
		// factor 4 is 10 ms per frame.
		if (F != 0)
			t /= F;
	}
	// With timing 13 the interval does not depend on the exposure, so there is nothing to invert.
	if (exposuretiming == 13 || (!is_triggersource_internal() && !is_triggeractive_edge()))
		return 0;
	const timingvalues v = values(*this);
	if (!expose_during_readout()) {
		e = t - v.B;
	} else if (exposuretiming == 3 && is_sensormode_area()) {
		e = t - v.R;
	} else if (is_cyclic_trigger()) {
		double C = cyclicperiod(*this);
		// Every exposure up to C gives the interval R, and the longest of them, C, is returned.
		// With C 8 ms and R 10 ms, an interval of 14 ms gives back 12 ms.
		e = t == v.R ? C : C + t - v.R;
	} else {
		// When t equals the readout, many exposures fit, and this yields the longest: 10 ms with 1
		// ms blanking gives 9 ms.
		e = t - v.B;
	}
	return 1;
}

/* ---- Line interval ---- */

int TAVO_COMMAND::get_lineinterval(double &t) const
{
	if (!(baseclock > 0))
		return 0;
	const double clock = baseclock;
	double r = 0;
	if (cameramodel == 90) {
		int64_t count = HLN.get_value();
		int64_t v = SVB.get_value();
		// Above 81, SVB sets a least line length that HLN cannot undercut: 100 gives 30 * 100 +
		// 570 = 3570 clocks, which replaces an HLN of 3000. The 64-bit type keeps the product from
		// overflowing.
		if (v > 81 && 30 * v + 570 > count)
			count = 30 * v + 570;
		r = count / clock;
	} else if (cameramodel == 134) {
		const double L = linereadout(*this);
		if (is_triggersource_internal()) {
			r = L;
		} else if (AMD.is_same('E')) {
			r = HLN.get_value() / clock + L;
		} else {
			int32_t min = 0, max = 0, step = 0;
			HLN.get_support_range(min, max, step);
			// Outside AMD 'E' only the part of HLN above its minimum lengthens the line: 1500 with
			// minimum 1000 at a clock of 1 MHz gives L plus 500 us.
			r = HLN.get_value() / clock + L - min / clock;
		}
	} else if (AMD.is_same('X')) {
		r = HLX.get_value() / clock;
	} else {
		if (!HLN.is_readable())
			return 0;
		r = HLN.get_value() / clock;
		if (optflags25 & OPTFLAGS25_LINEINTERVAL_RULE)
			r += SVB.get_value() * lineinterval_unit + lineinterval_offset;
	}
	t = r;
	// t is written even when the result is 0, so a caller that tests only t could take a zero
	// interval as an answer.
	return r > 0;
}

int TAVO_COMMAND::get_lineinterval_range(double &min, double &max, double &step) const
{
	int32_t cmin = 0, cmax = 0, cstep = 0;
	double offset = 0;
	if (AMD.is_same('X')) {
		HLX.get_support_range(cmin, cmax, cstep);
	} else if (HLN.is_supported()) {
		HLN.get_support_range(cmin, cmax, cstep);
		if (cameramodel == 134 && baseclock > 0) {
			const double L = linereadout(*this);
			if (AMD.is_same('E') && !is_triggersource_internal()) {
				offset = L;
			} else {
				int32_t count = is_triggersource_internal() ? HLN.get_value() : cmin;
				// The offset makes the reference count stand for the line readout. With an
				// external trigger, a minimum of 1000 at 1 MHz and L of 3 ms, it is 2 ms, so the
				// range starts at 3 ms. A negative offset is held at 0.
				offset = L - count / baseclock;
				if (offset < 0)
					offset = 0;
			}
		}
	} else {
		// No count is involved, so this answers before the clock test: a linerate_max of 10000
		// gives intervals from 100 us to 10 ms.
		if ((exposuretype_internal == 38 || exposuretype_internal == 29) && linerate_max > 0) {
			// The frame grabber makes the line rate.
			min = 1 / linerate_max;
			max = 0.01;
			step = 1e-6;
			return 1;
		}
		return 0;
	}
	if (internallinerate) {
		if (optflags25 & OPTFLAGS25_LINEINTERVAL_RULE) {
			offset = SVB.get_value() * lineinterval_unit + lineinterval_offset;
		} else {
			int64_t v = SVB.get_value();
			if (v > 81)
				cmin = timing_sat32(30 * v + 570);
		}
	}
	if (!(baseclock > 0))
		return 0;
	min = cmin / baseclock + offset;
	max = cmax / baseclock + offset;
	step = cstep / baseclock;
	// All three must be positive, so a range with step 0 returns 0 although its ends have been
	// written.
	return min > 0 && max > 0 && step > 0;
}

int TAVO_COMMAND::get_frame_lineinterval(double &t) const
{
	if ((cameramodel != 99 && cameramodel != 115 && cameramodel != 102) || !HLN.is_supported())
		return 0;
	if (AMD.is_same('L') || AMD.is_same('D')) {
		if (!(baseclock > 0))
			return 0;
		t = HLN.get_value() / baseclock;
		return 1;
	}
	// Outside AMD 'L' and 'D' the line readout applies, and HLN has no say. The return is 1 even
	// when the timing object gives no readout and t is 0.
	t = linereadout(*this);
	return 1;
}

int TAVO_COMMAND::get_frame_lineinterval_range(double &min, double &max, double &step) const
{
	if ((cameramodel != 99 && cameramodel != 115 && cameramodel != 102) || !HLN.is_supported())
		return 0;
	if (AMD.is_same('L') || AMD.is_same('D')) {
		if (!(baseclock > 0))
			return 0;
		int32_t cmin = 0, cmax = 0, cstep = 0;
		HLN.get_support_range(cmin, cmax, cstep);
		min = cmin / baseclock;
		max = cmax / baseclock;
		step = cstep / baseclock;
		return 1;
	}
	min = max = linereadout(*this);
	step = 0;
	return 1;
}

int TAVO_COMMAND::is_internallinerate_use_grabber() const
{
	return exposuretype_internal == 29 || exposuretype_internal == 38;
}

int TAVO_COMMAND::is_internallinerate_supported() const
{
	// A line rate made by the grabber is excluded first, whatever internal sync commands the model
	// has.
	if (is_internallinerate_use_grabber())
		return 0;
	if (synccmd_tdiinternal || synccmd_tdi2internal || synccmd_lineinternal)
		return 1;
	// This command alone counts only while internallinerate is set, unlike the three above.
	if (synccmd_lineinternal2)
		return internallinerate != 0;
	return 0;
}

/* ---- Trigger blanking and interval ---- */

namespace {

/*
 * R and M of the trigger rules: the line readout in line-data mode, else the
 * frame readout the view keeps cached (as the guards read it); no blanking
 * for TDI letters.
 */
void readout_and_blanking(const TAVO_COMMAND &c, double &R, double &M)
{
	R = 0;
	if (c.is_linedataoutmode())
		R = linereadout(c);
	else if (!c.get_framereadouttime(R))
		R = 0;
	M = c.AMD.is_same('T') || c.AMD.is_same('X') ? 0 : mintriggerblanking(c);
}

} // namespace

int TAVO_COMMAND::get_minimum_trigger_blanking(double &t) const
{
	double R = 0, M = 0;
	readout_and_blanking(*this, R, M);
	// For a pulse trigger the blanking time alone counts; the readout and the least trigger
	// blanking do not enter.
	if (is_triggeractive_pulse()) {
		double b = 0;
		if (!get_blankingtime(b))
			b = 0;
		t = b;
	} else if (expose_during_readout()) {
		double C = is_cyclic_trigger() ? cyclicperiod(*this) : 0;
		// With overlap the next trigger may come a cyclic period before the readout ends: R 10, C
		// 8 and M 1 give 3.
		t = R - C + M;
	} else if (is_linedataoutmode() && is_triggeractive_edge()) {
		t = M;
	} else {
		t = M + R;
	}
	return 1;
}

int TAVO_COMMAND::get_minimum_trigger_interval(double &t) const
{
	double R = 0, M = 0;
	readout_and_blanking(*this, R, M);
	double V = 0;
	if (!get_invalidexposureperiod(V))
		V = 0;
	double E = 0;
	if (cameramodel == 134 && AMD.is_support('E')) {
		if (is_triggersource_internal()) {
			t = R + M + V;
		} else {
			if (!get_exposuretime(E))
				E = 0;
			t = E + R;
		}
		return 1;
	}
	if (is_triggeractive_pulse()) {
		t = R + M + V;
		return 1;
	}
	double C = is_cyclic_trigger() ? cyclicperiod(*this) : 0;
	// A level trigger leaves the exposure to the signal, so the shortest one allowed is used.
	// Without a range it counts as 0.
	if (is_triggeractive_level()) {
		double lo = 0, hi = 0, st = 0;
		if (get_exposuretime_range(lo, hi, st))
			E = lo;
	} else if (!get_exposuretime(E)) {
		E = 0;
	}
	// Without a cyclic period exposure and readout add up. With one, E from C upward counts alone,
	// otherwise R: for C 8 and R 10, an E of 5 gives 10 and an E of 12 gives 12, each plus M and
	// V.
	if (C == 0)
		t = E + R + M + V;
	else
		t = (E >= C ? E : R) + M + V;
	return 1;
}

void TAVO_COMMAND::update_timinginfo()
{
	switch (cameramodel) {
	case 57:
	case 58:
	case 59:
	case 63: {
		// ASL decides whether SSP or SSP2 holds the speed letter. The result serves
		// mintriggerblanking when the timing object gives no value, so this must run again after
		// one of these commands changes.
		char speed = ASL.is_same('G') ? SSP.get_value() : SSP2.get_value();
		switch (speed) {
		case 'H':
			triggerblanking_default = 0.0015;
			break;
		case 'M':
			triggerblanking_default = 0.006;
			break;
		case 'S':
			triggerblanking_default = 0.024;
			break;
		default:
			triggerblanking_default = 0.00075;
			break;
		}
		break;
	}
	default:
		break;
	}
}

/* ---- Exposure to command values ---- */

namespace {

double clamp_into(double v, const cmd_real &c)
{
	double min = 0, max = 0, step = 0;
	c.get_support_range(min, max, step);
	// The minimum is applied last, so it wins if the two limits ever cross.
	if (v > max)
		v = max;
	if (v < min)
		v = min;
	return v;
}

/* ceil((t - base) / unit) held in the command's range; 0 without a unit.
 * A time on the grid that the division leaves a hair above its count
 * (40 us in 0.1 us units is 400.00000000000006) is that count. */
int count_of(double t, double base, double unit, const cmd_long &c, int &count)
{
	if (!(unit > 0) || !isfinite(t))
		return 0; // without a time unit no count stands for a time
	// The allowance is a millionth of a unit, so a real excess still rounds up: 400.01 becomes
	// 401.
	int64_t n = timing_count(ceil((t - base) / unit - 1e-6));
	int32_t lo = 0, hi = 0, st = 0;
	if (c.get_support_range(lo, hi, st))
		n = timing_clamp64(n, lo, hi);
	count = timing_sat32(n);
	return 1;
}

} // namespace

int TAVO_COMMAND::exposuretime_to_aet(double t, double &aet) const
{
	if (!timinginfo || timinginfo->exposuretime_to_aet(*this, t, aet) != TIMING_OK)
		return 0;
	// A time outside the range still succeeds, with the nearest limit as the result, so the value
	// can stand for another exposure than the one asked for.
	aet = clamp_into(aet, AET);
	return 1;
}

int TAVO_COMMAND::exposuretime_to_aet_vw(double t, int index, double &aet) const
{
	if (!timinginfo || timinginfo->exposuretime_to_aet_vw(*this, t, index, aet) != TIMING_OK)
		return 0;
	aet = clamp_into(aet, AET_ch);
	return 1;
}

int TAVO_COMMAND::exposuretime_to_usw(double t, int &usw) const
{
	return count_of(t, usw_base, us_unit, USW, usw);
}

int TAVO_COMMAND::delaytime_to_uso(double t, int &uso) const
{
	return count_of(t, uso_base, us_unit, USO, uso);
}

/* ---- Ultra shutter ---- */

int TAVO_COMMAND::get_ultra_shutter_offset(double &t) const
{
	t = uso_base;
	if (USO.is_readable())
		t += USO.get_value() * us_unit;
	return 1;
}

int TAVO_COMMAND::get_ultra_shutter_width(double &t) const
{
	t = usw_base;
	if (USW.is_readable())
		t += USW.get_value() * us_unit;
	return 1;
}

int TAVO_COMMAND::get_ultra_shutter_offset_default(double &t) const
{
	t = uso_base;
	if (USO.is_supported())
		t += USO.get_valuedefault() * us_unit;
	return 1;
}

int TAVO_COMMAND::get_ultra_shutter_width_default(double &t) const
{
	t = usw_base;
	if (USW.is_supported()) {
		int64_t d = USW.get_valuedefault();
		int64_t uso = USO.get_value();
		// Offset and width share one limit: with limit 1000, offset 900 and default 300, the width
		// is cut to 100. A limit of 0 means none.
		if (usousw_limit && d + uso > usousw_limit)
			d = usousw_limit - uso;
		t += (double)d * us_unit;
	}
	return 1;
}

int TAVO_COMMAND::get_ultra_shutter_offset_range(double &min, double &max, double &step) const
{
	int32_t lo = 0, hi = 0, st = 0;
	if (!USO.is_supported() || !USO.get_support_range(lo, hi, st)) {
		// The outputs are filled with the fixed base and step 0 even though the call returns 0.
		min = max = uso_base;
		step = 0;
		return 0;
	}
	min = lo * us_unit + uso_base;
	max = hi * us_unit + uso_base;
	step = st * us_unit;
	return 1;
}

int TAVO_COMMAND::get_ultra_shutter_width_range(double &min, double &max, double &step) const
{
	int32_t lo = 0, hi = 0, st = 0;
	if (!USW.is_supported() || !USW.get_support_range(lo, hi, st)) {
		min = max = usw_base;
		step = 0;
		return 0;
	}
	if (usousw_limit)
		hi = timing_sat32((int64_t)usousw_limit - USO.get_value());
	min = lo * us_unit + usw_base;
	max = hi * us_unit + usw_base;
	step = st * us_unit;
	return 1;
}

/* ---- Reply time-out and model adjustments ---- */

int TAVO_COMMAND::get_timeout(const command *cmd) const
{
	double T = (cmd ? cmd->get_timeout() : 0) + 1000 * framereadouttime;
	// Mode 1 takes the larger of two waits, not their sum. A command time-out of 100, a readout of
	// 0.05 s and an exposure of 2 s compare 150 with 2050, and the result is 3 * 2050 + 1000 =
	// 7150.
	if (timeoutmode == 1) {
		double E = 0;
		if (!get_exposuretime(E))
			E = 0;
		double withexposure = 1000 * (E + framereadouttime);
		if (withexposure > T)
			T = withexposure;
	}
	return timing_int32(3 * T + 1000);
}

int TAVO_COMMAND::set_triggerinterval(double t)
{
	triggerinterval = t;
	return 1;
}

void TAVO_COMMAND::force_enable_framebundle()
{
	if (cameramodel != 99)
		return;
	optflags18 |= OPTFLAGS18_FRAMEBUNDLE;
	framebundle_scheme = 2;
}

void TAVO_COMMAND::reset_syncread_systemblank()
{
	if (cameramodel != 115 || tavo_versioncompare(VER.get_text(), "0.22") < 0)
		return;
	// Only the readable and settable bits are removed; other support bits stay, and no branch here
	// sets the two again.
	if (ESN.get_value() == 3)
		ESP.set_support(ESP.get_support() & ~(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE));
}
