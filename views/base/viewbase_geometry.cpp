/*
 * Geometry of the view base: row and frame bytes from the stream type and
 * the capture areas, pixel and data types of the old and current interface,
 * binning through the old interface, the sensor-mode tests, and the output
 * orientation shown to the application through a second set of sub-array
 * and image-information properties while the family view keeps working
 * with the camera's own values.
 */
#include "viewbase.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "property.h"
#include "zeloerr.h"

namespace {

// Computes frame layouts and pixel types, and keeps two views of the same geometry in step.
// set_dimension_param turns a stream word and two areas into the byte sizes that the buffer
// calculations later read. For orientation, m_workprop holds the camera's properties and
// m_baseprop those the application sees; both arrays point to the same object until
// support_property_outputdata_orientation splits them. After that, on_update_zeloprop carries
// ranges and values from the first to the second, swapping axes and mirroring positions by an
// orientation type from 0 to 7. Code that asks about the camera must therefore read m_workprop.
enum {
	SLOT_SENSORMODE = 0,
	SLOT_COLORTYPE = 21,
	SLOT_BITPERCHANNEL = 22,
	SLOT_ORIENTATION = 23,
	SLOT_ROTATION = 24,
	SLOT_BINNING = 1462,
	SLOT_BINNINGINDEPENDENT = 1463,
	SLOT_BINNINGHORZ = 1464,
	SLOT_BINNINGVERT = 1465,
	SLOT_SUBARRAY_HPOS = 1466,
	SLOT_SUBARRAY_HSIZE = 1467,
	SLOT_SUBARRAY_VPOS = 1468,
	SLOT_SUBARRAY_VSIZE = 1469,
	SLOT_SUBARRAY_MODE = 1470,
	SLOT_COMPRESSIONMODE = 4161,
	SLOT_EXTRACTIONMODE = 4162,
	SLOT_FRAMEBUNDLE_MODE = 4187,
	SLOT_FRAMEBUNDLE_ROWBYTES = 4189,
	SLOT_IMAGE_WIDTH = 4196,
	SLOT_IMAGE_HEIGHT = 4197,
	SLOT_IMAGE_ROWBYTES = 4198,
	SLOT_IMAGE_PIXELTYPE = 4201,
	SLOT_FRAME_WIDTH = 4208,
	SLOT_FRAME_HEIGHT = 4209,
	SLOT_FRAME_ROWBYTES = 4210,
	SLOT_NUMBEROFVIEW = 6686,
};

// The slots that need separate camera and application properties because rotation or mirroring can
// change them. The sub-array mode and the pixel type are absent, so
// support_property_outputdata_orientation does not split them.
const int orientationslots[] = {
	SLOT_SUBARRAY_HPOS, SLOT_SUBARRAY_HSIZE, SLOT_SUBARRAY_VPOS, SLOT_SUBARRAY_VSIZE,
	SLOT_IMAGE_WIDTH, SLOT_IMAGE_HEIGHT, SLOT_IMAGE_ROWBYTES, SLOT_FRAME_WIDTH,
	SLOT_FRAME_HEIGHT, SLOT_FRAME_ROWBYTES, SLOT_FRAMEBUNDLE_ROWBYTES,
};

const uint32_t ATTR_READABLE = 0x10000;
const uint32_t ATTR_WRITABLE = 0x20000;
const uint32_t ATTR_EFFECTIVE = 0x200;
const uint32_t ATTR_HASDEFAULT = 0x20000000;

// These formats carry three samples per pixel, so the row size functions multiply by 3 for them.
bool is_rgb_format(uint32_t fmt)
{
	return fmt == 0x8000 || fmt == 0x8800 || fmt == 0x9000 || fmt == 0x9800;
}

/* Camera attributes on the property the application sees. */
void take_attributes(zelo_property *base, const zelo_property *src)
{
	base->set_attribute((int)src->get_attribute());
	base->set_effective((src->get_attribute() & ATTR_EFFECTIVE) != 0);
	base->set_attribute2((int)src->get_attribute2(), ~(int)src->get_attribute2());
}

// The limits are cut to whole numbers on the way: a maximum of 2047.5 becomes 2047.
void take_longrange(zelo_property *base, double min, double max, double step)
{
	base->support_longrange((int)min, (int)max, (int)step);
}

} // namespace

/*
 * Row and frame bytes.
 */

