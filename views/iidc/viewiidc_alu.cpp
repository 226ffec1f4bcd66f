/*
 * viewiidc: the in-camera image processing (capture mode, intensity LUT in
 * register 0x1178, defect correction), the output data mode's bit depth,
 * value rounding to a property's step and the camera's frame bundle.
 */
#include "viewiidc.h"

#include <math.h>

#include "grabbase3.h"
#include "grabdef.h"
#include "property.h"
#include "zeloerr.h"

namespace {

/* The intensity LUT: bits 0-15 black clip, bits 16-31 white clip. */
const uint32_t REG_INTENSITYLUT = 0x1178;

enum {
	CAPTUREMODE_NORMAL = 1,
	CAPTUREMODE_DARK = 2,
	CAPTUREMODE_SHADING = 3,
	CAPTUREMODE_BACKFOCUS = 5,
	CAPTUREMODE_VXQFOCUS = 6,
	CAPTUREMODE_VXQIMAGING = 7,
};

enum {
	LUTMODE_THROUGH = 1,
	// The intensity LUT setter answers this mode with ZELOERR_UNREACH, and the support list built
	// here names just the through and clip modes.
	LUTMODE_PAGE = 2,
	LUTMODE_CLIP = 3,
};

// Takes a double so that it can judge both a requested int mode and a value read back from a
// property; small integers compare exactly in a double.
bool is_vxq(double mode)
{
	return mode == CAPTUREMODE_VXQFOCUS || mode == CAPTUREMODE_VXQIMAGING;
}

} // namespace

/*
 * Capture mode.
 */

int viewiidc::set_propertyvalue_alu_capturemode(int mode)
{
	// The word for m_calib_state is chosen first but stored only after the camera has accepted the
	// mode, so a refused mode leaves it as it was.
	int32_t state;
	switch (mode) {
	case CAPTUREMODE_NORMAL:
		state = 0x10000001;
		break;
	case CAPTUREMODE_DARK:
		if (!dark_supported)
			return ZELOERR_UNREACH;
		state = 0x20000001;
		break;
	case CAPTUREMODE_SHADING:
		if (!shading_supported)
			return ZELOERR_UNREACH;
		state = 0x40000001;
		break;
	case CAPTUREMODE_BACKFOCUS:
		if (!backfocus_capable)
			return ZELOERR_UNREACH;
		// Unlike the fixed words of the other modes, this is the current calibration status, the
		// same field the back-focus run sets to 1, 7 or 8.
		state = calib_capture;
		break;
	case CAPTUREMODE_VXQFOCUS:
	case CAPTUREMODE_VXQIMAGING:
		if (!vxq_supported)
			return ZELOERR_UNREACH;
		state = (int32_t)0x80000001u;
		break;
	default:
		return ZELOERR_UNREACH;
	}
	// The camera comes first: if it refuses, the property, m_calib_state and vxq_imaging still
	// describe the old mode.
	const int r = m_grabber->iidc_setcapturemode(mode);
	if (r < 0)
		return r;
	m_calib_state = state;
	if (is_vxq(mode))
		vxq_imaging = mode == CAPTUREMODE_VXQIMAGING;
	zelo_property *p = prop(ZELO_IDPROP_CAPTUREMODE);
	// Read before set_value() overwrites it, because the test at the end needs the mode being left
	// as well as the one entered.
	const double previous = p != nullptr ? p->get_value(0) : 0;
	if (p != nullptr)
		p->set_value(mode, 0, 1);
	update_iidctrigger(1);
	// Leaving a VXQ mode counts as much as entering one: going from 6 to 1 raises the groups
	// through the previous value, going from 1 to 2 does not.
	if (is_vxq(mode) || is_vxq(previous))
		raise_groups(0x70106, 0x70106);
	return r;
}

/*
 * Intensity LUT.
 */

