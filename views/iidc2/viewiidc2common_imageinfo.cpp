// The image information of the IIDC2 register views: the stream type the
// camera sends, what one frame looks like and where it lies in the buffers
// (image, frame and buffer geometry with the appended footer and frame
// bundles), the pixel type, colour type and bits per channel with their
// writes, the frame geometry the view base allocates by, and the footer
// format and stamp producers.
#include "viewiidc2common.h"

#include <string.h>

#include "iidc2param.h"
#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

// The stream word is built in steps: pixel format, bundle bits, mono mask, mirror code, and last
// the application's orientation. Its low 7 bits are the bits per pixel, which pixelstep() and the
// data type choice below read back: 0x320C and 0x30C both give 12, 0x310 gives 16. The second
// parameter is not used.
int viewiidc2common::get_cameraoutput_type(streamtype &st, int)
{
	unsigned int format = m_currentpixelformat;
	// The camera is asked only while no format is cached and no capture runs. If it cannot be
	// asked or does not answer, the stream counts as mono 16, so a caller still gets a usable
	// type.
	if (format == 0 && (m_iidc2 == nullptr || viewgrab::is_busy() || !m_iidc2->getpixelformat(format)))
		format = 4;
	uint32_t word;
	switch (format) {
	case 1: // mono 8
		word = 0x8;
		break;
	case 3: // packed mono 12
		word = 0x320C;
		break;
	case 2: // mono 12
		word = 0x30C;
		break;
	default: // mono 16, mono 14
		word = 0x310;
		break;
	}
	if (is_framebundlemode_on())
		word |= 0x70000000u;
	// Only the kind bits go, the depth stays. Of the words above only packed mono 12 changes,
	// 0x320C to 0x20C, so later tests for 0x320C no longer match it.
	if (is_monooutput())
		word &= ~0xFC80u;
	// A USB3 camera that reads its columns or counts its rows from the
	// other edge sends its frames mirrored or upside down: the copies turn
	// them back (the orientation code's mirror 1, flip 2, both 3).
	if (m_usbview) {
		const uint32_t mirror = (is_horizontalmirror() ? 1u : 0u) | (is_verticalmirror() ? 2u : 0u);
		// The code takes bits 24 and 25, clear of the bundle bits 28 to 30: mirrored and flipped
		// together give 0x03000000.
		word |= mirror << 24;
	}
	streamtype out((streamtype_value)word);
	// This depends on m_datatype, so a stream type fetched before the data type is chosen has to
	// be fetched again.
	out.packedoutput = m_datatype == 4 ? 1 : 0;
	if (m_usbview && is_necessary_bidirection_imageprocess())
		out.readoutbidirection = 1;
	// The application's output orientation and rotation fold into the
	// same code, so one copy both undoes the camera's mirroring and
	// applies what the application asked for.
	st = _process_orientation_rotation_streamtype(out);
	return 1;
}

namespace {

// The smallest row-bytes step of a stream: one pixel's bytes, 3 for two
// packed pixels, half a pixel's bytes for the two-area kinds when whole.
int pixelstep(const streamtype &st)
{
	if (st.packedoutput)
		return 3;
	const uint32_t word = (uint32_t)st.value;
	const int bits = (int)(word & 0x7F);
	// Rounds up to whole bytes: 8 bits give 1, 12 and 16 bits give 2. Zero bits give 0, which the
	// return turns into 1 so that a range step is never 0.
	int bytes = bits > 0 ? (bits - 1) / 8 + 1 : 0;
	const uint32_t kind = word & 0xFC80;
	if (streamtype_is_colorkind(kind))
		bytes *= 3;
	// An odd byte count cannot be halved and stays as it is: 2 bytes become 1, 1 byte stays 1.
	if ((kind == 0x4000 || kind == 0x4400 || kind == 0x7000 || kind == 0x7400) && bytes % 2 == 0)
		bytes /= 2;
	return bytes > 0 ? bytes : 1;
}

// Makes a property a plain range. A null property is skipped, so callers can pass the result of
// prop() or viewcopy() unchecked.
void geometry(zelo_property *p, double min, double max, double step)
{
	if (p == nullptr)
		return;
	p->set_attribute(0x14000);
	p->support_range(min, max, step);
}

void setvalue(zelo_property *p, double v)
{
	if (p != nullptr)
		p->set_value(v, 0, 1);
}

} // namespace

