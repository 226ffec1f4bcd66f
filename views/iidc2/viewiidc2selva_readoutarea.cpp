// The confocal unit's frame geometry: the sub-units' strips lie side by side
// in every frame, so the sub-array position and width and the image width
// and row offset are told per channel (one read-only copy per sub-unit);
// the frame itself is never cut by a sub-array. Also the scan lines and
// zoom of the readout-area group, the detector size of the system group and
// the output type, which never asks for bidirectional processing.
#include "viewiidc2selva.h"

#include <utility>

#include "myIIDC2.h"
#include "property.h"
#include "streamtype.h"
#include "zeloerr.h"

namespace {

constexpr int CHANNELS = 4;
// Readable, writable and in the data stream, or readable and in it.
constexpr int ATTR_RWSTREAM = 0x230000;
constexpr int ATTR_RSTREAM = 0x210000;
// The main property's mark for values kept per channel.
constexpr int ATTR2_CHANNELS = 0x40000;
constexpr uint32_t GROUP_SUBUNIT = 0x10000000;

} // namespace

/*
 * Area units.
 */

int viewiidc2selva::get_subarray_areaunit(GRABAREAUNIT &unit, int &hbin, int &vbin)
{
	int binnedheight = 0;
	const int r = scaled_grabareaunit(unit, hbin, vbin, binnedheight);
	if (r < 0)
		return r;
	// The unit has no smaller active region: its scan fills the frame.
	apply_hostcrop_units(unit, binnedheight);
	return 1;
}

int viewiidc2selva::get_subarray_areaunit_channel(int, GRABAREAUNIT &unit, int &hbin, int &vbin)
{
	unit = GRABAREAUNIT();
	if (hbin == 0 && vbin == 0)
		get_binning(hbin, vbin);
	double wmin = 0, wmax = 0, wstep = 0, hmin = 0, hmax = 0, hstep = 0, def = 0;
	if (m_iidc2 != nullptr) {
		m_iidc2->getsupportsubunitimagewidth(wmin, wmax, wstep, def);
		m_iidc2->getsupportsubunitimageheight(hmin, hmax, hstep, def);
	}
	// Every channel is one whole strip: fixed position, fixed width.
	unit.hpos_max = (int32_t)((wmax - wstep) * hbin);
	unit.vpos_max = (int32_t)((hmax - hstep) * vbin);
	unit.hsize_max = (int32_t)(wmax * hbin);
	unit.vsize_min = (int32_t)(hmin * vbin);
	unit.vsize_max = (int32_t)(hmax * vbin);
	get_cameraoutput_type(unit.st, -1);
	return 1;
}

/*
 * Readout area.
 */

zelo_property *viewiidc2selva::channel_element(int id, int channel)
{
	zelo_property *p = prop(id);
	if (p == nullptr)
		return nullptr;
	int c = channel + 1;
	zelo_property *copy = get_targetproperty(p, c);
	return copy != p ? copy : nullptr;
}

void viewiidc2selva::separate_channels(zelo_property *p)
{
	if (p == nullptr || channel_element(p->get_id(), 0) != nullptr)
		return;
	// The copies are made from the main property as it stands, so they
	// inherit its read-only attributes.
	initialize_separatedchannelproperty(p, CHANNELS);
	for (int i = 0; i < CHANNELS; i++) {
		zelo_property *copy = channel_element(p->get_id(), i);
		if (copy != nullptr)
			copy->set_value_notclipped();
	}
}

