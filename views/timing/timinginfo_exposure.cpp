/*
 * timinginfo: the exposure the current commands give, per colour, the
 * exposure range and step, and the default exposure, each by the exposure
 * scheme type of the current settings.
 */
#include "timinginfo.h"

#include <math.h>

#include "TAVOCMD.h"
#include "timingmath.h"

namespace {

bool in(int v, int lo, int hi)
{
	return v >= lo && v <= hi;
}

/* Sensor trigger types of an external trigger, as the exposure getter reads them. */
bool external_exposure(int st)
{
	return in(st, 4, 20) || in(st, 29, 31) || in(st, 38, 41);
}

bool external_rgb(int st)
{
	// Differs from external_exposure in sensor trigger types 19 and 20, which are not external
	// here.
	return in(st, 4, 18) || in(st, 29, 31) || in(st, 38, 41);
}

bool nmd_normal(const TAVO_COMMAND &cmd)
{
	// In this state the exposure is the frame's whole exposure part, and the getters below ignore
	// the SHT and colour counts.
	return cmd.is_triggersource_internal() && cmd.NMD.is_readable() && cmd.NMD.get_value() == 'N';
}

} // namespace

double timinginfo::nonexposing_minimum(const TAVO_COMMAND &cmd, const tablecontext &c) const
{
	if (cmd.is_minimum_exposuretime_vertical_dump())
		return calc_vertical_dump(c.clock, c.table, c.V, c.H, c.W);
	// The row that ends the frame section gives one exposure unit.
	static const timingtable none = {0, 0, 0, 0, 0, 0};
	// The all-zero row stands in for a null table: its flags of 0 stop the walk at once, so r can
	// be dereferenced either way. The walk also stops at the terminator when no end row exists.
	const timingtable *r = c.table ? c.table : &none;
	while (r->flags != 0 && !(r->flags & TIMINGTABLE_END))
		++r;
	return (double)timingtable_rowclocks(*r, c.W) / c.clock;
}

