/*
 * timinginfo_K60487_34: the clock grid of the exposure, its limit and
 * range with the dual mode, the exposure and default on the grid, and the
 * readout and invalid period.
 */
#include "timinginfo_K60487_34.h"

#include <math.h>
#include <strings.h>

#include "TAVOCMD.h"
#include "timinginfo_K4957_69.h"
#include "timingmath.h"

// Computes exposures on a grid of clock counts and picks the readout table. get_clockcount
// supplies the minimum and step in clocks, get_maxvalue_aet the upper limit, and
// get_exposuretime_range joins them in seconds and applies the dual mode. The current and default
// exposures both start from that range, so a change to the grid reaches them too. The table
// pointers start out null and must be set before the readout can use them.
timinginfo_K60487_34::timinginfo_K60487_34() : table_tns1(nullptr), table_tns4(nullptr), table_ext(nullptr)
{
}

timinginfo_K60487_34::~timinginfo_K60487_34() = default;

int timinginfo_K60487_34::get_clockcount(const TAVO_COMMAND &cmd, int32_t &c0, int32_t &c1) const
{
	int32_t tns = cmd.TNS.get_value();
	int64_t height = cmd.get_sensor_height();
	if (cmd.SMD.get_value() == 'N') {
		if (tns == 1) {
			c0 = 3406;
			c1 = 1304;
			return 1;
		}
		if (tns == 4) {
			// Firmware before 2.59 starts its internal-trigger exposure later.
			bool early = !cmd.AMD.is_same('E') && strcasecmp(cmd.VER.get_text(), "2.59") < 0;
			// With AMD 'E' the 522 clocks apply whatever the firmware; the step stays the same in
			// both cases.
			c0 = early ? 2444 : 522;
			c1 = 342;
			return 1;
		}
		return 0;
	}
	if (tns == 1) {
		// Outside scan mode 'N' the minimum grows by one step per sensor line. A height of 1024
		// gives 1024 * 1304 + 65304 = 1400600 clocks. The height is held in 64 bits so the product
		// cannot overflow before it is saturated.
		c0 = timing_sat32(height * 1304 + 65304);
		c1 = 1304;
		return 1;
	}
	if (tns == 4) {
		c0 = timing_sat32(height * 342 + 64342);
		c1 = 342;
		return 1;
	}
	return 0;
}

int timinginfo_K60487_34::get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const
{
	double amin = 0, amax = 0, astep = 0;
	if (!cmd.AET.get_support_range(amin, amax, astep))
		return 0;
	double m = amax;
	int32_t c0 = 0, c1 = 0;
	double clock = cmd.baseclock;
	// The limit counts only when it is positive, below the AET maximum and a clock grid exists;
	// otherwise the AET maximum stands.
	if (cmd.exposure_limit > 0 && cmd.exposure_limit < amax && clock > 0 && get_clockcount(cmd, c0, c1) && c1 > 0) {
		// The limit lifted onto the clock grid.
		double lo = c0 / clock, s = c1 / clock;
		// The limit moves up to a grid point. At 10 MHz with c0 3406 and c1 1304, a limit of 1 ms
		// lies 5.06 steps above 340.6 us, so 6 steps give 1.123 ms.
		double v = timing_ceilq((cmd.exposure_limit - lo) / s) * s + lo;
		if (v < m)
			m = v;
	}
	max = m;
	// The unit is the step of the AET setting, not the clock grid step.
	unit = astep;
	return 1;
}