int viewiidc::set_propertyvalue_alu_intensitylut(zelo_property *p, int value)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDVALUE;
	zelo_property *white = prop(ZELO_IDPROP_INTENSITYLUTWHITECLIP);
	zelo_property *black = prop(ZELO_IDPROP_INTENSITYLUTBLACKCLIP);
	if (white == nullptr || black == nullptr)
		return ZELOERR_UNREACH;
	// The pair the register is to hold. Both clips share one word, so changing either of them
	// means writing both.
	int w, b;
	switch (p->get_id()) {
	case ZELO_IDPROP_INTENSITYLUTMODE:
		// Through mode writes the widest range but leaves the two clip properties alone, so a
		// later switch to clip mode brings their stored values back.
		if (value == LUTMODE_THROUGH) {
			w = (int)white->get_valuemax();
			b = (int)black->get_valuemin();
		} else if (value == LUTMODE_CLIP) {
			w = (int)white->get_value(0);
			b = (int)black->get_value(0);
		} else {
			return ZELOERR_UNREACH;
		}
		break;
	case ZELO_IDPROP_INTENSITYLUTWHITECLIP:
	case ZELO_IDPROP_INTENSITYLUTBLACKCLIP:
		// Outside the clip mode the clips wait for it.
		if (value_of(ZELO_IDPROP_INTENSITYLUTMODE) != LUTMODE_CLIP) {
			// Nothing reaches the camera here, and the clips are not compared with each other.
			// White 100 with black 200 can be stored this way; selecting the clip mode is then
			// refused by the order check below.
			p->set_value(value, 0, 1);
			return 1;
		}
		// The property being set supplies the new value and the other clip its cached one.
		// Comparing the pointers tells which is which.
		w = p == white ? value : (int)white->get_value(0);
		b = p == black ? value : (int)black->get_value(0);
		break;
	default:
		return ZELOERR_UNREACH;
	}
	// Equal clips pass; only white below black is refused, before the register is touched.
	if (w < b)
		return ZELOERR_INVALIDVALUE;
	uint32_t word = 0;
	int r = m_grabber->iidc_regread(REG_INTENSITYLUT, word);
	if (r < 0)
		return r;
	// For black 16 and white 4095 the word is 0x0FFF0010. The mask keeps the black clip from
	// spilling into the white half.
	const uint32_t want = ((uint32_t)b & 0xFFFF) | ((uint32_t)w << 16);
	// An unchanged word is not written again; r then still holds the result of the read, which is
	// what the caller gets.
	if (word != want) {
		r = m_grabber->iidc_regwrite(REG_INTENSITYLUT, want);
		if (r < 0)
			return r;
	}
	p->set_value(value, 0, 1);
	return r;
}

// Splits the register into its two clips and checks each against its property's range. The outputs
// are assigned only when both fit, so on an error the caller's variables keep their values.
int viewiidc::get_propertyvalue_alu_intensitylut(int &white, int &black)
{
	uint32_t word = 0;
	const int r = m_grabber->iidc_regread(REG_INTENSITYLUT, word);
	if (r < 0)
		return r;
	const int w = (int)(word >> 16), b = (int)(word & 0xFFFF);
	zelo_property *wp = prop(ZELO_IDPROP_INTENSITYLUTWHITECLIP);
	zelo_property *bp = prop(ZELO_IDPROP_INTENSITYLUTBLACKCLIP);
	if (wp == nullptr || bp == nullptr || w < wp->get_valuemin() || w > wp->get_valuemax() ||
	    b < bp->get_valuemin() || b > bp->get_valuemax())
		return ZELOERR_UNREACH;
	white = w;
	black = b;
	return 1;
}

/*
 * Defect correction.
 */

int viewiidc::set_propertyvalue_alu_defectcorrect_mode(int mode)
{
	zelo_property *p = prop(ZELO_IDPROP_DEFECTCORRECTMODE);
	// The order of the two tests decides the answer: a camera without the feature gives "not
	// supported", one that is merely locked gives "not writable".
	if (!readable(p))
		return ZELOERR_NOTSUPPORT;
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	int word = 0;
	int r = m_grabber->iidc_getimagecorrect(word);
	if (r < 0)
		return r;
	// Bit 31 switches the correction: mode 1 clears it, any other mode sets it, and the remaining
	// bits are carried over. With 0x80000005 in the camera, mode 1 writes 0x00000005.
	const int want = mode == 1 ? (int)((uint32_t)word & 0x7FFFFFFFu) : (int)((uint32_t)word | 0x80000000u);
	if (want != word) {
		r = m_grabber->iidc_setimagecorrect(want);
		if (r < 0)
			return r;
	}
	p->set_value(mode, 0, 1);
	return r;
}