int viewbase::compute_raw_rowbytes(uint32_t s, int c)
{
	// f is the number of bytes per sample for unpacked data, and g the whole bytes in a packed
	// sample. Bits 0x300 of the word choose the container first; when they are clear, the sample
	// depth in the low bits decides, and a depth that is no multiple of 8 counts as packed.
	int f = 0, g = 0;
	bool packed = false;
	// These words must be matched before the container bits are tested. 0x8208 has container bits
	// 0x200 and would otherwise be taken as packed with two bytes per sample: 640 pixels would
	// give 3840 bytes instead of 640 x 1 x 3 = 1920.
	if (s == 0x8208 || s == 0x8A08 || (s & ~0x800u) == 0x40008008u)
		f = 1;
	else if ((s & 0x300) == 0x300)
		f = 2;
	else if ((s & 0x300) == 0x100)
		f = 1;
	else if ((s & 0x300) == 0x200) {
		packed = true;
		g = 1;
	} else if (s & 7) {
		packed = true;
		g = (int)((s >> 3) & 0xF);
	} else {
		f = (int)((s >> 3) & 0xF);
	}

	const uint32_t fmt = s & 0xFC80;
	if (packed) {
		// Two samples share three bytes: a depth of 12 gives g = 1, so 2048 pixels take 2048 x 1 x
		// 3 / 2 = 3072 bytes.
		if (fmt == 0x3000 || fmt == 0x7000 || fmt == 0x7400)
			return c * g * 3 / 2;
		// Five pixels fill eight bytes, so 2560 pixels take 4096 bytes. The division comes first
		// and counts whole groups of five.
		if (fmt == 0xD000)
			return (c / 5) * 8;
		// Other packed formats are treated as if each sample took the next whole byte, for example
		// two bytes for a depth of 12.
		f = g + 1;
	}

	const int k = is_rgb_format(fmt) ? 3 : 1;
	const uint32_t tap = (s >> 16) & 0xFF;
	// Packed data of this format has already returned, so this handles samples in a one- or
	// two-byte container. For word 0x80330C f is 2 and the depth is 12, so 2048 pixels give 1024 x
	// 3 x 2 = 6144 bytes; other depths use two units per pixel.
	if ((tap == 0x80 || tap == 0x88 || tap == 0xA0) && fmt == 0x3000) {
		if ((s & 0x7F) == 12)
			return (c / 2) * 3 * f * k;
		return c * 2 * f * k;
	}
	return c * f * k;
}

// Gives the row size after unpacking for the application. The depth is rounded up to whole bytes,
// so 8 bits take one byte and 12 bits take two; a depth of 0 gives a row of 0 bytes.
int viewbase::compute_user_rowbytes(uint32_t s, int packed12, int w)
{
	const int bits = (int)(s & 0x7F);
	int b = bits > 0 ? ((bits - 1) >> 3) + 1 : 0;
	const uint32_t fmt = s & 0xFC80;
	if (is_rgb_format(fmt) || (fmt >= 0xE000 && fmt <= 0xFC00 && (fmt & 0x3FF) == 0))
		b *= 3;
	int rowbytes = b * w;
	// Halving comes before the packed test, so these four formats ignore packed12. Otherwise a
	// packed row stores two pixels in three bytes: a width of 2048 gives 3072.
	if (fmt == 0x4000 || fmt == 0x4400 || fmt == 0x7000 || fmt == 0x7400)
		rowbytes /= 2;
	else if (packed12)
		rowbytes = (w / 2) * 3;
	return rowbytes;
}

// Orientation types 4 to 7 turn the picture by a quarter, so the axes change places: an area of
// 2048 x 1024 becomes 1024 wide and 2048 high. Types 0 to 3 at most mirror and keep the size.
int viewbase::get_userframe(const streamtype &st, const GRABAREA &area, int &width, int &height)
{
	const uint32_t orientation = ((uint32_t)st.value & STREAMTYPE_ORIENTATION) >> 24;
	if (orientation >= 4) {
		width = area.height;
		height = area.width;
	} else {
		width = area.width;
		height = area.height;
	}
	return 1;
}

// Fills m_dimension from the camera side and the user side. The raw part includes the extra pixels
// of each row and the head offset once per frame; the user part describes the picture after
// orientation and unpacking.
int viewbase::set_dimension_param(const streamtype &st, const GRABAREA &raw, const GRABAREA &user, int offset)
{
	const uint32_t word = (uint32_t)st.value;
	VIEW_DIMENSION &d = m_dimension;
	const int32_t views = d.views_per_frame;
	d.raw_left = raw.left;
	d.raw_top = raw.top;
	d.raw_width = raw.width;
	d.raw_height = raw.height;
	d.head_offset = offset;
	d.raw_rowbytes = compute_raw_rowbytes(word, raw.width + raw.extrapixels);
	d.raw_framebytes = offset + raw.height * d.raw_rowbytes;

	// The user area is stored as given, before rotation, while user_width and user_height below
	// come from get_userframe and may be swapped against it.
	d.user_area[0] = user.left;
	d.user_area[1] = user.top;
	d.user_area[2] = user.width;
	d.user_area[3] = user.height;
	int w = 0, h = 0;
	get_userframe(st, user, w, h);
	d.user_width = w;
	d.user_height = h;
	d.user_rowbytes = compute_user_rowbytes(word, st.packedoutput, w);
	d.user_framebytes = h * d.user_rowbytes;

	// The image, buffer and frame layouts all start equal to the user layout, with no offset above
	// the image.
	d.image_rowbytes = d.user_rowbytes;
	d.image_framebytes = d.user_framebytes;
	d.image_topoffset = 0;
	d.buffer_rowbytes = d.user_rowbytes;
	d.buffer_framebytes = d.user_framebytes;
	d.user_width2 = w;
	d.user_height2 = h;
	d.frame_rowbytes = d.user_rowbytes;
	d.frame_framebytes = d.user_framebytes;
	d.views_per_frame = views;
	return 1;
}

// On failure the property error is passed on and bytes keeps its old value.
int viewbase::getvalue_dataframebytes(int &bytes)
{
	double v = 0;
	int r = get_propertyvalue(0x420240, v, 0, 1);
	if (r >= 0)
		bytes = (int)v;
	return r;
}

