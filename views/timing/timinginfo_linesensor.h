/*
 * Pieces shared by the timing classes of the K50289 line-scan and TDI
 * family: the line time of the line-sensor parameters the model's setup
 * keeps in the command set, and the TDI line readout time.
 */
#pragma once

#include "TAVOCMD.h"

/* Model codes whose line clock runs at twice the timing clock. */
inline bool linesensor_doubleclock(const TAVO_COMMAND &cmd)
{
	return cmd.cameramodel == 82 || cmd.cameramodel == 83 || cmd.cameramodel == 84;
}

/* Line clocks over the (doubled) clock plus the line extra time; false without a clock. */
inline bool linesensor_linetime(const TAVO_COMMAND &cmd, double &L)
{
	double clock = cmd.baseclock;
	if (!(clock > 0))
		return false;
	if (linesensor_doubleclock(cmd))
		clock *= 2;
	L = cmd.linetiming[0] / clock + cmd.linetiming[3];
	return true;
}

/* The exposure divisor, 0 when the model has none. */
inline double linesensor_divisor(const TAVO_COMMAND &cmd)
{
	return cmd.linetiming[4] > 0 ? cmd.linetiming[4] : 0;
}

/* The shortest line period, the HLN minimum, in clocks (0 without a range). */
inline int32_t linesensor_hlnmin(const TAVO_COMMAND &cmd)
{
	int32_t lo = 0, hi = 0, st = 0;
	cmd.HLN.get_support_range(lo, hi, st);
	return lo;
}

/* One TDI line: HLN, or the shortest line with an external line trigger (AMD 'T', TMD 'E'). */
inline int linesensor_tdi_linereadouttime(const TAVO_COMMAND &cmd, double &t)
{
	if (!(cmd.baseclock > 0))
		return 0;
	int32_t v = cmd.AMD.is_same('T') && cmd.TMD.is_same('E') ? linesensor_hlnmin(cmd) : cmd.HLN.get_value();
	t = v / cmd.baseclock;
	return 1;
}
