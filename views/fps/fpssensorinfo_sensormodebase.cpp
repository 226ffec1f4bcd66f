/*
 * The sensor-mode family: mode and binning from the CC lines, the record of
 * the current base mode, the binnings each mode offers, independent binning
 * and subarray switches, and the frame-rate bounds by binning entry.
 */
#include "fpssensorinfo_sensormodebase.h"

// Works out sensor mode and binning from the CC lines, turns the pair into a base mode, and uses
// that to pick one of four records. Size, bit depth, taps, subarray and frame rates are then read
// from a copy of that record. The class stores no current mode, so a changed CC line shows up in
// the next query. A base mode missing from support_sensormode has no slot, and the record queries
// then return 0. The support masks therefore have to be set before these answers mean anything.
fpssensorinfo_sensormodebase::fpssensorinfo_sensormodebase() : fpssensorinfo(4)
{
	if (!is_valid())
		return;
	*ccinfo = FPSCCINFO{{1, 2, FPSCC_BINNING2, FPSCC_AREAMODE}, {0, 0, 0, 0}};
}

fpssensorinfo_sensormodebase::~fpssensorinfo_sensormodebase() = default;

int fpssensorinfo_sensormodebase::slot_of(int basemode)
{
	switch (basemode) {
	case FPS_BASESENSORMODE_FINE:
		return FPSSLOT_FINE;
	case FPS_BASESENSORMODE_FAST:
		return FPSSLOT_FAST;
	case FPS_BASESENSORMODE_PANORAMIC:
		return FPSSLOT_PANORAMIC;
	case FPS_BASESENSORMODE_PARTIAL:
		return FPSSLOT_PARTIAL;
	default:
		return -1;
	}
}

int fpssensorinfo_sensormodebase::current_slot()
{
	int basemode = get_fpsbasesensormode();
	// The mask is tested before slot_of(), which names a slot for a known mode whether or not the
	// model offers it. A base mode of 0 also ends here.
	if (!(support_sensormode & basemode))
		return -1;
	return slot_of(basemode);
}

// Area mode answers with the fine bit even while the fast base mode is in use. With only the fast
// bit in the independent-binning mask, is_enable_independent_bin() therefore gives 0 in area mode,
// while is_enable_independent_bin_anyarea() gives 1.
int fpssensorinfo_sensormodebase::currentmode_bit()
{
	switch (get_fpssensormode()) {
	case FPS_SENSORMODE_PARTIAL:
		return FPS_BASESENSORMODE_PARTIAL;
	case FPS_SENSORMODE_PANORAMIC:
		return FPS_BASESENSORMODE_PANORAMIC;
	case FPS_SENSORMODE_AREA:
		return FPS_BASESENSORMODE_FINE;
	default:
		return 0;
	}
}

int fpssensorinfo_sensormodebase::is_enable_independent_bin_anyarea()
{
	const int mask = support_independentbin_sensormode;
	switch (get_fpssensormode()) {
	case FPS_SENSORMODE_AREA:
		return (mask & (FPS_BASESENSORMODE_FINE | FPS_BASESENSORMODE_FAST)) != 0;
	case FPS_SENSORMODE_PARTIAL:
		return (mask & FPS_BASESENSORMODE_PARTIAL) != 0;
	case FPS_SENSORMODE_PANORAMIC:
		return (mask & FPS_BASESENSORMODE_PANORAMIC) != 0;
	default:
		return 0;
	}
}

int fpssensorinfo_sensormodebase::copy_default_value()
{
	return copy_records_to_default();
}

// Goes through the virtual get_current_outputdatainfo(), so a derived class that adjusts the
// record there also changes what get_bitdepth(), get_tapcount() and get_subarrayinfo() report.
int fpssensorinfo_sensormodebase::get_outputdatainfo(OUTPUTDATAINFO &record)
{
	return get_current_outputdatainfo(record);
}

int fpssensorinfo_sensormodebase::get_outputdatainfo_default(OUTPUTDATAINFO &record)
{
	return get_current_outputdatainfo_default(record);
}

int fpssensorinfo_sensormodebase::get_current_outputdatainfo(OUTPUTDATAINFO &record)
{
	return copy_record(current_slot(), record, false);
}

int fpssensorinfo_sensormodebase::get_current_outputdatainfo_default(OUTPUTDATAINFO &record)
{
	return copy_record(current_slot(), record, true);
}

int fpssensorinfo_sensormodebase::get_bitdepth(int &bits)
{
	OUTPUTDATAINFO r;
	if (!get_outputdatainfo(r))
		return 0;
	bits = r.bitdepth;
	return 1;
}

