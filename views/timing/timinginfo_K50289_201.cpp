/*
 * timinginfo_K50289_201: area frames of 128 lines, TDI line periods, and
 * the SHT and AET limits.
 */
#include "timinginfo_K50289_201.h"

#include "TAVOCMD.h"
#include "timinginfo_linesensor.h"

// Times are built from clock counts divided by baseclock, split on AMD 'T' (TDI) against area
// mode. Area exposure and its range are multiples of the same frame time that get_framereadouttime
// returns, so these must change together. The constructor leaves table_bin1 null and aet_step
// zero; the SHT limit, the TDI exposure step and the AET unit depend on what is assigned to them
// later.
timinginfo_K50289_201::timinginfo_K50289_201() : table_bin1(nullptr), aet_step(0)
{
}

timinginfo_K50289_201::~timinginfo_K50289_201() = default;

int timinginfo_K50289_201::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	double clock = cmd.baseclock;
	if (!(clock > 0))
		return 0;
	if (!cmd.AMD.is_same('T'))
		t = 592 / clock * 128;
	else
		t = (double)cmd.HLN.get_value() * cmd.framelines / clock;
	return 1;
}

int timinginfo_K50289_201::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	double clock = cmd.baseclock;
	if (!(clock > 0))
		return 0;
	// One frame is 592 * 128 = 75776 clocks, so FBL 3 exposes for 227328 clocks.
	if (!cmd.AMD.is_same('T'))
		t = cmd.FBL.get_value() * (592 / clock * 128);
	else
		t = cmd.HLN.get_value() / clock * 128;
	return 1;
}

int timinginfo_K50289_201::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	double clock = cmd.baseclock;
	if (!(clock > 0))
		return 0;
	if (!cmd.AMD.is_same('T'))
		t = cmd.FBL.get_valuedefault() * (592 / clock * 128);
	else
		t = cmd.HLN.get_valuedefault() / clock * 128;
	return 1;
}

int timinginfo_K50289_201::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	double clock = cmd.baseclock;
	if (!(clock > 0))
		return 0;
	int32_t lo = 0, hi = 0, st = 0;
	if (!cmd.AMD.is_same('T')) {
		double R = 0;
		// In area mode this returns the frame time that get_exposuretime multiplies by FBL, so the
		// limits match it.
		if (!cmd.FBL.get_support_range(lo, hi, st) || !get_framereadouttime(cmd, R))
			return 0;
		min = lo * R;
		max = hi * R;
		step = st * R;
		return 1;
	}
	// Only the lower TDI limit follows HLN; the upper limit and step are the ones get_maxvalue_aet
	// reports.
	min = linesensor_hlnmin(cmd) / clock * 128;
	max = exposuretime_max;
	step = aet_step;
	return 1;
}

int timinginfo_K50289_201::get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	return linesensor_tdi_linereadouttime(cmd, t);
}

int timinginfo_K50289_201::get_blankingtime(const TAVO_COMMAND &cmd, double &t) const
{
	if (cmd.AMD.is_same('T')) {
		t = 0;
		return 1;
	}
	if (!(cmd.baseclock > 0))
		return 0;
	// Two area lines, 1184 clocks.
	t = 2 * 592 / cmd.baseclock;
	return 1;
}

int timinginfo_K50289_201::get_cyclictriggerperiod(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}

int timinginfo_K50289_201::get_maxvalue_sht(const TAVO_COMMAND &, int &shtmax) const
{
	if (timingtable_unknown(table_bin1))
		return 0;
	int64_t sum = 0;
	// A row with flags 0 ends the table. Only exposure-step rows count: two of them with 100 and
	// 50 lines give 150.
	for (const timingtable *r = table_bin1; r && r->flags != 0; ++r)
		if (r->flags & TIMINGTABLE_EXPOSURESTEP)
			sum += r->lines;
	// The 64-bit sum is capped here so that a large table cannot wrap the int result.
	shtmax = sum > INT32_MAX ? INT32_MAX : (int)sum;
	return 1;
}

int timinginfo_K50289_201::get_maxvalue_aet(const TAVO_COMMAND &, double &max, double &unit) const
{
	max = exposuretime_max;
	unit = aet_step;
	return 1;
}
