/*
 * The V91611 demonstration line camera: 60 clocks of line blanking.
 */
#pragma once

#include "timinginfo_standardline.h"

class timinginfo_V91611demo : public timinginfo_standardline
{
public:
	timinginfo_V91611demo();
};