// Rounds the footer up to a whole number of units. The unit, 16 when none is set, is itself first
// rounded up to the recording alignment. Without an alignment a 24-byte footer becomes 32 bytes;
// with an alignment of 512 the unit and the footer both become 512.
int viewbase::getvalue_zelofooter_byteperframe(int &bytes, int frame)
{
	const int b = is_prepared_replace_marker() || is_necessary_replace_marker(frame) ? 24 : 16;
	int unit = m_footerunit > 0 ? m_footerunit : 16;
	if (m_recalignment > 0)
		unit = (unit + m_recalignment - 1) / m_recalignment * m_recalignment;
	bytes = (b + unit - 1) / unit * unit;
	return 1;
}

int viewbase::getvalue_localbuffer_byteperframe(int &bytes, int frame)
{
	long long total;
	// Frames that arrive directly, or that are unpacked later, lie in the buffer in camera form,
	// so the raw size counts. Otherwise the buffer holds user frames, one for each view.
	if (is_necessary_alloc_direct(0) || is_delayed_unpack_12bitpack()) {
		total = m_dimension.raw_framebytes;
	} else {
		total = m_dimension.user_framebytes;
		if (m_dimension.views_per_frame >= 1)
			total *= m_dimension.views_per_frame;
	}
	if (is_framebundle_emulation()) {
		double n = 0;
		int r = get_propertyvalue(0x421020, n, 0, 1);
		// Without the bundle count no size can be given, so the error is returned before bytes is
		// written.
		if (r < 0)
			return r;
		total *= (long long)n;
	}

	int footer = 0;
	getvalue_zelofooter_byteperframe(footer, frame);
	double views = 1;
	if (!readable_value(SLOT_NUMBEROFVIEW, views))
		views = 1;
	const int sets = m_stampsets > 0 ? m_stampsets : 1;
	// Footers are added after the bundle multiplication, so a bundle gets one group of footers and
	// not one per bundled frame. With frames of 1000 bytes, a bundle of 4, a 16-byte footer, one
	// view and one set, the total is 4016.
	total += (long long)footer * (long long)views * sets;
	bytes = (int)total;
	return 1;
}

// Both outputs are cleared although the request is refused, so they are defined on return.
int viewbase::getvalue_localbuffer_auxdata(int &bytes, int &count)
{
	bytes = 0;
	count = 0;
	return ZELOERR_NOTSUPPORT;
}

int viewbase::get_grabareaunit(GRABAREAUNIT &, int, int)
{
	return ZELOERR_UNREACH;
}

int viewbase::get_grabarea(const GRABAREAUNIT &, GRABAREA &, GRABAREA &)
{
	return 0;
}

