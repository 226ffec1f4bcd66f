/*
 * viewvexor: the image-information group, kept in step with the frame
 * geometry (image, frame and buffer sizes, depth, colour and channels, the
 * per-segment image blocks, the stamp producers and the old interface's
 * data type), and the physical pixel size the line-speed arithmetic uses.
 */
#include "viewvexor.h"

#include "property.h"
#include "zeloerr.h"

namespace {

// Turns one grab area into the size, depth and block figures shown by the properties. A refresh
// fetches the area, the stream type and the binning factors once, then runs two optional passes
// over them: the first sets attributes and ranges, the second stores values. While m_opening is
// set, both passes also cover entries that later refreshes leave alone. With dual energy and the
// sub-array on, the value pass reads the channel sizes that the readout area refresh stores, so
// that refresh has to come first.
enum : int {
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
	PROP_BITPERCHANNEL = 0x00420130,
	PROP_COLORTYPE = 0x00420120,
	PROP_NUMBEROFCHANNEL = 0x00420180,
	PROP_NUMBEROFIMAGEBLOCK = 0x004E0000,
	PROP_IMAGEBLOCKOFFSET = 0x004E1000,
	PROP_IMAGEBLOCKXPOS = 0x004E2000,
	PROP_IMAGEBLOCKYPOS = 0x004E3000,
	PROP_IMAGEBLOCKXSIZE = 0x004E4000,
	PROP_IMAGEBLOCKYSIZE = 0x004E5000,
	PROP_SUBARRAYMODE = 0x00402150,
	PROP_SUBARRAYHSIZE = 0x00402120,
	PROP_TIMESTAMPPRODUCER = 0x00410A10,
	PROP_FRAMESTAMPPRODUCER = 0x00410A20,
	ATTR_INFO = 0x14000,
	ATTR_READONLY = 0x210000,
};

} // namespace

// Kinds 1 to 5 index the table from zero, so kind 3 takes sizes[2], 0.0016. For other kinds the
// result is 0 and size keeps what the caller put there.
int viewvexor::get_pixelSize(double &size) const
{
	static const double sizes[] = { 0.0004, 0.0008, 0.0016, 0.0002, 0.000048 };
	if (sensor_kind < 1 || sensor_kind > 5)
		return 0;
	size = sizes[sensor_kind - 1];
	return 1;
}

// An id for which the view has no property is passed over, so callers need not test for it.
void viewvexor::infoproperty(int id, int attribute, double min, double max, double step)
{
	zelo_property *p = vexor_property(id);
	if (p == nullptr)
		return;
	p->set_attribute(attribute);
	p->support_range(min, max, step);
}

