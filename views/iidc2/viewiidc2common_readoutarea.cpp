// The readout area of the IIDC2 register views: BINNING and the SUBARRAY
// properties kept in step with the camera's IMAGE SIZE rectangle, the
// sub-array checked, converted to binned pixels, aligned for host cropping
// and written with the property put back when the camera refuses it; the
// grab area units and the camera and user areas handed to the grabber; and
// the two views of one sensor in split view and dual light sheet.
#include "viewiidc2common.h"

#include "iidc2param.h"
#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

void viewiidc2common::decode_binning(double value, int &hbin, int &vbin)
{
	// A value below 100 is one factor for both directions; from 100 on, the hundreds are
	// horizontal and the rest vertical. So 4 is 4 x 4 and 102 is 1 x 2. A zero in either part, as
	// in 200, gives 1 x 1, which keeps the divisions by these factors valid.
	const int v = (int)value;
	hbin = v < 100 ? v : v / 100;
	vbin = v < 100 ? v : v % 100;
	if (hbin <= 0 || vbin <= 0)
		hbin = vbin = 1;
}

namespace {

int roundup(int value, int step)
{
	// Meant for values of 0 and more: 130 on a step of 16 becomes 144. A step of 0 means no grid
	// and returns the value unchanged, which also avoids a division by zero.
	return step > 0 ? (value + step - 1) / step * step : value;
}

int rounddown(int value, int step)
{
	// The counterpart of roundup: 130 on a step of 16 becomes 128.
	return step > 0 ? value / step * step : value;
}

// One direction of the host-cropping alignment: the offset onto its step
// (the size growing by what was cut), the size onto its step, the pair
// within the camera; a pair that cannot be aligned becomes the whole line.
void align_hostcrop(int &offset, int &size, int ostep, int sstep, int smin, int smax, int omin)
{
	if (ostep == 0) {
		// The offset cannot move but the size can, so the size takes in the offset and the readout
		// starts at 0. Offset 100 with size 50 becomes offset 0 with size 150 and still covers the
		// wanted pixels.
		if (sstep != 0) {
			size += offset;
			offset = 0;
		} else {
			offset = omin;
			size = smax;
		}
	} else {
		// Moving the offset down and growing the size by the same amount keeps the far edge in
		// place. With steps 4 and 8, offset 10 and size 100 become 8 and 102, and the size step
		// below makes that 104, so 10 to 110 lies within 8 to 112.
		const int cut = offset % ostep;
		offset -= cut;
		size += cut;
	}
	if (ostep != 0 || sstep != 0) {
		if (sstep == 0) {
			offset = omin;
			size = smax;
		} else if (size < smin) {
			size = smin;
		} else if (size % sstep != 0) {
			size = roundup(size, sstep);
			if (size > smax) {
				offset = omin;
				size = smax;
			}
		}
	}
	// Growing the size may have pushed the far edge out, so the pair slides back. With a maximum
	// of 2048, offset 2040 and size 16 give offset 2032. If that misses the offset step, the whole
	// line is taken.
	if (offset + size > smax) {
		offset = smax - size;
		if (ostep != 0 && offset % ostep != 0) {
			offset = omin;
			size = smax;
		}
	}
}

// The camera rectangle fitted to a unit's steps around the user rectangle;
// the user offset becomes relative to the camera rectangle.
void fit_area(int &cpos, int &csize, int &upos, int usize, int ostep, int sstep, int smax)
{
	// Example with steps 4 and 8: a camera and user rectangle of offset 10 and size 100 gives a
	// camera offset of 8. The size must then reach 110, so 102 is rounded up to 104, and the user
	// offset becomes 2. If the result exceeds the maximum, the whole line is read and the user
	// offset stays absolute.
	if (ostep != 0 && sstep != 0) {
		cpos = rounddown(cpos, ostep);
		if (csize % sstep != 0 || cpos + csize < upos + usize) {
			csize = roundup(upos + usize - cpos, sstep);
			if (csize > smax) {
				cpos = 0;
				csize = smax;
			}
		}
	} else {
		// A direction missing one of its steps cannot be cut by the camera, so it reads everything
		// and the user rectangle is found inside it.
		cpos = 0;
		csize = smax;
	}
	upos -= cpos;
}

// The BINNING value the refresh shows for a camera binning: only square 2,
// 4 and 8 have values of their own.
int shown_binning(int hbin, int vbin)
{
	static const int values[] = { 2, 1, 4, 1, 1, 1, 8 };
	// A square binning gives vbin - 2, so 8 x 8 reaches index 6 and shows 8, while 1 x 1 gives -1
	// and shows 1. Unequal factors add at least 65536 for a positive hbin, which leaves the table
	// and shows 1. The 64-bit sum cannot overflow.
	const long long index = (long long)vbin + (hbin == vbin ? 0 : (long long)hbin * 65536) - 2;
	return index >= 0 && index < 7 ? values[index] : 1;
}

} // namespace

int viewiidc2common::wait_until_recover_trigger()
{
	// There is nothing to wait for in this class, so it reports success at once.
	return 1;
}

/*
 * Binning.
 */

int viewiidc2common::get_binning(int &hbin, int &vbin)
{
	// Independent binning set to 2 takes the factors from the two separate properties, otherwise
	// from the combined BINNING value. Both factors leave here as 1 or more and the result is
	// always 1, so callers divide by them without looking at the result.
	zelo_property *independent = prop(ZELO_IDPROP_BINNINGINDEPENDENT);
	if (readable(independent) && independent->get_value(0) == 2) {
		hbin = (int)value_of(ZELO_IDPROP_BINNINGHORZ);
		vbin = (int)value_of(ZELO_IDPROP_BINNINGVERT);
	} else if (m_usbview && !readable(prop(ZELO_IDPROP_BINNING))) {
		// The abstract view asks the camera when it shows no binning.
		if (_getvaluebinning(hbin, vbin) < 0)
			hbin = vbin = 1;
	} else {
		decode_binning(value_of(ZELO_IDPROP_BINNING, 1), hbin, vbin);
	}
	if (hbin <= 0 || vbin <= 0)
		hbin = vbin = 1;
	return 1;
}

int viewiidc2common::_getvaluebinning(int &hbin, int &vbin)
{
	unsigned int h = 0, v = 0;
	if (m_iidc2 == nullptr || !m_iidc2->getbinning(h, v))
		return mapped_error(ZELOERR_NOTSUPPORT);
	hbin = (int)h;
	vbin = (int)v;
	// A zero from the register counts as unbinned in both directions. On a failed read the
	// caller's factors are not touched.
	if (hbin == 0 || vbin == 0)
		hbin = vbin = 1;
	return 1;
}

int viewiidc2common::_getsupportbinning(unsigned int &hmask, unsigned int &vmask)
{
	if (m_iidc2 != nullptr && m_iidc2->getsupportbinning(hmask, vmask))
		return 1;
	return mapped_error(ZELOERR_NOTSUPPORT);
}

