/*
 * The K61439D-40: the sensor-mode family with defect pixel columns at the
 * edge of the fast-mode image.
 */
#pragma once

#include "fpssensorinfo_sensormodebase.h"

class fpssensorinfo_K61439D_40 : public fpssensorinfo_sensormodebase
{
public:
	fpssensorinfo_K61439D_40() = default;

	int get_defect_horz_pixelcount() override;
};
