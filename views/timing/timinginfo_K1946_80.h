/*
 * The K1946-80 family: exposure, range, frame time and default exposure from
 * its line-slot readout sequence (k1946_80.h); queries step in vertical lines.
 */
#pragma once

#include "timinginfo_FFT.h"

class timinginfo_K1946_80 : public timinginfo_FFT
{
public:
	timinginfo_K1946_80();

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const override;
	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
	int query_exposuretime(const TAVO_COMMAND &cmd, double &t, int step) const override;
};
