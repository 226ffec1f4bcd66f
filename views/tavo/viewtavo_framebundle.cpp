/*
 * The frame bundle group: several camera frames in one buffer frame, made
 * by the camera itself (kind 1: OBN frames, the direction the letter of
 * OMD) or by the grabber over a sub-array (kind 2). The frames per bundle
 * the application may choose follow from the grabber's bundle and buffer
 * limits and the bytes a camera frame takes.
 */
#include "viewtavo.h"

#include <algorithm>

#include "property.h"
#include "tavoproperty.h"
#include "valuetable.h"
#include "zeloerr.h"

using namespace tavoproperty;

namespace {

/* Words of the grabber kind record that limit a bundle (0: no limit);
 * a whole bundle is held by one grabber buffer. */
enum : int {
	GRABSPEC_BUNDLECOUNT = 5,	// frames of one bundle
	GRABSPEC_BUNDLEROWBYTES = 6,	// bytes of one bundled row
	GRABSPEC_BUNDLEPIXELS = 7,	// pixels of one bundled frame
	GRABSPEC_BUFFERBYTES = 12,	// bytes of one grabber buffer
	GRABSPEC_BUNDLETOTALBYTES = GRABSPEC_BUFFERBYTES,
};

enum : int {
	ATTR_SIZE = 0x14000,	   // readable, a size the view derives
	ATTR_FIXED = 0x210000,	   // readable, affects the data stream, one value
	ATTR_CHOOSABLE = 0x230000, // the same, writable
};

enum : uint32_t {
	/* What a bundle change makes due: image information (which runs the
	 * bundle's own refresh), timing, the output data and the trigger. */
	BUNDLE_CHANGED = 0x32002,
};

void force(zelo_property *p, double value)
{
	if (p != nullptr)
		p->set_value(value, 0, 1);
}

void size_range(zelo_property *p, long long bytes)
{
	if (p == nullptr)
		return;
	p->set_attribute(ATTR_SIZE);
	p->support_range((double)bytes, (double)bytes, (double)bytes);
}

} // namespace

const VALUEMAP *viewtavo::framebundle_map()
{
	return tavocmd.OMD.is_support('L') ? valuemap_framebundle_horizontally : valuemap_framebundle_vertically;
}

int viewtavo::is_framebundle_emulation()
{
	const int latched = m_cap.bundleemulation.load();
	if (latched != 0)
		return latched == 2;
	return framebundle_emulation_setting();
}

int viewtavo::framebundle_emulation_setting()
{
	if (!is_framebundlemode_on())
		return 0;
	/* The camera's own bundle format needs no grabber bundling. */
	const uint32_t word = (uint32_t)tavocmd.get_streamtype().value;
	return (word & 0xD0000000) != 0x50000000;
}

int viewtavo::update_framebundle_mode()
{
	zelo_property *mode = work_property(ZELO_IDPROP_FRAMEBUNDLEMODE);
	if (!readable(mode))
		return 1;
	double wanted = mode->get_userset_lastvalue();
	if (wanted == 0)
		wanted = mode->get_valuedefault();
	char letter = 'A';
	const cmd_char &omd = tavocmd.OMD;
	if (wanted == 2 && value_or(work_property(ZELO_IDPROP_TRIGGERSOURCE), 0) != 3 &&
	    value_or(work_property(ZELO_IDPROP_CAPTUREMODE), 1) == 1)
		letter = omd.is_support('L') ? 'L' : omd.is_support('B') ? 'B' : 'A';
	return _submit_char(&tavocmd.OMD, letter, 0);
}

