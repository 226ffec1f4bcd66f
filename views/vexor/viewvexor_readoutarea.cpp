/*
 * viewvexor: the readout area: binning (BG) and digital binning (OM) go to
 * the camera at once; the sub-array and the calibration and mask regions
 * are only stored, the frame geometry cuts the image from them and the
 * capture preparation sends the region of the coming capture (ME, OE, ES).
 * On a segmented sensor camera pixels and corrected image positions differ;
 * the regions are kept in camera pixels and converted through the position
 * table.
 */
#include "viewvexor.h"

#include <vector>

#include "property.h"
#include "zeloerr.h"

namespace {

enum : int {
	PROP_CAPTUREMODE = 0x00380410,
	PROP_BINNING = 0x00401110,
	PROP_BINNINGINDEPENDENT = 0x00401120,
	PROP_BINNINGHORZ = 0x00401130,
	PROP_BINNINGVERT = 0x00401140,
	PROP_SUBARRAYHPOS = 0x00402110,
	PROP_SUBARRAYHSIZE = 0x00402120,
	PROP_SUBARRAYVPOS = 0x00402130,
	PROP_SUBARRAYVSIZE = 0x00402140,
	PROP_SUBARRAYMODE = 0x00402150,
	PROP_DIGITALBINNINGMEHOD = 0x00402160,
	PROP_DIGITALBINNINGHORZ = 0x00402170,
	PROP_CALIBREGIONMODE = 0x00402410,
	PROP_CALIBREGIONCOUNT = 0x00402420,
	PROP_MASKREGIONMODE = 0x00402510,
	PROP_MASKREGIONCOUNT = 0x00402520,
	PROP_CALIBREGIONHPOS = 0x004B0000,
	PROP_CALIBREGIONHSIZE = 0x004B1000,
	PROP_MASKREGIONHPOS = 0x004C0000,
	PROP_MASKREGIONHSIZE = 0x004C1000,
	KEPT_REGIONS = 4,
	GROUP_EXPOSURE = 0x4,
	GROUP_READOUTAREA = 0x400,
	GROUP_SYNCHRONOUSTIMING = 0x10000,
	GROUP_IMAGEINFORMATION = 0x20000,
};

/* The element index of an array property id (base + 16 i), -1 when the id is not one of its 256. */
int element(int id, int base)
{
	return id >= base && id < base + 16 * 256 && (id - base) % 16 == 0 ? (id - base) / 16 : -1;
}

} // namespace

/* Position conversion. */

int viewvexor::change_pixelpos_to_correctedpos(int p, int c, int &pos, int &size)
{
	pos = -1;
	size = 0;
	const int n = zigzag_position != nullptr ? zigzag_position_count : 0;
	if (p < 0 || n == 0)
		return 1;
	if (c > 0) {
		int first = -1, last = -1;
		/* The span is cut to the map. */
		const int64_t end = (int64_t)p + c < n ? (int64_t)p + c : n;
		for (int64_t i = p; i < end; i++) {
			if (zigzag_position[i] < 0)
				continue;
			if (first < 0)
				first = zigzag_position[i];
			last = zigzag_position[i];
		}
		if (first >= 0) {
			pos = first;
			size = last - first + 1;
			return 1;
		}
	}
	for (int i = p; i < n; i++) {
		if (zigzag_position[i] >= 0) {
			pos = zigzag_position[i];
			return 1;
		}
	}
	for (int i = p < n ? p : n - 1; i >= 0; i--) {
		if (zigzag_position[i] >= 0) {
			pos = zigzag_position[i];
			return 1;
		}
	}
	return 1;
}

int viewvexor::change_correctedpos_to_pixelpos(int q, int n, int &pixelpos, int &count)
{
	int start = -1, end = -1;
	for (int i = 0; zigzag_position != nullptr && i < zigzag_position_count; i++) {
		if (zigzag_position[i] == q)
			start = i;
		if (n > 0 && q + n - 1 > 0 && zigzag_position[i] == q + n - 1)
			end = i;
	}
	pixelpos = start;
	count = end >= 0 ? end - start + 1 : 0;
	return 1;
}

void viewvexor::keep_region(int index, int q, int n, int corrected, bool calib)
{
	if (index < 0 || index >= KEPT_REGIONS)
		return;
	int start, count;
	if (!corrected) {
		start = q;
		count = n <= 0 ? 0 : n;
	} else if (zigzag_position == nullptr || zigzag_position_count == 0) {
		start = -1;
		count = 0;
	} else {
		change_correctedpos_to_pixelpos(q, n, start, count);
	}
	region &r = keep_regions[index];
	if (calib)
		r.calib_start = start, r.calib_count = count;
	else
		r.mask_start = start, r.mask_count = count;
}

