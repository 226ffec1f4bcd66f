/*
 * USB IIDC timing of the K30910-22 from firmware 2.50: a slow scan with
 * its own line clocks and minimum exposure, or one fixed line time.
 */
#pragma once

#include "_timinginfo_K30910_22.h"

class _timinginfo_K30910_22V250 : public _timinginfo_K30910_22
{
public:
	_timinginfo_K30910_22V250();
	~_timinginfo_K30910_22V250() override;

	double get_horizontalstep(double speed) const override;
	double get_clipped_minimum_exposuretime(double speed) const override;
};