/*
 * The IIDC view's own ALU refresh (the USB view has its own).
 */

int viewiidc::update_properties_alu(int values, int attributes)
{
	if (!values && !attributes)
		return 0;
	// The capability words are read while the view opens. Only the top five bits are kept, and a
	// word with none of them set leaves the earlier value in place.
	if (m_opening) {
		uint32_t word = 0;
		if (dark_supported && m_grabber->iidc_regread(0x1190, word) >= 0 && (word & 0xF8000000u))
			dark_caps = (int32_t)(word & 0xF8000000u);
		// Cleared so that nothing of the dark register can be taken for shading bits.
		word = 0;
		if (shading_supported && m_grabber->iidc_regread(0x1198, word) >= 0 && (word & 0xF8000000u))
			shading_caps = (int32_t)(word & 0xF8000000u);
	}
	zelo_property *capture = prop(ZELO_IDPROP_CAPTUREMODE);
	zelo_property *status = prop(ZELO_IDPROP_CAMERASTATUSCALIBRATION);
	zelo_property *defect = prop(ZELO_IDPROP_DEFECTCORRECTMODE);
	// This branch returns on its own, so the capture mode, calibration status and defect
	// correction set-up further down does not run for these cameras.
	if (opt_luvari_alu) {
		update_properties_alu_luvari(values, attributes);
		if (!m_opening || !lut_register_present)
			return 1;
		zelo_property *mode = prop(ZELO_IDPROP_INTENSITYLUTMODE);
		zelo_property *white = prop(ZELO_IDPROP_INTENSITYLUTWHITECLIP);
		zelo_property *black = prop(ZELO_IDPROP_INTENSITYLUTBLACKCLIP);
		if (mode == nullptr || white == nullptr || black == nullptr)
			return 1;
		if (attributes) {
			int bits = 0;
			m_grabber->iidc_getbitsperchannel(bits);
			// The largest sample value, 4095 for 12 bits. A failed query leaves bits at 0 and
			// gives 0xFFFF; the upper bound keeps the shift inside a positive int.
			const int m = bits > 0 && bits < 31 ? (1 << bits) - 1 : 0xFFFF;
			mode->set_attribute(0x30000);
			mode->reset_support();
			mode->support_mode(LUTMODE_THROUGH);
			mode->support_mode(LUTMODE_CLIP);
			mode->set_valuedefault(LUTMODE_THROUGH);
			white->set_attribute(0x30000);
			white->support_longrange(0, m, 1);
			white->set_valuedefault(m);
			black->set_attribute(0x30000);
			black->support_longrange(0, m, 1);
			black->set_valuedefault(0);
		}
		if (values) {
			// Starts the camera in through mode. The setter checks that the property is writable
			// and supports the value and takes the white maximum, so the attributes have to be in
			// place before this. Its result is not used: the read-back that follows decides what
			// the properties show.
			set_propertyvalue_alu_intensitylut(mode, LUTMODE_THROUGH);
			int w = 0, b = 0;
			if (get_propertyvalue_alu_intensitylut(w, b) < 0)
				return 1;
			// The register holds no mode of its own, so it is inferred from the clips. With 12
			// bits, white 4095 and black 0 read as through; white 4000 reads as clip.
			mode->set_value(w == white->get_valuemax() && b == black->get_valuemin() ? LUTMODE_THROUGH : LUTMODE_CLIP,
					0, 1);
			white->set_value(w, 0, 1);
			black->set_value(b, 0, 1);
		}
		return 1;
	}
	if (attributes) {
		if (backfocus_capable && capture != nullptr) {
			array_long list;
			list.append(CAPTUREMODE_NORMAL);
			// Back focus is offered only while binning is 1, so the list has to be rebuilt when
			// the binning changes.
			if (value_of(ZELO_IDPROP_BINNING, 1) == 1)
				list.append(CAPTUREMODE_BACKFOCUS);
			if (list.count() > 1) {
				capture->set_attribute(0x30000);
				capture->set_attribute_busylocked();
				capture->reset_support();
				capture->support_modearray(list);
				// Only models that report their back-focus runs show them.
				if (opt_backfocus_status && status != nullptr) {
					// Codes 7 and 8 are the too-dark and too-bright results that the back-focus
					// run leaves in calib_capture, and 1 is its successful end.
					static const int codes[] = { 1, 2, 7, 8, 9 };
					status->set_attribute(0x90000);
					status->reset_support();
					status->support_modearray(codes, 5);
				}
			}
		}
		int s = 0;
		// Bit 0 of the support word says whether the correction exists at all. It is asked once,
		// while the view opens.
		if (m_opening && defect != nullptr && m_grabber->iidc_getsupportimagecorrect(s) >= 0 && (s & 0x1)) {
			defect->set_attribute(0x30000);
			defect->set_attribute_busylocked();
			defect->reset_support();
			defect->support_mode(1);
			defect->support_mode(2);
			defect->set_valuedefault(opt_pixelcorrection_off ? 1 : 2);
		}
	}
	if (values && m_opening) {
		// These opening values are only cached; no capture mode is sent to the camera from here.
		if (readable(capture))
			capture->set_value(CAPTUREMODE_NORMAL, 0, 1);
		if (readable(status)) {
			status->set_value(1, 0, 1);
			calib_capture = 1;
		}
		int word = 0;
		// The reverse of the setter's mapping: bit 31 set reads as mode 2, clear as mode 1. If the
		// read fails, the property keeps its value.
		if (readable(defect) && m_grabber->iidc_getimagecorrect(word) >= 0)
			defect->set_value(((uint32_t)word & 0x80000000u) ? 2 : 1, 0, 1);
	}
	return 1;
}

