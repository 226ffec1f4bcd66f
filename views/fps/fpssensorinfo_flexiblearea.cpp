/*
 * The flexible-area cameras: the emulated panoramic mode, the records and
 * subarray while it runs, and the binnings, independent binning and
 * subarray switches of the window.
 */
#include "fpssensorinfo_flexiblearea.h"

// Emulation starts switched off. It takes two steps: set_emu_panoramicmode_param() supplies the
// record and marks support, then enable_emu_panoramicmode() turns it on.
fpssensorinfo_flexiblearea::fpssensorinfo_flexiblearea()
	: binsum_bitdepth(0), support_emu_panoramicmode(0), emu_panoramicmode_enabled(0), emu_panoramic_outputdatainfo(),
	  support_emu_panoramicstartv(0), emu_panoramicstartv(0), emu_panoramic_outputdatainfo_default(),
	  emu_panoramicstartv_default(0)
{
}

void fpssensorinfo_flexiblearea::set_emu_panoramicmode_param(const OUTPUTDATAINFO *record, int startv,
							      int startv_adjustable)
{
	// A null record clears only the support flag; the stored record, start line and running flag
	// keep their values.
	if (!record) {
		support_emu_panoramicmode = 0;
		return;
	}
	support_emu_panoramicmode = 1;
	// The record is copied twice, so the caller's object needn't outlive the call. The first copy
	// takes later window changes, the second stays as the state to which
	// reset_value_with_defaultvalue() returns.
	emu_panoramic_outputdatainfo = *record;
	emu_panoramic_outputdatainfo_default = *record;
	emu_panoramicstartv = startv;
	emu_panoramicstartv_default = startv;
	support_emu_panoramicstartv = startv_adjustable;
}

void fpssensorinfo_flexiblearea::reset_value_with_defaultvalue()
{
	// The record and start line go back to their defaults, but the running flag is left alone: a
	// reset doesn't leave the emulated mode.
	if (support_emu_panoramicmode) {
		emu_panoramic_outputdatainfo = emu_panoramic_outputdatainfo_default;
		emu_panoramicstartv = emu_panoramicstartv_default;
	}
	fpssensorinfo_sensormodebase::reset_value_with_defaultvalue();
}

int fpssensorinfo_flexiblearea::get_outputdatainfo(OUTPUTDATAINFO &record)
{
	// Both support and the running flag are needed here. The camera itself is still in area mode,
	// so the base class would give the area record.
	if (is_emulating()) {
		record = emu_panoramic_outputdatainfo;
		return 1;
	}
	return fpssensorinfo_sensormodebase::get_outputdatainfo(record);
}

int fpssensorinfo_flexiblearea::set_subarrayinfo(int hpos, int vpos, int hsize, int vsize)
{
	if (emu_panoramicmode_enabled) {
		// The window goes to the emulated record alone, so the fine and fast records still hold
		// the area window when emulation ends.
		_set_subarrayinfo(&emu_panoramic_outputdatainfo, hpos, vpos, hsize, vsize);
		return 1;
	}
	if (get_fpssensormode() == FPS_SENSORMODE_AREA) {
		// Both area records are kept equal, so that changing between fine and fast doesn't bring
		// back an old window.
		_set_subarrayinfo(record(FPSSLOT_FINE), hpos, vpos, hsize, vsize);
		_set_subarrayinfo(record(FPSSLOT_FAST), hpos, vpos, hsize, vsize);
		return 1;
	}
	return fpssensorinfo_sensormodebase::set_subarrayinfo(hpos, vpos, hsize, vsize);
}

int fpssensorinfo_flexiblearea::get_subarrayinfo(int &hpos, int &vpos, int &hsize, int &vsize)
{
	if (emu_panoramicmode_enabled) {
		hpos = emu_panoramic_outputdatainfo.subarray_hpos;
		vpos = emu_panoramic_outputdatainfo.subarray_vpos;
		hsize = emu_panoramic_outputdatainfo.subarray_hsize;
		vsize = emu_panoramic_outputdatainfo.subarray_vsize;
		return 1;
	}
	return fpssensorinfo_sensormodebase::get_subarrayinfo(hpos, vpos, hsize, vsize);
}

int fpssensorinfo_flexiblearea::is_support_emu_panoramicmode() const
{
	return support_emu_panoramicmode;
}

int fpssensorinfo_flexiblearea::is_support_emu_panoramicstartv() const
{
	return support_emu_panoramicstartv;
}