int viewtavo::get_framebundle_limits(FRAMEBUNDLELIMITS &b)
{
	b = FRAMEBUNDLELIMITS{};
	GRABAREAUNIT unit;
	GRABAREA grab{}, copy{};
	if (get_grabareaunit(unit, 0, 0) != 1 || get_grabarea(unit, grab, copy) != 1)
		return 0;
	b.area = 1;
	streamtype st;
	get_cameraoutput_type(st, 0);
	b.rowbytes = bytes_for_pixels(st, grab.width);
	b.framebytes = bytes_for_pixels(st, (long long)grab.width * grab.height);

	/* A camera frame: the camera's lines at the binning it reads out. */
	CAMERAADDRESS a{};
	tavocmd.get_output_cameraaddress(a);
	int bh = 0, bv = 0;
	tavocmd.get_binning(bh, bv);
	const long long camerabytes = bv > 0 ? device_bytes_for_pixels(st.value, grab.width) * (a.height / bv) : 0;

	const long long pixellimit = m_grabspec.word[GRABSPEC_BUNDLEPIXELS];
	const long long countlimit = m_grabspec.word[GRABSPEC_BUNDLECOUNT];
	const long long rowlimit = m_grabspec.word[GRABSPEC_BUNDLEROWBYTES];
	const long long totallimit = m_grabspec.word[GRABSPEC_BUNDLETOTALBYTES];
	const long long bufferlimit = m_grabspec.word[GRABSPEC_BUFFERBYTES];
	long long max = 0;
	if (tavocmd.framebundle_scheme == 1 && tavocmd.OBN.is_supported()) {
		int32_t lo = 0, hi = 0, step = 0;
		tavocmd.OBN.get_support_range(lo, hi, step);
		max = hi;
		long long def = tavocmd.OBN.get_valuedefault();
		if (bufferlimit > 0) {
			/* Without the bytes of a camera frame no bundle size fits. */
			if (camerabytes <= 0)
				return 0;
			max = std::min(max, bufferlimit / camerabytes);
		}
		b.min = lo;
		b.valuedefault = std::min(def, max);
	} else if (tavocmd.framebundle_scheme == 1) {
		const long long P = (long long)grab.width * grab.height;
		if (pixellimit != 0) {
			if (P <= 0 || P > pixellimit)
				return 0;
			if (rowlimit > 0 && rowlimit < st.get_input_rowbytes((int)std::min(P, 0x7FFFFFFFLL)))
				return 0;
			max = countlimit;
			if (totallimit != 0)
				max = std::min(max, totallimit / P);
		} else {
			if (b.framebytes > rowlimit)
				return 0;
			max = countlimit;
		}
		b.min = b.valuedefault = 1;
	} else {
		long long views = 1;
		zelo_property *number = work_property(ZELO_IDPROP_NUMBEROFVIEW);
		if (readable(number) && is_sensormode_splitview())
			views = std::max(1LL, (long long)number->get_value(0));
		b.framebytes *= views;
		if (camerabytes <= 0)
			return 0;
		max = bufferlimit / (camerabytes * views);
		/* A buffer of one frame holds no bundle of two: its count is 1. */
		b.min = max == 1 ? 1 : 2;
		b.valuedefault = max == 1 ? 1 : 2;
	}
	if (max < 1)
		return 0;
	b.max = max;
	return 1;
}

int viewtavo::update_properties_framebundle(const TAVO_COMMAND &, int values, int capabilities)
{
	const int kind = tavocmd.framebundle_scheme;
	if ((kind != 1 && kind != 2) || (values == 0 && capabilities == 0))
		return 1;
	zelo_property *mode = work_property(ZELO_IDPROP_FRAMEBUNDLEMODE);
	zelo_property *number = work_property(ZELO_IDPROP_FRAMEBUNDLENUMBER);
	zelo_property *rowbytes = work_property(ZELO_IDPROP_FRAMEBUNDLEROWBYTES);
	zelo_property *framestep = work_property(ZELO_IDPROP_FRAMEBUNDLEFRAMESTEPBYTES);

	FRAMEBUNDLELIMITS b;
	if (!get_framebundle_limits(b)) {
		/* No bundle fits: one frame per buffer. */
		if (mode != nullptr) {
			const int one = 1;
			mode->set_attribute(ATTR_FIXED);
			mode->support_modearray(&one, 1);
			force(mode, 1);
		}
		if (number != nullptr) {
			number->set_attribute(ATTR_FIXED);
			number->support_range(0, 0, 1);
		}
		if (rowbytes != nullptr) {
			rowbytes->set_attribute(ATTR_SIZE);
			rowbytes->support_range(0, 0, 0);
		}
		if (framestep != nullptr && (kind == 1 || b.area)) {
			framestep->set_attribute(ATTR_SIZE);
			framestep->support_range(0, 0, 0);
		}
		return 1;
	}

	if (capabilities) {
		int list[2] = { 1, 2 };
		const int n = value_or(work_property(ZELO_IDPROP_SUBARRAYMODE), 1) == 2 ? 2 : 1;
		if (mode != nullptr) {
			mode->set_attribute(n == 2 ? ATTR_CHOOSABLE : ATTR_FIXED);
			mode->set_attribute_readylocked();
			mode->support_modearray(list, n);
		}
		if (number != nullptr) {
			number->set_attribute(ATTR_CHOOSABLE);
			number->set_attribute_readylocked();
			number->support_range((double)b.min, (double)b.max, 1);
			number->set_valuedefault((double)b.valuedefault);
		}
		size_range(rowbytes, b.rowbytes);
		size_range(framestep, b.framebytes);
	}

	if (values) {
		if (kind == 1) {
			if (writable(mode)) {
				const char letter = tavocmd.OMD.get_value();
				for (const VALUEMAP *row = framebundle_map(); row->code != 0; row++)
					if (row->code == letter)
						force(mode, row->value);
			}
			if (tavocmd.OBN.is_supported() && number != nullptr) {
				long long n = (long long)number->get_userset_lastvalue();
				if (n == 0)
					n = b.valuedefault;
				n = std::min(n, b.max);
				_stack_long(&tavocmd.OBN, (int)n);
				force(number, (double)n);
			}
		} else if (m_opening) {
			if (writable(mode))
				force(mode, 1);
			force(number, (double)b.valuedefault);
		}
		force(rowbytes, (double)b.rowbytes);
		force(framestep, (double)b.framebytes);
	}
	return 1;
}

