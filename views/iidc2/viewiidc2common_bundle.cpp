// The frame bundle group of the IIDC2 register views: FRAMEBUNDLE MODE and
// NUMBER with the bundle's row bytes and frame step, the limit that keeps a
// bundle within one full frame, the switch-off other settings ask for, and
// the camera's internal buffer frame count.
#include "viewiidc2common.h"

#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

// Takes the bundle limits from the camera and the current readout, offers them as property ranges
// and writes the chosen settings back. The update works in two passes: attributes first, with the
// upper limit from get_restricted_framebundlenumbermax(), then the values read from the camera.
// The setter writes the camera first and stores the property last, and the forced switch-off goes
// through that same setter. A number chosen while the mode is off is kept as the last user-set
// value of the number property and reaches the camera when the mode is switched on.
int viewiidc2common::_getsupportframebundlemode(unsigned int &mask)
{
	if (m_iidc2 != nullptr && m_iidc2->getsupportframebundlemode(mask))
		return 1;
	return mapped_error(ZELOERR_NOTSUPPORT);
}

int viewiidc2common::is_framebundle_unrestricted()
{
	return 0;
}

// Divides the bytes of a full frame by the bytes of one frame as now read out; 0 means no limit.
// With a full frame of 2048 x 2048 and a subarray of 2048 x 600 the quotient is 3: three frames
// fill 1800 lines, a fourth would pass 2048.
int viewiidc2common::get_restricted_framebundlenumbermax()
{
	if (is_framebundle_unrestricted())
		return 0;
	zelo_property *hsize = prop(ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *vsize = prop(ZELO_IDPROP_SUBARRAYVSIZE);
	if (hsize == nullptr || vsize == nullptr)
		return 0;
	const int W = (int)hsize->get_valuemax(), H = (int)vsize->get_valuemax();
	int w = W, h = H;
	if (is_subarraymode_actualon()) {
		GRABAREAUNIT unit;
		GRABAREA raw, user;
		get_grabareaunit(unit, 0, 0);
		// Without a grab area the subarray properties give the size; they are taken as one frame,
		// so no division by the bundle number follows.
		if (get_grabarea(unit, raw, user) <= 0) {
			w = (int)hsize->get_value(0);
			h = (int)vsize->get_value(0);
		} else {
			w = raw.width;
			h = raw.height;
			if (is_framebundlemode_on()) {
				// The grab area holds the bundle: back to one frame by the
				// number it was multiplied with; a number of 0 sets none.
				const double n = value_of(ZELO_IDPROP_FRAMEBUNDLENUMBER, 0);
				h = n >= 1 ? h / get_framebundle_number() : 0;
			}
		}
	}
	streamtype st;
	get_cameraoutput_type(st, -1);
	// Multiplied as long long, since line bytes times height can pass the int range on large
	// sensors.
	const long long part = (long long)stream_linebytes(st, w) * h;
	// A frame of no bytes (a bundle number above the height, a number of
	// 0) sets no limit.
	if (part <= 0)
		return 0;
	const long long whole = (long long)stream_linebytes(st, W) * H;
	const long long n = whole / part;
	return n > 0x7FFFFFFF ? 0x7FFFFFFF : (int)n;
}

int viewiidc2common::update_properties_framebundle(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	int hbin = 1, vbin = 1;
	get_binning(hbin, vbin);
	zelo_property *mode = prop(ZELO_IDPROP_FRAMEBUNDLEMODE);
	zelo_property *number = prop(ZELO_IDPROP_FRAMEBUNDLENUMBER);
	int rowbytes = 0, framestep = 0;
	if (attributes) {
		const int nmax = get_restricted_framebundlenumbermax();
		unsigned int mask = 0;
		if (mode != nullptr && _getsupportframebundlemode(mask) > 0) {
			array_long list;
			if (mask & 0x1)
				list.append(1);
			if ((mask & 0x2) && offers_framebundle_on(nmax))
				list.append(2);
			mode->reset_support();
			mode->set_attribute(list.count() == 2 ? 0x230000 : 0x210000);
			mode->set_attribute_readylocked();
			mode->support_modearray(list);
		}
		double min = 0, max = 0, step = 0, def = 0;
		if (readable(mode) && number != nullptr && m_iidc2 != nullptr &&
		    m_iidc2->getsupportframebundlenumber(min, max, step, def)) {
			// The camera's own minimum is replaced: a bundle holds at least two frames, whatever
			// the register reports.
			min = 2;
			// The views differ in when the frame limit counts. With a camera maximum of 8 and a
			// limit of 1, the generic view tests the 8 and leaves the mode writable, while the
			// USB3 view lowers it to 1 first and so makes the mode read-only. Both then show the
			// single value 2 with step 0.
			if (!m_usbview) {
				if (max < 2)
					mode->remove_attribute(ZPROP_ATTR_WRITABLE);
				if (nmax > 0 && nmax < max)
					max = nmax;
				if (max <= 2) {
					max = 2;
					step = 0;
				}
			} else {
				if (max >= 2 && nmax > 0 && nmax < max)
					max = nmax;
				if (max < 2) {
					max = 2;
					mode->remove_attribute(ZPROP_ATTR_WRITABLE);
				}
				if (max == 2)
					step = 0;
			}
			// The default must lie inside 2 to max: with a max of 8, a reported 1 becomes 2 and a
			// reported 16 becomes 8.
			if (def < 2)
				def = 2;
			if (def > max)
				def = max;
			number->set_attribute(step > 0 ? 0x230000 : 0x210000);
			number->set_attribute_readylocked();
			number->support_range(2, max, step);
			number->set_valuedefault(def);
			number->set_effective(is_framebundlemode_on());
		}
		if (readable(mode)) {
			streamtype st;
			get_cameraoutput_type(st, -1);
			zelo_property *hsize = prop(ZELO_IDPROP_SUBARRAYHSIZE);
			zelo_property *vsize = prop(ZELO_IDPROP_SUBARRAYVSIZE);
			const int on = is_subarraymode_actualon();
			const int width = hsize == nullptr ? 0 : (int)(on ? hsize->get_value(0) : hsize->get_valuemax());
			const int height = vsize == nullptr ? 0 : (int)(on ? vsize->get_value(0) : vsize->get_valuemax());
			// The subarray sizes count unbinned pixels, so width and height are divided by the
			// binning; a binning of 0 counts as 1.
			rowbytes = stream_linebytes(st, width / (hbin > 0 ? hbin : 1));
			long long rows = height / (vbin > 0 ? vbin : 1);
			// Two views share one frame here, each with the height of the subarray, so the rows
			// count twice.
			if (is_onecamera_multiview_mode() && viewcopy(ZELO_IDPROP_SUBARRAYVPOS, 1) != nullptr)
				rows *= 2;
			int footer = 0, offset = 0;
			if (is_support_primaryallocframe())
				footer = (int)m_footerbytes;
			else if (_get_append_footerinfo(footer, offset) <= 0)
				footer = 0;
			// The distance from one frame of the bundle to the next includes the footer: 1024 rows
			// of 4096 bytes with a footer of 512 give 4194816. The sum is held at the int maximum.
			const long long s = footer + rows * rowbytes;
			framestep = s > 0x7FFFFFFF ? 0x7FFFFFFF : (int)s;
			zelo_property *rb = prop(ZELO_IDPROP_FRAMEBUNDLEROWBYTES);
			zelo_property *fs = prop(ZELO_IDPROP_FRAMEBUNDLEFRAMESTEPBYTES);
			if (rb != nullptr) {
				rb->set_attribute(0x14000);
				rb->support_range(rowbytes, rowbytes, rowbytes);
			}
			if (fs != nullptr) {
				fs->set_attribute(0x14000);
				fs->support_range(framestep, framestep, framestep);
			}
		}
	}
	// While the view is busy the stored values stay as they are and the camera is not read.
	if (!values || viewgrab::is_busy())
		return 1;
	unsigned int m = 0;
	if (readable(mode) && m_iidc2 != nullptr && m_iidc2->getframebundlemode(m))
		mode->set_value(m == 1 ? 1 : 2, 0, 1);
	if (readable(number)) {
		double n = 0;
		if (is_framebundlemode_on()) {
			if (m_iidc2 != nullptr && m_iidc2->getframebundlenumber(n))
				number->set_value(n, 0, 1);
		} else {
			// With the mode off the camera is not asked: the property shows the number that
			// switching the mode on will start from.
			number->set_value(number->get_userset_lastvalue(), 0, 1);
		}
	}
	zelo_property *rb = prop(ZELO_IDPROP_FRAMEBUNDLEROWBYTES);
	zelo_property *fs = prop(ZELO_IDPROP_FRAMEBUNDLEFRAMESTEPBYTES);
	if (readable(rb))
		rb->set_value(rowbytes, 0, 1);
	if (readable(fs))
		fs->set_value(framestep, 0, 1);
	return 1;
}

// Each failed check or refused mode or number write returns before the property is stored, so the
// property keeps its former value.
int viewiidc2common::set_propertyvalue_framebundle(zelo_property *p, double value)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	if (m_iidc2 == nullptr)
		return ZELOERR_FAILWRITECAMERA;
	switch (p->get_id()) {
	case ZELO_IDPROP_FRAMEBUNDLEMODE:
		if (!m_iidc2->setframebundlemode(value == 2 ? 2 : 1))
			return ZELOERR_FAILWRITECAMERA;
		if (value == 2) {
			// The number the application chose while the mode was off.
			zelo_property *number = prop(ZELO_IDPROP_FRAMEBUNDLENUMBER);
			if (number != nullptr) {
				double n = number->get_userset_lastvalue();
				if (n > number->get_valuemax())
					n = number->get_valuemax();
				// The remembered number may come from an earlier range, or be 0 if none was set:
				// in a range of 2 to 8, 12 becomes 8 and 0 becomes 2.
				if (n <= number->get_valuemin())
					n = number->get_valuemin();
				if (m_iidc2->setframebundlenumber(n))
					number->set_value(n, 0, 1);
			}
		}
		mark_both(0x32002);
		break;
	case ZELO_IDPROP_FRAMEBUNDLENUMBER:
		// With the mode off the number is only remembered; the camera gets it when the mode is
		// switched on.
		if (is_framebundlemode_on() && !m_iidc2->setframebundlenumber(value))
			return ZELOERR_FAILWRITECAMERA;
		p->set_userset_lastvalue(value, 1);
		mark_both(0x32000);
		break;
	default:
		return ZELOERR_NOTSUPPORT;
	}
	p->set_value(value, 0, 1);
	return 1;
}

// Answers 1 if the mode is off already, otherwise the setter's error or 1. Switching extraction or
// compression on calls this after the camera has taken that mode, and does not look at the result.
int viewiidc2common::turn_off_framebundlemode_forcibly()
{
	if (!is_framebundlemode_on())
		return 1;
	const int r = set_propertyvalue_framebundle(prop(ZELO_IDPROP_FRAMEBUNDLEMODE), 1);
	return r < 0 ? r : 1;
}