void viewvexor::keep_calibregion(int index, int pos, int count, int corrected)
{
	keep_region(index, pos, count, corrected, true);
}

void viewvexor::keep_maskregion(int index, int pos, int count, int corrected)
{
	keep_region(index, pos, count, corrected, false);
}

int viewvexor::get_keep_calibregion(int index, int &pos, int &count, int corrected)
{
	if (index < 0 || index >= KEPT_REGIONS)
		return 0;
	pos = keep_regions[index].calib_start;
	count = keep_regions[index].calib_count;
	if (corrected)
		change_pixelpos_to_correctedpos(keep_regions[index].calib_start, keep_regions[index].calib_count, pos, count);
	return 1;
}

int viewvexor::get_keep_maskregion(int index, int &pos, int &count, int corrected)
{
	if (index < 0 || index >= KEPT_REGIONS)
		return 0;
	pos = keep_regions[index].mask_start;
	count = keep_regions[index].mask_count;
	if (corrected)
		change_pixelpos_to_correctedpos(keep_regions[index].mask_start, keep_regions[index].mask_count, pos, count);
	return 1;
}

void viewvexor::split_dualenergy(int hpos, int hsize, int &h1, int &n1, int &h2, int &n2) const
{
	const int channels = command.channel_count > 0 ? command.channel_count : 1;
	const int w = command.sensor_width / channels;
	if (hpos + hsize <= w) {
		h1 = hpos, n1 = hsize, h2 = 0, n2 = 0;
	} else if (hpos >= w) {
		h1 = 0, n1 = 0, h2 = hpos - w, n2 = hsize < w ? hsize : w;
	} else {
		h1 = hpos, n1 = w - hpos, h2 = 0;
		n2 = hpos + hsize - w < w ? hpos + hsize - w : w;
	}
}

int viewvexor::set_subarray_horz(int hpos, int hsize)
{
	store_property(PROP_SUBARRAYHPOS, hpos);
	store_property(PROP_SUBARRAYHSIZE, hsize);
	return 1;
}

/* Writing a property. */

int viewvexor::set_binning_tail()
{
	set_darkcorrect_flag(alu_pending);
	if (!is_areamode())
		update_ExposureCommandRange();
	mark_groupupdate(GROUP_EXPOSURE | GROUP_SYNCHRONOUSTIMING | GROUP_IMAGEINFORMATION);
	return 1;
}

