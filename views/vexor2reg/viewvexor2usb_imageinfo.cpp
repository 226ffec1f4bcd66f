/*
 * viewvexor2usb: the image information: what a captured frame looks like
 * (bit depth, size, row and frame bytes for the application and in the
 * capture buffers, the camera's footer), the producers of the stamps and
 * the camera's stamp counter. Everything follows the capture geometry of
 * get_grabarea, formed afresh on every refresh, so the numbers always
 * describe the next capture.
 */
#include "viewvexor2usb.h"

#include "myIIDC2.h"
#include "streamtype.h"
#include "vexor2props.h"
#include "zeloapi4.h"

using namespace vexor2props;

namespace {

enum : int {
	ATTR_INFO = 0x14000, // read-only, described by the stream
	PRODUCER_MODULE = 2,
	PRODUCER_DEVICE = 5,
	// The property has per-channel copies.
	ATTR2_CHANNELS = 0x40000,
	// Copies are numbered from 1, so copy k uses slot k - 1 of an array of this size.
	CHANNEL_COPIES = 2,
};

void range(zelo_property *p, int min, int max, int step)
{
	// Properties the view doesn't have arrive here as null, which lets callers pass on a lookup
	// without testing it.
	if (p == nullptr)
		return;
	p->set_attribute(ATTR_INFO);
	p->support_longrange(min, max, step);
}

// A producer offered as its single mode.
void producer(zelo_property *p, bool camera)
{
	if (p == nullptr)
		return;
	p->reset_support();
	p->set_attribute(ATTR_READONLY);
	// As this is the only mode offered, it is also the property's minimum, which is how the image
	// information later reads the producer back. In reset_stamp 2 counts as no camera stamp and 5
	// as one.
	const int mode = camera ? PRODUCER_DEVICE : PRODUCER_MODULE;
	p->support_modearray(&mode, 1);
}

} // namespace

