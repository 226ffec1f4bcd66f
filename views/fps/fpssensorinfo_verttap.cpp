/*
 * The vertical-tap cameras: the record of the binned height, the binnings
 * SPX offers and the frame-rate entries by SMD letter and binning code.
 */
#include "fpssensorinfo_verttap.h"

// Answers for cameras whose binning comes from the SPX command. Both record getters go through
// verttap_record(), which trims the fine record's height, so the inherited bit depth, tap and
// subarray queries see the trimmed copy too. The frame-rate methods then choose between the
// record's own rates and a binning entry, by camera subarray, SMD letter and SPX code.
int fpssensorinfo_verttap::spx_entry() const
{
	switch (fpscmd.SPX()->get_value()) {
	case 2:
		return FPSBIN_2;
	case 4:
		return FPSBIN_4;
	case 102:
		return FPSBIN_102;
	case 204:
		return FPSBIN_204;
	default:
		return FPSBIN_OWN;
	}
}

int fpssensorinfo_verttap::verttap_record(OUTPUTDATAINFO &out, bool fromdefault)
{
	if (get_fpssensormode() != FPS_SENSORMODE_AREA)
		return 0;
	// The work is done on a local copy, so out is unchanged when 0 is returned.
	OUTPUTDATAINFO r;
	if (!copy_record(FPSSLOT_FINE, r, fromdefault))
		return 0;
	const fcmd_long *spx = fpscmd.SPX();
	if (spx->is_supported()) {
		// The last two digits are the vertical factor: 204 gives 4. With 1028 lines, 1028 / 4 =
		// 257 is odd, so the height drops by 4 to 1024.
		int v = spx->get_value();
		if (v > 100)
			v %= 100;
		const fcmd_char *smd = fpscmd.SMD();
		if (smd->is_supported() && smd->get_value() != 'A' && smd->get_value() != 'S')
			v = 1;
		// The two vertical taps read an even number of binned lines. A
		// factor the camera has not confirmed yet (0) leaves the height.
		if (v > 0 && (r.height / v) % 2 != 0)
			r.height -= v;
	}
	out = r;
	return 1;
}

int fpssensorinfo_verttap::get_current_outputdatainfo(OUTPUTDATAINFO &record)
{
	return verttap_record(record, false);
}

int fpssensorinfo_verttap::get_current_outputdatainfo_default(OUTPUTDATAINFO &record)
{
	return verttap_record(record, true);
}

int fpssensorinfo_verttap::is_support_binning(int binning)
{
	if (get_fpssensormode() != FPS_SENSORMODE_AREA)
		return 0;
	return fpscmd.SPX()->is_supported() && is_in_spxlist(binning);
}

int fpssensorinfo_verttap::is_support_independent_bin(int hbin, int vbin)
{
	if (get_fpssensormode() != FPS_SENSORMODE_AREA)
		return 0;
	return is_in_spxlist(binning_code(hbin, vbin));
}

int fpssensorinfo_verttap::calc_maxframerate(double &)
{
	// Leaves fps alone and returns 0, which makes get_maxframerate() fall back on the binning
	// entry. A model with its own formula overrides this.
	return 0;
}

int fpssensorinfo_verttap::get_minframerate(double &fps)
{
	OUTPUTDATAINFO r;
	const int smd = smd_value();
	if (is_enable_camerasubarray()) {
		if (!get_current_outputdatainfo(r))
			return 0;
		if (get_fpsbasesensormode() == FPS_BASESENSORMODE_FINE && (smd == 'S' || smd == 'W'))
			fps = r.bininfo[spx_entry()].framerate_min;
		else
			fps = r.framerate_min;
		return 1;
	}
	if (!fpscmd.SPX()->is_supported() || !get_current_outputdatainfo(r))
		return 0;
	const fcmd_char *smdcmd = fpscmd.SMD();
	// A camera that offers S but is set to another letter uses FPSBIN_OWN, whatever SPX holds.
	const int entry = (smdcmd->is_support('S') && smdcmd->get_value() != 'S') ? FPSBIN_OWN : spx_entry();
	fps = r.bininfo[entry].framerate_min;
	return 1;
}

int fpssensorinfo_verttap::get_maxframerate(double &fps)
{
	OUTPUTDATAINFO r;
	const int smd = smd_value();
	if (is_enable_camerasubarray()) {
		if (!get_current_outputdatainfo(r))
			return 0;
		if (get_fpsbasesensormode() != FPS_BASESENSORMODE_FINE || (smd != 'S' && smd != 'W')) {
			fps = r.framerate_max;
			return 1;
		}
		// In W mode a calculated rate comes first, and the entry is read only when there is none.
		// get_minframerate() has no such step.
		if (smd == 'W' && calc_maxframerate(fps))
			return 1;
		fps = r.bininfo[spx_entry()].framerate_max;
		return 1;
	}
	if (!fpscmd.SPX()->is_supported() || !get_current_outputdatainfo(r))
		return 0;
	const fcmd_char *smdcmd = fpscmd.SMD();
	const int entry = (smdcmd->is_support('S') && smdcmd->get_value() != 'S') ? FPSBIN_OWN : spx_entry();
	fps = r.bininfo[entry].framerate_max;
	return 1;
}