int timinginfo::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	// The scheme type picks a branch that leaves its result in v, in seconds. A branch that fails
	// clears ok or returns 0, and t is then not written; the shared ending rounds v into t. The
	// default branch is the exception and writes t itself.
	int type = exposuretype(cmd, external_exposure(cmd.get_sensortriggertype(0)));
	tablecontext c = context(cmd, TRIGGERSOURCE_CURRENT, 0);
	double aetmax = 0, unit = 0;
	double v = 0;

	// AET as the camera counts it: the SHT time of the lines it covers, else
	// the AET rounded up to its unit; never above the AET maximum.
	auto aet_exposure = [&](double &out) -> bool {
		get_maxvalue_aet(cmd, aetmax, unit);
		double a = cmd.AET.get_value();
		if (aetmax < a)
			a = aetmax;
		if (!c.usable())
			return false;
		int32_t n = 0;
		if (calc_sht_from_exposuretime(n, cmd, c.table, a, c.V, c.H, c.W))
			out = sht_time(cmd, c, n);
		else
			out = unit > 0 ? timing_roundup(a, unit) : a;
		if (out > aetmax)
			out = aetmax;
		return true;
	};
	auto clipped_exposure = [&](double &out) -> bool {
		get_maxvalue_aet(cmd, aetmax, unit);
		double a = cmd.AET.get_value();
		if (aetmax < a)
			a = aetmax;
		if (cmd.is_minimum_exposure_clipped_by_framereadouttime()) {
			double d = 0;
			if (!get_defaultexposuretime(cmd, d))
				return false;
			// An AET below the default exposure is lifted to it: 0.01 s with a default of 0.033 s
			// gives 0.033 s. This path returns before the unit rounding and the cap.
			if (a < d) {
				out = d;
				return true;
			}
		}
		out = unit > 0 ? timing_roundup(a, unit) : a;
		if (out > aetmax)
			out = aetmax;
		return true;
	};
	// Line clocks per line times the sensor height (TDI).
	auto tdi_exposure = [&](const cmd_long &lines) -> bool {
		int64_t b = cmd.SMD.is_same('S') ? cmd.SPX.get_cameravalue() : 1;
		if (b <= 0 || !(cmd.baseclock > 0))
			return false;
		// The product is widened to 64 bits before multiplying, as height times clocks can pass 32
		// bits. With 1024 lines, 1000 clocks and binning 2 it is 512000 clocks, or 0.0512 s at 10
		// MHz.
		v = (double)((int64_t)cmd.get_sensor_height() * lines.get_value() / b) / cmd.baseclock;
		return true;
	};
	auto sht_exposure = [&](double &out) -> bool {
		int m = 0;
		get_maxvalue_sht(cmd, m);
		if (!c.usable())
			return false;
		if (nmd_normal(cmd)) {
			out = calc_frameexposuretime(c.clock, c.table, c.V, c.H, c.W);
			return true;
		}
		int32_t n = cmd.SHT.get_value();
		// A maximum of 0 means no limit, so the count is cut only against a nonzero one.
		if (m != 0 && n > m)
			n = m;
		out = sht_time(cmd, c, n);
		return true;
	};

	bool ok = true;
	switch (type) {
	case 28:
	case 32:
		if (cmd.AMD.is_same('T'))
			ok = tdi_exposure(cmd.HLN);
		else if (cmd.AMD.is_same('X'))
			ok = tdi_exposure(cmd.HLX);
		else
			ok = aet_exposure(v);
		break;
	case 2:
		ok = aet_exposure(v);
		break;
	case 3:
		ok = clipped_exposure(v);
		break;
	case 31:
		// The floor at the default exposure can apply only when readout clipping holds for both
		// the internal and the external trigger.
		if (cmd.is_clip_by_readout_internal() && cmd.is_clip_by_readout_external())
			ok = clipped_exposure(v);
		else
			ok = aet_exposure(v);
		break;
	case 4: {
		int fblmax = 0, shtmax = 0;
		get_maxvalue_fblsht(cmd, fblmax, shtmax);
		if (!c.usable())
			return 0;
		// NMD chooses the unit: 'S' counts SHT lines, 'F' counts whole frame exposures, and other
		// letters mean one frame. An SHT maximum of 0 is no limit, whereas FBL is cut to its
		// maximum even when that is 0.
		if (cmd.NMD.get_value() == 'S') {
			int32_t n = cmd.SHT.get_value();
			if (shtmax > 0 && n > shtmax)
				n = shtmax;
			v = sht_time(cmd, c, n);
		} else {
			double F = calc_frameexposuretime(c.clock, c.table, c.V, c.H, c.W);
			if (cmd.NMD.get_value() == 'F') {
				int32_t n = cmd.FBL.get_value();
				if (fblmax < n)
					n = fblmax;
				v = n * F;
			} else {
				v = F;
			}
		}
		break;
	}
	case 5:
	case 11: {
		double R = 0;
		if (!get_framereadouttime(cmd, R))
			return 0;
		// The count is in whole frame readouts: 3 with a readout of 0.04 s gives 0.12 s.
		v = R * (type == 5 ? cmd.FBL.get_value() : cmd.AET_long.get_value());
		break;
	}
	case 6:
		ok = sht_exposure(v);
		break;
	case 7: {
		int m = 0;
		get_maxvalue_sht(cmd, m);
		if (!c.usable())
			return 0;
		int32_t n = cmd.EST.get_value();
		if (m >= 1 && n > m)
			n = m;
		v = sht_time(cmd, c, n);
		// Without a count limit the time itself is held to the exposure maximum.
		if (m == 0 && v > get_exposuretime_max())
			v = get_exposuretime_max();
		break;
	}
	case 8:
		ok = tdi_exposure(cmd.HLN);
		break;
	case 9:
		if (!(cmd.baseclock > 0))
			return 0;
		v = cmd.HLN.get_value() / cmd.baseclock;
		break;
	case 13: {
		int m = 0;
		get_maxvalue_sht(cmd, m);
		if (!c.usable())
			return 0;
		// Without an SHT maximum, one is derived from the longest exposure. If no count fits, m
		// stays 0 and the stored count is cut to 0 below.
		if (m == 0) {
			int32_t n = 0;
			if (calc_sht_from_exposuretime(n, cmd, c.table, get_exposuretime_max(), c.V, c.H, c.W))
				m = n;
		}
		int32_t n = cmd.sht_stored < m ? cmd.sht_stored : m;
		v = sht_time(cmd, c, n);
		break;
	}
	case 14:
		v = cmd.exposure_us * 1e-6;
		break;
	case 18:
	case 19: {
		char amd = cmd.AMD.get_value();
		if (amd != 'N' && amd != 'I') {
			// EST counts steps of 10 microseconds from 1, so 1 gives 0 s and 101 gives 1 ms.
			v = (cmd.EST.get_value() - 1) * 1e-5;
		} else if (!cmd.SMD.is_same('N')) {
			if (!(cmd.baseclock > 0))
				return 0;
			double hln = cmd.HLN.get_value() / cmd.baseclock;
			int32_t sv = cmd.SVB.get_value();
			if (cmd.is_svb_timing()) {
				v = (hln > 0 ? hln : 0) + sv * cmd.lineinterval_unit + cmd.lineinterval_offset;
			} else {
				// The exposure is the longer of the HLN time and a floor set by SVB. The floor is
				// 100 microseconds below 82 and then grows: SVB 100 needs 3570 clocks, or 357
				// microseconds at 10 MHz.
				double lo = sv < 82 ? 1e-4 : (30.0 * sv + 570) / cmd.baseclock;
				v = lo > hln ? lo : hln;
			}
		} else {
			ok = sht_exposure(v);
		}
		break;
	}
	case 23:
	case 29:
		if (type == 29 && cmd.AMD.is_same('T')) {
			double uso = 0, usw = 0;
			cmd.get_ultra_shutter_offset(uso);
			cmd.get_ultra_shutter_width(usw);
			// Each line exposes for what the ultra shutter offset and width leave of the trigger
			// interval. An interval of 100 microseconds less 30, over 1000 lines, gives 0.07 s.
			v = cmd.get_sensor_height() * (cmd.triggerinterval - (uso + usw));
		} else {
			if (!c.usable())
				return 0;
			if (nmd_normal(cmd)) {
				v = calc_frameexposuretime(c.clock, c.table, c.V, c.H, c.W);
			} else {
				int32_t r, g, b;
				if (cmd.colorcount_mst) {
					r = cmd.MST.get_value(0);
					g = cmd.MST.get_value(1);
					b = cmd.MST.get_value(2);
				} else {
					r = cmd.SHT_R.get_value();
					g = cmd.SHT_G.get_value();
					b = cmd.SHT_B.get_value();
				}
				// A single exposure is reported for the three colours, the longest one;
				// get_rgbexposuretime gives them separately.
				int32_t n = r > g ? r : g;
				if (b > n)
					n = b;
				v = sht_time(cmd, c, n);
			}
		}
		break;
	case 30:
		cmd.get_ultra_shutter_width(v);
		break;
	case 36:
	case 38:
		v = cmd.AET.get_value();
		break;
	case 39:
		// A fixed value that no command changes, equal to the maximum get_exposuretime_range gives
		// for this type.
		v = 0.03333333333333333;
		break;
	case 40: {
		int m = 0;
		get_maxvalue_sht(cmd, m);
		if (!c.usable())
			return 0;
		if (nmd_normal(cmd)) {
			v = calc_frameexposuretime(c.clock, c.table, c.V, c.H, c.W);
		} else {
			int32_t n = cmd.SHT.get_value();
			if (m > 0 && n > m)
				n = m;
			v = calc_exposuretime_from_sht_on_shtonly(cmd, c.table, n, c.V, c.H, c.W);
		}
		break;
	}
	case 41:
		v = cmd.fake_exposure[3];
		break;
	case 10:
	case 26:
		return 0;
	default:
		// A type without a scheme of its own exposes for the frame readout time under an internal
		// trigger. Under an external one the exposure is not known, so t is cleared and the call
		// fails.
		if (cmd.is_triggersource_internal())
			return get_framereadouttime(cmd, t);
		t = 0;
		return 0;
	}
	if (!ok)
		return 0;
	t = roundup(v);
	return 1;
}