// Refreshes ranges (attributes) and current numbers (values) from one reading of the grab area and
// the stream type. Ranges come first, then values, then m_dimension through set_dimension_param(),
// and last the plain properties take over from the active view copy. A grab area that cannot be
// read ends the refresh before a property is touched, and its code is returned.
int viewiidc2common::update_properties_imageinformation(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	GRABAREAUNIT unit;
	GRABAREA area, area2;
	get_grabareaunit(unit, 0, 0);
	const int got = get_grabarea(unit, area, area2);
	if (got <= 0)
		return got;

	streamtype st;
	get_cameraoutput_type(st, -1);
	const uint32_t word = (uint32_t)st.value;
	// The data type is derived from the stream only while it is still 0; a type set later by a
	// write is kept.
	if (m_datatype == 0) {
		const int bits = (int)(word & 0x7F);
		if (streamtype_is_colorkind(word & 0xFC80)) {
			// Three channels of 8 bits make 24 and give 0x40000; three of 12 make 36 and give
			// 0x100000.
			m_datatype = 3 * bits <= 24 ? 0x40000 : 0x100000;
			if (m_opening)
				m_bitstype = 4;
		} else {
			// Mono 8 gives 1. Mono 12 gives the packed type 4 only on a view that is not USB and
			// supports it; other depths give 2.
			m_datatype = bits == 8 ? 1 : (!m_usbview && bits == 12 && is_support_pixeltype_packedmono12() ? 4 : 2);
			if (m_opening)
				m_bitstype = 1;
		}
		// Fetched again because packedoutput follows m_datatype, which may just have been set. The
		// pixel step and row bytes below rely on it.
		get_cameraoutput_type(st, -1);
	}
	// Comes before the bits per channel, whose list tests the IMAGEPIXELTYPE value, and before the
	// buffer pixel type, which copies this property's default and value.
	update_property_imagepixeltype(values, attributes);
	if (m_opening)
		update_properties_stampinfo(values, attributes);

	zelo_property *colortype = prop(ZELO_IDPROP_COLORTYPE);
	zelo_property *bitsper = prop(ZELO_IDPROP_BITPERCHANNEL);
	if (attributes && colortype != nullptr && m_iidc2 != nullptr) {
		// The attribute before the list: setting it clears the range bit.
		colortype->reset_support();
		colortype->set_attribute(0x210000);
		colortype->set_attribute_readylocked();
		unsigned int coding = 0;
		if (m_iidc2->getsupportpixelcoding(coding) && (coding & 0x3))
			colortype->support_mode(1);
		// The default is the largest supported value, so it is set only when the list has an
		// entry.
		if (colortype->get_supportcount() > 0)
			colortype->set_valuedefault(colortype->get_valuemax());
	}
	if (attributes && bitsper != nullptr) {
		bitsper->reset_support();
		unsigned int sizes = 0;
		// A failed read counts as no sizes, so the bit test below adds nothing.
		if (_getsupportpixelsize(sizes) < 0)
			sizes = 0;
		array_long list;
		// The data type decides first: 8-bit types offer 8 alone and the packed pixel type 12
		// alone. Otherwise bit n of sizes stands for n bits, so 0x11000 offers 12 and 16.
		if (m_datatype == 1 || m_datatype == 0x400 || m_datatype == 0x40000)
			list.append(8);
		else if (value_is(ZELO_IDPROP_IMAGEPIXELTYPE, m_packedmono12_pixeltype))
			list.append(12);
		else
			for (int n = 9; n <= 16; n++)
				if (sizes & (1u << n))
					list.append(n);
		// Bit 0x20000 is set only when there is a choice of at least two sizes.
		bitsper->set_attribute(list.count() >= 2 ? 0x230000 : 0x210000);
		bitsper->set_attribute_readylocked();
		bitsper->support_modearray(list);
		if (list.count() > 0)
			bitsper->set_valuedefault(bitsper->get_valuemax());
	}
	if (values) {
		unsigned int format = m_currentpixelformat;
		// Unlike get_cameraoutput_type(), no format is assumed here: when it cannot be read it
		// stays 0 and both properties keep their values.
		if (format == 0 && (m_iidc2 == nullptr || viewgrab::is_busy() || !m_iidc2->getpixelformat(format)))
			format = 0;
		if (format != 0) {
			setvalue(colortype, 1);
			setvalue(bitsper, format == 1 ? 8 : format == 2 || format == 3 ? 12 : 16);
		}
	}

	// The footer appended to each frame.
	const bool primaryalloc = is_support_primaryallocframe() != 0;
	int footer = 0, footeroffset = 0;
	if (primaryalloc)
		footer = (int)m_footerbytes;
	else if (_get_append_footerinfo(footer, footeroffset) <= 0)
		footer = footeroffset = 0;
	// With primary allocation the footer counts in the buffer but not in the image frame, so two
	// sizes are carried on: framefooter for image frames, footer for buffers. Otherwise both are
	// the same.
	const int framefooter = primaryalloc ? 0 : footer;
	int hbin = 1, vbin = 1;
	get_binning(hbin, vbin);
	const bool bundle = is_framebundlemode_on() != 0;
	const int n = bundle ? get_framebundle_number() : 1;
	const bool multiview = m_viewcopies && is_onecamera_multiview_mode();
	const int step = pixelstep(st);
	const int views = multiview ? 2 : 1;
	// The totals of the current mode live in copy 2 with two views and in copy 1 with one; a view
	// without copies uses the property itself. The copying at the end picks the same copy.
	zelo_property *framebytes = multiview ? viewcopy(ZELO_IDPROP_IMAGEFRAMEBYTES, 2)
					      : m_viewcopies ? viewcopy(ZELO_IDPROP_IMAGEFRAMEBYTES, 1)
							     : prop(ZELO_IDPROP_IMAGEFRAMEBYTES);
	zelo_property *bufferbytes = multiview ? viewcopy(ZELO_IDPROP_BUFFERFRAMEBYTES, 2)
					       : m_viewcopies ? viewcopy(ZELO_IDPROP_BUFFERFRAMEBYTES, 1)
							      : prop(ZELO_IDPROP_BUFFERFRAMEBYTES);
	static const int offsets[2] = { ZELO_IDPROP_IMAGETOPOFFSETBYTES, ZELO_IDPROP_BUFFERTOPOFFSETBYTES };

	if (attributes) {
		GRABAREAUNIT u;
		int hb = hbin, vb = vbin;
		if (!is_enable_cropping_image_by_host() && is_onecamera_multiview_mode()) {
			get_grabareaunit(u, hbin, vbin);
		} else if (get_subarray_areaunit(u, hb, vb) > 0) {
			// The sub-array limits are in unbinned pixels here, while image sizes are binned: a
			// maximum width of 2048 with hbin 2 becomes 1024. The branch above passes the binning
			// to get_grabareaunit() instead.
			u.hsize_min /= hbin;
			u.hsize_max /= hbin;
			u.vsize_min /= vbin;
			u.vsize_max /= vbin;
		}
		geometry(prop(ZELO_IDPROP_IMAGEWIDTH), u.hsize_min, u.hsize_max, 1);
		geometry(prop(ZELO_IDPROP_FRAMEWIDTH), u.hsize_min, u.hsize_max, 1);
		geometry(prop(ZELO_IDPROP_IMAGEHEIGHT), u.vsize_min, u.vsize_max, 1);
		geometry(prop(ZELO_IDPROP_FRAMEHEIGHT), u.vsize_min, u.vsize_max, 1);
		const long long maxrow = stream_linebytes(st, u.hsize_max);
		// In a bundle IMAGEROWBYTES spans a whole frame rather than one line, so its step and
		// maximum are multiplied by the rows of the user area.
		const long long rowscale = bundle ? area2.height : 1;
		geometry(prop(ZELO_IDPROP_IMAGEROWBYTES), step * rowscale, maxrow * rowscale, step * rowscale);
		geometry(prop(ZELO_IDPROP_FRAMEROWBYTES), step, maxrow, step);
		// With rows of 4096 bytes, 2048 rows and a 512-byte footer under primary allocation, the
		// image maximum is 8388608 and the buffer maximum 8389120.
		long long largest = maxrow * u.vsize_max + framefooter;
		long long largestbuffer = maxrow * u.vsize_max + footer;
		if (bundle) {
			double w = value_of(ZELO_IDPROP_SUBARRAYHSIZE), h = value_of(ZELO_IDPROP_SUBARRAYVSIZE);
			if (m_usbview && !value_is(ZELO_IDPROP_SUBARRAYMODE, 2)) {
				w = value_of(ZELO_IDPROP_IMAGEWIDTH);
				h = value_of(ZELO_IDPROP_IMAGEHEIGHT);
			}
			zelo_property *number = prop(ZELO_IDPROP_FRAMEBUNDLENUMBER);
			// A missing property or a maximum of 0 counts as one frame. Rows of 4096 bytes, 8
			// rows, no footer and at most 100 frames give 3276800 bytes.
			const long long nmax = number != nullptr && number->get_valuemax() > 0 ? (long long)number->get_valuemax() : 1;
			largest = (stream_linebytes(st, (int)w) * (long long)h + framefooter) * nmax;
			largestbuffer = (stream_linebytes(st, (int)w) * (long long)h + footer) * nmax;
		}
		// Primary buffers hold the whole grab area, which may take rows
		// beside the image (a camera footer's row).
		const bool primarybuffers = is_support_primaryattachbuffer() || is_support_localprimarybuffer();
		if (primarybuffers) {
			const long long grabbed = (long long)stream_linebytes(st, area.width) * area.height + footer;
			if (grabbed > largestbuffer)
				largestbuffer = grabbed;
		}
		geometry(prop(ZELO_IDPROP_FRAMEFRAMEBYTES), step, (double)largest, step);
		// The offset stays 0 under primary allocation or when no footer is appended, and then the
		// footer position gets no range.
		if (footeroffset >= 1)
			geometry(prop(ZELO_IDPROP_IMAGEFOOTERTOPOFFSETBYTES), 0, (double)(largest - footer), 0);
		geometry(framebytes, step, (double)(largest * views), step);
		const long long bufrow = maxrow * rowscale;
		geometry(prop(ZELO_IDPROP_BUFFERROWBYTES), step * rowscale, (double)bufrow, 1);
		geometry(bufferbytes, step * rowscale, (double)(largestbuffer * views), 1);
		if (m_opening) {
			// The offsets are fixed at 0 except in copy 4, whose value lies one frame further and
			// so needs a range up to the largest frame.
			for (int id : offsets) {
				geometry(m_viewcopies ? viewcopy(id, 1) : prop(id), 0, 0, 0);
				if (m_viewcopies) {
					for (int c = 2; c <= 3; c++)
						geometry(viewcopy(id, c), 0, 0, 0);
					geometry(viewcopy(id, 4), 0, (double)largest, 0);
				}
			}
			zelo_property *buffertype = prop(ZELO_IDPROP_BUFFERPIXELTYPE);
			zelo_property *imagetype = prop(ZELO_IDPROP_IMAGEPIXELTYPE);
			if (buffertype != nullptr) {
				array_long list;
				if (m_capability_datatype & 0x1)
					list.append(1);
				if (m_capability_datatype & 0x2)
					list.append(2);
				if (is_support_pixeltype_packedmono12())
					list.append(m_packedmono12_pixeltype);
				buffertype->set_attribute(0x14000);
				buffertype->reset_support();
				buffertype->support_modearray(list);
				if (imagetype != nullptr)
					buffertype->set_valuedefault(imagetype->get_valuedefault());
			}
		}
		if (primarybuffers && !m_viewcopies) {
			// The image starts inside the grab area.
			geometry(prop(ZELO_IDPROP_BUFFERTOPOFFSETBYTES), 0, (double)largestbuffer, 1);
		} else if (primarybuffers) {
			// Has to follow the opening block, which sets these same ranges to 0. Copy 4 keeps the
			// range it got there.
			for (int c = 1; c <= 3; c++)
				geometry(viewcopy(ZELO_IDPROP_BUFFERTOPOFFSETBYTES, c), 0, (double)largestbuffer, 1);
		}
	}

	if (values) {
		// Image sizes come from the user area (area2); the grab area (area) counts only for
		// primary buffers below.
		const int width = area2.width, height = area2.height;
		setvalue(prop(ZELO_IDPROP_IMAGEWIDTH), width);
		setvalue(prop(ZELO_IDPROP_FRAMEWIDTH), width);
		setvalue(prop(ZELO_IDPROP_IMAGEHEIGHT), height);
		setvalue(prop(ZELO_IDPROP_FRAMEHEIGHT), height);
		const long long row = stream_linebytes(st, width);
		// With rows of 4096 bytes, 2048 rows and an appended footer of 512 bytes a frame is
		// 8389120 bytes, and the footer starts at 8388608.
		const long long frame = row * height + framefooter;
		setvalue(prop(ZELO_IDPROP_FRAMEROWBYTES), (double)row);
		setvalue(prop(ZELO_IDPROP_FRAMEFRAMEBYTES), (double)frame);
		zelo_property *footertop = prop(ZELO_IDPROP_IMAGEFOOTERTOPOFFSETBYTES);
		if (readable(footertop))
			setvalue(footertop, (double)(frame - footer));
		setvalue(prop(ZELO_IDPROP_IMAGEROWBYTES), (double)(bundle ? frame : row));
		const long long image = frame * n;
		if (m_viewcopies) {
			setvalue(viewcopy(ZELO_IDPROP_IMAGEFRAMEBYTES, 1), (double)image);
			// Copy 2 describes the views together and so holds twice the bytes; the other copies
			// hold one image.
			setvalue(viewcopy(ZELO_IDPROP_IMAGEFRAMEBYTES, 2), (double)(image * views));
			setvalue(viewcopy(ZELO_IDPROP_IMAGEFRAMEBYTES, 3), (double)image);
			setvalue(viewcopy(ZELO_IDPROP_IMAGEFRAMEBYTES, 4), (double)image);
		} else {
			setvalue(prop(ZELO_IDPROP_IMAGEFRAMEBYTES), (double)image);
		}
		if (m_opening) {
			if (m_viewcopies) {
				for (int c = 1; c <= 3; c++)
					setvalue(viewcopy(ZELO_IDPROP_IMAGETOPOFFSETBYTES, c), 0);
				setvalue(viewcopy(ZELO_IDPROP_IMAGETOPOFFSETBYTES, 4), (double)frame);
			} else {
				setvalue(prop(ZELO_IDPROP_IMAGETOPOFFSETBYTES), 0);
			}
		}

		// Buffers: as the camera sends the data when the view allocates
		// the primary frames, else as the application reads them.
		long long bufrow, bufframe, buftop = 0;
		if (is_support_primaryattachbuffer() || is_support_localprimarybuffer()) {
			const uint32_t type = word & 0xFFFF;
			const int w = area.width;
			if (type == 0x8)
				bufrow = w;
			else if (type == 0x320C && m_datatype == 4)
				bufrow = st.get_input_rowbytes(w);
			else
				bufrow = 2LL * w;
			// Skips the rows above the user area, then the pixels left of it. With top 4, rows of
			// 4096 bytes and a left part taking 16 bytes the image starts at 16400.
			buftop = area2.top * bufrow + stream_linebytes(st, area2.left);
			bufframe = bufrow * area.height + footer;
		} else {
			streamtype out = st;
			// A packed stream that the application does not read as packed is measured as
			// unpacked: clearing the kind bits leaves 0x20C, and the output row bytes are taken
			// from that.
			if ((word & 0xFFFF) == 0x320C && m_datatype != 4)
				out.value = (streamtype_value)(word & ~0xFC80u);
			bufrow = (word & 0xFFFF) == 0x320C ? out.get_output_rowbytes(width) : stream_linebytes(st, width);
			bufframe = bufrow * height + footer;
		}
		setvalue(prop(ZELO_IDPROP_BUFFERROWBYTES), (double)bufrow);
		// From here on bufframe covers the whole bundle; copy 4 divides by n again to start one
		// single frame after the others.
		bufframe *= n;
		if (m_viewcopies) {
			setvalue(viewcopy(ZELO_IDPROP_BUFFERFRAMEBYTES, 1), (double)bufframe);
			setvalue(viewcopy(ZELO_IDPROP_BUFFERFRAMEBYTES, 2), (double)(bufframe * views));
			setvalue(viewcopy(ZELO_IDPROP_BUFFERFRAMEBYTES, 3), (double)bufframe);
			setvalue(viewcopy(ZELO_IDPROP_BUFFERFRAMEBYTES, 4), (double)bufframe);
			for (int c = 1; c <= 3; c++)
				setvalue(viewcopy(ZELO_IDPROP_BUFFERTOPOFFSETBYTES, c), (double)buftop);
			setvalue(viewcopy(ZELO_IDPROP_BUFFERTOPOFFSETBYTES, 4), (double)(buftop + bufframe / n));
		} else {
			setvalue(prop(ZELO_IDPROP_BUFFERFRAMEBYTES), (double)bufframe);
			setvalue(prop(ZELO_IDPROP_BUFFERTOPOFFSETBYTES), (double)buftop);
		}
		set_dimension_param(st, area, area2, footer * n);
		if (m_opening)
			setvalue(m_viewcopies ? viewcopy(ZELO_IDPROP_IMAGETOPOFFSETBYTES, 1) : prop(ZELO_IDPROP_IMAGETOPOFFSETBYTES), 0);
		zelo_property *imagetype = prop(ZELO_IDPROP_IMAGEPIXELTYPE);
		if (imagetype != nullptr)
			setvalue(prop(ZELO_IDPROP_BUFFERPIXELTYPE), imagetype->get_value(0));
	}

	if (m_viewcopies) {
		const int active = is_onecamera_multiview_mode() ? 2 : 1;
		static const int copied[] = { ZELO_IDPROP_IMAGEFRAMEBYTES, ZELO_IDPROP_IMAGETOPOFFSETBYTES,
					      ZELO_IDPROP_BUFFERFRAMEBYTES, ZELO_IDPROP_BUFFERTOPOFFSETBYTES, 0 };
		// Runs after both blocks, since the plain properties take over what these have just set in
		// the active copy. The 0 ends the table.
		for (int i = 0; copied[i] != 0; i++) {
			zelo_property *p = prop(copied[i]);
			if (p != nullptr)
				p->copy_attributes(viewcopy(copied[i], active), 1);
		}
	}
	return 1;
}

