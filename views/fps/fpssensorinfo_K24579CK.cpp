/*
 * The K24579 area cameras: the constructor's records and lines, the record
 * of the current mode and the binnings each mode offers.
 */
#include "fpssensorinfo_K24579CK.h"

namespace {

// Columns: size, taps h/v, dummies h front/back and v front/back, bits,
// frames/s lowest and highest, subarray window.
// The constructor's records: fine, fast, partial, panoramic.
const FPSRECORDDATA k24579ck_records[] = {
	{2192, 1776, 1, 1, 8, 8, 8, 8, 14, 5, 8.98, 2192, 1776},
	{1096, 888, 1, 1, 4, 4, 4, 4, 15, 15, 30, 2192, 1776},
	{620, 614, 1, 1, 4, 0, 0, 0, 15, 15, 43, 1240, 1228},
	{1816, 60, 1, 1, 8, 0, 0, 0, 14, 50, 265, 1816, 1228},
	{},
};

} // namespace

// Fills the four records, then sets the CC lines and support masks from the option word. The order
// of the table rows fixes the record numbers that current_record() returns.
fpssensorinfo_K24579CK::fpssensorinfo_K24579CK(K24579DK_SENSORMODETYPE option) : fpssensorinfo(4), sensormodetype(option)
{
	if (!is_valid())
		return;
	// The empty last row has width 0 and ends the loop; the rows before it must not outnumber the
	// four records requested from the base.
	for (int i = 0; k24579ck_records[i].width; ++i)
		outputdatainfo[i] = fps_outputdatainfo(k24579ck_records[i]);
	// With the panoramic bit set, CC3 and CC4 both start at 0, which reads as panoramic mode.
	// Without it both start at 1, which reads as area mode with binning 2.
	const int blocked = (option & 4) ? 0 : 1;
	*ccinfo = FPSCCINFO{{1, 2, (option & 0x10) ? FPSCC_BINNING2_ALT : FPSCC_BINNING2, FPSCC_AREAMODE},
			    {2, 1, blocked, blocked}};
	have_exttrigger_port = 1;
	if (option & 0x10)
		sensorinfo_options |= FPSINFO_OPTION_FULLPARTIAL;
	// Both partial variants, 8 and 0x10, fold into the one partial bit: option 0x13 gives mask 11.
	// The raw word stays in sensormodetype because is_support_binning still has to tell them
	// apart.
	set_support_sensormode((option & 7) | ((option & 0x18) ? FPS_BASESENSORMODE_PARTIAL : 0));
	// The highest start line, 1716, equals the fine height of 1776 less the 60 lines of the
	// panoramic band, and 858 is its midpoint.
	if (support_sensormode & FPS_BASESENSORMODE_PANORAMIC)
		fpscmd.SVO()->support_range(0, 1716, 1, 858);
}

fpssensorinfo_K24579CK::~fpssensorinfo_K24579CK() = default;

// Changes the current record only; a default copy made earlier keeps the old partial data until
// copy_default_value runs again.
void fpssensorinfo_K24579CK::reset_partial_param(OUTPUTDATAINFO partial)
{
	if (OUTPUTDATAINFO *r = record(2))
		*r = partial;
	sensorinfo_options &= ~FPSINFO_OPTION_FULLPARTIAL;
}

int fpssensorinfo_K24579CK::current_record()
{
	switch (get_fpssensormode()) {
	case FPS_SENSORMODE_PARTIAL:
		return 2;
	case FPS_SENSORMODE_PANORAMIC:
		return 3;
	default:
		// Binning picks the record in area mode only; partial and panoramic have one record each.
		return get_binning() == 2 ? 1 : 0;
	}
}

int fpssensorinfo_K24579CK::copy_default_value()
{
	return copy_records_to_default();
}

int fpssensorinfo_K24579CK::get_outputdatainfo(OUTPUTDATAINFO &record)
{
	return copy_record(current_record(), record, false);
}

int fpssensorinfo_K24579CK::get_outputdatainfo_default(OUTPUTDATAINFO &record)
{
	return copy_record(current_record(), record, true);
}

int fpssensorinfo_K24579CK::get_bitdepth(int &bits)
{
	return record_bitdepth(current_record(), bits);
}

int fpssensorinfo_K24579CK::get_tapcount(int &htap, int &vtap)
{
	return record_tapcount(current_record(), htap, vtap);
}

int fpssensorinfo_K24579CK::set_binning_ccvalue(int binning)
{
	return set_binning_cc3(binning);
}

int fpssensorinfo_K24579CK::get_fpssensormode()
{
	return sensormode_from_cc();
}

int fpssensorinfo_K24579CK::get_fpsbasesensormode()
{
	return basesensormode_of(get_fpssensormode(), get_binning());
}

int fpssensorinfo_K24579CK::set_subarrayinfo(int hpos, int vpos, int hsize, int vsize)
{
	switch (get_fpssensormode()) {
	case FPS_SENSORMODE_PARTIAL:
		_set_subarrayinfo(record(2), hpos, vpos, hsize, vsize);
		break;
	case FPS_SENSORMODE_PANORAMIC:
		_set_subarrayinfo(record(3), hpos, vpos, hsize, vsize);
		break;
	default:
		// Fine and fast get the same window, so it still holds when the binning is switched within
		// area mode.
		_set_subarrayinfo(record(0), hpos, vpos, hsize, vsize);
		_set_subarrayinfo(record(1), hpos, vpos, hsize, vsize);
		break;
	}
	return 1;
}

int fpssensorinfo_K24579CK::get_subarrayinfo(int &hpos, int &vpos, int &hsize, int &vsize)
{
	return record_subarray(current_record(), hpos, vpos, hsize, vsize);
}

int fpssensorinfo_K24579CK::get_minframerate(double &fps)
{
	return record_framerate(current_record(), fps, false);
}

int fpssensorinfo_K24579CK::get_maxframerate(double &fps)
{
	return record_framerate(current_record(), fps, true);
}

void fpssensorinfo_K24579CK::set_support_sensormode(FPS_BASESENSORMODETYPE mask)
{
	support_sensormode = mask;
	// Bit 0 is set whatever the mask holds. A mask of 12 gives 1 + 4 + 2 = 7.
	support_modeflags = 1 | ((mask & FPS_BASESENSORMODE_PANORAMIC) ? 4 : 0) | ((mask & FPS_BASESENSORMODE_PARTIAL) ? 2 : 0);
}

int fpssensorinfo_K24579CK::is_support_binning(int binning)
{
	const int o = sensormodetype;
	const int m = support_sensormode;
	switch (get_fpssensormode()) {
	case FPS_SENSORMODE_AREA:
		if ((m & FPS_BASESENSORMODE_FINE) && binning == 1)
			return 1;
		if ((m & FPS_BASESENSORMODE_FAST) && binning == 2)
			return 1;
		// An option word of 0 sets no mode bits in the constructor, so the mask tests above do not
		// match; it stands for no restriction and offers both binnings.
		if (o == 0)
			return binning == 1 || binning == 2;
		return 0;
	case FPS_SENSORMODE_PARTIAL:
		// Tested before bit 8, so a word with both partial bits, 0x18, offers binning 1 and not 2.
		if (o & 0x10)
			return binning == 1;
		if ((o & 8) || o == 0)
			return binning == 2;
		return 0;
	case FPS_SENSORMODE_PANORAMIC:
		return is_optionword_panoramicbinning(o, binning);
	default:
		return 0;
	}
}

int fpssensorinfo_K24579CK::get_binning()
{
	return binning_from_cc();
}
