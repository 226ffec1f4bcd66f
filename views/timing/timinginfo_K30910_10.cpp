/*
 * timinginfo_K30910_10: exposure rounded through the model's table for the
 * output area, its range, the conversion to the AET time and the invalid
 * exposure period of an edge trigger.
 */
#include "timinginfo_K30910_10.h"

#include "TAVOCMD.h"
#include "timingmath.h"
#include "timingtables.h"

timinginfo_K30910_10::timinginfo_K30910_10() = default;

timinginfo_K30910_10::~timinginfo_K30910_10() = default;

const timingtable *timinginfo_K30910_10::get_timingtable(triggersource, const TAVO_COMMAND &, int) const
{
	return timingtable_K30910_10_spx1;
}

// Turns t into a count of the table's exposure lines and that count back into a time. If the table
// gives no positive count, t is rounded to the AET step and the count is 0, which tells
// exposuretime_to_aet that the time did not come from the table. On NOADDRESS and NOTKNOWN neither
// t nor the count is written.
timinginfo_K30910_10::rounding timinginfo_K30910_10::round_time(const TAVO_COMMAND &cmd, double &t, int32_t *count) const
{
	CAMERAADDRESS a = {0, 0, 0, 0};
	if (!cmd.get_output_cameraaddress(a))
		return NOADDRESS;
	const timingtable *table = get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1);
	if (timingtable_unknown(table))
		return NOTKNOWN;
	double max = 0, step = 0;
	// Only the step is used, for the fallback below.
	get_maxvalue_aet(cmd, max, step);
	int32_t n = 0;
	if (calc_sht_from_exposuretime(n, cmd, table, t, a.voffset, a.height, a.width) && n > 0) {
		t = calc_exposuretime_from_sht(cmd, table, n, a.voffset, a.height, a.width);
	} else {
		n = 0;
		t = timing_roundup(t, step);
	}
	if (count)
		*count = n;
	return ROUNDED;
}

int timinginfo_K30910_10::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	double v = cmd.AET.get_value();
	// NOADDRESS is not a failure here: v then still holds the AET value, which is reported
	// unrounded.
	if (round_time(cmd, v, nullptr) == NOTKNOWN)
		return 0;
	t = v;
	return 1;
}

int timinginfo_K30910_10::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	double lo = 0, hi = 0, s = 0;
	if (!(cmd.baseclock > 0) || !cmd.AET.get_support_range(lo, hi, s))
		return 0;
	if (round_time(cmd, lo, nullptr) == NOTKNOWN || round_time(cmd, hi, nullptr) == NOTKNOWN)
		return 0;
	char amd = cmd.AMD.get_value(), emd = cmd.EMD.get_value();
	if ((amd == 'E' && (emd == 'E' || emd == 'L') && cmd.ATG.is_same('O')) || (amd == 'S' && cmd.ATC.is_same('O')) ||
	    (amd == 'E' && emd == 'S')) {
		// Exposures that end with the readout cannot be shorter than it.
		if (!get_framereadouttime(cmd, lo))
			return 0;
	}
	min = lo;
	max = hi;
	// One line of 2200 clocks, the same line length as in get_framereadouttime.
	step = 2200 / cmd.baseclock;
	return 1;
}

int timinginfo_K30910_10::exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const
{
	double lo = 0, hi = 0, step = 0;
	cmd.AET.get_support_range(lo, hi, step);
	double v = t;
	int32_t n = 0;
	switch (round_time(cmd, v, &n)) {
	case NOTKNOWN:
		return TIMING_NOTSUPPORTED;
	case NOADDRESS:
		return TIMING_NOADDRESS;
	case ROUNDED:
		break;
	}
	// A time that did not come from the table is capped before the half step is taken off: with a
	// limit of 1 s and a step of 10 us, a request of 2 s gives 0.999995 s. A table time is not
	// capped until afterwards, so 1.000003 s gives 0.999998 s.
	if (n <= 0 && v > hi)
		v = hi;
	// Half a step below the exposure, so that the camera rounds it back up.
	v -= step / 2;
	// Taking off half a step puts an exposure at the minimum just below it, so it is raised again.
	if (v < lo)
		v = lo;
	if (v > hi)
		v = hi;
	aet = v;
	return TIMING_OK;
}

int timinginfo_K30910_10::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	if (!(cmd.baseclock > 0))
		return 0;
	char smd = cmd.SMD.get_value();
	// SMD 'N' and 'S' read the full sensor height, other modes the SVW height. For 2160 lines the
	// frame is 2205 * 2200 = 4,851,000 clocks.
	int64_t n = smd == 'N' || smd == 'S' ? cmd.get_sensor_height() : cmd.SVW.get_value();
	t = (double)(n + 45) * 2200 / cmd.baseclock;
	return 1;
}

// For an edge trigger this is the part of the readout that the exposure does not cover: a 30 ms
// readout with a 10 ms exposure gives 20 ms, and an exposure as long as the readout or longer
// gives 0. Other triggers are left to the base class.
int timinginfo_K30910_10::get_invalidexposureperiod(const TAVO_COMMAND &cmd, double &t) const
{
	if (!cmd.is_triggeractive_edge())
		return timinginfo::get_invalidexposureperiod(cmd, t);
	double R = 0, E = 0;
	// Both times are asked of cmd rather than of this object's own methods, and start at 0 so that
	// the subtraction has defined values.
	cmd.get_framereadouttime(R);
	cmd.get_exposuretime(E);
	t = R - E > 0 ? R - E : 0;
	return 1;
}

int timinginfo_K30910_10::get_blankingtime(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}

int timinginfo_K30910_10::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = cmd.AET.get_valuedefault();
	return 1;
}

int timinginfo_K30910_10::get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const
{
	return aet_maxvalue(cmd, max, unit);
}
