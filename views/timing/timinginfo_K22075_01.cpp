/*
 * timinginfo_K22075_01: table choice by speed, trigger and binning, and the
 * AET limit and step.
 */
#include "timinginfo_K22075_01.h"

#include "TAVOCMD.h"

timinginfo_K22075_01::timinginfo_K22075_01()
	: slow_internal{}, slow_external{}, aet_step_slow(1e-5), fast_internal{}, fast_external{}, aet_step_fast(1e-5)
{
	// Set in the body because the field is inherited, and a constructor's initializer list can
	// name only the class's own members and bases.
	exposuretime_max = 7200;
}

timinginfo_K22075_01::~timinginfo_K22075_01() = default;

const timingtable *timinginfo_K22075_01::get_timingtable(triggersource, const TAVO_COMMAND &cmd, int) const
{
	// SMD 'N' means index 0 even if SPX still holds 2, 4 or 8.
	int32_t n = cmd.SMD.get_value() == 'N' ? 1 : cmd.SPX.get_value();
	// AMD 'E' with EMD 'S' stays on the internal tables.
	bool external = cmd.AMD.get_value() == 'E' && cmd.EMD.get_value() != 'S';
	bool fast = cmd.SSP.get_value() == 'H';
	int i = n == 2 ? 1 : n == 4 ? 2 : n == 8 ? 3 : 0;
	if (fast)
		return external ? fast_external[i] : fast_internal[i];
	return external ? slow_external[i] : slow_internal[i];
}

int timinginfo_K22075_01::get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const
{
	max = exposuretime_max;
	unit = cmd.SSP.get_value() == 'H' ? aet_step_fast : aet_step_slow;
	return 1;
}
