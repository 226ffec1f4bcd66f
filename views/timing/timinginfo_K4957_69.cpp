/*
 * timinginfo_K4957_69: table choice by tap count and scan mode, the row
 * sum and the sub-array formula of the frame readout, the fixed exposure of
 * scan mode 'D', and the AET conversion shared with the K60487-34.
 */
#include "timinginfo_K4957_69.h"

#include <math.h>

#include "TAVOCMD.h"
#include "timingmath.h"

// Computes readout either by adding up the rows of a timing table or, for a sub-array, from the
// window size alone. The four table pointers start out null and must be set before the table path
// can give a time; until then it returns 0. Scan mode 'D' replaces the AET range with one fixed
// exposure and drops the blanking, which otherwise equals the readout. The AET conversion is
// static and asks the timing object it is given for its range, so another model can use it with
// its own limits.
timinginfo_K4957_69::timinginfo_K4957_69()
	: table_tns1(nullptr), table_tns4(nullptr), table_tns1_nd(nullptr), table_tns4_nd(nullptr)
{
}

timinginfo_K4957_69::~timinginfo_K4957_69() = default;

const timingtable *timinginfo_K4957_69::get_timingtable(triggersource, const TAVO_COMMAND &cmd, int) const
{
	bool normal = cmd.SMD.get_value() == 'N';
	switch (cmd.TNS.get_value()) {
	case 1:
		return normal ? table_tns1 : table_tns1_nd;
	case 4:
		return normal ? table_tns4 : table_tns4_nd;
	default:
		return nullptr;
	}
}

int timinginfo_K4957_69::rowsum_readout(const TAVO_COMMAND &cmd, const timingtable *table, double &t)
{
	if (!table || timingtable_unknown(table) || !(cmd.baseclock > 0))
		return 0;
	// Summed in 64 bits: a row of the data set can exceed 32 bits.
	int64_t sum = 0;
	// The walk ends only at an end row or at a row with zero flags, and neither is added. A row of
	// 1000 lines with 200 clocks and 2 clocks per pixel at width 1344 adds 1000 x 2888 clocks.
	for (const timingtable *r = table; r->flags != 0 && !(r->flags & TIMINGTABLE_END); ++r)
		sum += (int64_t)r->lines * ((int64_t)r->clocks + (int64_t)r->clocks_per_hpixel * cmd.sensorwidth);
	t = sum / cmd.baseclock;
	return 1;
}

// For a 512 x 512 window four taps give 70728 units, 0.566 s, and one tap 273528 units, 2.188 s.
// The base clock plays no part, and a tap count other than 4 takes the one-tap formula.
double timinginfo_K4957_69::subarray_readout(const TAVO_COMMAND &cmd)
{
	int64_t a = cmd.SHW.get_value(), b = cmd.SVW.get_value();
	int64_t n;
	if (cmd.TNS.get_value() == 4)
		n = a * b / 4 + 2 * a + 8 * b + 72;
	else
		n = a * (b + 8) + 14 * b + 120;
	return (double)n * 8 / 1000000;
}

int timinginfo_K4957_69::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	// The formula needs neither table nor clock. Models with subarray_variant set still use the
	// table for a sub-array in scan mode 'N'.
	if (cmd.SSM.is_supported() && cmd.SSM.get_value() == 'A' && !(cmd.subarray_variant && cmd.SMD.get_value() == 'N')) {
		t = subarray_readout(cmd);
		return 1;
	}
	return rowsum_readout(cmd, get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1), t);
}

int timinginfo_K4957_69::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	if (cmd.SMD.get_value() != 'D')
		return cmd.AET.get_support_range(min, max, step) ? 1 : 0;
	// Scan mode 'D' exposes for one fixed time.
	double clock = cmd.baseclock;
	if (!(clock > 0))
		return 0;
	int32_t tns = cmd.TNS.get_value();
	double v;
	// Without SSM a tap count other than 1 or 4 yields 0; with SSM supported, whatever is not 4 is
	// treated as one tap.
	if (!cmd.SSM.is_supported())
		v = tns == 1 ? 54518880 / clock : tns == 4 ? 14005920 / clock : 0;
	else if (cmd.SSM.get_value() == 'A')
		v = subarray_readout(cmd);
	else
		v = tns == 4 ? 14005920 / clock : 54518880 / clock;
	min = max = v;
	step = 0;
	return 1;
}

int timinginfo_K4957_69::get_blankingtime(const TAVO_COMMAND &cmd, double &t) const
{
	if (cmd.SMD.get_value() == 'D') {
		t = 0;
		return 1;
	}
	return get_framereadouttime(cmd, t);
}

int timinginfo_K4957_69::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = cmd.AET.get_value();
	return 1;
}

int timinginfo_K4957_69::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = cmd.AET.get_valuedefault();
	return 1;
}

int timinginfo_K4957_69::get_cyclictriggerperiod(const TAVO_COMMAND &, double &) const
{
	return 0;
}

int timinginfo_K4957_69::stepped_aet(const timinginfo &timing, const TAVO_COMMAND &cmd, double t, double &aet)
{
	double min = 0, max = 0, step = 0;
	if (!timing.get_exposuretime_range(cmd, min, max, step))
		return TIMING_NOTSUPPORTED;
	// Raising v to min first keeps the remainder below from going negative.
	double v = t > min ? t : min;
	if (step != 0) {
		// With min 10 ms and step 1 ms, 12.3 ms leaves 0.3 ms and becomes 13 ms; a remainder of up
		// to 1 us is ignored.
		double r = fmod(v - min, step);
		if (r > 1e-6)
			v += step - r;
	}
	if (cmd.add_one_step) {
		// The step is read from the AET command itself because the range's step can be 0, as in
		// scan mode 'D'.
		double amin = 0, amax = 0, astep = 0;
		cmd.AET.get_support_range(amin, amax, astep);
		v += astep;
	}
	aet = v;
	return TIMING_OK;
}

int timinginfo_K4957_69::exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const
{
	return stepped_aet(*this, cmd, t, aet);
}
