/*
 * viewvexor2cmd: the image-information group (depth, colour type, channels,
 * stamp producers, then the image, frame and buffer sizes that follow the
 * frame geometry) and the output-data-mode group (the output orientation by
 * DV, or by TD on the K4369 models, and the sampling-calibration switch).
 */
#include "viewvexor2cmd.h"

#include "property.h"
#include "zeloerr.h"

namespace {

// The setter below clears the low four bits of a property id before it compares, so an id tested
// there must end in a zero hex digit, as PROP_ORIENTATION does.
enum : int {
	PROP_BITPERCHANNEL = 0x00420130,
	PROP_COLORTYPE = 0x00420120,
	PROP_NUMBEROFCHANNEL = 0x00420180,
	PROP_TIMESTAMPPRODUCER = 0x00410A10,
	PROP_FRAMESTAMPPRODUCER = 0x00410A20,
	PROP_IMAGEWIDTH = 0x00420210,
	PROP_IMAGEHEIGHT = 0x00420220,
	PROP_IMAGEROWBYTES = 0x00420230,
	PROP_IMAGEFRAMEBYTES = 0x00420240,
	PROP_IMAGETOPOFFSETBYTES = 0x00420250,
	PROP_FRAMEWIDTH = 0x00420510,
	PROP_FRAMEHEIGHT = 0x00420520,
	PROP_FRAMEROWBYTES = 0x00420530,
	PROP_FRAMEFRAMEBYTES = 0x00420540,
	PROP_BUFFERROWBYTES = 0x00420330,
	PROP_BUFFERFRAMEBYTES = 0x00420340,
	PROP_BUFFERTOPOFFSETBYTES = 0x00420350,
	PROP_BUFFERPIXELTYPE = 0x00420360,
	PROP_SUBARRAYHSIZE = 0x00402120,
	PROP_SUBARRAYMODE = 0x00402150,
	SUBARRAY_ON = 2,
	ATTR2_CHANNELS = 0x40000,
	PROP_ORIENTATION = 0x00400420,
	ATTR_READONLY = 0x210000,
	ATTR_SIZE = 0x14000,
};

// Narrows p to one allowed value: the old support list is cleared first, then v is added as sole
// mode and default. The current value is not stored here; callers do that through set_to when they
// are asked for values.
void set_single(zelo_property *p, int attribute, int v)
{
	if (p == nullptr)
		return;
	p->set_attribute(attribute);
	p->reset_support();
	p->support_mode(v);
	p->set_valuedefault(v);
}

// Null is skipped, so callers can pass the result of vexor2_property straight in, here and in the
// two neighbouring helpers.
void set_size(zelo_property *p, double min, double max, double step)
{
	if (p == nullptr)
		return;
	p->set_attribute(ATTR_SIZE);
	p->support_range(min, max, step);
}

void set_to(zelo_property *p, double v)
{
	if (p != nullptr)
		p->set_value(v, 0, 1);
}

} // namespace

// The base class fills the group first, then this method narrows what the camera fixes to single
// values. The sizes come last, and their result is what the caller gets.
int viewvexor2cmd::update_properties_imageinformation(int values, int attributes)
{
	viewvexor2base::update_properties_imageinformation(values, attributes);
	update_property_imagepixeltype(values, attributes);
	update_capabilities();
	streamtype st;
	get_cameraoutput_type(st, 0);
	// A depth of at least 1 in the command table wins; otherwise the low seven bits of the stream
	// type give it, so 0x3010 yields 0x10, which is 16 bits.
	const int bits = command_table.bitsperchannel >= 1 ? command_table.bitsperchannel : (int)(st.value & 0x7F);
	const int channels = command_table.channelcount;
	if (attributes) {
		set_single(vexor2_property(PROP_BITPERCHANNEL), ATTR_READONLY, bits);
		set_single(vexor2_property(PROP_COLORTYPE), ATTR_READONLY, 1);
		for (int id : { PROP_BITPERCHANNEL, PROP_COLORTYPE }) {
			zelo_property *p = vexor2_property(id);
			if (p != nullptr)
				p->set_attribute_readylocked();
		}
		// A channel count of zero or less leaves the property as the base class set it, here and
		// in the values part.
		if (channels > 0)
			set_single(vexor2_property(PROP_NUMBEROFCHANNEL), 0x10000, channels);
		set_single(vexor2_property(PROP_TIMESTAMPPRODUCER), 0x10000, 2);
		set_single(vexor2_property(PROP_FRAMESTAMPPRODUCER), 0x10000, 2);
	}
	if (values) {
		set_to(vexor2_property(PROP_BITPERCHANNEL), bits);
		set_to(vexor2_property(PROP_COLORTYPE), 1);
		if (channels > 0)
			set_to(vexor2_property(PROP_NUMBEROFCHANNEL), channels);
		set_to(vexor2_property(PROP_TIMESTAMPPRODUCER), 2);
		set_to(vexor2_property(PROP_FRAMESTAMPPRODUCER), 2);
	}
	return _update_properties_imagesize(values, attributes);
}

