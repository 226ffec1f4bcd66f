// The property groups of the IIDC2 register views whose behaviour is still
// to come (sensor mode, trigger, output trigger, master pulse, readout
// area, sequential trigger, synchronous timing, image information): a refresh does nothing
// and a write answers "Not implemented!". Capture meanwhile uses the whole
// sensor as the camera's IMAGE SIZE rectangle gives it, in the pixel format
// read at open, and the view's sub-array as its properties stand.
#include "viewiidc2common.h"

#include "grabbase3.h"
#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

int viewiidc2common::update_properties_sensormode(int, int)
{
	return 1;
}

int viewiidc2common::set_propertyvalue_sensormode(zelo_property *, int, double)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc2common::update_properties_trigger(int, int)
{
	return 1;
}

int viewiidc2common::set_propertyvalue_trigger(zelo_property *, double)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc2common::inquire_propertyvalue_trigger(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc2common::set_triggermode_to_iidc2reg(int, int, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc2common::update_properties_outputtrigger(int, int)
{
	return 1;
}

int viewiidc2common::set_propertyvalue_outputtrigger(zelo_property *, int, double)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc2common::update_properties_masterpulse(int, int)
{
	return 1;
}

int viewiidc2common::set_propertyvalue_masterpulse(zelo_property *, double)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc2common::inquire_propertyvalue_masterpulse(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc2common::set_propertyvalue_masterpulse_interval(double)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc2common::update_properties_readoutarea(int, int)
{
	return 1;
}

int viewiidc2common::set_propertyvalue_readoutarea(zelo_property *, int, double)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc2common::_set_propertyvalue_readoutarea(zelo_property *, int, double)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc2common::update_properties_sequentialtrigger(int, int)
{
	return 1;
}

int viewiidc2common::set_propertyvalue_sequentialtrigger(zelo_property *, double)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc2common::update_properties_synchronoustiming(int, int)
{
	return 1;
}

int viewiidc2common::set_propertyvalue_synchronoustiming(zelo_property *, double)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc2common::update_properties_imageinformation(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	update_frame_geometry();
	if (m_opening)
		update_properties_stampinfo(values, attributes);
	return 1;
}

void viewiidc2common::update_properties_stampinfo(int values, int attributes)
{
	zelo_property *format = prop(ZELO_IDPROP_IMAGEFOOTERFORMAT);
	unsigned int mask = 0;
	if (attributes && format != nullptr && m_iidc2 != nullptr && m_iidc2->getsupportfooterformat(mask)) {
		array_long list;
		if (mask & (m_usbview ? 0x40000001u : 0x1u))
			list.append(1);
		if (mask & 0x2)
			list.append(3);
		if (m_usbview && (mask & 0x80000000u))
			list.append(31);
		format->set_attribute(0x14000);
		format->reset_support();
		format->support_modearray(list);
	}
	unsigned int code = 0;
	if (values && readable(format) && m_iidc2 != nullptr && m_iidc2->getfooterformat(code))
		format->set_value(code == 2 ? 3 : m_usbview && code == 31 ? 31 : 1, 0, 1);

	// Who stamps the frames: the camera when its footer carries the
	// stamp, else the module. The USB3 view decides only the stamps its
	// footer names.
	const struct {
		int id;
		uint32_t footerbit;
	} producers[] = {
		{ ZELO_IDPROP_TIMESTAMPPRODUCER, 0x1 },
		{ ZELO_IDPROP_FRAMESTAMPPRODUCER, 0x2 },
	};
	const int userfpga = m_usbview ? is_support_auxdata() : m_modelkind == 5;
	for (const auto &row : producers) {
		zelo_property *p = prop(row.id);
		if (p == nullptr || (m_usbview && !(m_footerinq & row.footerbit)))
			continue;
		if (attributes) {
			const int producer = (m_footerinq & row.footerbit) ? (userfpga ? 6 : 5) : 2;
			p->set_attribute(0x10000);
			p->reset_support();
			p->support_mode(producer);
		}
		if (values && readable(p))
			p->set_value(p->get_valuemin(), 0, 1);
	}
	zelo_property *stamp = prop(ZELO_IDPROP_IMAGECAMERASTAMP);
	double min = 0, max = 0, step = 0, def = 0;
	if (attributes && stamp != nullptr && (m_footerinq & 0x4) && m_iidc2 != nullptr &&
	    m_iidc2->getsupportcamerastamp(min, max, step, def)) {
		stamp->set_attribute(0x230000);
		stamp->set_attribute_readylocked();
		stamp->support_range(min, max, 1);
		stamp->set_valuedefault(def);
	}
	double v = 0;
	if (values && readable(stamp) && m_iidc2 != nullptr && m_iidc2->getcamerastamp(v))
		stamp->set_value(v, 0, 1);
}

int viewiidc2common::set_propertyvalue_imageinformation(zelo_property *, double)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc2common::wait_until_recover_trigger()
{
	return 1;
}

/*
 * The whole-sensor frame geometry.
 */

int viewiidc2common::get_cameraoutput_type(streamtype &st, int)
{
	// Pixel format 1 is eight bits; every other format arrives in 16-bit
	// words.
	st = streamtype((streamtype_value)(m_currentpixelformat == 1 ? 8 : 16));
	return 1;
}

int viewiidc2common::get_grabareaunit(GRABAREAUNIT &unit, int, int)
{
	unit = GRABAREAUNIT();
	unsigned int x = 0, w = 0, y = 0, h = 0;
	if (m_iidc2 == nullptr || !m_iidc2->getimagesize(x, w, y, h))
		return ZELOERR_FAILREADCAMERA;
	unit.hpos_step = unit.vpos_step = unit.hsize_step = unit.vsize_step = 1;
	unit.hsize_min = unit.hsize_max = (int32_t)w;
	unit.vsize_min = unit.vsize_max = (int32_t)h;
	return 1;
}

int viewiidc2common::get_subarray_areaunit(GRABAREAUNIT &unit, int &hbin, int &vbin)
{
	hbin = vbin = 1;
	return get_grabareaunit(unit, 1, 1);
}

int viewiidc2common::get_grabarea(const GRABAREAUNIT &, GRABAREA &raw, GRABAREA &user)
{
	unsigned int x = 0, w = 0, y = 0, h = 0;
	if (m_iidc2 == nullptr || !m_iidc2->getimagesize(x, w, y, h) || w == 0 || h == 0)
		return 0;
	raw = GRABAREA();
	raw.width = (int32_t)w;
	raw.height = (int32_t)h;
	get_cameraoutput_type(raw.st, -1);
	user = raw;
	return 1;
}

int viewiidc2common::update_frame_geometry()
{
	GRABAREAUNIT unit;
	GRABAREA raw, user;
	if (get_grabarea(unit, raw, user) <= 0)
		return 0;
	set_dimension_param(raw.st, raw, user, 0);
	const VIEW_DIMENSION &d = get_dimension();
	const int bits = m_currentpixelformat == 1 ? 8 : 16;
	const struct {
		int id;
		double value;
	} geometry[] = {
		{ ZELO_IDPROP_IMAGEWIDTH, (double)d.user_width },
		{ ZELO_IDPROP_IMAGEHEIGHT, (double)d.user_height },
		{ ZELO_IDPROP_IMAGEROWBYTES, (double)d.image_rowbytes },
		{ ZELO_IDPROP_IMAGEFRAMEBYTES, (double)d.image_framebytes },
		{ ZELO_IDPROP_IMAGETOPOFFSETBYTES, 0 },
		{ ZELO_IDPROP_FRAMEWIDTH, (double)d.user_width },
		{ ZELO_IDPROP_FRAMEHEIGHT, (double)d.user_height },
		{ ZELO_IDPROP_FRAMEROWBYTES, (double)d.frame_rowbytes },
		{ ZELO_IDPROP_FRAMEFRAMEBYTES, (double)d.frame_framebytes },
		{ ZELO_IDPROP_BUFFERROWBYTES, (double)d.buffer_rowbytes },
		{ ZELO_IDPROP_BUFFERFRAMEBYTES, (double)d.buffer_framebytes },
		{ ZELO_IDPROP_BUFFERTOPOFFSETBYTES, 0 },
		{ ZELO_IDPROP_IMAGEPIXELTYPE, bits == 8 ? 1.0 : 2.0 },
		{ ZELO_IDPROP_BITPERCHANNEL, (double)bits },
	};
	for (const auto &g : geometry) {
		zelo_property *p = prop(g.id);
		if (p == nullptr)
			continue;
		p->add_attribute(ZPROP_ATTR_READABLE | 0x4000);
		p->support_range(g.value, g.value);
		p->set_value(g.value, 0, 1);
	}
	return 1;
}

/*
 * The sub-array as its properties stand.
 */

int viewiidc2common::get_binning(int &hbin, int &vbin)
{
	zelo_property *independent = prop(ZELO_IDPROP_BINNINGINDEPENDENT);
	if (readable(independent) && independent->get_value(0) == 2) {
		hbin = (int)value_of(ZELO_IDPROP_BINNINGHORZ);
		vbin = (int)value_of(ZELO_IDPROP_BINNINGVERT);
	} else {
		// 102 is 1 by 2: a value of 100 or more holds both factors.
		const int v = (int)value_of(ZELO_IDPROP_BINNING, 1);
		hbin = v < 100 ? v : v / 100;
		vbin = v < 100 ? v : v % 100;
	}
	if (hbin == 0 || vbin == 0)
		hbin = vbin = 1;
	return 1;
}

int viewiidc2common::get_hmax_vmax(int hbin, int vbin, int &hmax, int &vmax)
{
	zelo_property *hsize = prop(ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *vsize = prop(ZELO_IDPROP_SUBARRAYVSIZE);
	if (hsize == nullptr || vsize == nullptr || hbin <= 0 || vbin <= 0)
		return 0;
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
	return hsize->get_value(0) < hsize->get_valuemax() || vsize->get_value(0) < vsize->get_valuemax() ? 1 : 0;
}

int viewiidc2common::property2subarrayparam(int &hpos, int &vpos, int &hsize, int &vsize)
{
	int hbin = 1, vbin = 1;
	get_binning(hbin, vbin);
	if (m_opening || !readable(prop(ZELO_IDPROP_SUBARRAYMODE)) || value_is(ZELO_IDPROP_SUBARRAYMODE, 1)) {
		hpos = vpos = 0;
		return get_hmax_vmax(hbin, vbin, hsize, vsize);
	}
	zelo_property *ph = prop(ZELO_IDPROP_SUBARRAYHPOS), *pw = prop(ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *pv = prop(ZELO_IDPROP_SUBARRAYVPOS), *pl = prop(ZELO_IDPROP_SUBARRAYVSIZE);
	if (ph == nullptr || pw == nullptr || pv == nullptr || pl == nullptr)
		return 0;
	const double h = ph->get_value(0), w = pw->get_value(0), v = pv->get_value(0), l = pl->get_value(0);
	if (!ph->is_support(h) || !pw->is_support(w) || !pv->is_support(v) || !pl->is_support(l) ||
	    h + w > pw->get_valuemax() || v + l > pl->get_valuemax())
		return 0;
	hpos = (int)h / hbin;
	hsize = (int)w / hbin;
	vpos = (int)v / vbin;
	vsize = (int)l / vbin;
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
			if (factors[i] > 1)
				m_capability_functions[0] |= (uint32_t)factors[i];
		}
	}
	zelo_property *binning = prop(ZELO_IDPROP_BINNING);
	if (attributes && binning != nullptr) {
		if (list.count() < 2) {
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

/*
 * Image-format setting records.
 */

void viewiidc2common::fill_imageformat_record(int index, int arrayofimagesize)
{
	if (index < 0 || index >= m_formatrecordcount || m_iidc2 == nullptr)
		return;
	double *record = m_formatrecords[index];
	unsigned int format = 0;
	if (m_iidc2->getpixelformat(format)) {
		record[0] = format == 1 ? 8 : format == 2 || format == 3 ? 12 : 16;
		record[1] = format == 1 ? 1 : format == 2 || format == 3 ? 3 : 2;
	}
	unsigned int h = 0, v = 0;
	if (m_iidc2->getbinning(h, v))
		record[2] = v == 2 || v == 4 || v == 8 ? v : 1;
	unsigned int x = 0, w = 0, y = 0, l = 0;
	bool rect;
	if (arrayofimagesize) {
		_RECTANGLE_VALUE r = {};
		rect = m_iidc2->getarrayofimagesize(&r, 0);
		x = r.offsetx, w = r.width, y = r.offsety, l = r.height;
	} else {
		rect = m_iidc2->getimagesize(x, w, y, l);
	}
	if (rect) {
		record[3] = x;
		record[4] = w;
		record[5] = y;
		record[6] = l;
	}
	record[7] = record[8] = record[9] = 1;
}
