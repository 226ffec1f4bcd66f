/*
 * The K91016DK-44 cameras with a camera-side window: the sensor-mode family
 * whose highest frame rate in the window follows its height, and whose
 * independent binning is vertical only (1 x 2, and 2 x 4 in area mode).
 */
#pragma once

#include "fpssensorinfo_sensormodebase.h"

class fpssensorinfo_K91016DK_44_SUBARRAY : public fpssensorinfo_sensormodebase
{
public:
	fpssensorinfo_K91016DK_44_SUBARRAY() = default;

	int set_subarrayinfo(int hpos, int vpos, int hsize, int vsize) override;
	int get_minframerate(double &fps) override;
	int get_maxframerate(double &fps) override;
	int is_enable_independent_bin() override;
	using fpssensorinfo_sensormodebase::is_support_independent_bin;
	int is_support_independent_bin(int hbin, int vbin) override;

protected:
	/* The window rule applies: camera subarray enabled and SMD at A. */
	int is_window_timing();
};