// Limits are built from the grab area unit, values from the current image and buffer areas. The
// result is is_full_update(), or 0 when no grab area can be had.
int viewvexor2cmd::_update_properties_imagesize(int values, int attributes)
{
	update_property_imagepixeltype(values, attributes);
	update_capabilities();
	GRABAREAUNIT unit;
	get_grabareaunit(unit, 0, 0);
	GRABAREA buffer = GRABAREA(), image = GRABAREA();
	// On this early exit the pixel type and the capabilities are already refreshed, but no size
	// property has been touched.
	if (!get_grabarea(unit, buffer, image))
		return 0;
	streamtype st;
	get_cameraoutput_type(st, 0);
	// The stream type packs several facts: bits 0 to 6 hold the pixel depth, bits 16 to 23 the
	// geometry code tested for the buffer row below.
	const uint32_t kind = (uint32_t)st.value;
	const int bits = (int)(kind & 0x7F);
	// Rounds the depth up to whole bytes: 8 bits give 15 / 8 = 1, 12 bits give 19 / 8 = 2.
	const int p = (bits + 7) / 8;
	const bool wholelines = is_sensormode_wholelines();
	const bool dual = command_table.is_dualenergy() && command_table.channelcount > 0;
	if (attributes) {
		GRABAREAUNIT u;
		get_grabareaunit(u, 0, 0);
		int W = u.hsize_max, H = u.vsize_max;
		// In whole-lines mode the frame counts as one long row: 4096 by 100 becomes 409600 by 1. W
		// has to be multiplied before H is set to 1.
		if (wholelines) {
			W = W * H;
			H = 1;
		}
		set_size(vexor2_property(PROP_IMAGEWIDTH), 1, W, 1);
		set_size(vexor2_property(PROP_FRAMEWIDTH), 1, W, 1);
		set_size(vexor2_property(PROP_IMAGEHEIGHT), 1, H, 1);
		set_size(vexor2_property(PROP_FRAMEHEIGHT), 1, H, 1);
		// Byte counts move in steps of one pixel, p bytes. W is cast to double before the
		// products, so a large frame size is not computed in int.
		for (int id : { PROP_FRAMEROWBYTES, PROP_BUFFERROWBYTES, PROP_IMAGEROWBYTES })
			set_size(vexor2_property(id), p, (double)W * p, p);
		for (int id : { PROP_FRAMEFRAMEBYTES, PROP_BUFFERFRAMEBYTES, PROP_IMAGEFRAMEBYTES })
			set_size(vexor2_property(id), p, (double)W * p * H, p);
		if (is_full_update()) {
			// The image offset can be other than zero just where channels share a row, since a
			// later channel starts part of the way along it.
			set_size(vexor2_property(PROP_IMAGETOPOFFSETBYTES), 0, dual ? (double)W * p : 0, p);
			set_size(vexor2_property(PROP_BUFFERTOPOFFSETBYTES), 0, 0, 0);
		}
		if (dual) {
			/* Each energy channel has its own width and its place in the
			 * row: one copy of each property per channel. */
			const int n = command_table.channelcount;
			zelo_property *width = vexor2_property(PROP_IMAGEWIDTH);
			zelo_property *offset = vexor2_property(PROP_IMAGETOPOFFSETBYTES);
			for (zelo_property *q : { width, offset }) {
				if (q == nullptr)
					continue;
				q->set_attribute2(ATTR2_CHANNELS, 0);
				q->support_channel(n);
				if (is_full_update())
					initialize_separatedchannelproperty(q, 2);
			}
			for (int c = 1; c <= n && width != nullptr && offset != nullptr; c++) {
				// ch is loaded from c again before each lookup, so that each starts from the
				// channel number whatever the previous call left in the variable.
				int ch = c;
				zelo_property *w = get_targetproperty(width, ch);
				// Getting the shared property back means there is no copy for this channel; the
				// test keeps its full range from being cut to one channel. With W 2048, n 2 and p
				// 2, a copy's width runs to 1024 and its offset to 2048 bytes.
				if (w != width)
					w->support_range(0, W / n, 1);
				ch = c;
				zelo_property *o = get_targetproperty(offset, ch);
				if (o != offset)
					o->support_range(0, (double)(W / n) * p, 1);
			}
		}
		zelo_property *pixeltype = vexor2_property(PROP_BUFFERPIXELTYPE);
		if (pixeltype != nullptr) {
			pixeltype->set_attribute(ATTR_SIZE);
			// The list is emptied before the loop adds a mode for each matching capability bit, so
			// a type the camera no longer reports drops out.
			pixeltype->reset_support();
			const struct {
				uint32_t bit;
				int mode;
			} types[] = { { 0x1, 1 }, { 0x2, 2 }, { 0x40000, 33 }, { 0x100000, 34 }, { 0x400, 41 }, { 0x1000, 42 } };
			for (const auto &t : types)
				if (m_capability_datatype & t.bit)
					pixeltype->support_mode(t.mode);
		}
	}
	if (values) {
		// Image and frame get the same numbers, and a row is just its pixels with no padding: r is
		// w times p.
		const int w = image.width, h = image.height, r = w * p;
		set_to(vexor2_property(PROP_IMAGEWIDTH), w);
		set_to(vexor2_property(PROP_FRAMEWIDTH), w);
		set_to(vexor2_property(PROP_IMAGEHEIGHT), h);
		set_to(vexor2_property(PROP_FRAMEHEIGHT), h);
		set_to(vexor2_property(PROP_IMAGEROWBYTES), r);
		set_to(vexor2_property(PROP_FRAMEROWBYTES), r);
		set_to(vexor2_property(PROP_IMAGEFRAMEBYTES), (double)r * h);
		set_to(vexor2_property(PROP_FRAMEFRAMEBYTES), (double)r * h);
		if (is_full_update())
			set_to(vexor2_property(PROP_IMAGETOPOFFSETBYTES), 0);
		if (dual)
			store_channelwidths(w, p);
		const int bw = buffer.width, bh = buffer.height;
		// With a primary buffer the rows span the full buffer width, and the top offset leads to
		// the image's first pixel. Otherwise the offset is 0 and rows use p bytes per pixel.
		if (is_support_primaryattachbuffer() || is_support_localprimarybuffer()) {
			const uint32_t geometry = (kind >> 16) & 0xFF;
			int R, o;
			// Packed 12-bit data puts two pixels in three bytes: a buffer width of 2048 makes rows
			// of 3072 bytes, and a left edge of 100 starts at byte 150.
			if ((kind & 0xFC80) == 0x3000 && bits == 12) {
				R = bw * 3 / 2;
				o = image.left * 3 / 2;
			} else if ((kind & 0xFC80) == 0x3000 && bits == 16 &&
				   (geometry == 0x80 || geometry == 0x88 || geometry == 0xA0)) {
				// These three geometry codes take four bytes for each pixel of buffer width, so a
				// left edge of 100 lies at byte 400.
				R = 4 * bw;
				o = 4 * image.left;
			} else {
				// Two bytes per pixel apply to the remaining kinds whatever the depth is, so p is
				// deliberately not used on this branch.
				R = 2 * bw;
				o = 2 * image.left;
			}
			set_to(vexor2_property(PROP_BUFFERROWBYTES), R);
			set_to(vexor2_property(PROP_BUFFERFRAMEBYTES), (double)bh * R);
			// Skips the rows above the image, then the pixels to its left: top 10, R 4096 and left
			// 100 at two bytes give 40960 + 200 = 41160.
			set_to(vexor2_property(PROP_BUFFERTOPOFFSETBYTES), (double)image.top * R + o);
		} else {
			int R = bw * p;
			if (wholelines)
				R *= bh;
			set_to(vexor2_property(PROP_BUFFERROWBYTES), R);
			/* One row holds the whole frame in whole-lines mode. */
			set_to(vexor2_property(PROP_BUFFERFRAMEBYTES), wholelines ? (double)R : (double)bh * R);
			set_to(vexor2_property(PROP_BUFFERTOPOFFSETBYTES), 0);
		}
		set_dimension_param(st, buffer, image, 0);
	}
	// Refreshed on each call that got a grab area, whichever flags were passed: up to 8 bits gives
	// 1, deeper data gives 2.
	m_datatype = bits <= 8 ? 1 : 2;
	if (is_full_update())
		m_bitstype = 1;
	return is_full_update();
}

