/*
 * timinginfo_standardtdi: exposure, range, line and frame times of the TDI
 * and area modes.
 */
#include "timinginfo_standardtdi.h"

#include "TAVOCMD.h"

// Computes times along two paths: with AMD 'T' they follow the current HLN, otherwise the lowest
// HLN the camera supports. shortestline supplies that lower bound and also serves as the clock
// check, so most getters call it first even when the TDI branch does not use its result.
timinginfo_standardtdi::timinginfo_standardtdi() : blankinglines(0)
{
}

bool timinginfo_standardtdi::shortestline(const TAVO_COMMAND &cmd, double &L)
{
	if (!(cmd.baseclock > 0))
		return false;
	int32_t lo = 0, hi = 0, st = 0;
	cmd.HLN.get_support_range(lo, hi, st);
	L = lo / cmd.baseclock;
	return true;
}

int timinginfo_standardtdi::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	double L = 0;
	if (!shortestline(cmd, L))
		return 0;
	int32_t h = cmd.get_sensor_height();
	// In TDI mode, HLN 1000 at 1 MHz over 128 sensor lines gives 0.128 s. In area mode FBL
	// multiplies the time of one full frame.
	if (cmd.AMD.is_same('T'))
		t = cmd.HLN.get_value() / cmd.baseclock * h;
	else
		t = cmd.FBL.get_value() * L * h;
	return 1;
}

int timinginfo_standardtdi::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	if (!(cmd.baseclock > 0))
		return 0;
	int32_t lo = 0, hi = 0, st = 0;
	if (cmd.AMD.is_same('T')) {
		double h = cmd.get_sensor_height();
		cmd.HLN.get_support_range(lo, hi, st);
		min = lo / cmd.baseclock * h;
		max = hi / cmd.baseclock * h;
		step = st / cmd.baseclock * h;
		return 1;
	}
	// Outside TDI mode the frame time is the unit of exposure, so the FBL limits and step scale by
	// it, which matches get_exposuretime.
	double R = 0;
	if (!get_framereadouttime(cmd, R))
		return 0;
	cmd.FBL.get_support_range(lo, hi, st);
	min = lo * R;
	max = hi * R;
	step = st * R;
	return 1;
}

int timinginfo_standardtdi::get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	double L = 0;
	if (!shortestline(cmd, L))
		return 0;
	// HLN sets the line time only when TMD is 'I' as well; other TDI settings report the shortest
	// line.
	if (cmd.AMD.is_same('T') && cmd.TMD.is_same('I'))
		t = cmd.HLN.get_value() / cmd.baseclock;
	else
		t = L;
	return 1;
}

int timinginfo_standardtdi::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	double L = 0;
	if (!shortestline(cmd, L))
		return 0;
	int32_t h = cmd.get_sensor_height();
	if (cmd.AMD.is_same('T'))
		t = cmd.HLN.get_valuedefault() / cmd.baseclock * h;
	else
		t = L * h * cmd.FBL.get_valuedefault();
	return 1;
}

int timinginfo_standardtdi::get_blankingtime(const TAVO_COMMAND &cmd, double &t) const
{
	double L = 0;
	if (!shortestline(cmd, L))
		return 0;
	t = cmd.AMD.is_same('T') ? 0 : L * blankinglines;
	return 1;
}

int timinginfo_standardtdi::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	double L = 0;
	if (!shortestline(cmd, L))
		return 0;
	// A TDI frame is as long as the configured output lines, not the sensor height that its
	// exposure uses.
	if (cmd.AMD.is_same('T'))
		t = cmd.HLN.get_value() / cmd.baseclock * cmd.lines_per_frame;
	else
		t = L * cmd.get_sensor_height();
	return 1;
}

int timinginfo_standardtdi::get_cyclictriggerperiod(const TAVO_COMMAND &, double &t) const
{
	// Reports a period of zero as a valid answer, not as unavailable.
	t = 0;
	return 1;
}