int viewiidc::update_inhibit_properties_alu()
{
	const int r = viewgrab::update_inhibit_properties_alu();
	// The register is rewritten only when the inhibit state differs from the remembered one, so
	// repeated refreshes cause no camera traffic.
	if (imageop_supported && r != imageop_off) {
		imageop_off = r;
		iidc_writereg_imageprocess();
	}
	return r;
}

int viewiidc::inquire_propertyvalue_alu(zelo_property *)
{
	return 1;
}

int viewiidc::is_support_luvari_alu()
{
	return opt_luvari_alu;
}

int viewiidc::get_support_imageop(int &bits)
{
	// A bit mask: a camera with both corrections reports 0x30, one with neither reports 0.
	bits = (dark_supported ? 0x10 : 0) | (shading_supported ? 0x20 : 0);
	return 1;
}

int viewiidc::get_value_imageop(int &v)
{
	if (!imageop_supported)
		return 0;
	static const int codes[] = { 1, 4, 8, 2 };
	// Code 0 maps to 1, 1 to 4, 2 to 8 and 3 to 2. An inhibited operation, or a code outside the
	// table, reads as 1, the same as code 0; the range test also guards the array index.
	v = imageop_off || imageop_code < 0 || imageop_code > 3 ? 1 : codes[imageop_code];
	return 1;
}

int viewiidc::is_enable_dsp()
{
	// One active stage is enough. A LUT whose mode cannot be read counts as inactive rather than
	// as "not through".
	return imageop_code != 0 || dark_on || shading_on ||
			       (readable(prop(ZELO_IDPROP_INTENSITYLUTMODE)) &&
				value_of(ZELO_IDPROP_INTENSITYLUTMODE) != LUTMODE_THROUGH)
		       ? 1
		       : 0;
}

/*
 * Output data mode and rounding.
 */

int viewiidc::set_propertyvalue_outputdatamode(zelo_property *p, double v)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(v))
		return ZELOERR_INVALIDPARAM;
	if (p->get_id() != ZELO_IDPROP_BITPERCHANNEL)
		return viewgrab::set_propertyvalue_outputdatamode(p, v);
	// Bits per channel is the one property of this group sent to the camera here; the others go to
	// the base class. A refusal leaves the cached value and the groups untouched.
	const int r = m_grabber->iidc_setbitsperchannel((int)v);
	if (r < 0)
		return r;
	raise_groups(IIDCGROUP_OUTPUTDATAMODE, IIDCGROUP_OUTPUTDATAMODE);
	p->set_value(v, 0, 1);
	return r;
}

