/*
 * viewiidc: the image information group. What a captured frame looks like
 * (colour type and depth, sizes, row and frame bytes, footer and buffer
 * layout, pixel types, stamp producers) is derived from the grab area, the
 * camera output record and a few grabber queries.
 */
#include "viewiidc.h"

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

/* Pixel types offered, with their capability bits. */
const struct {
	// A type of 0 ends the table, so the loop over it needs no count.
	int type;
	uint32_t bit;
} pixeltypes[] = {
	{ 1, 0x1 }, { 2, 0x2 }, { 0x21, 0x40000 }, { 0x22, 0x100000 }, { 0x29, 0x400 }, { 0x2A, 0x1000 },
	{ 0x16, 0x2000000 }, { 0, 0 },
};

// A step of 0 or less selects support_range without a step; this is how the 0 from pixel_bytes for
// packed data passes through. Absent properties are skipped.
void longrange(zelo_property *p, int attr, int min, int max, int step)
{
	if (p == nullptr)
		return;
	p->set_attribute(attr);
	if (step > 0)
		p->support_longrange(min, max, step);
	else
		p->support_range(min, max);
}

void setvalue(zelo_property *p, double v)
{
	if (p != nullptr)
		p->set_value(v, 0, 1);
}

/* Bytes per pixel for the ranges: 0 for packed 12-bit data. */
int pixel_bytes(const streamtype &st)
{
	const uint32_t word = (uint32_t)st.value;
	const uint32_t kind = word & 0xFC00; // the byte-swap bit does not change the size
	if (kind == 0x3000 || st.packedoutput)
		return 0;
	// Bits are rounded up to whole bytes: 12 bits give (12 + 7) / 8 = 2 bytes, and a colour kind
	// with 8 bits gives 1 * 3 = 3.
	int b = ((int)(word & 0x7F) + 7) / 8;
	if (streamtype_is_colorkind(kind))
		b *= 3;
	if (kind == 0x4000 || kind == 0x4400 || kind == 0x7000 || kind == 0x7400)
		b /= 2;
	return b;
}

bool is_bundlekind(const streamtype &st)
{
	// The mask leaves out bit 29, so a top hex digit of 5 or 7 marks a bundle.
	return ((uint32_t)st.value & 0xD0000000u) == 0x50000000u;
}

} // namespace

int viewiidc::update_property_imagepixeltype(int values, int attributes)
{
	update_capabilities();
	return viewgrab::update_property_imagepixeltype(values, attributes);
}

