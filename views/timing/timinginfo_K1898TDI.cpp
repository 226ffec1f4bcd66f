/*
 * timinginfo_K1898TDI: default exposure of the TDI mode.
 */
#include "timinginfo_K1898TDI.h"

#include "TAVOCMD.h"

int timinginfo_K1898TDI::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	if (cmd.AMD.is_same('T')) {
		// Negated so that a zero, negative or NaN clock gives 0 and leaves t as it was, before the
		// division.
		if (!(cmd.baseclock > 0))
			return 0;
		t = 1200 / cmd.baseclock * cmd.get_sensor_height();
		return 1;
	}
	return timinginfo_aetsht::get_defaultexposuretime(cmd, t);
}