int viewiidc::update_propertyvalue_autorounding(zelo_property *p, double &v)
{
	// Without a positive step there is no grid to round to, and the division below would have a
	// zero divisor. That is not an error: v stays as it is and the answer is 1.
	if (p == nullptr || !(p->get_attribute() & ZPROP_ATTR_AUTOROUNDING) || !(p->get_valuestep() > 0))
		return 1;
	// Values beyond the range are clamped to its ends and not rounded. This also holds for the
	// trigger delay, which option bit 0x20 exempts from rounding only.
	if (v < p->get_valuemin()) {
		v = p->get_valuemin();
	} else if (v > p->get_valuemax()) {
		v = p->get_valuemax();
	} else if (!(p->get_id() == ZELO_IDPROP_TRIGGERDELAY && (camerasetting_option & 0x20))) {
		// In millionths, so that steps like 0.0001 divide cleanly.
		const double s = p->get_valuestep() * 1000000;
		// Rounds up, on a grid that starts at zero and not at the property's minimum. With step
		// 0.0001, v = 0.00025 becomes 250 / 100 = 2.5, then 3, then 0.0003.
		v = ceil(v * 1000000 / s) * s / 1000000;
	}
	return 1;
}

int viewiidc::setvalue_lutbitsinputrange(int top, int bottom)
{
	return viewgrab::setvalue_lutbitsinputrange(top, bottom);
}

int viewiidc::setvalue_lutbitsoutputrange(uint8_t top, uint8_t bottom)
{
	return viewgrab::setvalue_lutbitsoutputrange(top, bottom);
}

/*
 * Frame bundle.
 */

