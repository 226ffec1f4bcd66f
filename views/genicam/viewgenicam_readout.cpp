/*
 * Geometry of the GenICam view: the binning capability, the readout-area
 * properties (binning and sub-array) over "Width", "Height", "OffsetX",
 * "OffsetY", "BinningHorizontal" and "BinningVertical", the area unit and
 * the two capture areas the grabber receives, and the image information
 * properties (image, frame and buffer sizes, pixel types, stamp producers).
 */
#include "viewgenicam.h"

#include <string.h>

#include <utility>

#include "grabbase3.h"
#include "properties.h"
#include "property.h"
#include "zeloerr.h"

namespace {

bool readable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE);
}

bool writable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_WRITABLE);
}

// Expects the stream word already masked with 0xFC80. With other bits left in, no case would
// match.
bool is_colorgroup(uint32_t group)
{
	switch (group) {
	case 0x8000:
	case 0x8800:
	case 0x9000:
	case 0x9800:
	case 0xE000:
	case 0xE400:
	case 0xE800:
	case 0xEC00:
	case 0xF000:
	case 0xF400:
	case 0xF800:
	case 0xFC00:
		return true;
	default:
		return false;
	}
}

// Rows of these groups take half of the bytes that pixel bytes times width would give, see
// genicam_rowbytes().
bool is_halvedgroup(uint32_t group)
{
	return group == 0x4000 || group == 0x4400 || group == 0x7000 || group == 0x7400;
}

// The low 7 bits of the word are the bits per channel, rounded up to whole bytes and tripled for
// the colour groups. 12 bits give 2 bytes, 8 bits in colour 3 and 10 bits in colour 6.
int pixelbytes(const streamtype &st)
{
	const uint32_t word = (uint32_t)st.value;
	const int bits = (int)(word & 0x7F);
	const int s = (bits + 7) / 8;
	return is_colorgroup(word & 0xFC80) ? s * 3 : s;
}

// x rounded up to a multiple of step (step above 0).
int roundup(int x, int step)
{
	// Worked out in 64 bits so that adding the step cannot overflow: 1001 with step 8 gives 1008.
	// A result above the int range is cut to 0x7FFFFFFF, which need not be a multiple of step.
	const long long r = ((long long)x + step - 1) / step * step;
	return r > 0x7FFFFFFF ? 0x7FFFFFFF : (int)r;
}

} // namespace

int viewgenicam::genicam_rowbytes(const streamtype &st, int width)
{
	const uint32_t group = (uint32_t)st.value & 0xFC80;
	const long long p = pixelbytes(st);
	long long bytes;
	// The halved groups are tested first and so win over packed output. For a width of 1000, a
	// halved 10-bit format takes 2 * 1000 / 2 = 1000 bytes, a packed one 500 * 3 = 1500 and a
	// plain 12-bit one 2000.
	if (is_halvedgroup(group))
		bytes = p * width / 2;
	else if (st.packedoutput)
		bytes = (long long)(width / 2) * 3;
	else
		bytes = p * width;
	return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : (int)bytes;
}

// The step used for the byte-size ranges, matching genicam_rowbytes(): half a pixel's bytes for
// the halved groups if that is whole, three bytes for a packed pair, otherwise one pixel.
int viewgenicam::genicam_rowstep(const streamtype &st)
{
	const uint32_t group = (uint32_t)st.value & 0xFC80;
	const int p = pixelbytes(st);
	if (is_halvedgroup(group))
		return p % 2 == 0 ? p / 2 : p;
	if (st.packedoutput)
		return 3;
	return p;
}

/*
 * Binning capability.
 */

int viewgenicam::update_capability_binning(unsigned set_property)
{
	// Cleared before the camera is asked, so the word is empty when binning is not supported.
	m_capability_functions[1] = 0;
	unsigned hmask = 0, vmask = 0;
	if (!get_support_binning(hmask, vmask))
		return ZELOERR_NOTSUPPORT;
	array_long list;
	// The list is filled only when both directions offer the same factors, since an entry stands
	// for equal binning both ways. Masks of 0x7 give the list 1, 2, 4 and the word 0x6: factor 1
	// has no bit in the word.
	if (hmask == vmask) {
		if (hmask & 0x1)
			list.append(1);
		if (hmask & 0x2) {
			list.append(2);
			m_capability_functions[1] |= 0x2;
		}
		if (hmask & 0x4) {
			list.append(4);
			m_capability_functions[1] |= 0x4;
		}
	}
	zelo_property *binning = prop(ZELO_IDPROP_BINNING);
	// update_capabilities() passes 0 and gets the word alone. The readout-area update passes 1 and
	// has the property rewritten as well.
	if (set_property && binning != nullptr) {
		if (list.count() == 1) {
			binning->set_attribute(0x210000);
		} else {
			binning->set_attribute(0x230000);
			binning->set_attribute_readylocked();
		}
		binning->reset_support();
		binning->support_modearray(list);
		binning->set_effective(1);
	}
	return 1;
}