// Lays the channels side by side in one row: each copy gets its width, and its offset is the sum
// of the widths before it in bytes. For w 2048, two channels and p 2, the widths are 1024 and 1024
// and the offsets 0 and 2048.
void viewvexor2cmd::store_channelwidths(int w, int p)
{
	const int n = command_table.channelcount;
	zelo_property *width = vexor2_property(PROP_IMAGEWIDTH);
	zelo_property *offset = vexor2_property(PROP_IMAGETOPOFFSETBYTES);
	zelo_property *hsize = vexor2_property(PROP_SUBARRAYHSIZE);
	// The test on n also protects the division by n further down.
	if (width == nullptr || offset == nullptr || n <= 0)
		return;
	const bool subarray = property_value(PROP_SUBARRAYMODE, 1) == SUBARRAY_ON && hsize != nullptr;
	int hbin = 1, vbin = 1;
	get_binning(hbin, vbin);
	if (hbin < 1)
		hbin = 1;
	double before = 0;
	for (int c = 1; c <= n; c++) {
		int ch = c;
		zelo_property *cw = get_targetproperty(width, ch);
		if (cw == width)
			break; // no channel copies (yet)
		int cwidth = w / n;
		if (subarray) {
			ch = c;
			// The sub-array size is in sensor pixels and the image width in binned ones, so 1000
			// at binning 2 gives 500. Channels may differ in width here, unlike the even share
			// above.
			cwidth = (int)get_targetproperty(hsize, ch)->get_value(0) / hbin;
		}
		cw->set_value(cwidth, 0, 1);
		ch = c;
		get_targetproperty(offset, ch)->set_value(before, 0, 1);
		// Added after the offset is stored, so the first channel starts at 0 and each later one
		// right behind its neighbour.
		before += (double)cwidth * p;
	}
}

