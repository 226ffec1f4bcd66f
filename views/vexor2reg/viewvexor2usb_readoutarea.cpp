/*
 * viewvexor2usb: the readout area: binning and digital binning offered
 * from the camera's support registers, the sub-array properties ranged by
 * the camera's image size steps (scaled by the binning), turned into the
 * camera's image size registers (aligned to the camera's horizontal steps
 * on models with a horizontal unit floor) and written back; and the old
 * interface's capability words.
 */
#include "viewvexor2usb.h"

#include "iidc2reg.h"
#include "myIIDC2.h"
#include "vexor2props.h"
#include "vexor2regmodels.h"
#include "zeloapi4.h"

using namespace vexor2props;

namespace {

enum : int {
	LINE = 3,
	TDI = 4,
	// Groups a readout-area write asks to refresh: synchronous timing,
	// image information, system, ALU, readout area, contrast, exposure.
	READOUT_REFRESH = 0x71504,
	// The property has per-channel copies.
	ATTR2_CHANNELS = 0x40000,
};

// Rounds a non-negative v up to a multiple of unit: 22 with unit 8 gives (22 + 7) / 8 * 8 = 24,
// and 24 stays 24. A unit of 0 or below leaves v as it is.
int roundup(int v, int unit)
{
	return unit > 0 ? (v + unit - 1) / unit * unit : v;
}

} // namespace

// Both line modes count alike. The callers then drop the vertical binning, fix the vertical offset
// at 0 and take the bundle height as the height.
bool viewvexor2usb::is_linemode()
{
	const int mode = get_sensormode();
	return mode == LINE || mode == TDI;
}

// The result is at least 1, so the area code can multiply by it and divide by it without a check.
int viewvexor2usb::digitalbinning_horz()
{
	const int d = (int)property_value(ZELO_IDPROP_DIGITALBINNINGHORZ, 1);
	return d >= 1 ? d : 1;
}

int viewvexor2usb::digitalbinning_vert()
{
	const int d = (int)property_value(ZELO_IDPROP_DIGITALBINNINGVERT, 1);
	return d >= 1 ? d : 1;
}

// Reads the binning from the properties, not from the camera. With independent binning at 2 each
// axis has its own property. Otherwise one value holds both: below 100 it is the factor of both
// axes, from 100 on it is h * 100 + v, so 204 means h = 2, v = 4. A value such as 200 yields v = 0
// and ends as 1 x 1.
int viewvexor2usb::get_binning(int &h, int &v)
{
	zelo_property *independent = vexor2_property(ZELO_IDPROP_BINNINGINDEPENDENT);
	if (readable(independent) && independent->get_value(0) == 2) {
		h = (int)property_value(ZELO_IDPROP_BINNINGHORZ, 1);
		v = (int)property_value(ZELO_IDPROP_BINNINGVERT, 1);
	} else {
		const int b = (int)property_value(ZELO_IDPROP_BINNING, 1);
		h = b < 100 ? b : b / 100;
		v = b < 100 ? b : b % 100;
	}
	// A factor of 0 (or a nonsense one) bins nothing.
	if (h <= 0 || v <= 0)
		h = v = 1;
	return 1;
}

/*
 * Area units.
 */