/*
 * Readout area.
 */

int viewgenicam::update_properties_readoutarea(int value, int capability)
{
	if (!value && !capability)
		return 1;
	// Runs first because the binning value set at the end of this method needs the new list of
	// choices.
	update_capability_binning(1);
	unsigned hb = 1, vb = 1;
	// If the camera gives no binning, 1 x 1 is assumed and sensor pixels equal camera pixels.
	if (!get_binning(hb, vb))
		hb = vb = 1;

	zelo_property *hpos = prop(ZELO_IDPROP_SUBARRAYHPOS);
	zelo_property *hsize = prop(ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *vpos = prop(ZELO_IDPROP_SUBARRAYVPOS);
	zelo_property *vsize = prop(ZELO_IDPROP_SUBARRAYVSIZE);
	zelo_property *mode = prop(ZELO_IDPROP_SUBARRAYMODE);
	const bool line = is_sensormode_line() != 0;

	// The unit in sensor pixels at the camera's binning: while the view
	// opens, BINNING takes that binning only further down.
	GRABAREAUNIT unit;
	int hbin = (int)hb, vbin = (int)vb;
	if (capability && get_subarray_areaunit(unit, hbin, vbin) == 1) {
		// A step of 0 marks a fixed axis. Position and size must both be adjustable before either
		// gets the writable attribute, and in line mode the vertical pair never does.
		const int hattr = unit.hpos_step != 0 && unit.hsize_step != 0 ? 0x230000 : 0x210000;
		const int vattr = unit.vpos_step != 0 && unit.vsize_step != 0 && !line ? 0x230000 : 0x210000;
		const std::pair<zelo_property *, int> attrs[] = {
			{ hpos, hattr }, { hsize, hattr }, { vpos, vattr }, { vsize, vattr }
		};
		bool anywritable = false;
		for (const auto &a : attrs) {
			if (a.first == nullptr)
				continue;
			a.first->set_attribute(a.second);
			a.first->set_attribute_readylocked();
			anywritable = anywritable || writable(a.first);
		}
		if (mode != nullptr) {
			// Mode 2 switches the sub-array on, and it is offered only when at least one of the
			// four properties can be changed.
			array_long l;
			l.append(1);
			if (anywritable)
				l.append(2);
			mode->set_attribute(l.count() == 1 ? 0x210000 : 0x230000);
			mode->set_attribute_readylocked();
			mode->reset_support();
			mode->support_modearray(l);
			if (!(mode->get_attribute() & ZPROP_ATTR_HASDEFAULT))
				mode->set_valuedefault(1);
			// The stored mode may have dropped out of the list just built, in which case it goes
			// back to 1. This has to happen before the mode is read for the effective flags.
			if (!mode->is_support(mode->get_value(0)))
				mode->set_value(1);
		}
		const bool on = readable(mode) && (int)mode->get_value(0) == 2;
		if (hpos != nullptr) {
			hpos->set_effective(on);
			// The highest position leaves room for one size step: with sizes up to 2048 in steps
			// of 8 it is 2040. A fixed position has 0 as its only value.
			if (unit.hpos_step != 0)
				hpos->support_longrange(0, unit.hsize_max - unit.hsize_step, unit.hpos_step);
			else
				hpos->support_longrange(0, 0, 0);
			hpos->set_valuedefault(0);
		}
		if (vpos != nullptr) {
			vpos->set_effective(on && !line);
			if (unit.vpos_step != 0)
				vpos->support_longrange(0, unit.vsize_max - unit.vsize_step, unit.vpos_step);
			else
				vpos->support_longrange(0, 0, 0);
			vpos->set_valuedefault(0);
		}
		if (hsize != nullptr) {
			hsize->set_effective(on);
			// With a step of 0 the lower limit is raised to the maximum, so a fixed size shows one
			// value, the full one. The maximum is also the default, which get_grabarea() falls
			// back on when the property is not effective.
			hsize->support_longrange(unit.hsize_step != 0 ? unit.hsize_min : unit.hsize_max, unit.hsize_max,
						 unit.hsize_step);
			hsize->set_valuedefault(unit.hsize_max);
		}
		if (vsize != nullptr) {
			vsize->set_effective(on && !line);
			vsize->support_longrange(unit.vsize_step != 0 ? unit.vsize_min : unit.vsize_max, unit.vsize_max,
						 unit.vsize_step);
			vsize->set_valuedefault(unit.vsize_max);
		}
	}

	// Values are taken from the camera only while the view opens. Later value updates leave what
	// has been set since.
	if (value && m_opening) {
		zelo_property *binning = prop(ZELO_IDPROP_BINNING);
		if (readable(binning)) {
			// Equal factors give the factor itself, unequal ones a number above 65536 that matches
			// neither 2 nor 4. A camera left at 2 x 1 therefore shows as 1.
			const unsigned code = hb == vb ? vb : hb * 65536 + vb;
			binning->set_value(code == 2 ? 2 : code == 4 ? 4 : 1);
		}
		unsigned x = 0, w = 0, y = 0, h = 0;
		if (get_imagesize(x, w, y, h)) {
			const std::pair<zelo_property *, unsigned> values[] = {
				{ hpos, x }, { hsize, w }, { vpos, y }, { vsize, h }
			};
			for (const auto &v : values) {
				if (v.first != nullptr)
					v.first->set_value(v.second);
			}
			if (hpos != nullptr)
				hpos->set_userset_lastvalue(x, 1);
			if (hsize != nullptr)
				hsize->set_userset_lastvalue(w, 1);
		}
	}
	return 1;
}

int viewgenicam::set_propertyvalue_readoutarea(zelo_property *p, int channel, double value)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	// Changing the area is refused while the view is busy (status 1) or not yet stable (status 2).
	int status = 0;
	const int r = getvalue_status(status, 0);
	if (r < 0)
		return r;
	if (status == 1)
		return ZELOERR_BUSY;
	if (status == 2)
		return ZELOERR_NOTSTABLE;
	// Only the low four bits of the channel argument select the channel.
	const int ch = channel & 0xF;
	const double old = p->get_value(ch);
	// Writing the value that is already set succeeds without touching the camera.
	if (value == old)
		return 1;
	// The property takes the new value before the camera does, so each failing path below must put
	// the old one back.
	p->set_value(value, ch);

	if (p->get_id() != ZELO_IDPROP_BINNING) {
		// The sub-array is not written to the camera through these.
		p->set_value(old, ch);
		return ZELOERR_NOTIMPLEMENT;
	}
	const int code = (int)value;
	// Codes below 100 mean the same factor both ways, higher ones carry the horizontal factor in
	// the hundreds: 2 is 2 x 2, and 201 is 2 horizontally and 1 vertically.
	const unsigned hbin = code < 100 ? (unsigned)code : (unsigned)(code / 100);
	const unsigned vbin = code < 100 ? (unsigned)code : (unsigned)(code % 100);
	unsigned oldh = 0, oldv = 0;
	// The binning in force is remembered first, because the width correction can still fail after
	// the camera has accepted the new one.
	const bool known = get_binning(oldh, oldv) != 0;
	if (!set_binning(hbin, vbin)) {
		p->set_value(old, ch);
		return ZELOERR_INVALIDPARAM;
	}
	if (!fix_mismatch_angle_by_binning((int)hbin, (int)vbin)) {
		// The camera takes its old binning back with the property.
		if (known)
			set_binning(oldh, oldv);
		p->set_value(old, ch);
		return ZELOERR_NOTSUPPORT;
	}
	// The sum of the groups that binning affects: exposure 0x4, contrast enhancement 0x100,
	// readout area 0x400, ALU 0x1000, synchronous timing 0x10000, image information 0x20000 and
	// system 0x40000. The next refresh cycle rebuilds them.
	mark_groupupdate(0x71504);
	return 1;
}

