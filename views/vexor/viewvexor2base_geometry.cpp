/*
 * viewvexor2base: the frame geometry of the gen-2 views: the units of the
 * grabbable area, the buffer area the grabber fills and the image area the
 * application sees inside it, the sub-array checks against the sensor, and
 * the image-block properties that follow from the sensor blocks.
 */
#include "viewvexor2base.h"

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// The PROP_BLOCK ids are the bases of per-block rows: block i uses base + 16 * i, so the X
// position of block 3 is 0x004E2030. AREA and WHOLELINES are values of the sensor mode.
enum : int {
	AREA = 1,
	WHOLELINES = 19,
	PROP_SUBARRAYHPOS = 0x00402110,
	PROP_SUBARRAYHSIZE = 0x00402120,
	PROP_SUBARRAYVPOS = 0x00402130,
	PROP_SUBARRAYVSIZE = 0x00402140,
	PROP_SUBARRAYMODE = 0x00402150,
	PROP_ORIENTATION = 0x00400420,
	PROP_OUTPUTDATAOPERATION = 0x00400440,
	PROP_NUMBEROFIMAGEBLOCK = 0x004E0000,
	PROP_BLOCKBYTESOFFSET = 0x004E1000,
	PROP_BLOCKXPOS = 0x004E2000,
	PROP_BLOCKYPOS = 0x004E3000,
	PROP_BLOCKXSIZE = 0x004E4000,
	PROP_BLOCKYSIZE = 0x004E5000,
	PROP_BLOCKOVERLAP = 0x004E6000,
	ATTR_READONLY = 0x210000,
};

// The mask drops the low seven bits, which hold the depth, and the 0x300 layout bits, so one
// colour kind matches at any depth. Callers count three components per pixel when this is true.
bool colour(uint32_t kind)
{
	switch (kind & 0xFC80) {
	case 0x8000: case 0x8800: case 0x9000: case 0x9800: case 0xE000: case 0xE400:
	case 0xE800: case 0xEC00: case 0xF000: case 0xF400: case 0xF800: case 0xFC00:
		return true;
	default:
		return false;
	}
}

// For these kinds a row takes half of width times bytes per pixel; the byte offsets of the image
// blocks depend on it.
bool halfbytes(uint32_t kind)
{
	const uint32_t c = kind & 0xFC80;
	return c == 0x4000 || c == 0x4400 || c == 0x7000 || c == 0x7400;
}

// With unit 16, 100 becomes 112 and 112 stays. A unit of 0 or less means no alignment and also
// keeps the division away from zero.
int roundup(int v, int unit)
{
	return unit > 0 ? (v + unit - 1) / unit * unit : v;
}

int rounddown(int v, int unit)
{
	return unit > 0 ? v / unit * unit : v;
}

// A missing property counts as not effective, so callers use their fallback without a separate
// null test.
bool effective(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_EFFECTIVE) != 0;
}

} // namespace

bool viewvexor2base::is_sensormode_wholelines()
{
	return is_property_readable(VEXOR2_PROP_SENSORMODE) && property_value(VEXOR2_PROP_SENSORMODE, 0) == WHOLELINES;
}