// Completes the dimensions of the base, which is given a footer of 0 so that the footer is added
// only here. If the base refuses, nothing is adjusted and 0 is returned.
int viewiidc2common::set_dimension_param(const streamtype &st, const GRABAREA &area, const GRABAREA &user, int footer)
{
	if (!viewbase::set_dimension_param(st, area, user, 0))
		return 0;
	VIEW_DIMENSION &d = m_dimension;
	if (!is_support_primaryattachbuffer() && !is_support_localprimarybuffer()) {
		if (value_is(ZELO_IDPROP_IMAGEFOOTERFORMAT, 3))
			d.image_framebytes += footer;
		// Without primary buffers a buffer has the shape of the image, footer included; with them
		// it has the shape of the raw grab area.
		d.buffer_framebytes = d.image_framebytes;
		d.buffer_rowbytes = d.image_rowbytes;
	} else {
		d.buffer_framebytes = d.raw_framebytes;
		d.buffer_rowbytes = d.raw_rowbytes;
	}
	if (stream_is_bundle(st)) {
		// A bundle is n frames, and so is each frame of the device's
		// buffers; the buffer's rows keep their pitch, which the frame
		// copies step by.
		const int n = get_framebundle_number();
		// The row has to take the frame size before that is multiplied. A frame of 32768 bytes and
		// 4 frames give a row of 32768 and an image of 131072 bytes.
		d.image_rowbytes = d.image_framebytes;
		d.image_framebytes *= n;
		d.user_framebytes *= n;
		if (!is_support_primaryattachbuffer() && !is_support_localprimarybuffer())
			d.buffer_framebytes *= n;
	}
	// Cleared first, so that get_viewgeometry() refuses every view unless the records are filled
	// again below.
	m_viewgeometrycount = 0;
	if (is_onecamera_multiview_mode()) {
		zelo_property *number = prop(ZELO_IDPROP_NUMBEROFVIEW);
		d.views_per_frame = readable(number) ? 2 : 0;
		int width = 0, height = 0;
		if (readable(number) && get_userframe(st, user, width, height) > 0) {
			// One record per view, bounded by the records the view keeps
			// whatever number of views the camera reports.
			int views = (int)number->get_value(0);
			if (views > 2)
				views = 2;
			const int row = stream_linebytes(st, width);
			GRABAREAUNIT unit;
			const bool units = get_grabareaunit(unit, 0, 0) > 0;
			for (int k = 0; k < views; k++) {
				// Each view's area lies where its own offsets put it in
				// the rectangle the camera reads for that view.
				GRABAREA camera, own;
				int left = user.left, top = user.top;
				// Views are counted from 1 here and records from 0. If a view's own area cannot be
				// read, it keeps the user area's position.
				if (units && get_grabmultiarea(unit, camera, own, k + 1) > 0) {
					left = own.left;
					top = own.top;
				}
				// The order is left, top, width, height, row bytes and total bytes; readers of
				// get_viewgeometry() receive it as it stands.
				const int32_t record[6] = { left, top, width, height, row, row * height };
				memcpy(m_viewgeometry[k], record, sizeof(record));
			}
			m_viewgeometrycount = views > 0 ? views : 0;
		}
	}
	return 1;
}