int viewgenicam::fix_mismatch_angle_by_binning(int hbin, int)
{
	// Other grabber kinds need no correction, which counts as success. The value 1 in the top byte
	// selects the check.
	if ((m_grabspec.word[0] >> 24) != 1)
		return 1;
	unsigned x = 0, w = 0, y = 0, h = 0;
	if (!get_imagesize(x, w, y, h) || !is_sensormode_line() || hbin <= 0)
		return 0;
	// The camera's width must equal the sub-array width divided by the new horizontal binning:
	// 4096 sensor pixels at binning 2 need a "Width" of 2048. It is written only when it differs,
	// and a result of 0 makes the caller undo the binning.
	const int width = read_property_int(ZELO_IDPROP_SUBARRAYHSIZE, 0) / hbin;
	if ((int)w != width && !genicam_setvalue_integer("Width", width))
		return 0;
	return 1;
}

/*
 * Area unit and capture areas.
 */

int viewgenicam::get_grabareaunit(GRABAREAUNIT &unit, int hbin, int vbin)
{
	// The unit is reset first, so a caller that ignores the result sees zeros. It is measured in
	// the camera's own pixels; get_subarray_areaunit() converts it to sensor pixels.
	unit = GRABAREAUNIT();
	// Both factors 0 means that the caller wants the camera's binning.
	if (hbin == 0 && vbin == 0)
		get_binning(hbin, vbin);
	if (vbin == 0)
		return ZELOERR_UNREACH;
	alignas(8) GICAttrInteger ox, w, oy, h;
	memset(&ox, 0, sizeof(ox));
	memset(&w, 0, sizeof(w));
	memset(&oy, 0, sizeof(oy));
	memset(&h, 0, sizeof(h));
	// All four attributes are needed. If one cannot be read, nothing has been stored in the unit
	// yet.
	if (!genicam_getattr_integer("OffsetX", &ox) || !genicam_getattr_integer("Width", &w) ||
	    !genicam_getattr_integer("OffsetY", &oy) || !genicam_getattr_integer("Height", &h))
		return ZELOERR_UNREACH;
	// GenICam integers are 64 bits wide, the unit's fields 32. Negative values become 0 and large
	// ones 0x7FFFFFFF.
	auto clamp32 = [](int64_t v) { return v < 0 ? 0 : v > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)v; };
	unit.hpos_min = clamp32(ox.minimum);
	unit.hpos_max = clamp32(ox.maximum);
	// An increment means nothing when the range is a single value, so the step becomes 0, which
	// the rest of this file reads as a fixed axis.
	unit.hpos_step = ox.minimum == ox.maximum ? 0 : clamp32(ox.increment);
	unit.hsize_min = clamp32(w.minimum);
	unit.hsize_max = clamp32(w.maximum);
	unit.hsize_step = w.minimum == w.maximum ? 0 : clamp32(w.increment);
	if (!is_sensormode_line()) {
		// An area camera's vertical unit comes from "OffsetY" and "Height"
		// as the horizontal one does (left at 0 it would make every image
		// 0 lines high).
		unit.vpos_min = clamp32(oy.minimum);
		unit.vpos_max = clamp32(oy.maximum);
		unit.vpos_step = oy.minimum == oy.maximum ? 0 : clamp32(oy.increment);
		unit.vsize_min = clamp32(h.minimum);
		unit.vsize_max = clamp32(h.maximum);
		unit.vsize_step = h.minimum == h.maximum ? 0 : clamp32(h.increment);
	} else {
		// In line mode the vertical position stays 0 from the reset above, and the height is
		// bounded by the line bundle rather than by "Height". Without a readable bundle property
		// the maximum is 0.
		unit.vsize_min = clamp32(h.minimum);
		zelo_property *bundle = prop(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
		unit.vsize_max = readable(bundle) ? clamp32((int64_t)bundle->get_valuemax()) : 0;
		unit.vsize_step = 1;
	}
	get_cameraoutput_type(unit.st, 0);
	return 1;
}

