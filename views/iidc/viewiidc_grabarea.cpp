/*
 * viewiidc: the grab areas from which the grab base allocates and copies
 * frames: the raw area the camera sends (camera units, aligned to the
 * camera's steps so that it covers what the user asked for) and the user
 * area inside it, per view for the split view, and the frame dimensions the
 * view base keeps.
 */
#include "viewiidc.h"

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

/* Aligns the raw extent of one direction so that it covers the user's. */
void cover_direction(int32_t &rawpos, int32_t &rawsize, int userpos, int usersize, int posstep, int sizestep,
		     int max)
{
	// Position goes down to its step, then the size is recomputed only if it is off its step or
	// falls short of the user's end. User position 10, size 20 and steps of 8 give 8 and 24. If
	// that passes the maximum, or a step is zero, the whole direction is read.
	if (posstep > 0 && sizestep > 0) {
		rawpos = userpos / posstep * posstep;
		const int userend = userpos + usersize;
		if (rawsize % sizestep != 0 || rawpos + rawsize < userend)
			rawsize = (userend - rawpos + sizestep - 1) / sizestep * sizestep;
		if (rawpos + rawsize > max) {
			rawpos = 0;
			rawsize = max;
		}
	} else {
		rawpos = 0;
		rawsize = max;
	}
}

} // namespace

int viewiidc::rowbytes_of(const streamtype &st, int width)
{
	const uint32_t word = (uint32_t)st.value;
	const uint32_t kind = word & 0xFC00; // the byte-swap bit does not change the size
	const int bits = (int)(word & 0x7F);
	int n = (bits + 7) / 8;
	if (streamtype_is_colorkind(kind))
		n *= 3;
	if (kind == 0x4000 || kind == 0x4400 || kind == 0x7000 || kind == 0x7400)
		return n * width / 2;
	// Two pixels share three bytes here, so 2048 pixels take 3072 bytes.
	if (kind == 0x3000 || st.packedoutput)
		return (width / 2) * 3;
	return n * width;
}

int viewiidc::get_grabarea(const GRABAREAUNIT &unit, GRABAREA &raw, GRABAREA &user)
{
	if (is_sensormode_splitview() && readable(prop(ZELO_IDPROP_NUMBEROFVIEW)))
		return get_grabarea_splitview(unit, raw, user, 0);
	return get_grabarea_splitview(unit, raw, user, -1);
}

// Fills raw in camera units and user relative to raw. A view of -1 takes the ordinary sub-array, 0
// the first view's position without the per-view property copies, and 1 or 2 that view with its
// copies. Returns 0 when the parameters or the sensor size cannot be had.
int viewiidc::get_grabarea_splitview(const GRABAREAUNIT &unit, GRABAREA &raw, GRABAREA &user, int view)
{
	raw = GRABAREA();
	user = GRABAREA();
	int hpos = 0, vpos = 0, hsize = 0, vsize = 0;
	if (view >= 0) {
		int hp[2] = { 0, 0 }, vp[2] = { 0, 0 };
		if (!property2splitviewparam(hp, vp, hsize, vsize))
			return 0;
		const int i = view == 2 ? 1 : 0;
		hpos = hp[i];
		vpos = vp[i];
	} else if (!property2subarrayparam(hpos, vpos, hsize, vsize)) {
		return 0;
	}
	raw.left = hpos;
	raw.top = vpos;
	raw.width = hsize;
	raw.height = vsize;

	int h = 1, v = 1;
	get_binning(h, v);
	const int code = binning_code(h, v);
	const bool lines = is_sensormode_tdi() || is_sensormode_line();
	int ul = 0, ut = 0, uw = 0, uh = 0;
	if (!readable_is(ZELO_IDPROP_SUBARRAYMODE, 2)) {
		if (is_outputdata_shrinked() && (shrink_setting & 0x20)) {
			zelo_property *hs = prop(ZELO_IDPROP_SUBARRAYHSIZE), *vs = prop(ZELO_IDPROP_SUBARRAYVSIZE);
			uw = hs != nullptr ? 2 * (int)hs->get_valuemax() : 0;
			uh = vs != nullptr ? 2 * (int)vs->get_valuemax() : 0;
		} else if (!get_hmax_vmax(code, uw, uh)) {
			return 0;
		}
	} else {
		// The user's sub-array in camera units.
		int ph = (int)value_of(ZELO_IDPROP_SUBARRAYHPOS), pw = (int)value_of(ZELO_IDPROP_SUBARRAYHSIZE);
		int pv = (int)value_of(ZELO_IDPROP_SUBARRAYVPOS), pl = (int)value_of(ZELO_IDPROP_SUBARRAYVSIZE);
		if (view >= 1) {
			zelo_property *cph = viewcopy(IIDCCOPY_SUBARRAYHPOS, 1 + view);
			zelo_property *cpv = viewcopy(IIDCCOPY_SUBARRAYVPOS, 1 + view);
			if (cph != nullptr)
				ph = (int)cph->get_value(0);
			if (cpv != nullptr)
				pv = (int)cpv->get_value(0);
		}
		if (is_outputdata_shrinked()) {
			ph *= 2;
			pw *= 2;
			if (shrink_setting & 0x20) {
				pv /= 2;
				pl /= 2;
			} else {
				pv *= 2;
				pl *= 2;
			}
		}
		ul = ph / h;
		uw = pw / h;
		// The sum of v rows makes one output row, so the height is rounded up: 10 rows at v = 4
		// give 3.
		if (is_use_multiline_required()) {
			ut = 0;
			uh = (pl + v - 1) / v;
		} else {
			ut = pv / v;
			uh = pl / v;
		}
	}
	if (lines) {
		uh = get_sensormode_linebundleheight();
		ut = 0;
	}
	int hmax = 0, vmax = 0;
	if (!get_hmax_vmax(code, hmax, vmax)) {
		hmax = unit.hsize_max;
		vmax = unit.vsize_max;
	}
	cover_direction(raw.left, raw.width, ul, uw, unit.hpos_step, unit.hsize_step, hmax);
	// Line modes keep the bundle height already in raw; aligning it could enlarge it to the
	// camera's steps.
	if (!lines)
		cover_direction(raw.top, raw.height, ut, uh, unit.vpos_step, unit.vsize_step, vmax);
	// Makes the position relative to the raw area: column 10 in a raw area starting at 8 becomes
	// 2.
	user.left = ul - raw.left;
	user.top = ut - raw.top;
	if (user.left < 0)
		user.left = 0;
	if (user.top < 0)
		user.top = 0;
	user.width = uw;
	user.height = uh;

	zelo_property *dh = prop(ZELO_IDPROP_DIGITALBINNINGHORZ), *dv = prop(ZELO_IDPROP_DIGITALBINNINGVERT);
	// Only the user area is divided; raw keeps the size the camera sends.
	if (readable(dh) && dh->get_value(0) >= 1) {
		const int f = (int)dh->get_value(0);
		user.left /= f;
		user.width /= f;
	}
	if (readable(dv) && dv->get_value(0) >= 1) {
		const int f = (int)dv->get_value(0);
		user.top /= f;
		user.height /= f;
	}

	streamtype st;
	get_cameraoutput_type(st, -1);
	raw.st = st;
	user.st = st;
	if (((uint32_t)st.value & 0xD0000000u) == 0x50000000u) {
		int footer = 0;
		if (m_grabber->iidc_getfooterbytes(footer) < 0)
			footer = 0;
		const int rowbytes = rowbytes_of(st, raw.width);
		raw.footerbytes = footer;
		raw.bundlerowbytes = rowbytes;
		// The bundle fields must be taken while raw.height is still that of one frame. With 100
		// rows and 4 frames, bundlelines stays 100 and raw.height becomes 400, while the user area
		// still describes a single frame.
		raw.bundlelines = raw.height;
		raw.bundlegap = footer + (raw.height + user.top - user.height) * rowbytes;
		const int n = get_framebundle_number();
		if (n > 1)
			raw.height *= n;
	}
	if (is_outputdata_shrinked() && (shrink_setting & 0x10)) {
		user.left += raw.width / 2;
		user.top += raw.height / 2;
	}
	return 1;
}