int viewvexor2usb::get_grabareaunit(GRABAREAUNIT &unit, int h, int v)
{
	unit = GRABAREAUNIT();
	if (h == 0 && v == 0)
		get_binning(h, v);
	if (v == 0 || m_iidc2 == nullptr)
		return ZELOERR_UNREACH;
	_RECTANGLE_INQ inq;
	if (!m_iidc2->getsupportimagesize(&inq))
		return ZELOERR_UNREACH;
	const int xstep = (int)inq.value[1], wmin = (int)inq.value[2], wstep = (int)inq.value[3];
	const int wmax = (int)inq.value[4];
	const int hmin = (int)inq.value[7], hstep = (int)inq.value[8], hmax = (int)inq.value[9];
	// A size with equal minimum and maximum is fixed: only the two size limits are filled in, and
	// offset and steps keep their initial values. The property code takes a step of 0 as not
	// adjustable.
	if (wmin == wmax) {
		unit.hsize_min = unit.hsize_max = wmax;
	} else {
		unit.hpos_max = wmax - wmin;
		unit.hpos_step = xstep;
		unit.hsize_min = wmin;
		unit.hsize_max = wmax;
		unit.hsize_step = wstep;
	}
	if (hmin == hmax) {
		unit.vsize_min = unit.vsize_max = hmax;
	} else {
		// The vertical offset moves over the whole free range at once.
		unit.vpos_max = hmax - hmin;
		// With heights from 4 to 2048 the step is 2044, so on the camera's own range only the
		// offsets 0 and 2044 exist. get_subarray_areaunit replaces this step with 1 when vertical
		// digital binning is readable.
		unit.vpos_step = hmax - hmin;
		unit.vsize_min = hmin;
		unit.vsize_max = hmax;
		unit.vsize_step = hstep;
	}
	return 1;
}

// Scales the camera's limits to the unbinned pixels the sub-array properties use. h and v go both
// ways: 0 and 0 are replaced by the current binning, and in a line mode v comes back as 1, so a
// caller must not count on its own v afterwards.
int viewvexor2usb::get_subarray_areaunit(GRABAREAUNIT &unit, int &h, int &v)
{
	unit = GRABAREAUNIT();
	if (h == 0 && v == 0)
		get_binning(h, v);
	const int r = get_grabareaunit(unit, h, v);
	if (r < 0)
		return r;
	if (is_linemode())
		v = 1;
	// Camera binning and digital binning multiply: binning 2 with digital binning 2 makes one
	// camera unit 4 pixels wide.
	const int fh = h * digitalbinning_horz(), fv = v * digitalbinning_vert();
	unit.hpos_min *= fh;
	unit.hpos_max *= fh;
	unit.hpos_step *= fh;
	unit.hsize_min *= fh;
	unit.hsize_max *= fh;
	unit.hsize_step *= fh;
	unit.vpos_min *= fv;
	unit.vpos_max *= fv;
	unit.vpos_step *= fv;
	unit.vsize_min *= fv;
	unit.vsize_max *= fv;
	unit.vsize_step *= fv;

	zelo_property *binning = vexor2_property(ZELO_IDPROP_BINNING);
	zelo_property *dh = vexor2_property(ZELO_IDPROP_DIGITALBINNINGHORZ);
	zelo_property *dv = vexor2_property(ZELO_IDPROP_DIGITALBINNINGVERT);
	const int bmax = binning != nullptr && binning->get_valuemax() >= 1 ? (int)binning->get_valuemax() : 1;
	// m is the largest combined horizontal factor, raised to the model's floor: binning up to 4
	// and digital binning up to 2 give 8, and a floor of 16 makes it 16. It follows the largest
	// factor offered, not the current one, so the grid built from it stays the same when the
	// binning changes.
	int m = bmax * (readable(dh) && dh->get_valuemax() >= 1 ? (int)dh->get_valuemax() : 1);
	if (m < m_unitfloor)
		m = m_unitfloor;
	// On models with a floor the camera's steps are kept only if both exist, neither is coarser
	// than m and the smallest width fits in one step. Without a floor they are accepted as they
	// are.
	const bool acceptable = m_unitfloor == 0 ||
				(unit.hpos_step != 0 && unit.hsize_step != 0 && unit.hpos_step <= m &&
				 unit.hsize_step <= m && unit.hsize_min <= unit.hsize_step);
	// The replacement grid has widths in multiples of m and an offset limit that leaves room for
	// the smallest width: a maximum of 2048 with m = 8 gives widths 8 to 2048 and offsets up to
	// 2040. With digital binning the offset moves by single pixels, and property2subarrayparam
	// later fits it to the camera's units.
	if (!acceptable || readable(dh)) {
		unit.hpos_min = 0;
		unit.hpos_step = readable(dh) ? 1 : m;
		unit.hsize_min = m;
		unit.hsize_step = m;
		unit.hpos_max = unit.hsize_max - m;
	}
	if (readable(dv)) {
		const int mv = bmax * (dv->get_valuemax() >= 1 ? (int)dv->get_valuemax() : 1);
		unit.vpos_min = 0;
		unit.vpos_step = 1;
		unit.vsize_min = mv;
		unit.vsize_step = mv;
		unit.vpos_max = unit.vsize_max - mv;
	}
	return r;
}

