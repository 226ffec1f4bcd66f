/*
 * The K82193DK-81: a vertical-tap camera with a two-window mode (SMD W)
 * whose highest frame rate follows the first window's length.
 */
#pragma once

#include "fpssensorinfo_verttap.h"

class fpssensorinfo_verttap_K82193DK_81 : public fpssensorinfo_verttap
{
public:
	fpssensorinfo_verttap_K82193DK_81() = default;

	int calc_maxframerate(double &fps) override;

	/* The camera's line timing: 1 or 2 (0: none known, no rate). */
	int32_t timing_variant = 0;
};
