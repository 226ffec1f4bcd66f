/*
 * K22374D-70: independent binning in fine mode and its frame-rate entries.
 */
#include "fpssensorinfo_K22374D_70.h"

// Starts from the record's own rate and replaces it only when the fine-mode mask is set and SHB
// and SVB form an independent binning with an entry. For 1 x 2 that is entry 1; 1 x 1 has no entry
// and keeps the record's rate.
int fpssensorinfo_K22374D_70::get_maxframerate(double &fps)
{
	const OUTPUTDATAINFO *r = record(current_record());
	if (!r)
		return 0;
	fps = r->framerate_max;
	if (support_independentbin_sensormode & get_fpsbasesensormode()) {
		int h, v;
		binning_factors(h, v);
		int entry = independent_entry(h, v);
		if (entry >= 0)
			fps = r->bininfo[entry].framerate_max;
	}
	return 1;
}

void fpssensorinfo_K22374D_70::set_support_independentbin_sensormode(FPS_BASESENSORMODETYPE mask)
{
	support_independentbin_sensormode = mask;
}

int fpssensorinfo_K22374D_70::is_support_binning(int binning)
{
	if (fpssensorinfo_standard::is_support_binning(binning))
		return 1;
	if (support_independentbin_sensormode & FPS_BASESENSORMODE_FINE)
		return is_support_independent_bin(binning / 100, binning % 100);
	return 0;
}

int fpssensorinfo_K22374D_70::is_enable_independent_bin()
{
	return (support_independentbin_sensormode & FPS_BASESENSORMODE_FINE) != 0;
}

int fpssensorinfo_K22374D_70::get_fpsbasesensormode()
{
	return FPS_BASESENSORMODE_FINE;
}

int fpssensorinfo_K22374D_70::is_support_independent_bin(int hbin, int vbin)
{
	return is_support_factors(hbin, vbin);
}