// Ranges for one channel's copy of the horizontal properties. The channel number is not used, so
// each channel gets the same range. As in get_subarray_areaunit, h and v are written back.
int viewvexor2usb::get_subarray_areaunit_channel(int, GRABAREAUNIT &unit, int &h, int &v)
{
	if (!is_camera_support_dualenergy())
		return ZELOERR_NOTSUPPORT;
	if (h == 0 && v == 0)
		get_binning(h, v);
	GRABAREAUNIT g;
	const int r = get_grabareaunit(g, h, v);
	if (r < 0)
		return r;
	if (is_linemode())
		v = 1;
	zelo_property *independent = vexor2_property(ZELO_IDPROP_BINNINGINDEPENDENT);
	zelo_property *binning = vexor2_property(readable(independent) && independent->get_value(0) == 2
							 ? ZELO_IDPROP_BINNINGHORZ
							 : ZELO_IDPROP_BINNING);
	zelo_property *dh = vexor2_property(ZELO_IDPROP_DIGITALBINNINGHORZ);
	int mh = binning != nullptr && binning->get_valuemax() >= 1 ? (int)binning->get_valuemax() : 1;
	if (readable(dh) && dh->get_valuemax() >= 1)
		mh *= (int)dh->get_valuemax();
	// The channels share the camera's full width equally: 4096 with two channels leaves 2048 for
	// each.
	const int w = g.hsize_max / m_gainchannels;
	const int fh = h * digitalbinning_horz(), fv = v * digitalbinning_vert();
	unit = g;
	unit.hpos_min = 0;
	unit.hpos_max = w * fh - mh;
	unit.hpos_step = mh;
	unit.hsize_min = mh;
	unit.hsize_max = w;
	unit.hsize_step = mh;
	unit.vpos_min *= fv;
	unit.vpos_max *= fv;
	unit.vpos_step *= fv;
	unit.vsize_min *= fv;
	unit.vsize_max *= fv;
	unit.vsize_step *= fv;
	return 1;
}

/*
 * Binning lists and the capability words.
 */

int viewvexor2usb::update_capability_binning(unsigned int attributes)
{
	// Cleared before the support is read, so that a failed read leaves no old binning bits behind.
	m_capability_functions[0] &= ~0xEu;
	unsigned int hmask = 0, vmask = 0;
	if (m_iidc2 == nullptr || !m_iidc2->getsupportbinning(hmask, vmask))
		return ZELOERR_NOTSUPPORT;
	// The list below follows the horizontal mask alone. The flag tells write_binning to keep the
	// vertical factor at 1 for single values.
	if (hmask != vmask)
		m_flags2 |= VEXOR2USB_FLAG2_BINNINGMASKSDIFFER;
	array_long list;
	static const int factors[] = { 1, 2, 4, 8 };
	// Mask bit i stands for factors[i], and a factor above 1 is also its own bit in the capability
	// word: a mask of 0x5 lists 1 and 4 and sets bit 0x4.
	for (int i = 0; i < 4; i++) {
		if (!(hmask & (1u << i)))
			continue;
		list.append(factors[i]);
		if (factors[i] > 1)
			m_capability_functions[0] |= (uint32_t)factors[i];
	}
	if (attributes) {
		if (list.count() == 0)
			list.append(1);
		offer(vexor2_property(ZELO_IDPROP_BINNING), list);
	}
	update_capability_digitalbinning();
	return 1;
}