int timinginfo::get_rgbexposuretime(const TAVO_COMMAND &cmd, double &r, double &g, double &b) const
{
	int type = exposuretype(cmd, external_rgb(cmd.get_sensortriggertype(0)));
	// Schemes without separate colours succeed with r, g and b untouched, so a caller must set
	// them beforehand or check the type.
	if (type != 23 && type != 29)
		return 1;
	tablecontext c = context(cmd, TRIGGERSOURCE_CURRENT);
	if (!c.usable())
		return 0;
	if (nmd_normal(cmd)) {
		r = g = b = calc_frameexposuretime(c.clock, c.table, c.V, c.H, c.W);
		return 1;
	}
	r = sht_time(cmd, c, cmd.MST.get_value(0));
	g = sht_time(cmd, c, cmd.MST.get_value(1));
	b = sht_time(cmd, c, cmd.MST.get_value(2));
	return 1;
}

int timinginfo::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	int32_t E = cmd.exposuretype_external, I = cmd.exposuretype_internal;
	// The default ultra shutter width applies to an external, non-alternate trigger in multigate
	// mode or with external type 30. The types excluded here take the frame default below even in
	// multigate mode.
	if (!cmd.is_triggersource_internal() && !cmd.is_alternatetrigger() && E != 19 && E != 28 && I != 38 &&
	    I != 32 && E != 36 && (cmd.is_triggermode_multigate() || E == 30)) {
		double w = 0;
		cmd.get_ultra_shutter_width_default(w);
		t = roundup(w);
		return 1;
	}
	// The internal table is asked for even under an external trigger, so this default is the
	// exposure part of an internally timed frame.
	tablecontext c = context(cmd, TRIGGERSOURCE_INTERNAL);
	if (!c.usable())
		return 0;
	t = roundup(calc_frameexposuretime(c.clock, c.table, c.V, c.H, c.W));
	return 1;
}

