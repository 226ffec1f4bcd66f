/*
 * viewvexor2usb: the capture areas handed to the grabber. The raw area is
 * what the camera sends: the image size registers' rectangle, fitted to
 * the grabber's steps around the user area. The user area is the
 * sub-array in binned pixels, relative to the raw area.
 */
#include "viewvexor2usb.h"

#include "vexor2props.h"
#include "zeloapi4.h"

using namespace vexor2props;

namespace {

int roundup(int v, int unit)
{
	return unit > 0 ? (v + unit - 1) / unit * unit : v;
}

// One axis: the raw rectangle onto the unit's steps around the user's; the
// user offset then counts from the raw offset.
void fit(int32_t &rawpos, int32_t &rawsize, int &upos, int usize, int ostep, int sstep, int smax)
{
	if (ostep == 0 || sstep == 0) {
		rawpos = 0;
		rawsize = smax;
	} else {
		rawpos = rawpos / ostep * ostep;
		if (rawsize % sstep != 0 || rawpos + rawsize < upos + usize) {
			rawsize = roundup(upos + usize - rawpos, sstep);
			if (rawsize > smax) {
				rawpos = 0;
				rawsize = smax;
			}
		}
	}
	upos -= rawpos;
}

} // namespace

int viewvexor2usb::get_grabarea(const GRABAREAUNIT &unit, GRABAREA &raw, GRABAREA &user)
{
	int hpos = 0, vpos = 0, hsize = 0, vsize = 0;
	// A sub-array the camera cannot take is no capture geometry: the
	// preparation then fails with "Invalid Subarray!".
	if (!property2subarrayparam(hpos, vpos, hsize, vsize))
		return 0;
	raw.left = hpos;
	raw.top = vpos;
	raw.width = hsize;
	raw.height = vsize;
	int h = 1, v = 1;
	get_binning(h, v);
	// The camera sums pixels digitally before it sends them: the registers,
	// the unit and so the raw area count the summed pixels, and the user
	// area is cut from the raw area in the same pixels.
	if (is_property_readable(ZELO_IDPROP_DIGITALBINNINGHORZ))
		h *= digitalbinning_horz();
	if (is_property_readable(ZELO_IDPROP_DIGITALBINNINGVERT))
		v *= digitalbinning_vert();
	const bool line = is_linemode();
	const int bundle = (int)property_value(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 1);
	int x, y, width, height;
	if (property_value(ZELO_IDPROP_SUBARRAYMODE, 1) == 2) {
		x = (int)property_value(ZELO_IDPROP_SUBARRAYHPOS, 0) / h;
		width = (int)property_value(ZELO_IDPROP_SUBARRAYHSIZE, 0) / h;
		y = line ? 0 : (int)property_value(ZELO_IDPROP_SUBARRAYVPOS, 0) / v;
		height = line ? bundle : (int)property_value(ZELO_IDPROP_SUBARRAYVSIZE, 0) / v;
	} else {
		zelo_property *phs = vexor2_property(ZELO_IDPROP_SUBARRAYHSIZE);
		zelo_property *pvs = vexor2_property(ZELO_IDPROP_SUBARRAYVSIZE);
		x = y = 0;
		width = phs != nullptr ? (int)phs->get_valuemax() / h : 0;
		height = line ? bundle : pvs != nullptr ? (int)pvs->get_valuemax() / v : 0;
	}
	fit(raw.left, raw.width, x, width, unit.hpos_step, unit.hsize_step, unit.hsize_max);
	fit(raw.top, raw.height, y, height, unit.vpos_step, unit.vsize_step, unit.vsize_max);
	user.left = x;
	user.width = width;
	user.top = y;
	user.height = height;
	if (is_property_readable(ZELO_IDPROP_IMAGEFOOTERFORMAT) &&
	    property_value(ZELO_IDPROP_IMAGEFOOTERFORMAT, 1) == 3)
		user.footerbytes = m_footerbytes;
	for (GRABAREA *a : { &raw, &user }) {
		a->word16 = a->extrapixels = a->bundlerowbytes = a->packetbytes = a->bundlelines = a->bundlegap = 0;
		a->word64 = 0;
	}
	return 1;
}