// The binning arguments are also results: two zeros are replaced by the camera's factors, and a
// factor below 1 turns both into 1. Callers that still need their own values pass copies.
int viewgenicam::get_subarray_areaunit(GRABAREAUNIT &unit, int &hbin, int &vbin)
{
	unit = GRABAREAUNIT();
	if (hbin == 0 && vbin == 0)
		get_binning(hbin, vbin);
	if (hbin < 1 || vbin < 1)
		hbin = vbin = 1;
	// Filled through a local unit so that the caller's stays reset when the query fails.
	GRABAREAUNIT u;
	const int r = get_grabareaunit(u, hbin, vbin);
	if (r != 1)
		return r;
	unit = u;
	// Multiplies from camera pixels to sensor pixels and stops at the 32-bit limit. At binning 2 a
	// width of up to 1024 in steps of 8 becomes 2048 in steps of 16, and a step of 0 stays 0.
	auto scale = [](int32_t &w, int f) {
		const long long v = (long long)w * f;
		w = v > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)v;
	};
	for (int32_t *w : { &unit.hpos_min, &unit.hpos_max, &unit.hpos_step, &unit.hsize_min, &unit.hsize_max,
			    &unit.hsize_step })
		scale(*w, hbin);
	for (int32_t *w : { &unit.vpos_min, &unit.vpos_max, &unit.vpos_step, &unit.vsize_min, &unit.vsize_max,
			    &unit.vsize_step })
		scale(*w, vbin);
	// After the cut at the 32-bit limit both ends can coincide, and then the position is fixed as
	// well.
	if (unit.hpos_min == unit.hpos_max)
		unit.hpos_step = 0;
	if (unit.vpos_min == unit.vpos_max)
		unit.vpos_step = 0;
	return r;
}

