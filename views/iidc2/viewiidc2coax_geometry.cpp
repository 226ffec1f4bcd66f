// The CoaXPress view's grab geometry: the area units the board adjusts for
// its stream packets, and the area it grabs around the user's image. The
// camera's footer rides in a row of its own below (or, read backward, above)
// the image, so the grab takes one row more than the camera's image and
// never less than the footer's width; a board that grabs whole rows takes
// the camera's full width.
#include "viewiidc2coax.h"

#include "grabbase3.h"
#include "myIIDC2.h"
#include "property.h"
#include "zeloapi4.h"

namespace {

// GRABSPEC word 3: the board grabs the camera's whole rows.
constexpr uint32_t GRABSPEC3_FULLWIDTH = 0x10000000;

int roundup(int value, int step)
{
	return step > 0 ? (value + step - 1) / step * step : value;
}

int rounddown(int value, int step)
{
	return step > 0 ? value / step * step : value;
}

bool is_colorgroup(uint32_t kind)
{
	switch (kind) {
	case 0x8000: case 0x8800: case 0x9000: case 0x9800:
	case 0xE000: case 0xE400: case 0xE800: case 0xEC00:
	case 0xF000: case 0xF400: case 0xF800: case 0xFC00:
		return true;
	default:
		return false;
	}
}

// The fewest pixels of a row that hold a footer of `footer` bytes, in
// pairs.
int footer_minimum_width(const streamtype &st, int footer)
{
	if (footer <= 0)
		return 0;
	const uint32_t word = (uint32_t)st.value;
	const uint32_t kind = word & 0xFC80;
	int bytes = (int)((word & 0xFF) + 7) / 8;
	if (is_colorgroup(kind))
		bytes *= 3;
	int per; // bytes of a pair of pixels' worth, halved
	if (kind == 0x4000 || kind == 0x4400 || kind == 0x7000 || kind == 0x7400)
		per = bytes;
	else
		per = st.packedoutput ? 3 : 2 * bytes;
	if (per <= 0)
		return 0;
	return 2 * ((footer + per - 1) / per);
}

} // namespace

int viewiidc2coax::get_grabareaunit(GRABAREAUNIT &unit, int hbin, int vbin)
{
	return areaunit(unit, hbin, vbin, true);
}

