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

// A written property is checked, stored and then acted on by its id; a negative result puts the
// old value back, and success marks the groups that need a refresh. update_properties_readoutarea
// does that refresh for this group, ranges first and values second. Calibration and mask regions
// exist twice: the properties show corrected positions while correction is on, and keep_regions
// holds camera pixels from which later refreshes refill the properties. set_correct_region reads
// the properties, turns them back into camera pixels and divides by the binning factor. With dual
// energy the sub-array is also split into one property copy per channel.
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
	PROP_OUTPUTDATAOPERATION = 0x00400440,
	// Bounds the index into keep_regions as well as the region loops, so keep_regions must have at
	// least this many entries.
	KEPT_REGIONS = 4,
	GROUP_EXPOSURE = 0x4,
	GROUP_READOUTAREA = 0x400,
	GROUP_SYNCHRONOUSTIMING = 0x10000,
	GROUP_IMAGEINFORMATION = 0x20000,
};

/* The element index of an array property id (base + 16 i), -1 when the id is not one of its 256. */
int element(int id, int base)
{
	// With base 0x004B0000, id 0x004B0020 is element 2 and 0x004B0008 is none. The limit of 256
	// elements ends at 0x004B1000, where the array of sizes begins, so positions and sizes cannot
	// be confused.
	return id >= base && id < base + 16 * 256 && (id - base) % 16 == 0 ? (id - base) / 16 : -1;
}

} // namespace

/* Position conversion. */

