/*
 * Shared pieces of the timing tests: a command set with a clock and a camera
 * area, a timing object over one given table, and small tables whose sums
 * can be followed by hand.
 */
#pragma once

#include <gtest/gtest.h>

#include "TAVOCMD.h"
#include "timinginfo.h"
#include "timingtable.h"

/* A command set at 1 MHz (one clock = 1 us), internal trigger, 100 x 20 sensor. */
inline void setup_command(TAVO_COMMAND &cmd, double clock = 1e6)
{
	cmd.baseclock = clock;
	cmd.sensorwidth = 100;
	cmd.sensorheight = 20;
}

/* The camera may (1) or may not (0) expose while it reads out, by the no-overlap model flags. */
inline void set_exposeduringreadout(TAVO_COMMAND &cmd, int on)
{
	const uint8_t flags = OPTFLAGS1_NO_OVERLAP_INTERNAL | OPTFLAGS1_NO_OVERLAP_EXTERNAL;
	if (on)
		cmd.optflags1 &= (uint8_t)~flags;
	else
		cmd.optflags1 |= flags;
}

/* An output area that does not fit on the sensor (a sub-array one pixel too wide): no camera address. */
inline void set_no_cameraaddress(TAVO_COMMAND &cmd, bool none)
{
	if (none) {
		cmd.SAR.support();
		cmd.SAR.set_value(0, 0, cmd.sensorwidth + 1, cmd.sensorheight, 1);
	} else {
		cmd.SAR.remove_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
	}
}

/* A timing object over one table, with AET limits of the AET models. */
class tabletiming : public timinginfo
{
public:
	explicit tabletiming(const timingtable *t) : table(t) { exposuretime_max = 10; }

	const timingtable *get_timingtable(triggersource, const TAVO_COMMAND &, int) const override { return table; }
	int get_maxvalue_aet(const TAVO_COMMAND &, double &max, double &unit) const override
	{
		max = aet_max;
		unit = aet_unit;
		return 1;
	}

	const timingtable *table;
	double aet_max = 10;
	double aet_unit = 1e-5;
};

/*
 * A readout phase outside the exposure, ten step lines of 50 clocks, two
 * exposure lines of 30 clocks, and an end row of 40 clocks per line:
 * frame exposure 560, readout 1560, N = 11 step lines (the fixed phase
 * counts one).
 */
const timingtable steptable[] = {
	{0x08000000, 0, 0, 0, 0, 1000},
	{0x05000000, 10, 0, 0, 0, 50},
	{0x04000000, 2, 0, 0, 0, 30},
	{0x05200000, 0, 0, 0, 0, 40},
	{0, 0, 0, 0, 0, 0},
};
