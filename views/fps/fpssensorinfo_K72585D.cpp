/*
 * The K72585 area cameras: the constructor's records and lines, the
 * reshaped partial records of the variants, the record of the current mode
 * and the binnings each mode offers.
 */
#include "fpssensorinfo_K72585D.h"

namespace {

// Columns: size, taps h/v, dummies h front/back and v front/back, bits,
// frames/s lowest and highest, subarray window.
// The constructor's records: fine, fast, the two partial variants (option
// 0x10: full resolution), panoramic.
const FPSRECORDDATA k72585d_fine = {1216, 1232, 1, 1, 16, 16, 0, 16, 12, 10, 17, 1216, 1232};
// The image is half the fine size each way, but the subarray columns keep the full 1216 x 1232
// because windows are counted in unbinned pixels.
const FPSRECORDDATA k72585d_fast = {608, 616, 1, 1, 8, 8, 0, 8, 13, 10, 35, 1216, 1232};
const FPSRECORDDATA k72585d_partial_full = {1216, 616, 1, 1, 16, 16, 0, 0, 12, 10, 35, 1216, 616};
// This partial image is binned by 2, so its 310 lines cover a window of 620 sensor lines. The
// full-resolution variant above has 616 lines for a window of 616.
const FPSRECORDDATA k72585d_partial = {608, 310, 1, 1, 8, 8, 0, 0, 13, 10, 70, 1216, 620};
const FPSRECORDDATA k72585d_panoramic = {1216, 72, 1, 1, 16, 16, 0, 0, 12, 50, 280, 1216, 72};

// The K61439D-40R: fine, fast, partial, panoramic.
const FPSRECORDDATA k61439d_40r_records[] = {
	{1400, 1212, 1, 1, 0, 0, 2, 14, 16, 10, 19, 1400, 1212},
	{696, 606, 1, 1, 0, 0, 1, 7, 16, 10, 60, 1400, 1212},
	{1216, 840, 1, 1, 0, 0, 0, 0, 16, 10, 27, 1400, 840},
	{1400, 60, 1, 1, 0, 0, 0, 0, 16, 50, 350, 1400, 60},
	{},
};

} // namespace

fpssensorinfo_K72585D::fpssensorinfo_K72585D(int type, K72585D_SENSORMODETYPE option)
	: fpssensorinfo(4), sensormodetype(option)
{
	// The type is set before the validity check, so it is handed on even when the records can't be
	// filled.
	set_cameratype(type);
	if (!is_valid())
		return;
	outputdatainfo[0] = fps_outputdatainfo(k72585d_fine);
	outputdatainfo[1] = fps_outputdatainfo(k72585d_fast);
	// Record 2 has to agree with is_support_binning(): option 0x10 offers binning 1 in partial
	// mode and gets the unbinned record, while option 0 offers binning 2 and gets the binned one.
	outputdatainfo[2] = fps_outputdatainfo((option & 0x10) ? k72585d_partial_full : k72585d_partial);
	outputdatainfo[3] = fps_outputdatainfo(k72585d_panoramic);
	*ccinfo = FPSCCINFO{{1, 2, (option & 0x10) ? FPSCC_BINNING2_ALT : FPSCC_BINNING2, FPSCC_AREAMODE},
			    {2, 1, (option & (1 | 4)) ? 0 : 1, (option & (4 | 8 | 0x10)) ? 0 : 1}};
	have_exttrigger_port = 1;
	if (option & 0x10)
		sensorinfo_options |= FPSINFO_OPTION_FULLPARTIAL;
	// Area is always offered; 4 adds panoramic and 2 adds partial. Option 0 gives 1, option 4
	// gives 5, option 8 or 0x10 gives 3, and option 4 with 8 gives 7.
	support_modeflags = 1 | ((option & 4) ? 4 : 0) | ((option & (8 | 0x10)) ? 2 : 0);
	// The upper limit 1160 is the 1232 fine lines less the 72 panoramic lines, and 580 is half of
	// it, which centres the strip.
	if (type == 152 && (option & 4))
		fpscmd.SVO()->support_range(0, 1160, 1, 580);
}

fpssensorinfo_K72585D::~fpssensorinfo_K72585D() = default;

// Width, lowest rate and the other columns of the partial record stay as the constructor set them.
// The result is 1 even when there is no record 2 to change.
int fpssensorinfo_K72585D::resize_partial_mode(int height, double framerate_max)
{
	if (OUTPUTDATAINFO *r = record(2)) {
		r->height = height;
		r->subarray_vsize = height;
		r->framerate_max = framerate_max;
	}
	// The constructor sets this option for the full-resolution partial record; once the record is
	// reshaped, it no longer applies.
	sensorinfo_options &= ~FPSINFO_OPTION_FULLPARTIAL;
	return 1;
}