int viewiidc2common::update_capability_binning(int attributes)
{
	// Cleared before the camera is asked, so a failed query leaves no binning capability claimed
	// from an earlier call.
	m_capability_functions[0] &= ~(uint32_t)(0x2 | 0x4 | 0x8);
	unsigned int hmask = 0, vmask = 0;
	const int r = _getsupportbinning(hmask, vmask);
	if (r < 0)
		return r;
	array_long list;
	if (m_usbview && is_sensormode_tdi() && hmask != vmask) {
		// TDI bins only along the lines.
		if (vmask & 0x1)
			list.append(1);
		if (vmask & 0x2)
			list.append(102);
		if (vmask & 0x4)
			list.append(104);
	} else {
		static const int factors[] = { 1, 2, 4, 8 };
		for (int i = 0; i < 4; i++) {
			if (!(hmask & (1u << i)))
				continue;
			list.append(factors[i]);
			// Factors 2, 4 and 8 are at the same time the capability bits 0x2, 0x4 and 0x8 cleared
			// above; a factor of 1 has no bit.
			if (factors[i] > 1)
				m_capability_functions[0] |= (uint32_t)factors[i];
		}
	}
	zelo_property *binning = prop(ZELO_IDPROP_BINNING);
	if (attributes && binning != nullptr) {
		if (list.count() < 2) {
			// The property needs at least one value, so an empty list falls back to unbinned.
			if (list.count() == 0)
				list.append(1);
			binning->set_attribute(0x210000);
		} else {
			binning->set_attribute(0x230000);
		}
		binning->set_attribute_readylocked();
		binning->reset_support();
		binning->support_modearray(list);
	}
	return 1;
}

void viewiidc2common::store_binning_in_records(double value)
{
	// The light-sheet modes share one binning, the area-type modes another.
	static const int lightsheet[] = { 12, 16, 0 };
	static const int areatype[] = { 1, 14, 18, 7, 0 };
	const int *modes = is_sensormode_kindof_lightsheet() ? lightsheet : areatype;
	for (int i = 0; modes[i] != 0; i++) {
		// Modes 18 and 7 have their records kept only for the USB3 view.
		if (!m_usbview && (modes[i] == 18 || modes[i] == 7))
			continue;
		const int index = get_sensormodeindex(modes[i]);
		// A mode the camera does not have may give an index outside the records and is passed
		// over. Element 2 of a record is its binning.
		if (index >= 0 && index < m_formatrecordcount)
			m_formatrecords[index][2] = value;
	}
}

/*
 * The sub-array as its properties stand.
 */

