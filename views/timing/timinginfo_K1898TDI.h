/*
 * The K1898 with its TDI mode: the default TDI exposure is 1200 clocks per
 * sensor line.
 */
#pragma once

#include "timinginfo_aetsht.h"

class timinginfo_K1898TDI : public timinginfo_aetsht
{
public:
	int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const override;
};
