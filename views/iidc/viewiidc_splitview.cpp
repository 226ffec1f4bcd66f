/*
 * viewiidc: the split view of the cameras whose sensor is read as two views.
 * The camera keeps each view's position in a vendor register {horizontal in
 * bits 16-31, vertical from the bottom in bits 0-15} (0x310C view 1, 0x3108
 * view 2), the sensor height in 0x3110 and the common size in 0x3114; the
 * readout direction code holds the direction of both views.
 */
#include "viewiidc.h"

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

enum : uint32_t {
	REG_VIEW2POS = 0x3108,
	REG_VIEW1POS = 0x310C,
	REG_HEIGHT = 0x3110,
	REG_SIZE = 0x3114,
};

/* Directions (1 forward, 2 backward) of view 1 and view 2 by code. */
struct directionrow {
	int code;
	int view1, view2;
};

const directionrow directions[] = {
	{ 0, 2, 1 },
	{ 1, 1, 2 },
	{ 2, 1, 1 },
	{ 3, 2, 2 },
	{ -1, 0, 0 },
};

uint32_t position_word(int h, int vfrombottom)
{
	return ((uint32_t)h << 16) | ((uint32_t)vfrombottom & 0xFFFF);
}

} // namespace

int viewiidc::decode_readoutdirection(int code, int &view1, int &view2)
{
	for (const directionrow *row = directions; row->code >= 0; row++) {
		if (row->code == code) {
			view1 = row->view1;
			view2 = row->view2;
			return 1;
		}
	}
	// Any other code read back counts as the diverging pair.
	view1 = 2;
	view2 = 1;
	return 1;
}

int viewiidc::encode_readoutdirection(int view1, int view2, int &code)
{
	// "DIVERGE" for both views is the pair of code 0.
	if (view1 == 5 && view2 == 5) {
		code = 0;
		return 1;
	}
	for (const directionrow *row = directions; row->code >= 0; row++) {
		if (row->view1 == view1 && row->view2 == view2) {
			code = row->code;
			return 1;
		}
	}
	return ZELOERR_NOTSUPPORT;
}

int viewiidc::get_propertyvalue_multiple_subarray(int bin, int *hpos, int *vpos, int &hsize, int &vsize)
{
	if (!opt_splitview_handling) {
		hpos[0] = hpos[1] = vpos[0] = vpos[1] = 0;
		hsize = vsize = 0;
		return ZELOERR_NOTSUPPORT;
	}
	uint32_t view1 = 0, view2 = 0, height = 0, size = 0;
	int r = m_grabber->iidc_regread(REG_VIEW1POS, view1);
	if (r >= 0)
		r = m_grabber->iidc_regread(REG_VIEW2POS, view2);
	if (r >= 0)
		r = m_grabber->iidc_regread(REG_HEIGHT, height);
	if (r >= 0)
		r = m_grabber->iidc_regread(REG_SIZE, size);
	if (r < 0)
		return r;
	const int h = (int)(height & 0xFFFF);
	hsize = (int)(size >> 16);
	vsize = (int)(size & 0xFFFF);
	hpos[0] = (int)(view1 >> 16);
	vpos[0] = h - vsize - (int)(view1 & 0xFFFF);
	hpos[1] = (int)(view2 >> 16);
	vpos[1] = h - vsize - (int)(view2 & 0xFFFF);
	if (bin >= 2) {
		for (int i = 0; i < 2; i++) {
			hpos[i] /= bin;
			vpos[i] /= bin;
		}
		hsize /= bin;
		vsize /= bin;
	}
	return 1;
}

int viewiidc::set_propertyvalue_multiple_subarray(int bin, int *hpos, int *vpos, int hsize, int vsize)
{
	if (!opt_splitview_handling)
		return ZELOERR_NOTSUPPORT;
	int hp[2] = { hpos[0], hpos[1] }, vp[2] = { vpos[0], vpos[1] };
	if (bin >= 2) {
		for (int i = 0; i < 2; i++) {
			hp[i] = hp[i] < 1 ? 0 : hp[i] * bin;
			vp[i] = vp[i] < 1 ? 0 : vp[i] * bin;
		}
		hsize *= bin;
		vsize *= bin;
	}
	uint32_t height = 0;
	int r = m_grabber->iidc_regread(REG_HEIGHT, height);
	if (r < 0)
		return r;
	const int h = (int)(height & 0xFFFF);
	for (int i = 0; i < 2; i++)
		vp[i] = h - vsize - vp[i];

	// The registers as they were, for the roll-back: only a register that
	// could be read is restored (a failed read leaves nothing to restore).
	// (The size register is written last, so it is never rolled back.)
	uint32_t old1 = 0, old2 = 0;
	const bool have1 = m_grabber->iidc_regread(REG_VIEW1POS, old1) >= 0;
	const bool have2 = m_grabber->iidc_regread(REG_VIEW2POS, old2) >= 0;

	r = m_grabber->iidc_regwrite(REG_VIEW1POS, position_word(hp[0], vp[0]));
	if (r < 0)
		return r;
	r = m_grabber->iidc_regwrite(REG_VIEW2POS, position_word(hp[1], vp[1]));
	if (r < 0) {
		if (have1)
			m_grabber->iidc_regwrite(REG_VIEW1POS, old1);
		return r;
	}
	r = m_grabber->iidc_regwrite(REG_SIZE, ((uint32_t)hsize << 16) | ((uint32_t)vsize & 0xFFFF));
	if (r < 0) {
		if (have1)
			m_grabber->iidc_regwrite(REG_VIEW1POS, old1);
		if (have2)
			m_grabber->iidc_regwrite(REG_VIEW2POS, old2);
		return r;
	}
	r = m_grabber->iidc_setsubarray(-1, -1, -1, -1);
	return r < 0 ? r : 1;
}

