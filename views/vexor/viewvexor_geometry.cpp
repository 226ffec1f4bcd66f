/*
 * viewvexor: the frame geometry through which the grabber-backed base sizes
 * the frames (output stream type, grab-area units, sub-array units, the grab
 * area and the device lines), and the segment correction of cameras whose
 * sensor is made of staggered segments: the segment and position tables,
 * the horizontal packing the grabber does with the view's segment record,
 * and the vertical line-offset correction on every copied frame.
 */
#include "viewvexor.h"

#include <string.h>

#include "framebuffer.h"
#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

enum : int {
	PROP_SENSORMODE = 0x00400210,
	PROP_LINEBUNDLEHEIGHT = 0x00400250,
	PROP_OUTPUTDATAOPERATION = 0x00400440,
	PROP_PACECONTROLMODE = 0x004A0110,
	PROP_SUBARRAYHPOS = 0x00402110,
	PROP_SUBARRAYHSIZE = 0x00402120,
	PROP_SUBARRAYVPOS = 0x00402130,
	PROP_SUBARRAYVSIZE = 0x00402140,
	PROP_SUBARRAYMODE = 0x00402150,
	SENSORTYPE_LINERATE_PACE = 0x10100011,
	/* The grabber kind record's word holding the width granule (byte 44). */
	GRABSPEC_WIDTHGRANULE = 11,
};

/* A word of the camera-information record at a byte offset. */
int32_t info_word(const ARPAPI_CAMERAINFO &r, int byteoffset)
{
	int32_t v;
	memcpy(&v, reinterpret_cast<const char *>(&r) + byteoffset, sizeof v);
	return v;
}

int roundup(int v, int step)
{
	return step > 0 ? (v + step - 1) / step * step : v;
}

int rounddown(int v, int step)
{
	return step > 0 ? v / step * step : v;
}

/* A {min, max, step} triple whose step is 0 when min equals max, else the given step or 1. */
void triple(int32_t &min, int32_t &max, int32_t &step, int lo, int hi, int s)
{
	min = lo;
	max = hi;
	step = lo == hi ? 0 : s != 0 ? s : 1;
}

} // namespace

void viewvexor::get_current_binning(int &h, int &v) const
{
	if (present(command.BG)) {
		h = command.BG->get_value(0);
		v = command.BG->get_value(1);
		if (present(command.OM) && command.OM->get_value() >= 1 && command.OM->get_value() <= 6)
			h *= 2;
	} else {
		h = present(command.OM) && command.OM->get_value() != 0 ? 2 : 1;
		v = 1;
	}
	/* A camera that never reported its binning bins by 1. */
	if (h < 1)
		h = 1;
	if (v < 1)
		v = 1;
}

int viewvexor::sensormode()
{
	return (int)property_value(PROP_SENSORMODE, get_sensormode());
}

int viewvexor::is_areamode() const
{
	return present(command.GM) && (command.GM->get_value() & 0x8) != 0;
}

int viewvexor::get_cameraoutput_type(streamtype &st, int)
{
	const int b = output_bits;
	streamtype_value value;
	if (is_areamode())
		value = b == 8 || b == 10 || b == 12 || b == 14 || b == 16 ? b : 0x40000008;
	else
		value = b == 10 || b == 12 || b == 14 || b == 16 ? 0x40000000 + b : 0x40000008;
	st = streamtype(value);
	return 1;
}

int viewvexor::setvalue_datatype(int datatype)
{
	return datatype == 2 ? 1 : ZELOERR_INVALIDPARAM;
}

int viewvexor::get_device_vsize()
{
	if ((command.sensor_type & 0xF0000000) == 0)
		return 1;
	if (m_grabber->get_cameratype() == 5) {
		ARPAPI_CAMERAINFO r;
		memset(&r, 0, sizeof r);
		m_grabber->arpapi_getcamerainfo(&r, 104);
		return info_word(r, 8);
	}
	if (present(command.CAI) && command.CAI->is_support('V'))
		return command.CAI->get_V();
	return 1;
}