// The camera's ranges are divided by the binning first, then the grabber adjusts them to its own
// limits. Passing 0 for both binnings uses the current ones; a binning below 1 is refused because
// it is a divisor.
int viewvexor2base::get_grabareaunit(GRABAREAUNIT &unit, int hbin, int vbin)
{
	unit = GRABAREAUNIT();
	if (hbin == 0 && vbin == 0)
		get_binning(hbin, vbin);
	if (hbin < 1 || vbin < 1)
		return ZELOERR_UNREACH;
	zelo_property *bundle = vexor2_property(VEXOR2_PROP_LINEBUNDLEHEIGHT);
	CAMERAADDRESSUNIT u = {};
	get_output_cameraaddressunit(u, bundle != nullptr ? (int)bundle->get_valuemax() : 0);
	const int mode = get_sensormode();
	// Vertical ranges are divided by the binning only in the area and whole-lines modes; in the
	// others they stay in camera lines.
	const int f = mode == AREA || mode == WHOLELINES ? vbin : 1;
	const auto fill = [](const CAMERAADDRESSUNIT::range &r, int d, int32_t &min, int32_t &max, int32_t &step) {
		min = r.min / d;
		max = r.max / d;
		// A step of 0 marks a fixed value, which get_grabarea tests for. A range that can move
		// keeps a step of at least 1: step 4 at binning 8 would otherwise become 0 and read as
		// fixed.
		step = min == max ? 0 : (r.step / d > 0 ? r.step / d : 1);
	};
	fill(u.hoffset, hbin, unit.hpos_min, unit.hpos_max, unit.hpos_step);
	fill(u.voffset, f, unit.vpos_min, unit.vpos_max, unit.vpos_step);
	fill(u.width, hbin, unit.hsize_min, unit.hsize_max, unit.hsize_step);
	fill(u.height, f, unit.vsize_min, unit.vsize_max, unit.vsize_step);
	unit.word13 = u.hunit;
	get_cameraoutput_type(unit.st, 0);
	const int w0 = unit.hsize_max;
	m_grabber->inquiry_grabareaunit(unit);
	int q = (int)m_grabspec.word[11];
	// When the grabber changed the maximum width only to reach a multiple of q, the camera's width
	// is put back. With q = 16, 2050 cut to 2048 returns to 2050; a width that was already a
	// multiple of q keeps the grabber's limit. For pixels of 9 bits or more, q is halved first.
	if (w0 != 0 && unit.hsize_max != w0 && q > 0) {
		streamtype st;
		get_cameraoutput_type(st, 0);
		const uint32_t kind = (uint32_t)st.value;
		const uint32_t layout = kind & 0x300;
		int bits = layout == 0x200 ? 12 : layout == 0x300 ? 16 : layout == 0x100 ? 8 : (int)(kind & 0x7F);
		if (colour(kind))
			bits *= 3;
		if (bits >= 9)
			q /= 2;
		if (q > 0 && w0 % q != 0 && unit.hsize_max % q == 0)
			unit.hsize_max = w0;
	}
	return 1;
}

