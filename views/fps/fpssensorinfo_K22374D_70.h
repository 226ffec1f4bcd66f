/*
 * The first-generation line model K22374D-70: the standard class with
 * independent binning in fine mode (SHB x SVB), whose highest frame rate
 * follows the binning entry.
 */
#pragma once

#include "fpssensorinfo_standard.h"

class fpssensorinfo_K22374D_70 : public fpssensorinfo_standard
{
public:
	fpssensorinfo_K22374D_70() = default;

	int get_maxframerate(double &fps) override;
	void set_support_independentbin_sensormode(FPS_BASESENSORMODETYPE mask) override;
	int is_support_binning(int binning) override;
	int is_enable_independent_bin() override;
	int get_fpsbasesensormode() override;

	using fpssensorinfo::is_support_independent_bin;
	/* h accepted by SHB and v by SVB (or 1 for a command the model lacks). */
	int is_support_independent_bin(int hbin, int vbin);
};
