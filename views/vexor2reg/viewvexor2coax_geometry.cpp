/*
 * viewvexor2coax: where the CoaXPress camera's geometry differs from the
 * USB camera's: line modes take the grabber's line bundles (the vertical
 * unit is the bundle height, no image size register), the grabber adjusts
 * the area unit, the sub-array unit is scaled by the binning alone, and the
 * sensor mode is changed through the image format register.
 */
#include "viewvexor2coax.h"

#include "cameraaddress.h"
#include "grabbase3.h"
#include "iidc2reg.h"
#include "myIIDC2.h"
#include "streamtype.h"
#include "vexor2props.h"
#include "zeloapi4.h"

using namespace vexor2props;

namespace {

enum : int {
	AREA = 1,
	LINE = 3,
	TDI = 4,
	// Groups a bundle height write asks to refresh: synchronous timing,
	// image information, readout area, trigger.
	BUNDLE_REFRESH = 0x30402,
	// Groups a sensor mode write asks to refresh: readout area and image
	// information, then with the format re-applied also sensor mode,
	// trigger, exposure, ALU and system.
	MODE_REFRESH = 0x20400,
	MODE_APPLIED_REFRESH = 0x61407,
	// Groups the re-applied image settings ask to refresh: system and
	// trigger.
	TRIGGER_SYSTEM_REFRESH = 0x40002,
};

// One axis word triple scaled by a factor.
void scale(int32_t &min, int32_t &max, int32_t &step, int factor)
{
	min *= factor;
	max *= factor;
	step *= factor;
}

} // namespace

int viewvexor2coax::sensormode_propvalue_to_vexorindex(int mode)
{
	return mode == LINE ? FORMAT_LINE : mode == TDI ? FORMAT_TDI : FORMAT_AREA;
}

int viewvexor2coax::get_sensormodeindex()
{
	return sensormode_propvalue_to_vexorindex(get_sensormode());
}