int viewiidc::property2splitviewparam(int *hpos, int *vpos, int &hsize, int &vsize)
{
	int h = 1, v = 1;
	get_binning(h, v);
	const int code = binning_code(h, v);
	if (!readable_is(ZELO_IDPROP_SUBARRAYMODE, 2)) {
		hpos[0] = hpos[1] = vpos[0] = vpos[1] = 0;
		return get_hmax_vmax(code, hsize, vsize);
	}
	for (int i = 0; i < 2; i++) {
		zelo_property *ph = viewcopy(IIDCCOPY_SUBARRAYHPOS, 2 + i);
		zelo_property *pv = viewcopy(IIDCCOPY_SUBARRAYVPOS, 2 + i);
		hpos[i] = effective(ph) ? (int)ph->get_value(0) : 0;
		vpos[i] = effective(pv) ? (int)pv->get_value(0) : 0;
	}
	zelo_property *phs = prop(ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *pvs = viewcopy(IIDCCOPY_SUBARRAYVSIZE, 1);
	if (pvs == nullptr)
		pvs = prop(ZELO_IDPROP_SUBARRAYVSIZE);
	if (phs == nullptr || pvs == nullptr)
		return 0;
	int hs = (int)phs->get_value(0), vs = (int)pvs->get_value(0);
	for (int i = 0; i < 2; i++) {
		if (hpos[i] + hs > phs->get_valuemax() || vpos[i] + vs > pvs->get_valuemax())
			return 0;
	}
	for (int i = 0; i < 2; i++) {
		hpos[i] /= h;
		vpos[i] /= v;
	}
	hs /= h;
	vs /= v;
	if (is_primary_subarray_too_coarse()) {
		GRABAREAUNIT u;
		if (get_grabareaunit(u, h, v) >= 0) {
			int hsz[2] = { hs, hs }, vsz[2] = { vs, vs };
			for (int i = 0; i < 2; i++) {
				auto align = [](int &pos, int &size, int posmin, int posstep, int sizemax, int sizestep) {
					if (posstep == 0 && sizestep == 0) {
						pos = posmin;
						size = sizemax;
						return;
					}
					if (posstep > 0) {
						const int rest = pos % posstep;
						pos -= rest;
						size += rest;
					}
					if (sizestep > 0) {
						size = (size + sizestep - 1) / sizestep * sizestep;
						if (size > sizemax) {
							pos = 0;
							size = sizemax;
						}
					}
					if (pos + size > sizemax)
						pos = sizemax - size;
				};
				align(hpos[i], hsz[i], u.hpos_min, u.hpos_step, u.hsize_max, u.hsize_step);
				align(vpos[i], vsz[i], u.vpos_min, u.vpos_step, u.vsize_max, u.vsize_step);
			}
			// Both views have one size: keep the larger and pull the
			// other view back inside.
			hs = hsz[0] > hsz[1] ? hsz[0] : hsz[1];
			vs = vsz[0] > vsz[1] ? vsz[0] : vsz[1];
			for (int i = 0; i < 2; i++) {
				if (hpos[i] + hs > u.hsize_max)
					hpos[i] = u.hsize_max - hs;
				if (vpos[i] + vs > u.vsize_max)
					vpos[i] = u.vsize_max - vs;
			}
		}
	}
	hsize = hs;
	vsize = vs;
	return 1;
}

int viewiidc::_set_subarrayparam(int hpos, int vpos, int hsize, int vsize)
{
	if (is_sensormode_splitview()) {
		int hp[2] = { 0, 0 }, vp[2] = { 0, 0 }, hs = 0, vs = 0;
		if (!property2splitviewparam(hp, vp, hs, vs))
			return ZELOERR_INVALIDSUBARRAY;
		int h = 1, v = 1;
		get_binning(h, v);
		const int r = set_propertyvalue_multiple_subarray(binning_code(h, v), hp, vp, hs, vs);
		return r < 0 ? r : 1;
	}
	const int r = m_grabber->iidc_setsubarray(hpos, vpos, hsize, vsize);
	return r < 0 ? r : 1;
}