int viewvexor::get_grabareaunit(GRABAREAUNIT &unit, int h, int v)
{
	unit = GRABAREAUNIT();
	if (h == 0 && v == 0)
		get_current_binning(h, v);
	if (h < 1 || v < 1)
		return ZELOERR_UNREACH;

	CAMERAADDRESSUNIT u;
	command.get_output_cameraaddressunit(u);
	const int gm = present(command.GM) ? command.GM->get_value() : 0;
	const int bundle = (int)property_value(PROP_LINEBUNDLEHEIGHT, 0);
	int o0 = 0, c = 1, os = 0, h0 = 1, h1 = bundle, hs = 1;
	if (m_grabber->get_cameratype() == 5) {
		/* No grabber of this system fills the record: it stays zero. */
		ARPAPI_CAMERAINFO r;
		memset(&r, 0, sizeof r);
		m_grabber->arpapi_getcamerainfo(&r, 104);
		if (gm == 10) {
			h0 = info_word(r, 8);
			h1 = v * info_word(r, 8);
			hs = 0;
		} else if (info_word(r, 52) != 0 && info_word(r, 4) != 0 && lineunit_divisor != 0) {
			int l = (int)((int64_t)info_word(r, 52) * 524288 / info_word(r, 4) / lineunit_divisor);
			c = h1 = l;
			os = 1;
			int32_t lo, hi, st;
			if (command.sensor_type == SENSORTYPE_LINERATE_PACE &&
			    command.IL->get_support_range(1, lo, hi, st) && l > command.get_sensor_height() + hi)
				c = h1 = command.get_sensor_height() + hi;
		}
	} else if (gm == 8 || gm == 10) {
		c = command.get_sensor_height() - 7;
		os = 8;
		h1 = command.get_sensor_height() * v;
	}

	const int wstep = u.width.step / h;
	triple(unit.hpos_min, unit.hpos_max, unit.hpos_step, u.hoffset.min / h, u.hoffset.max / h, u.hoffset.step / h);
	triple(unit.hsize_min, unit.hsize_max, unit.hsize_step, u.width.min / h, u.width.max / h, wstep);
	/* The offset count goes by the horizontal binning, as the camera counts it. */
	triple(unit.vpos_min, unit.vpos_max, unit.vpos_step, o0, c * h - 1, os);
	triple(unit.vsize_min, unit.vsize_max, unit.vsize_step, h0, h1, hs);
	get_cameraoutput_type(unit.st, 0);

	const int w0 = unit.hsize_max;
	m_grabber->inquiry_grabareaunit(unit);
	int q = (int)m_grabspec.word[GRABSPEC_WIDTHGRANULE];
	if (w0 != 0 && unit.hsize_max != w0 && q > 0) {
		if (unit.st.bits() >= 9)
			q /= 2;
		if (q > 0 && w0 % q != 0 && unit.hsize_max % q == 0)
			unit.hsize_max = w0;
	}
	return 1;
}

