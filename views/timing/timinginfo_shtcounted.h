/*
 * The area-mode computations shared by the SHT-counted TDI cameras
 * (K50289-401 and its K17021 prototype): SHT counts whole shortest line
 * periods L (the HLN minimum) and includes the N lines of the readout, so
 * the exposure is (SHT - N) x L. N is the sensor height plus a model's
 * extra lines. Without a clock or a line period nothing is given.
 */
#pragma once

#include "TAVOCMD.h"
#include "timinginfo.h"
#include "timinginfo_linesensor.h"
#include "timingmath.h"

struct shtcounted
{
	int32_t extra; // lines of the readout beyond the sensor height

	int64_t N(const TAVO_COMMAND &cmd) const { return (int64_t)cmd.get_sensor_height() + extra; }

	static bool L(const TAVO_COMMAND &cmd, double &l)
	{
		if (!(cmd.baseclock > 0))
			return false;
		l = linesensor_hlnmin(cmd) / cmd.baseclock;
		return l > 0;
	}

	int exposuretime(const TAVO_COMMAND &cmd, double &t) const
	{
		double l = 0;
		if (!L(cmd, l))
			return 0;
		t = ((double)cmd.SHT.get_value() - N(cmd)) * l;
		return 1;
	}

	int range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
	{
		double l = 0;
		int32_t lo = 0, hi = 0, st = 0;
		if (!L(cmd, l) || !cmd.SHT.get_support_range(lo, hi, st))
			return 0;
		min = ((double)lo - N(cmd)) * l;
		max = ((double)hi - N(cmd)) * l;
		step = st * l;
		return 1;
	}

	int defaultexposure(const TAVO_COMMAND &cmd, double &t) const
	{
		double l = 0;
		if (!L(cmd, l))
			return 0;
		if (cmd.AMD.is_same('T')) {
			t = cmd.get_sensor_height() * l;
			return 1;
		}
		int32_t lo = 0, hi = 0, st = 0;
		cmd.SHT.get_support_range(lo, hi, st);
		t = ((double)lo - N(cmd)) * l;
		return 1;
	}

	int framereadout(const TAVO_COMMAND &cmd, double &t) const
	{
		if (cmd.AMD.is_same('T')) {
			if (!(cmd.baseclock > 0))
				return 0;
			t = (double)cmd.HLN.get_value() * cmd.framelines / cmd.baseclock;
			return 1;
		}
		double l = 0;
		if (!L(cmd, l))
			return 0;
		t = N(cmd) * l;
		return 1;
	}

	/* Nearest whole line (halves go down) plus the readout lines, inside the SHT range. */
	int to_sht(const TAVO_COMMAND &cmd, double t, int &sht) const
	{
		if (cmd.AMD.is_same('T'))
			return TIMING_OK;
		double l = 0;
		if (!L(cmd, l))
			return TIMING_NOTSUPPORTED;
		int64_t n = timing_count(timing_ceilq(t / l - 0.5)) + N(cmd);
		int32_t lo = 0, hi = 0, st = 0;
		if (cmd.SHT.get_support_range(lo, hi, st))
			n = timing_clamp64(n, lo, hi);
		sht = timing_sat32(n);
		return TIMING_OK;
	}

	int from_sht(const TAVO_COMMAND &cmd, double &t, int sht) const
	{
		if (cmd.AMD.is_same('T'))
			return TIMING_OK;
		double l = 0;
		if (!L(cmd, l))
			return TIMING_NOTSUPPORTED;
		int64_t m = (int64_t)sht - N(cmd);
		int32_t lo = 0, hi = 0, st = 0;
		if (cmd.SHT.get_support_range(lo, hi, st))
			m = timing_clamp64(m, lo - N(cmd), hi - N(cmd));
		t = l * m;
		return TIMING_OK;
	}

	int query(const timinginfo &o, const TAVO_COMMAND &cmd, double &t, int k) const
	{
		if (cmd.AMD.is_same('T'))
			return o.timinginfo::query_exposuretime(cmd, t, k);
		int n = 0;
		int r = o.exposuretime_to_sht(cmd, t, n);
		if (r != TIMING_OK)
			return r;
		if (k < 0 && (int64_t)n + k <= 0)
			return TIMING_OUTOFRANGE;
		return o.exposuretime_from_sht(cmd, t, timing_sat32((int64_t)n + k));
	}

	static int maxvalue_sht(const TAVO_COMMAND &cmd, int &shtmax)
	{
		int32_t lo = 0, hi = 0, st = 0;
		shtmax = cmd.SHT.get_support_range(lo, hi, st) ? hi : cmd.SHT.get_value();
		return 1;
	}

	static int minvalue_sht(const TAVO_COMMAND &cmd, int &shtmin)
	{
		int32_t lo = 0, hi = 0, st = 0;
		if (!cmd.SHT.get_support_range(lo, hi, st))
			return 0;
		shtmin = lo;
		return 1;
	}
};