int viewiidc2coax::get_grabarea(const GRABAREAUNIT &unit, GRABAREA &grab, GRABAREA &image)
{
	if (is_onecamera_multiview_mode() || m_iidc2 == nullptr)
		return 0;
	grab = GRABAREA();
	image = GRABAREA();
	unsigned int ucx = 0, ucw = 0, ucy = 0, uch = 0;
	if (!m_iidc2->getimagesize(ucx, ucw, ucy, uch))
		return 0;
	unsigned int ax = ucx, aw = ucw, ay = ucy, ah = uch;
	const bool active = m_iidc2->getactiveregionsofimagesize(ax, aw, ay, ah);
	const int cx = (int)ucx, cw = (int)ucw, cy = (int)ucy, ch = (int)uch;
	int hbin = 1, vbin = 1;
	get_binning(hbin, vbin);
	if (hbin < 1 || vbin < 1)
		hbin = vbin = 1;
	streamtype st;
	get_cameraoutput_type(st, -1);
	const uint32_t word = (uint32_t)st.value;
	int orientation = 0;
	if (m_grabber != nullptr && m_grabber->support_outputdata_orientation(orientation) < 0)
		orientation = 0;
	// A board that turns the image round moves the footer row above it.
	const uint32_t turn = (word >> 24) & 7;
	const bool flipfooter = (turn == 2 || turn == 3) && (orientation & 0x4);
	const int F = (int)m_footerbytes;
	const int footerrow = F > 0 ? 1 : 0;

	if (value_is(ZELO_IDPROP_SUBARRAYMODE, 2)) {
		zelo_property *hp = prop(ZELO_IDPROP_SUBARRAYHPOS), *vp = prop(ZELO_IDPROP_SUBARRAYVPOS);
		zelo_property *hs = prop(ZELO_IDPROP_SUBARRAYHSIZE), *vs = prop(ZELO_IDPROP_SUBARRAYVSIZE);
		if (hs == nullptr || vs == nullptr)
			return 0;
		const int hpos = effective(hp) ? (int)hp->get_value(0) : 0;
		const int vpos = effective(vp) ? (int)vp->get_value(0) : 0;
		const int hsize = (int)(effective(hs) ? hs->get_value(0) : hs->get_valuedefault());
		const int vsize = (int)(effective(vs) ? vs->get_value(0) : vs->get_valuedefault());
		int ix = hpos / hbin - cx, iy = vpos / vbin - cy;
		if ((long long)hsize > (long long)hbin * cw || (long long)vsize > (long long)vbin * ch)
			return 0;
		int iw = hsize / hbin;
		const int ih = vsize / vbin;

		// Rows: the footer row below the camera's image; else on the
		// board's steps.
		const int K = unit.vpos_step, L = unit.vsize_step;
		int gy = 0, gh = 0;
		if (F > 0) {
			gy = K != 0 ? rounddown(iy, K) : 0;
			iy -= gy;
			gh = ch + 1 - gy;
		} else if (K == 0) {
			gh = L == 0 ? ch : roundup(iy + ih, L);
		} else if (L == 0) {
			gy = rounddown(iy, K);
			iy -= gy;
			gh = iy + ih;
		} else {
			gy = rounddown(iy, K);
			gh = roundup(ih + iy - gy, L);
			if (gy + gh > unit.vsize_max) {
				gy = 0;
				gh = ch;
			}
			iy -= gy;
		}
		const int H = ch + footerrow;
		if (gy < 0 || gh < 0 || iy < 0 || ih < 0 || gy + gh > H || iy + ih > H)
			return 0;

		// Columns: wide enough for the footer, on the board's steps.
		const int m = footer_minimum_width(st, F);
		const int P = unit.hpos_step, Q = unit.hsize_step, U = unit.hsize_min;
		const int V = ix + iw + image.extrapixels;
		int gx = 0, gw = 0;
		const auto from_left = [&]() {
			gx = 0;
			if (V == U) {
				gw = m > V ? roundup(m, Q) : V;
			} else {
				gw = roundup(m > ix + iw ? m : ix + iw, Q);
				if (gw < U)
					gw = U;
			}
		};
		if ((m_grabspec.word[3] & GRABSPEC3_FULLWIDTH) || (P == 0 && Q == 0)) {
			gw = cw;
		} else if (P == 0) {
			from_left();
		} else if (Q == 0) {
			gx = rounddown(ix, P);
			ix -= gx;
			gw = ix + iw;
		} else if (V == U) {
			from_left();
		} else {
			gx = rounddown(ix, P);
			const int need = ix + iw - gx;
			gw = roundup(m > need ? m : need, Q);
			if (gw < U)
				gw = U;
			if (gx + gw > unit.hsize_max) {
				gx = 0;
				gw = cw;
			}
			ix -= gx;
		}
		if (gx < 0 || gw < 0 || gx + gw > cw + grab.word16 || ix < 0 || iw < 0 || ix + iw > gx + gw)
			return 0;
		grab.word16 = cw + grab.word16 - (gx + gw);
		grab.extrapixels = 0;
		grab.left = gx;
		grab.top = gy;
		grab.width = gw;
		grab.height = gh;
		image.left = ix;
		image.top = iy;
		image.width = iw;
		image.height = ih;
	} else {
		grab.width = cw;
		grab.height = ch;
		image = grab;
		if (active) {
			grab.width = image.width = (int)aw;
			grab.word16 = cw - (int)aw;
			image.height = (int)ah;
		}
		grab.height += footerrow;
	}
	if (unit.hpos_step == 0 && unit.hsize_step == 0 && grab.word16 > 0) {
		grab.width += grab.word16;
		grab.word16 = 0;
	}
	if (is_sensormode_line() || is_sensormode_tdi()) {
		const int lines = (int)value_of(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, image.height);
		grab.height = image.height = lines;
	}
	if (stream_is_bundle(st)) {
		const int n = get_framebundle_number();
		grab.bundlerowbytes = stream_linebytes(st, grab.width);
		grab.packetbytes = 0;
		grab.bundlelines = image.height;
		if (value_is(ZELO_IDPROP_SUBARRAYMODE, 2)) {
			const int E = ch + footerrow;
			grab.bundlegap = grab.bundlerowbytes * (E - image.height);
			grab.height = n * E - grab.top;
		} else {
			grab.bundlegap = F > 0 ? grab.bundlerowbytes : 0;
			grab.height *= n;
		}
		if (is_enable_grabber_framebundle())
			grab.framesperbundle = n;
	}
	grab.st = st;
	image.st = st;
	if ((word >> 28) != 0xA && m_grabber != nullptr) {
		m_grabber->inquiry_grabarea(grab);
		if (image.width > grab.width)
			image.width = grab.width;
	}
	image.extrapixels = grab.extrapixels;
	if (flipfooter && F > 0)
		image.top += 1;
	return 1;
}