int viewgenicam::get_grabarea(const GRABAREAUNIT &unit, GRABAREA &grab, GRABAREA &user)
{
	unsigned ox = 0, width = 0, oy = 0, height = 0;
	if (!get_imagesize(ox, width, oy, height))
		return 0;
	int hbin = 1, vbin = 1;
	get_binning(hbin, vbin);

	zelo_property *mode = prop(ZELO_IDPROP_SUBARRAYMODE);
	// Without the sub-array the camera's image is both what is grabbed and what the user sees. The
	// offsets are 0 because areas are counted from the first pixel the camera sends. An unreadable
	// mode is treated the same way.
	if (!readable(mode) || (int)mode->get_value(0) != 2) {
		grab.left = grab.top = 0;
		grab.width = (int32_t)width;
		grab.height = (int32_t)height;
		user = grab;
	} else {
		// A property that is not effective must not shape the area, whatever value it still holds:
		// a position then counts as 0 and a size as its default.
		auto effective_value = [this](int id, bool position) {
			zelo_property *p = prop(id);
			if (p == nullptr)
				return 0;
			if (p->get_attribute() & ZPROP_ATTR_EFFECTIVE)
				return (int)p->get_value(0);
			return position ? 0 : (int)p->get_valuedefault();
		};
		const int hpos = effective_value(ZELO_IDPROP_SUBARRAYHPOS, true);
		const int vpos = effective_value(ZELO_IDPROP_SUBARRAYVPOS, true);
		const int hsize = effective_value(ZELO_IDPROP_SUBARRAYHSIZE, false);
		const int vsize = effective_value(ZELO_IDPROP_SUBARRAYVSIZE, false);
		// Sensor pixels are divided by the binning and taken relative to the camera's own offset.
		// A position of 512 at binning 2 with "OffsetX" 128 gives 256 - 128 = 128.
		user.left = hpos / hbin - (int)ox;
		user.top = vpos / vbin - (int)oy;
		user.width = hsize / hbin;
		user.height = vsize / vbin;
		if (unit.vpos_step == 0) {
			grab.top = 0;
			grab.height = unit.vsize_step != 0 ? roundup(user.top + user.height, unit.vsize_step)
							   : (int32_t)height / vbin;
		}
		if (unit.hpos_step == 0) {
			grab.left = 0;
			grab.width = unit.hsize_step != 0 ? roundup(user.left + user.width, unit.hsize_step)
							  : (int32_t)width / hbin;
		}
		// An axis the caller's area leaves empty takes the camera's
		// image: no area is ever 0 wide (or high).
		for (GRABAREA *a : { &grab, &user }) {
			if (a->width <= 0) {
				a->left = 0;
				a->width = (int32_t)width;
			}
			if (a->height <= 0) {
				a->top = 0;
				a->height = (int32_t)height;
			}
		}
	}
	if (is_sensormode_line()) {
		// In line mode the height of both areas is the line bundle, whichever branch was taken
		// before.
		const int bundle = read_property_int(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 0);
		grab.height = bundle;
		user.height = bundle;
	}
	// The remaining fields are cleared on every successful path, so no value from the caller's
	// structure gets through.
	for (GRABAREA *a : { &grab, &user }) {
		a->word16 = a->extrapixels = a->bundlerowbytes = a->packetbytes = a->bundlelines = a->bundlegap = 0;
		a->word64 = 0;
	}
	return 1;
}

