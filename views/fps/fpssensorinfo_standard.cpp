/*
 * The first-generation class: binning from the CC lines, the record of the
 * current binning, and the subarray written into every filled record.
 */
#include "fpssensorinfo_standard.h"

// Reads the binning from two CC lines and uses it as the index of the record that answers for bit
// depth, taps, subarray and frame rates. set_binning_ccvalue() writes the lines that get_binning()
// decodes, and no binning is stored in between. The sensor mode stays area and the base mode fine,
// whatever the lines hold.
fpssensorinfo_standard::fpssensorinfo_standard() : fpssensorinfo(3)
{
	support_modeflags = 1;
}

fpssensorinfo_standard::~fpssensorinfo_standard() = default;

int fpssensorinfo_standard::copy_default_value()
{
	return copy_records_to_default();
}

int fpssensorinfo_standard::get_outputdatainfo(OUTPUTDATAINFO &record)
{
	return copy_record(current_record(), record, false);
}

int fpssensorinfo_standard::get_outputdatainfo_default(OUTPUTDATAINFO &record)
{
	return copy_record(current_record(), record, true);
}

int fpssensorinfo_standard::get_bitdepth(int &bits)
{
	return record_bitdepth(current_record(), bits);
}

int fpssensorinfo_standard::get_tapcount(int &htap, int &vtap)
{
	return record_tapcount(current_record(), htap, vtap);
}

int fpssensorinfo_standard::get_binning()
{
	int bits = 0;
	for (int i = 0; i < 4; ++i) {
		if (cctype(i) == FPSCC_BINNING2 && ccvalue(i) == 1)
			bits |= 0x1;
		if (cctype(i) == FPSCC_BINNING4 && ccvalue(i) == 1)
			bits |= 0x10;
	}
	// Binning 4 needs both lines at 1. A binning-4 line at 1 on its own gives 0x10 and is read as
	// binning 1.
	if (bits == 0x11)
		return 4;
	if (bits == 0x1)
		return 2;
	return 1;
}

// All checks come before the first write, so a refused binning leaves the lines as they were. The
// binning-2 and binning-4 lines become 0 and 0 for 1, 1 and 0 for 2, 1 and 1 for 4. Binning 1 is
// accepted even when neither line exists.
int fpssensorinfo_standard::set_binning_ccvalue(int binning)
{
	if (binning != 1 && binning != 2 && binning != 4)
		return 0;
	int line2 = -1, line4 = -1;
	for (int i = 0; i < 4; ++i) {
		if (cctype(i) == FPSCC_BINNING2)
			line2 = i;
		if (cctype(i) == FPSCC_BINNING4)
			line4 = i;
	}
	if (binning != 1 && line2 < 0)
		return 0;
	if (binning == 4 && line4 < 0)
		return 0;
	if (line2 >= 0)
		set_ccvalue(line2, binning != 1 ? 1 : 0);
	if (line4 >= 0)
		set_ccvalue(line4, binning == 4 ? 1 : 0);
	return 1;
}

int fpssensorinfo_standard::get_fpssensormode()
{
	return FPS_SENSORMODE_AREA;
}

int fpssensorinfo_standard::get_fpsbasesensormode()
{
	return FPS_BASESENSORMODE_FINE;
}

int fpssensorinfo_standard::set_subarrayinfo(int hpos, int vpos, int hsize, int vsize)
{
	for (int i = 0; i < 3; ++i) {
		OUTPUTDATAINFO *r = record(i);
		// The first empty record ends the loop, so records must be filled from index 0 without
		// gaps for the subarray to reach them all.
		if (!r || r->width == 0 || r->height == 0)
			break;
		_set_subarrayinfo(r, hpos, vpos, hsize, vsize);
	}
	return 1;
}

int fpssensorinfo_standard::get_subarrayinfo(int &hpos, int &vpos, int &hsize, int &vsize)
{
	return record_subarray(current_record(), hpos, vpos, hsize, vsize);
}

int fpssensorinfo_standard::get_minframerate(double &fps)
{
	return record_framerate(current_record(), fps, false);
}

int fpssensorinfo_standard::get_maxframerate(double &fps)
{
	return record_framerate(current_record(), fps, true);
}

void fpssensorinfo_standard::set_support_sensormode(FPS_BASESENSORMODETYPE)
{
	// The first generation has area mode only; its binnings follow the CC lines.
}

int fpssensorinfo_standard::is_support_binning(int binning)
{
	if (binning == 1)
		return 1;
	if (binning == 2)
		return cctype(2) == FPSCC_BINNING2 || cctype(3) == FPSCC_BINNING2;
	if (binning == 4)
		return cctype(2) == FPSCC_BINNING2 && cctype(3) == FPSCC_BINNING4;
	return 0;
}