// Needs m_iidc2 to be set; update_capability_binning has checked it. The method is offered only
// where horizontal digital binning is readable.
void viewvexor2usb::update_capability_digitalbinning()
{
	unsigned int dmask = 0, dn = 0;
	if (!m_iidc2->getsupportdigitalbinning(dmask, dn))
		return;
	array_long digital;
	if (dmask & 0x1)
		digital.append(1);
	if (dmask & 0x2)
		digital.append(2);
	zelo_property *dh = vexor2_property(ZELO_IDPROP_DIGITALBINNINGHORZ);
	offer(dh, digital);
	unsigned int methods = 0;
	if (readable(dh) && m_iidc2->getsupportdigitalbinningmethod(methods)) {
		array_long method;
		if (methods & 0x1)
			method.append(1);
		offer(vexor2_property(ZELO_IDPROP_DIGITALBINNINGMEHOD), method);
	}
}

int viewvexor2usb::update_capabilities()
{
	m_capability_datatype = 0;
	m_capability_bitstype = 0;
	// Collected apart from the member because update_capability_binning writes its own bits into
	// the word. The two are joined afterwards, with only the 0xE bits taken from the member.
	uint32_t functions = 0;
	unsigned int trigger = 0;
	if (m_iidc2 != nullptr && m_iidc2->getsupporttriggerparam(trigger)) {
		if (trigger & 0x20000)
			functions |= 0x40000;
		if (trigger & 0x1)
			functions |= 0x100;
		if (trigger & 0x2)
			functions |= 0x200;
		if (trigger & 0x4)
			functions |= 0x800000;
		// Set when one of the tests above matched. The 0x1000 bit is tested after this, so that it
		// does not bring these bits in by itself.
		if (functions != 0)
			functions |= 0x30000;
		if (trigger & 0x4000000)
			functions |= 0x1000;
	}
	functions |= 0x100000;
	update_capability_binning(0);
	m_capability_functions[0] = (m_capability_functions[0] & 0xEu) | functions;
	unsigned int formats = 0;
	if (m_iidc2 != nullptr && m_iidc2->getsupportpixelformat(formats)) {
		m_pixelformatmask = formats;
		if (formats & 0x1)
			m_capability_datatype |= 1;
		if (formats & 0x1E)
			m_capability_datatype |= 2;
	}
	m_capability_bitstype = 1;
	m_capability_capflag = 1;
	int timing = 0;
	// The event word must be filled in before this runs: the flag is set only if the timestamp's
	// timing is among its bits.
	if (get_timestamp_timing(timing) > 0 && (m_capability_event & (uint32_t)timing) != 0)
		m_capability_capflag |= 2;
	if (m_footerinq & 0x4)
		m_capability_capflag |= 4;
	m_capability_lut_type = 0;
	if (m_iidc2 != nullptr && m_iidc2->is_support_intensitylutmode()) {
		m_capability_lut_type = 1;
		zelo_property *lut = vexor2_property(ZELO_IDPROP_INTENSITYLUTMODE);
		const uint32_t a = lut != nullptr ? lut->get_attribute() : 0;
		// The 0x1000 attribute wins over 0x2000. With 0x2000 alone the 0x2000000 bit depends on
		// is_enable_luttype_accessbusy(), and with neither the type stays 1.
		if (a & 0x1000)
			m_capability_lut_type |= 0x3000001;
		else if (a & 0x2000)
			m_capability_lut_type |= 0x1000001 | (is_enable_luttype_accessbusy() ? 0x2000000u : 0u);
	}
	// Body 2 (high offset) only, as a data-block type word.
	m_capability_directio_type = is_support_directio_highoffset() ? 0x3000002u : 0;
	return 1;
}

/*
 * The group's refresh.
 */