int viewiidc2common::get_viewgeometry(int view, int32_t geometry[6])
{
	// Views run from 1 to the number of filled records. Outside that, or without a destination,
	// the answer is 0 and nothing is written.
	if (geometry == nullptr || view < 1 || view > m_viewgeometrycount)
		return 0;
	memcpy(geometry, m_viewgeometry[view - 1], sizeof(m_viewgeometry[0]));
	return 1;
}

/*
 * Writes.
 */

int viewiidc2common::set_propertyvalue_imageinformation(zelo_property *p, double value)
{
	// The checks come first, then the data type or the camera is changed, and the property takes
	// the value last. A failure on the way therefore leaves the property at its old value.
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	switch (p->get_id()) {
	case ZELO_IDPROP_IMAGEPIXELTYPE: {
		const int type = get_datatype_from_pixeltype(value);
		const int r = setvalue_datatype(type);
		if (r < 0)
			return r;
		// The setting records follow the new type: entry 1 is the pixel type, entry 0 the bits. On
		// USB, type 2 means 16 bits if m_pixelformats has bit 0x8, else 12; type 4 means 12 and
		// other types 8.
		for (int i = 0; i < m_formatrecordcount; i++) {
			m_formatrecords[i][1] = value;
			if (m_usbview)
				m_formatrecords[i][0] = type == 2 ? ((m_pixelformats & 0x8) ? 16 : 12) : type == 4 ? 12 : 8;
		}
		if (m_usbview && is_darova_earlyfirmware())
			update_readoutarea_for_tavodarova();
		break;
	}
	case ZELO_IDPROP_IMAGECAMERASTAMP:
		if (m_iidc2 == nullptr || !m_iidc2->setcamerastamp(value))
			return ZELOERR_FAILWRITECAMERA;
		break;
	default:
		return ZELOERR_INVALIDPROPERTYID;
	}
	p->set_value(value, 0, 1);
	if (m_usbview && p->get_id() == ZELO_IDPROP_IMAGEPIXELTYPE)
		adjust_horizontal_subarray_by_pixeltype();
	return 1;
}