// Works in binned pixels, and the steps in unit must be in the same scale. image.left and
// image.top count from the buffer's corner, not from the frame's. Returns 0 when the camera gives
// no address or the sub-array does not fit, and the outputs are then not usable.
int viewvexor2base::get_grabarea(const GRABAREAUNIT &unit, GRABAREA &buffer, GRABAREA &image)
{
	CAMERAADDRESS a = {};
	if (!get_output_cameraaddress(a))
		return 0;
	int h = 1, v = 1;
	get_binning(h, v);
	if (h < 1)
		h = 1;
	const int mode = get_sensormode();
	if (mode != AREA || v < 1)
		v = 1;
	buffer.word16 = 0;
	buffer.extrapixels = 0;
	const int fullw = a.width / h, fullh = a.height / v;
	// Outside sub-array mode the buffer and the image are both the whole camera frame.
	if (property_value(PROP_SUBARRAYMODE, 1) != 2) {
		buffer.left = buffer.top = 0;
		buffer.width = fullw;
		buffer.height = fullh;
		image = buffer;
	} else {
		/* The sub-array as the base table holds it when the camera mirrors
		 * the output itself. */
		const int o = (int)property_value(PROP_ORIENTATION, 1);
		const bool base = is_property_readable(PROP_ORIENTATION) && o != 1 && is_camera_support_orientation(o) &&
				  !is_camera_support_subarray();
		const auto prop = [&](int id) { return base ? vexor2_baseproperty(id) : vexor2_property(id); };
		zelo_property *php = prop(PROP_SUBARRAYHPOS), *phs = prop(PROP_SUBARRAYHSIZE);
		zelo_property *pvp = prop(PROP_SUBARRAYVPOS), *pvs = prop(PROP_SUBARRAYVSIZE);
		const int hpos = effective(php) ? (int)php->get_value(0) : 0;
		const int vpos = effective(pvp) ? (int)pvp->get_value(0) : 0;
		const int hsize = effective(phs) ? (int)phs->get_value(0) : get_sensor_horz_pixelcount();
		/* A frame of a line mode is the line bundle, whatever the sensor's
		 * lines: a bundle shorter than them still takes a sub-array. */
		const bool bundle = mode != WHOLELINES && mode != AREA;
		int vsize;
		if (effective(pvs))
			vsize = (int)pvs->get_value(0);
		else if (bundle || get_sensor_vert_pixelcount() == 1)
			vsize = (int)property_value(VEXOR2_PROP_LINEBUNDLEHEIGHT, 1);
		else
			vsize = get_sensor_vert_pixelcount();
		if (hsize > a.width || vsize > a.height)
			return 0;
		image = buffer;
		// Positions are taken relative to the camera's output origin before binning: position 512
		// with offset 256 at binning 2 gives 128.
		image.left = (hpos - a.hoffset) / h;
		image.top = (vpos - a.voffset) / v;
		image.width = hsize / h;
		image.height = vsize / v;

		const int ho = unit.hpos_step, ws = unit.hsize_step, wmin = unit.hsize_min, wmax = unit.hsize_max;
		const int g = unit.word13;
		// A position step of 0 means the grabber cannot move its start. The buffer then begins at
		// 0 and is only made wide enough to reach the image's right edge, so image.left needs no
		// shift.
		if (ho == 0) {
			buffer.left = 0;
			buffer.width = ws != 0 ? roundup(image.left + image.width, ws) : fullw;
		} else if (ws == 0) {
			// With a fixed width step the buffer runs from the aligned start to the end of the
			// frame.
			buffer.left = rounddown(image.left, ho);
			buffer.width -= buffer.left;
			image.left -= buffer.left;
		} else if (image.left + image.width + image.word16 == wmin) {
			buffer.left = 0;
			buffer.width = wmin;
		} else {
			// The start is rounded down and the width up so the image stays covered. Image left
			// 100 and width 200 with steps 16 and 64 give buffer left 96, width 256 (204 rounded
			// up) and image left 4.
			buffer.left = rounddown(image.left, ho);
			buffer.width = roundup(image.left + image.width - buffer.left, ws);
			if (buffer.width < wmin)
				buffer.width = wmin;
			// A buffer reaching past the aligned maximum is first moved left at the same width. If
			// it still passes wmax, it falls back to the full width from 0.
			if (g > 0 && roundup(wmax, g) < buffer.left + buffer.width)
				buffer.left = roundup(wmax, g) - buffer.width;
			if (buffer.left + buffer.width > wmax) {
				buffer.left = 0;
				buffer.width = fullw;
			}
			image.left -= buffer.left;
		}
		// The image must lie inside the buffer and the buffer inside the frame; otherwise the call
		// fails before the grabber is asked.
		if (buffer.left < 0 || buffer.width < 0 || buffer.left + buffer.width > fullw || image.left < 0 ||
		    image.width < 0 || buffer.left + buffer.width < buffer.left + image.left + image.width)
			return 0;
		// word16 holds the frame pixels left over to the right of the buffer.
		buffer.word16 = fullw - (buffer.left + buffer.width);

		const int vo = unit.vpos_step, hs = unit.vsize_step;
		if (vo == 0) {
			buffer.top = 0;
			buffer.height = hs != 0 ? roundup(image.top + image.height, hs) : fullh;
		} else if (hs == 0) {
			buffer.top = rounddown(image.top, vo);
			buffer.height -= buffer.top;
			image.top -= buffer.top;
		} else {
			// When both vertical steps are nonzero no cropping is tried: the whole height is
			// grabbed and image.top stays as it is.
			buffer.top = 0;
			buffer.height = fullh;
		}
		if (buffer.top < 0 || buffer.height < 0 || buffer.top + buffer.height > fullh || image.top < 0 ||
		    image.height < 0 || buffer.top + buffer.height < buffer.top + image.top + image.height)
			return 0;
	}
	// In the line modes the bundle height replaces both heights, whatever the vertical part above
	// worked out.
	if (mode != WHOLELINES && mode != AREA) {
		const int lines = (int)property_value(VEXOR2_PROP_LINEBUNDLEHEIGHT, buffer.height);
		buffer.height = image.height = lines;
	}
	get_cameraoutput_type(buffer.st, 0);
	// The grabber may adjust the buffer, so the image is narrowed to it and takes over its extra
	// pixels and stream type only after this call.
	m_grabber->inquiry_grabarea(buffer);
	if (buffer.width < image.width)
		image.width = buffer.width;
	image.extrapixels = buffer.extrapixels;
	image.st = buffer.st;
	if (mode == WHOLELINES) {
		// The lines are joined into one row for the image while the buffer keeps its own shape:
		// 2048 by 4 becomes 8192 by 1.
		image.width *= image.height;
		image.height = 1;
	}
	return 1;
}

