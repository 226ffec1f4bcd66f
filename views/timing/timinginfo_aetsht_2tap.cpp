/*
 * timinginfo_aetsht_2tap: table choice by tap count, scan mode and binning,
 * the external table from its end row, SHT maxima and trigger blanking.
 */
#include "timinginfo_aetsht_2tap.h"

#include "TAVOCMD.h"

timinginfo_aetsht_2tap::timinginfo_aetsht_2tap() : tap1{}, tap2{}
{
	exposuretime_max = 1;
}

int timinginfo_aetsht_2tap::binindex(int32_t binning)
{
	switch (binning) {
	case 2:
		return 1;
	case 4:
		return 2;
	case 6:
		return 3;
	case 8:
		return 4;
	case 12:
		return 5;
	case 16:
		return 6;
	default:
		return 0;
	}
}

const timinginfo_aetsht_2tap::tapgroup &timinginfo_aetsht_2tap::group(const TAVO_COMMAND &cmd) const
{
	return cmd.TNS.get_value() == 2 ? tap2 : tap1;
}

const timingtable *timinginfo_aetsht_2tap::get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int) const
{
	// A request for the current source is settled by AMD here, so that the end-row step below sees
	// either external or internal.
	if (source == TRIGGERSOURCE_CURRENT)
		source = cmd.AMD.get_value() == 'E' ? TRIGGERSOURCE_EXTERNAL : TRIGGERSOURCE_INTERNAL;
	const tapgroup &g = group(cmd);
	int32_t b = cmd.SPX.get_value();
	char smd = cmd.SMD.get_value();
	const timingtable *table;
	if (smd == 'A') {
		// Sub-array has tables for binnings 2, 4 and 8; the others use A1.
		table = b == 2 ? g.A2 : b == 4 ? g.A4 : b == 8 ? g.A8 : g.A1;
	} else if (smd == 'S') {
		const timingtable *bin[7] = {g.B1, g.B2, g.B4, g.B6, g.B8, g.B12, g.B16};
		table = bin[binindex(b)];
	} else {
		table = g.B1;
	}
	// The pointer handed out then lies inside the table, not at its start, so it must not be
	// compared with the group's members to identify the table.
	if (source == TRIGGERSOURCE_EXTERNAL && table) {
		// From the first end row (the terminator when there is none).
		while (table->flags != 0 && !(table->flags & TIMINGTABLE_END))
			++table;
	}
	return table;
}

int timinginfo_aetsht_2tap::get_maxvalue_sht(const TAVO_COMMAND &cmd, int &shtmax) const
{
	// A maximum of 0 means no SHT limit; the base class then bounds the exposure by its maximum
	// time instead.
	if (exposuretime_max > 0 && cmd.SMD.get_value() == 'A') {
		shtmax = 0;
		return 1;
	}
	int h = 1, v = 1;
	// The limit goes by the vertical binning, not by SPX as in the table choice: v = 6 picks entry
	// 3.
	cmd.get_binning(h, v);
	shtmax = group(cmd).sht_max[binindex(v)];
	return 1;
}

int timinginfo_aetsht_2tap::get_mintriggerblanking(const TAVO_COMMAND &cmd, double &t) const
{
	if (cmd.triggerblanking_kind != 'I' || !(cmd.baseclock > 0))
		return 0;
	char smd = cmd.SMD.get_value();
	// Scan modes other than 'A' and 'S' use the blanking of binning 1. An entry of 3000 clocks at
	// 30 MHz gives 100 microseconds.
	int i = smd == 'A' || smd == 'S' ? binindex(cmd.SPX.get_value()) : 0;
	t = group(cmd).mintriggerblanking[i] / cmd.baseclock;
	return 1;
}