int viewvexor::get_subarray_areaunit(GRABAREAUNIT &unit, int &h, int &v)
{
	if (h == 0 && v == 0)
		get_current_binning(h, v);
	if (sensormode() != 1)
		v = 1;
	if (h < 1 || v < 1)
		h = v = 1;
	GRABAREAUNIT t;
	const int r = get_grabareaunit(t, h, v);
	unit = t;

	int hs = 1, vs = 1;
	int32_t lo, hi, st;
	if (present(command.BG)) {
		hs = command.BG->get_support_range(0, lo, hi, st) ? hi : 1;
		if (present(command.OM))
			hs *= 2;
		vs = command.BG->get_support_range(1, lo, hi, st) ? hi : 1;
	} else if (present(command.OM)) {
		hs = 2;
	}
	if (hs < 1)
		hs = 1;
	if (vs < 1)
		vs = 1;
	const int width = command.sensor_width, height = command.sensor_height;
	unit.hpos_min = 0, unit.hpos_max = width - hs, unit.hpos_step = hs;
	unit.hsize_min = hs, unit.hsize_max = width, unit.hsize_step = hs;
	if (sensormode() == 1) {
		unit.vpos_min = 0, unit.vpos_max = height - vs, unit.vpos_step = vs;
		unit.vsize_min = vs, unit.vsize_max = height, unit.vsize_step = vs;
	} else {
		unit.vpos_min = t.vpos_min * v, unit.vpos_max = t.vpos_max * v, unit.vpos_step = t.vpos_step * v;
		unit.vsize_min = t.vsize_min * v, unit.vsize_max = t.vsize_max * v, unit.vsize_step = t.vsize_step * v;
	}
	if (is_zigzagcorrect_necessary()) {
		unit.hpos_min = unit.hpos_max = unit.hpos_step = 0;
		unit.hsize_min = unit.hsize_max = zigzag_width, unit.hsize_step = 0;
		unit.vpos_min = unit.vpos_max = unit.vpos_step = 0;
		unit.vsize_min = unit.vsize_max = t.vsize_max * v, unit.vsize_step = 0;
		return 1;
	}
	if (unit.hpos_step == 0 && unit.hsize_step == 0) {
		unit.hpos_min = 0, unit.hpos_max = unit.hsize_max - 1, unit.hpos_step = 1;
		unit.hsize_min = unit.hsize_step = 1;
	}
	if (!(is_areamode() && (unit.vpos_step != 0 || unit.vsize_step != 0))) {
		unit.vpos_min = 0, unit.vpos_max = unit.vsize_max - 1, unit.vpos_step = 1;
		unit.vsize_min = unit.vsize_step = 1;
	}
	return r;
}

int viewvexor::is_dualenergy() const
{
	return (command.MR2 != nullptr && present(command.MR2)) || present(command.GT3) || present(command.BS4);
}

int viewvexor::get_subarray_areaunit_channel(int, GRABAREAUNIT &unit, int &h, int &v)
{
	if (!is_dualenergy())
		return ZELOERR_NOTSUPPORT;
	if (h == 0 && v == 0)
		get_current_binning(h, v);
	if (is_areamode())
		v = 1;
	if (h < 1)
		h = 1;
	if (v < 1)
		v = 1;
	GRABAREAUNIT t;
	const int r = get_grabareaunit(t, h, v);
	if (r < 0)
		return r;
	unit = t;
	int hs = 1, vs = 1;
	int32_t lo, hi, st;
	if (present(command.BG)) {
		hs = command.BG->get_support_range(0, lo, hi, st) ? hi : 1;
		if (present(command.OM))
			hs *= 2;
		vs = command.BG->get_support_range(1, lo, hi, st) ? hi : 1;
	} else if (present(command.OM)) {
		hs = 2;
	}
	if (sensormode() == 3)
		vs = 1;
	if (hs < 1)
		hs = 1;
	if (vs < 1)
		vs = 1;
	const int half = command.sensor_width / 2;
	unit.hpos_min = 0, unit.hpos_max = half - hs, unit.hpos_step = hs;
	unit.hsize_min = hs, unit.hsize_max = half, unit.hsize_step = hs;
	if (is_areamode()) {
		unit.vpos_min = t.vpos_min * v, unit.vpos_max = t.vpos_max * v, unit.vpos_step = t.vpos_step * v;
		unit.vsize_min = t.vsize_min * v, unit.vsize_max = t.vsize_max * v, unit.vsize_step = t.vsize_step * v;
	} else {
		unit.vpos_min = 0, unit.vpos_max = command.sensor_height / 2 - vs, unit.vpos_step = vs;
		unit.vsize_min = vs, unit.vsize_max = command.sensor_height, unit.vsize_step = vs;
	}
	return r;
}