void fpssensorinfo_flexiblearea::enable_emu_panoramicmode(int on)
{
	// Any nonzero argument is stored as 1. Support isn't checked here; is_emulating() combines the
	// two flags.
	emu_panoramicmode_enabled = on ? 1 : 0;
}

int fpssensorinfo_flexiblearea::is_enable_emu_panoramicmode() const
{
	return emu_panoramicmode_enabled;
}

int fpssensorinfo_flexiblearea::get_emu_panoramicstartv() const
{
	return emu_panoramicstartv;
}

void fpssensorinfo_flexiblearea::set_emu_panoramicstartv(int startv)
{
	// The line is stored as given, without clamping, so the caller has to keep it within
	// get_emu_panoramicstartvrange().
	emu_panoramicstartv = startv;
}

int fpssensorinfo_flexiblearea::get_emu_panoramicstartvrange(int &min, int &max, int &step) const
{
	const fcmd_long *fvo = fpscmd.FVO();
	// Without FVO or a fine record the result is 0 and the three outputs are left untouched.
	const OUTPUTDATAINFO *fine = record(FPSSLOT_FINE);
	if (!fvo->is_supported() || !fine)
		return 0;
	int fvomin = 0, fvomax = 0, fvostep = 0;
	fvo->get_support_range(fvomin, fvomax, fvostep);
	min = 0;
	// The strip must end inside the fine image: 1000 fine lines and a strip of 100 would give
	// starts from 0 to 900. Only the step is taken from FVO, not its limits.
	max = fine->height - emu_panoramic_outputdatainfo.height;
	step = fvostep;
	return 1;
}

int fpssensorinfo_flexiblearea::get_emu_panoramic_setting(int &hpos, int &width, int &vpos, int &height) const
{
	// Support is enough here; the emulation needn't be running, so the setting can be read before
	// it is enabled.
	if (!support_emu_panoramicmode)
		return 0;
	const OUTPUTDATAINFO &r = emu_panoramic_outputdatainfo;
	hpos = 0;
	// The width includes the dummy columns on both sides, so 1200 with 8 and 8 gives 1216. The
	// height is the record's own, and the start line is shifted by the record's offset.
	width = r.width + r.hdummy_front + r.hdummy_back;
	vpos = emu_panoramicstartv + r.vstart_offset;
	height = r.height;
	return 1;
}

int fpssensorinfo_flexiblearea::is_support_binning(int binning)
{
	if (emu_panoramicmode_enabled)
		return binning == 1;
	// When fine mode is offered and SPX is supported, the SPX list alone decides and the base
	// class isn't asked.
	if (get_fpssensormode() == FPS_SENSORMODE_AREA && (support_sensormode & FPS_BASESENSORMODE_FINE) &&
	    fpscmd.SPX()->is_supported())
		return is_in_spxlist(binning);
	return fpssensorinfo_sensormodebase::is_support_binning(binning);
}

int fpssensorinfo_flexiblearea::is_support_independent_bin(int hbin, int vbin)
{
	// Panoramic bins vertically only, as far as SVB allows. Area mode looks up the combined code
	// in the SPX list, such as 102 for 1 x 2. Other modes have none.
	switch (get_fpssensormode()) {
	case FPS_SENSORMODE_PANORAMIC:
		return hbin == 1 && fpscmd.SVB()->is_support(vbin);
	case FPS_SENSORMODE_AREA:
		return is_in_spxlist(binning_code(hbin, vbin));
	default:
		return 0;
	}
}

int fpssensorinfo_flexiblearea::is_enable_independent_bin()
{
	// The emulated mode accepts binning 1 only, so independent binning is off while it runs.
	if (emu_panoramicmode_enabled)
		return 0;
	return is_enable_independent_bin_anyarea();
}

int fpssensorinfo_flexiblearea::is_enable_camerasubarray()
{
	// The camera-side window gives way to the emulated mode, which has a window of its own. The
	// fast-mode rule below is reached only when the base class says no.
	if (fpssensorinfo_sensormodebase::is_enable_camerasubarray())
		return emu_panoramicmode_enabled ? 0 : 1;
	// A fast mode that is binning 2 of the fine window keeps the window.
	return get_fpsbasesensormode() == FPS_BASESENSORMODE_FAST && (support_camerasubarray & FPS_BASESENSORMODE_FINE) &&
	       is_in_spxlist(2);
}
