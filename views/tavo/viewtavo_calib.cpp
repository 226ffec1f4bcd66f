/*
 * Host-side correction data of the ALU type 10 cameras (their defect
 * lists, dark frames and gain tables live in files beside the camera; none
 * is found yet, so the data sets stay empty) and the kernels of the
 * high-contrast emulation that the grabber's copy step applies.
 */
#include "viewtavo.h"

#include <stdlib.h>

#include "camera_regparam.h"
#include "tavodefect.h"

namespace {

enum {
	CALIBFILE_PRESENT = 0x2,	// the model keeps calibration files
	FILTERTYPE_UNSET = 256,		// the settings' "no type": smoothing
};

const double imagefilter_gaussian3[9] = {
	0.25, 0.5, 0.25,
	0.5, 1.0, 0.5,
	0.25, 0.5, 0.25,
};

const double imagefilter_gaussian5[25] = {
	0.08, 0.2, 0.28, 0.2, 0.08,
	0.2, 0.52, 0.72, 0.52, 0.2,
	0.28, 0.72, 1.0, 0.72, 0.28,
	0.2, 0.52, 0.72, 0.52, 0.2,
	0.08, 0.2, 0.28, 0.2, 0.08,
};

const double imagefilter_driftbin2x2[9] = {
	1, 1, 0,
	1, 1, 0,
	0, 0, 0,
};

const double imagefilter_driftbin3x3[25] = {
	1, 1, 1, 0, 0,
	1, 1, 1, 0, 0,
	1, 1, 1, 0, 0,
	0, 0, 0, 0, 0,
	0, 0, 0, 0, 0,
};

/* The kernels of each filter type: slot A, slot B; an empty row ends. */
struct FILTERROW {
	int type;
	const double *a;
	const double *b;
};

const FILTERROW filterrows[] = {
	{ 0, imagefilter_gaussian3, imagefilter_gaussian5 },
	{ 1, imagefilter_gaussian3, imagefilter_gaussian5 },
	{ 2, imagefilter_driftbin2x2, imagefilter_driftbin3x3 },
	{ -1, nullptr, nullptr },
};

} // namespace

int viewtavo::init_calibration_data()
{
	if (!(tavocmd.calibfile_flags & CALIBFILE_PRESENT)) {
		cmos_switches[0] = cmos_switches[1] = cmos_switches[2] = 0;
		m_cmosswitches.store(0);
	}
	return 1;
}

int viewtavo::uninit_calibration_data()
{
	for (auto &set : cmos_data) {
		for (void *&buffer : set) {
			free(buffer);
			buffer = nullptr;
		}
	}
	cmos_switches[0] = cmos_switches[1] = cmos_switches[2] = 0;
	// The frame path's switches and data sets go with them: a closed
	// camera corrects nothing when it opens again.
	m_cmosswitches.store(0);
	for (tavocmosdata &set : m_cmosset)
		set = tavocmosdata();
	return 1;
}

int viewtavo::is_fit_calibdata(const char *model_pattern, const char *, const char *serial)
{
	if (model_pattern != nullptr && !is_fit_modelpattern(model_pattern, tavocmd.CAI_T.get_text()))
		return 0;
	if (serial != nullptr && !tavocmd.CAI_N.is_same(serial))
		return 0;
	return 1;
}

void viewtavo::init_emulation_filter()
{
	if (!tavocmd.is_highcontrast_emulation())
		return;
	if (tavocmd.highcontrast_filtertype == FILTERTYPE_UNSET)
		tavocmd.highcontrast_filtertype = 0;
	for (const FILTERROW *row = filterrows; row->type >= 0; row++) {
		if (row->type != tavocmd.highcontrast_filtertype)
			continue;
		emulation_filter[0] = row->a;
		emulation_filter_size[0] = 3;
		emulation_filter[1] = row->b;
		emulation_filter_size[1] = 5;
		emulation_filter_inuse = 1;
		return;
	}
}

int viewtavo::get_emulation_filter(int slot, const double *&kernel, int &size) const
{
	if (slot < 0 || slot > 1 || emulation_filter[slot] == nullptr) {
		kernel = nullptr;
		size = 0;
		return 0;
	}
	kernel = emulation_filter[slot];
	size = emulation_filter_size[slot];
	return 1;
}