int viewbase::get_subarray_areaunit_channel(int, GRABAREAUNIT &, int &, int &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewbase::reflect_propertyvalue_readoutarea()
{
	return 1;
}

/*
 * Pixel, data and bits types.
 */

int viewbase::get_datatype_from_pixeltype(double pixeltype)
{
	// Two pixel types, 3 and 5, share data type 4, so the mapping cannot be reversed from the data
	// type alone; update_property_imagepixeltype uses m_packedmono12_pixeltype for that. An
	// unlisted type gives 0.
	switch ((int)pixeltype) {
	case 1:
		return 0x1;
	case 2:
		return 0x2;
	case 3:
	case 5:
		return 0x4;
	case 33:
		return 0x40000;
	case 34:
		return 0x100000;
	case 41:
		return 0x400;
	case 42:
		return 0x1000;
	default:
		return 0;
	}
}

// Does two separate jobs: rebuild derives the list of supported pixel types from the data type
// capability, and setvalue moves the property to the type that matches m_datatype. When both are
// asked for, the list is renewed first.
int viewbase::update_property_imagepixeltype(int setvalue, int rebuild)
{
	zelo_property *p = m_workprop[SLOT_IMAGE_PIXELTYPE];
	if (p == nullptr)
		return 1;

	if (rebuild) {
		const uint32_t cap = m_capability_datatype;
		// Ascending, without repeats.
		int list[8] = {};
		int n = 0;
		// Inserts in place, since the calls below do not come in ascending order: 41 is added
		// before 22, yet the list must read 22, 41. A repeat, or a ninth entry, is ignored.
		auto add = [&](int t) {
			int at = 0;
			while (at < n && list[at] < t)
				at++;
			if ((at < n && list[at] == t) || n >= 8)
				return;
			for (int i = n; i > at; i--)
				list[i] = list[i - 1];
			list[at] = t;
			n++;
		};
		// The mask joins data types 1, 0x2000 and 0x4000, which the value switch below also maps
		// to pixel type 1, apart from its sensor mode 15 case.
		if (cap & 0x6001)
			add(1);
		if (cap & 0xF0000002)
			add(2);
		if (cap & 0x40000)
			add(33);
		if (cap & 0x100000)
			add(34);
		if (cap & 0x400)
			add(41);
		if (cap & 0x1000)
			add(42);
		if (cap & 0x2000000)
			add(22);
		if (is_support_pixeltype_packedmono12())
			add(m_packedmono12_pixeltype);

		if (n >= 1) {
			// With a single type there is nothing to choose, so 0x14000 lacks the writable bit
			// 0x20000; 0x34000 includes it.
			p->set_attribute(n == 1 ? 0x14000 : 0x34000);
			p->set_attribute_readylocked();
			p->reset_support();
			p->support_modearray(list, n);
			int def = 0;
			// The default is the first entry of the zero-terminated preference list that is also
			// supported. Preferences 2, 1 with a list of 1, 22 give 1; without a match, or without
			// preferences, it is 0.
			for (const int32_t *pref = m_preferred_pixeltypes; pref != nullptr && *pref != 0 && def == 0;
			     pref++) {
				for (int i = 0; i < n; i++) {
					if (list[i] == *pref) {
						def = *pref;
						break;
					}
				}
			}
			p->set_valuedefault(def);
		}
	}

	// While the view is opening, a data type of 0 means that none has been set yet, so the
	// property keeps its value instead of being set to 0.
	if (setvalue && !(m_opening && m_datatype == 0)) {
		int pt;
		switch ((uint32_t)m_datatype) {
		case 1:
		case 0x2000:
		case 0x4000:
			pt = workvalue(SLOT_SENSORMODE) == 15 ? 22 : 1;
			break;
		case 0x2000000:
			pt = 22;
			break;
		case 2:
		case 0x10000000:
		case 0x20000000:
		case 0x40000000:
		case 0x80000000:
			pt = 2;
			break;
		case 4:
			pt = m_packedmono12_pixeltype;
			break;
		case 0x400:
			pt = 41;
			break;
		case 0x1000:
			pt = 42;
			break;
		case 0x40000:
			pt = 33;
			break;
		case 0x100000:
			pt = 34;
			break;
		default:
			pt = 0;
			break;
		}
		p->set_value(pt, 0, (p->get_attribute() & ATTR_WRITABLE) ? 0 : 1);
	}
	return 1;
}

// With 12-bit packed support, the new interface gets its answer from the properties; other calls
// translate the data type. The packed type is the answer unless the image property asks for type 2
// and nothing rules that out: extraction, compression, the view flag, or an extra primary buffer
// combined with direct allocation.
int viewbase::getvalue_pixeltype(int &type, int newapi)
{
	if (newapi && is_support_pixeltype_packedmono12() && workvalue(SLOT_BITPERCHANNEL) == 12) {
		type = m_packedmono12_pixeltype;
		if (workvalue(SLOT_IMAGE_PIXELTYPE) == 2 && workvalue(SLOT_EXTRACTIONMODE) != 2 &&
		    workvalue(SLOT_COMPRESSIONMODE) != 2 && !(m_viewflags & VIEWFLAG_NOMONO16) &&
		    !(is_extra_primary_buffer() && is_necessary_alloc_direct(0)))
			type = 2;
		return 1;
	}

	// The second argument is 1 because data type 4 would otherwise be refused, and this switch
	// does translate it.
	int dt = 0;
	getvalue_datatype(dt, 1);
	switch ((uint32_t)dt) {
	case 1:
	case 16:
	case 0x2000:
	case 0x4000:
		type = 1;
		break;
	case 4:
		type = is_support_pixeltype_packedmono12() ? m_packedmono12_pixeltype : 2;
		break;
	case 2:
	case 32:
	case 0x10000000:
	case 0x20000000:
	case 0x40000000:
	case 0x80000000:
		type = 2;
		break;
	case 0x400:
		type = 41;
		break;
	case 0x1000:
		type = 42;
		break;
	case 0x10000:
		type = 4097;
		break;
	case 0x20000:
		type = 4098;
		break;
	case 0x40000:
		type = 33;
		break;
	case 0x100000:
		type = 34;
		break;
	case 0x1000000:
		type = 21;
		break;
	case 0x2000000:
		type = 22;
		break;
	case 0x4000000:
		type = 23;
		break;
	default:
		type = 0;
		break;
	}
	return 1;
}

// Properties are brought up to date first because that may change m_datatype. Data type 4 is
// refused for the old interface, and type is then left unwritten.
int viewbase::getvalue_datatype(int &type, int newapi)
{
	update_properties();
	if (!newapi && m_datatype == 4)
		return ZELOERR_NEWAPIREQUIRED;
	type = m_datatype;
	return 1;
}

int viewbase::setvalue_datatype(int type)
{
	m_datatype = type;
	return 1;
}

int viewbase::getvalue_bitstype(int &type)
{
	update_properties();
	type = m_bitstype;
	return 1;
}

// The permitted bits depend on the current data type, so the data type must be set first. Types 1
// and 2 take bit 1 or bit 4; 0x40000 and 0x100000 need bit 4, since copy_bitmap makes colour
// bitmaps with 24 bits only.
int viewbase::setvalue_bitstype(int type)
{
	switch ((uint32_t)m_datatype) {
	case 1:
	case 2:
		if (!(type & 0x5))
			return ZELOERR_NOTSUPPORT;
		break;
	case 0x40000:
	case 0x100000:
		if (!(type & 0x4))
			return ZELOERR_NOTSUPPORT;
		break;
	default:
		return ZELOERR_UNREACH;
	}
	m_bitstype = type;
	return 1;
}

/*
 * Binning through the old interface.
 */

int viewbase::setvalue_binning(int binning)
{
	// One number carries two forms. A value below 0x10000 is a common factor for both axes;
	// otherwise the high half is the horizontal factor and the low half the vertical one, so
	// 0x00020004 means 2 horizontally and 4 vertically.
	const int high = (binning >> 16) & 0xFFFF;
	const int low = binning & 0xFFFF;
	double independent = 0;
	const bool readable = readable_value(SLOT_BINNINGINDEPENDENT, independent) != 0;

	// The number goes straight to the binning property when there is no readable independent
	// setting, or when that setting is already 1 and a common factor is given.
	if (!readable || (independent == 1 && high == 0))
		return set_propertyvalue(0x401110, binning, 0, 1);

	// Leaving independent mode takes two writes. If the second is refused, the old factor is put
	// back so that factor and mode do not disagree.
	if (high == 0) {
		const double old = workvalue(SLOT_BINNING);
		int r = set_propertyvalue(0x401110, binning, 0, 1);
		if (r < 0)
			return r;
		r = set_propertyvalue(0x401120, 1, 0, 1);
		if (r < 0)
			set_propertyvalue(0x401110, old, 0, 1);
		return r;
	}

	// The old vertical factor is read before the first write, because it is needed to undo that
	// write if the horizontal factor is refused.
	const double oldvert = workvalue(SLOT_BINNINGVERT);
	int r = set_propertyvalue(0x401140, low, 0, 1);
	if (r < 0)
		return r;
	r = set_propertyvalue(0x401130, high, 0, 1);
	if (r < 0) {
		set_propertyvalue(0x401140, oldvert, 0, 1);
		return r;
	}
	if (independent == 2)
		return r;
	return set_propertyvalue(0x401120, 2, 0, 1);
}

int viewbase::on_setbinning(int)
{
	return 1;
}

int viewbase::get_binning(int &, int &)
{
	return 1;
}

int viewbase::get_digitalbinning(int &, int &)
{
	return 1;
}

/*
 * Sensor-mode tests.
 */

int viewbase::get_sensormode()
{
	// While the view is opening, or when the property cannot be read, the stored mode stands in
	// for the property.
	double v = 0;
	if (m_opening || !readable_value(SLOT_SENSORMODE, v))
		return m_storedsensormode;
	return (int)v;
}

namespace {

// A missing or unreadable property counts as not having the value, so the tests built on this
// answer no instead of failing.
bool readable_is(zelo_property *p, int value)
{
	return p != nullptr && (p->get_attribute() & ATTR_READABLE) && p->get_value(0) == value;
}

} // namespace

int viewbase::is_sensormode_area()
{
	return workvalue(SLOT_SENSORMODE) == 1;
}

int viewbase::is_sensormode_line()
{
	return workvalue(SLOT_SENSORMODE) == 3;
}

int viewbase::is_sensormode_tdi()
{
	const int v = workvalue(SLOT_SENSORMODE);
	return v == 4 || v == 10;
}

int viewbase::is_sensormode_progressive()
{
	return workvalue(SLOT_SENSORMODE) == 12;
}

int viewbase::is_prop_sensormode_cornerreadout()
{
	return workvalue(SLOT_SENSORMODE) == 13;
}

int viewbase::is_sensormode_splitview()
{
	return readable_is(m_workprop[SLOT_SENSORMODE], 14);
}

int viewbase::is_sensormode_duallightsheet()
{
	return readable_is(m_workprop[SLOT_SENSORMODE], 16);
}

int viewbase::is_sensormode_photonnumberresolving()
{
	return readable_is(m_workprop[SLOT_SENSORMODE], 18);
}

int viewbase::is_sensormode_selectedlines()
{
	return readable_is(m_workprop[SLOT_SENSORMODE], 7);
}

int viewbase::is_sensormode_roiswitching()
{
	return readable_is(m_workprop[SLOT_SENSORMODE], 20);
}

int viewbase::is_onesensor_multiview_sensormode()
{
	return is_sensormode_splitview() || is_sensormode_duallightsheet();
}

int viewbase::is_onecamera_multiview_mode()
{
	return is_onesensor_multiview_sensormode() != 0;
}

int viewbase::is_compression_data()
{
	return readable_is(m_workprop[SLOT_COMPRESSIONMODE], 2);
}

int viewbase::is_extraction_data()
{
	return readable_is(m_workprop[SLOT_EXTRACTIONMODE], 2);
}

// A latched mode wins over the property, so the answer stays the same while the latch is held even
// if the setting changes. Without a latch the property is read afresh.
int viewbase::is_framebundlemode_on()
{
	const int latched = m_capture_bundlemode.load();
	if (latched != 0)
		return latched == 2;
	return framebundlemode_setting();
}

int viewbase::framebundlemode_setting()
{
	return readable_is(m_workprop[SLOT_FRAMEBUNDLE_MODE], 2);
}

/*
 * Output orientation.
 */

int viewbase::orientationtype_of(int orientation, double rotation)
{
	// The row is the orientation from 1 to 3, the column the rotation in quarter turns. Types 0 to
	// 3 keep the axes, and types 4 to 7 swap them. Orientation 2 with a rotation of 90 gives row
	// 1, column 1, which is type 5. Other rotations, such as 45 or 360, and other orientations
	// give type 0.
	static const int table[3][4] = {
		{ 0, 4, 3, 6 },
		{ 1, 5, 2, 7 },
		{ 2, 7, 1, 5 },
	};
	int column;
	if (rotation == 0)
		column = 0;
	else if (rotation == 90)
		column = 1;
	else if (rotation == 180)
		column = 2;
	else if (rotation == 270)
		column = 3;
	else
		return 0;
	if (orientation < 1 || orientation > 3)
		return 0;
	return table[orientation - 1][column];
}

// Orientation and rotation are taken from m_baseprop, the application's side. A missing or
// unreadable one counts as orientation 1 or rotation 0, so with neither the type is 0.
int viewbase::get_orientationtype()
{
	zelo_property *o = m_baseprop[SLOT_ORIENTATION];
	zelo_property *r = m_baseprop[SLOT_ROTATION];
	const int orientation = o != nullptr && (o->get_attribute() & ATTR_READABLE) ? (int)o->get_value(0) : 1;
	const double rotation = r != nullptr && (r->get_attribute() & ATTR_READABLE) ? r->get_value(0) : 0;
	return orientationtype_of(orientation, rotation);
}

// Splits the shared properties: the application keeps the original object and the camera side gets
// a new one made from it. The flag stops a second split, and a slot that already has its own
// camera property is left alone.
void viewbase::support_property_outputdata_orientation()
{
	if (m_viewflags & VIEWFLAG_ORIENTATIONCOPIES)
		return;
	for (int slot : orientationslots) {
		zelo_property *b = m_baseprop[slot];
		if (b != nullptr && m_workprop[slot] == b)
			m_workprop[slot] = new_zelo_property(b);
	}
	m_viewflags |= VIEWFLAG_ORIENTATIONCOPIES | VIEWFLAG_COPIESTHISPASS;
}

// Takes over the pending marks and clears them before the work, so that marks raised during the
// refresh are left for the next call. Bit 0x400 stands for the sub-array and 0x20000 for the image
// information.
void viewbase::on_update_zeloprop()
{
	const int range = m_refresh_range;
	const int value = m_refresh_value;
	m_refresh_range = 0;
	m_refresh_value = 0;
	on_update_zeloprop_readoutarea(range & 0x400, value & 0x400);
	on_update_zeloprop_imageinformation(range & 0x20000, value & 0x20000);
}

void viewbase::getptr_zeloprop_subarray(int type, zelo_property *src[4])
{
	// Sources of the base HPOS, HSIZE, VPOS and VSIZE.
	if (type >= 4) {
		src[0] = m_workprop[SLOT_SUBARRAY_VPOS];
		src[1] = m_workprop[SLOT_SUBARRAY_VSIZE];
		src[2] = m_workprop[SLOT_SUBARRAY_HPOS];
		src[3] = m_workprop[SLOT_SUBARRAY_HSIZE];
	} else {
		src[0] = m_workprop[SLOT_SUBARRAY_HPOS];
		src[1] = m_workprop[SLOT_SUBARRAY_HSIZE];
		src[2] = m_workprop[SLOT_SUBARRAY_VPOS];
		src[3] = m_workprop[SLOT_SUBARRAY_VSIZE];
	}
}

void viewbase::getptr_zeloprop_imageinfo(int type, zelo_property *src[2])
{
	src[0] = m_workprop[type >= 4 ? SLOT_IMAGE_HEIGHT : SLOT_IMAGE_WIDTH];
	src[1] = m_workprop[type >= 4 ? SLOT_IMAGE_WIDTH : SLOT_IMAGE_HEIGHT];
}

void viewbase::getptr_zeloprop_frameinfo(int type, zelo_property *src[2])
{
	src[0] = m_workprop[type >= 4 ? SLOT_FRAME_HEIGHT : SLOT_FRAME_WIDTH];
	src[1] = m_workprop[type >= 4 ? SLOT_FRAME_WIDTH : SLOT_FRAME_HEIGHT];
}

// Brings one application property in line with its camera source, which for a rotated output
// belongs to the other axis. A default that the source no longer has is removed. Channels from 1
// upwards are copied here, while the value of channel 0 is left to the caller.
void viewbase::refresh_subarray_range(zelo_property *base, zelo_property *src)
{
	take_longrange(base, src->get_valuemin(), src->get_valuemax(), src->get_valuestep());
	if (src->get_attribute() & ATTR_HASDEFAULT)
		base->set_valuedefault(src->get_valuedefault());
	else
		base->reset_valuedefault();
	take_attributes(base, src);
	base->set_attribute_readylocked();
	if (src->is_channel_supported()) {
		const int n = src->get_maxchannel();
		base->support_channel(n);
		for (int c = 1; c <= n; c++)
			base->set_value(src->get_value(c), c, 1);
	}
}

// Turns the camera window into the window of the oriented picture. A mirrored position is measured
// from the far edge: with W = 2048, Hs = 512 and Hp = 256, type 1 gives 2048 - 512 - 256 = 1280.
// From type 4 on, each output axis also takes its size from the other camera axis. The answer
// tells whether the result lies inside the full area.
int viewbase::update_zeloprop_subarrayvalue(int type, double &hpos, double &vpos, double &hsize, double &vsize)
{
	zelo_property *hp = m_workprop[SLOT_SUBARRAY_HPOS];
	zelo_property *hs = m_workprop[SLOT_SUBARRAY_HSIZE];
	zelo_property *vp = m_workprop[SLOT_SUBARRAY_VPOS];
	zelo_property *vs = m_workprop[SLOT_SUBARRAY_VSIZE];
	if (hp == nullptr || hs == nullptr || vp == nullptr || vs == nullptr)
		return 0;

	const double Hp = hp->get_value(0), Hs = hs->get_value(0);
	const double Vp = vp->get_value(0), Vs = vs->get_value(0);
	// The largest permitted sizes serve as the full width and height against which positions are
	// mirrored.
	const double W = floor(hs->get_valuemax());
	const double H = floor(vs->get_valuemax());

	double hmax = W, vmax = H;
	switch (type) {
	default:
	case 0:
		hpos = Hp, vpos = Vp, hsize = Hs, vsize = Vs;
		break;
	case 1:
		hpos = W - Hs - Hp, vpos = Vp, hsize = Hs, vsize = Vs;
		break;
	case 2:
		hpos = Hp, vpos = H - Vs - Vp, hsize = Hs, vsize = Vs;
		break;
	case 3:
		hpos = W - Hs - Hp, vpos = H - Vs - Vp, hsize = Hs, vsize = Vs;
		break;
	case 4:
		hpos = H - Vs - Vp, vpos = Hp, hsize = Vs, vsize = Hs;
		break;
	case 5:
		hpos = H - Vs - Vp, vpos = W - Hs - Hp, hsize = Vs, vsize = Hs;
		break;
	case 6:
		hpos = Vp, vpos = W - Hs - Hp, hsize = Vs, vsize = Hs;
		break;
	case 7:
		hpos = Vp, vpos = Hp, hsize = Vs, vsize = Hs;
		break;
	}
	// The picture lies on its side for these types, so the limits of the test must change places
	// as well.
	if (type >= 4) {
		hmax = H;
		vmax = W;
	}
	return hpos >= 0 && vpos >= 0 && hsize > 0 && vsize > 0 && hpos + hsize <= hmax && vpos + vsize <= vmax;
}

void viewbase::on_update_zeloprop_readoutarea(int range, int value)
{
	if (!range && !value)
		return;
	const int type = get_orientationtype();
	zelo_property *src[4];
	getptr_zeloprop_subarray(type, src);
	const int slots[4] = { SLOT_SUBARRAY_HPOS, SLOT_SUBARRAY_HSIZE, SLOT_SUBARRAY_VPOS, SLOT_SUBARRAY_VSIZE };

	if (range) {
		for (int i = 0; i < 4; i++) {
			zelo_property *b = m_baseprop[slots[i]];
			if (b == nullptr || b == m_workprop[slots[i]] || src[i] == nullptr)
				continue;
			// Setting a new range may disturb the value. When only the range is pending, the old
			// value is put back; otherwise the value part below writes a new one.
			const double remembered = b->get_value(0);
			refresh_subarray_range(b, src[i]);
			if (!value)
				b->set_value(remembered, 0, 1);
		}
	}
	if (value) {
		// The array follows slots, which is HPOS, HSIZE, VPOS, VSIZE, while the function called
		// takes both positions first; hence the order 0, 2, 1, 3 in the call.
		double v[4];
		// An invalid result still sets the values: the family view
		// corrects the camera area on its next update.
		update_zeloprop_subarrayvalue(type, v[0], v[2], v[1], v[3]);
		// While the sub-array is off the window is the application's
		// until the camera's window changes: a value written then (the
		// camera hears of it when the sub-array goes on) stays.
		const zelo_property *mode = m_workprop[SLOT_SUBARRAY_MODE];
		const bool off = mode == nullptr || (int)mode->get_value(0) != 2;
		for (int i = 0; i < 4; i++) {
			zelo_property *b = m_baseprop[slots[i]];
			if (b == nullptr || b == m_workprop[slots[i]])
				continue;
			// With the sub-array on, the camera's window is written each time. With it off, a
			// value is written only the first time or when it differs from the one last derived
			// from the camera. If 0 was shown, the application then wrote 128 and the camera still
			// gives 0, the 128 stays.
			if (!off || !m_subarray_shown_known || v[i] != m_subarray_shown[i])
				b->set_value(v[i], 0, 1);
			m_subarray_shown[i] = v[i];
		}
		m_subarray_shown_known = 1;
	}
}

// Whole bytes per pixel, with 8 bits and colour type 1 as the starting values. A 12-bit sample
// takes two bytes, and a colour type other than 1 makes that six.
double viewbase::bytes_per_pixel()
{
	double bits = 8;
	readable_value(SLOT_BITPERCHANNEL, bits);
	double colortype = 1;
	readable_value(SLOT_COLORTYPE, colortype);
	const double p = ceil(bits / 8);
	return colortype == 1 ? p : 3 * p;
}

int viewbase::update_zeloprop_imageinfovalue(int type, double &width, double &height, double &rowbytes)
{
	zelo_property *src[2];
	getptr_zeloprop_imageinfo(type, src);
	if (src[0] == nullptr || src[1] == nullptr)
		return 0;
	width = src[0]->get_value(0);
	height = src[1]->get_value(0);
	// Computed from the oriented width and not copied from the camera's row size, which belongs to
	// the other axis after a quarter turn. A 2048 x 1024 image at two bytes per pixel becomes 1024
	// wide with rows of 2048 bytes.
	rowbytes = bytes_per_pixel() * width;
	return 1;
}

int viewbase::update_zeloprop_frameinfovalue(int type, double &width, double &height, double &rowbytes)
{
	zelo_property *src[2];
	getptr_zeloprop_frameinfo(type, src);
	if (src[0] == nullptr || src[1] == nullptr)
		return 0;
	width = src[0]->get_value(0);
	height = src[1]->get_value(0);
	rowbytes = bytes_per_pixel() * width;
	return 1;
}

// Minimum, maximum and step are scaled alike: widths from 4 to 2048 in steps of 4 at two bytes per
// pixel give 8 to 4096 in steps of 8.
void viewbase::refresh_rowbytes_range(zelo_property *base, zelo_property *src, double perpixel)
{
	take_longrange(base, perpixel * src->get_valuemin(), perpixel * src->get_valuemax(),
		       perpixel * src->get_valuestep());
}

void viewbase::on_update_zeloprop_imageinformation(int range, int value)
{
	if (!range && !value)
		return;
	const int type = get_orientationtype();
	const double p = bytes_per_pixel();
	zelo_property *image[2], *frame[2];
	getptr_zeloprop_imageinfo(type, image);
	getptr_zeloprop_frameinfo(type, frame);

	// Pairs each application slot with the camera property that supplies its range. The order must
	// match the values array further down, which is read by the same index.
	struct target {
		int slot;
		zelo_property *size; // source of the size range
		int rowbytes; // range is p x the size source's range
	} targets[] = {
		{ SLOT_IMAGE_WIDTH, image[0], 0 },
		{ SLOT_IMAGE_HEIGHT, image[1], 0 },
		{ SLOT_IMAGE_ROWBYTES, image[0], 1 },
		{ SLOT_FRAME_WIDTH, frame[0], 0 },
		{ SLOT_FRAME_HEIGHT, frame[1], 0 },
		{ SLOT_FRAME_ROWBYTES, frame[0], 1 },
		{ SLOT_FRAMEBUNDLE_ROWBYTES, image[0], 1 },
	};

	if (range) {
		for (const target &t : targets) {
			zelo_property *b = m_baseprop[t.slot];
			zelo_property *copy = m_workprop[t.slot];
			if (b == nullptr || b == copy || t.size == nullptr)
				continue;
			const double remembered = b->get_value(0);
			// Attributes come from the slot's own camera property, while the range comes from the
			// size source, which may belong to the other axis.
			take_attributes(b, copy);
			if (t.rowbytes)
				refresh_rowbytes_range(b, t.size, p);
			else
				take_longrange(b, t.size->get_valuemin(), t.size->get_valuemax(), t.size->get_valuestep());
			if (!value)
				b->set_value(remembered, 0, 1);
		}
	}
	if (value) {
		double iw = 0, ih = 0, irb = 0, fw = 0, fh = 0, frb = 0;
		update_zeloprop_imageinfovalue(type, iw, ih, irb);
		update_zeloprop_frameinfovalue(type, fw, fh, frb);
		const double values[] = { iw, ih, irb, fw, fh, frb, p * iw };
		for (size_t i = 0; i < sizeof targets / sizeof targets[0]; i++) {
			// Slots without a separate camera property are skipped, since writing there would
			// change the camera's own value.
			zelo_property *b = m_baseprop[targets[i].slot];
			if (b != nullptr && b != m_workprop[targets[i].slot])
				b->set_value(values[i], 0, 1);
		}
	}
}

// Exchanges the horizontal and vertical limits for a quarter turn. Mirroring and a half turn need
// nothing here, because they leave the ranges of each axis as they are.
int viewbase::convert_subarray_areaunit_by_orientation(GRABAREAUNIT &unit, int &width, int &height)
{
	if (!(m_viewflags & VIEWFLAG_ORIENTATIONCOPIES))
		return 1;
	// One split sub-array property is enough to count as converted; when none is split, the
	// application sees the camera's axes and the unit must stay unchanged.
	bool copied = false;
	for (int slot = SLOT_SUBARRAY_HPOS; slot <= SLOT_SUBARRAY_VSIZE; slot++)
		copied = copied || (m_workprop[slot] != nullptr && m_workprop[slot] != m_baseprop[slot]);
	zelo_property *r = m_baseprop[SLOT_ROTATION];
	const double rotation = r != nullptr ? r->get_value(0) : 0;
	if (!copied || (rotation != 90 && rotation != 270))
		return 1;

	std::swap(width, height);
	std::swap(unit.hpos_min, unit.vpos_min);
	std::swap(unit.hpos_max, unit.vpos_max);
	std::swap(unit.hpos_step, unit.vpos_step);
	std::swap(unit.hsize_min, unit.vsize_min);
	std::swap(unit.hsize_max, unit.vsize_max);
	std::swap(unit.hsize_step, unit.vsize_step);
	return 1;
}

// Tests the camera's own window: both positions at their minimum and both sizes at their default,
// not at their maximum. A missing property gives the answer no.
int viewbase::is_propertysubarrayparam_fullarea()
{
	zelo_property *hp = m_workprop[SLOT_SUBARRAY_HPOS];
	zelo_property *hs = m_workprop[SLOT_SUBARRAY_HSIZE];
	zelo_property *vp = m_workprop[SLOT_SUBARRAY_VPOS];
	zelo_property *vs = m_workprop[SLOT_SUBARRAY_VSIZE];
	if (hp == nullptr || hs == nullptr || vp == nullptr || vs == nullptr)
		return 0;
	return hp->get_value(0) == hp->get_valuemin() && vp->get_value(0) == vp->get_valuemin() &&
	       hs->get_value(0) == hs->get_valuedefault() && vs->get_value(0) == vs->get_valuedefault();
}