int viewvexor::get_grabarea(const GRABAREAUNIT &unit, GRABAREA &raw, GRABAREA &user)
{
	CAMERAADDRESS a;
	if (!command.get_output_cameraaddress(a))
		return 0;
	int h, v;
	get_current_binning(h, v);
	if (!is_areamode())
		v = 1;
	raw.word16 = 0;
	raw.extrapixels = 0;
	const int awidth = a.width / h, aheight = a.height / v;
	const bool zigzag = is_zigzagcorrect_necessary() != 0;

	if (zigzag || (int)property_value(PROP_SUBARRAYMODE, 1) != 2) {
		raw.left = raw.top = 0;
		raw.width = awidth;
		raw.height = aheight;
		user = raw;
		if (zigzag && zigzag_width > 0)
			user.width = zigzag_width / h;
	} else {
		auto effective = [this](int id, int fallback) {
			zelo_property *p = vexor_property(id);
			return p != nullptr && (p->get_attribute() & ZPROP_ATTR_EFFECTIVE) ? (int)p->get_value(0) : fallback;
		};
		const int hpos = effective(PROP_SUBARRAYHPOS, 0);
		const int vpos = effective(PROP_SUBARRAYVPOS, 0);
		const int hsize = effective(PROP_SUBARRAYHSIZE, command.sensor_width);
		const int vsize = effective(PROP_SUBARRAYVSIZE, command.sensor_height == 1
									? (int)property_value(PROP_LINEBUNDLEHEIGHT, 0)
									: command.sensor_height);
		user = raw;
		user.left = (hpos - a.hoffset) / h;
		user.top = (vpos - a.voffset) / v;
		if (hsize > a.width || vsize > a.height)
			return 0;
		user.width = hsize / h;
		user.height = vsize / v;

		/* Horizontal part of the raw area. */
		const int ho = unit.hpos_step, ws = unit.hsize_step;
		if (ho == 0) {
			raw.left = 0;
			raw.width = ws != 0 ? roundup(user.left + user.width, ws) : awidth;
		} else if (ws == 0) {
			raw.left = rounddown(user.left, ho);
			raw.width -= raw.left;
			user.left -= raw.left;
		} else {
			if (user.left + user.width + user.word16 == unit.hsize_min) {
				raw.left = 0;
				raw.width = user.left + user.width + user.word16;
			} else {
				raw.left = rounddown(user.left, ho);
				raw.width = roundup(user.left + user.width - raw.left, ws);
				if (raw.width < unit.hsize_min)
					raw.width = unit.hsize_min;
				const int g = unit.word13;
				if (g > 0 && roundup(unit.hsize_max, g) < raw.left + raw.width)
					raw.left = roundup(unit.hsize_max, g) - raw.width;
				if (raw.left + raw.width > unit.hsize_max) {
					raw.left = 0;
					raw.width = awidth;
				}
			}
			user.left -= raw.left;
		}
		if (raw.left < 0 || raw.width < 0 || raw.left + raw.width > awidth || user.left < 0 || user.width < 0 ||
		    raw.width < user.left + user.width)
			return 0;
		raw.word16 = awidth - (raw.left + raw.width);
		raw.extrapixels = 0;

		/* Vertical part. */
		const int vo = unit.vpos_step, hs = unit.vsize_step;
		if (vo == 0) {
			raw.top = 0;
			raw.height = hs != 0 ? roundup(user.top + user.height, hs) : aheight;
		} else if (hs != 0) {
			raw.top = 0;
			raw.height = aheight;
		} else {
			raw.top = rounddown(user.top, vo);
			raw.height -= raw.top;
			user.top -= raw.top;
		}
		if (raw.top < 0 || raw.height < 0 || raw.top + raw.height > aheight || user.top < 0 || user.height < 0 ||
		    raw.height < user.top + user.height)
			return 0;
	}

	const int mode = sensormode();
	if (mode == 4 && is_property_readable(PROP_PACECONTROLMODE) && (int)property_value(PROP_PACECONTROLMODE, 1) != 1)
		raw.height = user.height = get_PaceContorlBufferSize();
	else if (mode == 4 || mode == 3)
		raw.height = user.height = (int)property_value(PROP_LINEBUNDLEHEIGHT, raw.height);

	get_cameraoutput_type(raw.st, 0);
	m_grabber->inquiry_grabarea(raw);
	if (user.width > raw.width)
		user.width = raw.width;
	user.extrapixels = raw.extrapixels;
	return 1;
}

