/*
 * A full-frame-transfer model whose exposure is whole output lines, at
 * least the shortest exposure of the grid.
 */
#pragma once

#include "timinginfo_FFT.h"

class timinginfo_TAVO2NR : public timinginfo_FFT
{
public:
	timinginfo_TAVO2NR();

	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override;
};
