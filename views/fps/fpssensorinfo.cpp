/*
 * The sensor information base: construction of the common part, the
 * default copies, CC line access, supported bit depths and the answers every
 * model shares unless its class says otherwise.
 */
#include "fpssensorinfo.h"

#include <stdlib.h>
#include <string.h>

// Maps a binning code to its slot in bininfo. The slots are not consecutive: 104 gives 3, 2 gives
// 5 and 204 gives 7, so no code leads to entries 4 and 6. A caller must test for -1 before using
// the result as an index.
int fpsbininfo_entry(int code)
{
	switch (code) {
	case 1:
		return FPSBIN_OWN;
	case 102:
		return FPSBIN_102;
	case 103:
		return FPSBIN_103;
	case 104:
		return FPSBIN_104;
	case 2:
		return FPSBIN_2;
	case 204:
		return FPSBIN_204;
	case 4:
		return FPSBIN_4;
	default:
		return -1;
	}
}

void _set_subarrayinfo(OUTPUTDATAINFO *record, int hpos, int vpos, int hsize, int vsize)
{
	if (!record)
		return;
	record->subarray_hpos = hpos;
	record->subarray_vpos = vpos;
	record->subarray_hsize = hsize;
	record->subarray_vsize = vsize;
}

OUTPUTDATAINFO fps_outputdatainfo(const FPSRECORDDATA &d)
{
	// The empty initialiser zeroes what the table data has no column for, so vstart_offset,
	// fixedgain and all of bininfo stay 0 until the caller fills them.
	OUTPUTDATAINFO r = {};
	r.htapcount = d.htapcount;
	r.vtapcount = d.vtapcount;
	r.width = d.width;
	r.height = d.height;
	r.hdummy_front = d.hdummy_front;
	r.hdummy_back = d.hdummy_back;
	r.vdummy_front = d.vdummy_front;
	r.vdummy_back = d.vdummy_back;
	r.framerate_min = d.framerate_min;
	r.framerate_max = d.framerate_max;
	r.bitdepth = d.bitdepth;
	_set_subarrayinfo(&r, 0, 0, d.subarray_hsize, d.subarray_vsize);
	return r;
}

// A constructor cannot return a failure, so whoever builds an object has to ask is_valid() before
// using it. The count starts at 0 and takes the requested number only once the records are
// allocated, which keeps the index checks right after a failed allocation.
fpssensorinfo::fpssensorinfo(int records)
	: cameratype(0), outputdatainfo_count(0), support_modeflags(0), sensorinfo_options(0), device_memory_size(0),
	  support_sensormode(0), support_independentbin_sensormode(0), support_camerasubarray(0), fpscmd(),
	  outputdatainfo(nullptr), ccinfo(nullptr), have_exttrigger_port(0), outputdatainfo_default(nullptr),
	  ccinfo_default(nullptr)
{
	// Leaving here keeps both pointers null, which is_valid() reports as 0 and the destructor's
	// free() accepts.
	if (!fpscmd.is_valid())
		return;
	// calloc matters here: a record that is never filled keeps tap counts and bit depth of 0, and
	// get_support_bitdepth skips it for that reason.
	outputdatainfo = static_cast<OUTPUTDATAINFO *>(calloc((size_t)records, sizeof(OUTPUTDATAINFO)));
	ccinfo = static_cast<FPSCCINFO *>(calloc(1, sizeof(FPSCCINFO)));
	if (outputdatainfo)
		outputdatainfo_count = records;
}

fpssensorinfo::~fpssensorinfo()
{
	free(outputdatainfo);
	free(ccinfo);
	free(outputdatainfo_default);
	free(ccinfo_default);
}

int fpssensorinfo::is_valid() const
{
	return fpscmd.is_valid() && outputdatainfo && ccinfo;
}