int viewvexor2usb::update_properties_imageinformation(int values, int capabilities)
{
	if (!values && !capabilities)
		return 1;
	GRABAREAUNIT unit;
	GRABAREA raw = {}, user = {};
	get_grabareaunit(unit, 0, 0);
	// Without a valid sub-array there is no geometry to describe: every property keeps its last
	// state and the refresh still counts as done.
	if (!get_grabarea(unit, raw, user))
		return 1;
	streamtype st;
	get_cameraoutput_type(st, 0);
	const int n = st.bits();
	// Bits are rounded up to whole bytes: 8 bits take 1 byte, 12 and 16 bits take 2.
	const int b = (n + 7) / 8;
	// A data type already chosen is kept. Otherwise 8 bits give 1, 12 bits give 4 if the packed
	// type is supported, and anything else gives 2.
	if (m_datatype == 0)
		m_datatype = n == 8 ? 1 : n == 12 && is_support_pixeltype_packedmono12() ? 4 : 2;
	const bool full = is_full_update() != 0;
	if (full)
		m_bitstype = 1;
	update_capabilities();
	// The pixel type has to be refreshed before the bit depth and buffer pixel type below, which
	// both read it.
	update_property_imagepixeltype(values, capabilities);

	zelo_property *footer = vexor2_property(ZELO_IDPROP_IMAGEFOOTERFORMAT);
	if (full && footer != nullptr) {
		unsigned int mask = 0, code = 0;
		// The camera's second format is mode 3 of the property, not 2: mask 0x3 offers 1 and 3,
		// and code 2 is stored as 3. That is the value on which vexor2_decodefooter switches to
		// its 20-byte layout.
		if (capabilities && m_iidc2->getsupportfooterformat(mask)) {
			array_long list;
			if (mask & 0x1)
				list.append(1);
			if (mask & 0x2)
				list.append(3);
			footer->reset_support();
			footer->set_attribute(ATTR_INFO);
			footer->support_modearray(list);
		}
		if (values && readable(footer) && m_iidc2->getfooterformat(code))
			update_property_value(footer, 0, code == 2 ? 3 : 1);
	}

	zelo_property *colortype = vexor2_property(ZELO_IDPROP_COLORTYPE);
	zelo_property *bits = vexor2_property(ZELO_IDPROP_BITPERCHANNEL);
	zelo_property *channels = vexor2_property(ZELO_IDPROP_NUMBEROFCHANNEL);
	if (capabilities) {
		unsigned int mask = 0;
		if (colortype != nullptr) {
			array_long list;
			if (m_iidc2->getsupportpixelcoding(mask) && (mask & 0x3))
				list.append(1);
			offer(colortype, list, ATTR_STREAM_READONLY, ATTR_STREAM_READONLY);
			colortype->set_valuedefault(colortype->get_valuemax());
		}
		if (bits != nullptr) {
			array_long list;
			// The data type decides first, then the packed pixel type 3, and only then the
			// camera's mask. There bit k stands for k bits directly, so 0x5000 lists 12 and 14.
			if (m_datatype == 1 || m_datatype == 0x40000 || m_datatype == 0x400)
				list.append(8);
			else if (property_value(ZELO_IDPROP_IMAGEPIXELTYPE, 0) == 3)
				list.append(12);
			else if (m_iidc2->getsupportpixelsize(mask))
				for (int k = 9; k <= 16; k++)
					if (mask & (1u << k))
						list.append(k);
			offer(bits, list, ATTR_STREAM_READONLY, ATTR_STREAM_READWRITE);
			bits->set_valuedefault(bits->get_valuemax());
		}
		if (channels != nullptr && m_gainchannels > 0) {
			channels->reset_support();
			channels->set_attribute(ATTR_READONLY);
			channels->support_modearray(&m_gainchannels, 1);
		}
	}
	if (values) {
		// A pixel format set in the view goes before the camera's own. If neither gives one,
		// colour type and bit depth stay as they are; a code not named below counts as 16 bits.
		unsigned int p = m_pixelformat > 0 ? (unsigned)m_pixelformat : 0;
		if (p == 0 && !m_iidc2->getpixelformat(p))
			p = 0;
		if (p != 0) {
			update_property_value(colortype, 0, 1);
			update_property_value(bits, 0, p == 1 ? 8 : p == 2 || p == 3 ? 12 : p == 5 ? 14 : 16);
		}
		if (m_gainchannels > 0)
			update_property_value(channels, 0, m_gainchannels);
	}

	// Sizes and bytes.
	if (capabilities) {
		int h = 0, v = 0;
		get_binning(h, v);
		GRABAREAUNIT u;
		// If the unit can't be had, all size and byte ranges keep their earlier limits.
		if (get_subarray_areaunit(u, h, v) >= 0) {
			// Sensor limits are divided by the camera's binning and the digital binning together:
			// 2048 pixels with 2 of each give a width of at most 512.
			const int fh = h * digitalbinning_horz(), fv = v * digitalbinning_vert();
			const int wmax = u.hsize_max / fh, hmax = u.vsize_max / fv;
			const int wmin = u.hsize_min / fh, hmin = u.vsize_min / fv;
			for (int id : { ZELO_IDPROP_IMAGEWIDTH, ZELO_IDPROP_FRAMEWIDTH })
				range(vexor2_property(id), wmin, wmax, 1);
			for (int id : { ZELO_IDPROP_IMAGEHEIGHT, ZELO_IDPROP_FRAMEHEIGHT })
				range(vexor2_property(id), hmin, hmax, 1);
			// Row bytes move in steps of one pixel, b bytes, up to the widest row; the frame bytes
			// below multiply that by the tallest image.
			for (int id : { ZELO_IDPROP_IMAGEROWBYTES, ZELO_IDPROP_FRAMEROWBYTES })
				range(vexor2_property(id), b, wmax * b, b);
			for (int id : { ZELO_IDPROP_IMAGEFRAMEBYTES, ZELO_IDPROP_FRAMEFRAMEBYTES })
				range(vexor2_property(id), b, wmax * b * hmax, b);
			range(vexor2_property(ZELO_IDPROP_BUFFERROWBYTES), b, wmax * b, 1);
			range(vexor2_property(ZELO_IDPROP_BUFFERFRAMEBYTES), b, hmax * wmax * b, 1);
			if (full) {
				range(vexor2_property(ZELO_IDPROP_BUFFERTOPOFFSETBYTES), 0, 0, 0);
				range(vexor2_property(ZELO_IDPROP_IMAGETOPOFFSETBYTES), 0, 0, 0);
				zelo_property *pixeltype = vexor2_property(ZELO_IDPROP_BUFFERPIXELTYPE);
				if (pixeltype != nullptr) {
					array_long list;
					if (m_capability_datatype & 0x1)
						list.append(1);
					if (m_capability_datatype & 0x2)
						list.append(2);
					if (is_support_pixeltype_packedmono12())
						list.append(3);
					pixeltype->reset_support();
					pixeltype->set_attribute(ATTR_INFO);
					pixeltype->support_modearray(list);
					zelo_property *image = vexor2_property(ZELO_IDPROP_IMAGEPIXELTYPE);
					if (image != nullptr)
						pixeltype->set_valuedefault(image->get_valuedefault());
				}
			}
			if (is_camera_support_dualenergy())
				offer_imagechannels(wmax, b);
		}
	}
	if (values) {
		// The application sees only the user area, its rows packed without gaps: 512 by 256 pixels
		// of 2 bytes give rows of 1024 and a frame of 262144 bytes.
		const int w = user.width, hh = user.height;
		const int rowbytes = w * b, framebytes = hh * rowbytes;
		store_property(ZELO_IDPROP_IMAGEWIDTH, w);
		store_property(ZELO_IDPROP_FRAMEWIDTH, w);
		store_property(ZELO_IDPROP_IMAGEHEIGHT, hh);
		store_property(ZELO_IDPROP_FRAMEHEIGHT, hh);
		store_property(ZELO_IDPROP_IMAGEROWBYTES, rowbytes);
		store_property(ZELO_IDPROP_FRAMEROWBYTES, rowbytes);
		store_property(ZELO_IDPROP_IMAGEFRAMEBYTES, framebytes);
		store_property(ZELO_IDPROP_FRAMEFRAMEBYTES, framebytes);
		// The footer follows the last image row directly, so it starts where the frame's bytes
		// end.
		if (is_property_readable(ZELO_IDPROP_IMAGEFOOTERTOPOFFSETBYTES))
			store_property(ZELO_IDPROP_IMAGEFOOTERTOPOFFSETBYTES, framebytes);
		if (full)
			store_property(ZELO_IDPROP_IMAGETOPOFFSETBYTES, 0);
		if (is_support_primaryattachbuffer() || is_support_localprimarybuffer()) {
			// Whole raw frames; a packed stream unpacked unless the data
			// type keeps it packed.
			const bool packed = (st.value & 0x300) == 0x200;
			const int rawrow = packed && m_datatype != 4 ? raw.width * 2 : st.get_input_rowbytes(raw.width);
			store_property(ZELO_IDPROP_BUFFERROWBYTES, rawrow);
			// The buffer holds the whole raw frame, so this offset leads to the user area's first
			// pixel: full raw rows down to its top, then the bytes left of it. Top 4 with rows of
			// 4096 bytes and 32 bytes to the left gives 16416.
			store_property(ZELO_IDPROP_BUFFERTOPOFFSETBYTES,
				       user.top * rawrow + st.get_input_rowbytes(user.left));
			store_property(ZELO_IDPROP_BUFFERFRAMEBYTES, raw.height * rawrow);
		} else {
			// Otherwise the buffer holds just the user area, so its rows and frame match the
			// application's and nothing comes before the first pixel.
			store_property(ZELO_IDPROP_BUFFERROWBYTES, rowbytes);
			store_property(ZELO_IDPROP_BUFFERTOPOFFSETBYTES, 0);
			store_property(ZELO_IDPROP_BUFFERFRAMEBYTES, framebytes);
		}
		set_dimension_param(st, raw, user, m_footerbytes);
		if (full)
			store_property(ZELO_IDPROP_IMAGETOPOFFSETBYTES, 0);
		store_property(ZELO_IDPROP_BUFFERPIXELTYPE, property_value(ZELO_IDPROP_IMAGEPIXELTYPE, 0));
		if (is_camera_support_dualenergy())
			split_imagechannels(w, st);
	}

	// Stamps.
	zelo_property *stamp = vexor2_property(ZELO_IDPROP_IMAGECAMERASTAMP);
	zelo_property *timeproducer = vexor2_property(ZELO_IDPROP_TIMESTAMPPRODUCER);
	zelo_property *frameproducer = vexor2_property(ZELO_IDPROP_FRAMESTAMPPRODUCER);
	if (capabilities && full) {
		// Bits 0 and 1 of m_footerinq tell whether the camera supplies the time and the frame
		// stamp; bit 2 must be set before the stamp counter is offered.
		producer(timeproducer, (m_footerinq & 0x1) != 0);
		producer(frameproducer, (m_footerinq & 0x2) != 0);
		double min, max, step, def;
		if ((m_footerinq & 0x4) && stamp != nullptr && m_iidc2->getsupportcamerastamp(min, max, step, def)) {
			stamp->set_attribute(ATTR_STREAM_READWRITE);
			stamp->set_attribute_readylocked();
			stamp->support_longrange((int)min, (int)max, 1);
			stamp->set_valuedefault(def);
		}
	}
	if (values && full) {
		// Each producer has one mode, so its minimum is the mode just offered.
		if (timeproducer != nullptr)
			update_property_value(timeproducer, 0, timeproducer->get_valuemin());
		if (frameproducer != nullptr)
			update_property_value(frameproducer, 0, frameproducer->get_valuemin());
		double counter = 0;
		if (readable(stamp) && m_iidc2->getcamerastamp(counter))
			update_property_value(stamp, 0, counter);
	}
	return 1;
}

