/*
 * timinginfo_K50289JIG: the exposure grid and its conversion, TSG line
 * periods, readout and the area tables by TSG.
 */
#include "timinginfo_K50289JIG.h"

#include <math.h>

#include "TAVOCMD.h"
#include "timinginfo_linesensor.h"
#include "timingtables.h"

// Exposure is worked out in one of two ways: AMD 'N' rounds the AET time up to whole grid steps,
// and other modes count TSG line periods of HLN clocks. The setter path, exposuretime_to_aet, is
// built so that get_exposuretime reads its result back as the same grid step. The object holds no
// state of its own; each answer comes from the command passed in.
timinginfo_K50289JIG::timinginfo_K50289JIG() = default;

timinginfo_K50289JIG::~timinginfo_K50289JIG() = default;

/* Vertical binning of the line modes: 1 unless a scan mode other than 'N' bins by SPX. */
static int32_t jig_binning(const TAVO_COMMAND &cmd)
{
	if (!cmd.SMD.is_readable() || cmd.SMD.get_value() == 'N')
		return 1;
	// The result is used as a divisor, so zero or a negative value becomes 1.
	int32_t b = cmd.SPX.get_cameravalue();
	return b > 0 ? b : 1;
}

int timinginfo_K50289JIG::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	if (cmd.AMD.get_value() == 'N') {
		// Rounds up to a whole step: 10 us is 1.6 steps, so 2 steps or 12.5056 us.
		t = trunc(ceil(cmd.AET.get_value() / grid)) * grid;
		return 1;
	}
	if (!(cmd.baseclock > 0))
		return 0;
	t = (double)cmd.TSG.get_value() * cmd.HLN.get_value() / cmd.baseclock;
	return 1;
}

int timinginfo_K50289JIG::exposuretime_to_aet(const TAVO_COMMAND &, double t, double &aet) const
{
	// The grid time in whole microseconds; the divisor just above 1 us can take one off.
	const double q = nextafter(1e-6, 1.0);
	// For 10 us the grid time is 12.5056 us and about 12 us is sent; get_exposuretime rounds that
	// up to the same 2 steps.
	aet = trunc(trunc(ceil(t / grid)) * grid / q) * q;
	return TIMING_OK;
}

int timinginfo_K50289JIG::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	if (cmd.AMD.get_value() == 'N')
		return cmd.AET.get_support_range(min, max, step) ? 1 : 0;
	int32_t lo = 0, hi = 0, st = 0;
	if (!(cmd.baseclock > 0) || !cmd.HLN.get_support_range(lo, hi, st))
		return 0;
	// Seconds per HLN count: TSG 1024 with binning 2 gives 512 clocks.
	double unit = (double)cmd.TSG.get_value() / jig_binning(cmd) / cmd.baseclock;
	min = lo * unit;
	max = hi * unit;
	step = st * unit;
	return 1;
}

int timinginfo_K50289JIG::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	if (!(cmd.baseclock > 0))
		return 0;
	if (cmd.AMD.get_value() == 'N')
		t = 66 / cmd.baseclock * 1940;
	else
		t = cmd.HLN.get_valuedefault() / cmd.baseclock * cmd.TSG.get_value() / jig_binning(cmd);
	return 1;
}

int timinginfo_K50289JIG::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	double clock = cmd.baseclock;
	if (!(clock > 0))
		return 0;
	// Outside TDI, four lines are added to TSG, each at the shortest HLN.
	if (!cmd.AMD.is_same('T'))
		t = ((double)cmd.TSG.get_value() + 4) * linesensor_hlnmin(cmd) / clock;
	else
		t = (double)cmd.HLN.get_value() * cmd.framelines / clock;
	return 1;
}

int timinginfo_K50289JIG::get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	return linesensor_tdi_linereadouttime(cmd, t);
}

const timingtable *timinginfo_K50289JIG::get_timingtable(triggersource, const TAVO_COMMAND &cmd, int) const
{
	// A TSG other than 1024 or 512 has no table and gives null.
	switch (cmd.TSG.get_value()) {
	case 1024:
		return timingtable_K50289JIG_K50289_511_area1024;
	case 512:
		return timingtable_K50289JIG_K50289_511_area512;
	default:
		return nullptr;
	}
}