int viewiidc2common::get_hmax_vmax(int hbin, int vbin, int &hmax, int &vmax)
{
	zelo_property *hsize = prop(ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *vsize = prop(ZELO_IDPROP_SUBARRAYVSIZE);
	if (hsize == nullptr || vsize == nullptr || hbin <= 0 || vbin <= 0)
		return 0;
	// The SUBARRAY properties are in sensor pixels, so their maximum divided by the binning is the
	// full size in binned pixels: 2048 at binning 2 gives 1024. Without the properties the result
	// is 0 and the outputs are not set.
	hmax = (int)hsize->get_valuemax() / hbin;
	vmax = (int)vsize->get_valuemax() / vbin;
	return 1;
}

int viewiidc2common::is_subarraymode_actualon()
{
	zelo_property *mode = prop(ZELO_IDPROP_SUBARRAYMODE);
	zelo_property *hsize = prop(ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *vsize = prop(ZELO_IDPROP_SUBARRAYVSIZE);
	if (!readable(mode) || mode->get_value(0) == 1 || hsize == nullptr || vsize == nullptr)
		return 0;
	// A sub-array mode that is on but spans the full sensor counts as off, since nothing is cut.
	// Only the sizes need checking for that.
	return hsize->get_value(0) < hsize->get_valuemax() || vsize->get_value(0) < vsize->get_valuemax() ? 1 : 0;
}

int viewiidc2common::property2subarrayparam(int &hpos, int &vpos, int &hsize, int &vsize)
{
	int hbin = 1, vbin = 1;
	get_binning(hbin, vbin);
	const bool lines = m_usbview && (is_sensormode_line() || is_sensormode_tdi());
	// While opening, or with the sub-array off or not shown, the rectangle is the full image at
	// offset 0, whatever the position and size properties hold.
	if (m_opening || value_is(ZELO_IDPROP_SUBARRAYMODE, 1) || !readable(prop(ZELO_IDPROP_SUBARRAYMODE))) {
		hpos = vpos = 0;
		if (!m_usbview)
			return get_hmax_vmax(hbin, vbin, hsize, vsize);
		_RECTANGLE_INQ inq;
		if (_getsupportimagesize(inq) < 0)
			return 0;
		// Elements 4 and 9 are the largest width and height, already in binned pixels, so no
		// division follows. get_grabareaunit reads the same elements.
		hsize = (int)inq.value[4];
		vsize = (int)inq.value[9];
		if (lines) {
			zelo_property *w = prop(ZELO_IDPROP_SUBARRAYHSIZE);
			hsize = w != nullptr ? (int)w->get_valuemax() / hbin : hsize;
			vsize = (int)value_of(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, vsize);
		}
		return 1;
	}
	zelo_property *ph = prop(ZELO_IDPROP_SUBARRAYHPOS), *pw = prop(ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *pv = prop(ZELO_IDPROP_SUBARRAYVPOS), *pl = prop(ZELO_IDPROP_SUBARRAYVSIZE);
	if (ph == nullptr || pw == nullptr || pv == nullptr || pl == nullptr)
		return 0;
	double h = ph->get_value(0), w = pw->get_value(0), v = pv->get_value(0), l = pl->get_value(0);
	if (lines) {
		// The line and TDI modes start at row 0, and their height is the line bundle's, not that
		// of the sub-array property.
		v = 0;
		l = value_of(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, l);
	}
	// Each value may be valid alone while the pair runs off the sensor: position 1024 with size
	// 1200 fails on a maximum of 2048. The result 0 becomes ZELOERR_INVALIDSUBARRAY in the callers
	// that write.
	if (!ph->is_support(h) || !pw->is_support(w) || !pv->is_support(v) || !pl->is_support(l) ||
	    h + w > pw->get_valuemax() || v + l > pl->get_valuemax())
		return 0;
	if (m_usbview && is_verticalmirror())
		v = pl->get_valuemax() - v - l;
	hpos = (int)h / hbin;
	hsize = (int)w / hbin;
	vpos = (int)v / vbin;
	vsize = (int)l / vbin;
	// When the host crops, the user may choose a finer rectangle than the camera can read. The
	// camera rectangle is therefore widened to the camera's own steps, and get_grabarea later
	// places the user rectangle inside it.
	if (is_enable_cropping_image_by_host()) {
		GRABAREAUNIT unit;
		if (get_grabareaunit(unit, hbin, vbin) > 0) {
			align_hostcrop(hpos, hsize, unit.hpos_step, unit.hsize_step, unit.hsize_min, unit.hsize_max,
				       unit.hpos_min);
			align_hostcrop(vpos, vsize, unit.vpos_step, unit.vsize_step, unit.vsize_min, unit.vsize_max,
				       unit.vpos_min);
		}
	}
	return 1;
}

int viewiidc2common::is_enable_cropping_image_by_host()
{
	if (m_usbview) {
		if (is_onecamera_multiview_mode())
			return 0;
		// The USB3 view can switch host cropping on by an option bit even with both crop units at
		// 0; the generic view below goes by the units alone.
		return (m_options & 0x100) || m_hostcrop[0] > 0 || m_hostcrop[1] > 0 ? 1 : 0;
	}
	if (m_modelkind == 1 && is_onecamera_multiview_mode())
		return 0;
	return m_hostcrop[0] > 0 || m_hostcrop[1] > 0 ? 1 : 0;
}

/*
 * Area units.
 */

int viewiidc2common::get_grabareaunit(GRABAREAUNIT &unit, int hbin, int vbin)
{
	// Starts from zero because a direction that cannot be changed keeps its steps at 0, and later
	// code reads a zero step as fixed.
	unit = GRABAREAUNIT();
	// Passing 0 for both factors asks for the current binning. The units themselves stay in binned
	// pixels; scaled_grabareaunit turns them into sensor pixels.
	if (hbin == 0 && vbin == 0)
		get_binning(hbin, vbin);
	if (vbin == 0)
		return ZELOERR_UNREACH;
	_RECTANGLE_INQ inq;
	// With two views on one camera, the limits are those of a single view's rectangle.
	const int r = is_onecamera_multiview_mode() ? _getsupportarrayofimagesize(inq, 0) : _getsupportimagesize(inq);
	if (r < 0)
		return ZELOERR_UNREACH;
	// The horizontal values are elements 1 to 4 (offset step, smallest, step and largest width),
	// and elements 6 to 9 hold the same for the height.
	const int xstep = (int)inq.value[1], ystep = (int)inq.value[6];
	int wmin = (int)inq.value[2];
	const int wstep = (int)inq.value[3], wmax = (int)inq.value[4];
	const int hmin = (int)inq.value[7], hstep = (int)inq.value[8], hmax = (int)inq.value[9];
	if (m_usbview && is_darova_earlyfirmware()) {
		// The early Darova firmware reads at least 64 columns of 12 bits
		// at binning 4.
		const double *record = get_imageformat_record(get_sensormodeindex(0));
		if (record != nullptr && (record[1] == 3 || (record[0] == 12 && record[1] == 2)) && record[2] == 4)
			wmin = 64;
	}
	if (wmax == wmin) {
		// Smallest equal to largest means a fixed width, so only the size limits are filled in.
		unit.hsize_min = unit.hsize_max = wmax;
	} else {
		// The furthest offset still leaves room for the smallest width: 2048 wide with a minimum
		// of 64 gives 1984.
		unit.hpos_max = wmax - wmin;
		unit.hpos_step = xstep;
		unit.hsize_min = wmin;
		unit.hsize_max = wmax;
		unit.hsize_step = wstep;
		// An offset step of 0 or of the full width leaves offset 0 as the only place, so it is
		// written as fixed while the width may still vary.
		if (m_usbview && (xstep == 0 || xstep == wmax))
			unit.hpos_max = unit.hpos_step = 0;
	}
	if (hmax == hmin) {
		unit.vsize_min = unit.vsize_max = hmax;
	} else {
		unit.vpos_max = hmax - hmin;
		unit.vpos_step = ystep;
		unit.vsize_min = hmin;
		unit.vsize_max = hmax;
		unit.vsize_step = hstep;
		// The line and TDI modes always start at the top, so their vertical offset is fixed as
		// well.
		if (m_usbview && (ystep == 0 || ystep == hmax || is_sensormode_line() || is_sensormode_tdi()))
			unit.vpos_max = unit.vpos_step = 0;
	}
	return 1;
}

int viewiidc2common::scaled_grabareaunit(GRABAREAUNIT &unit, int &hbin, int &vbin, int &binnedheight)
{
	unit = GRABAREAUNIT();
	if (hbin == 0 && vbin == 0)
		get_binning(hbin, vbin);
	const int r = get_grabareaunit(unit, hbin, vbin);
	if (r < 0)
		return r;
	// Taken before scaling: a height of 1024 at binning 2 stays 1024 here while unit.vsize_max
	// becomes 2048. apply_hostcrop_units needs the binned one to tell a single-line image from a
	// taller one.
	binnedheight = unit.vsize_max;
	int32_t *horizontal[] = { &unit.hpos_min, &unit.hpos_max, &unit.hpos_step,
				  &unit.hsize_min, &unit.hsize_max, &unit.hsize_step };
	int32_t *vertical[] = { &unit.vpos_min, &unit.vpos_max, &unit.vpos_step,
				&unit.vsize_min, &unit.vsize_max, &unit.vsize_step };
	// The properties work in sensor pixels, so limits and steps all grow by the binning. A zero
	// step stays zero and still means fixed.
	for (int32_t *w : horizontal)
		*w *= hbin;
	for (int32_t *w : vertical)
		*w *= vbin;
	return 1;
}

int viewiidc2common::get_subarray_areaunit(GRABAREAUNIT &unit, int &hbin, int &vbin)
{
	int binnedheight = 0;
	const int r = scaled_grabareaunit(unit, hbin, vbin, binnedheight);
	if (r < 0)
		return r;

	unsigned int ax = 0, aw = 0, ay = 0, ah = 0;
	if (m_usbview && m_iidc2 != nullptr && m_iidc2->getactiveregionsofimagesize(ax, aw, ay, ah)) {
		// A sensor whose active part is smaller than its rectangle.
		const long long width = (long long)aw * hbin, height = (long long)ah * vbin;
		if (width < unit.hsize_max) {
			unit.hsize_max = (int32_t)width;
			if (width < unit.hpos_max)
				unit.hpos_max -= unit.hsize_step;
		}
		if (height < unit.vsize_max)
			unit.vpos_max -= unit.vsize_step;
	}
	const int lines = get_extraction_minheight();
	if (!m_usbview && is_extraction_data() && lines > 0) {
		// Extraction needs a minimum number of lines, doubled when one image covers the sensor and
		// taken once per view when there are two. The furthest position is worked out again so
		// that the smallest height still fits.
		unit.vsize_min = is_onecamera_multiview_mode() ? lines : 2 * lines;
		unit.vpos_max = unit.vsize_max - unit.vsize_min;
	}

	// Comes last because it compares the steps settled above with the host's units and works out
	// the furthest positions from the final maximum sizes.
	apply_hostcrop_units(unit, binnedheight);
	return 1;
}

// The host crops in units of the largest binning the camera offers, and no
// finer than the view's own smallest crop units.
void viewiidc2common::apply_hostcrop_units(GRABAREAUNIT &unit, int binnedheight)
{
	zelo_property *dh = prop(ZELO_IDPROP_DIGITALBINNINGHORZ);
	zelo_property *dv = prop(ZELO_IDPROP_DIGITALBINNINGVERT);
	zelo_property *binning = prop(ZELO_IDPROP_BINNING);
	int d = binning != nullptr && binning->get_valuemax() > 0 ? (int)binning->get_valuemax() : 1;
	// Values from 100 on are pairs of factors such as 102, not a single factor, and cannot serve
	// as a unit.
	if (d >= 100)
		d = 1;
	const int hd = readable(dh) ? (int)dh->get_value(0) : (m_usbview && value_is(ZELO_IDPROP_IMAGEPIXELTYPE, 3) ? 2 * d : d);
	const int vd = readable(dv) ? (int)dv->get_value(0) : d;
	const bool crop = is_enable_cropping_image_by_host() != 0;
	// The coarser of the two units wins: a host unit of 4 and a largest binning of 8 give 8.
	const int u = m_hostcrop[0] > hd ? m_hostcrop[0] : hd;
	// The host's grid replaces the camera's only where it helps: where the camera cannot move or
	// resize, where its steps are coarser than u, or where its smallest width exceeds its step. A
	// camera that is already finer keeps its own units.
	if (crop && (unit.hpos_step == 0 || unit.hsize_step == 0 || unit.hpos_step > u || unit.hsize_step > u ||
		     unit.hsize_step < unit.hsize_min)) {
		unit.hpos_min = 0;
		// With digital binning shown, the position may go pixel by pixel, while the width stays in
		// whole units.
		unit.hpos_step = readable(dh) ? 1 : u;
		unit.hsize_min = unit.hsize_step = u;
		unit.hpos_max = unit.hsize_max - u;
	} else if (readable(dh)) {
		unit.hpos_min = 0;
		unit.hpos_step = 1;
		unit.hsize_min = unit.hsize_step = u;
		unit.hpos_max = unit.hsize_max - u;
	}
	const int w = m_hostcrop[1] > vd ? m_hostcrop[1] : vd;
	// In an image one binned line high, a zero step is natural and gives the host nothing to cut,
	// so it does not count as a reason here.
	const bool zerostep = binnedheight > 1 && (unit.vpos_step == 0 || unit.vsize_step == 0);
	if (crop && (zerostep || unit.vpos_step > w || unit.vsize_step > w || unit.vsize_step < unit.vsize_min)) {
		unit.vpos_min = 0;
		unit.vpos_step = readable(dv) ? 1 : w;
		unit.vsize_min = unit.vsize_step = w;
		unit.vpos_max = unit.vsize_max - w;
	} else if (readable(dv)) {
		unit.vpos_min = 0;
		unit.vpos_step = 1;
		unit.vsize_min = unit.vsize_step = w;
		unit.vpos_max = unit.vsize_max - w;
	}
}

/*
 * Grab areas.
 */

int viewiidc2common::get_grabarea(const GRABAREAUNIT &unit, GRABAREA &raw, GRABAREA &user)
{
	// With two views on the sensor the frame is laid out differently, and type 0 asks for the
	// frame as a whole.
	if (is_onecamera_multiview_mode())
		return get_grabmultiarea(unit, raw, user, 0);
	raw = GRABAREA();
	user = GRABAREA();
	int hbin = 1, vbin = 1;
	get_binning(hbin, vbin);
	int cl = 0, ct = 0, cw = 0, ch = 0;
	// cl, ct, cw and ch become the rectangle the camera reads. The ul, ut, uw and uh below are
	// what the user asked for, in binned pixels too, before any widening.
	property2subarrayparam(cl, ct, cw, ch);

	int ul = 0, ut = 0, uw = 0, uh = 0;
	if (value_is(ZELO_IDPROP_SUBARRAYMODE, 2)) {
		ul = (int)value_of(ZELO_IDPROP_SUBARRAYHPOS) / hbin;
		uw = (int)value_of(ZELO_IDPROP_SUBARRAYHSIZE) / hbin;
		ut = (int)value_of(ZELO_IDPROP_SUBARRAYVPOS) / vbin;
		uh = (int)value_of(ZELO_IDPROP_SUBARRAYVSIZE) / vbin;
		if (m_usbview && is_verticalmirror()) {
			zelo_property *vsize = prop(ZELO_IDPROP_SUBARRAYVSIZE);
			// Mirrored the same way as in property2subarrayparam, so both rectangles count rows
			// from the same end; otherwise the user offset taken relative to the camera's would be
			// wrong.
			ut = (int)(vsize->get_valuemax() - value_of(ZELO_IDPROP_SUBARRAYVPOS) - vsize->get_value(0)) / vbin;
		}
	} else {
		get_hmax_vmax(hbin, vbin, uw, uh);
	}
	if (m_usbview && (is_sensormode_line() || is_sensormode_tdi())) {
		ut = 0;
		uh = (int)value_of(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, uh);
	}

	// The camera cannot read fewer columns than its minimum, so the width is raised before the
	// rectangle is fitted to the steps.
	if (m_usbview && unit.hpos_step != 0 && unit.hsize_step != 0 && cw < unit.hsize_min)
		cw = unit.hsize_min;
	// From here on ul is relative to the camera rectangle, no longer to the sensor.
	fit_area(cl, cw, ul, uw, unit.hpos_step, unit.hsize_step, unit.hsize_max);
	if (!m_usbview) {
		fit_area(ct, ch, ut, uh, unit.vpos_step, unit.vsize_step, unit.vsize_max);
	} else if (unit.vsize_step != 0) {
		// The USB3 cameras fix the top on a zero step and still fit the
		// height.
		ct = rounddown(ct, unit.vpos_step);
		// rounddown leaves a value alone on a zero step, so the fixed top has to be set by hand.
		// With a height step of 8, a user area of row 100 and height 50 is read from row 0 with
		// 152 rows, and ut stays 100.
		if (unit.vpos_step == 0)
			ct = 0;
		if (ch % unit.vsize_step != 0 || ct + ch < ut + uh) {
			ch = roundup(ut + uh - ct, unit.vsize_step);
			if (ch > unit.vsize_max) {
				ct = 0;
				ch = unit.vsize_max;
			}
		}
		ut -= ct;
	} else {
		ut -= ct;
	}
	raw.left = cl;
	raw.top = ct;
	raw.width = cw;
	raw.height = ch;
	user.left = ul;
	user.top = ut;
	user.width = uw;
	user.height = uh;
	if (value_is(ZELO_IDPROP_IMAGEFOOTERFORMAT, 3))
		user.footerbytes = (int32_t)m_footerbytes;

	// The stream type is needed before the bundle fields, as it decides whether they apply and how
	// many bytes a row takes.
	get_cameraoutput_type(raw.st, -1);
	user.st = raw.st;
	if (stream_is_bundle(raw.st)) {
		// The camera's rows and the user's rows can differ in width, so each area gets its own row
		// length.
		raw.bundlerowbytes = raw.st.get_input_rowbytes(cw);
		user.bundlerowbytes = raw.st.get_input_rowbytes(uw);
		raw.bundlelines = uh;
		raw.word64 = (int32_t)m_footerbytes;
		raw.bundlegap = (int32_t)m_footerbytes + (ch + ut - uh) * raw.bundlerowbytes;
		user.bundlelines = uh;
		const int n = get_framebundle_number();
		if (n > 1) {
			// The camera sends the frames of a bundle as one tall image: 4 frames of 100 lines
			// make a raw height of 400. The user height stays that of a single frame.
			raw.height *= n;
			if (m_usbview)
				raw.framesperbundle = n;
		}
	}
	if (m_usbview) {
		if (is_framebundle_emulation() && m_iidc2 != nullptr)
			raw.word60 = (int32_t)m_iidc2->get_emulatedbundle_number();
		if (get_extrawidth_setting() > 0)
			raw.extrapixels = get_extrawidth_setting();
	}
	return 1;
}

int viewiidc2common::property2multiviewparam(int *left, int *top, int &width, int &height)
{
	int hbin = 1, vbin = 1;
	get_binning(hbin, vbin);
	int hmax = 0, vmax = 0;
	get_hmax_vmax(hbin, vbin, hmax, vmax);
	// Without a sub-array both views cover their full area from the corner, so no alignment is
	// needed.
	if (value_is(ZELO_IDPROP_SUBARRAYMODE, 1) || !readable(prop(ZELO_IDPROP_SUBARRAYMODE))) {
		left[0] = left[1] = top[0] = top[1] = 0;
		width = hmax;
		height = vmax;
		return 1;
	}
	zelo_property *hsize = prop(ZELO_IDPROP_SUBARRAYHSIZE), *vsize = prop(ZELO_IDPROP_SUBARRAYVSIZE);
	if (hsize == nullptr || vsize == nullptr)
		return 0;
	width = (int)hsize->get_value(0);
	height = (int)vsize->get_value(0);
	for (int k = 0; k < 2; k++) {
		// Copies 3 and 4 belong to view 1 and view 2. Each view has a position of its own, while
		// width and height are shared.
		zelo_property *h = viewcopy(ZELO_IDPROP_SUBARRAYHPOS, 3 + k);
		zelo_property *v = viewcopy(ZELO_IDPROP_SUBARRAYVPOS, 3 + k);
		left[k] = effective(h) ? (int)h->get_value(0) : 0;
		top[k] = effective(v) ? (int)v->get_value(0) : 0;
		// Checked in sensor pixels and for each view before the division, as a view that runs off
		// its area makes the whole setting invalid.
		if (left[k] + width > hsize->get_valuemax() || top[k] + height > vsize->get_valuemax())
			return 0;
	}
	for (int k = 0; k < 2; k++) {
		left[k] /= hbin;
		top[k] /= vbin;
	}
	width /= hbin;
	height /= vbin;
	GRABAREAUNIT unit;
	if (!is_enable_cropping_image_by_host() || get_grabareaunit(unit, hbin, vbin) <= 0)
		return 1;
	// Each view on the camera's steps, then one size for both.
	int w[2] = { width, width }, h[2] = { height, height };
	for (int k = 0; k < 2; k++) {
		// References to the views' own numbers let one loop align both directions; the changes
		// land directly in left, top, w and h.
		struct {
			int &pos, &size;
			int ostep, sstep, smax;
		} dir[2] = { { left[k], w[k], unit.hpos_step, unit.hsize_step, unit.hsize_max },
			     { top[k], h[k], unit.vpos_step, unit.vsize_step, unit.vsize_max } };
		for (auto &d : dir) {
			// As in align_hostcrop, the size grows by what the position loses, so the far edge
			// stays covered. Position 10 on a step of 4 with size 100 becomes 8 and 102.
			if (d.ostep > 0 && d.pos % d.ostep != 0) {
				d.size += d.pos % d.ostep;
				d.pos -= d.pos % d.ostep;
			}
			if (d.sstep > 0 && d.size % d.sstep != 0) {
				d.size = roundup(d.size, d.sstep);
				if (d.size > d.smax) {
					d.pos = 0;
					d.size = d.smax;
				}
			}
			if (d.pos + d.size > d.smax)
				d.pos = d.smax - d.size;
		}
	}
	// The camera takes one size for both views, so the larger wins, and a view that has grown may
	// now overrun. With a maximum of 1024 and widths of 104 and 112, a view at 920 would end at
	// 1032 and moves to 912.
	width = w[0] > w[1] ? w[0] : w[1];
	height = h[0] > h[1] ? h[0] : h[1];
	for (int k = 0; k < 2; k++) {
		if (left[k] + width > unit.hsize_max)
			left[k] = unit.hsize_max - width;
		if (top[k] + height > unit.vsize_max)
			top[k] = unit.vsize_max - height;
	}
	return 1;
}

int viewiidc2common::get_grabmultiarea(const GRABAREAUNIT &unit, GRABAREA &raw, GRABAREA &user, int type)
{
	raw = GRABAREA();
	user = GRABAREA();
	int hbin = 1, vbin = 1;
	get_binning(hbin, vbin);
	int left[2] = { 0, 0 }, top[2] = { 0, 0 }, cw = 0, ch = 0;
	property2multiviewparam(left, top, cw, ch);
	// Type 2 picks view 2; types 0 and 1 both use the rectangle of view 1. For type 0 the user
	// position comes from the main property instead of a view's copy.
	const int k = type == 2 ? 1 : 0;
	int cl = left[k], ct = top[k];

	int ul = 0, ut = 0, uw = 0, uh = 0;
	if (value_is(ZELO_IDPROP_SUBARRAYMODE, 2)) {
		zelo_property *h = type == 0 ? prop(ZELO_IDPROP_SUBARRAYHPOS) : viewcopy(ZELO_IDPROP_SUBARRAYHPOS, 2 + type);
		zelo_property *v = type == 0 ? prop(ZELO_IDPROP_SUBARRAYVPOS) : viewcopy(ZELO_IDPROP_SUBARRAYVPOS, 2 + type);
		ul = h != nullptr ? (int)h->get_value(0) / hbin : 0;
		ut = v != nullptr ? (int)v->get_value(0) / vbin : 0;
		uw = (int)value_of(ZELO_IDPROP_SUBARRAYHSIZE) / hbin;
		uh = (int)value_of(ZELO_IDPROP_SUBARRAYVSIZE) / vbin;
	} else {
		get_hmax_vmax(hbin, vbin, uw, uh);
	}
	// The same fit as in get_grabarea, here for one view; it also makes the user offsets relative
	// to that view's rectangle.
	fit_area(cl, cw, ul, uw, unit.hpos_step, unit.hsize_step, unit.hsize_max);
	fit_area(ct, ch, ut, uh, unit.vpos_step, unit.vsize_step, unit.vsize_max);
	raw.left = cl;
	raw.top = ct;
	raw.width = cw;
	raw.height = ch;
	user.left = ul;
	user.top = ut;
	user.width = uw;
	user.height = uh;
	get_cameraoutput_type(raw.st, -1);
	user.st = raw.st;
	if (stream_is_bundle(raw.st)) {
		raw.bundlerowbytes = raw.st.get_input_rowbytes(cw);
		user.bundlerowbytes = raw.st.get_input_rowbytes(uw);
		raw.bundlelines = uh;
		raw.word64 = (int32_t)m_footerbytes;
		raw.bundlegap = (int32_t)m_footerbytes + (ch + ut - uh) * raw.bundlerowbytes;
		user.bundlelines = uh;
	}
	if (is_onecamera_multiview_mode()) {
		// Two views stacked in one frame.
		raw.height *= 2;
		raw.bundlelines *= 2;
		const int n = get_framebundle_number();
		if (stream_is_bundle(raw.st) && n > 1)
			raw.height *= n;
	}
	return 1;
}

/*
 * Refresh.
 */

int viewiidc2common::update_properties_readoutarea(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	update_capability_binning(1);
	zelo_property *binning = prop(ZELO_IDPROP_BINNING);
	int hbin = 1, vbin = 1;
	const double *record = get_imageformat_record(get_sensormodeindex(0));
	// When the property still agrees with the record of the current sensor mode, that binning is
	// used and the register is not read.
	if (binning != nullptr && record != nullptr && binning->get_value(0) == record[2] && record[2] > 0) {
		hbin = vbin = (int)record[2];
	} else {
		unsigned int h = 0, v = 0;
		if (m_iidc2 != nullptr && m_iidc2->getbinning(h, v) && h > 0 && v > 0) {
			hbin = (int)h;
			vbin = (int)v;
		}
	}
	zelo_property *hpos = prop(ZELO_IDPROP_SUBARRAYHPOS), *hsize = prop(ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *vpos = prop(ZELO_IDPROP_SUBARRAYVPOS), *vsize = prop(ZELO_IDPROP_SUBARRAYVSIZE);
	zelo_property *mode = prop(ZELO_IDPROP_SUBARRAYMODE);
	const bool usbline = m_usbview && is_sensormode_line();
	const bool usblines = m_usbview && (usbline || is_sensormode_tdi());
	// Selects the copy that stands for the main property: 1 for a single view, 2 for all views
	// together.
	const int active = is_onecamera_multiview_mode() ? 2 : 1;

	GRABAREAUNIT unit;
	// get_subarray_areaunit takes the factors by reference, so it gets copies and hbin and vbin
	// stay as they are for the binning value shown below.
	int ub = hbin, vb = vbin;
	if (attributes && hpos != nullptr && hsize != nullptr && vpos != nullptr && vsize != nullptr && mode != nullptr &&
	    get_subarray_areaunit(unit, ub, vb) > 0) {
		// A zero step means the camera cannot change that direction. Beyond that, the vertical
		// position is locked in the USB3 line and TDI modes and on centred-band models, and the
		// height in the USB3 line mode.
		const bool w[4] = { unit.hpos_step != 0, unit.hsize_step != 0,
				    unit.vpos_step != 0 && !(m_usbview ? usblines : is_centredband_model() != 0),
				    unit.vsize_step != 0 && !usbline };
		zelo_property *sub[4] = { hpos, hsize, vpos, vsize };
		for (int i = 0; i < 4; i++) {
			sub[i]->set_attribute(w[i] ? 0x230000 : 0x210000);
			sub[i]->set_attribute_readylocked();
		}
		array_long list;
		list.append(1);
		// The sub-array can be switched on only if at least one of the four properties can be
		// changed.
		if (w[0] || w[1] || w[2] || w[3])
			list.append(2);
		mode->reset_support();
		mode->set_attribute(list.count() == 2 ? 0x230000 : 0x210000);
		mode->support_modearray(list);
		if (m_opening)
			mode->set_value(1, 0, 1);
		const bool on = mode->get_value(0) == 2;
		// In the USB3 view the vertical pair counts only in the modes named here; the generic view
		// lets it follow the horizontal pair.
		const bool vertical = on && (!m_usbview || is_sensormode_area() || is_sensormode_splitview() ||
					     is_sensormode_photonnumberresolving());
		hpos->set_effective(on);
		hsize->set_effective(on);
		vpos->set_effective(vertical);
		vsize->set_effective(vertical);
		// The furthest position leaves room for one size step. Without a size step the range
		// shrinks to 0.
		hpos->support_range(0, unit.hsize_step != 0 ? unit.hsize_max - unit.hsize_step : 0, unit.hpos_step);
		vpos->support_range(0, unit.vsize_step != 0 ? unit.vsize_max - unit.vsize_step : 0, unit.vpos_step);
		// A fixed size gets the same lower and upper limit, so only the full size passes
		// is_support.
		hsize->support_range(unit.hsize_step != 0 ? unit.hsize_min : unit.hsize_max, unit.hsize_max,
				     unit.hsize_step);
		vsize->support_range(unit.vsize_step != 0 ? unit.vsize_min : unit.vsize_max, unit.vsize_max,
				     unit.vsize_step);
		hpos->set_valuedefault(0);
		vpos->set_valuedefault(0);
		hsize->set_valuedefault(unit.hsize_max);
		vsize->set_valuedefault(unit.vsize_max);

		if (m_viewcopies) {
			static const int copied[2] = { ZELO_IDPROP_SUBARRAYHPOS, ZELO_IDPROP_SUBARRAYVPOS };
			for (int c = 0; c < 2; c++) {
				if (m_opening) {
					for (int k = 1; k <= 4; k++) {
						zelo_property *copy = viewcopy(copied[c], k);
						copy->set_attribute(0x230000);
						copy->set_attribute_readylocked();
					}
				}
				// Column 0 of the pass is the horizontal position, which follows the mode alone;
				// the vertical one also depends on the sensor mode.
				const bool eff = c == 0 ? on : vertical;
				const int min = c == 0 ? unit.hpos_min : unit.vpos_min;
				const int max = c == 0 ? unit.hpos_max : unit.vpos_max;
				const int step = c == 0 ? unit.hpos_step : unit.vpos_step;
				zelo_property *copy = viewcopy(copied[c], active);
				copy->set_effective(eff);
				copy->support_range(min, max, step);
				if (active == 2 && value_of(ZELO_IDPROP_NUMBEROFVIEW, 1) > 1) {
					viewcopy(copied[c], 3)->support_range(min, max, step);
					viewcopy(copied[c], 4)->support_range(min, max, step);
				}
				set_property_defaultvalue(copy, 0);
			}
		}
	}

	if (values && hpos != nullptr && hsize != nullptr && vpos != nullptr && vsize != nullptr) {
		// The rectangle is taken from the camera only while opening; afterwards the properties
		// lead and the camera is written from them.
		if (m_opening && m_iidc2 != nullptr) {
			unsigned int x = 0, w = 0, y = 0, h = 0;
			bool rect;
			if (is_onecamera_multiview_mode()) {
				_RECTANGLE_VALUE r = {};
				rect = m_iidc2->getarrayofimagesize(&r, 0);
				x = r.offsetx, w = r.width, y = r.offsety, h = r.height;
			} else {
				rect = m_iidc2->getimagesize(x, w, y, h);
			}
			if (rect) {
				hpos->set_value(x, 0, 1);
				hsize->set_value(w, 0, 1);
				vpos->set_value(y, 0, 1);
				vsize->set_value(h, 0, 1);
				if (m_usbview) {
					// Seeds the remembered user values, which the packed 12-bit step below and
					// adjust_horizontal_subarray_by_pixeltype round from. Without a seed they
					// would have nothing from this camera to start with.
					hpos->set_userset_lastvalue(x, 1);
					hsize->set_userset_lastvalue(w, 1);
				}
			}
		}
		if (readable(binning))
			binning->set_value(shown_binning(hbin, vbin), 0, 1);
		if (m_usbview && is_support_pixeltype_packedmono12()) {
			// Rounds the user's own values, not the last rounded ones, so repeated refreshes do
			// not move the area further each time. The position goes down and the size up.
			hpos->set_value(rounddown((int)hpos->get_userset_lastvalue(), (int)hpos->get_valuestep()), 0, 1);
			hsize->set_value(roundup((int)hsize->get_userset_lastvalue(), (int)hsize->get_valuestep()), 0, 1);
		}
	}

	if (m_usbview)
		refresh_selectedlines();
	// Comes after the ranges and effective flags above are settled, since attributes pass between
	// the main properties and their active copies here.
	if (m_viewcopies) {
		if (hpos != nullptr)
			hpos->copy_attributes(viewcopy(ZELO_IDPROP_SUBARRAYHPOS, active), 1);
		if (vpos != nullptr)
			vpos->copy_attributes(viewcopy(ZELO_IDPROP_SUBARRAYVPOS, active), 1);
	}
	return 1;
}

void viewiidc2common::refresh_selectedlines()
{
	zelo_property *number = prop(ZELO_IDPROP_NUMBEROFSELECTEDLINES);
	if (!readable(number))
		return;
	const int blocks = (int)number->get_valuemax();
	// Outside the selected-lines mode n is 0, so the loop turns all elements it finds ineffective.
	const int n = is_sensormode_selectedlines() ? (int)number->get_value(0) : 0;
	for (int i = 0; i < 256; i++) {
		zelo_property *vpos = arrayelement(0x441000 + 0x10 * i);
		zelo_property *vsize = arrayelement(0x442000 + 0x10 * i);
		if (vpos == nullptr || vsize == nullptr)
			continue;
		// Ranges and defaults are set once, at opening, and only for as many blocks as the camera
		// allows. A sensor height of 0 would give an empty range and is left out.
		if (m_opening && i < blocks && m_sensor_height > 0) {
			const int element = i == 0 ? 0x8000000 : 0x4000000;
			vpos->set_attribute(0x230000);
			vsize->set_attribute(0x230000);
			vpos->set_attribute2(element, 0);
			vsize->set_attribute2(element, 0);
			vpos->support_range(0, m_sensor_height - 1, 1);
			vsize->support_range(1, m_sensor_height, 1);
			// The first block starts as the whole sensor and the others as a single line, so a
			// single block reads the full height.
			vsize->set_value(i == 0 ? m_sensor_height : 1, 0, 1);
			vsize->set_valuedefault(i == 0 ? m_sensor_height : 1);
		}
		vpos->set_effective(i < n);
		vsize->set_effective(i < n);
	}
}

/*
 * Writes.
 */

int viewiidc2common::write_subarray(zelo_property *p, int id, double value)
{
	// Runs before a rectangle is built, and its failure stops the write with the camera's
	// rectangle untouched.
	int r = reflect_propertyvalue_readoutarea();
	if (r < 0)
		return r;
	// With view copies, the position belongs to a view and the copies must be kept in step, which
	// the multi-area writer does.
	if (m_viewcopies)
		return set_propertyvalue_readoutmultiarea(p, id, value);
	return write_camerarectangle();
}

int viewiidc2common::write_camerarectangle()
{
	int x = 0, y = 0, w = 0, h = 0;
	if (!property2subarrayparam(x, y, w, h))
		return ZELOERR_INVALIDSUBARRAY;
	unsigned int cx = 0, cw = 0, cy = 0, ch = 0;
	// An equal rectangle is not written again. A failed read counts as different, so the write is
	// then tried.
	if (m_iidc2 != nullptr && m_iidc2->getimagesize(cx, cw, cy, ch) && (int)cx == x && (int)cw == w &&
	    (int)cy == y && (int)ch == h)
		return 1;
	if (m_iidc2 == nullptr || !m_iidc2->setimagesize((unsigned)x, (unsigned)w, (unsigned)y, (unsigned)h))
		return mapped_error(ZELOERR_INVALIDSUBARRAY);
	return 1;
}

int viewiidc2common::check_readoutarea_write(zelo_property *p, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	return check_status_writable();
}

int viewiidc2common::set_propertyvalue_readoutarea(zelo_property *p, int id, double value)
{
	int r = check_readoutarea_write(p, value);
	if (r < 0)
		return r;

	const int pid = p->get_id();
	// Bits 24 to 27 of the id name the view, 0 meaning all of them. View 2 is stored in copy 4,
	// hence 2 + view below.
	const int view = (id >> 24) & 0xF;
	const int channel = (p->get_id() & 0xF) != 0 ? 0 : id & 0xF;
	zelo_property *viewprop = view > 0 ? viewcopy(pid, 2 + view) : nullptr;
	// A view that does not exist is an error only for a property that has view copies; for others
	// the view number is ignored.
	if (view > 0 && viewprop == nullptr && viewcopy(pid, 1) != nullptr)
		return ZELOERR_INVALIDVIEW;
	double current;
	if (viewprop != nullptr)
		current = viewprop->get_value(0);
	else
		current = p->get_value(channel);
	// When the views differ, the all-views property shows only view 1. Writing that same value
	// must still go through, because it has to bring view 2 into line.
	const bool independent = view == 0 && viewcopy(pid, 2) != nullptr && viewcopy(pid, 2)->is_multiprop_viewindependent();
	if (current == value && !independent)
		return 1;
	const double old = p->get_value(channel);
	// Stored before the camera is written because the rectangle is built from the properties, not
	// from value. The old value is put back at the end if the write fails.
	p->set_value(value, channel, 1);

	// The K30910-52U-50 keeps its band centred.
	zelo_property *vpos = prop(ZELO_IDPROP_SUBARRAYVPOS);
	const bool centred = !m_usbview && is_centredband_model() && pid == ZELO_IDPROP_SUBARRAYVSIZE && vpos != nullptr;
	const double oldvpos = vpos != nullptr ? vpos->get_value(0) : 0;
	// With 2048 rows and a height of 512, the position becomes 768, leaving equal margins. It has
	// to move before the write, or position plus height could run past the sensor and be refused.
	if (centred)
		vpos->set_value((int)((p->get_valuemax() - value) / 2), 0, 1);

	switch (pid) {
	case ZELO_IDPROP_BINNING: {
		int h = 1, v = 1;
		decode_binning(value, h, v);
		if (m_iidc2 == nullptr || !m_iidc2->setbinning((unsigned)h, (unsigned)v)) {
			r = mapped_error(ZELOERR_INVALIDPARAM);
			break;
		}
		// The camera counts its rectangle in binned pixels and may have
		// reset it to the whole sensor: the sub-array goes to it again
		// in the new binning, or the frames would not be the area the
		// view sizes them by.
		if (!(m_viewcopies && is_onecamera_multiview_mode())) {
			r = write_camerarectangle();
			if (r < 0) {
				// The camera has already taken the new binning, so it gets the old one back; the
				// property itself is restored in the common failure path below.
				int oh = 1, ov = 1;
				decode_binning(old, oh, ov);
				m_iidc2->setbinning((unsigned)oh, (unsigned)ov);
				break;
			}
		}
		// Must come before the early Darova step, because get_grabareaunit looks at the binning in
		// this record to decide on the minimum width of 64.
		store_binning_in_records(value);
		if (m_usbview && is_darova_earlyfirmware())
			update_readoutarea_for_tavodarova();
		r = 1;
		break;
	}
	case ZELO_IDPROP_SUBARRAYHPOS:
	case ZELO_IDPROP_SUBARRAYHSIZE:
	case ZELO_IDPROP_SUBARRAYVPOS:
	case ZELO_IDPROP_SUBARRAYVSIZE:
	case ZELO_IDPROP_SUBARRAYMODE:
		r = write_subarray(p, id, value);
		if (r < 0)
			break;
		if (m_usbview && is_darova_earlyfirmware())
			update_readoutarea_for_tavodarova();
		if (!m_usbview && is_extraction_fullframeonly() && value_is(ZELO_IDPROP_SUBARRAYMODE, 2) &&
		    value_is(ZELO_IDPROP_EXTRACTIONMODE, 2)) {
			set_propvalue_tavo_dxo(1);
			mark_both(0x2000000);
		}
		break;
	default:
		r = ZELOERR_NOTIMPLEMENT;
		break;
	}
	if (r < 0) {
		// Undoes what was stored ahead of the write, the centred position included, so the
		// properties do not show a rectangle the camera refused.
		p->set_value(old, channel, 1);
		if (centred)
			vpos->set_value(oldvpos, 0, 1);
		return r;
	}

	const int index = get_sensormodeindex(0);
	// Keeps the sub-array with the current sensor mode: elements 3 to 6 are horizontal position
	// and size, then vertical position and size.
	if (index >= 0 && index < m_formatrecordcount) {
		m_formatrecords[index][3] = value_of(ZELO_IDPROP_SUBARRAYHPOS);
		m_formatrecords[index][4] = value_of(ZELO_IDPROP_SUBARRAYHSIZE);
		m_formatrecords[index][5] = value_of(ZELO_IDPROP_SUBARRAYVPOS);
		m_formatrecords[index][6] = value_of(ZELO_IDPROP_SUBARRAYVSIZE);
	}
	turn_off_framebundlemode_forcibly();
	mark_both(0x70504 | (!m_usbview && get_extraction_minheight() > 0 ? 0x2000000 : 0));
	zelo_property *interval = prop(ZELO_IDPROP_MASTERPULSEINTERVAL);
	// A new area can change the frame interval and with it the smallest pulse interval. Passing in
	// the interval the user last asked for, not the one in force, lets it shorten again once the
	// frames allow it. The result does not affect the area change, which already stands.
	if (!m_usbview && readable(interval))
		set_propertyvalue_masterpulse_interval(interval->get_userset_lastvalue());
	return 1;
}

int viewiidc2common::_set_propertyvalue_readoutarea(zelo_property *p, int id, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	switch (p->get_id()) {
	case ZELO_IDPROP_BINNING: {
		int h = 1, v = 1;
		decode_binning(value, h, v);
		// The light-sheet modes read unbinned.
		if (is_sensormode_kindof_lightsheet())
			return h == 1 && v == 1 ? 1 : (int)ZELOERR_INVALIDPARAM;
		if (m_iidc2 == nullptr || !m_iidc2->setbinning((unsigned)h, (unsigned)v))
			return mapped_error(ZELOERR_INVALIDPARAM);
		return 1;
	}
	case ZELO_IDPROP_SUBARRAYHPOS:
	case ZELO_IDPROP_SUBARRAYHSIZE:
	case ZELO_IDPROP_SUBARRAYVPOS:
	case ZELO_IDPROP_SUBARRAYVSIZE:
	case ZELO_IDPROP_SUBARRAYMODE:
		// The rectangle is built from the properties, so they must already hold the wanted sizes
		// and mode when this is called.
		return write_subarray(p, id, value);
	default:
		return ZELOERR_UNREACH;
	}
}

int viewiidc2common::set_propertyvalue_readoutmultiarea(zelo_property *p, int id, double value)
{
	const int pid = p->get_id();
	const int view = (id >> 24) & 0xF;
	zelo_property *copies[2][2] = { { viewcopy(ZELO_IDPROP_SUBARRAYHPOS, 3), viewcopy(ZELO_IDPROP_SUBARRAYHPOS, 4) },
					 { viewcopy(ZELO_IDPROP_SUBARRAYVPOS, 3), viewcopy(ZELO_IDPROP_SUBARRAYVPOS, 4) } };
	zelo_property *singles[2] = { viewcopy(ZELO_IDPROP_SUBARRAYHPOS, 1), viewcopy(ZELO_IDPROP_SUBARRAYVPOS, 1) };
	if (copies[0][0] == nullptr || copies[1][0] == nullptr || singles[0] == nullptr || singles[1] == nullptr)
		return ZELOERR_UNREACH;
	// A size or mode change gives -1: no position copy is altered, but the rectangles are still
	// worked out and written, since both depend on the shared size.
	const int which = pid == ZELO_IDPROP_SUBARRAYHPOS ? 0 : pid == ZELO_IDPROP_SUBARRAYVPOS ? 1 : -1;
	double old[2][2], oldsingle[2];
	for (int c = 0; c < 2; c++) {
		oldsingle[c] = singles[c]->get_value(0);
		for (int k = 0; k < 2; k++)
			old[c][k] = copies[c][k]->get_value(0);
	}
	// Covers the position copies only; the main property is put back by
	// set_propertyvalue_readoutarea when it sees the error.
	auto restore = [&]() {
		for (int c = 0; c < 2; c++) {
			singles[c]->set_value(oldsingle[c], 0, 1);
			for (int k = 0; k < 2; k++)
				copies[c][k]->set_value(old[c][k], 0, 1);
		}
	};

	if (is_onecamera_multiview_mode()) {
		if (which >= 0) {
			// View 0 moves both views together; 1 or 2 moves just that one.
			if (view == 0 || view == 1)
				copies[which][0]->set_value(value, 0, 1);
			if (view == 0 || view == 2)
				copies[which][1]->set_value(value, 0, 1);
		}
		int left[2], top[2], width = 0, height = 0;
		if (!property2multiviewparam(left, top, width, height)) {
			restore();
			return ZELOERR_INVALIDSUBARRAY;
		}
		_RECTANGLE_VALUE rects[2] = {};
		bool same = m_iidc2 != nullptr;
		for (int k = 0; k < 2; k++) {
			_RECTANGLE_VALUE now = {};
			rects[k].offsetx = (unsigned)left[k];
			rects[k].width = (unsigned)width;
			rects[k].offsety = (unsigned)top[k];
			rects[k].height = (unsigned)height;
			// Once one view differs the rest are not read, since both rectangles go out in one
			// call anyway.
			if (!same || !m_iidc2->getarrayofimagesize(&now, (unsigned)k) || now.offsetx != rects[k].offsetx ||
			    now.width != rects[k].width || now.offsety != rects[k].offsety || now.height != rects[k].height)
				same = false;
		}
		if (!same && (m_iidc2 == nullptr || !m_iidc2->setarrayofimagesize(rects, 2))) {
			restore();
			return ZELOERR_INVALIDSUBARRAY;
		}
	} else {
		if (which >= 0)
			singles[which]->set_value(value, 0, 1);
		int x = 0, y = 0, w = 0, h = 0;
		if (!property2subarrayparam(x, y, w, h)) {
			restore();
			return ZELOERR_INVALIDSUBARRAY;
		}
		unsigned int cx = 0, cw = 0, cy = 0, ch = 0;
		const bool same = m_iidc2 != nullptr && m_iidc2->getimagesize(cx, cw, cy, ch) && (int)cx == x &&
				  (int)cw == w && (int)cy == y && (int)ch == h;
		if (!same && (m_iidc2 == nullptr || !m_iidc2->setimagesize((unsigned)x, (unsigned)w, (unsigned)y, (unsigned)h))) {
			restore();
			return mapped_error(ZELOERR_INVALIDSUBARRAY);
		}
	}
	// The all-views copy shows view 1 and tells when the views differ.
	static const int copied[2] = { ZELO_IDPROP_SUBARRAYHPOS, ZELO_IDPROP_SUBARRAYVPOS };
	for (int c = 0; c < 2; c++) {
		zelo_property *all = viewcopy(copied[c], 2);
		all->set_value(copies[c][0]->get_value(0), 0, 1);
		// This flag is what later lets a write of an unchanged value through in
		// set_propertyvalue_readoutarea.
		all->set_multiprop_viewindependent(copies[c][0]->get_value(0) != copies[c][1]->get_value(0));
	}
	return 1;
}

int viewiidc2common::adjust_horizontal_subarray_by_pixeltype()
{
	// Only cameras with the packed 12-bit type need their columns moved; for others this succeeds
	// without touching the area.
	if (!is_support_pixeltype_packedmono12())
		return 1;
	int hbin = 1, vbin = 1;
	if (_getvaluebinning(hbin, vbin) < 0)
		hbin = vbin = 1;
	zelo_property *hpos = prop(ZELO_IDPROP_SUBARRAYHPOS), *hsize = prop(ZELO_IDPROP_SUBARRAYHSIZE);
	if (hpos == nullptr || hsize == nullptr)
		return ZELOERR_UNREACH;
	GRABAREAUNIT unit;
	if (get_subarray_areaunit(unit, hbin, vbin) > 0) {
		// The ranges come first because the rounding below reads its steps from these properties.
		hpos->support_range(0, unit.hsize_step != 0 ? unit.hsize_max - unit.hsize_step : 0, unit.hpos_step);
		hsize->support_range(unit.hsize_step != 0 ? unit.hsize_min : unit.hsize_max, unit.hsize_max,
				     unit.hsize_step);
	}
	// Starts from what the user last set, so going back to a finer step restores the original
	// columns. On a step of 8, position 100 becomes 96 and size 100 becomes 104.
	hpos->set_value(rounddown((int)hpos->get_userset_lastvalue(), (int)hpos->get_valuestep()), 0, 1);
	hsize->set_value(roundup((int)hsize->get_userset_lastvalue(), (int)hsize->get_valuestep()), 0, 1);
	const int r = reflect_propertyvalue_readoutarea();
	if (r < 0)
		return r;
	int x = 0, y = 0, w = 0, h = 0;
	if (!property2subarrayparam(x, y, w, h))
		return ZELOERR_INVALIDSUBARRAY;
	unsigned int cx = 0, cw = 0, cy = 0, ch = 0;
	if (m_iidc2->getimagesize(cx, cw, cy, ch) && (int)cx == x && (int)cw == w && (int)cy == y && (int)ch == h)
		return 1;
	if (!m_iidc2->setimagesize((unsigned)x, (unsigned)w, (unsigned)y, (unsigned)h))
		return mapped_error(ZELOERR_INVALIDSUBARRAY);
	return 1;
}

int viewiidc2common::update_readoutarea_for_tavodarova()
{
	if (!is_darova_earlyfirmware())
		return ZELOERR_UNREACH;
	// Only a sub-array of at most 128 sensor columns needs a second look: the minimum of 64
	// columns that get_grabareaunit may apply at binning 4 can change the aligned rectangle of a
	// narrow area.
	if (!is_subarraymode_actualon() || value_of(ZELO_IDPROP_SUBARRAYHSIZE) > 128)
		return 1;
	int x = 0, y = 0, w = 0, h = 0;
	if (!property2subarrayparam(x, y, w, h))
		return ZELOERR_INVALIDSUBARRAY;
	unsigned int cx = 0, cw = 0, cy = 0, ch = 0;
	// The rectangle is worked out afresh, now with the updated record, and goes out only if it
	// differs from what the camera holds.
	if (m_iidc2->getimagesize(cx, cw, cy, ch) && (int)cx == x && (int)cw == w && (int)cy == y && (int)ch == h)
		return 1;
	if (!m_iidc2->setimagesize((unsigned)x, (unsigned)w, (unsigned)y, (unsigned)h))
		return ZELOERR_INVALIDSUBARRAY;
	return 1;
}