int viewiidc2common::set_propertyvalue_outputdatamode(zelo_property *p, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	if (p->get_id() != ZELO_IDPROP_BITPERCHANNEL && p->get_id() != ZELO_IDPROP_COLORTYPE) {
		// The base handles the other properties; if it fails, the value from before the call is
		// put back.
		const double old = p->get_value(0);
		const int r = viewgrab::set_propertyvalue_outputdatamode(p, value);
		if (r < 0)
			p->set_value(old, 0, 1);
		return r;
	}
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	// The colour type passes the same checks, but no write is carried out for it.
	if (p->get_id() == ZELO_IDPROP_COLORTYPE)
		return ZELOERR_NOTIMPLEMENT;
	unsigned int format;
	// Bits per channel are turned into the camera's format code: 12 selects the packed format 3,
	// not 2. Sizes other than 8, 12 and 16 are refused before the camera is touched.
	switch ((int)value) {
	case 12:
		format = 3;
		break;
	case 16:
		format = 4;
		break;
	case 8:
		format = 1;
		break;
	default:
		return ZELOERR_INVALIDPARAM;
	}
	// The maker's framed output has no 8- or 12-bit form.
	if (format != 4 && is_cameraoutput_qvtformat())
		set_propvalue_tavo_dxo(1);
	if (m_iidc2 == nullptr || !m_iidc2->setpixelformat(format))
		return ZELOERR_FAILWRITECAMERA;
	// Cached only after the camera has accepted it. From then on get_cameraoutput_type() takes the
	// format from here, even during a capture.
	m_currentpixelformat = format;
	p->set_value(value, 0, 1);
	for (int i = 0; i < m_formatrecordcount; i++)
		m_formatrecords[i][0] = value;
	if (m_usbview && is_darova_earlyfirmware())
		update_readoutarea_for_tavodarova();
	mark_both(0x2072004);
	return 1;
}