int fpssensorinfo_sensormodebase::get_tapcount(int &htap, int &vtap)
{
	OUTPUTDATAINFO r;
	if (!get_outputdatainfo(r))
		return 0;
	htap = r.htapcount;
	vtap = r.vtapcount;
	return 1;
}

int fpssensorinfo_sensormodebase::get_subarrayinfo(int &hpos, int &vpos, int &hsize, int &vsize)
{
	OUTPUTDATAINFO r;
	if (!get_outputdatainfo(r)) {
		// The outputs are cleared on failure here, whereas get_bitdepth() and get_tapcount() leave
		// theirs untouched.
		hpos = vpos = hsize = vsize = 0;
		return 0;
	}
	hpos = r.subarray_hpos;
	vpos = r.subarray_vpos;
	hsize = r.subarray_hsize;
	vsize = r.subarray_vsize;
	return 1;
}

// Appends in the order fine, fast, panoramic, partial, without comparing depths, so two modes of
// equal depth are both passed to append(). The result is 1 even when nothing was appended.
int fpssensorinfo_sensormodebase::get_support_bitdepth(array_long &bitdepths)
{
	static const int modes[] = {FPS_BASESENSORMODE_FINE, FPS_BASESENSORMODE_FAST, FPS_BASESENSORMODE_PANORAMIC,
				    FPS_BASESENSORMODE_PARTIAL};
	for (int mode : modes) {
		const OUTPUTDATAINFO *r = record(slot_of(mode));
		if ((support_sensormode & mode) && r)
			bitdepths.append(r->bitdepth);
	}
	return 1;
}

int fpssensorinfo_sensormodebase::set_binning_ccvalue(int binning)
{
	return set_binning_cc3(binning);
}

int fpssensorinfo_sensormodebase::get_fpssensormode()
{
	// With neither line assigned there is nothing to decode, so the camera counts as area mode,
	// and get_binning() answers 1 by the same test.
	if (cctype(2) == FPSCC_NONE && cctype(3) == FPSCC_NONE)
		return FPS_SENSORMODE_AREA;
	return sensormode_from_cc();
}

int fpssensorinfo_sensormodebase::get_binning()
{
	if (cctype(2) == FPSCC_NONE && cctype(3) == FPSCC_NONE)
		return 1;
	return binning_from_cc();
}

// Binning is part of the choice because area mode covers two base modes, fine and fast, each with
// its own record.
int fpssensorinfo_sensormodebase::get_fpsbasesensormode()
{
	return basesensormode_of(get_fpssensormode(), get_binning());
}

int fpssensorinfo_sensormodebase::set_subarrayinfo(int hpos, int vpos, int hsize, int vsize)
{
	switch (get_fpssensormode()) {
	case FPS_SENSORMODE_PARTIAL:
		_set_subarrayinfo(record(FPSSLOT_PARTIAL), hpos, vpos, hsize, vsize);
		break;
	case FPS_SENSORMODE_PANORAMIC:
		_set_subarrayinfo(record(FPSSLOT_PANORAMIC), hpos, vpos, hsize, vsize);
		break;
	default:
		// Fine and fast share area mode and differ by binning, so both records get the subarray.
		// Writing just the current one would leave the other with an old subarray after a change
		// of binning.
		_set_subarrayinfo(record(FPSSLOT_FINE), hpos, vpos, hsize, vsize);
		_set_subarrayinfo(record(FPSSLOT_FAST), hpos, vpos, hsize, vsize);
		break;
	}
	return 1;
}

// Starts from the record's own rates and replaces them with a binning entry when independent
// binning applies to the base mode and an entry is found. fps stays untouched when the mode is not
// offered.
int fpssensorinfo_sensormodebase::framerate(double &fps, bool highest)
{
	OUTPUTDATAINFO r;
	if (!get_current_outputdatainfo(r))
		return 0;
	const int basemode = get_fpsbasesensormode();
	// A negative entry means the record's own rates. It survives when the mode has no independent
	// binning or the factors match no entry: model 196 in fine mode with SVB 1 keeps it, with SVB
	// 2 it becomes FPSBIN_102.
	int entry = -1;
	if (support_independentbin_sensormode & basemode) {
		if (cameratype == 196 || cameratype == 175) {
			// These models bin vertically only: SVB 2 in fine and
			// panoramic mode, SVB 4 in fast mode use entry 1.
			int svb = fpscmd.SVB()->get_value();
			if ((basemode == FPS_BASESENSORMODE_FINE || basemode == FPS_BASESENSORMODE_PANORAMIC) && svb == 2)
				entry = FPSBIN_102;
			else if (basemode == FPS_BASESENSORMODE_FAST && svb == 4)
				entry = FPSBIN_102;
		} else {
			int h, v;
			binning_factors(h, v);
			entry = independent_entry(h, v);
		}
	}
	if (entry >= 0)
		fps = highest ? r.bininfo[entry].framerate_max : r.bininfo[entry].framerate_min;
	else
		fps = highest ? r.framerate_max : r.framerate_min;
	return 1;
}