int viewiidc::get_restricted_framebundlenumbermax()
{
	// Tells how many frames of the current size fit into the bytes of one full frame. A full area
	// of 2048 x 2048 with a subarray of 2048 x 256 gives 8; without a subarray the result is 1.
	zelo_property *hsize = prop(ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *vsize = prop(ZELO_IDPROP_SUBARRAYVSIZE);
	if (hsize == nullptr || vsize == nullptr)
		return 0;
	const int fullw = (int)hsize->get_valuemax(), fullh = (int)vsize->get_valuemax();
	int w = fullw, h = fullh;
	if (readable_is(ZELO_IDPROP_SUBARRAYMODE, 2)) {
		GRABAREAUNIT unit = {};
		GRABAREA raw = {}, user = {};
		if (get_grabareaunit(unit, 0, 0) >= 0 && get_grabarea(unit, raw, user) > 0) {
			w = raw.width;
			h = raw.height;
			// With bundling on, the grab area's height is taken as that of all n frames together
			// and brought back to a single one: 1024 lines at n = 4 count as 256.
			const double n = value_of(ZELO_IDPROP_FRAMEBUNDLENUMBER, 1);
			if (readable_is(ZELO_IDPROP_FRAMEBUNDLEMODE, 2) && n >= 1)
				h = (int)(h / n);
		} else {
			w = (int)hsize->get_value(0);
			h = (int)vsize->get_value(0);
		}
	}
	streamtype st = {};
	get_cameraoutput_type(st, -1);
	// The product is formed in 64 bits so that large frames do not overflow. A size of zero ends
	// here, before it becomes the divisor.
	const int64_t current = (int64_t)rowbytes_of(st, w) * h;
	if (current <= 0)
		return 0;
	// The division drops the remainder, so only whole frames count: 2048 lines over 300 give 6.
	return (int)((int64_t)rowbytes_of(st, fullw) * fullh / current);
}

int viewiidc::is_framebundle_effective()
{
	// A bundle needs room for at least two frames.
	return get_restricted_framebundlenumbermax() > 1 ? 1 : 0;
}

int viewiidc::update_properties_framebundle(int values, int attributes)
{
	if ((!values && !attributes) || !opt_framebundle)
		return 0;
	zelo_property *mode = prop(ZELO_IDPROP_FRAMEBUNDLEMODE);
	zelo_property *number = prop(ZELO_IDPROP_FRAMEBUNDLENUMBER);
	zelo_property *rowbytes = prop(ZELO_IDPROP_FRAMEBUNDLEROWBYTES);
	zelo_property *stepbytes = prop(ZELO_IDPROP_FRAMEBUNDLEFRAMESTEPBYTES);
	if (mode == nullptr || number == nullptr || rowbytes == nullptr || stepbytes == nullptr)
		return 1;
	int bh = 1, bv = 1;
	get_binning(bh, bv);
	// Both factors divide the subarray size below, so a zero or negative answer is treated as no
	// binning.
	if (bh < 1)
		bh = 1;
	if (bv < 1)
		bv = 1;
	streamtype st = {};
	get_cameraoutput_type(st, -1);
	const int r = rowbytes_of(st, (int)value_of(ZELO_IDPROP_SUBARRAYHSIZE) / bh);
	int h = (int)value_of(ZELO_IDPROP_SUBARRAYVSIZE) / bv;
	if (is_sensormode_splitview())
		h *= 2;
	// The footer adds to the distance between frames only when it really follows the image: for
	// kind 3 as get_append_footerinfo() reports it, otherwise by the camera's count and only with
	// a local primary buffer.
	int f = 0;
	if (footer_kind == 3) {
		int offset = 0;
		if (get_append_footerinfo(f, offset) <= 0)
			f = 0;
	} else if (m_grabber->iidc_getfooterbytes(f) < 0 || !local_primarybuffer) {
		f = 0;
	}
	// The distance from one frame of the bundle to the next. With 4096 bytes a row, 256 rows and a
	// 512-byte footer it is 1049088.
	const int s = f + h * r;
	if (attributes) {
		const bool on = is_framebundle_effective() != 0;
		mode->set_attribute(on ? 0x230000 : 0x210000);
		mode->set_attribute_readylocked();
		mode->reset_support();
		mode->support_mode(1);
		if (on)
			mode->support_mode(2);
		double min = 0, max = 0, step = 0, def = 0;
		// If the grabber cannot give a range, the number is pinned to 2 and the mode becomes
		// read-only. The removal comes after set_attribute() above so that it acts on the newly
		// set attributes.
		if (m_grabber->get_zeloprop_attr(ZELO_IDPROP_FRAMEBUNDLENUMBER, min, max, step, def) < 0) {
			min = max = def = 2;
			step = 0;
			mode->remove_attribute(ZPROP_ATTR_WRITABLE);
		}
		number->set_attribute(step > 0 ? 0x230000 : 0x210000);
		number->set_attribute_readylocked();
		number->support_longrange((int)min, (int)max, (int)step);
		number->set_valuedefault(def);
		number->set_effective(readable_is(ZELO_IDPROP_FRAMEBUNDLEMODE, 2));
		rowbytes->set_attribute(0x14000);
		// Minimum, maximum and step are all the same number, so the range contains exactly the one
		// computed value.
		rowbytes->support_longrange(r, r, r);
		stepbytes->set_attribute(0x14000);
		stepbytes->support_longrange(s, s, s);
	}
	if (values && readable(mode)) {
		int m = 0;
		// Everything other than 1 is shown as mode 2, matching the two modes the property
		// supports.
		if (m_grabber->iidc_getframebundlemode(m) >= 0)
			mode->set_value(m == 1 ? 1 : 2, 0, 1);
		double n = 0;
		if (m_grabber->get_zeloprop_value(ZELO_IDPROP_FRAMEBUNDLENUMBER, n) >= 0)
			number->set_value(n, 0, 1);
		rowbytes->set_value(r, 0, 1);
		stepbytes->set_value(s, 0, 1);
	}
	return 1;
}

int viewiidc::set_propertyvalue_framebundle(zelo_property *p, double v)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(v))
		return ZELOERR_INVALIDPARAM;
	switch (p->get_id()) {
	case ZELO_IDPROP_FRAMEBUNDLEMODE: {
		// The property changes only if the camera took the mode, yet the groups are raised in both
		// cases and the camera's own result is returned.
		const int r = m_grabber->iidc_setframebundlemode(v == 1 ? 1 : 2);
		if (r >= 0)
			p->set_value(v, 0, 1);
		// The capture geometry follows whether or not the camera took it.
		raise_groups(0x32002, 0x32002);
		return r;
	}
	case ZELO_IDPROP_FRAMEBUNDLENUMBER:
		m_grabber->set_zeloprop_value(ZELO_IDPROP_FRAMEBUNDLENUMBER, v);
		p->set_value(v, 0, 1);
		raise_groups(0x32000, 0x32000);
		return 1;
	default:
		return ZELOERR_NOTSUPPORT;
	}
}