int viewiidc2selva::update_properties_readoutarea(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	// The USB view's refresh gives the binning and the frame's ranges;
	// what the unit cannot do is taken back below.
	const int r = viewiidc2usb::update_properties_readoutarea(values, attributes);
	zelo_property *hpos = prop(ZELO_IDPROP_SUBARRAYHPOS), *hsize = prop(ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *vpos = prop(ZELO_IDPROP_SUBARRAYVPOS), *vsize = prop(ZELO_IDPROP_SUBARRAYVSIZE);
	zelo_property *mode = prop(ZELO_IDPROP_SUBARRAYMODE);
	const bool complete = hpos != nullptr && hsize != nullptr && vpos != nullptr && vsize != nullptr && mode != nullptr;

	GRABAREAUNIT unit;
	int hbin = 0, vbin = 0;
	if (attributes && complete && get_subarray_areaunit(unit, hbin, vbin) > 0) {
		// The frame always holds the whole scan of every channel that is
		// on: no sub-array, positions and sizes only told.
		for (zelo_property *p : { hpos, hsize, vpos, vsize }) {
			p->set_attribute(ATTR_RSTREAM);
			p->set_attribute_readylocked();
			p->set_effective(0);
		}
		// Setting the attribute cleared the ranges: the frame's own, with
		// the positions from their start and the sizes whole.
		hpos->support_range(unit.hpos_min, unit.hpos_max, unit.hpos_step);
		hpos->set_valuedefault(0);
		vpos->support_range(unit.vpos_min, unit.vpos_max, unit.vpos_step);
		vpos->set_valuedefault(0);
		hsize->support_range(unit.hsize_step != 0 ? unit.hsize_min : unit.hsize_max, unit.hsize_max,
				     unit.hsize_step);
		hsize->set_valuedefault(unit.hsize_max);
		vsize->support_range(unit.vsize_step != 0 ? unit.vsize_min : unit.vsize_max, unit.vsize_max,
				     unit.vsize_step);
		vsize->set_valuedefault(unit.vsize_max);
		mode->reset_support();
		mode->set_attribute(ATTR_RSTREAM);
		mode->set_attribute_readylocked();
		array_long off;
		off.append(1);
		mode->support_modearray(off);
		if (m_opening)
			mode->set_value(1, 0, 1);
		for (zelo_property *p : { hpos, hsize }) {
			p->set_attribute2(ATTR2_CHANNELS, 0);
			p->support_channel(CHANNELS);
			separate_channels(p);
		}
		for (int i = 0; i < CHANNELS; i++) {
			GRABAREAUNIT c;
			int ch = hbin, cv = vbin;
			get_subarray_areaunit_channel(i + 1, c, ch, cv);
			zelo_property *pos = channel_element(ZELO_IDPROP_SUBARRAYHPOS, i);
			zelo_property *size = channel_element(ZELO_IDPROP_SUBARRAYHSIZE, i);
			if (pos != nullptr) {
				pos->support_range(c.hpos_min, c.hpos_max, c.hpos_step);
				pos->set_valuedefault(0);
				pos->set_effective(0);
			}
			if (size != nullptr)
				size->support_range(c.hsize_min, c.hsize_max, c.hsize_step);
		}
	}

	if (values && complete) {
		int bh = 1, bv = 1;
		get_binning(bh, bv);
		unsigned int x = 0, w = 0, y = 0, h = 0;
		bool rect;
		if (is_onecamera_multiview_mode()) {
			_RECTANGLE_VALUE area = {};
			rect = m_iidc2->getarrayofimagesize(&area, 0);
			x = area.offsetx, w = area.width, y = area.offsety, h = area.height;
		} else {
			rect = m_iidc2->getimagesize(x, w, y, h);
		}
		if (rect) {
			hpos->set_value((double)bh * x, 0, 1);
			hsize->set_value((double)bh * w, 0, 1);
			vpos->set_value((double)bv * y, 0, 1);
			vsize->set_value((double)bv * h, 0, 1);
		}
		double width = 0;
		if (!m_iidc2->getsubunitimagewidth(width))
			width = 0;
		for (int i = 0; i < CHANNELS; i++) {
			zelo_property *pos = channel_element(ZELO_IDPROP_SUBARRAYHPOS, i);
			zelo_property *size = channel_element(ZELO_IDPROP_SUBARRAYHSIZE, i);
			if (pos == nullptr || size == nullptr)
				continue;
			unsigned int control = 0;
			const bool on = m_iidc2->getsubunitcontrol(control, (unsigned int)i) && control == 2;
			pos->set_value(0, 0, 1);
			size->set_value(on ? bh * width : 0, 0, 1);
		}
	}

	zelo_property *lines = prop(ZELO_IDPROP_CONFOCALSCANLINES);
	zelo_property *zoom = prop(ZELO_IDPROP_CONFOCALZOOM);
	double min = 0, max = 0, step = 0, def = 0;
	if (m_opening && attributes && lines != nullptr && m_iidc2->getsupportconfocalscanlines(min, max, step, def)) {
		lines->set_attribute(step >= 1 ? ATTR_RWSTREAM : (int)ZPROP_ATTR_READABLE);
		lines->set_attribute_busylocked();
		// The line counts halve from the largest down to the first that is
		// not above the smallest.
		array_long list;
		for (int v = (int)max; v > 0; v /= 2) {
			list.append(v);
			if (v <= (int)min)
				break;
		}
		array_long ascending;
		for (int i = list.count() - 1; i >= 0; i--)
			ascending.append(list.values()[i]);
		lines->reset_support();
		lines->support_modearray(ascending);
		lines->set_valuedefault(def);
	}
	double v = 0;
	if (values && readable(lines) && m_iidc2->getconfocalscanlines(v))
		lines->set_value(v, 0, 1);
	if (m_opening && attributes && zoom != nullptr && m_iidc2->getsupportconfocalzoom(min, max, step, def)) {
		zoom->set_attribute(step >= 1 ? ATTR_RWSTREAM : (int)ZPROP_ATTR_READABLE);
		zoom->set_attribute_busylocked();
		zoom->reset_support();
		zoom->support_range(min, max, step);
		zoom->set_valuedefault(def);
	}
	if (values && readable(zoom) && m_iidc2->getconfocalzoom(v))
		zoom->set_value(v, 0, 1);
	return r;
}

int viewiidc2selva::set_propertyvalue_readoutarea(zelo_property *p, int id, double value)
{
	const int which = p != nullptr ? p->get_id() : 0;
	if (which == ZELO_IDPROP_BINNING)
		mark_groupupdate(GROUP_SUBUNIT);
	if (which != ZELO_IDPROP_CONFOCALSCANLINES && which != ZELO_IDPROP_CONFOCALZOOM)
		return viewiidc2usb::set_propertyvalue_readoutarea(p, id, value);
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	if (which == ZELO_IDPROP_CONFOCALSCANLINES) {
		if (!m_iidc2->setconfocalscanlines(value))
			return ZELOERR_INVALIDPARAM;
		// The scan lines are the detector's height, and the host crops
		// frames in whole scans.
		m_sensor_height = (int32_t)value;
		m_hostcrop[1] = (int32_t)value;
	} else if (!m_iidc2->setconfocalzoom(value)) {
		return ZELOERR_INVALIDPARAM;
	}
	p->set_value(value);
	mark_groupupdate(GROUP_SUBUNIT | 0x40000 | 0x20000 | 0x10000 | 0x400 | 0x100 | 0x4);
	return 1;
}

/*
 * Image information.
 */

int viewiidc2selva::update_properties_imageinformation(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	zelo_property *width = prop(ZELO_IDPROP_IMAGEWIDTH);
	zelo_property *offset = prop(ZELO_IDPROP_IMAGETOPOFFSETBYTES);
	if (m_opening) {
		zelo_property *number = prop(ZELO_IDPROP_NUMBEROFCHANNEL);
		if (number != nullptr) {
			number->set_attribute(ZPROP_ATTR_READABLE);
			number->support_range(CHANNELS, CHANNELS, 0);
			number->set_value(CHANNELS, 0, 1);
		}
	}
	const int r = viewiidc2usb::update_properties_imageinformation(values, attributes);
	if (m_opening) {
		// Marked after the shared refresh has set their attributes.
		for (zelo_property *p : { width, offset }) {
			if (p == nullptr)
				continue;
			p->support_channel(CHANNELS);
			p->set_attribute2(ATTR2_CHANNELS, 0);
			separate_channels(p);
		}
	}
	if (width == nullptr || offset == nullptr || channel_element(ZELO_IDPROP_IMAGEWIDTH, 0) == nullptr)
		return r;

	streamtype st;
	get_cameraoutput_type(st, -1);
	double channelwidth = 0;
	if (!m_iidc2->getsubunitimagewidth(channelwidth))
		channelwidth = 0;
	if (attributes) {
		const double rowbytes = st.get_output_rowbytes((int)channelwidth);
		zelo_property *mode = prop(ZELO_IDPROP_SUBARRAYMODE);
		const bool on = readable(mode) && mode->get_value(0) == 2;
		for (int i = 0; i < CHANNELS; i++) {
			zelo_property *w = channel_element(ZELO_IDPROP_IMAGEWIDTH, i);
			zelo_property *o = channel_element(ZELO_IDPROP_IMAGETOPOFFSETBYTES, i);
			if (w != nullptr) {
				w->support_range(0, channelwidth, 1);
				w->set_effective(on);
			}
			if (o != nullptr) {
				o->support_range(0, (i + 1) * rowbytes, 1);
				o->set_effective(on);
			}
		}
	}
	if (values) {
		// The strips follow each other in sub-unit order; a channel that
		// is off has no strip.
		const int binning = (int)value_of(ZELO_IDPROP_BINNING, 1);
		double rowoffset = 0;
		for (int i = 0; i < CHANNELS; i++) {
			zelo_property *size = channel_element(ZELO_IDPROP_SUBARRAYHSIZE, i);
			zelo_property *w = channel_element(ZELO_IDPROP_IMAGEWIDTH, i);
			zelo_property *o = channel_element(ZELO_IDPROP_IMAGETOPOFFSETBYTES, i);
			if (w == nullptr || o == nullptr)
				continue;
			const int wi = size != nullptr && binning > 0 ? (int)size->get_value(0) / binning : 0;
			w->set_value(wi, 0, 1);
			o->set_value(wi < 1 ? 0 : rowoffset, 0, 1);
			if (wi >= 1)
				rowoffset += st.get_output_rowbytes(wi);
		}
	}
	return r;
}

/*
 * System and output type.
 */

int viewiidc2selva::update_properties_system(int values, int attributes)
{
	const int r = viewiidc2usb::update_properties_system(values, attributes);
	if (!values && !attributes)
		return r;
	// The pixel size follows the scan settings: read on every refresh.
	double w = 0, h = 0;
	if (!m_opening && m_iidc2 != nullptr && m_iidc2->getimagedetectorsize(w, h)) {
		for (const auto &size : { std::make_pair((int)ZELO_IDPROP_IMAGEDETECTORPIXELWIDTH, w),
					  std::make_pair((int)ZELO_IDPROP_IMAGEDETECTORPIXELHEIGHT, h) }) {
			zelo_property *p = prop(size.first);
			if (p == nullptr)
				continue;
			p->support_range(size.second, size.second, 0);
			p->set_value(size.second, 0, 1);
		}
	}
	return r;
}

int viewiidc2selva::get_cameraoutput_type(streamtype &st, int frameindex)
{
	const int r = viewiidc2usb::get_cameraoutput_type(st, frameindex);
	// The scan is corrected by the distortion tables, never by the
	// bidirectional readout's processing.
	st.readoutbidirection = 0;
	return r;
}