// The result is the opening flag, so 0 comes back after an ordinary refresh as well as when there
// is no grab area.
int viewvexor::update_properties_imageinformation(const VEXOR_COMMAND &cmd, int values, int attributes)
{
	const int full = m_opening;
	GRABAREAUNIT unit;
	get_grabareaunit(unit, 0, 0);
	GRABAREA buffer = {}, image = {};
	// Nothing has been stored yet at this point, so the properties keep the figures of the
	// previous refresh.
	if (get_grabarea(unit, buffer, image) == 0)
		return 0;
	update_property_imagepixeltype(values, attributes);
	streamtype st;
	get_cameraoutput_type(st, 0);
	const int bits = st.bits();
	// Bytes per pixel, rounded up: 12 bits give (12 + 7) / 8 = 2, 8 bits give 1.
	const int p = (bits + 7) / 8;
	int f, fv;
	get_current_binning(f, fv);

	if (attributes) {
		int hmin = unit.hsize_min, hmax = unit.hsize_max, vmin = unit.vsize_min, vmax = unit.vsize_max;
		if (is_zigzagcorrect_necessary() && zigzag_width != 0) {
			hmax = zigzag_width / f;
			hmin = 1;
		} else if (hmin == hmax) {
			// The unit offers a single width here; the minimum drops to 1 so that smaller widths
			// still lie inside the range.
			hmin = 1;
		}
		if (vmin == vmax)
			vmin = 1;
		int32_t lo, hi, step;
		// hb and vb become the upper BG limit of each direction, and OM doubles the horizontal
		// one: a BG limit of 4 with OM makes hb 8.
		int hb = 1, vb = 1;
		if (present(cmd.BG)) {
			hb = cmd.BG->get_support_range(0, lo, hi, step) ? hi : 1;
			if (cmd.OM->is_supported())
				hb *= 2;
			vb = cmd.BG->get_support_range(1, lo, hi, step) ? hi : 1;
		} else if (cmd.OM->is_supported()) {
			hb = 2;
		}
		// The minimum is only ever lowered, to hb pixels at the present factor: hb 8 with f 2
		// allows 4, while f 16 would give 0 and is raised to 1.
		if (hmin > hb / f)
			hmin = hb / f > 0 ? hb / f : 1;
		if (vmin > vb / fv)
			vmin = vb / fv > 0 ? vb / fv : 1;
		infoproperty(PROP_IMAGEWIDTH, ATTR_INFO, hmin, hmax, 1);
		infoproperty(PROP_FRAMEWIDTH, ATTR_INFO, hmin, hmax, 1);
		infoproperty(PROP_IMAGEHEIGHT, ATTR_INFO, vmin, vmax, 1);
		infoproperty(PROP_FRAMEHEIGHT, ATTR_INFO, vmin, vmax, 1);
		for (int id : { PROP_IMAGEROWBYTES, PROP_FRAMEROWBYTES, PROP_BUFFERROWBYTES })
			infoproperty(id, ATTR_INFO, p, (double)hmax * p, p);
		// The cast stands first so that the whole product is formed in double; width times depth
		// times height could overflow an int.
		for (int id : { PROP_IMAGEFRAMEBYTES, PROP_FRAMEFRAMEBYTES, PROP_BUFFERFRAMEBYTES })
			infoproperty(id, ATTR_INFO, p, (double)hmax * p * vmax, p);
		if (zelo_property *pt = vexor_property(PROP_BUFFERPIXELTYPE)) {
			pt->set_attribute(ATTR_INFO);
			pt->reset_support();
			static const struct {
				uint32_t bit;
				int mode;
			} types[] = { { 0x1, 1 }, { 0x2, 2 }, { 0x40000, 33 }, { 0x100000, 34 }, { 0x400, 41 }, { 0x1000, 42 } };
			for (const auto &t : types)
				if (m_capability_datatype & t.bit)
					pt->support_mode(t.mode);
		}
		if (full) {
			infoproperty(PROP_IMAGETOPOFFSETBYTES, ATTR_INFO, 0, 0, 1);
			infoproperty(PROP_BUFFERTOPOFFSETBYTES, ATTR_INFO, 0, 0, 1);
		}
		if (is_dualenergy() && cmd.channel_count > 0) {
			/* Each energy channel's width and where its pixels start in
			 * a row. */
			separate_channels(PROP_IMAGEWIDTH, cmd.channel_count, full != 0);
			separate_channels(PROP_IMAGETOPOFFSETBYTES, cmd.channel_count, full != 0);
			// The channels share the widest row evenly. Their ranges start at 0 because a channel
			// is empty when the sub-array lies wholly in the other one.
			const int cw = hmax / cmd.channel_count;
			for (int k = 1; k <= cmd.channel_count; k++) {
				if (zelo_property *c = channel_property(PROP_IMAGEWIDTH, k))
					c->support_range(0, cw, 1);
				if (zelo_property *c = channel_property(PROP_IMAGETOPOFFSETBYTES, k))
					c->support_range(0, (double)cw * p, 1);
			}
		}
		if (zelo_property *b = vexor_property(PROP_BITPERCHANNEL)) {
			translate_attributes(b, cmd.CB);
			b->set_attribute(ATTR_READONLY);
			// Only the current depth is left as a mode, so a change of depth needs this pass again
			// before the new value fits.
			b->reset_support();
			b->support_mode(bits);
			b->set_attribute_readylocked();
		}
		if (zelo_property *c = vexor_property(PROP_COLORTYPE)) {
			c->set_attribute(ATTR_READONLY);
			c->reset_support();
			c->support_mode(1);
			c->set_attribute_readylocked();
		}
		if (cmd.channel_count > 0) {
			if (zelo_property *n = vexor_property(PROP_NUMBEROFCHANNEL)) {
				n->set_attribute(0x10000);
				n->reset_support();
				n->support_mode(cmd.channel_count);
			}
		}
		if (full && is_support_zigzagcorrect()) {
			// t is the width of all segments side by side without correction; it bounds the block
			// offsets and positions below.
			const int t = cmd.element_pixels * zigzag_count;
			const int lines = cmd.CAI->get_V();
			infoproperty(PROP_NUMBEROFIMAGEBLOCK, ATTR_READONLY, zigzag_count, zigzag_count, 1);
			for (int i = 0; i < zigzag_count; i++) {
				const int second = i == 0 ? 0x8000000 : 0x4000000;
				const struct {
					int id;
					double min, max, def;
				} rows[] = {
					{ PROP_IMAGEBLOCKOFFSET, 0, (double)(t - 1) * p, (double)i * cmd.element_pixels },
					{ PROP_IMAGEBLOCKXPOS, 0, (double)t - 1, 0 },
					{ PROP_IMAGEBLOCKYPOS, 0, (double)t - 1, 0 },
					{ PROP_IMAGEBLOCKXSIZE, 1, (double)t, (double)cmd.element_pixels },
					{ PROP_IMAGEBLOCKYSIZE, 1, (double)lines, (double)lines },
				};
				for (const auto &r : rows) {
					// Block i has its properties 16 * i above the base ids.
					zelo_property *e = vexor_property(r.id + 16 * i);
					if (e == nullptr)
						continue;
					e->set_attribute(ATTR_READONLY);
					e->set_attribute2(second, 0);
					e->support_range(r.min, r.max, 1);
					e->set_valuedefault(r.def);
				}
			}
		}
		if (full) {
			for (int id : { PROP_TIMESTAMPPRODUCER, PROP_FRAMESTAMPPRODUCER }) {
				if (zelo_property *s = vexor_property(id)) {
					s->set_attribute(0x10000);
					s->reset_support();
					s->support_mode(2);
				}
			}
		}
	}

	if (values) {
		const int w = image.width, h = image.height;
		const double r = (double)w * p;
		store_property(PROP_IMAGEWIDTH, w);
		store_property(PROP_FRAMEWIDTH, w);
		store_property(PROP_IMAGEHEIGHT, h);
		store_property(PROP_FRAMEHEIGHT, h);
		store_property(PROP_IMAGEROWBYTES, r);
		store_property(PROP_FRAMEROWBYTES, r);
		store_property(PROP_IMAGEFRAMEBYTES, r * h);
		store_property(PROP_FRAMEFRAMEBYTES, r * h);
		if (full)
			store_property(PROP_IMAGETOPOFFSETBYTES, 0);
		// Buffer rows are measured by the buffer area, whose width need not be that of the image.
		const double rb = (double)buffer.width * p;
		store_property(PROP_BUFFERROWBYTES, rb);
		store_property(PROP_BUFFERFRAMEBYTES, rb * buffer.height);
		const bool primary = is_support_primaryattachbuffer() || is_support_localprimarybuffer();
		// With a primary buffer the image starts inside the buffer: rows of 4096 bytes, top 10,
		// left 16 and 2 bytes per pixel give 40960 + 32 = 40992. Otherwise the offset is 0.
		store_property(PROP_BUFFERTOPOFFSETBYTES, primary ? image.top * rb + (double)image.left * p : 0);
		/* The view base takes the buffer area first, then the image area. */
		set_dimension_param(st, buffer, image, 0);
		store_property(PROP_COLORTYPE, 1);
		store_property(PROP_BITPERCHANNEL, bits);
		if (cmd.channel_count > 0)
			store_property(PROP_NUMBEROFCHANNEL, cmd.channel_count);
		if (is_dualenergy() && cmd.channel_count > 0) {
			const int n = cmd.channel_count;
			// In sub-array mode the channels can differ in width, so each takes its own stored
			// size divided by the binning factor instead of an equal share of w.
			const bool sub = (int)property_value(PROP_SUBARRAYMODE, 1) == 2;
			double offset = 0;
			for (int k = 1; k <= n; k++) {
				double width = (double)(w / n);
				if (sub) {
					zelo_property *hsize = channel_property(PROP_SUBARRAYHSIZE, k);
					width = hsize != nullptr ? (double)((int)hsize->get_value(0) / f) : 0;
				}
				store_channel(PROP_IMAGEWIDTH, k, width);
				store_channel(PROP_IMAGETOPOFFSETBYTES, k, offset);
				// Each channel starts where the one before it ends: widths 100 and 300 at 2 bytes
				// per pixel give offsets 0 and 200.
				offset += width * p;
			}
		}
		if (is_support_zigzagcorrect()) {
			const bool aligned = is_zigzagcorrect_necessary() != 0;
			if (full)
				store_property(PROP_NUMBEROFIMAGEBLOCK, zigzag_count);
			int offset = 0;
			// The count is tested first because there may be no segment to read a start from.
			int x = zigzag_count > 0 ? zigzag_segments[0].start : 0;
			for (int i = 0; i < zigzag_count; i++) {
				store_property(PROP_IMAGEBLOCKOFFSET + 16 * i, offset);
				// Dividing by f before multiplying by p keeps each block at a whole number of
				// binned pixels: length 1501, f 2 and p 2 give 750 * 2 = 1500 bytes.
				offset += (aligned ? zigzag_segments[i].length / f : cmd.element_pixels / f) * p;
				// Binning and the correction setting move only the offsets, so the remaining block
				// values are stored at opening alone.
				if (!full)
					continue;
				// x runs along the joined line from the first start. Segments starting at 10 and
				// 20, each 100 long, get positions 10 - 10 = 0 and 110 - 20 = 90.
				store_property(PROP_IMAGEBLOCKXPOS + 16 * i, x - zigzag_segments[i].start);
				x += zigzag_segments[i].length;
				store_property(PROP_IMAGEBLOCKYPOS + 16 * i, zigzag_segments[i].line_offset);
				store_property(PROP_IMAGEBLOCKXSIZE + 16 * i, cmd.element_pixels);
				store_property(PROP_IMAGEBLOCKYSIZE + 16 * i, cmd.CAI->get_V());
			}
		}
		if (full) {
			store_property(PROP_TIMESTAMPPRODUCER, 2);
			store_property(PROP_FRAMESTAMPPRODUCER, 2);
		}
	}

	m_datatype = bits == 8 ? 1 : 2;
	if (full)
		m_bitstype = 1;
	return full;
}