void fpssensorinfo_K72585D::resize_partial_mode_K61439D_40R()
{
	// Each row replaces a whole record, so earlier windows or a resize_partial_mode() result are
	// lost. The width 0 row ends the loop, and absent records are skipped.
	for (int i = 0; k61439d_40r_records[i].width; ++i)
		if (OUTPUTDATAINFO *r = record(i))
			*r = fps_outputdatainfo(k61439d_40r_records[i]);
	// The range follows the new heights: 1212 fine lines less 60 panoramic lines is 1152, with 576
	// in the middle.
	fpscmd.SVO()->support_range(0, 1152, 1, 576);
	sensorinfo_options &= ~FPSINFO_OPTION_FULLPARTIAL;
}

// Partial and panoramic have one record each, whatever the binning; only area mode picks between
// record 0 and record 1. The numbers must keep the order the constructor fills.
int fpssensorinfo_K72585D::current_record()
{
	switch (get_fpssensormode()) {
	case FPS_SENSORMODE_PARTIAL:
		return 2;
	case FPS_SENSORMODE_PANORAMIC:
		return 3;
	default:
		return get_binning() == 2 ? 1 : 0;
	}
}

int fpssensorinfo_K72585D::copy_default_value()
{
	return copy_records_to_default();
}

int fpssensorinfo_K72585D::get_outputdatainfo(OUTPUTDATAINFO &record)
{
	return copy_record(current_record(), record, false);
}

int fpssensorinfo_K72585D::get_outputdatainfo_default(OUTPUTDATAINFO &record)
{
	return copy_record(current_record(), record, true);
}

int fpssensorinfo_K72585D::get_bitdepth(int &bits)
{
	return record_bitdepth(current_record(), bits);
}

int fpssensorinfo_K72585D::get_tapcount(int &htap, int &vtap)
{
	return record_tapcount(current_record(), htap, vtap);
}

// CC3 means binning only while CC4 selects area. With CC4 at 0 the same write chooses partial (1)
// or panoramic (0), so area mode must be set first.
int fpssensorinfo_K72585D::set_binning_ccvalue(int binning)
{
	return set_binning_cc3(binning);
}

int fpssensorinfo_K72585D::get_fpssensormode()
{
	// A nonzero CC4 means area. Otherwise CC3 at 1 means partial and any other CC3 value
	// panoramic.
	return sensormode_from_cc();
}

int fpssensorinfo_K72585D::get_fpsbasesensormode()
{
	return basesensormode_of(get_fpssensormode(), get_binning());
}

int fpssensorinfo_K72585D::set_subarrayinfo(int hpos, int vpos, int hsize, int vsize)
{
	// Only the record of the current mode takes the window, so the mode has to be set before the
	// window; the other modes keep theirs.
	switch (get_fpssensormode()) {
	case FPS_SENSORMODE_PARTIAL:
		_set_subarrayinfo(record(2), hpos, vpos, hsize, vsize);
		break;
	case FPS_SENSORMODE_PANORAMIC:
		_set_subarrayinfo(record(3), hpos, vpos, hsize, vsize);
		break;
	default:
		// Fine and fast share one window, which therefore survives a switch of binning.
		_set_subarrayinfo(record(0), hpos, vpos, hsize, vsize);
		_set_subarrayinfo(record(1), hpos, vpos, hsize, vsize);
		break;
	}
	return 1;
}

int fpssensorinfo_K72585D::get_subarrayinfo(int &hpos, int &vpos, int &hsize, int &vsize)
{
	return record_subarray(current_record(), hpos, vpos, hsize, vsize);
}

int fpssensorinfo_K72585D::get_minframerate(double &fps)
{
	return record_framerate(current_record(), fps, false);
}

int fpssensorinfo_K72585D::get_maxframerate(double &fps)
{
	return record_framerate(current_record(), fps, true);
}

void fpssensorinfo_K72585D::set_support_sensormode(FPS_BASESENSORMODETYPE)
{
	// The modes follow the constructor's option word.
}

int fpssensorinfo_K72585D::is_support_binning(int binning)
{
	const int o = sensormodetype;
	switch (get_fpssensormode()) {
	case FPS_SENSORMODE_AREA:
		return is_optionword_areabinning(o, binning);
	case FPS_SENSORMODE_PARTIAL:
		// The bits are tested in this order, so 8 decides before 0x10. An option word with neither
		// bit that isn't 0, such as 1 or 4, has no partial binning at all.
		if (o & 8)
			return binning == 2;
		if (o & 0x10)
			return binning == 1;
		if (o == 0)
			return binning == 2;
		return 0;
	case FPS_SENSORMODE_PANORAMIC:
		return is_optionword_panoramicbinning(o, binning);
	default:
		return 0;
	}
}

int fpssensorinfo_K72585D::get_binning()
{
	// Binning 2 is reported only with CC4 at 1 and CC3 at 1; partial and panoramic modes read as
	// 1.
	return binning_from_cc();
}