int timinginfo_K60487_34::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	double amin = 0, amax = 0, astep = 0, clock = cmd.baseclock;
	int32_t c0 = 0, c1 = 0;
	if (!(clock > 0) || !cmd.AET.get_support_range(amin, amax, astep) || !get_clockcount(cmd, c0, c1))
		return 0;
	double lo = c0 / clock, s = c1 / clock, hi = amax, unit = 0;
	get_maxvalue_aet(cmd, hi, unit);
	if (cmd.SMD.get_value() == 'D') {
		if (cmd.dualmode_selector == 1) {
			lo *= cmd.dualmode_divisor;
			// The step is taken from c0 again because lo has just been multiplied by the divisor.
			s = 2 * (c0 / clock);
		} else {
			// Other selectors in scan mode 'D' leave one fixed exposure, shown as equal limits and
			// a step of 0.
			hi = lo;
			s = 0;
		}
	}
	min = lo;
	max = hi;
	step = s;
	return 1;
}

int timinginfo_K60487_34::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	double min = 0, max = 0, step = 0;
	if (!get_exposuretime_range(cmd, min, max, step))
		return 0;
	double aet = cmd.AET.get_value();
	if (cmd.SMD.get_value() == 'N') {
		t = step > 0 ? timing_floorstep(aet - min, step) + min : min;
	} else if (cmd.dualmode_selector == 1) {
		if (cmd.dualmode_divisor == 0)
			return 0;
		// In scan mode 'D' the range minimum already holds the divisor, so dividing recovers the
		// base time. A base of 35 ms with divisor 2 and numerator 3 has a minimum of 70 ms and
		// exposes 105 ms.
		t = cmd.dualmode_numerator * (min / cmd.dualmode_divisor);
	} else {
		// AET is brought into the range first, then taken down to the grid point at or below it.
		if (aet < min)
			aet = min;
		if (aet > max)
			aet = max;
		t = step > 0 ? timing_floorstep(aet - min, step) + min : min;
	}
	return 1;
}

int timinginfo_K60487_34::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	double min = 0, max = 0, step = 0;
	if (!get_exposuretime_range(cmd, min, max, step))
		return 0;
	double d = cmd.AET.get_valuedefault();
	// A fixed exposure has equal limits, so one of these two branches takes it and its step of 0
	// does not reach the rounding. In between, the default goes up to the grid, while the current
	// exposure goes down.
	if (d <= min)
		t = min;
	else if (d >= max)
		t = max;
	else
		t = timing_roundup(d - min, step) + min;
	return 1;
}

int timinginfo_K60487_34::get_blankingtime(const TAVO_COMMAND &cmd, double &t) const
{
	if (cmd.dualmode_selector == 2 && cmd.SMD.get_value() == 'D') {
		t = 0.005;
		return 1;
	}
	return get_framereadouttime(cmd, t);
}

int timinginfo_K60487_34::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	return timinginfo_K4957_69::rowsum_readout(cmd, get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1), t);
}

const timingtable *timinginfo_K60487_34::get_timingtable(triggersource, const TAVO_COMMAND &cmd, int) const
{
	// AMD 'E' comes before the tap count, so the external table serves one and four taps alike.
	// Other tap counts without 'E' get null.
	if (cmd.AMD.is_supported() && cmd.AMD.is_same('E'))
		return table_ext;
	switch (cmd.TNS.get_value()) {
	case 1:
		return table_tns1;
	case 4:
		return table_tns4;
	default:
		return nullptr;
	}
}

int timinginfo_K60487_34::get_invalidexposureperiod(const TAVO_COMMAND &cmd, double &t) const
{
	// This asks whether AMD offers 'E', not whether it is set now.
	if (!(cmd.baseclock > 0) || !cmd.AMD.is_supported() || !cmd.AMD.is_support('E'))
		return 0;
	t = 122 / cmd.baseclock;
	return 1;
}

int timinginfo_K60487_34::get_invalidexposureperiod_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	double t = 0;
	if (!get_invalidexposureperiod(cmd, t))
		return 0;
	min = max = t;
	step = 0;
	return 1;
}

int timinginfo_K60487_34::get_cyclictriggerperiod(const TAVO_COMMAND &, double &) const
{
	return 0;
}

int timinginfo_K60487_34::exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const
{
	return timinginfo_K4957_69::stepped_aet(*this, cmd, t, aet);
}