// The settings particular to this camera are made first, so the closing call into the base class
// runs with m_outputdatamode already in place.
int viewvexor2cmd::update_properties_outputdatamode(int values, int attributes)
{
	zelo_property *sampling = vexor2_property(VEXOR2_PROP_OUTPUTDATASAMPLINGCALIB);
	if (attributes) {
		if (is_full_update() && present(command_table.DV))
			m_outputdatamode = 3;
		if (sampling != nullptr && (sampling->get_attribute() & ZPROP_ATTR_READABLE)) {
			const int mode = (int)property_value(VEXOR2_PROP_CAPTUREMODE, 1);
			// The switch takes effect in capture modes 2 and 3 alone; in others it keeps its value
			// but is marked as having no effect.
			sampling->set_effective(mode == 2 || mode == 3);
		}
	}
	if (values && is_full_update() && sampling != nullptr && (sampling->get_attribute() & ZPROP_ATTR_READABLE))
		sampling->set_value(1);
	return viewgrab::update_properties_outputdatamode(values, attributes);
}

// Orientation is taken from TD when the group uses the special process, TD is present and the
// feature flag is set. If one of these fails, the base class handles it.
int viewvexor2cmd::update_properties_outputdatamode_orientation_rotation(int values, int attributes)
{
	const VEXOR2_COMMAND &t = command_table;
	if (!(is_use_tempprocess(VEXOR2_GROUP_OUTPUTDATAMODE) && present(t.TD) &&
	      (t.featureflags & VEXOR2_FEATURE_TDORIENT)))
		return viewgrab::update_properties_outputdatamode_orientation_rotation(values, attributes);
	zelo_property *o = vexor2_property(PROP_ORIENTATION);
	if (o == nullptr)
		return 1;
	// A TD value of 2 maps to orientation 2; anything else, 0 included, falls back to 1.
	const int v = t.TD->get_value() == 2 ? 2 : 1;
	if (attributes && is_full_update()) {
		o->set_attribute(0x10000);
		o->set_attribute_readylocked();
		o->reset_support();
		o->support_mode(1);
		o->support_mode(2);
		o->set_valuedefault(v);
	}
	if (values)
		o->set_value(v);
	return 1;
}

// Access and support are checked before the id is looked at. The sampling switch is just stored;
// the orientation also goes to the camera through DV.
int viewvexor2cmd::set_propertyvalue_outputdatamode(zelo_property *prop, double value)
{
	if (!(prop->get_attribute() & ZPROP_ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	// Dropping the low four bits lets 0x00400423 be handled like 0x00400420.
	const int id = prop->get_id() & ~0xF;
	if (id == VEXOR2_PROP_OUTPUTDATASAMPLINGCALIB) {
		prop->set_value(value);
		return 1;
	}
	if (id != PROP_ORIENTATION)
		return viewgrab::set_propertyvalue_outputdatamode(prop, value);
	// Where TD carries the orientation the request is accepted with nothing stored or sent; the
	// update method above refills the property from TD.
	if (present(command_table.TD) && (command_table.featureflags & VEXOR2_FEATURE_TDORIENT))
		return 1;
	// Orientation 1 is DV 0 and orientation 2 is DV 1. Other values are refused here, before the
	// property or the camera changes.
	int dv;
	if (value == 1)
		dv = 0;
	else if (value == 2)
		dv = 1;
	else
		return ZELOERR_INVALIDVALUE;
	// Read before the base class handles the new value, so that it can be put back if the camera
	// refuses DV and the property does not show an orientation that was not taken.
	const double old = prop->get_value(0);
	const int r = viewgrab::set_propertyvalue_outputdatamode(prop, value);
	if (r < 0)
		return r;
	if (_submit_long1(command_table.DV, dv) < 0) {
		prop->set_value(old);
		return ZELOERR_FAILWRITECAMERA;
	}
	return 1;
}