// A refresh reads the grab area, output type and footer first, then sets the ranges, the plain
// values, the pixel-type word, and last the sizes. The order matters: the value part asks
// readable() about properties whose attributes are set in the attribute part, and the buffer pixel
// type copies from the image pixel type.
int viewiidc::update_properties_imageinformation(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	GRABAREAUNIT unit;
	GRABAREA raw, user;
	get_grabareaunit(unit, 0, 0);
	// Without a grab area no size can be derived; the properties keep their old state and the
	// refresh still returns 1.
	if (get_grabarea(unit, raw, user) <= 0)
		return 1;
	streamtype st;
	get_cameraoutput_type(st, -1);
	const bool bundle = is_bundlekind(st);
	const int bundlen = bundle ? get_framebundle_number() : 1;
	int h = 1, v = 1;
	get_binning(h, v);
	zelo_property *footerformat = prop(ZELO_IDPROP_IMAGEFOOTERFORMAT);
	const bool split = is_sensormode_splitview() != 0;

	// The footer: the camera's own one follows the image in the frame;
	// otherwise it only counts in the buffer.
	int f = 0;
	bool follows = false;
	// A model whose frames carry the camera's footer shows format 3 from
	// its first refresh on (the format is made readable below).
	const bool appended = readable(footerformat) ? footerformat->get_value(0) == 3 : footer_kind == 3;
	if (appended) {
		int a = 0, b = 0;
		if (get_append_footerinfo(a, b))
			f = a;
		// Stays true even if the footer query gives nothing; f is then 0 and the sizes cover the
		// pixels alone.
		follows = true;
	} else {
		int bytes = 0;
		if (is_support_primaryallocframe() && m_grabber->iidc_getfooterbytes(bytes) >= 0)
			f = bytes;
	}

	if (attributes) {
		int s = 0;
		zelo_property *colortype = prop(ZELO_IDPROP_COLORTYPE);
		if (colortype != nullptr && m_grabber->iidc_getsupportcolortype(s) >= 0) {
			// Each mapped bit adds one property value in rising order and the last one becomes the
			// default: s = 0x5 offers 1 and 3 with 3 as default.
			array_long list;
			if (s & 0x1)
				list.append(1);
			if (s & 0x2)
				list.append(2);
			if (s & 0x4)
				list.append(3);
			if (s & 0x10)
				list.append(6);
			colortype->set_attribute(0x210000);
			colortype->set_attribute_readylocked();
			colortype->reset_support();
			colortype->support_modearray(list);
			if (list.count() > 0)
				colortype->set_valuedefault(list[list.count() - 1]);
		}
		zelo_property *bits = prop(ZELO_IDPROP_BITPERCHANNEL);
		s = 0;
		if (bits != nullptr && m_grabber->iidc_getsupportbitsperchannel(s) >= 0) {
			array_long list;
			// Bit n stands for n bits per channel: 0x1100 offers 8 and 12, and 12 becomes the
			// default.
			for (int n = 8; n <= 16; n++) {
				if (s & (1 << n))
					list.append(n);
			}
			bool fixed = list.count() == 1;
			// This sensor category does not offer the choice: two or more depths collapse to 16 or
			// 14 by bit 0 of adjustment_setting, and the fixed attribute drops the 0x20000 bit.
			if (sensor_category == 7 && list.count() >= 2) {
				list.clear();
				list.append((adjustment_setting & 0x1) ? 16 : 14);
				fixed = true;
			}
			bits->set_attribute(fixed ? 0x210000 : 0x230000);
			bits->set_attribute_readylocked();
			bits->reset_support();
			bits->support_modearray(list);
			if (list.count() > 0)
				bits->set_valuedefault(list[list.count() - 1]);
		}
		if (m_opening && footer_kind > 0 && footerformat != nullptr) {
			footerformat->set_attribute(0x10000);
			footerformat->reset_support();
			footerformat->support_mode(footer_kind == 3 ? 3 : 1);
		}

		GRABAREAUNIT sizes = unit;
		// Here the limits come from the sub-array unit and are divided by the digital binning: a
		// maximum of 2048 with a factor of 2 becomes 1024.
		if (split || is_primary_subarray_too_coarse()) {
			int hb = 0, vb = 0;
			get_subarray_areaunit(sizes, hb, vb);
			const int dh = (int)value_of(ZELO_IDPROP_DIGITALBINNINGHORZ, 1);
			const int dv = (int)value_of(ZELO_IDPROP_DIGITALBINNINGVERT, 1);
			if (dh > 1) {
				sizes.hsize_min /= dh;
				sizes.hsize_max /= dh;
			}
			if (dv > 1) {
				sizes.vsize_min /= dv;
				sizes.vsize_max /= dv;
			}
		}
		for (int id : { ZELO_IDPROP_IMAGEWIDTH, ZELO_IDPROP_FRAMEWIDTH })
			longrange(prop(id), 0x14000, sizes.hsize_min, sizes.hsize_max, 1);
		for (int id : { ZELO_IDPROP_IMAGEHEIGHT, ZELO_IDPROP_FRAMEHEIGHT })
			longrange(prop(id), 0x14000, sizes.vsize_min, sizes.vsize_max, 1);
		if (oemcutoff_width > 0) {
			// The cutoff size is divided by the binning; a factor of 0 counts as 1. Minimum and
			// maximum are equal, so the range holds one value.
			const int cw = oemcutoff_width / (h > 0 ? h : 1), ch = oemcutoff_height / (v > 0 ? v : 1);
			longrange(prop(ZELO_IDPROP_OEMCUTOFFIMAGEWIDTH), 0x14000, cw, cw, 1);
			longrange(prop(ZELO_IDPROP_OEMCUTOFFIMAGEHEIGHT), 0x14000, ch, ch, 1);
		}

		const int b = pixel_bytes(st);
		const int rmax = rowbytes_of(st, sizes.hsize_max);
		int rowmin = b, rowmax = rmax;
		if (bundle) {
			// An image row of a bundle spans all rows of one frame: a raw height of 800 with 100
			// frames gives 8 rows, so both limits are multiplied by 8.
			rowmin *= raw.height / (bundlen > 0 ? bundlen : 1);
			rowmax *= raw.height / (bundlen > 0 ? bundlen : 1);
		}
		longrange(prop(ZELO_IDPROP_IMAGEROWBYTES), 0x14000, rowmin, rowmax, b);
		longrange(prop(ZELO_IDPROP_FRAMEROWBYTES), 0x14000, b, rmax, b);
		int framemax = rmax * sizes.vsize_max + (follows ? f : 0);
		int framemin = b;
		if (bundle) {
			framemax *= bundlen;
			framemin *= bundlen;
		}
		zelo_property *imageframe = prop(ZELO_IDPROP_IMAGEFRAMEBYTES);
		if (split && has_viewcopies()) {
			set_multiprop_attribute(imageframe, 0x14000, 0, 0);
			if (imageframe != nullptr) {
				if (b > 0)
					imageframe->support_longrange(framemin, framemax, b);
				else
					imageframe->support_range(framemin, framemax);
			}
		} else {
			longrange(imageframe, 0x14000, framemin, framemax, b);
		}
		longrange(prop(ZELO_IDPROP_FRAMEFRAMEBYTES), 0x14000, framemin, framemax, b);
		longrange(prop(ZELO_IDPROP_IMAGEFOOTERTOPOFFSETBYTES), 0x14000, 0, framemax - f, 0);
		if (m_opening) {
			longrange(prop(ZELO_IDPROP_IMAGETOPOFFSETBYTES), 0x14000, 0, 0, 0);
			longrange(prop(ZELO_IDPROP_BUFFERTOPOFFSETBYTES), 0x14000, 0, 0, 0);
		}
		longrange(prop(ZELO_IDPROP_BUFFERROWBYTES), 0x14000, b, rmax, b);
		// A buffer holds each frame's footer once, following the image or not.
		const int buffermax = follows ? framemax : framemax + f * (bundle ? bundlen : 1);
		longrange(prop(ZELO_IDPROP_BUFFERFRAMEBYTES), 0x14000, framemin, buffermax, b);


		if (m_opening) {
			int counter = 0;
			// A failed query counts as no camera counters, which selects mode 2 for both stamp
			// producers.
			if (m_grabber->iidc_getsupportcameracounter(counter) < 0)
				counter = 0;
			zelo_property *tsp = prop(ZELO_IDPROP_TIMESTAMPPRODUCER);
			zelo_property *fsp = prop(ZELO_IDPROP_FRAMESTAMPPRODUCER);
			if (tsp != nullptr) {
				tsp->set_attribute(0x10000);
				tsp->reset_support();
				tsp->support_mode((counter & 0x1) ? 5 : 2);
			}
			if (fsp != nullptr) {
				fsp->set_attribute(0x10000);
				fsp->reset_support();
				fsp->support_mode((counter & 0x2) ? 5 : 2);
			}
			zelo_property *stamp = prop(ZELO_IDPROP_IMAGECAMERASTAMP);
			double min = 0, max = 0, step = 0, def = 0;
			// If this bit is missing or the query fails, the stamp gets no attribute here, and the
			// value part below skips it unless it is readable.
			if ((counter & 0x4) && stamp != nullptr &&
			    m_grabber->get_zeloprop_attr(ZELO_IDPROP_IMAGECAMERASTAMP, min, max, step, def) >= 0) {
				stamp->set_attribute(0x230000);
				stamp->set_attribute_readylocked();
				stamp->support_longrange((int)min, (int)max, 1);
				stamp->set_valuedefault(def);
			}
		}
	}

	// Values.
	if (values) {
		int c = 0;
		if (m_grabber->iidc_getcolortype(c) >= 0)
			setvalue(prop(ZELO_IDPROP_COLORTYPE), c);
		if (m_grabber->iidc_getbitsperchannel(c) >= 0)
			setvalue(prop(ZELO_IDPROP_BITPERCHANNEL), c);
		// Opening offers a single format, so the minimum is that format.
		if (m_opening && readable(footerformat))
			setvalue(footerformat, footerformat->get_valuemin());
	}

	// The pixel-type word follows the output record at every refresh.
	const uint32_t offered = pixeltype_capability;
	const uint32_t kind = (uint32_t)st.value & 0xFC80;
	const int bits = (int)((uint32_t)st.value & 0x7F);
	if (streamtype_is_colorkind(kind)) {
		// Three channels of 8 bits select 0x40000 and other sums up to 48 bits select 0x100000;
		// beyond that the word keeps its previous value.
		if (3 * bits == 24)
			pixeltype_capability = 0x40000;
		else if (3 * bits <= 48)
			pixeltype_capability = 0x100000;
		if (m_opening)
			colorkind = 4;
	} else {
		// 8 bits select pixel type 1; other depths select type 2, or type 0x16 in sensor mode 15.
		if (bits == 8)
			pixeltype_capability = 1;
		else
			pixeltype_capability = value_of(ZELO_IDPROP_SENSORMODE) == 15 ? 0x2000000 : 2;
		if (m_opening)
			colorkind = 1;
	}
	update_property_imagepixeltype(values, attributes);

	// The buffer offers the pixel types of the word just set, so that it
	// can take the image's type below: offered from the word of the
	// refresh before, a changed type stayed out of the list and the
	// buffer kept naming the old one.
	zelo_property *bufferpixel = prop(ZELO_IDPROP_BUFFERPIXELTYPE);
	if (bufferpixel != nullptr && (attributes || pixeltype_capability != offered)) {
		array_long list;
		for (int i = 0; pixeltypes[i].type != 0; i++) {
			if (pixeltype_capability & pixeltypes[i].bit)
				list.append(pixeltypes[i].type);
		}
		bufferpixel->set_attribute(0x14000);
		bufferpixel->reset_support();
		bufferpixel->support_modearray(list);
		zelo_property *imagepixel = prop(ZELO_IDPROP_IMAGEPIXELTYPE);
		if (imagepixel != nullptr)
			bufferpixel->set_valuedefault(imagepixel->get_valuedefault());
	}

	if (values) {
		const int w = user.width, ht = user.height;
		const int r = rowbytes_of(st, w);
		// Pixels plus footer make one frame: r = 4096, ht = 8 and a following footer of 64 bytes
		// give 32768 + 64 = 32832.
		const int single = r * ht + (follows ? f : 0);
		setvalue(prop(ZELO_IDPROP_IMAGEWIDTH), w);
		setvalue(prop(ZELO_IDPROP_FRAMEWIDTH), w);
		setvalue(prop(ZELO_IDPROP_IMAGEHEIGHT), ht);
		setvalue(prop(ZELO_IDPROP_FRAMEHEIGHT), ht);
		if (oemcutoff_width > 0) {
			setvalue(prop(ZELO_IDPROP_OEMCUTOFFIMAGEWIDTH), oemcutoff_width / (h > 0 ? h : 1));
			setvalue(prop(ZELO_IDPROP_OEMCUTOFFIMAGEHEIGHT), oemcutoff_height / (v > 0 ? v : 1));
		}
		setvalue(prop(ZELO_IDPROP_FRAMEROWBYTES), r);
		setvalue(prop(ZELO_IDPROP_FRAMEFRAMEBYTES), single);
		if (follows)
			setvalue(prop(ZELO_IDPROP_IMAGEFOOTERTOPOFFSETBYTES), r * ht);
		int imagerow = r, imageframe = single;
		// In a bundle one image row is a whole frame with its following footer, so 100 such frames
		// give a row of 32832 and an image frame of 3283200 bytes.
		if (bundle) {
			imagerow = single;
			imageframe = single * bundlen;
		}
		setvalue(prop(ZELO_IDPROP_IMAGEROWBYTES), imagerow);
		zelo_property *framebytes = prop(ZELO_IDPROP_IMAGEFRAMEBYTES);
		if (split && has_viewcopies()) {
			// The main property covers both views, so it gets twice the size each view copy gets.
			setvalue(framebytes, 2 * imageframe);
			for (int c = 0; c < 4; c++)
				setvalue(viewcopy(IIDCCOPY_IMAGEFRAMEBYTES, c), imageframe);
		} else {
			setvalue(framebytes, imageframe);
		}
		if (m_opening)
			setvalue(prop(ZELO_IDPROP_IMAGETOPOFFSETBYTES), 0);

		if (is_support_primaryattachbuffer() || is_support_localprimarybuffer()) {
			streamtype out;
			if (m_grabber->get_grabout_streamtype(out) < 0)
				out = st;
			// The buffer holds the raw area, while the image is the user area inside it; the top
			// offset below therefore skips user.top buffer rows plus the bytes left of the image.
			const int bufrow = rowbytes_of(out, raw.width);
			const int bufframe = bufrow * (bundle ? raw.height / (bundlen > 0 ? bundlen : 1) : raw.height);
			setvalue(prop(ZELO_IDPROP_BUFFERROWBYTES), bufrow);
			// f is added before multiplying, so a bundle counts one footer for each frame.
			setvalue(prop(ZELO_IDPROP_BUFFERFRAMEBYTES), (bufframe + f) * (bundle ? bundlen : 1));
			setvalue(prop(ZELO_IDPROP_BUFFERTOPOFFSETBYTES),
				 rowbytes_of(out, user.left) + bufrow * user.top);
		} else {
			setvalue(prop(ZELO_IDPROP_BUFFERROWBYTES), imagerow);
			setvalue(prop(ZELO_IDPROP_BUFFERFRAMEBYTES), imageframe);
			setvalue(prop(ZELO_IDPROP_BUFFERTOPOFFSETBYTES), 0);
		}
		zelo_property *imagepixel = prop(ZELO_IDPROP_IMAGEPIXELTYPE);
		if (imagepixel != nullptr)
			setvalue(prop(ZELO_IDPROP_BUFFERPIXELTYPE), imagepixel->get_value(0));

		if (m_opening) {
			zelo_property *tsp = prop(ZELO_IDPROP_TIMESTAMPPRODUCER);
			zelo_property *fsp = prop(ZELO_IDPROP_FRAMESTAMPPRODUCER);
			if (tsp != nullptr)
				setvalue(tsp, tsp->get_valuemin());
			if (fsp != nullptr)
				setvalue(fsp, fsp->get_valuemin());
			zelo_property *stamp = prop(ZELO_IDPROP_IMAGECAMERASTAMP);
			double value = 0;
			if (readable(stamp) && m_grabber->get_zeloprop_value(ZELO_IDPROP_IMAGECAMERASTAMP, value) >= 0)
				setvalue(stamp, value);
		}
	}
	// Runs at every refresh that got a grab area, attributes-only ones included.
	set_dimension_param(st, raw, user, f);
	return 1;
}