int fpssensorinfo_sensormodebase::get_minframerate(double &fps)
{
	return framerate(fps, false);
}

int fpssensorinfo_sensormodebase::get_maxframerate(double &fps)
{
	return framerate(fps, true);
}

void fpssensorinfo_sensormodebase::set_support_sensormode(FPS_BASESENSORMODETYPE mask)
{
	support_sensormode = mask;
	// The flags are rebuilt from the mask on each call: 1 for area is set regardless of the mask,
	// 2 is partial and 4 is panoramic. A mask of fine and partial gives 1 | 2 = 3.
	support_modeflags = 1 | ((mask & FPS_BASESENSORMODE_PANORAMIC) ? 4 : 0) | ((mask & FPS_BASESENSORMODE_PARTIAL) ? 2 : 0);
}

void fpssensorinfo_sensormodebase::set_support_independentbin_sensormode(FPS_BASESENSORMODETYPE mask)
{
	support_independentbin_sensormode = mask;
}

void fpssensorinfo_sensormodebase::set_support_camerasubarray(FPS_BASESENSORMODETYPE mask)
{
	support_camerasubarray = mask;
}

int fpssensorinfo_sensormodebase::is_support_finemode()
{
	return (support_sensormode & FPS_BASESENSORMODE_FINE) != 0;
}

int fpssensorinfo_sensormodebase::is_support_fastmode()
{
	return (support_sensormode & FPS_BASESENSORMODE_FAST) != 0;
}

int fpssensorinfo_sensormodebase::is_support_binning(int binning)
{
	const int m = support_sensormode;
	const int mask = support_independentbin_sensormode;
	// Independent codes hold the horizontal factor in the hundreds and the vertical one in the
	// last two digits: 102 is 1 x 2. A plain code such as 2 gives h = 0, which is how the tests
	// below tell the two kinds apart.
	const int h = binning / 100;
	const int v = binning % 100;
	switch (get_fpssensormode()) {
	case FPS_SENSORMODE_AREA:
		if (m & FPS_BASESENSORMODE_FINE) {
			if (binning == 1)
				return 1;
			// When the fine mask is set, its answer for an independent code is final. The fast
			// branch sees such a code only if fine mode is not offered or lacks independent
			// binning.
			if ((mask & FPS_BASESENSORMODE_FINE) && h > 0)
				return is_support_independent_bin(h, v);
		}
		if (!(m & FPS_BASESENSORMODE_FAST))
			return 0;
		// In area mode plain binning 1 belongs to fine mode and plain binning 2 to fast mode, so
		// each depends on a different support bit.
		if (binning == 2)
			return 1;
		if ((mask & FPS_BASESENSORMODE_FAST) && h > 0)
			return is_support_independent_bin(h, v);
		return 0;
	case FPS_SENSORMODE_PARTIAL:
		if (!(m & FPS_BASESENSORMODE_PARTIAL))
			return 0;
		if (binning == 2)
			return 1;
		if (mask & FPS_BASESENSORMODE_PARTIAL)
			return is_support_independent_bin(h, v);
		return 0;
	case FPS_SENSORMODE_PANORAMIC:
		if (!(m & FPS_BASESENSORMODE_PANORAMIC))
			return 0;
		if (binning == 1)
			return 1;
		if ((mask & FPS_BASESENSORMODE_PANORAMIC) && h > 0)
			return is_support_independent_bin(h, v);
		return 0;
	default:
		return 0;
	}
}

int fpssensorinfo_sensormodebase::is_support_independent_bin(int hbin, int vbin)
{
	return is_support_factors(hbin, vbin);
}

int fpssensorinfo_sensormodebase::is_enable_independent_bin()
{
	return (support_independentbin_sensormode & currentmode_bit()) != 0;
}

int fpssensorinfo_sensormodebase::is_enable_camerasubarray()
{
	// Uses the full base mode, so fine and fast are told apart here, unlike in
	// is_enable_independent_bin().
	return (support_camerasubarray & get_fpsbasesensormode()) != 0;
}
