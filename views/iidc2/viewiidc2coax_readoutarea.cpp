// The CoaXPress view's readout area: the area units its sub-array properties
// take from the camera's image-size steps and the grabber's adjustment, the
// sub-array rectangle checked and rounded onto those steps before it
// reaches the camera, and the group's writes with what they redo after.
#include "viewiidc2coax.h"

#include "grabbase3.h"
#include "myIIDC2.h"
#include "property.h"
#include "zeloapi4.h"
#include "zeloerr.h"

int viewiidc2coax::get_grabareaunit_for_subarray(GRABAREAUNIT &unit, int hbin, int vbin)
{
	return areaunit(unit, hbin, vbin, false);
}

int viewiidc2coax::areaunit(GRABAREAUNIT &unit, int hbin, int vbin, bool grab)
{
	unit = GRABAREAUNIT();
	if (hbin == 0 && vbin == 0)
		get_binning(hbin, vbin);
	if (vbin == 0)
		return ZELOERR_UNREACH;
	zelo_property *bundle = prop(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
	const int lines = readable(bundle) ? (int)bundle->get_value(0) : 0;
	_RECTANGLE_INQ inq;
	const int r = is_onecamera_multiview_mode() ? _getsupportarrayofimagesize(inq, 0) : _getsupportimagesize(inq);
	if (r < 0)
		return ZELOERR_UNREACH;
	const int xstep = (int)inq.value[1], wmin = (int)inq.value[2], wstep = (int)inq.value[3], wmax = (int)inq.value[4];
	const int ystep = (int)inq.value[6], hmin = (int)inq.value[7], hstep = (int)inq.value[8], hmax = (int)inq.value[9];
	if (wmax == wmin) {
		unit.hsize_min = unit.hsize_max = wmax;
	} else {
		unit.hpos_step = xstep;
		unit.hsize_min = wmin;
		unit.hsize_max = wmax;
		unit.hsize_step = wstep;
		unit.hpos_max = wmax - wstep;
	}
	if ((is_sensormode_line() || is_sensormode_tdi()) && grab) {
		// The board grabs any bundle of lines the camera can make.
		unit.vsize_min = 1;
		unit.vsize_max = readable(bundle) ? (int)bundle->get_valuemax() : 0;
		unit.vsize_step = 1;
	} else if (is_sensormode_line() || is_sensormode_tdi()) {
		// Line sensors read one bundle of lines from the top.
		unit.vsize_min = unit.vsize_max = lines / vbin;
	} else if (hmax == hmin) {
		unit.vsize_min = unit.vsize_max = hmax;
	} else {
		unit.vpos_step = ystep;
		unit.vsize_min = hmin;
		unit.vsize_max = hmax;
		unit.vsize_step = hstep;
		unit.vpos_max = hmax - hstep;
	}
	// The board may widen the steps for its stream packets; it reads the
	// stream type from the unit.
	streamtype st;
	if (get_cameraoutput_type(st, 0) > 0)
		unit.st.assign(st);
	const int32_t sizestep = unit.hsize_step;
	if (m_grabber != nullptr)
		m_grabber->inquiry_grabareaunit(unit);
	if (grab)
		return 1;
	if (unit.hsize_step != sizestep)
		unit.hpos_max = unit.hsize_max - unit.hsize_step;
	if (unit.hpos_step == 0 && xstep > 0 && xstep != wmax)
		unit.hpos_step = xstep;
	return 1;
}

int viewiidc2coax::get_subarray_areaunit(GRABAREAUNIT &unit, int &hbin, int &vbin)
{
	unit = GRABAREAUNIT();
	if (hbin == 0 && vbin == 0)
		get_binning(hbin, vbin);
	if (hbin < 1 || vbin < 1)
		hbin = vbin = 1;
	GRABAREAUNIT binned;
	const int r = get_grabareaunit_for_subarray(binned, hbin, vbin);
	if (r <= 0)
		return r;
	unit = binned;
	int32_t *horizontal[] = { &unit.hpos_min, &unit.hpos_max, &unit.hpos_step,
				  &unit.hsize_min, &unit.hsize_max, &unit.hsize_step };
	int32_t *vertical[] = { &unit.vpos_min, &unit.vpos_max, &unit.vpos_step,
				&unit.vsize_min, &unit.vsize_max, &unit.vsize_step };
	for (int32_t *w : horizontal)
		*w *= hbin;
	for (int32_t *w : vertical)
		*w *= vbin;

	unsigned int ax = 0, aw = 0, ay = 0, ah = 0;
	const bool active = m_iidc2 != nullptr && m_iidc2->getactiveregionsofimagesize(ax, aw, ay, ah);
	if (active) {
		// A sensor whose usable part is smaller than its rectangle.
		const long long width = (long long)aw * hbin, height = (long long)ah * vbin;
		if (width < unit.hsize_max) {
			unit.hsize_max = (int32_t)width;
			if (width < unit.hpos_max)
				unit.hpos_max -= unit.hsize_step;
		}
		if (height < unit.vsize_max) {
			unit.vsize_max = (int32_t)height;
			if (height < unit.vpos_max)
				unit.vpos_max -= unit.vsize_step;
		}
	}
	if (m_coaxoptions & COAXOPTION_FIXEDAREA) {
		unit.hpos_max = unit.hpos_min;
		unit.vpos_max = unit.vpos_min;
		unit.hsize_min = unit.hsize_max;
		unit.vsize_min = unit.vsize_max;
		return 1;
	}
	// The two regions of ROI switching keep the camera's own units.
	if (is_sensormode_roiswitching())
		return 1;
	if (active || unit.hsize_step < unit.hsize_min)
		unit.hsize_min = unit.hsize_step;

	zelo_property *binning = prop(ZELO_IDPROP_BINNING);
	int b = binning != nullptr && binning->get_valuemax() > 0 ? (int)binning->get_valuemax() : 1;
	if (b >= 100)
		b = 1; // 1 x 2 and 1 x 4 leave the width unbinned
	zelo_property *digital[] = { prop(ZELO_IDPROP_DIGITALBINNINGHORZ), prop(ZELO_IDPROP_DIGITALBINNINGVERT) };
	int32_t *axis[2][6] = { { &unit.hpos_min, &unit.hpos_max, &unit.hpos_step, &unit.hsize_min, &unit.hsize_max,
				  &unit.hsize_step },
				{ &unit.vpos_min, &unit.vpos_max, &unit.vpos_step, &unit.vsize_min, &unit.vsize_max,
				  &unit.vsize_step } };
	for (int k = 0; k < 2; k++) {
		int32_t &posmin = *axis[k][0], &posmax = *axis[k][1], &posstep = *axis[k][2];
		int32_t &sizemin = *axis[k][3], &sizemax = *axis[k][4], &sizestep = *axis[k][5];
		if (posstep == 0 && sizestep == 0) {
			// A fixed axis the host crops, in digital-binning or binning units.
			if (writable(digital[k])) {
				posstep = 1;
				sizemin = sizestep = (int32_t)digital[k]->get_value(0);
			} else {
				posstep = sizemin = sizestep = b;
			}
			posmin = 0;
			posmax = sizemax - sizestep;
		}
		int32_t u = m_subarrayunit[k];
		if (u <= 0)
			continue;
		if (k == 0) {
			// Packed 12-bit pixels come in pairs.
			const int t = value_is(ZELO_IDPROP_IMAGEPIXELTYPE, 5) ? 2 * b : b;
			if (u < t)
				u = t;
		}
		posmin = 0;
		posstep = sizemin = sizestep = u;
		posmax = sizemax - u;
	}
	return 1;
}

int viewiidc2coax::property2subarrayparam(int &hpos, int &vpos, int &hsize, int &vsize)
{
	if (!viewiidc2common::property2subarrayparam(hpos, vpos, hsize, vsize))
		return 0;
	if (m_opening || !value_is(ZELO_IDPROP_SUBARRAYMODE, 2))
		return 1;
	GRABAREAUNIT unit;
	if (get_grabareaunit_for_subarray(unit, 0, 0) <= 0)
		return 1;
	const int s = unit.hpos_step, t = unit.hsize_step;
	if (s > 0 && hpos % s != 0) {
		// The left edge moves down to the step; the right edge stays.
		const int moved = hpos % s;
		hpos -= moved;
		hsize += moved;
	}
	if (t > 0 && hsize % t != 0)
		hsize += t - hsize % t;
	if (hsize < unit.hsize_min) {
		if (t > 0)
			hsize += (unit.hsize_min - hsize + t - 1) / t * t;
		else
			hsize = unit.hsize_min; // no step to raise by: the minimum itself
	}
	int hbin = 1, vbin = 1;
	get_binning(hbin, vbin);
	zelo_property *width = prop(ZELO_IDPROP_SUBARRAYHSIZE);
	if (width != nullptr && hbin > 0) {
		// Past the right edge the rectangle moves left rather than shrinks.
		const int limit = (int)width->get_valuemax() / hbin;
		if (hpos + hsize > limit)
			hpos = limit - hsize > 0 ? limit - hsize : 0;
	}
	return 1;
}

int viewiidc2coax::update_properties_readoutarea(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	zelo_property *hpos = prop(ZELO_IDPROP_SUBARRAYHPOS), *hsize = prop(ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *vpos = prop(ZELO_IDPROP_SUBARRAYVPOS), *vsize = prop(ZELO_IDPROP_SUBARRAYVSIZE);
	zelo_property *mode = prop(ZELO_IDPROP_SUBARRAYMODE);
	// The view keeps the user's left edge and width to round them again
	// when the steps change with the pixel type.
	const double lastleft = hpos != nullptr ? hpos->get_userset_lastvalue() : 0;
	const double lastwidth = hsize != nullptr ? hsize->get_userset_lastvalue() : 0;
	const int r = viewiidc2common::update_properties_readoutarea(values, attributes);
	if (r < 0 || hpos == nullptr || hsize == nullptr || vpos == nullptr || vsize == nullptr || mode == nullptr)
		return r;
	zelo_property *sub[4] = { hpos, hsize, vpos, vsize };
	const bool roi = is_sensormode_roiswitching() != 0;
	if (attributes && roi) {
		// The regions of ROI switching have their own group: the sub-array
		// shows the camera's, always on.
		for (zelo_property *p : sub) {
			p->set_attribute(0x210000);
			p->set_attribute_readylocked();
		}
		array_long list;
		list.append(2);
		mode->reset_support();
		mode->set_attribute(0x210000);
		mode->support_modearray(list);
		mode->set_attribute_readylocked();
		mode->set_value(2, 0, 1);
		hpos->set_effective(true);
		vpos->set_effective(true);
	}
	if (attributes && !roi) {
		// The camera reads the rows of the sub-array in the area-type and
		// light-sheet modes alike: there the vertical position and height
		// act whenever the sub-array is on, as the horizontal ones do (the
		// shared refresh leaves them idle outside the area-type modes,
		// which is the USB3 view's rule). Line sensors read one bundle of
		// lines from the top whatever the rows.
		const bool rows = effective(hsize) && !is_sensormode_line() && !is_sensormode_tdi();
		vpos->set_effective(rows);
		vsize->set_effective(rows);
		// The offsets range over the unit's own offsets (the shared
		// refresh counts them from the sizes): a camera whose area is
		// fixed keeps them at 0, a smaller active region lowers them.
		int hbin = 1, vbin = 1;
		if (_getvaluebinning(hbin, vbin) < 0 || hbin < 1 || vbin < 1)
			hbin = vbin = 1;
		GRABAREAUNIT unit;
		if (!m_viewcopies && get_subarray_areaunit(unit, hbin, vbin) > 0) {
			hpos->support_range(unit.hpos_min, unit.hpos_max, unit.hpos_step);
			vpos->support_range(unit.vpos_min, unit.vpos_max, unit.vpos_step);
		}
	}
	if (!values)
		return r;
	if (m_opening) {
		hpos->set_userset_lastvalue(hpos->get_value(0), 1);
		hsize->set_userset_lastvalue(hsize->get_value(0), 1);
	}
	if (roi) {
		int hbin = 1, vbin = 1;
		if (_getvaluebinning(hbin, vbin) < 0 || hbin < 1 || vbin < 1)
			hbin = vbin = 1;
		unsigned int x = 0, w = 0, y = 0, h = 0;
		if (m_iidc2 != nullptr && m_iidc2->getimagesize(x, w, y, h)) {
			hpos->set_value((double)x * hbin, 0, 1);
			hsize->set_value((double)w * hbin, 0, 1);
			vpos->set_value((double)y * vbin, 0, 1);
			vsize->set_value((double)h * vbin, 0, 1);
		}
	} else if (!m_opening && is_support_pixeltype_packedmono12()) {
		const int ps = (int)hpos->get_valuestep(), ws = (int)hsize->get_valuestep();
		const int left = (int)lastleft, width = (int)lastwidth;
		hpos->set_value(ps > 0 ? left / ps * ps : left, 0, 1);
		hsize->set_value(ws > 0 ? (width + ws - 1) / ws * ws : width, 0, 1);
	}
	return r;
}


void viewiidc2coax::store_binning_records(double value)
{
	// The light-sheet modes share one binning, TDI keeps its own (it bins
	// along the lines only), the area-type modes share the rest.
	static const int lightsheet[] = { 12, 16, 0 };
	static const int tdi[] = { 4, 0 };
	static const int areatype[] = { 1, 14, 18, 0 };
	const int *modes = is_sensormode_kindof_lightsheet() ? lightsheet : is_sensormode_tdi() ? tdi : areatype;
	for (int i = 0; modes[i] != 0; i++) {
		const int index = get_sensormodeindex(modes[i]);
		if (index >= 0 && index < m_formatrecordcount)
			m_formatrecords[index][2] = value;
	}
}

int viewiidc2coax::set_propertyvalue_readoutarea(zelo_property *p, int id, double value)
{
	// A write to one view of a two-view camera has the shared form.
	if (m_viewcopies && ((id >> 24) & 0xF) != 0)
		return viewiidc2common::set_propertyvalue_readoutarea(p, id, value);
	int r = check_readoutarea_write(p, value);
	if (r < 0)
		return r;
	const int channel = (p->get_id() & 0xF) != 0 ? 0 : id & 0xF;
	const double old = p->get_value(channel);
	if (old == value)
		return 1;
	p->set_value(value, channel, 1);

	switch (p->get_id()) {
	case ZELO_IDPROP_BINNING: {
		int h = 1, v = 1;
		decode_binning(value, h, v);
		if (m_iidc2 == nullptr || !m_iidc2->setbinning((unsigned)h, (unsigned)v)) {
			r = mapped_error(ZELOERR_INVALIDPARAM);
			break;
		}
		// The camera counts its rectangle in binned pixels: the sub-array
		// goes to it again in the new binning (a rectangle it already
		// holds is not written), and a refused one takes the binning back
		// so that camera and view agree. The two views of one sensor keep
		// their own rectangles.
		r = m_viewcopies && is_onecamera_multiview_mode() ? 1 : write_camerarectangle();
		if (r < 0) {
			int oh = 1, ov = 1;
			decode_binning(old, oh, ov);
			m_iidc2->setbinning((unsigned)oh, (unsigned)ov);
			break;
		}
		store_binning_records(value);
		break;
	}
	case ZELO_IDPROP_SUBARRAYHPOS:
	case ZELO_IDPROP_SUBARRAYHSIZE:
	case ZELO_IDPROP_SUBARRAYVPOS:
	case ZELO_IDPROP_SUBARRAYVSIZE:
	case ZELO_IDPROP_SUBARRAYMODE:
		r = write_subarray(p, id, value);
		break;
	default:
		r = ZELOERR_NOTIMPLEMENT;
		break;
	}
	if (r < 0) {
		p->set_value(old, channel, 1);
		return r;
	}

	const int index = get_sensormodeindex(0);
	if (index >= 0 && index < m_formatrecordcount) {
		m_formatrecords[index][3] = value_of(ZELO_IDPROP_SUBARRAYHPOS);
		m_formatrecords[index][4] = value_of(ZELO_IDPROP_SUBARRAYHSIZE);
		m_formatrecords[index][5] = value_of(ZELO_IDPROP_SUBARRAYVPOS);
		m_formatrecords[index][6] = value_of(ZELO_IDPROP_SUBARRAYVSIZE);
	}
	turn_off_framebundlemode_forcibly();
	mark_both(0x70504);
	// The camera may have moved its line interval and exposure into the
	// new area's range: the user's values go to it again.
	if (m_iidc2 != nullptr && m_iidc2->is_horizontallinenumber_writable())
		reflect_propertyvalue_lineinterval();
	if (is_sensormode_area())
		reflect_propertyvalue_exposuretime();
	return 1;
}