// The camera is written first and the property changes only on success, so a refused value does
// not show as set.
int viewiidc::set_propertyvalue_imageinformation(zelo_property *p, double v)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(v))
		return ZELOERR_INVALIDPARAM;
	int r;
	switch (p->get_id()) {
	case ZELO_IDPROP_BITPERCHANNEL:
		r = m_grabber->iidc_setbitsperchannel((int)v);
		if (r < 0)
			return r;
		// The output data mode group is raised too, since the depth it goes with has changed.
		raise_groups(IIDCGROUP_OUTPUTDATAMODE, IIDCGROUP_OUTPUTDATAMODE);
		p->set_value(v, 0, 1);
		return r;
	case ZELO_IDPROP_IMAGEPIXELTYPE:
		r = setvalue_datatype(get_datatype_from_pixeltype(v));
		if (r >= 0)
			p->set_value(v, 0, 1);
		return r;
	// Any other id that passes the checks is sent to the camera as the stamp, so a new writable
	// property of this group needs its own case.
	default:
		r = m_grabber->set_zeloprop_value(ZELO_IDPROP_IMAGECAMERASTAMP, v);
		if (r >= 0)
			p->set_value(v, 0, 1);
		return r;
	}
}

int viewiidc::inquire_propertyvalue_imageinformation(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}