int viewvexor2usb::update_properties_readoutarea(int values, int capabilities)
{
	if (!values && !capabilities)
		return 1;
	// Must come first: get_subarray_areaunit builds its grid from the maxima of the binning
	// properties offered here.
	update_capability_binning(1);
	unsigned int camh = 1, camv = 1;
	// The area is scaled by the camera's binning, not by the property, which a full update stores
	// only further down. If the read fails, 1 x 1 is used.
	if (!m_iidc2->getbinning(camh, camv))
		camh = camv = 1;
	zelo_property *hpos = vexor2_property(ZELO_IDPROP_SUBARRAYHPOS);
	zelo_property *hsize = vexor2_property(ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *vpos = vexor2_property(ZELO_IDPROP_SUBARRAYVPOS);
	zelo_property *vsize = vexor2_property(ZELO_IDPROP_SUBARRAYVSIZE);
	zelo_property *mode = vexor2_property(ZELO_IDPROP_SUBARRAYMODE);
	const bool line = is_linemode();
	GRABAREAUNIT u;
	int h = (int)camh, v = (int)camv;
	if (capabilities && get_subarray_areaunit(u, h, v) >= 0 && hpos != nullptr && hsize != nullptr &&
	    vpos != nullptr && vsize != nullptr && mode != nullptr) {
		// A dual-energy camera with an output data mode set keeps the horizontal offset and width
		// read-only.
		const bool splitlocked = is_camera_support_dualenergy() && m_outputdatamode != 0;
		hpos->set_attribute(u.hpos_step != 0 && !splitlocked ? ATTR_STREAM_READWRITE : ATTR_STREAM_READONLY);
		hsize->set_attribute(u.hsize_step != 0 && !splitlocked ? ATTR_STREAM_READWRITE : ATTR_STREAM_READONLY);
		vpos->set_attribute(u.vpos_step != 0 && !line ? ATTR_STREAM_READWRITE : ATTR_STREAM_READONLY);
		vsize->set_attribute(u.vsize_step != 0 && !line ? ATTR_STREAM_READWRITE : ATTR_STREAM_READONLY);
		array_long modes;
		modes.append(1);
		// Mode 2 is offered only if at least one of the four values can be written, so their
		// attributes have to be set before this test.
		if (writable(hpos) || writable(hsize) || writable(vpos) || writable(vsize))
			modes.append(2);
		offer(mode, modes, ATTR_STREAM_READONLY, ATTR_STREAM_READWRITE);
		for (zelo_property *p : { hpos, hsize, vpos, vsize })
			p->set_attribute_readylocked();
		// A full update starts with the sub-array off, which also makes the four properties
		// ineffective below.
		if (is_full_update())
			mode->set_value(1, 0, 1);
		const bool on = mode->get_value(0) == 2;
		hpos->set_effective(on);
		hsize->set_effective(on);
		vpos->set_effective(on && !line);
		vsize->set_effective(on && !line);
		// The offset limit is the full size less one size step, so the smallest grid width still
		// fits: 2048 with a step of 8 gives 2040. For a fixed size it is 0, and the size range
		// below shrinks to the maximum alone.
		hpos->support_longrange(0, u.hsize_step != 0 ? u.hsize_max - u.hsize_step : 0, u.hpos_step);
		vpos->support_longrange(0, u.vsize_step != 0 ? u.vsize_max - u.vsize_step : 0, u.vpos_step);
		hsize->support_longrange(u.hsize_step != 0 ? u.hsize_min : u.hsize_max, u.hsize_max, u.hsize_step);
		vsize->support_longrange(u.vsize_step != 0 ? u.vsize_min : u.vsize_max, u.vsize_max, u.vsize_step);
		hpos->set_valuedefault(0);
		vpos->set_valuedefault(0);
		hsize->set_valuedefault(u.hsize_max);
		vsize->set_valuedefault(subarray_vsize_default(u.vsize_max, line));
		if (is_camera_support_dualenergy())
			update_channelcopies(hpos, hsize);
	}
	if (values && is_full_update()) {
		unsigned int x, w, y, hh;
		if (m_iidc2->getimagesize(x, w, y, hh)) {
			// The camera's numbers as they stand.
			update_property_value(hpos, 0, x);
			update_property_value(hsize, 0, w);
			update_property_value(vpos, 0, y);
			update_property_value(vsize, 0, hh);
		}
		// Only equal factors of 2, 4 or 8 are shown; a camera set to 2 x 1 is stored as 1.
		if (is_property_readable(ZELO_IDPROP_BINNING))
			store_property(ZELO_IDPROP_BINNING, camh == camv && (camh == 2 || camh == 4 || camh == 8) ? camh : 1);
		unsigned int dh = 0, dn = 0, method = 0;
		if (is_property_readable(ZELO_IDPROP_DIGITALBINNINGHORZ) && m_iidc2->getdigitalbinning(dh, dn))
			store_property(ZELO_IDPROP_DIGITALBINNINGHORZ, dh);
		if (is_property_readable(ZELO_IDPROP_DIGITALBINNINGMEHOD) && m_iidc2->getdigitalbinningmethod(method))
			store_property(ZELO_IDPROP_DIGITALBINNINGMEHOD, 1);
	}
	// The channels' parts of the sub-array, as the camera takes it.
	if (values && is_camera_support_dualenergy() && hsize != nullptr)
		split_subarray_channels((int)hsize->get_valuemax() / m_gainchannels);
	// The method takes effect only while digital binning is above 1.
	if (values && refreshes_digitalbinningmethod() && is_property_readable(ZELO_IDPROP_DIGITALBINNINGHORZ) &&
	    is_property_readable(ZELO_IDPROP_DIGITALBINNINGMEHOD))
		vexor2_property(ZELO_IDPROP_DIGITALBINNINGMEHOD)
			->set_effective((int)property_value(ZELO_IDPROP_DIGITALBINNINGHORZ, 1) > 1);
	return 1;
}

// Ranges the two channels' copies of the horizontal offset and width. Copies are made on a full
// update only; later updates just renew their attributes and ranges.
void viewvexor2usb::update_channelcopies(zelo_property *hpos, zelo_property *hsize)
{
	for (zelo_property *p : { hpos, hsize }) {
		// Copies made before the property takes its channels hold one
		// value each.
		if (is_full_update())
			make_channelcopies(p);
		p->set_attribute2(ATTR2_CHANNELS, 0);
		p->support_channel(2);
		for (int k = 1; k <= 2; k++) {
			// Both copies take the offset's attribute without its writable part, so a change has
			// to go through the main property.
			if (zelo_property *copy = channelcopy(p, k))
				copy->set_attribute(hpos->get_attribute() & ~ZPROP_ATTR_WRITABLE);
		}
	}
	for (int k = 1; k <= 2; k++) {
		GRABAREAUNIT cu;
		// Reset for each channel, because the call writes the factors it used back into h and v; 0
		// and 0 ask for the current binning.
		int h = 0, v = 0;
		if (get_subarray_areaunit_channel(k, cu, h, v) < 0)
			continue;
		if (zelo_property *copy = channelcopy(hpos, k))
			copy->support_longrange(cu.hpos_min, cu.hpos_max, cu.hpos_step);
		if (zelo_property *copy = channelcopy(hsize, k))
			copy->support_longrange(cu.hsize_min, cu.hsize_max, cu.hsize_step);
	}
}

/*
 * From the properties to the camera's image size registers.
 */

int viewvexor2usb::property2subarrayparam(int &hpos, int &vpos, int &hsize, int &vsize)
{
	int h = 1, v = 1;
	get_binning(h, v);
	const bool line = is_linemode();
	if (line)
		v = 1;
	const int fh = h * digitalbinning_horz(), fv = v * digitalbinning_vert();
	zelo_property *php = vexor2_property(ZELO_IDPROP_SUBARRAYHPOS);
	zelo_property *phs = vexor2_property(ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *pvp = vexor2_property(ZELO_IDPROP_SUBARRAYVPOS);
	zelo_property *pvs = vexor2_property(ZELO_IDPROP_SUBARRAYVSIZE);
	if (php == nullptr || phs == nullptr || pvp == nullptr || pvs == nullptr)
		return 0;
	const int bundle = (int)property_value(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 1);
	// With the sub-array off, or during a full update, the whole area is used: a width of 2048 at
	// a combined factor of 4 gives 512. In a line mode the height is the bundle height, undivided.
	if (is_full_update() || property_value(ZELO_IDPROP_SUBARRAYMODE, 1) != 2) {
		hpos = vpos = 0;
		hsize = (int)phs->get_valuemax() / fh;
		vsize = line ? bundle : (int)pvs->get_valuemax() / fv;
		return 1;
	}
	hpos = (int)php->get_value(0);
	hsize = (int)phs->get_value(0);
	vpos = line ? 0 : (int)pvp->get_value(0);
	vsize = line ? bundle : (int)pvs->get_value(0);
	// In a line mode the bundle height is no sub-array value: it is the
	// height property's own.
	if (!php->is_support(hpos) || !phs->is_support(hsize) || (!line && (!pvp->is_support(vpos) ||
	    !pvs->is_support(vsize))) || hpos + hsize > (int)phs->get_valuemax() ||
	    vpos + vsize > (int)pvs->get_valuemax())
		return 0;
	// Divided only after the checks, since the properties' ranges are in unbinned pixels. The
	// division rounds down: offset 10 at a factor of 4 becomes 2.
	hpos /= fh;
	hsize /= fh;
	vpos /= fv;
	if (!line)
		vsize /= fv;
	if (m_unitfloor == 0)
		return 1;
	GRABAREAUNIT g;
	// From here on both sides are in the camera's units. If the limits cannot be read, the divided
	// values are used unaligned.
	if (get_grabareaunit(g, h, v) < 0)
		return 1;
	const int o = g.hpos_step, s = g.hsize_step, smin = g.hsize_min, smax = g.hsize_max;
	if (o == 0 && s == 0) {
		hpos = g.hpos_min;
		hsize = smax;
		return 1;
	}
	if (o <= 0) {
		hsize += hpos;
		hpos = 0;
	} else {
		// Moves the start down to the offset step and widens by the same amount, so the right edge
		// stays: offset 10, width 20 and step 4 become 8 and 22, both ending at 30. The width must
		// be changed first, as it needs the old offset.
		hsize += hpos % o;
		hpos -= hpos % o;
	}
	// The width is only ever enlarged, so the requested columns stay covered. If rounding up
	// passes the maximum, the full width is taken.
	if (s <= 0) {
		hpos = g.hpos_min;
		hsize = smax;
	} else if (hsize < smin) {
		hsize = smin;
	} else if (hsize % s != 0) {
		hsize = roundup(hsize, s);
		if (hsize > smax) {
			hpos = g.hpos_min;
			hsize = smax;
		}
	}
	// Widening can push the right edge past the sensor, so the area is shifted left. With a
	// maximum of 2048, offset 2032 and width 24 become offset 2024; if the offset step is 16, that
	// is off the grid and the full width is used instead.
	if (hpos + hsize > smax) {
		hpos = smax - hsize;
		if (o > 0 && hpos % o != 0) {
			hpos = g.hpos_min;
			hsize = smax;
		}
	}
	return 1;
}

/*
 * The group's write.
 */

int viewvexor2usb::write_binning(zelo_property *prop, double value)
{
	// One factor for both axes; independent factors are not offered here.
	if (prop->get_id() != ZELO_IDPROP_BINNING)
		return ZELOERR_NOTIMPLEMENT;
	// The same coding as in get_binning: 204 writes 2 x 4. A single value goes to both axes,
	// unless the axes' masks differ: then 4 writes 4 x 1.
	const int b = (int)value;
	unsigned int h = (unsigned)b, v = (unsigned)b;
	if (b >= 100) {
		h = (unsigned)(b / 100);
		v = (unsigned)(b % 100);
	} else if (m_flags2 & VEXOR2USB_FLAG2_BINNINGMASKSDIFFER) {
		v = 1;
	}
	if (!m_iidc2->setbinning(h, v))
		return ZELOERR_INVALIDPARAM;
	mark_pending(0x1);
	return 1;
}

// Writes one property of the group. The value is checked, stored in the property, sent to the
// camera and taken back if the camera or the area check refuses it.
int viewvexor2usb::set_propertyvalue_readoutarea(zelo_property *prop, int, double value)
{
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	int status = 0;
	// A busy or not yet stable camera takes no readout-area change, so the write ends here before
	// anything is stored.
	const int s = getvalue_status(status, 0);
	if (s < 0)
		return s;
	if (status == 1)
		return ZELOERR_BUSY;
	if (status == 2)
		return ZELOERR_NOTSTABLE;
	const double old = prop->get_value(0);
	if (value == old)
		return 1;
	// Stored before the camera is written, because property2subarrayparam reads the properties and
	// has to see the new value. Each failure below therefore has to leave through refuse, which
	// puts the old value back.
	prop->set_value(value, 0, 1);
	const auto refuse = [&](int code) {
		prop->set_value(old, 0, 1);
		return code;
	};
	switch (prop->get_id()) {
	case ZELO_IDPROP_BINNING:
	case ZELO_IDPROP_BINNINGINDEPENDENT:
	case ZELO_IDPROP_BINNINGHORZ:
	case ZELO_IDPROP_BINNINGVERT: {
		const int r = write_binning(prop, value);
		if (r < 0)
			return refuse(r);
		break;
	}
	case ZELO_IDPROP_DIGITALBINNINGHORZ:
		if (!m_iidc2->setdigitalbinning((unsigned)value, (unsigned)value))
			return refuse(ZELOERR_INVALIDPARAM);
		break;
	case ZELO_IDPROP_DIGITALBINNINGMEHOD:
		if ((int)value != 1 || !m_iidc2->setdigitalbinningmethod(1))
			return refuse(ZELOERR_INVALIDPARAM);
		break;
	case ZELO_IDPROP_SUBARRAYMODE:
		// Switching on runs the reflect step first, then goes on to write the area like any
		// sub-array change. Switching off goes straight there, and property2subarrayparam returns
		// the full area.
		if (value == 2) {
			const int r = reflect_propertyvalue_readoutarea();
			if (r < 0)
				return refuse(r);
		}
		/* fall through */
	case ZELO_IDPROP_SUBARRAYHPOS:
	case ZELO_IDPROP_SUBARRAYHSIZE:
	case ZELO_IDPROP_SUBARRAYVPOS:
	case ZELO_IDPROP_SUBARRAYVSIZE: {
		int hpos = 0, vpos = 0, hsize = 0, vsize = 0;
		if (!property2subarrayparam(hpos, vpos, hsize, vsize))
			return refuse(ZELOERR_INVALIDSUBARRAY);
		unsigned int x, w, y, hh;
		// The registers are written only if one of them differs or they could not be read. With
		// the sub-array off, a new offset or width thus stays in the property while the camera
		// keeps the full area.
		if (!m_iidc2->getimagesize(x, w, y, hh) || x != (unsigned)hpos || w != (unsigned)hsize ||
		    y != (unsigned)vpos || hh != (unsigned)vsize) {
			if (!m_iidc2->setimagesize((unsigned)hpos, (unsigned)hsize, (unsigned)vpos, (unsigned)vsize))
				return refuse(ZELOERR_INVALIDSUBARRAY);
		}
		break;
	}
	default:
		return refuse(ZELOERR_NOTIMPLEMENT);
	}
	// Reached only after success, so a refused write asks for no refresh.
	mark_pending(READOUT_REFRESH);
	return 1;
}