/*
 * A dual-energy camera lays its channels side by side in each line: IMAGE
 * WIDTH and IMAGE TOP OFFSET BYTES get a read-only copy per channel, its
 * width and where its bytes start in the line.
 */
void viewvexor2usb::offer_imagechannels(int wmax, int bytes)
{
	zelo_property *width = vexor2_property(ZELO_IDPROP_IMAGEWIDTH);
	zelo_property *offset = vexor2_property(ZELO_IDPROP_IMAGETOPOFFSETBYTES);
	for (zelo_property *p : { width, offset }) {
		if (p == nullptr)
			continue;
		// Copies made before the property takes its channels hold one
		// value each.
		if (is_full_update())
			make_channelcopies(p);
		p->set_attribute2(ATTR2_CHANNELS, 0);
		p->support_channel(m_gainchannels);
	}
	// The widest line is shared equally, 2048 pixels over two channels giving 1024 each. Offsets
	// reach up to one part's bytes, where the second channel then begins. The division needs
	// m_gainchannels above 0.
	const int part = wmax / m_gainchannels;
	for (int k = 1; k <= CHANNEL_COPIES; k++) {
		range(channelcopy(width, k), 0, part, 1);
		range(channelcopy(offset, k), 0, bytes * part, 1);
	}
}

void viewvexor2usb::split_imagechannels(int width, const streamtype &st)
{
	zelo_property *widthprop = vexor2_property(ZELO_IDPROP_IMAGEWIDTH);
	zelo_property *offsetprop = vexor2_property(ZELO_IDPROP_IMAGETOPOFFSETBYTES);
	int widths[CHANNEL_COPIES];
	if ((int)property_value(ZELO_IDPROP_SUBARRAYMODE, 1) == 2) {
		// The channels' parts of the sub-array, at the binning now.
		int h = 0, v = 0;
		get_binning(h, v);
		// The binning divides the widths below, so a value of 0 or less is taken as 1.
		if (h <= 0)
			h = 1;
		zelo_property *hsize = vexor2_property(ZELO_IDPROP_SUBARRAYHSIZE);
		for (int k = 1; k <= CHANNEL_COPIES; k++) {
			zelo_property *part = channelcopy(hsize, k);
			// The two parts may differ in width, unlike the equal halves used without a sub-array.
			// A part of 600 pixels at binning 2 becomes 300; a missing copy counts as 0.
			widths[k - 1] = part != nullptr ? (int)part->get_value(0) / h : 0;
		}
	} else {
		for (int k = 1; k <= CHANNEL_COPIES; k++)
			widths[k - 1] = width / m_gainchannels;
	}
	// Each channel starts where the previous one ends: with widths 300 and 212 at 2 bytes a pixel,
	// the offsets are 0 and 600. The sum runs on even if a copy is missing.
	int top = 0;
	for (int k = 1; k <= CHANNEL_COPIES; k++) {
		if (zelo_property *copy = channelcopy(widthprop, k))
			copy->set_value(widths[k - 1], 0, 1);
		if (zelo_property *copy = channelcopy(offsetprop, k))
			copy->set_value(top, 0, 1);
		top += st.get_output_rowbytes(widths[k - 1]);
	}
}

int viewvexor2usb::set_propertyvalue_imageinformation(zelo_property *prop, double value)
{
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	// The stamp counter is the one property of this group written here; another is turned down
	// even if it is writable and the value fits.
	if (prop->get_id() != ZELO_IDPROP_IMAGECAMERASTAMP)
		return ZELOERR_INVALIDPROPERTYID;
	// The camera is written first, so the property keeps its old value if the write fails.
	if (!m_iidc2->setcamerastamp(value))
		return ZELOERR_FAILWRITECAMERA;
	prop->set_value(value, 0, 1);
	return 1;
}