int viewvexor::set_propertyvalue_readoutarea(zelo_property *prop, double value)
{
	if (!(prop->get_attribute() & ZPROP_ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	int status = 0;
	const int s = getvalue_status(status, 0);
	if (s < 0)
		return s;
	if (status == 1)
		return ZELOERR_BUSY;
	if (status == 2)
		return ZELOERR_NOTSTABLE;
	const double previous = prop->get_value(0);
	if (previous == value) {
		mark_groupupdate(GROUP_READOUTAREA | GROUP_IMAGEINFORMATION);
		return 1;
	}
	update_property_value(prop, 0, value);

	const int id = prop->get_id();
	int r = 1;
	if (id == PROP_BINNING) {
		if (command.is_lineratefamily()) {
			/* A refused BG leaves the camera at its old binning: the
			 * property keeps it too and the caller hears the failure. */
			r = _submit_long2(command.BG, (int)value, (int)value);
			if (r >= 0)
				set_binning_tail();
		}
	} else if (id == PROP_BINNINGINDEPENDENT || id == PROP_BINNINGHORZ || id == PROP_BINNINGVERT) {
		if ((int)property_value(PROP_BINNINGINDEPENDENT, 1) == 2)
			r = _submit_long2(command.BG, (int)property_value(PROP_BINNINGHORZ, 1),
					  (int)property_value(PROP_BINNINGVERT, 1));
		else
			r = _submit_long2(command.BG, (int)property_value(PROP_BINNING, 1),
					  (int)property_value(PROP_BINNING, 1));
		if (r >= 0)
			set_binning_tail();
	} else if (id == PROP_SUBARRAYHPOS || id == PROP_SUBARRAYHSIZE) {
		set_subarray_horz((int)property_value(PROP_SUBARRAYHPOS, 0), (int)property_value(PROP_SUBARRAYHSIZE, 0));
	} else if (id == PROP_SUBARRAYMODE) {
		if ((int)value == 2 &&
		    property_value(PROP_SUBARRAYHPOS, 0) + property_value(PROP_SUBARRAYHSIZE, 0) > command.sensor_width)
			r = ZELOERR_INVALIDSUBARRAY;
	} else if (id == PROP_DIGITALBINNINGHORZ) {
		_submit_long1(command.OM, (int)value == 2 ? (int)property_value(PROP_DIGITALBINNINGMEHOD, 1) : 0);
	} else if (id == PROP_DIGITALBINNINGMEHOD) {
		if ((int)property_value(PROP_DIGITALBINNINGHORZ, 1) == 2)
			_submit_long1(command.OM, (int)value);
	} else if (is_support_zigzagcorrect()) {
		const int corrected = is_zigzagcorrect_necessary();
		int i;
		if ((i = element(id, PROP_CALIBREGIONHPOS)) >= 0 || (i = element(id, PROP_CALIBREGIONHSIZE)) >= 0) {
			if (i < KEPT_REGIONS)
				keep_calibregion(i, (int)property_value(PROP_CALIBREGIONHPOS + 16 * i, 0),
						 (int)property_value(PROP_CALIBREGIONHSIZE + 16 * i, 0), corrected);
		} else if ((i = element(id, PROP_MASKREGIONHPOS)) >= 0 || (i = element(id, PROP_MASKREGIONHSIZE)) >= 0) {
			if (i < KEPT_REGIONS)
				keep_maskregion(i, (int)property_value(PROP_MASKREGIONHPOS + 16 * i, 0),
						(int)property_value(PROP_MASKREGIONHSIZE + 16 * i, 0), corrected);
		}
	}
	if (r < 0) {
		update_property_value(prop, 0, previous);
		return r;
	}
	mark_groupupdate(GROUP_READOUTAREA | GROUP_IMAGEINFORMATION);
	return r;
}

/* Sending the capture's region. */

int viewvexor::set_correct_region()
{
	cmd_xrangearray *cmd;
	bool mask;
	switch ((int)property_value(PROP_CAPTUREMODE, 1)) {
	case 1:
		cmd = command.ME, mask = true;
		break;
	case 2:
		cmd = command.OE, mask = false;
		break;
	case 3:
		cmd = command.ES, mask = false;
		break;
	case 4:
		return 1;
	default:
		return ZELOERR_UNREACH;
	}
	int32_t imin, imax, istep;
	cmd->get_support_index_range(imin, imax, istep);
	/* The ranges the sending command takes: its own index maximum, never
	 * more than a command holds. */
	int slots = imax;
	if (slots > cmd_xrangearray::RANGES)
		slots = cmd_xrangearray::RANGES;
	if (slots < 0)
		slots = 0;
	std::vector<int32_t> starts((size_t)slots + 1, 0), ends((size_t)slots + 1, 0);
	int b = 1;
	if (command.BG->is_supported() && command.BG->get_value(0) > 0)
		b = command.BG->get_value(0);
	const bool zigzag = is_zigzagcorrect_necessary() != 0;
	const int modeid = mask ? PROP_MASKREGIONMODE : PROP_CALIBREGIONMODE;
	int count = 0;
	if ((int)property_value(modeid, 1) == 2) {
		const int hposid = mask ? PROP_MASKREGIONHPOS : PROP_CALIBREGIONHPOS;
		const int hsizeid = mask ? PROP_MASKREGIONHSIZE : PROP_CALIBREGIONHSIZE;
		int n = (int)property_value(mask ? PROP_MASKREGIONCOUNT : PROP_CALIBREGIONCOUNT, 0);
		if (n > KEPT_REGIONS)
			n = KEPT_REGIONS;
		for (int i = 0; i < n && count < slots; i++) {
			int hpos = (int)property_value(hposid + 16 * i, 0);
			int hsize = (int)property_value(hsizeid + 16 * i, 0);
			if (hsize <= 0)
				continue;
			if (zigzag)
				change_correctedpos_to_pixelpos(hpos, hsize, hpos, hsize);
			starts[count] = hpos / b;
			ends[count] = hpos / b + hsize / b - 1;
			count++;
		}
	} else if (!mask && slots > 0) {
		if (!zigzag) {
			int32_t pmin, pmax, pstep;
			cmd->get_support_position_range(pmin, pmax, pstep);
			starts[0] = pmin / b;
			ends[0] = pmax / b;
		} else {
			int first = -1, last = 0;
			for (int i = 0; zigzag_position != nullptr && i < zigzag_position_count; i++) {
				if (zigzag_position[i] < 0)
					continue;
				if (first < 0)
					first = i;
				last = i;
			}
			starts[0] = (first < 0 ? 0 : first) / b;
			ends[0] = last / b;
		}
		count = 1;
	}
	return _submit_rangearray(cmd, count, starts.data(), ends.data());
}
