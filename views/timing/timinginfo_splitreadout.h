/*
 * The computations shared by the split-readout area cameras (K17816 and
 * K30910-22): both classes keep the same constants under the same names,
 * so one set of operations serves both; the class's three switches
 * (split-view limits, which SSW word, OMD 'P') select where they differ.
 *
 * A line is h clocks (`get_hclockcount`) of the model's clock; without a
 * clock or with a line of no clocks nothing can be computed, so the getters
 * answer not available and the conversions 5 instead of dividing by zero.
 */
#pragma once

#include <math.h>

#include "TAVOCMD.h"
#include "timinginfo.h"
#include "timingmath.h"

template <class T> struct splitreadout
{
	/* X available (either support bit) and X is c. */
	static bool avail_is(const cmd_char &x, char c) { return x.is_supported() && x.is_same(c); }
	static bool linemode_L(const TAVO_COMMAND &cmd) { return avail_is(cmd.AMD, 'L'); }
	static bool linemode_D(const TAVO_COMMAND &cmd) { return avail_is(cmd.AMD, 'D'); }
	static bool linemode(const TAVO_COMMAND &cmd) { return linemode_L(cmd) || linemode_D(cmd); }
	static bool slow(const TAVO_COMMAND &cmd) { return avail_is(cmd.SSP, 'S'); }
	static bool external(const TAVO_COMMAND &cmd)
	{
		return cmd.AMD.is_same('E') && (cmd.EMD.is_same('E') || cmd.EMD.is_same('L'));
	}
	static bool subarray(const TAVO_COMMAND &cmd) { return avail_is(cmd.SMD, 'W'); }
	/* SSW bit 0x400: the camera's own minimum exposure applies. */
	static bool ssw_minimum(const TAVO_COMMAND &cmd)
	{
		const cmd_hexlong &ssw = T::ssw_channel1 ? cmd.SSW_1 : cmd.SSW;
		return ssw.is_readable() && (ssw.get_value() & 0x400) != 0;
	}

	static int hclockcount(const T &o, const TAVO_COMMAND &cmd)
	{
		if (linemode(cmd))
			return cmd.HLN.get_value();
		bool s = slow(cmd);
		if (external(cmd))
			return s ? o.hclock_slow_ext : o.hclock_normal_ext;
		return s ? o.hclock_slow : o.hclock_normal;
	}

	/* Seconds of one line; false when there is no clock or no line. */
	static bool linetime(const T &o, const TAVO_COMMAND &cmd, double &L)
	{
		int h = o.get_hclockcount(cmd);
		if (!(cmd.baseclock > 0) || h <= 0)
			return false;
		L = h / cmd.baseclock;
		return true;
	}

	/* The minimum exposure for the scan speed and trigger. */
	static double chosen_minimum(const T &o, const TAVO_COMMAND &cmd)
	{
		bool ext = external(cmd);
		if (slow(cmd))
			return ext ? o.min_exposure_slow_ext : o.min_exposure_slow;
		return ext ? o.min_exposure_ext : o.min_exposure;
	}

	static bool minimum_fields(const T &o) { return o.min_exposure > 0 && o.min_exposure_ext > 0; }

	/* Lines of the exposure window in the line modes ('L' full or SVW, 'D' half or the third SDV value). */
	static int64_t linemode_lines(const T &o, const TAVO_COMMAND &cmd)
	{
		int64_t n;
		if (linemode_L(cmd))
			n = subarray(cmd) ? cmd.SVW.get_value() : cmd.get_sensor_height();
		else
			n = subarray(cmd) ? cmd.SDV.get_value(2) : cmd.get_sensor_height() / 2;
		return n + o.line_mode_extra_lines;
	}

	static int framereadouttime(const T &o, const TAVO_COMMAND &cmd, double &t)
	{
		double L = 0;
		if (!linetime(o, cmd, L))
			return 0;
		int64_t n, extra;
		if (linemode_L(cmd)) {
			n = subarray(cmd) ? cmd.SVW.get_value() : cmd.get_sensor_height();
			extra = 9;
		} else {
			n = subarray(cmd) ? cmd.SDV.get_value(2) : cmd.get_sensor_height() / 2;
			if (linemode_D(cmd)) {
				extra = 9;
			} else {
				extra = o.readout_extra_lines;
				// A frame read in halves needs no extra lines where the split view can be used.
				char wmd = cmd.WMD.get_value();
				if (cmd.SMD.is_supported() && cmd.SMD.is_support('W') &&
				    (cmd.AMD.is_same('E') || cmd.SMD.is_same('W') ||
				     (cmd.AMD.is_same('W') && (wmd == 'E' || wmd == 'L' || wmd == 'R'))))
					extra = 0;
			}
		}
		t = L * (double)(n + extra);
		return 1;
	}

	static int linereadouttime(const TAVO_COMMAND &cmd, double &t)
	{
		if (!(cmd.baseclock > 0))
			return 0;
		if (cmd.HLN.is_supported() && (cmd.AMD.is_same('L') || cmd.AMD.is_same('D')))
			t = cmd.HLN.get_value() / cmd.baseclock;
		else
			t = 2592 / cmd.baseclock; // the normal line, whatever the scan speed
		return 1;
	}

	static const timingtable *timingtable_of(const T &o, const TAVO_COMMAND &cmd)
	{
		bool line = (cmd.AMD.is_support('L') && cmd.AMD.is_same('L')) ||
			    (cmd.OMD.is_support('D') && cmd.OMD.is_same('D')) ||
			    (T::omd_p_linemode && cmd.OMD.is_support('P') && cmd.OMD.is_same('P'));
		bool s = cmd.SSP.is_readable() && cmd.SSP.is_same('S');
		if (cmd.AMD.is_readable() && cmd.AMD.is_same('E')) {
			if (line)
				return o.table_normal_ext;
			if (cmd.EMD.is_same('E') || cmd.EMD.is_same('L'))
				return s ? o.table_slow_ext : o.table_normal_ext;
			return s ? o.table_slow : o.table_normal;
		}
		if (line)
			return o.table_normal;
		return s ? o.table_slow : o.table_normal;
	}

	static int triggerdelay_synchronous(const T &o, const TAVO_COMMAND &cmd)
	{
		if (avail_is(cmd.ESP, 'F'))
			return cmd.ESN.get_value() + 2;
		return o.sync_delay_lines;
	}

	/* Whole lines of h clocks in an exposure e; a remainder of a whole clock or more adds a line. */
	static double lines_of(double e, double clock, int h)
	{
		double n = floor(e * clock / h);
		if (e * clock - n * h >= 1)
			n += 1;
		return n;
	}

	static int exposuretime_to_aet(const T &o, const TAVO_COMMAND &cmd, double e, double &aet)
	{
		double L = 0, R = 0, min = 0, max = 0, step = 0;
		if (!linetime(o, cmd, L) || !o.get_framereadouttime(cmd, R) || !cmd.AET.get_support_range(min, max, step))
			return TIMING_NOTSUPPORTED;
		double clock = cmd.baseclock;
		int h = o.get_hclockcount(cmd);
		if (linemode(cmd)) {
			min = timing_floorstep(L, step);
			double m = timing_floorstep(R, step);
			if (m < max)
				max = m;
		} else if (!ssw_minimum(cmd) && minimum_fields(o)) {
			min = chosen_minimum(o, cmd);
			if (R < min)
				min = timing_floorstep(R, step);
		}
		double n = lines_of(e, clock, h);
		double v = timing_floorstep(n * h / clock, step);
		if (v > max)
			v = max;
		if (v < min)
			v = min;
		aet = v;
		return TIMING_OK;
	}

	static int aet_to_exposuretime(const T &o, const TAVO_COMMAND &cmd, double a, double &e)
	{
		double L = 0, R = 0, amin = 0, amax = 0, step = 0;
		if (!linetime(o, cmd, L) || !o.get_framereadouttime(cmd, R) || !cmd.AET.get_support_range(amin, amax, step))
			return TIMING_NOTSUPPORTED;
		double clock = cmd.baseclock;
		int h = o.get_hclockcount(cmd);
		double min, max;
		if (linemode(cmd)) {
			min = L;
			double m = timing_ceilstep((double)linemode_lines(o, cmd) * L, step);
			max = m < amax ? m : amax;
		} else if (!ssw_minimum(cmd) && minimum_fields(o)) {
			min = chosen_minimum(o, cmd);
			if (R < min)
				min = R;
			double floor_ = external(cmd) ? o.min_exposure_floor_ext : o.min_exposure_floor;
			if (min < floor_)
				min = floor_;
			max = amax;
		} else {
			min = amin;
			max = amax;
		}
		// Below one line the camera still exposes one line.
		double n = floor(a * clock / h);
		if (n < 1)
			n = 1;
		else if (a * clock - n * h >= 1)
			n += 1;
		double t = n * h / clock;
		if (t < min)
			t = min;
		if (t > max)
			t = max;
		e = t;
		return TIMING_OK;
	}

	/* Split-view exposure limits (AMD 'W' of the models that have them); false elsewhere. */
	static bool splitview_range(const T &o, const TAVO_COMMAND &cmd, double R, double &min, double &max)
	{
		if constexpr (T::splitview_limits) {
			if (!cmd.AMD.is_same('W'))
				return false;
			bool s = slow(cmd);
			double lo = s ? o.split_exposure_min_slow : o.split_exposure_min;
			double hi = s ? o.split_exposure_max_slow : o.split_exposure_max;
			if ((cmd.is_triggersource_internal() || cmd.is_triggermode_start()) && !cmd.splitview_fullrange) {
				// Internal and start triggers keep the split view at its minimum unless the model allows the full range.
				min = R < lo ? R : lo;
				max = lo;
			} else {
				min = lo;
				max = hi;
			}
			return true;
		} else {
			(void)o;
			(void)cmd;
			(void)R;
			(void)min;
			(void)max;
			return false;
		}
	}

	/* The split view's shorter exposure limit. */
	static double splitview_minimum(const T &o, const TAVO_COMMAND &cmd)
	{
		if constexpr (T::splitview_limits)
			return slow(cmd) ? o.split_exposure_min_slow : o.split_exposure_min;
		(void)o;
		(void)cmd;
		return 0;
	}

	static int exposuretime_range(const T &o, const TAVO_COMMAND &cmd, double &rmin, double &rmax, double &rstep)
	{
		double L = 0, R = 0, min = 0, max = 0, step = 0;
		if (!linetime(o, cmd, L) || !o.get_framereadouttime(cmd, R) || !cmd.AET.get_support_range(min, max, step))
			return 0;
		if (linemode(cmd)) {
			min = L;
			double m = timing_floorstep((double)linemode_lines(o, cmd) * L, step);
			if (m < max)
				max = m;
		} else if (splitview_range(o, cmd, R, min, max)) {
			// The split view's own limits.
		} else if (!ssw_minimum(cmd) && minimum_fields(o)) {
			bool ext = external(cmd);
			double m = chosen_minimum(o, cmd);
			if (min < m)
				min = m;
			if ((!T::splitview_limits || !ext) && R < min)
				min = R;
			double floor_ = ext ? o.min_exposure_floor_ext : o.min_exposure_floor;
			if (min < floor_)
				min = floor_;
		}
		o.aet_to_exposuretime(cmd, min, min);
		o.aet_to_exposuretime(cmd, max, max);
		if (cmd.AMD.is_same('E') && cmd.EMD.is_readable() && cmd.EMD.get_value() == 'S')
			min = R; // synchronous readout: each exposure lasts one readout at least
		rmin = min;
		rmax = max;
		rstep = step;
		return 1;
	}

	static int query_exposuretime(const T &o, const TAVO_COMMAND &cmd, double &e, int k)
	{
		if (!linemode(cmd))
			return o.timinginfo::query_exposuretime(cmd, e, k);
		double L = 0, min = 0, max = 0, step = 0;
		if (!linetime(o, cmd, L) || !o.get_exposuretime_range(cmd, min, max, step))
			return TIMING_NOTSUPPORTED;
		double clock = cmd.baseclock;
		int h = o.get_hclockcount(cmd);
		double n = lines_of(e, clock, h);
		if (k < 0 && n < -(double)k)
			return TIMING_OUTOFRANGE;
		double v = (double)h * (k + n);
		if (v <= min * clock - h || v >= max * clock + h)
			return TIMING_OUTOFRANGE;
		e = (k + n) * h / clock;
		return TIMING_OK;
	}

	static int mintriggerblanking(const T &o, const TAVO_COMMAND &cmd, double &t)
	{
		if (!(cmd.baseclock > 0))
			return 0;
		bool line = T::splitview_limits ? linemode(cmd) : (linemode_L(cmd) || cmd.AMD.is_same('D'));
		double k, L;
		if (line) {
			k = 1;
			L = cmd.HLN.get_value();
			if ((cmd.LSM.is_same('I') || cmd.LSM.is_same('S')) && !cmd.OPH.is_supported())
				L = 0;
		} else if (cmd.AMD.is_same('W')) {
			k = 0;
			L = !cmd.WMD.is_support('I') && !cmd.WMD.is_support('S') ? o.hclock_normal_ext : 0;
		} else if (cmd.AMD.is_same('N') || cmd.AMD.is_same('S')) {
			t = 0;
			return 1;
		} else {
			k = cmd.EMD.is_same('L') ? 5 : 0;
			L = o.hclock_normal_ext;
		}
		t = (k + o.blanking_extra_lines) * L / cmd.baseclock;
		return 1;
	}

	/* Lines of the output delay OPH beyond its shortest setting. */
	static int64_t oph_lines(const TAVO_COMMAND &cmd)
	{
		int32_t lo = 0, hi = 0, st = 0;
		cmd.OPH.get_support_range(0, lo, hi, st);
		int64_t d = (int64_t)cmd.OPH.get_value(1) - lo;
		return d > 0 ? d : 0;
	}

	/* Invalid lines of an edge or level trigger. */
	static int32_t trigger_invalid_lines(const T &o, const TAVO_COMMAND &cmd, bool use_atg)
	{
		if (use_atg && avail_is(cmd.ATG, 'O'))
			return o.invalid_lines_alt;
		if (cmd.SMD.is_same('W'))
			return o.invalid_lines_subarray;
		return o.invalid_lines;
	}

	static int invalidexposureperiod(const T &o, const TAVO_COMMAND &cmd, double &t)
	{
		if (!(o.invalid_exposure_max > 0))
			return 0;
		double L = 0, R = 0;
		if (!linetime(o, cmd, L) || !o.get_framereadouttime(cmd, R))
			return 0;
		double sync = o.get_triggerdelayline_synchronous(cmd) * L;
		if (linemode(cmd)) {
			t = o.invalid_lines * L + oph_lines(cmd) * L;
			return 1;
		}
		if (cmd.AMD.is_same('W')) {
			char wmd = cmd.WMD.get_value();
			double E;
			if (!cmd.SRM.is_readable() || cmd.SRM.is_same('F') || cmd.SRM.is_same('N')) {
				double a = cmd.WET_T.get_value(), b = cmd.WET_B.get_value();
				E = a > b ? a : b;
			} else {
				E = cmd.AET.get_value();
			}
			if (wmd == 'I' || wmd == 'S' || wmd == 'U') {
				if (E <= o.invalid_exposure_max)
					t = fabs(R - E);
				else
					t = o.invalid_exposure_max + (wmd == 'S' || wmd == 'U' ? sync : 0);
			} else if (wmd == 'E' || wmd == 'L') {
				t = trigger_invalid_lines(o, cmd, true) * L;
			} else {
				t = sync;
			}
			return 1;
		}
		if (cmd.AMD.is_same('N') || cmd.AMD.is_same('S')) {
			double E = cmd.AET.get_value();
			if (E <= o.invalid_exposure_max)
				t = fabs(R - E);
			else
				t = o.invalid_exposure_max + (cmd.AMD.is_same('S') ? sync : 0);
			return 1;
		}
		if (cmd.EMD.is_same('E') || cmd.EMD.is_same('L'))
			t = trigger_invalid_lines(o, cmd, true) * L;
		else
			t = sync;
		return 1;
	}

	static int invalidexposureperiod_range(const T &o, const TAVO_COMMAND &cmd, double &min, double &max, double &step)
	{
		if (!(o.invalid_exposure_max > 0))
			return 0;
		double L = 0;
		if (!linetime(o, cmd, L))
			return 0;
		char wmd = cmd.WMD.get_value();
		if (linemode(cmd)) {
			if (cmd.LSM.is_same('I') || cmd.LSM.is_same('S')) {
				if (!o.get_exposuretime_range(cmd, min, max, step))
					return 0;
				max = o.invalid_exposure_max;
			} else {
				min = max = o.invalid_lines * L;
				step = 0;
			}
			double d = oph_lines(cmd) * L;
			min += d;
			max += d;
			step += L;
			return 1;
		}
		if ((cmd.AMD.is_same('W') && (wmd == 'I' || wmd == 'S' || wmd == 'U')) || cmd.AMD.is_same('N') ||
		    cmd.AMD.is_same('S')) {
			if (!o.get_exposuretime_range(cmd, min, max, step))
				return 0;
			min = 0;
			max = o.invalid_exposure_max;
			return 1;
		}
		bool edgelevel = cmd.AMD.is_same('W') ? (wmd == 'E' || wmd == 'L') : (cmd.EMD.is_same('E') || cmd.EMD.is_same('L'));
		if (edgelevel)
			min = max = trigger_invalid_lines(o, cmd, false) * L;
		else
			min = max = o.get_triggerdelayline_synchronous(cmd) * L;
		step = 0;
		return 1;
	}

	static int exposuretime_single(const T &o, const TAVO_COMMAND &cmd, double &t)
	{
		if (T::splitview_limits && (cmd.AMD.is_same('W') || cmd.AMD.is_same('D'))) {
			double a = 0, b = 0;
			if (!o.get_exposuretime(cmd, a, b))
				return 0;
			t = a > b ? a : b;
			return 1;
		}
		return o.aet_to_exposuretime(cmd, cmd.AET.get_value(), t) == TIMING_OK ? 1 : 0;
	}

	static int exposuretime_pair(const T &o, const TAVO_COMMAND &cmd, double &t1, double &t2)
	{
		double a, b;
		if (T::splitview_limits) {
			if (!cmd.WET_T.is_supported() || !cmd.WET_B.is_supported())
				return 0;
			a = cmd.WET_T.get_value();
			b = cmd.WET_B.get_value();
			if (cmd.AMD.is_same('W')) {
				double lo = splitview_minimum(o, cmd);
				// Both halves expose alike unless each is long enough on its own.
				if (!(a >= lo && b >= lo))
					a = b = a > b ? a : b;
			}
		} else {
			if (!cmd.WET_T.is_supported())
				return 0;
			a = cmd.WET_B.get_value();
			b = cmd.WET_T.get_value();
		}
		if (o.aet_to_exposuretime(cmd, a, t1) != TIMING_OK || o.aet_to_exposuretime(cmd, b, t2) != TIMING_OK)
			return 0;
		return 1;
	}
};