/* Segments. */

int viewvexor::is_support_zigzagcorrect() const
{
	return present(command.PL) && present(command.PS) && present(command.PY);
}

int viewvexor::is_zigzagcorrect_necessary()
{
	return is_property_readable(PROP_OUTPUTDATAOPERATION) &&
	       sensormode() == 4 &&
	       (int)property_value(PROP_OUTPUTDATAOPERATION, 0) == 2;
}

void viewvexor::build_zigzag_tables()
{
	zigzag_count = command.element_count;
	if (zigzag_count > 8)
		zigzag_count = 8;
	if (zigzag_count < 0)
		zigzag_count = 0;
	zigzag_width = 0;
	int lowest = 65535;
	for (int i = 0; i < zigzag_count; i++) {
		segment &s = zigzag_segments[i];
		s.start = command.PS->get_value(i);
		s.length = command.PL->get_value(i);
		s.line_offset = command.PY->get_value(i);
		/* A segment the camera did not report is empty. */
		if (s.start < 0)
			s.start = 0;
		if (s.length < 0)
			s.length = 0;
		zigzag_width += s.length;
		if (s.line_offset < lowest)
			lowest = s.line_offset;
	}
	if (lowest < 0) {
		for (int i = 0; i < zigzag_count; i++)
			zigzag_segments[i].line_offset -= lowest;
	}
	build_zigzag_position(command.sensor_width);
}

void viewvexor::build_zigzag_position(int width)
{
	delete[] zigzag_position;
	zigzag_position = nullptr;
	zigzag_position_count = width > 0 ? width : 0;
	if (zigzag_position_count == 0)
		return;
	zigzag_position = new int32_t[zigzag_position_count];
	for (int i = 0; i < zigzag_position_count; i++)
		zigzag_position[i] = -1;
	int next = 0;
	for (int i = 0; i < zigzag_count; i++) {
		const int64_t first = (int64_t)command.element_pixels * i + zigzag_segments[i].start;
		for (int k = 0; k < zigzag_segments[i].length; k++, next++) {
			const int64_t p = first + k;
			if (p >= 0 && p < zigzag_position_count)
				zigzag_position[p] = next;
		}
	}
}

int viewvexor::set_zigzaginfo_to_grab(int enable)
{
	int h, v;
	get_current_binning(h, v);
	GRAB_ZIGZAGINFO info;
	memset(&info, 0, sizeof info);
	info.enable = enable;
	info.count = zigzag_count;
	info.step = command.element_pixels / h;
	for (int i = 0; i < zigzag_count && i < 8; i++) {
		info.segment[i].offset = zigzag_segments[i].start / h;
		info.segment[i].width = zigzag_segments[i].length / h;
	}
	m_grabber->set_zigzaginfo(info);
	return 1;
}

void *viewvexor::zigzag_rawtarget(int64_t rowbytes, int64_t rows)
{
	void **buffers = nullptr;
	int buffercount = 0;
	if (zigzag_buffers->get_framearray(buffers, buffercount) == 0 || buffercount < 2 || zigzag_framebytes <= 0)
		return nullptr;
	/* The grabber writes rows of the copy's row bytes: they must be the
	 * rows the correction reads, all inside the kept frame. */
	if (rowbytes != zigzag_rowbytes || rowbytes <= 0 || rows < 0 || rows * rowbytes > zigzag_framebytes)
		return nullptr;
	return buffers[(zigzag_framecount + 1) & 1];
}