// Fills at most two entries and leaves users untouched when there are no views. Each size comes
// from get_grabarea_splitview(), but the position is replaced by the one from
// property2splitviewparam(). The copy r is needed because that call overwrites its raw argument.
int viewiidc::get_copyrect_eachview(const GRABAREAUNIT &unit, const GRABAREA &raw, GRABAREA *users)
{
	const int views = (int)value_of(ZELO_IDPROP_NUMBEROFVIEW, 0);
	if (views <= 0 || users == nullptr)
		return 1;
	int hp[2] = { 0, 0 }, vp[2] = { 0, 0 }, hs = 0, vs = 0;
	property2splitviewparam(hp, vp, hs, vs);
	for (int i = 0; i < views && i < 2; i++) {
		GRABAREAUNIT u = unit;
		GRABAREA r = raw, area;
		get_grabarea_splitview(u, r, area, i + 1);
		area.left = hp[i];
		area.top = vp[i];
		users[i] = area;
	}
	return 1;
}

int viewiidc::set_dimension_param(const streamtype &st, const GRABAREA &raw, const GRABAREA &user, int offset)
{
	if (!viewgrab::set_dimension_param(st, raw, user, offset))
		return 0;
	VIEW_DIMENSION &d = m_dimension;
	if (is_support_primaryattachbuffer() || is_support_localprimarybuffer()) {
		// The user shares the raw buffer, so row and frame sizes are the raw ones and the image is
		// found by offset. With 2-byte pixels, left 2, top 3 and rows of 4096 bytes, it starts at
		// 4 + 12288 = 12292.
		d.user_rowbytes = d.raw_rowbytes;
		d.user_framebytes = d.raw_framebytes;
		d.image_topoffset = rowbytes_of(st, user.left) + d.raw_rowbytes * user.top;
	} else {
		d.image_topoffset = 0;
		if (readable_is(ZELO_IDPROP_IMAGEFOOTERFORMAT, 3))
			d.user_framebytes += offset;
	}
	if (((uint32_t)st.value & 0xD0000000u) == 0x50000000u) {
		// Follows the footer addition, so that the extra bytes are counted once per bundled frame.
		const int n = get_framebundle_number();
		d.user_framebytes *= n;
		d.raw_framebytes *= n;
	}
	// These copies come last because they must carry the footer and bundle adjustments made above.
	d.image_framebytes = d.user_framebytes;
	d.buffer_framebytes = d.user_framebytes;
	d.frame_framebytes = d.user_framebytes;
	return 1;
}