// The two copies are handled independently: if one allocation fails the result is 0, but the other
// copy is still made or renewed. A missing source is passed over and does not count as a failure.
int fpssensorinfo::copy_records_to_default()
{
	int ok = 1;
	if (outputdatainfo && outputdatainfo_count > 0) {
		size_t bytes = (size_t)outputdatainfo_count * sizeof(OUTPUTDATAINFO);
		// A second call renews the copy rather than losing the first.
		if (!outputdatainfo_default)
			outputdatainfo_default = static_cast<OUTPUTDATAINFO *>(malloc(bytes));
		if (outputdatainfo_default)
			memcpy(outputdatainfo_default, outputdatainfo, bytes);
		else
			ok = 0;
	}
	if (ccinfo) {
		if (!ccinfo_default)
			ccinfo_default = static_cast<FPSCCINFO *>(malloc(sizeof(FPSCCINFO)));
		if (ccinfo_default)
			*ccinfo_default = *ccinfo;
		else
			ok = 0;
	}
	return ok;
}

// Only the records and the CC lines go back to their defaults; the camera type, the support masks
// and the option bits keep their current values. Where a class derives mode and binning from the
// CC values, restoring them also switches back to the default mode.
void fpssensorinfo::reset_value_with_defaultvalue()
{
	if (outputdatainfo && outputdatainfo_default && outputdatainfo_count > 0)
		memcpy(outputdatainfo, outputdatainfo_default, (size_t)outputdatainfo_count * sizeof(OUTPUTDATAINFO));
	if (ccinfo && ccinfo_default)
		*ccinfo = *ccinfo_default;
}

int fpssensorinfo::copy_record(int i, OUTPUTDATAINFO &out, bool fromdefault) const
{
	const OUTPUTDATAINFO *records = fromdefault ? outputdatainfo_default : outputdatainfo;
	// One count serves both arrays because the default copy is allocated with the same number of
	// records. Before a default copy exists its pointer is null and the answer is 0.
	if (!records || i < 0 || i >= outputdatainfo_count)
		return 0;
	out = records[i];
	return 1;
}

int fpssensorinfo::record_bitdepth(int i, int &bits) const
{
	const OUTPUTDATAINFO *r = record(i);
	if (!r)
		return 0;
	bits = r->bitdepth;
	return 1;
}

int fpssensorinfo::record_tapcount(int i, int &htap, int &vtap) const
{
	const OUTPUTDATAINFO *r = record(i);
	if (!r)
		return 0;
	htap = r->htapcount;
	vtap = r->vtapcount;
	return 1;
}

int fpssensorinfo::record_subarray(int i, int &hpos, int &vpos, int &hsize, int &vsize) const
{
	const OUTPUTDATAINFO *r = record(i);
	if (!r)
		return 0;
	hpos = r->subarray_hpos;
	vpos = r->subarray_vpos;
	hsize = r->subarray_hsize;
	vsize = r->subarray_vsize;
	return 1;
}

int fpssensorinfo::record_framerate(int i, double &fps, bool highest) const
{
	const OUTPUTDATAINFO *r = record(i);
	if (!r)
		return 0;
	fps = highest ? r->framerate_max : r->framerate_min;
	return 1;
}

// A result of 0 can be a real line value as well as a missing record or a bad index;
// get_cccontroltype is the call that tells these apart, for the types.
int fpssensorinfo::ccvalue(int i) const
{
	return (ccinfo && i >= 0 && i <= 3) ? ccinfo->ccvalue[i] : 0;
}

int fpssensorinfo::cctype(int i) const
{
	return (ccinfo && i >= 0 && i <= 3) ? ccinfo->cctype[i] : 0;
}

void fpssensorinfo::set_cameratype(int type)
{
	cameratype = type;
}

int fpssensorinfo::get_cameratype()
{
	return cameratype;
}

// Reads the saved copy, so changes made through set_ccvalue do not show here until the defaults
// are copied again.
int fpssensorinfo::get_ccvalue_default(int i)
{
	return (ccinfo_default && i >= 0 && i <= 3) ? ccinfo_default->ccvalue[i] : 0;
}

int fpssensorinfo::get_ccvalue(int i)
{
	return ccvalue(i);
}

// An index outside 0 to 3 is ignored silently. In classes that read their mode from the CC lines,
// writing index 2 or 3 can change which record is current.
void fpssensorinfo::set_ccvalue(int i, int v)
{
	if (ccinfo && i >= 0 && i <= 3)
		ccinfo->ccvalue[i] = v;
}