// Checks a position and size pair and stores nothing. Each value must be supported by its
// property; their sum is compared with the sensor only while the sub-array is on. On a 4096-pixel
// sensor, 2048 + 2304 = 4352 is refused.
int viewvexor2base::set_subarray_horz(int hpos, int hsize)
{
	zelo_property *p = vexor2_property(PROP_SUBARRAYHPOS), *s = vexor2_property(PROP_SUBARRAYHSIZE);
	if (p == nullptr || s == nullptr || !p->is_support(hpos) || !s->is_support(hsize))
		return ZELOERR_INVALIDVALUE;
	if (property_value(PROP_SUBARRAYMODE, 1) == 2 && get_sensor_horz_pixelcount() < hpos + hsize)
		return ZELOERR_CODE_(0x8000082B);
	return 1;
}

int viewvexor2base::set_subarray_vert(int vpos, int vsize)
{
	zelo_property *p = vexor2_property(PROP_SUBARRAYVPOS), *s = vexor2_property(PROP_SUBARRAYVSIZE);
	if (p == nullptr || s == nullptr || !p->is_support(vpos) || !s->is_support(vsize))
		return ZELOERR_INVALIDVALUE;
	// The sum is checked against the sensor's lines only in area mode, since a line bundle is not
	// bounded by them.
	if (get_sensormode() == AREA && property_value(PROP_SUBARRAYMODE, 1) == 2 &&
	    get_sensor_vert_pixelcount() < vpos + vsize)
		return ZELOERR_CODE_(0x8000082B);
	return 1;
}

// Describes the blocks in sensorblock_layout, capped at SENSORBLOCKS. Attributes are set only on a
// full update. Values are all stored on a full update, while other passes redo just the byte
// offsets. With no block nothing is written.
int viewvexor2base::update_properties_imageinformation(int values, int attributes)
{
	const int n = sensorblock_count < SENSORBLOCKS ? sensorblock_count : SENSORBLOCKS;
	const int W = sensorblock_width, H = sensorblock_height;
	streamtype st;
	get_cameraoutput_type(st, 0);
	const uint32_t kind = (uint32_t)st.value;
	const int b = (int)(kind & 0x7F);
	if (attributes && is_full_update() && n >= 1) {
		zelo_property *count = vexor2_property(PROP_NUMBEROFIMAGEBLOCK);
		if (count != nullptr) {
			count->set_attribute(ATTR_READONLY);
			count->support_range(n, n, 0);
		}
		const int l = n * W - 1;
		const int U = (colour(kind) ? 3 * b : b) > 8 ? 2 * l : l;
		for (int i = 0; i < n; i++) {
			const struct {
				int id, min, max, def;
			} rows[] = {
				{ PROP_BLOCKBYTESOFFSET, 0, U, i * W }, { PROP_BLOCKXPOS, 0, l, 0 }, { PROP_BLOCKYPOS, 0, l, 0 },
				{ PROP_BLOCKXSIZE, 1, W, W },           { PROP_BLOCKYSIZE, 1, H, H }, { PROP_BLOCKOVERLAP, 0, l, 0 },
			};
			for (const auto &r : rows) {
				zelo_property *p = vexor2_property(r.id + 16 * i);
				if (p == nullptr)
					continue;
				p->set_attribute(ATTR_READONLY);
				p->set_attribute2(i == 0 ? 0x8000000 : 0x4000000, 0);
				p->support_range(r.min, r.max, 1);
				p->set_valuedefault(r.def);
			}
		}
	}
	if (!values || n < 1)
		return 1;
	// Independent binning, when readable and set to 2, supplies the horizontal factor; otherwise
	// the common binning does. The factor ends up at least 1 because block widths are divided by
	// it.
	int hb = 1;
	if (is_property_readable(VEXOR2_PROP_BINNINGINDEPENDENT) &&
	    property_value(VEXOR2_PROP_BINNINGINDEPENDENT, 1) == 2)
		hb = (int)property_value(VEXOR2_PROP_BINNINGHORZ, 1);
	else if (is_property_readable(VEXOR2_PROP_BINNING))
		hb = (int)property_value(VEXOR2_PROP_BINNING, 1);
	if (hb < 1)
		hb = 1;
	const bool aligned = is_property_readable(PROP_OUTPUTDATAOPERATION) && property_value(PROP_OUTPUTDATAOPERATION, 1) == 2;
	const int p = (b + 7) / 8;
	const int P = colour(kind) ? 3 * p : p;
	// Bytes one block adds to a row. A 1024-pixel block at binning 2 has 512 pixels: 1024 bytes
	// for 10-bit mono, or 768 when packed, as two pixels share three bytes. With output data
	// operation 2 the block's own length is used instead of the common width.
	const auto bytewidth = [&](int i) {
		const int w = (aligned ? sensorblock_layout[i].length : W) / hb;
		if (halfbytes(kind))
			return w * P / 2;
		if (st.packedoutput)
			return (w / 2) * 3;
		return w * P;
	};
	if (is_full_update()) {
		store_property(PROP_NUMBEROFIMAGEBLOCK, n);
		const int s0 = sensorblock_layout[0].start;
		int X = 0, S = 0;
		for (int i = 0; i < n; i++) {
			const sensorblock &k = sensorblock_layout[i];
			store_property(PROP_BLOCKBYTESOFFSET + 16 * i, S);
			store_property(PROP_BLOCKXPOS + 16 * i, X);
			store_property(PROP_BLOCKYPOS + 16 * i, k.line_offset);
			store_property(PROP_BLOCKXSIZE + 16 * i, W);
			store_property(PROP_BLOCKYSIZE + 16 * i, H);
			store_property(PROP_BLOCKOVERLAP + 16 * i, k.overlap_left);
			// X and S advance after the stores, so block 0 sits at 0 and each later block begins
			// where the earlier ones add up to.
			X += k.start - s0 + k.length;
			S += bytewidth(i);
		}
		return 1;
	}
	zelo_property *op = vexor2_property(PROP_OUTPUTDATAOPERATION);
	// The operation decides which length bytewidth uses, so a camera offering operation 2 needs
	// its offsets recomputed outside a full update as well.
	if (op != nullptr && (op->get_attribute() & ZPROP_ATTR_READABLE) && op->is_support(2)) {
		int S = 0;
		for (int i = 0; i < n; i++) {
			store_property(PROP_BLOCKBYTESOFFSET + 16 * i, S);
			S += bytewidth(i);
		}
	}
	return 1;
}