int viewvexor::change_pixelpos_to_correctedpos(int p, int c, int &pos, int &size)
{
	// The table holds the corrected position of each camera pixel, negative where a pixel has
	// none. The result is 1 in every case; pos -1 with size 0 tells the caller that nothing was
	// found.
	pos = -1;
	size = 0;
	const int n = zigzag_position != nullptr ? zigzag_position_count : 0;
	if (p < 0 || n == 0)
		return 1;
	if (c > 0) {
		int first = -1, last = -1;
		/* The span is cut to the map. */
		const int64_t end = (int64_t)p + c < n ? (int64_t)p + c : n;
		// Pixels without a position are skipped, and the size spans the first to the last one
		// found, which relies on positions rising along the table. With the table 0, 1, -1, -1, 2,
		// 3, pixel 1 and count 4 give position 1 and size 2.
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
	// No pixel of the span has a position, or no count was asked for: the next mapped pixel gives
	// the position and size stays 0. In the same table, pixel 2 with count 2 gives position 2.
	for (int i = p; i < n; i++) {
		if (zigzag_position[i] >= 0) {
			pos = zigzag_position[i];
			return 1;
		}
	}
	// Nothing is mapped from p onwards, so the search turns back to the nearest mapped pixel
	// before it; a p past the table starts from the last entry.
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
	// The scan looks for the pixels that carry the first and the last corrected position. With the
	// table 0, 1, -1, -1, 2, 3, position 1 and size 2 give pixel 1 and count 4, because the
	// unmapped pixels in between belong to the camera's span. A position absent from the table
	// leaves pixelpos at -1, and without a last pixel the count is 0.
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

// Calibration and mask share this path and differ only in the pair of fields they fill. An index
// outside the kept regions is ignored.
void viewvexor::keep_region(int index, int q, int n, int corrected, bool calib)
{
	if (index < 0 || index >= KEPT_REGIONS)
		return;
	int start, count;
	// Uncorrected values already are camera pixels and are kept as they come, except that a
	// negative count becomes 0.
	if (!corrected) {
		start = q;
		count = n <= 0 ? 0 : n;
	} else if (zigzag_position == nullptr || zigzag_position_count == 0) {
		// A corrected position means nothing without the table, so the region is marked as having
		// no start.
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

// An index out of range returns 0 and leaves pos and count untouched, so the result has to be
// looked at before they are used.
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

// Positions come out relative to the start of their own channel, and a channel the region misses
// gets 0, 0. With a width of 1024 per channel, position 1000 and size 100 split into 1000, 24 and
// 0, 76; position 1100 and size 100 give 0, 0 and 76, 100. The second size never exceeds one
// channel.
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

zelo_property *viewvexor::channel_property(int id, int channel)
{
	zelo_property *p = vexor_property(id);
	if (p == nullptr || channel < 1)
		return nullptr;
	int c = channel;
	zelo_property *copy = get_targetproperty(p, c);
	// Getting the property itself back means that it has no copy for this channel; reporting that
	// as null keeps callers from changing the shared property by mistake.
	return copy != p ? copy : nullptr;
}

void viewvexor::separate_channels(int id, int channels, bool remake)
{
	zelo_property *p = vexor_property(id);
	if (p == nullptr)
		return;
	/* The copies are made from the property before it takes its
	 * channels, so each copy holds one value of its own. */
	if (remake || channel_property(id, 1) == nullptr) {
		// Two copies are made whatever channels says; that number only sets the length of the
		// property's own channel array further down. If the copies cannot be made, the property
		// stays without channels.
		if (!initialize_separatedchannelproperty(p, 2))
			return;
		for (int k = 1; k <= 2; k++) {
			zelo_property *copy = channel_property(id, k);
			if (copy == nullptr)
				continue;
			/* A channel only reports what the view derives for it; an
			 * empty channel reads 0, below the range's step. */
			copy->remove_attribute(ZPROP_ATTR_WRITABLE);
			copy->set_value_notclipped();
		}
	}
	// This runs on every call, including those that find the copies already in place.
	p->set_attribute2(0x40000, 0);
	p->support_channel(channels);
}

void viewvexor::store_channel(int id, int channel, double value)
{
	// Without a copy neither place is written, so the copy and the channel array stay in step.
	zelo_property *copy = channel_property(id, channel);
	if (copy == nullptr)
		return;
	update_property_value(copy, 0, value);
	/* The property's own channel value follows, for readers of the
	 * channel array. */
	if (zelo_property *p = vexor_property(id))
		update_property_value(p, channel, value);
}

// The camera is not told here; the values wait in the properties until a capture needs them.
int viewvexor::set_subarray_horz(int hpos, int hsize)
{
	store_property(PROP_SUBARRAYHPOS, hpos);
	store_property(PROP_SUBARRAYHSIZE, hsize);
	return 1;
}

/* Writing a property. */

int viewvexor::set_binning_tail()
{
	// Runs only after the camera has taken a BG: the exposure, the timing and the image size all
	// depend on the factor, so their groups are marked along with it.
	set_darkcorrect_flag(alu_pending);
	if (!is_areamode())
		update_ExposureCommandRange();
	mark_groupupdate(GROUP_EXPOSURE | GROUP_SYNCHRONOUSTIMING | GROUP_IMAGEINFORMATION);
	return 1;
}

// The tests run from cheap to costly: the property's own rules first, then the capture state.
// Until they pass, nothing is stored or sent.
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
	// An unchanged value is not sent again, but the groups are still marked so that dependent
	// properties are refreshed.
	if (previous == value) {
		mark_groupupdate(GROUP_READOUTAREA | GROUP_IMAGEINFORMATION);
		return 1;
	}
	// Stored before the branches below, because they read their values back through property_value
	// and need the new one together with its partner. previous is what the failure path restores.
	update_property_value(prop, 0, value);

	const int id = prop->get_id();
	int r = 1;
	if (id == PROP_BINNING) {
		// Other cameras only store the factor, and r stays 1.
		if (command.is_lineratefamily()) {
			/* A refused BG leaves the camera at its old binning: the
			 * property keeps it too and the caller hears the failure. */
			r = _submit_long2(command.BG, (int)value, (int)value);
			if (r >= 0)
				set_binning_tail();
		}
	} else if (id == PROP_BINNINGINDEPENDENT || id == PROP_BINNINGHORZ || id == PROP_BINNINGVERT) {
		// With independent binning off, a write to the horizontal or vertical factor sends the
		// common factor for both directions; the single factors count only once the mode is 2.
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
		// The stored region has to fit the sensor before the mode can be switched on: position
		// 1000 and size 1100 reach 2100 and are refused on a sensor 2048 wide.
		if ((int)value == 2 &&
		    property_value(PROP_SUBARRAYHPOS, 0) + property_value(PROP_SUBARRAYHSIZE, 0) > command.sensor_width)
			r = ZELOERR_INVALIDSUBARRAY;
	} else if (id == PROP_DIGITALBINNINGHORZ) {
		/* As with BG: a refused OM leaves the camera, and so the
		 * horizontal factor, as it was; the property stays with them. */
		r = _submit_long1(command.OM, (int)value == 2 ? (int)property_value(PROP_DIGITALBINNINGMEHOD, 1) : 0);
	} else if (id == PROP_DIGITALBINNINGMEHOD) {
		// While the horizontal factor is 1 the method is only stored; it reaches the camera when
		// the factor is set to 2, which sends the method as the OM value.
		if ((int)property_value(PROP_DIGITALBINNINGHORZ, 1) == 2)
			r = _submit_long1(command.OM, (int)value);
	} else if (is_support_zigzagcorrect()) {
		// The numbers written are corrected positions while correction is on, so the flag goes
		// along and the region is kept in camera pixels.
		const int corrected = is_zigzagcorrect_necessary();
		int i;
		// A write to either half of a region finds the same index, and both halves are then kept
		// together, since the conversion needs position and size at once.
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
		// Puts the property back to what the camera still has; no group is marked, as nothing
		// changed.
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
	// The capture mode picks the command and the set of regions: mode 1 sends the mask regions
	// through ME, modes 2 and 3 the calibration regions through OE and ES, and mode 4 sends
	// nothing.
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
	// One entry more than the slots, so the arrays are not empty even when the command takes no
	// range.
	std::vector<int32_t> starts((size_t)slots + 1, 0), ends((size_t)slots + 1, 0);
	// Stays 1 unless BG reports a positive factor, which keeps the divisions below away from zero.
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
			// Empty regions are left out and later ones move up: sizes 200, 0, 100 fill two slots.
			if (hsize <= 0)
				continue;
			if (zigzag)
				change_correctedpos_to_pixelpos(hpos, hsize, hpos, hsize);
			starts[count] = hpos / b;
			// The end is inclusive and both terms are in binned pixels: position 100, size 200 and
			// factor 2 give 50 to 50 + 100 - 1 = 149.
			ends[count] = hpos / b + hsize / b - 1;
			count++;
		}
	} else if (!mask && slots > 0) {
		// With the calibration mode off, the whole line is sent as one range: positions 0 to 2047
		// at factor 2 become 0 to 1023. The mask has no such default and goes out with count 0.
		if (!zigzag) {
			int32_t pmin, pmax, pstep;
			cmd->get_support_position_range(pmin, pmax, pstep);
			starts[0] = pmin / b;
			ends[0] = pmax / b;
		} else {
			// Under correction the line runs from the first to the last camera pixel that has a
			// corrected position, leaving out unmapped pixels at both ends. If none is mapped, the
			// range is 0 to 0.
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

/* The group refresh. */

void viewvexor::binning_factors(array_long &list, int aligned) const
{
	list = array_long();
	list.append(1);
	if (aligned || !command.is_lineratefamily())
		return;
	// Each factor is its own bit in the mask, so a mask of 6 gives the list 1, 2, 4.
	const int mask = command.CAI->get_binning_mask();
	for (int f = 2; f <= 16; f *= 2)
		if (mask & f)
			list.append(f);
}

// Attributes come before values so that stored values meet the new ranges. On opening the value
// pass sets the defaults; later it only refills what is derived from other state.
void viewvexor::update_properties_readoutarea(const VEXOR_COMMAND &cmd, int values, int attributes)
{
	const int full = m_opening;
	const bool zigzag = is_zigzagcorrect_necessary() != 0;
	const bool aligned = is_property_readable(PROP_OUTPUTDATAOPERATION) &&
			     (int)property_value(PROP_OUTPUTDATAOPERATION, 0) == 2 && !(cmd.option_flags & 0x1);
	if (attributes) {
		array_long factors;
		binning_factors(factors, aligned);
		bool binning_writable = false;
		if (zelo_property *b = vexor_property(PROP_BINNING)) {
			b->reset_support();
			// A list holding only 1 leaves nothing to choose, so the property gets that single
			// mode and binning_writable stays false.
			if (factors.count() == 1) {
				b->set_attribute(0x210000);
				b->support_mode(1);
			} else {
				b->set_attribute(0x230000);
				b->set_attribute_readylocked();
				b->support_modearray(factors);
				binning_writable = true;
			}
			b->set_effective(!is_areamode());
		}
		// Separate factors make sense only where BG can take different values for the two
		// directions. With aligned output they are still set up, but with 1 as their sole mode.
		if (cmd.is_lineratefamily() && (binning_writable || aligned) && !cmd.BG->same_values) {
			const int ids[] = { PROP_BINNINGINDEPENDENT, PROP_BINNINGHORZ, PROP_BINNINGVERT };
			for (int id : ids) {
				zelo_property *p = vexor_property(id);
				if (p == nullptr)
					continue;
				p->reset_support();
				if (factors.count() > 1) {
					p->set_attribute(0x230000);
					if (id == PROP_BINNINGINDEPENDENT) {
						p->support_mode(1);
						p->support_mode(2);
					} else {
						p->support_modearray(factors);
					}
				} else {
					p->set_attribute(0x210000);
					p->support_mode(1);
				}
				p->set_attribute_readylocked();
				p->set_effective(!is_areamode());
			}
		}
		if (present(cmd.OM)) {
			if (zelo_property *p = vexor_property(PROP_DIGITALBINNINGHORZ)) {
				p->set_attribute(0x230000);
				p->set_attribute_readylocked();
				p->support_range(1, 2, 1);
				p->set_valuedefault(1);
			}
			if (zelo_property *p = vexor_property(PROP_DIGITALBINNINGMEHOD)) {
				p->set_attribute(0x230000);
				p->set_attribute_readylocked();
				p->reset_support();
				for (int m = 1; m <= 6; m++)
					p->support_mode(m);
				// The method has an effect only while the horizontal factor is 2, as in the write
				// path.
				p->set_effective((int)property_value(PROP_DIGITALBINNINGHORZ, 1) == 2);
			}
		}
		const int subarray[] = { PROP_SUBARRAYHPOS, PROP_SUBARRAYHSIZE, PROP_SUBARRAYVPOS, PROP_SUBARRAYVSIZE,
					 PROP_SUBARRAYMODE };
		if (full) {
			for (int id : subarray) {
				zelo_property *p = vexor_property(id);
				if (p == nullptr)
					continue;
				// A corrected line is always used whole, so the sub-array mode is then left with 1
				// as its only choice.
				if (zigzag) {
					p->set_attribute(0x210000);
				} else {
					p->set_attribute(0x230000);
					p->set_attribute_readylocked();
				}
				if (id == PROP_SUBARRAYMODE) {
					p->reset_support();
					p->support_mode(1);
					if (!zigzag)
						p->support_mode(2);
				}
			}
			if (is_dualenergy()) {
				separate_channels(PROP_SUBARRAYHPOS, 2, false);
				separate_channels(PROP_SUBARRAYHSIZE, 2, false);
			}
		}
		GRABAREAUNIT u;
		int h = 0, v = 0;
		get_subarray_areaunit(u, h, v);
		const struct {
			int id;
			int min, max, step;
			double def;
		} ranges[] = {
			{ PROP_SUBARRAYHPOS, u.hpos_min, u.hpos_max, u.hpos_step, (double)u.hpos_min },
			{ PROP_SUBARRAYVPOS, u.vpos_min, u.vpos_max, u.vpos_step, (double)u.vpos_min },
			{ PROP_SUBARRAYHSIZE, u.hsize_min, u.hsize_max, u.hsize_step, (double)u.hsize_max },
			{ PROP_SUBARRAYVSIZE, u.vsize_min, u.vsize_max, u.vsize_step, (double)u.vsize_max },
		};
		for (const auto &r : ranges) {
			if (zelo_property *p = vexor_property(r.id)) {
				// A step of 0 or less from the area unit is replaced by 1. The defaults describe
				// the full area: smallest position, largest size.
				p->support_range(r.min, r.max, r.step > 0 ? r.step : 1);
				p->set_valuedefault(r.def);
			}
		}
		if (is_dualenergy()) {
			for (int k = 1; k <= cmd.channel_count; k++) {
				GRABAREAUNIT cu;
				int ch = 0, cv = 0;
				// A channel whose unit cannot be had keeps its earlier range, and the others are
				// still updated.
				if (get_subarray_areaunit_channel(k, cu, ch, cv) < 0)
					continue;
				if (zelo_property *p = channel_property(PROP_SUBARRAYHPOS, k))
					p->support_range(cu.hpos_min, cu.hpos_max, cu.hpos_step > 0 ? cu.hpos_step : 1);
				if (zelo_property *p = channel_property(PROP_SUBARRAYHSIZE, k))
					p->support_range(cu.hsize_min, cu.hsize_max, cu.hsize_step > 0 ? cu.hsize_step : 1);
			}
		}
		if (!zigzag) {
			// At opening the mode counts as off whatever the property holds, which agrees with the
			// 1 that the value pass stores for it. The vertical pair also needs area mode.
			const bool on = !full && (int)property_value(PROP_SUBARRAYMODE, 1) == 2;
			for (int id : { PROP_SUBARRAYHPOS, PROP_SUBARRAYHSIZE }) {
				if (zelo_property *p = vexor_property(id))
					p->set_effective(on);
				for (int k = 1; k <= 2; k++)
					if (zelo_property *p = channel_property(id, k))
						p->set_effective(on);
			}
			for (int id : { PROP_SUBARRAYVPOS, PROP_SUBARRAYVSIZE })
				if (zelo_property *p = vexor_property(id))
					p->set_effective(on && is_areamode());
		}

		int32_t imin = 0, imax = 0, istep = 1, pmin = 0, pmax = 0, pstep = 1;
		cmd.ES->get_support_index_range(imin, imax, istep);
		cmd.ES->get_support_position_range(pmin, pmax, pstep);
		// Under correction the regions are given in corrected positions, so the limits follow the
		// corrected width and not the sensor.
		if (zigzag)
			pmin = 0, pmax = zigzag_width - 1;
		int32_t lo, hi, st;
		// s is the upper BG limit and serves as the step of region positions and sizes, so they
		// divide evenly by any factor that divides s when the region is sent.
		const int s = cmd.BG->is_supported() && cmd.BG->get_support_range(0, lo, hi, st) && hi > 0 ? hi : 1;
		const struct {
			int mode, count, hpos, hsize;
		} sets[] = { { PROP_CALIBREGIONMODE, PROP_CALIBREGIONCOUNT, PROP_CALIBREGIONHPOS, PROP_CALIBREGIONHSIZE },
			     { PROP_MASKREGIONMODE, PROP_MASKREGIONCOUNT, PROP_MASKREGIONHPOS, PROP_MASKREGIONHSIZE } };
		for (const auto &set : sets) {
			zelo_property *mode = vexor_property(set.mode);
			if (mode != nullptr) {
				mode->set_attribute(0x230000);
				mode->set_attribute_readylocked();
				mode->reset_support();
				mode->support_mode(1);
				mode->support_mode(2);
			}
			const bool on = !full && (int)property_value(set.mode, 1) == 2;
			zelo_property *count = vexor_property(set.count);
			if (count != nullptr) {
				count->set_attribute(0x230000);
				count->set_attribute2(0x10000000, 0);
				count->set_attribute_readylocked();
				count->support_range(imin, imax, istep > 0 ? istep : 1);
				count->set_valuedefault(1);
				count->set_effective(on);
			}
			// Only the first n regions take effect; the others keep their values and ranges while
			// inactive.
			const int n = (int)property_value(set.count, 0);
			for (int i = 0; i < KEPT_REGIONS; i++) {
				const int second = i == 0 ? 0x8000000 : 0x4000000;
				zelo_property *hpos = vexor_property(set.hpos + 16 * i);
				zelo_property *hsize = vexor_property(set.hsize + 16 * i);
				if (hpos != nullptr) {
					hpos->set_attribute(0x230000);
					hpos->set_attribute2(second, 0);
					hpos->set_attribute_readylocked();
					// The last position leaves room for one step: pmax 2047 and s 4 give 2044,
					// while the size may reach 2048.
					hpos->support_range(pmin, pmax + 1 - s, s);
					hpos->set_valuedefault(pmin);
					hpos->set_effective(on && i < n);
				}
				if (hsize != nullptr) {
					hsize->set_attribute(0x230000);
					hsize->set_attribute2(second, 0);
					hsize->set_attribute_readylocked();
					hsize->support_range(0, pmax + 1, s);
					// Only the first calibration region starts with the whole line; the other
					// regions, masks included, start empty.
					hsize->set_valuedefault(set.mode == PROP_CALIBREGIONMODE && i == 0 ? pmax + 1 : 0);
					hsize->set_effective(on && i < n);
				}
			}
		}
	}

	if (values) {
		if (full) {
			store_property(PROP_SUBARRAYMODE, 1);
			if (present(cmd.OM)) {
				store_property(PROP_DIGITALBINNINGHORZ, 1);
				store_property(PROP_DIGITALBINNINGMEHOD, 1);
			}
			for (int id : { PROP_CALIBREGIONMODE, PROP_MASKREGIONMODE, PROP_CALIBREGIONCOUNT, PROP_MASKREGIONCOUNT })
				store_property(id, 1);
			// hi starts below lo so that the width comes out as 0 unless the call fills them in. A
			// range of 0 to 2047 gives 2048.
			int32_t lo = 0, hi = -1;
			cmd.ES->get_range_value(0, lo, hi);
			int whole = hi - lo + 1;
			if (zigzag && whole > 0 && zigzag_width < whole)
				whole = zigzag_width;
			for (int i = 0; i < KEPT_REGIONS; i++) {
				store_property(PROP_CALIBREGIONHPOS + 16 * i, 0);
				store_property(PROP_MASKREGIONHPOS + 16 * i, 0);
				store_property(PROP_CALIBREGIONHSIZE + 16 * i, i == 0 ? whole : 0);
				store_property(PROP_MASKREGIONHSIZE + 16 * i, 0);
			}
			if (is_support_zigzagcorrect()) {
				for (int i = 0; i < KEPT_REGIONS; i++) {
					// Kept in camera pixels, so the uncut width is used here, whereas the property
					// above takes the corrected width when that is smaller.
					keep_calibregion(i, 0, i == 0 ? hi - lo + 1 : 0, 0);
					keep_maskregion(i, 0, 0, 0);
				}
			}
			store_property(PROP_BINNING, 1);
			CAMERAADDRESS a;
			// Without an output address the sub-array properties are not given a value here.
			if (cmd.get_output_cameraaddress(a)) {
				store_property(PROP_SUBARRAYHPOS, a.hoffset);
				store_property(PROP_SUBARRAYVPOS, a.voffset);
				store_property(PROP_SUBARRAYHSIZE, a.width);
				store_property(PROP_SUBARRAYVSIZE, a.height);
			}
		} else if (is_support_zigzagcorrect()) {
			// The properties are derived afresh from the kept camera pixels, so switching
			// correction on and off does not add up rounding from repeated conversions. Regions
			// not kept have no part in this.
			const int corrected = is_zigzagcorrect_necessary();
			for (int i = 0; i < KEPT_REGIONS; i++) {
				int pos, count;
				get_keep_calibregion(i, pos, count, corrected);
				store_property(PROP_CALIBREGIONHPOS + 16 * i, pos);
				store_property(PROP_CALIBREGIONHSIZE + 16 * i, count);
				get_keep_maskregion(i, pos, count, corrected);
				store_property(PROP_MASKREGIONHPOS + 16 * i, pos);
				store_property(PROP_MASKREGIONHSIZE + 16 * i, count);
			}
		}
		if (is_dualenergy()) {
			int h1, n1, h2, n2;
			// Has to follow the sub-array values stored above, since the split starts from them;
			// the image information group later reads the channel sizes from here.
			split_dualenergy((int)property_value(PROP_SUBARRAYHPOS, 0), (int)property_value(PROP_SUBARRAYHSIZE, 0),
					 h1, n1, h2, n2);
			store_channel(PROP_SUBARRAYHPOS, 1, h1);
			store_channel(PROP_SUBARRAYHSIZE, 1, n1);
			store_channel(PROP_SUBARRAYHPOS, 2, h2);
			store_channel(PROP_SUBARRAYHSIZE, 2, n2);
		}
	}
}