// Looks through all records, not just the current mode's, and adds to the caller's list without
// clearing it first.
int fpssensorinfo::get_support_bitdepth(array_long &bitdepths)
{
	int found = 0;
	for (int i = 0; outputdatainfo && i < outputdatainfo_count; ++i) {
		const OUTPUTDATAINFO &r = outputdatainfo[i];
		// Taps and depth must all be positive, which leaves out records that were never filled in.
		if (r.htapcount > 0 && r.vtapcount > 0 && r.bitdepth > 0) {
			bitdepths.append(r.bitdepth);
			found = 1;
		}
	}
	return found;
}

// The base has no rate to offer: it returns 0 and leaves the argument untouched, so a caller must
// check the result before reading it.
int fpssensorinfo::get_minframerate(double &)
{
	return 0;
}

int fpssensorinfo::get_maxframerate(double &)
{
	return 0;
}

void fpssensorinfo::set_support_independentbin_sensormode(FPS_BASESENSORMODETYPE mask)
{
	support_independentbin_sensormode = mask;
}

void fpssensorinfo::set_support_camerasubarray(FPS_BASESENSORMODETYPE mask)
{
	support_camerasubarray = mask;
}

// Fine and fast share bit 0, so this and is_support_fastmode give the same answer;
// is_support_binning is the call that can separate binning 1 from binning 2.
int fpssensorinfo::is_support_finemode()
{
	return (support_modeflags & 0x1) != 0;
}

int fpssensorinfo::is_support_fastmode()
{
	return (support_modeflags & 0x1) != 0;
}

// These flag bits differ from the base mode masks: partial is 2 here but 8 in
// FPS_BASESENSORMODETYPE. The two kinds of value must not be mixed.
int fpssensorinfo::is_support_partialmode()
{
	return (support_modeflags & 0x2) != 0;
}

int fpssensorinfo::is_support_panoramicmode()
{
	return (support_modeflags & 0x4) != 0;
}

int fpssensorinfo::is_support_emu_panoramicmode() const
{
	return 0;
}

int fpssensorinfo::is_support_emu_panoramicstartv() const
{
	return 0;
}

int fpssensorinfo::is_support_binning(int)
{
	return 0;
}

int fpssensorinfo::is_support_independent_bin()
{
	return support_independentbin_sensormode > 0;
}

// Returns the shared bits themselves, not 1: a mask of 5 asked about mode 4 gives 4. Test the
// result for non-zero rather than comparing it with 1.
int fpssensorinfo::is_support_independent_bin(int basemode)
{
	return support_independentbin_sensormode & basemode;
}

int fpssensorinfo::is_support_camerasubarray()
{
	return support_camerasubarray > 0;
}

int fpssensorinfo::is_enable_independent_bin()
{
	return 0;
}

int fpssensorinfo::is_enable_camerasubarray()
{
	return 0;
}

void fpssensorinfo::enable_emu_panoramicmode(int)
{
}

int fpssensorinfo::is_enable_emu_panoramicmode() const
{
	return 0;
}

int fpssensorinfo::get_emu_panoramicstartv() const
{
	return 0;
}

void fpssensorinfo::set_emu_panoramicstartv(int)
{
}

int fpssensorinfo::get_emu_panoramicstartvrange(int &, int &, int &) const
{
	return 0;
}

int fpssensorinfo::get_emu_panoramic_setting(int &, int &, int &, int &) const
{
	return 0;
}

int fpssensorinfo::is_have_exttrigger_port()
{
	return have_exttrigger_port;
}

void fpssensorinfo::set_device_memory_size(double bytes)
{
	device_memory_size = bytes;
}

double fpssensorinfo::get_device_memory_size()
{
	return device_memory_size;
}

int fpssensorinfo::get_cccontroltype(int i, int &type)
{
	if (!ccinfo || i < 0 || i > 3)
		return 0;
	type = ccinfo->cctype[i];
	return 1;
}

int fpssensorinfo::get_defect_horz_pixelcount()
{
	return 0;
}

int fpssensorinfo::get_fixedgain_value()
{
	return 0;
}
