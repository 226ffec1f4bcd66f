/*
 * The K7629-510 two-tap model, whose camera takes SHT 0.
 */
#pragma once

#include "timinginfo_aetsht_2tap.h"

class timinginfo_K7629_510 : public timinginfo_aetsht_2tap
{
public:
	int get_minvalue_sht(const TAVO_COMMAND &cmd, int &shtmin) const override;
};
