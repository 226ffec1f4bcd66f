/*
 * The flexible-area cameras' window timing: the lowest and highest frame
 * rates of the window by SMD letter, binning code and camera type, the bits
 * binning adds to the output, and the gain fixed per mode.
 */
#include "fpssensorinfo_flexiblearea.h"

#include <math.h>

namespace {

/* The entry of the binning code SPX holds in the window rules (102: 1, 204: 7, 2: 5), -1 for the others. */
int window_entry(int spx)
{
	switch (spx) {
	case 102:
		return FPSBIN_102;
	case 204:
		return FPSBIN_204;
	case 2:
		return FPSBIN_2;
	default:
		return -1;
	}
}

/* The number of bits of x (0 for x of 0 or less). */
int bitlength(int x)
{
	int n = 0;
	while (x > 0) {
		++n;
		x >>= 1;
	}
	return n;
}

} // namespace

int fpssensorinfo_flexiblearea::is_binned_window()
{
	const int smd = smd_value();
	return (is_enable_camerasubarray() || fpscmd.SMD()->is_support('S')) &&
	       get_fpsbasesensormode() == FPS_BASESENSORMODE_FINE && (smd == 'A' || smd == 'S');
}

int fpssensorinfo_flexiblearea::get_minframerate(double &fps)
{
	if (is_emulating()) {
		fps = emu_panoramic_outputdatainfo.framerate_min;
		return 1;
	}
	if (!is_enable_camerasubarray())
		return fpssensorinfo_sensormodebase::get_minframerate(fps);
	OUTPUTDATAINFO r;
	if (!get_current_outputdatainfo(r))
		return 0;
	fps = r.framerate_min;
	const int smd = smd_value();
	if (get_fpsbasesensormode() == FPS_BASESENSORMODE_FINE && (smd == 'A' || smd == 'S')) {
		int entry = window_entry(fpscmd.SPX()->get_value());
		if (entry >= 0)
			fps = r.bininfo[entry].framerate_min;
	}
	return 1;
}

int fpssensorinfo_flexiblearea::get_maxframerate(double &fps)
{
	if (is_emulating()) {
		fps = emu_panoramic_outputdatainfo.framerate_max;
		return 1;
	}
	if (!is_enable_camerasubarray())
		return fpssensorinfo_sensormodebase::get_maxframerate(fps);
	OUTPUTDATAINFO r;
	if (!get_current_outputdatainfo(r))
		return 0;
	const int smd = smd_value();
	if (get_fpsbasesensormode() != FPS_BASESENSORMODE_FINE || (smd != 'A' && smd != 'S')) {
		fps = r.framerate_max;
		return 1;
	}
	if (smd == 'S') {
		int entry = window_entry(fpscmd.SPX()->get_value());
		fps = r.bininfo[entry >= 0 ? entry : FPSBIN_OWN].framerate_max;
		return 1;
	}
	double t = 0;
	if (!window_frametime(r, t)) {
		// No formula for this camera type: the mode's own highest rate.
		fps = r.framerate_max;
		return 1;
	}
	if (!(t > 0))
		return 0;
	fps = 1 / t;
	int min = 0, max = 0, step = 0;
	fpscmd.FVW()->get_support_range(min, max, step);
	// The full window is capped at its whole rate, except on the line
	// cameras (252, 257), whose rate keeps its fraction.
	if (fpscmd.FVW()->get_value() == max && cameratype != 252 && cameratype != 257)
		fps = floor(fps);
	return 1;
}

int fpssensorinfo_flexiblearea::window_frametime(const OUTPUTDATAINFO &record, double &t)
{
	int min = 0, R = 0, step = 0;
	fpscmd.FVW()->get_support_range(min, R, step);
	const int spx = fpscmd.SPX()->get_value();
	const int type = cameratype;
	// Camera values: line counts are formed in doubles so that no window
	// height overflows them.
	const int height = fpscmd.FVW()->get_value();
	const double r = height;
	const double full = R;
	if (spx == 102 || spx == 2) {
		const FPSBININFO &e = record.bininfo[spx == 102 ? FPSBIN_102 : FPSBIN_2];
		const double half = height / 2;
		const double a = e.linetime_read, b = e.linetime_skip, c = e.frametime_const;
		switch (type) {
		case 177:
		case 193:
		case 194:
		case 201:
			t = (half + 3) * a + (full - 2 * half - 4) * b;
			return 1;
		case 252:
		case 257:
			t = (half + 1) * a + (full - 2 * half - 1) * b + c;
			return 1;
		case 259:
			t = (half + 3) * a + (full - 2 * half) * b + c;
			return 1;
		case 198:
			t = (half + 4) * a + (full - 2 * half - 4) * b;
			return 1;
		default:
			return 0;
		}
	}
	if (spx == 204) {
		const FPSBININFO &e = record.bininfo[FPSBIN_204];
		const double q = height / 4;
		t = (q + 4) * e.linetime_read + (full - 4 * q - 4) * e.linetime_skip;
		return 1;
	}
	const FPSBININFO &e = record.bininfo[FPSBIN_OWN];
	switch (type) {
	case 252:
	case 257:
		t = (r + 1) * e.linetime_read + (full - r - 1) * e.linetime_skip + e.frametime_const;
		break;
	case 259:
		t = (r + 3) * e.linetime_read + (full - r) * e.linetime_skip + e.frametime_const;
		break;
	default:
		t = (r + 4) * e.linetime_read + (full - r - 4) * e.linetime_skip;
		break;
	}
	return 1;
}

int fpssensorinfo_flexiblearea::get_bitdepth(int &bits)
{
	OUTPUTDATAINFO r;
	if (!get_outputdatainfo(r))
		return 0;
	int n = r.bitdepth;
	if (binsum_bitdepth && is_binned_window()) {
		// Summed pixels of a horizontal binning f carry more bits.
		int f = fpscmd.SPX()->get_value();
		if (f > 100)
			f /= 100;
		int add;
		if (f == 1)
			add = 0;
		else if (f == 2 || f == 3)
			add = 1;
		else if (f == 4)
			add = 2;
		else
			add = bitlength(f / 2);
		if (add > 0)
			n = n + add > 16 ? 16 : n + add;
	}
	bits = n;
	return 1;
}

int fpssensorinfo_flexiblearea::get_fixedgain_value()
{
	const fcmd_long *ceg = fpscmd.CEG();
	if (!ceg->is_supported())
		return 0;
	if (!(sensorinfo_options & FPSINFO_OPTION_FIXEDGAIN))
		return ceg->get_value();
	if (emu_panoramicmode_enabled)
		return emu_panoramic_outputdatainfo.fixedgain;
	OUTPUTDATAINFO r;
	if (!get_current_outputdatainfo(r))
		return 0;
	if (is_binned_window()) {
		int entry = window_entry(fpscmd.SPX()->get_value());
		return r.bininfo[entry >= 0 ? entry : FPSBIN_OWN].fixedgain;
	}
	return r.fixedgain;
}