int viewvexor::process_zigzag_correct(void *frame)
{
	/* Taken for this frame only, whatever the answer. */
	const bool kept = zigzag_rawready != 0;
	zigzag_rawready = 0;
	void **buffers = nullptr;
	int buffercount = 0;
	if (frame == nullptr || zigzag_buffers->get_framearray(buffers, buffercount) == 0 || buffercount < 2 ||
	    zigzag_framebytes <= 0)
		return 1;
	const int k = zigzag_framecount;
	uint8_t *current = static_cast<uint8_t *>(buffers[(k + 1) & 1]);
	const uint8_t *previous = static_cast<const uint8_t *>(buffers[k & 1]);
	zigzag_framecount = k + 1;
	const int64_t rowbytes = zigzag_rowbytes;
	if (zigzag_framecount == 0 || rowbytes <= 0) {
		/* A frame copied into its kept buffer is already kept (and the
		 * copy only goes there with rows to correct). */
		if (!kept)
			memcpy(current, frame, (size_t)zigzag_framebytes);
		return zigzag_framecount == 0 ? 0 : 1;
	}

	int h, v;
	get_current_binning(h, v);
	streamtype st;
	get_cameraoutput_type(st, 0);
	const int pixelbytes = (st.bits() + 7) / 8;
	/* The rows the frame really holds, whatever the camera's counts say. */
	int height = zigzag_height < 0 ? 0 : zigzag_height;
	if ((int64_t)height * rowbytes > zigzag_framebytes)
		height = (int)(zigzag_framebytes / rowbytes);
	/* Each segment's columns, offset and line offset, cut to what the
	 * frame holds: a segment past the row or a line offset past the frame
	 * never reaches outside it. */
	struct part {
		int64_t o, n;
		int d;
	} parts[8];
	int count = 0;
	int64_t x = 0;
	for (int i = 0; i < zigzag_count && i < 8; i++) {
		const int64_t w = zigzag_segments[i].length / h;
		int d = zigzag_segments[i].line_offset / v;
		const int64_t o = x * pixelbytes;
		int64_t n = w * pixelbytes;
		x += w;
		if (o >= rowbytes)
			break;
		if (o + n > rowbytes)
			n = rowbytes - o;
		if (n <= 0)
			continue;
		parts[count++] = { o, n, d < 0 ? 0 : d > height ? height : d };
	}
	/* Row by row in one pass, so the frame, its kept copy and the previous
	 * raw frame stream in order: raw line y is kept first (unless the
	 * grabber copied the frame into its kept buffer), then output line y
	 * of a segment is raw line y + d, from the previous raw frame while
	 * that lies inside it, else from the first lines of the current one
	 * (kept already, as d is at most the height). The segments lie side
	 * by side from column 0; the bytes of a row behind the last one are
	 * the raw row's. */
	const int64_t covered = count > 0 ? parts[count - 1].o + parts[count - 1].n : 0;
	uint8_t *out = static_cast<uint8_t *>(frame);
	for (int y = 0; y < height; y++) {
		uint8_t *row = out + (int64_t)y * rowbytes;
		if (kept) {
			if (covered < rowbytes)
				memcpy(row + covered, current + (int64_t)y * rowbytes + covered, (size_t)(rowbytes - covered));
		} else {
			memcpy(current + (int64_t)y * rowbytes, row, (size_t)rowbytes);
		}
		for (int i = 0; i < count; i++) {
			const int src = y + parts[i].d;
			const uint8_t *from = src < height ? previous + (int64_t)src * rowbytes
							   : current + (int64_t)(src - height) * rowbytes;
			memcpy(row + parts[i].o, from + parts[i].o, (size_t)parts[i].n);
		}
	}
	/* Bytes behind the last whole row are those of the raw frame. */
	const int64_t rest = zigzag_framebytes - (int64_t)height * rowbytes;
	if (rest > 0) {
		if (kept)
			memcpy(out + (int64_t)height * rowbytes, current + (int64_t)height * rowbytes, (size_t)rest);
		else
			memcpy(current + (int64_t)height * rowbytes, out + (int64_t)height * rowbytes, (size_t)rest);
	}
	return 1;
}