/*
 * The per-channel copies of dual-energy cameras.
 */

zelo_property *viewvexor2base::channelcopy(zelo_property *p, int channel)
{
	if (p == nullptr)
		return nullptr;
	// Getting the property itself back counts as having no copy; otherwise a caller would
	// overwrite the original while meaning a channel.
	zelo_property *copy = get_targetproperty(p, channel);
	return copy != p ? copy : nullptr;
}

// A property whose first channel copy already exists is left alone, so repeated calls do not
// create the copies again.
void viewvexor2base::make_channelcopies(zelo_property *p)
{
	if (p == nullptr || channelcopy(p, 1) != nullptr)
		return;
	initialize_separatedchannelproperty(p, 2);
	for (int k = 1; k <= 2; k++) {
		zelo_property *copy = channelcopy(p, k);
		if (copy == nullptr)
			continue;
		// A channel only reports what the view derives for it; an empty
		// channel reads 0, below the range.
		copy->remove_attribute(ZPROP_ATTR_WRITABLE);
		copy->set_value_notclipped();
	}
}

// The channels lie side by side, each width pixels wide, and the sub-array is cut at the border
// between them. With width 1024, position 900 and size 300, channel 1 gets 900 and 124, channel 2
// gets 0 and 176. Position 1100 and size 200 leave channel 1 empty and give channel 2 position 76.
void viewvexor2base::split_subarray_channels(int width)
{
	zelo_property *hpos = vexor2_property(PROP_SUBARRAYHPOS);
	zelo_property *hsize = vexor2_property(PROP_SUBARRAYHSIZE);
	if (hpos == nullptr || hsize == nullptr || width <= 0)
		return;
	const int c = width;
	const int p = (int)hpos->get_value(0), s = (int)hsize->get_value(0);
	int pos[2], size[2];
	if (p < c) {
		pos[0] = p;
		size[0] = p + s > c ? c - p : s;
		pos[1] = 0;
		size[1] = p + s > c ? (c < p + s - c ? c : p + s - c) : 0;
	} else {
		pos[0] = size[0] = 0;
		pos[1] = p - c;
		size[1] = c < s ? c : s;
	}
	for (int k = 1; k <= 2; k++) {
		zelo_property *cp = channelcopy(hpos, k);
		zelo_property *cs = channelcopy(hsize, k);
		if (cp == nullptr || cs == nullptr)
			return;
		cp->set_value(pos[k - 1], 0, 1);
		cs->set_value(size[k - 1], 0, 1);
	}
}