int timinginfo::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	// Start trigger mode and external types of 1 or less are handled with the internal scheme.
	bool external = !cmd.is_triggersource_internal() && !cmd.is_triggermode_start() && cmd.exposuretype_external > 1;
	int type = exposuretype(cmd, external);
	tablecontext c = context(cmd, TRIGGERSOURCE_CURRENT);
	double clock = cmd.baseclock;
	int zerosht = cmd.get_zerosht_permission();

	auto minimum = [&]() { return calc_minimum_exposuretime(c.clock, c.table, c.V, c.H, c.W, zerosht); };
	auto minstep = [&]() { return get_exposuretime_minimumstep(c.clock, c.table, c.W); };
	// The longest exposure: the SHT maximum's time, or the exposure maximum without one.
	auto top = [&](bool shtonly) {
		int m = 0;
		get_maxvalue_sht(cmd, m);
		if (m == 0)
			return get_exposuretime_max();
		if (shtonly)
			return calc_exposuretime_from_sht_on_shtonly(cmd, c.table, m, c.V, c.H, c.W);
		return sht_time(cmd, c, m);
	};
	// A count command's range in seconds, scaled by `scale` / clock.
	auto count_range = [&](const cmd_long &count, double scale) -> bool {
		if (!(clock > 0))
			return false;
		int32_t lo = 0, hi = 0, st = 0;
		count.get_support_range(lo, hi, st);
		// With a scale of 1000 lines at 10 MHz, a count range of 500 to 50000 clocks becomes 0.05
		// to 5 s.
		min = lo / clock * scale;
		max = hi / clock * scale;
		step = st / clock * scale;
		return true;
	};
	auto aet_range = [&]() {
		double lo = 0, hi = 0, st = 0;
		cmd.AET.get_support_range(lo, hi, st);
		min = lo;
		max = hi;
		step = st;
	};
	auto sht_range_type7 = [&]() -> bool {
		if (!c.usable())
			return false;
		min = minimum();
		max = top(false);
		step = minstep();
		return true;
	};

	// AET schemes: from the shortest exposure the table allows to the AET
	// maximum, in AET units, inside the AET command's range once it is known.
	auto aet_order = [&]() -> bool {
		if (!c.usable())
			return false;
		// A camera that cannot expose during readout has a different shortest exposure: the
		// vertical dump or the end row, not the table minimum.
		min = cmd.expose_during_readout() ? minimum() : nonexposing_minimum(cmd, c);
		double aetmax = 0, unit = 0;
		get_maxvalue_aet(cmd, aetmax, unit);
		max = aetmax;
		step = unit;
		double lo = 0, hi = 0, st = 0;
		// The command's range can only narrow the limits, never widen them, and the step stays the
		// AET unit.
		if ((cmd.AET.get_support() & COMMAND_SUPPORT_SETTABLE) && cmd.AET.get_support_range(lo, hi, st)) {
			if (min < lo)
				min = lo;
			if (max > hi)
				max = hi;
		}
		return true;
	};

	bool ok = true;
	// The order of these tests matters: types 2, 3, 6, 23 and 29 keep their own ranges under an
	// alternate trigger, while that trigger takes precedence over the types tested after it.
	if (type == 3 || type == 2) {
		ok = aet_order();
	} else if (type == 6 || type == 23 || type == 29) {
		if (!c.usable())
			return 0;
		min = minimum();
		int n = 0;
		get_minvalue_sht(cmd, n);
		// The table minimum is scaled by the smallest SHT count: 50 microseconds with a count of 3
		// gives 150. Counts of 0 and 1 leave it alone.
		if (n > 1)
			min *= n;
		max = top(false);
		step = minstep();
		if (type == 29 && cmd.AMD.is_same('T') && !cmd.is_alternatetrigger()) {
			if (!(cmd.linerate_max > 0))
				return 0;
			double uso = 0, usw = 0;
			cmd.get_ultra_shutter_offset(uso);
			cmd.get_ultra_shutter_width(usw);
			// The counterpart of the TDI exposure in get_exposuretime, with the shortest interval
			// the line rate permits: 10 kHz, 30 microseconds of offset and width and 1000 lines
			// give 0.07 s.
			min = cmd.get_sensor_height() * (1 / cmd.linerate_max - (uso + usw));
		}
	} else if (type == 10 || cmd.is_alternatetrigger()) {
		if (!(clock > 0))
			return 0;
		// These must be set before the level-trigger call, which takes them as its arguments.
		min = 1 / clock;
		max = exposuretime_max;
		step = 1 / clock;
		get_exposuretime_range_leveltrigger(min, max, step);
	} else if (type == 7) {
		ok = sht_range_type7();
	} else if (type == 4) {
		if (!c.usable())
			return 0;
		int fblmax = 0, shtmax = 0;
		get_maxvalue_fblsht(cmd, fblmax, shtmax);
		min = minimum();
		max = fblmax * calc_frameexposuretime(c.clock, c.table, c.V, c.H, c.W);
		// An upper limit of 0 or less means that none is set.
		if (cmd.exposuretime_upper > 0 && max > cmd.exposuretime_upper)
			max = cmd.exposuretime_upper;
		step = minstep();
	} else if (type == 5 || type == 11) {
		double R = 0;
		if (!get_framereadouttime(cmd, R))
			return 0;
		int32_t lo = 0, hi = 0, st = 0;
		(type == 5 ? cmd.FBL : cmd.AET_long).get_support_range(lo, hi, st);
		min = lo * R;
		max = hi * R;
		step = st * R;
	} else if (type == 26) {
		// The caller's values stand.
	} else if (type == 13) {
		min = 0.026699999999999995;
		step = 5.085714285714285e-05;
		max = 30000 + 0.026699999999999995 + step;
	} else if (type == 14) {
		min = 0.025;
		max = 2.0;
		step = 1e-6;
	} else if (type == 9) {
		ok = count_range(cmd.HLN, 1);
	} else if (type == 8) {
		int64_t b = 1;
		if (cmd.SMD.is_same('B'))
			b = cmd.SVB.get_cameravalue();
		else if (cmd.SMD.is_same('S'))
			b = cmd.SPX.get_cameravalue();
		if (b <= 0)
			return 0;
		// Binning divides the number of lines the charge passes, and with it the minimum, maximum
		// and step alike.
		ok = count_range(cmd.HLN, (double)cmd.get_sensor_height() / b);
	} else if (type == 19 || type == 18) {
		char amd = cmd.AMD.get_value();
		if ((amd == 'N' || amd == 'I') && cmd.SMD.get_value() == 'B') {
			if (!count_range(cmd.HLN, 1))
				return 0;
			int32_t v = cmd.SVB.get_value();
			double o = 0;
			if (type == 18 && cmd.is_svb_timing())
				o = v * cmd.lineinterval_unit + cmd.lineinterval_offset;
			// Both tests start the floor at SVB 82, as in get_exposuretime; type 18 has it only
			// without SVB timing, where o is 0. Dividing by clock is possible because count_range
			// has already refused a clock that is not positive.
			bool svb_floor = type == 19 ? v >= 82 : (!cmd.is_svb_timing() && v > 81);
			if (svb_floor)
				min = (30.0 * v + 570) / clock;
			min += o;
			max += o;
		} else if (amd == 'N' || amd == 'I') {
			if (type == 19) {
				ok = sht_range_type7();
			} else {
				if (!c.usable())
					return 0;
				// Type 18 starts at the time of an SHT count of 256, where type 19 starts at the
				// table minimum.
				min = sht_time(cmd, c, 256);
				max = top(false);
				step = minstep();
			}
		} else {
			min = 0;
			max = 1.0;
			step = 1e-5;
		}
	} else if (type == 28) {
		if (cmd.AMD.is_same('T')) {
			ok = count_range(cmd.HLN, cmd.get_sensor_height());
		} else if (cmd.AMD.is_same('X')) {
			ok = count_range(cmd.HLX, cmd.get_sensor_height());
		} else {
			ok = aet_order();
		}
	} else if (type == 30) {
		cmd.get_ultra_shutter_width_range(min, max, step);
	} else if (type == 31) {
		double lo = 0, hi = 0, st = 0;
		cmd.AET.get_support_range(lo, hi, st);
		// The minimum depends on the trigger: the table's own for AMD 'S' and for EMD other than
		// 'E' or 'L', the AET command's for edge, and the non-exposing one for level.
		if (cmd.AMD.is_same('S') || (!cmd.EMD.is_same('E') && !cmd.EMD.is_same('L'))) {
			if (!c.usable())
				return 0;
			min = minimum();
		} else if (cmd.EMD.is_same('E')) {
			min = lo;
		} else {
			if (!c.usable())
				return 0;
			min = nonexposing_minimum(cmd, c);
		}
		max = hi;
		step = st;
	} else if (type == 32) {
		if (!count_range(cmd.AMD.is_same('T') ? cmd.HLN : cmd.HLX, cmd.get_sensor_height()))
			return 0;
		// Returning here skips the common rounding below, so these limits stay exact clock
		// multiples.
		return 1;
	} else if (type == 38) {
		if (!(cmd.linerate_max > 0))
			return 0;
		aet_range();
		// The period of the highest line rate replaces the AET minimum: 20 kHz gives 50
		// microseconds.
		min = 1 / cmd.linerate_max;
	} else if (type == 39) {
		min = 0;
		max = 0.03333333333333333;
	} else if (type == 40) {
		if (!c.usable())
			return 0;
		max = top(true);
		step = get_exposuretime_minimumstep_on_shtonly(c.clock, c.table, c.W);
		if (!cmd.AMD.is_same('E') && !cmd.is_external_lineperiod()) {
			min = minimum();
			if (cmd.NMD.is_readable() && cmd.NMD.is_same('N')) {
				// Equal limits and a step of 0 tell the caller that the exposure is fixed.
				max = min;
				step = 0;
			}
		} else {
			min = step;
		}
	} else if (type == 36) {
		aet_range();
		if (cmd.EMD.is_same('E') || cmd.EMD.is_same('L'))
			min = cmd.SSP.is_same('H') ? 0.02 : 0.4;
	} else {
		double R = 0;
		if (!get_framereadouttime(cmd, R))
			return 0;
		// The remaining types offer a single exposure, the frame readout time, which is also what
		// get_exposuretime reports for its default case under an internal trigger.
		min = max = R;
		step = 0;
	}
	if (!ok)
		return 0;
	// Type 26 passes through here too, so the caller's own minimum and maximum come back rounded.
	// The step is not rounded.
	min = roundup(min);
	max = roundup(max);
	return 1;
}