// Gives the sub-array in camera pixels. On a result of 0 the four outputs have not been written.
int viewgenicam::property2subarrayparam(int &hpos, int &vpos, int &hsize, int &vsize)
{
	int hbin = 1, vbin = 1;
	get_binning(hbin, vbin);
	zelo_property *ph = prop(ZELO_IDPROP_SUBARRAYHPOS);
	zelo_property *pw = prop(ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *pv = prop(ZELO_IDPROP_SUBARRAYVPOS);
	zelo_property *pt = prop(ZELO_IDPROP_SUBARRAYVSIZE);
	if (ph == nullptr || pw == nullptr || pv == nullptr || pt == nullptr)
		return 0;
	const bool line = is_sensormode_line() != 0;
	const int bundle = read_property_int(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 0);
	// During opening the sub-array values are not consulted, and like mode 1 this yields the full
	// area from the size maxima. The bundle height is already a number of lines and is not divided
	// by the binning.
	if (m_opening || read_property_int(ZELO_IDPROP_SUBARRAYMODE, 1) == 1) {
		hpos = vpos = 0;
		hsize = (int)pw->get_valuemax() / hbin;
		vsize = line ? bundle : (int)pt->get_valuemax() / vbin;
		return 1;
	}
	int h = (int)ph->get_value(0), w = (int)pw->get_value(0);
	int v = line ? 0 : (int)pv->get_value(0), t = line ? bundle : (int)pt->get_value(0);
	// Each value must lie on its own grid. The vertical ones are not checked in line mode, where
	// the bundle height takes their place.
	if (!ph->is_support(h) || !pw->is_support(w) || (!line && (!pv->is_support(v) || !pt->is_support(t))))
		return 0;
	// Values that are valid alone can still run over the edge together: position 1024 with width
	// 1032 exceeds a maximum of 2048. The sum is formed as a double, so it cannot overflow.
	if ((double)h + w > pw->get_valuemax() || (!line && (double)v + t > pt->get_valuemax()))
		return 0;
	hpos = h / hbin;
	hsize = w / hbin;
	vpos = line ? v : v / vbin;
	vsize = line ? t : t / vbin;
	return 1;
}

/*
 * Image information.
 */

int viewgenicam::update_properties_imageinformation(int value, int capability)
{
	if (!value && !capability)
		return 1;
	const bool initial = m_opening != 0;
	GRABAREAUNIT unit;
	// Starts empty on purpose: get_grabarea() fills an axis that stays empty from the camera's
	// image.
	GRABAREA grab = {}, user = {};
	get_grabareaunit(unit, 0, 0);
	// Without an image size nothing can be derived, so the properties are left as they are.
	if (!get_grabarea(unit, grab, user))
		return 1;
	streamtype st;
	get_cameraoutput_type(st, 0);
	const uint32_t word = (uint32_t)st.value;
	const uint32_t group = word & 0xFC80;
	const int bits = (int)(word & 0x7F);

	// Chosen only while no data type is set, so an earlier choice survives. In colour, 8 bits per
	// channel make 24 and select 0x40000, and 10 to 16 bits select 0x100000. In mono, 8 bits
	// select 1, 12 bits select 4 if the packed form is supported, and the rest select 2.
	if (m_datatype == 0) {
		if (is_colorgroup(group)) {
			if (3 * bits == 24)
				m_datatype = 0x40000;
			else if (3 * bits <= 48)
				m_datatype = 0x100000;
		} else {
			m_datatype = bits == 8 ? 1 : bits == 12 && is_support_pixeltype_packedmono12() ? 4 : 2;
		}
	}
	if (initial)
		m_bitstype = is_colorgroup(group) ? 4 : 1;

	// Must precede the buffer pixel type further down, which builds its list from
	// m_capability_datatype and takes its default from the image pixel type updated next.
	update_capabilities();
	update_property_imagepixeltype(value, capability);

	zelo_property *colortype = prop(ZELO_IDPROP_COLORTYPE);
	zelo_property *bitsper = prop(ZELO_IDPROP_BITPERCHANNEL);
	if (capability) {
		array_long cl, bl;
		const std::pair<zelo_property *, array_long *> lists[] = { { colortype, &cl }, { bitsper, &bl } };
		const int okc = get_support_colortype(cl);
		const int okb = get_support_bitsperchannel(bl);
		for (const auto &l : lists) {
			const int ok = l.first == colortype ? okc : okb;
			// An absent property, a failed query or an empty list leaves the old choices in place.
			if (l.first == nullptr || !ok || l.second->count() == 0)
				continue;
			l.first->reset_support();
			l.first->set_attribute(l.second->count() > 1 ? 0x230000 : 0x210000);
			l.first->set_attribute_readylocked();
			l.first->support_modearray(*l.second);
			// The last entry of the list becomes the default.
			l.first->set_valuedefault((*l.second)[l.second->count() - 1]);
		}
	}
	if (value) {
		int v = 0;
		if (colortype != nullptr && get_colortype(v))
			colortype->set_value(v);
		if (bitsper != nullptr && get_bitsperchannel(v))
			bitsper->set_value(v);
	}

	int hbin = 1, vbin = 1;
	get_binning(hbin, vbin);
	const int rowstep = genicam_rowstep(st);

	if (capability) {
		GRABAREAUNIT su;
		// Copies, because the call may change its binning arguments and hbin and vbin are needed
		// again below.
		int sh = hbin, sv = vbin;
		if (get_subarray_areaunit(su, sh, sv) == 1) {
			const int digitalh = read_property_int(ZELO_IDPROP_DIGITALBINNINGHORZ, 1);
			const int digitalv = read_property_int(ZELO_IDPROP_DIGITALBINNINGVERT, 1);
			// The limits are in sensor pixels, so they are divided by the camera's binning and the
			// digital binning together: 2048 with 2 and 2 gives 512. A digital factor of 0 or less
			// counts as 1.
			const int dh = hbin * (digitalh > 0 ? digitalh : 1);
			const int dv = vbin * (digitalv > 0 ? digitalv : 1);
			const int wmin = su.hsize_min / dh, wmax = su.hsize_max / dh;
			const int hmin = su.vsize_min / dv, hmax = su.vsize_max / dv;
			const long long rowmax = genicam_rowbytes(st, wmax);
			// Formed in 64 bits, as the largest row times the largest height can exceed an int.
			// The limit shown is then cut to 0x7FFFFFFF.
			const long long framemax = rowmax * hmax;
			const double fmax = (double)(framemax > 0x7FFFFFFF ? 0x7FFFFFFF : framemax);
			auto range = [](zelo_property *p, double min, double max, double step) {
				if (p == nullptr)
					return;
				p->set_attribute(0x14000);
				p->support_range(min, max, step);
			};
			range(prop(ZELO_IDPROP_IMAGEWIDTH), wmin, wmax, 1);
			range(prop(ZELO_IDPROP_FRAMEWIDTH), wmin, wmax, 1);
			range(prop(ZELO_IDPROP_IMAGEHEIGHT), hmin, hmax, 1);
			range(prop(ZELO_IDPROP_FRAMEHEIGHT), hmin, hmax, 1);
			range(prop(ZELO_IDPROP_IMAGEROWBYTES), rowstep, (double)rowmax, rowstep);
			range(prop(ZELO_IDPROP_FRAMEROWBYTES), rowstep, (double)rowmax, rowstep);
			range(prop(ZELO_IDPROP_IMAGEFRAMEBYTES), rowstep, fmax, rowstep);
			range(prop(ZELO_IDPROP_FRAMEFRAMEBYTES), rowstep, fmax, rowstep);
			if (initial)
				range(prop(ZELO_IDPROP_IMAGETOPOFFSETBYTES), 0, 0, 0);
			range(prop(ZELO_IDPROP_BUFFERROWBYTES), rowstep, (double)rowmax, 1);
			range(prop(ZELO_IDPROP_BUFFERFRAMEBYTES), rowstep, fmax, 1);
		}
		if (initial) {
			zelo_property *top = prop(ZELO_IDPROP_BUFFERTOPOFFSETBYTES);
			if (top != nullptr) {
				top->set_attribute(0x14000);
				top->support_range(0, 0, 0);
			}
			zelo_property *pixeltype = prop(ZELO_IDPROP_BUFFERPIXELTYPE);
			if (pixeltype != nullptr) {
				array_long l;
				// The buffer is offered only the pixel types whose bits are set in the capability
				// word.
				if (m_capability_datatype & 0x1)
					l.append(1);
				if (m_capability_datatype & 0x2)
					l.append(2);
				pixeltype->set_attribute(0x14000);
				pixeltype->reset_support();
				pixeltype->support_modearray(l);
				zelo_property *image = prop(ZELO_IDPROP_IMAGEPIXELTYPE);
				if (image != nullptr)
					pixeltype->set_valuedefault(image->get_valuedefault());
			}
			// 4 stands for a stamp made by the grabber, 2 is used otherwise. The value part at the
			// end repeats the same choice and must stay in step with it.
			const std::pair<int, int> producers[] = {
				{ ZELO_IDPROP_TIMESTAMPPRODUCER, is_support_grabtimestamp() ? 4 : 2 },
				{ ZELO_IDPROP_FRAMESTAMPPRODUCER, is_support_grabframestamp() ? 4 : 2 },
			};
			for (const auto &pr : producers) {
				zelo_property *p = prop(pr.first);
				if (p == nullptr)
					continue;
				p->set_attribute(0x10000);
				p->reset_support();
				p->support_mode(pr.second);
			}
		}
	}

	if (value) {
		// The image and frame sizes follow the user's area, not the grabbed one. A 12-bit image of
		// 1920 x 1080 has rows of 3840 bytes and 4147200 bytes in all.
		const int rowbytes = genicam_rowbytes(st, user.width);
		const double framebytes = (double)rowbytes * user.height;
		const std::pair<int, double> values[] = {
			{ ZELO_IDPROP_IMAGEWIDTH, user.width },	   { ZELO_IDPROP_FRAMEWIDTH, user.width },
			{ ZELO_IDPROP_IMAGEHEIGHT, user.height },  { ZELO_IDPROP_FRAMEHEIGHT, user.height },
			{ ZELO_IDPROP_IMAGEROWBYTES, rowbytes },   { ZELO_IDPROP_FRAMEROWBYTES, rowbytes },
			{ ZELO_IDPROP_IMAGEFRAMEBYTES, framebytes }, { ZELO_IDPROP_FRAMEFRAMEBYTES, framebytes },
		};
		for (const auto &v : values) {
			zelo_property *p = prop(v.first);
			if (p != nullptr)
				p->set_value(v.second);
		}
		if (initial && prop(ZELO_IDPROP_IMAGETOPOFFSETBYTES) != nullptr)
			prop(ZELO_IDPROP_IMAGETOPOFFSETBYTES)->set_value(0);

		double bufrow, bufframe, buftop;
		// With such a buffer the whole grabbed area lies in memory and the user's image is a
		// window in it. The offset finds its first pixel: top 10, left 16, rows of 4096 bytes and
		// 2 bytes per pixel give 40960 + 32 = 40992.
		if (is_support_primaryattachbuffer() || is_support_localprimarybuffer()) {
			// Streams of group 0x3000 keep the row length of the user's image, the others take the
			// grabbed width.
			bufrow = group == 0x3000 ? rowbytes : genicam_rowbytes(st, grab.width);
			bufframe = bufrow * grab.height;
			buftop = (double)user.top * bufrow + (double)user.left * pixelbytes(st);
		} else {
			// Otherwise the buffer holds exactly the user's image, with no offset.
			bufrow = rowbytes;
			bufframe = framebytes;
			buftop = 0;
		}
		const std::pair<int, double> buffer[] = {
			{ ZELO_IDPROP_BUFFERROWBYTES, bufrow },
			{ ZELO_IDPROP_BUFFERFRAMEBYTES, bufframe },
			{ ZELO_IDPROP_BUFFERTOPOFFSETBYTES, buftop },
		};
		for (const auto &v : buffer) {
			zelo_property *p = prop(v.first);
			if (p != nullptr)
				p->set_value(v.second);
		}
		// The buffer has the same pixel type as the image, so it is copied after the image type
		// was refreshed above.
		zelo_property *image = prop(ZELO_IDPROP_IMAGEPIXELTYPE);
		zelo_property *bufferpixel = prop(ZELO_IDPROP_BUFFERPIXELTYPE);
		if (image != nullptr && bufferpixel != nullptr)
			bufferpixel->set_value(image->get_value(0));
		// Hands on the same stream type and areas the properties were just computed from, so that
		// both describe one geometry.
		set_dimension_param(st, grab, user, 0);
		if (initial) {
			zelo_property *tp = prop(ZELO_IDPROP_TIMESTAMPPRODUCER);
			zelo_property *fp = prop(ZELO_IDPROP_FRAMESTAMPPRODUCER);
			if (tp != nullptr)
				tp->set_value(is_support_grabtimestamp() ? 4 : 2);
			if (fp != nullptr)
				fp->set_value(is_support_grabframestamp() ? 4 : 2);
		}
	}
	return 1;
}
