/*
 * K91016DK-44 with camera-side window: frame rates from the window height,
 * vertical-only independent binning.
 */
#include "fpssensorinfo_K91016DK_44_SUBARRAY.h"

#include <math.h>

namespace {

// Seconds per line passed over outside the window; formed as the camera's
// timing defines it (1.42 times 1e-7), which differs from the literal 1.42e-7
// in the last place.
const double skip_linetime = 1.42 * 1e-7;

} // namespace

int fpssensorinfo_K91016DK_44_SUBARRAY::set_subarrayinfo(int hpos, int vpos, int hsize, int vsize)
{
	if (support_camerasubarray > 0 && get_fpssensormode() == FPS_SENSORMODE_AREA) {
		_set_subarrayinfo(record(FPSSLOT_FINE), hpos, vpos, hsize, vsize);
		_set_subarrayinfo(record(FPSSLOT_FAST), hpos, vpos, hsize, vsize);
		return 1;
	}
	return fpssensorinfo_sensormodebase::set_subarrayinfo(hpos, vpos, hsize, vsize);
}

int fpssensorinfo_K91016DK_44_SUBARRAY::is_window_timing()
{
	const fcmd_char *smd = fpscmd.SMD();
	return is_enable_camerasubarray() && smd->is_supported() && smd->get_value() == 'A';
}

int fpssensorinfo_K91016DK_44_SUBARRAY::get_minframerate(double &fps)
{
	if (is_window_timing()) {
		fps = 10;
		return 1;
	}
	return fpssensorinfo_sensormodebase::get_minframerate(fps);
}

int fpssensorinfo_K91016DK_44_SUBARRAY::get_maxframerate(double &fps)
{
	if (!is_window_timing())
		return fpssensorinfo_sensormodebase::get_maxframerate(fps);
	const fcmd_long *fvw = fpscmd.FVW();
	// Camera values: the line counts are formed in doubles so that no
	// height overflows them.
	const int r = fvw->get_value();
	const double lines = r;
	double t;
	if (get_fpsbasesensormode() == FPS_BASESENSORMODE_FAST) {
		const double half = r / 2;
		t = (half + 3) * 2.57e-5 + (1324 - 2 * half) * skip_linetime;
	} else {
		t = (lines + 4) * 3.665e-5 + (1324 - lines) * skip_linetime;
	}
	// A window height the camera never reports (negative, or far beyond
	// the sensor) can make the time non-positive: no rate then.
	if (!(t > 0))
		return 0;
	int min, max, step;
	fps = 1 / t;
	if (fvw->get_support_range(min, max, step) && r == max)
		fps = floor(fps);
	return 1;
}

int fpssensorinfo_K91016DK_44_SUBARRAY::is_enable_independent_bin()
{
	return is_enable_independent_bin_anyarea();
}

int fpssensorinfo_K91016DK_44_SUBARRAY::is_support_independent_bin(int hbin, int vbin)
{
	const fcmd_long *svb = fpscmd.SVB();
	switch (get_fpssensormode()) {
	case FPS_SENSORMODE_PANORAMIC:
		return hbin == 1 && vbin == 2 && svb->is_support(2);
	case FPS_SENSORMODE_AREA:
		return (hbin == 1 && vbin == 2 && svb->is_support(2)) || (hbin == 2 && vbin == 4 && svb->is_support(4));
	default:
		return 0;
	}
}