int viewvexor2coax::get_grabareaunit(GRABAREAUNIT &unit, int h, int v)
{
	const int r = viewvexor2usb::get_grabareaunit(unit, h, v);
	if (r < 0)
		return r;
	if (is_linemode()) {
		zelo_property *bundle = vexor2_property(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
		unit.vpos_min = unit.vpos_max = unit.vpos_step = 0;
		unit.vsize_min = 1;
		unit.vsize_max = readable(bundle) ? (int32_t)bundle->get_valuemax() : 0;
		unit.vsize_step = 1;
	}
	get_cameraoutput_type(unit.st, 0);
	const int32_t step = unit.hsize_step;
	m_grabber->inquiry_grabareaunit(unit);
	if (unit.hsize_step != step)
		unit.hpos_max = unit.hsize_max - unit.hsize_step;
	return 1;
}

int viewvexor2coax::get_subarray_areaunit(GRABAREAUNIT &unit, int &h, int &v)
{
	unit = GRABAREAUNIT();
	if (h == 0 && v == 0)
		get_binning(h, v);
	if (h <= 0 || v <= 0)
		h = v = 1;
	const int r = get_grabareaunit(unit, h, v);
	if (r < 0)
		return r;
	scale(unit.hpos_min, unit.hpos_max, unit.hpos_step, h);
	scale(unit.hsize_min, unit.hsize_max, unit.hsize_step, h);
	scale(unit.vpos_min, unit.vpos_max, unit.vpos_step, v);
	scale(unit.vsize_min, unit.vsize_max, unit.vsize_step, v);
	const bool line = is_linemode();
	if (!line) {
		zelo_property *binning = vexor2_property(ZELO_IDPROP_BINNING);
		zelo_property *dv = vexor2_property(ZELO_IDPROP_DIGITALBINNINGVERT);
		int mv = binning != nullptr && binning->get_valuemax() >= 1 ? (int)binning->get_valuemax() : 1;
		if (readable(dv) && dv->get_valuemax() >= 1)
			mv *= (int)dv->get_valuemax();
		unit.vpos_min = 0;
		unit.vpos_step = mv;
		unit.vsize_min = mv;
		unit.vsize_step = mv;
		unit.vpos_max = unit.vsize_max - mv;
	}
	// An axis the camera cannot move or size moves and sizes by pixels.
	if (unit.hpos_step == 0 && unit.hsize_step == 0) {
		unit.hpos_min = 0;
		unit.hpos_max = unit.hsize_max - 1;
		unit.hpos_step = 1;
		unit.hsize_min = 1;
		unit.hsize_step = 1;
	}
	if (line || (unit.vpos_step == 0 && unit.vsize_step == 0)) {
		unit.vpos_min = 0;
		unit.vpos_max = unit.vsize_max - 1;
		unit.vpos_step = 1;
		unit.vsize_min = 1;
		unit.vsize_step = 1;
	}
	return r;
}

namespace {

int roundup(int v, int unit)
{
	return unit > 0 ? (v + unit - 1) / unit * unit : v;
}

int rounddown(int v, int unit)
{
	return unit > 0 ? v / unit * unit : v;
}

} // namespace

/*
 * Capture areas: the camera crops to the sub-array (its image size
 * registers); the raw area lies on the camera's current output and the
 * grabber crops only what the camera's steps could not.
 */

int viewvexor2coax::get_grabarea(const GRABAREAUNIT &unit, GRABAREA &raw, GRABAREA &user)
{
	unsigned int x0, w0, y0, h0;
	if (!m_iidc2->getimagesize(x0, w0, y0, h0))
		return 0;
	const int W0 = (int)w0, H0 = (int)h0;
	int h = 1, v = 1;
	get_binning(h, v);
	const bool line = is_linemode();
	if (line)
		v = 1;
	zelo_property *mode = vexor2_property(ZELO_IDPROP_SUBARRAYMODE);
	if (mode != nullptr && mode->get_value(0) == 2) {
		const auto wanted = [&](int id, bool size) {
			zelo_property *p = vexor2_property(id);
			if (p == nullptr)
				return 0;
			return effective(p) ? (int)p->get_value(0) : size ? (int)p->get_valuedefault() : 0;
		};
		const int hpos = wanted(ZELO_IDPROP_SUBARRAYHPOS, false), vpos = wanted(ZELO_IDPROP_SUBARRAYVPOS, false);
		const int hsize = wanted(ZELO_IDPROP_SUBARRAYHSIZE, true), vsize = wanted(ZELO_IDPROP_SUBARRAYVSIZE, true);
		int x = hpos / h - (int)x0, y = vpos / v - (int)y0;
		if ((long long)W0 * h < hsize || (!line && (long long)H0 * v < vsize))
			return 0;
		user.width = hsize / h;
		user.height = vsize / v;
		// Vertical.
		const int vo = unit.vpos_step, vs = unit.vsize_step;
		if (vo == 0) {
			raw.top = 0;
			raw.height = vs == 0 ? H0 : roundup(y + user.height, vs);
		} else if (vs == 0) {
			raw.top = rounddown(y, vo);
			y -= raw.top;
			raw.height = y + user.height;
		} else {
			raw.top = rounddown(y, vo);
			raw.height = roundup(y + user.height - raw.top, vs);
			if (raw.top + raw.height > unit.vsize_max) {
				raw.top = 0;
				raw.height = H0;
			}
			y -= raw.top;
		}
		if (raw.top < 0 || raw.height < 0 || y < 0 || user.height < 0 ||
		    (!line && (raw.top + raw.height > H0 || y + user.height > H0)))
			return 0;
		// Horizontal.
		const int ho = unit.hpos_step, hs = unit.hsize_step;
		if ((m_grabspec.word[3] & 0x10000000) || (ho == 0 && hs == 0)) {
			raw.left = 0;
			raw.width = W0;
		} else if (x + user.width == unit.hsize_min) {
			raw.left = 0;
			raw.width = x + user.width;
		} else if (ho == 0) {
			raw.left = 0;
			raw.width = roundup(x + user.width, hs);
			if (raw.width < unit.hsize_min)
				raw.width = unit.hsize_min;
		} else if (hs == 0) {
			raw.left = rounddown(x, ho);
			x -= raw.left;
			raw.width = x + user.width;
		} else {
			raw.left = rounddown(x, ho);
			raw.width = roundup(x + user.width - raw.left, hs);
			if (raw.width < unit.hsize_min)
				raw.width = unit.hsize_min;
			if (raw.left + raw.width > unit.hsize_max) {
				raw.left = 0;
				raw.width = W0;
			}
			x -= raw.left;
		}
		if (raw.left < 0 || raw.width < 0 || raw.left + raw.width > W0 || x < 0 || user.width < 0 ||
		    x + user.width > raw.left + raw.width)
			return 0;
		user.left = x;
		user.top = y;
		raw.extrapixels = 0;
		raw.word16 = W0 - (raw.left + raw.width);
	} else {
		raw.left = raw.top = 0;
		raw.width = W0;
		raw.height = H0;
		user = raw;
	}
	if (unit.hpos_step == 0 && unit.hsize_step == 0 && raw.word16 > 0) {
		raw.width += raw.word16;
		raw.word16 = 0;
	}
	if (line)
		raw.height = user.height = (int)property_value(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 1);
	get_cameraoutput_type(raw.st, 0);
	m_grabber->inquiry_grabarea(raw);
	if (raw.width < user.width)
		user.width = raw.width;
	user.extrapixels = raw.extrapixels;
	return 1;
}

int viewvexor2coax::get_output_cameraaddressunit(CAMERAADDRESSUNIT &unit, int lines) const
{
	// The binning and sensor mode are read from the properties, which the
	// const query does not change.
	viewvexor2coax *self = const_cast<viewvexor2coax *>(this);
	int hb = 1, vb = 1;
	self->get_binning(hb, vb);
	_RECTANGLE_INQ inq;
	if (m_iidc2 == nullptr || !m_iidc2->getsupportimagesize(&inq))
		return ZELOERR_UNREACH;
	const auto axis = [](CAMERAADDRESSUNIT::range &offset, CAMERAADDRESSUNIT::range &size, int b, uint32_t ostep,
			     uint32_t smin, uint32_t sstep, uint32_t smax) {
		offset = { 0, 0, 0 };
		size = { b * (int32_t)smin, b * (int32_t)smax, 0 };
		if (smin != smax) {
			offset.max = size.max - size.min;
			offset.step = b * (int32_t)ostep;
			size.step = b * (int32_t)sstep;
		}
	};
	axis(unit.hoffset, unit.width, hb, inq.value[1], inq.value[2], inq.value[3], inq.value[4]);
	if (self->is_linemode()) {
		unit.voffset = { 0, 0, 0 };
		unit.height = { 1, lines, 0 };
	} else {
		axis(unit.voffset, unit.height, vb, inq.value[6], inq.value[7], inq.value[8], inq.value[9]);
	}
	unit.hunit = 0;
	return 1;
}

int viewvexor2coax::get_subarray_areaunit_channel(int channel, GRABAREAUNIT &unit, int &h, int &v)
{
	// Never dual-energy: the base's answer.
	return viewvexor2iidc2::get_subarray_areaunit_channel(channel, unit, h, v);
}

/*
 * Binning: only the line modes bin, with factors of their own per axis.
 */

int viewvexor2coax::update_capability_binning(unsigned int attributes)
{
	m_capability_functions[0] &= ~0xEu;
	unsigned int hmask = 0, vmask = 0;
	if (m_iidc2 == nullptr || !m_iidc2->getsupportbinning(hmask, vmask))
		return ZELOERR_NOTSUPPORT;
	static const int factors[] = { 1, 2, 4, 8 };
	array_long horz, vert;
	if (is_linemode()) {
		for (int i = 0; i < 4; i++) {
			if (hmask & (1u << i)) {
				horz.append(factors[i]);
				if (factors[i] > 1)
					m_capability_functions[0] |= (uint32_t)factors[i];
			}
			if (vmask & (1u << i))
				vert.append(factors[i]);
		}
	} else {
		horz.append(1);
		vert.append(1);
	}
	if (attributes) {
		// One factor is no choice (and not locked); more are.
		const auto give = [&](int id, const array_long &list) {
			zelo_property *p = vexor2_property(id);
			if (p == nullptr)
				return;
			p->reset_support();
			p->set_attribute(list.count() == 1 ? ATTR_READONLY : ATTR_READWRITE);
			if (list.count() != 1)
				p->set_attribute_readylocked();
			p->support_modearray(list);
		};
		give(ZELO_IDPROP_BINNING, horz.count() > 0 ? horz : vert);
		if (horz.count() > 0)
			give(ZELO_IDPROP_BINNINGHORZ, horz);
		if (vert.count() > 0)
			give(ZELO_IDPROP_BINNINGVERT, vert);
		if (horz.count() > 0 || vert.count() > 0) {
			array_long modes;
			modes.append(1);
			if (horz.count() >= 2 || vert.count() >= 2)
				modes.append(2);
			offer(vexor2_property(ZELO_IDPROP_BINNINGINDEPENDENT), modes);
		}
	}
	zelo_property *independent = vexor2_property(ZELO_IDPROP_BINNINGINDEPENDENT);
	zelo_property *binning = vexor2_property(ZELO_IDPROP_BINNING);
	zelo_property *bh = vexor2_property(ZELO_IDPROP_BINNINGHORZ);
	zelo_property *bv = vexor2_property(ZELO_IDPROP_BINNINGVERT);
	const bool on = readable(independent) && independent->get_value(0) == 2;
	if (binning != nullptr)
		binning->set_effective(!readable(independent) || !on);
	for (zelo_property *p : { bh, bv })
		if (p != nullptr && readable(independent))
			p->set_effective(on);
	update_capability_digitalbinning();
	return 1;
}

int viewvexor2coax::write_binning(zelo_property *prop, double)
{
	zelo_property *independent = vexor2_property(ZELO_IDPROP_BINNINGINDEPENDENT);
	const bool offered = readable(independent);
	const bool on = offered && independent->get_value(0) == 2;
	const int b = (int)property_value(ZELO_IDPROP_BINNING, 1);
	const int bh = (int)property_value(ZELO_IDPROP_BINNINGHORZ, 1);
	const int bv = (int)property_value(ZELO_IDPROP_BINNINGVERT, 1);
	int h = 0, v = 0;
	switch (prop->get_id()) {
	case ZELO_IDPROP_BINNING:
		if (!offered) {
			h = b >= 100 ? b / 100 : b;
			v = b >= 100 ? b % 100 : b;
			if (is_linemode())
				v = 1;
		} else if (!on) {
			h = v = b;
		}
		break;
	case ZELO_IDPROP_BINNINGINDEPENDENT:
		// The property holds its new value: on takes the axes' own
		// factors, off the common one.
		h = on ? bh : b;
		v = on ? bv : b;
		break;
	case ZELO_IDPROP_BINNINGHORZ:
	case ZELO_IDPROP_BINNINGVERT:
		if (on) {
			h = bh;
			v = bv;
		}
		break;
	default:
		return ZELOERR_NOTIMPLEMENT;
	}
	// Nothing to write while the other form of the factors rules.
	if (h == 0 && v == 0)
		return 1;
	if (h <= 0 || v <= 0 || !m_iidc2->setbinning((unsigned)h, (unsigned)v))
		return ZELOERR_INVALIDPARAM;
	return 1;
}

/*
 * Sensor mode: the USB view's group, with the bundle height the view's
 * own and the mode written through the image format.
 */

int viewvexor2coax::update_properties_sensormode(int values, int capabilities)
{
	const int r = viewvexor2usb::update_properties_sensormode(values, capabilities);
	if (!is_full_update())
		return r;
	zelo_property *mode = vexor2_property(ZELO_IDPROP_SENSORMODE);
	zelo_property *bundle = vexor2_property(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
	unsigned int code = 1;
	if (!m_iidc2->getimageformat(code))
		code = 1;
	if (capabilities && mode != nullptr) {
		mode->set_valuedefault(vexor2_sensormode_of_imageformat(code));
		if (bundle != nullptr && (mode->is_support(LINE) || mode->is_support(TDI))) {
			bundle->set_attribute(ATTR_READWRITE);
			bundle->set_attribute_readylocked();
			bundle->support_longrange(m_bundle.min, m_bundle.max, m_bundle.step);
			bundle->set_effective(is_linemode());
		}
	}
	if (values && readable(bundle)) {
		update_property_value(bundle, 0, m_bundle.current);
		bundle->set_valuedefault(m_bundle.def);
	}
	return r;
}

int viewvexor2coax::set_propertyvalue_sensormode(zelo_property *prop, double value)
{
	if (prop == nullptr || !prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const double old = (double)(long long)prop->get_value(0);
	if (value == old && !(prop->get_attribute2() & ZPROP_ATTR2_RESENDCOMMAND))
		return 1;
	prop->set_value(value, 0, 1);
	const int v = (int)value;
	switch (prop->get_id()) {
	case ZELO_IDPROP_SENSORMODE: {
		const unsigned int code = v == AREA ? 1 : v == LINE ? 5 : v == TDI ? 6 : 0;
		if (code == 0 || !m_iidc2->setimageformat(code)) {
			prop->set_value(old, 0, 1);
			return ZELOERR_NOTSUPPORT;
		}
		if (code == 1) {
			m_bgs[2] = m_bgs[0];
			m_shc[2] = m_shc[0];
		} else if (code == 6) {
			m_bgs[2] = m_bgs[1];
			m_shc[2] = m_shc[1];
		}
		update_capabilities();
		mark_pending(MODE_REFRESH);
		int r = update_imageformat();
		if (r >= 0)
			r = refresh_testpattern_parameter();
		mark_pending(r >= 0 ? MODE_APPLIED_REFRESH : MODE_REFRESH);
		return r;
	}
	case ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT:
		mark_pending(BUNDLE_REFRESH);
		m_bundle.current = v;
		return 1;
	default:
		prop->set_value(old, 0, 1);
		return ZELOERR_NOTSUPPORT;
	}
}

/*
 * The image settings kept for a sensor mode, applied again when the camera
 * has changed to that mode: data type and bit depth, binning, the
 * sub-array (written with the sub-array off so that no intermediate size
 * is refused) and the trigger. A write that fails leaves what the others
 * set; the groups' refresh shows what the camera took.
 */

int viewvexor2coax::update_imageformat()
{
	const double *rec = m_formats[get_sensormodeindex()];
	m_datatype = 0;
	setvalue_datatype(get_datatype_from_pixeltype(rec[REC_BYTES]));
	on_update_properties();
	zelo_property *bits = vexor2_property(ZELO_IDPROP_BITPERCHANNEL);
	if (writable(bits)) {
		set_propertyvalue_outputdatamode(bits, rec[REC_BITS]);
		on_update_properties();
	}
	static const int binnings[] = { ZELO_IDPROP_BINNING, ZELO_IDPROP_BINNINGINDEPENDENT, ZELO_IDPROP_BINNINGHORZ,
					ZELO_IDPROP_BINNINGVERT };
	for (int i = 0; i < 4; i++) {
		zelo_property *p = vexor2_property(binnings[i]);
		if (writable(p))
			set_propertyvalue_readoutarea(p, 0, rec[REC_BINNING + i]);
	}
	zelo_property *mode = vexor2_property(ZELO_IDPROP_SUBARRAYMODE);
	const double remembered = mode != nullptr ? mode->get_value(0) : 1;
	if (mode != nullptr)
		set_propertyvalue_readoutarea(mode, 0, 1);
	const struct {
		int id, word;
		bool always;
	} sizes[] = {
		{ ZELO_IDPROP_SUBARRAYHSIZE, REC_HSIZE, true },
		{ ZELO_IDPROP_SUBARRAYHPOS, REC_HPOS, true },
		{ ZELO_IDPROP_SUBARRAYVSIZE, REC_VSIZE, false },
		{ ZELO_IDPROP_SUBARRAYVPOS, REC_VPOS, false },
	};
	for (const auto &s : sizes) {
		zelo_property *p = vexor2_property(s.id);
		if (p == nullptr)
			continue;
		if (s.always || writable(p))
			set_propertyvalue_readoutarea(p, 0, rec[s.word]);
		else
			update_property_value(p, 0, rec[s.word]);
	}
	if (mode != nullptr)
		set_propertyvalue_readoutarea(mode, 0, remembered);
	write_triggercode((int)rec[REC_TRIGGER], (int)rec[REC_TRIGGER + 1], (int)rec[REC_TRIGGER + 2]);
	mark_pending(TRIGGER_SYSTEM_REFRESH);
	on_update_properties();
	return 1;
}
