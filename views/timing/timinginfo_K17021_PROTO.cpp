/*
 * timinginfo_K17021_PROTO: the SHT-counted area exposure with 80 extra
 * readout lines (timinginfo_shtcounted.h), the TDI range from HLN, and the
 * invalid exposure period of one sensor pass.
 */
#include "timinginfo_K17021_PROTO.h"

#include "timinginfo_shtcounted.h"

// Answers the timing questions of an area camera whose exposure is counted in SHT lines, mostly by
// forwarding to one shared constant helper built with 80. AMD 'T' is split off for the exposure
// and its range, which then come from the base class and from the HLN limits. The invalid exposure
// period is computed here from the line time and sensor height.
static const shtcounted sht17021 = {80};

timinginfo_K17021_PROTO::timinginfo_K17021_PROTO() = default;

timinginfo_K17021_PROTO::~timinginfo_K17021_PROTO() = default;

int timinginfo_K17021_PROTO::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	if (cmd.AMD.is_same('T'))
		return timinginfo::get_exposuretime(cmd, t);
	return sht17021.exposuretime(cmd, t);
}

int timinginfo_K17021_PROTO::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	if (!cmd.AMD.is_same('T'))
		return sht17021.range(cmd, min, max, step);
	double l = 0;
	int32_t lo = 0, hi = 0, st = 0;
	// Both the line time and the HLN limits are needed; if either fails the outputs are left
	// unwritten.
	if (!shtcounted::L(cmd, l) || !cmd.HLN.get_support_range(lo, hi, st))
		return 0;
	double H = cmd.get_sensor_height();
	min = l * H;
	// HLN counts clocks per line, so dividing by the base clock gives a line period, and the
	// sensor height scales it to a full pass.
	max = hi / cmd.baseclock * H;
	step = st / cmd.baseclock; // one line period, not the whole sensor
	return 1;
}

int timinginfo_K17021_PROTO::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	// There is no AMD check here, so 'T' shares this calculation, unlike the exposure getter.
	return sht17021.framereadout(cmd, t);
}

int timinginfo_K17021_PROTO::get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	return linesensor_tdi_linereadouttime(cmd, t);
}

int timinginfo_K17021_PROTO::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	return sht17021.defaultexposure(cmd, t);
}

int timinginfo_K17021_PROTO::exposuretime_to_sht(const TAVO_COMMAND &cmd, double t, int &sht) const
{
	return sht17021.to_sht(cmd, t, sht);
}

int timinginfo_K17021_PROTO::exposuretime_from_sht(const TAVO_COMMAND &cmd, double &t, int sht) const
{
	return sht17021.from_sht(cmd, t, sht);
}

int timinginfo_K17021_PROTO::query_exposuretime(const TAVO_COMMAND &cmd, double &t, int step) const
{
	return sht17021.query(*this, cmd, t, step);
}

int timinginfo_K17021_PROTO::get_maxvalue_sht(const TAVO_COMMAND &cmd, int &shtmax) const
{
	// This is a static call, so the 80 lines play no part. The base get_maxvalue_sht_auto asks
	// here first and takes any nonzero maximum.
	return shtcounted::maxvalue_sht(cmd, shtmax);
}

int timinginfo_K17021_PROTO::get_minvalue_sht(const TAVO_COMMAND &cmd, int &shtmin) const
{
	return shtcounted::minvalue_sht(cmd, shtmin);
}

int timinginfo_K17021_PROTO::get_blankingtime(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}

int timinginfo_K17021_PROTO::get_invalidexposureperiod(const TAVO_COMMAND &cmd, double &t) const
{
	// Line output has no invalid period; 0 is a produced answer, given even when no line time is
	// available.
	if (cmd.is_linedataoutmode()) {
		t = 0;
		return 1;
	}
	double l = 0;
	if (!shtcounted::L(cmd, l))
		return 0;
	// A line time of 10 us and 2048 sensor lines give 20.48 ms.
	t = l * cmd.get_sensor_height();
	return 1;
}

int timinginfo_K17021_PROTO::get_invalidexposureperiod_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	// The command set asks this object again; its answer is the one value.
	double t = 0;
	// In line output the query is skipped and t stays 0, so the range becomes 0 to 0.
	if (!cmd.is_linedataoutmode() && !cmd.get_invalidexposureperiod(t))
		return 0;
	min = max = t;
	step = 0;
	return 1;
}
