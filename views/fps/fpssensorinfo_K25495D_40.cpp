/*
 * K25495D-40: the constructor's records and lines, the record of the
 * current mode and the binnings each mode offers.
 */
#include "fpssensorinfo_K25495D_40.h"

namespace {

// Columns: size, taps h/v, dummies h front/back and v front/back, bits,
// frames/s lowest and highest, subarray window.
// The constructor's records: fine, fast, panoramic.
const FPSRECORDDATA k25495d_40_records[] = {
	{992, 672, 1, 1, 8, 8, 0, 10, 12, 10, 30, 992, 672},
	{496, 336, 1, 1, 4, 4, 0, 5, 13, 10, 60, 992, 672},
	{992, 72, 1, 1, 8, 8, 0, 0, 12, 50, 265, 992, 72},
	{},
};

} // namespace

// The count 3 given to the base must match the filled rows of k25495d_40_records. A further row
// needs a larger count here and a place in current_record().
fpssensorinfo_K25495D_40::fpssensorinfo_K25495D_40(K25495D_SENSORMODETYPE option)
	: fpssensorinfo(3), sensormodetype(option)
{
	// The tables behind outputdatainfo and ccinfo are written only past this check. When it fails,
	// the port flag and the mode flags are not set here either.
	if (!is_valid())
		return;
	// The empty last row has width 0 and ends the loop, so it must stay last. Row order fixes the
	// record numbers: 0 fine, 1 fast, 2 panoramic.
	for (int i = 0; k25495d_40_records[i].width; ++i)
		outputdatainfo[i] = fps_outputdatainfo(k25495d_40_records[i]);
	*ccinfo = FPSCCINFO{{1, 2, FPSCC_BINNING2, FPSCC_AREAMODE}, {2, 1, (option & (1 | 4)) ? 0 : 1, (option & 4) ? 0 : 1}};
	have_exttrigger_port = 1;
	const bool area = (option & (1 | 2)) != 0;
	// Bit 1 of the flags stands for area and bit 4 for panoramic: option 0 gives 0, option 1 or 2
	// gives 1, option 4 gives 4 and option 5 gives 5.
	support_modeflags = area ? 1 : 0;
	if (option & 4)
		support_modeflags = area ? 5 : 4;
}

fpssensorinfo_K25495D_40::~fpssensorinfo_K25495D_40() = default;

// Turns the camera's present CC values into a record number on each call, so the getters follow a
// mode change without any stored state.
int fpssensorinfo_K25495D_40::current_record()
{
	if (get_fpssensormode() == FPS_SENSORMODE_PANORAMIC)
		return 2;
	// Fast is the area mode at binning 2, hence record 1; binning 1 is fine, record 0.
	return get_binning() == 2 ? 1 : 0;
}

int fpssensorinfo_K25495D_40::copy_default_value()
{
	return copy_records_to_default();
}

int fpssensorinfo_K25495D_40::get_outputdatainfo(OUTPUTDATAINFO &record)
{
	return copy_record(current_record(), record, false);
}

int fpssensorinfo_K25495D_40::get_outputdatainfo_default(OUTPUTDATAINFO &record)
{
	return copy_record(current_record(), record, true);
}

int fpssensorinfo_K25495D_40::get_bitdepth(int &bits)
{
	return record_bitdepth(current_record(), bits);
}

int fpssensorinfo_K25495D_40::get_tapcount(int &htap, int &vtap)
{
	return record_tapcount(current_record(), htap, vtap);
}

// Binning 2 writes 1 to CC3 and binning 1 writes 0. For other values set_binning_cc3() returns 0
// and writes nothing.
int fpssensorinfo_K25495D_40::set_binning_ccvalue(int binning)
{
	return set_binning_cc3(binning);
}

int fpssensorinfo_K25495D_40::get_fpssensormode()
{
	// Any nonzero CC4 counts as area here, while binning_from_cc() reports binning 2 only when CC4
	// is exactly 1.
	return ccvalue(3) != 0 ? FPS_SENSORMODE_AREA : FPS_SENSORMODE_PANORAMIC;
}

int fpssensorinfo_K25495D_40::get_fpsbasesensormode()
{
	return basesensormode_of(get_fpssensormode(), get_binning());
}

int fpssensorinfo_K25495D_40::set_subarrayinfo(int hpos, int vpos, int hsize, int vsize)
{
	if (get_fpssensormode() == FPS_SENSORMODE_PANORAMIC) {
		_set_subarrayinfo(record(2), hpos, vpos, hsize, vsize);
	} else {
		// Both area records take the same window, so a change of binning keeps it. It is counted
		// in unbinned pixels: the 496 x 336 fast record starts with a 992 x 672 window.
		_set_subarrayinfo(record(0), hpos, vpos, hsize, vsize);
		_set_subarrayinfo(record(1), hpos, vpos, hsize, vsize);
	}
	return 1;
}

int fpssensorinfo_K25495D_40::get_subarrayinfo(int &hpos, int &vpos, int &hsize, int &vsize)
{
	return record_subarray(current_record(), hpos, vpos, hsize, vsize);
}

int fpssensorinfo_K25495D_40::get_minframerate(double &fps)
{
	return record_framerate(current_record(), fps, false);
}

int fpssensorinfo_K25495D_40::get_maxframerate(double &fps)
{
	return record_framerate(current_record(), fps, true);
}

void fpssensorinfo_K25495D_40::set_support_sensormode(FPS_BASESENSORMODETYPE)
{
	// The modes follow the constructor's option word.
}

// The answer holds for the current mode only. In area mode option 0 allows binning 1 and 2, option
// 1 only 1, option 2 only 2, option 3 both, and option 4 neither.
int fpssensorinfo_K25495D_40::is_support_binning(int binning)
{
	switch (get_fpssensormode()) {
	case FPS_SENSORMODE_AREA:
		return is_optionword_areabinning(sensormodetype, binning);
	case FPS_SENSORMODE_PANORAMIC:
		return is_optionword_panoramicbinning(sensormodetype, binning);
	default:
		return 0;
	}
}

int fpssensorinfo_K25495D_40::get_binning()
{
	return binning_from_cc();
}