int viewtavo::set_propertyvalue_framebundle(zelo_property *p, double value)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const int kind = tavocmd.framebundle_scheme;
	if (p->get_id() == ZELO_IDPROP_FRAMEBUNDLEMODE) {
		if (kind == 1) {
			const int r = set_propertyvalue_char(p, &tavocmd.OMD, value, framebundle_map());
			if (r < 0) {
				/* The mode shows the camera's letter again. */
				m_groupupdate[0] |= BUNDLE_CHANGED;
				m_groupupdate[1] |= BUNDLE_CHANGED;
				return r;
			}
		} else if (kind == 2) {
			p->set_value(value);
		} else {
			m_groupupdate[0] |= BUNDLE_CHANGED;
			m_groupupdate[1] |= BUNDLE_CHANGED;
			return 0;
		}
		/* A bundle changes the lines the camera may send: the window
		 * goes out again. */
		const int vpos = ZELO_IDPROP_SUBARRAYVPOS, vsize = ZELO_IDPROP_SUBARRAYVSIZE;
		if (count_viewcopies(vpos) > 1 || count_viewcopies(vsize) > 1) {
			const int o1 = (int)value_or(view_property(vpos, 1), 0);
			const int o2 = (int)value_or(view_property(vpos, 2), 0);
			const int h1 = (int)value_or(view_property(vsize, 1), 0);
			const int h2 = (int)value_or(view_property(vsize, 2), 0);
			set_subarray_splitvert(o1, o2, h1, h2);
		} else {
			set_subarray_vert((int)value_or(work_property(vpos), 0), (int)value_or(work_property(vsize), 0));
		}
		const int r = set_subarray_horz((int)value_or(work_property(ZELO_IDPROP_SUBARRAYHPOS), 0),
						(int)value_or(work_property(ZELO_IDPROP_SUBARRAYHSIZE), 0));
		m_groupupdate[0] |= BUNDLE_CHANGED;
		m_groupupdate[1] |= BUNDLE_CHANGED;
		return r;
	}
	if (p->get_id() == ZELO_IDPROP_FRAMEBUNDLENUMBER) {
		if (kind == 1 && tavocmd.OBN.is_settable())
			_stack_long(&tavocmd.OBN, (int)value);
		p->set_value(value);
		const uint32_t due = BUNDLE_CHANGED & ~TAVOGROUP_TRIGGER;
		m_groupupdate[0] |= due;
		m_groupupdate[1] |= due;
		return 1;
	}
	return ZELOERR_NOTSUPPORT;
}

zelo_property *viewtavo::view_property(int id, int view)
{
	/* Four copies: 2 and 3 are the views; two copies: 1 serves both. */
	const int copies = count_viewcopies(id);
	zelo_property *p = copies == 4 ? get_viewcopy(id, 1 + view) : copies == 2 ? get_viewcopy(id, 1) : nullptr;
	return p != nullptr ? p : work_property(id);
}
