/*
 * viewfps: readout geometry. An FPS camera sends every line of its output
 * mode with its dummy pixels and lines; some models cut a window
 * themselves (FHO/FHW/FVO/FVW, or FDH/FDV for sensors read as two halves).
 * This turns the output record and the subarray into the grab area units,
 * the raw and user areas, the subarray units, the FDH/FDV window values,
 * the output stream type and the frame readout time.
 */
#include "viewfps.h"

#include <string.h>

#include "fpssensorinfo.h"
#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// Truncates toward zero, so a negative v moves up instead of down: -3 with unit 4 gives 0.
// get_grabarea relies on its own test for negative positions, not on this. A unit of 0 or less
// leaves v unchanged.
int round_down(int v, int unit)
{
	return unit > 0 ? v - v % unit : v;
}

// Meant for sizes of 0 or more: 10 with unit 4 becomes 13 / 4 * 4 = 12. A unit of 0 or less
// returns v as it is, so a missing step causes no division by zero.
int round_up(int v, int unit)
{
	return unit > 0 ? (v + unit - 1) / unit * unit : v;
}

} // namespace

// A code below 100 is one factor for both directions, so 2 gives 2 and 2. From 100 on the hundreds
// hold hb and the last two digits vb: 402 gives 4 and 2. Both results are at least 1, so callers
// can divide by them.
void viewfps::binning_factors(int code, int &hb, int &vb)
{
	if (code < 100) {
		hb = vb = code > 0 ? code : 1;
		return;
	}
	hb = code / 100;
	vb = code % 100;
	if (hb <= 0)
		hb = 1;
	if (vb <= 0)
		vb = 1;
}

int viewfps::current_binning()
{
	return (int)value_of(ZELO_IDPROP_BINNING, 1);
}

int viewfps::usable(const fpscommand *cmd)
{
	return cmd != nullptr && cmd->is_supported() ? 1 : 0;
}

// Builds the stream type word from bit depth and tap counts. Two or more horizontal taps decide
// before the vertical taps are looked at. A depth that the chosen branch does not list, or a null
// sensorinfo, leaves the word at 12. Two vertical taps at 12 bits give 0x3000000C.
streamtype viewfps::get_cameraoutput_type()
{
	streamtype st;
	memset(static_cast<void *>(&st), 0, sizeof st);
	int bits = 0, htap = 1, vtap = 1;
	if (sensorinfo != nullptr) {
		sensorinfo->get_bitdepth(bits);
		sensorinfo->get_tapcount(htap, vtap);
	}
	int32_t word = 12;
	if (htap >= 2) {
		if (bits == 8 || bits == 10 || bits == 12 || bits == 14)
			word = 0x280000 | bits;
	} else if (vtap <= 1) {
		if (bits == 8 || bits == 10 || bits == 13 || bits == 14 || bits == 15 || bits == 16)
			word = bits;
	} else {
		if (bits == 12 || bits == 14 || bits == 16)
			word = (int32_t)(0x30000000u | (uint32_t)bits);
	}
	st.value = (streamtype_value)word;
	return st;
}

int viewfps::get_cameraoutput_type(streamtype &st, int)
{
	st = get_cameraoutput_type();
	return 1;
}

double viewfps::get_framereadouttime()
{
	if (sensorinfo == nullptr || sensorinfo->get_cameratype() == 0)
		return 0;
	double fps = 0;
	if (!sensorinfo->get_maxframerate(fps) || fps <= 0)
		return 0;
	return 1.0 / fps;
}

// Passing 0 for both factors asks for the current binning. The factors are taken by value, so what
// is resolved or halved here does not reach the caller.
int viewfps::get_grabareaunit(GRABAREAUNIT &unit, int hb, int vb)
{
	unit = GRABAREAUNIT();
	if (hb == 0 && vb == 0) {
		binning_factors(current_binning(), hb, vb);
		const FPS_COMMAND *c = sensorinfo != nullptr ? &sensorinfo->fpscmd : nullptr;
		// With neither SHB nor SPX usable, an unequal code is halved in both directions: 402 ends
		// as 2 and 1. Code 201 ends as 1 and 0, which is why the factors are clamped to 1 further
		// down.
		if (current_binning() >= 100 && hb >= 2 && hb != vb && c != nullptr && !usable(c->SHB()) &&
		    !usable(c->SPX())) {
			hb /= 2;
			vb /= 2;
		}
	}
	if (sensorinfo == nullptr || sensorinfo->get_cameratype() == 0)
		return ZELOERR_NOTSUPPORT;
	if (hb <= 0)
		hb = 1;
	if (vb <= 0)
		vb = 1;
	OUTPUTDATAINFO r;
	memset(&r, 0, sizeof r);
	sensorinfo->get_outputdatainfo(r);
	int w = r.width + r.hdummy_front + r.hdummy_back;
	int h = r.height + r.vdummy_front + r.vdummy_back;
	// With unequal factors a remainder costs one more output pixel or line: a width of 2049 with
	// hb 2 adds one column.
	if (hb != vb) {
		if (r.width % hb != 0)
			w++;
		if (r.height % vb != 0)
			h++;
	}
	unit.hsize_min = unit.hsize_max = w;
	unit.vsize_min = unit.vsize_max = h;
	// The full frame size and the stream type must be in place before the grabber is asked, since
	// the unit is both its input and its answer.
	unit.st.assign(get_cameraoutput_type());
	m_grabber->inquiry_grabareaunit(unit);
	if (narrow_grabarea && unit.vsize_step == 1)
		unit.vsize_step = 2;
	return 1;
}

// Gives the subarray limits in unbinned positions by multiplying the grabber's steps by the
// binning factors. hb and vb are references: a caller that passes 0 and 0 gets the current factors
// back. They are resolved before get_grabareaunit is called, so its halving of unequal codes does
// not apply here.
int viewfps::get_subarray_areaunit(GRABAREAUNIT &unit, int &hb, int &vb)
{
	if (hb == 0 && vb == 0)
		binning_factors(current_binning(), hb, vb);
	GRABAREAUNIT g;
	const int r = get_grabareaunit(g, hb, vb);
	// A negative result also covers a null sensorinfo, and the code below dereferences it without
	// another test.
	if (r < 0)
		return r;
	unit = GRABAREAUNIT();
	unit.st = g.st;

	// These factors scale the size step when the grabber has no position step. Without independent
	// binning or camera subarray the largest common binning is used instead of the current one: a
	// maximum of 4 and a grabber step of 4 give 16. A maximum of 100 or more falls back to 1.
	int fh = hb, fv = vb;
	if (!sensorinfo->is_enable_independent_bin() && !sensorinfo->is_enable_camerasubarray()) {
		zelo_property *bin = prop(ZELO_IDPROP_BINNING);
		const int maxbin = bin != nullptr ? (int)bin->get_valuemax() : 1;
		fh = fv = maxbin > 0 && maxbin < 100 ? maxbin : 1;
	}

	const FPS_COMMAND &c = sensorinfo->fpscmd;
	const bool spx = usable(c.SPX()) != 0, smd = usable(c.SMD()) != 0;
	const int letter = smd ? c.SMD()->get_value() : 0;
	const int type = sensorinfo->get_cameratype();
	// mh and mv turn the record size into the subarray's range. A record of 1024 with factor 2
	// gives 2048; factor 1 takes the record size as the range.
	int mh = 1, mv = 1;
	if (hb != vb) {
		mh = (type == 175 || type == 196) ? hb : 1;
		mv = (type == 175 || type == 196) ? vb : 1;
	} else if (!smd) {
		mh = mv = spx ? 1 : hb;
	} else if (!c.SMD()->is_support('N')) {
		mh = mv = 1;
	} else if (g.hpos_step > 0) {
		mh = spx ? 1 : hb;
		mv = (letter == 'A' || letter == 'S' || letter == 'W') ? (spx ? 1 : hb) : hb;
	} else {
		mh = (letter == 'A' || letter == 'S') ? (spx ? 1 : hb) : hb;
		mv = spx ? 1 : hb;
	}

	OUTPUTDATAINFO rec;
	memset(&rec, 0, sizeof rec);
	sensorinfo->get_outputdatainfo(rec);

	const int M = mh * rec.width;
	if (g.hpos_step > 0) {
		const int u = g.hpos_step * hb;
		const int step = g.hsize_step * hb;
		unit.hpos_min = 0;
		unit.hpos_step = u;
		// When positions step finer than sizes, the last position must still leave room for the
		// smallest size and lie on the position step. With M 2050, u 4 and step 16: 2050 - 16 =
		// 2034, less the remainder 2, gives 2032.
		unit.hpos_max = u < step ? M - step - ((M - step) % (u > 0 ? u : 1)) : M - u;
		unit.hsize_min = unit.hsize_step = step;
		unit.hsize_max = M;
	} else {
		const int s = g.hsize_step > 0 ? fh * g.hsize_step : fh;
		unit.hpos_step = unit.hsize_min = unit.hsize_step = s;
		unit.hsize_max = M;
		unit.hpos_max = M - s;
	}
	const int MV = mv * rec.height;
	if (g.vpos_step > 0) {
		const int u = g.vpos_step * vb;
		const int step = g.vsize_step * vb;
		unit.vpos_min = 0;
		unit.vpos_step = u;
		unit.vpos_max = u < step ? MV - step - ((MV - step) % (u > 0 ? u : 1)) : MV - u;
		unit.vsize_min = unit.vsize_step = step;
		unit.vsize_max = MV;
	} else {
		const int s = g.vsize_step > 0 ? fv * g.vsize_step : fv;
		unit.vpos_step = unit.vsize_min = unit.vsize_step = s;
		unit.vsize_max = MV;
		unit.vpos_max = MV - s;
	}
	if ((sensorinfo->sensorinfo_options & 4) && type == 188)
		unit.hsize_max += sensorinfo->get_defect_horz_pixelcount();
	return r;
}

// Works in output pixels. raw is the rectangle the grabber takes, and user is the wanted image
// measured from raw's corner. On a result of 0 both may already hold numbers, so a caller must
// test the result before using them.
int viewfps::get_grabarea(const GRABAREAUNIT &unit, GRABAREA &raw, GRABAREA &user)
{
	raw = GRABAREA();
	user = GRABAREA();
	if (sensorinfo == nullptr)
		return 0;
	int hb = 1, vb = 1;
	binning_factors(current_binning(), hb, vb);
	OUTPUTDATAINFO r;
	memset(&r, 0, sizeof r);
	sensorinfo->get_outputdatainfo(r);
	const FPS_COMMAND &c = sensorinfo->fpscmd;
	const int full_w = r.width + r.hdummy_front + r.hdummy_back;
	const int full_h = r.height + r.vdummy_front + r.vdummy_back;

	const bool subarray_on = value_of(ZELO_IDPROP_SUBARRAYMODE, 1) == 2;
	int hpos = (int)value_of(ZELO_IDPROP_SUBARRAYHPOS, 0);
	int vpos = (int)value_of(ZELO_IDPROP_SUBARRAYVPOS, 0);
	int hsize = (int)value_of(ZELO_IDPROP_SUBARRAYHSIZE, r.width * hb);
	int vsize = (int)value_of(ZELO_IDPROP_SUBARRAYVSIZE, r.height * vb);

	int W = full_w, H = full_h;
	int x = 0, y = 0, w = 0, h = 0;
	const int letter = usable(c.SMD()) ? c.SMD()->get_value() : 0;
	if (sensorinfo->is_enable_camerasubarray() && (letter == 'A' || letter == 'W' || letter == 'S')) {
		if (letter == 'A') {
			// The doubling has to come before x and y are computed, because they add the front
			// dummies.
			if (sensorinfo->get_fpsbasesensormode() == 2) {
				r.width *= 2;
				r.height *= 2;
				r.hdummy_front *= 2;
				r.hdummy_back *= 2;
				r.vdummy_front *= 2;
				r.vdummy_back *= 2;
			}
			// A missing window command gives a size of 0, which the last test of this method turns
			// into a result of 0.
			W = usable(c.FHO()) && usable(c.FHW()) ? c.FHW()->get_value() / hb : 0;
			H = usable(c.FVO()) && usable(c.FVW()) ? c.FVW()->get_value() / vb : 0;
			/* The window commands count the dummy pixels and lines in
			 * front of the effective area (a subarray at HPOS goes out
			 * as FHO = HPOS + the front dummies): the subarray lies at
			 * its position plus those dummies in the camera's window. */
			x = (hpos + r.hdummy_front) / hb - c.FHO()->get_value() / hb;
			// With vpos 100, 8 front dummies, FVO 108 and vb 2 this is 54 - 54 = 0, so the
			// subarray starts at the window's first line.
			y = (vpos + r.vdummy_front) / vb - c.FVO()->get_value() / vb;
			w = hsize / hb;
			h = vsize / vb;
		} else if (letter == 'W') {
			W = c.FDH()->get_value(2) / hb;
			H = (c.FDV()->get_value(2) + c.FDV()->get_value(3)) / vb;
			x = hpos / hb - c.FDH()->get_value(0) / hb;
			y = vpos / vb;
			w = hsize / hb;
			h = vsize / vb;
		} else {
			W = full_w / hb;
			H = full_h / vb;
			x = hpos / hb;
			y = vpos / vb;
			w = hsize / hb;
			h = vsize / vb;
		}
		if (!subarray_on) {
			x = 0;
			y = 0;
			w = W;
			h = H;
		}
	} else {
		/* A camera that takes the code by SPX alone bins the record
		 * itself; a common factor that the control lines select has a
		 * record of its own, which is the binned output already. */
		const bool camera_bins = !sensorinfo->is_enable_camerasubarray() && usable(c.SPX()) && !usable(c.SMD()) &&
					 current_binning() != 1;
		// The record is divided when the camera bins it or the factors differ. In the other cases
		// its size already is the output size.
		const bool divide = camera_bins || hb != vb;
		if (camera_bins) {
			W = full_w / hb;
			H = full_h / vb;
		}
		if (subarray_on) {
			// W still equal to full_w means the line was not divided, so the dummies count in
			// full. With full_w 2080 and hb 2 the divided W is 1040, and 16 front dummies become
			// 8.
			x = hpos / hb + r.hdummy_front / (W == full_w ? 1 : hb);
			y = vpos / vb + r.vdummy_front / (H == full_h ? 1 : vb);
			w = hsize / hb;
			h = vsize / vb;
		} else {
			x = W == full_w ? r.hdummy_front : r.hdummy_front / hb;
			y = H == full_h ? r.vdummy_front : r.vdummy_front / vb;
			w = divide ? r.width / hb : r.width;
			h = divide ? r.height / vb : r.height;
		}
		if (hb != vb) {
			if (r.width % hb)
				w++;
			if (r.height % vb)
				h++;
		}
	}

	/* Vertical fit. */
	int ry = 0, rh = 0;
	if (unit.vpos_step > 0) {
		ry = round_down(y, unit.vpos_step);
		rh = round_up(y + h - ry, unit.vsize_step);
		if (ry + rh > unit.vsize_max) {
			ry = 0;
			rh = H;
		}
	} else {
		ry = 0;
		rh = unit.vsize_step > 0 ? round_up(y + h, unit.vsize_step) : H;
	}
	/* Horizontal fit. */
	int rx = 0, rw = 0;
	const int p = unit.hpos_step, q = unit.hsize_step;
	if (p > 0 && q > 0) {
		rx = round_down(x, p);
		rw = round_up(x + w - rx, q);
		if (rw < unit.hsize_min)
			rw = unit.hsize_min;
		const int a = unit.word13;
		// Near the right edge the start is pulled left instead of giving up the narrow area. With
		// bound 2048, rx 2000 and rw 64, rx becomes 1984; user.left is computed later and so
		// follows the shift.
		if (a >= 1) {
			int bound = unit.hsize_max;
			if (bound % a)
				bound = round_up(bound, a);
			else if (bound % q)
				bound = round_up(bound, q);
			if (rx + rw > bound)
				rx = bound - rw;
		}
		// The bound above may have been rounded past hsize_max, so the limit is tested again. A
		// failure takes the full width from column 0.
		if (rx < 0 || rx + rw > unit.hsize_max) {
			rx = 0;
			rw = W;
		}
	} else if (p > 0) {
		rx = round_down(x, p);
		rw = W - rx;
	} else {
		rx = 0;
		rw = q > 0 ? round_up(x + w, q) : W;
	}

	user.left = x - rx;
	user.top = y - ry;
	user.width = w;
	user.height = h;
	raw.left = rx;
	raw.top = ry;
	raw.width = rw;
	raw.height = rh;
	// The user area must lie inside raw, and raw inside the W by H frame, because the rounding
	// above can push raw past the frame.
	if (x < 0 || y < 0 || w <= 0 || h <= 0 || rx < 0 || ry < 0 || user.left < 0 || user.top < 0 ||
	    user.left + w > rw || user.top + h > rh || rx + rw > W || ry + rh > H)
		return 0;
	// Tells the grabber how many pixels of the line follow the raw area: W 2080 with 2048 taken
	// leaves 32.
	raw.extrapixels = (p > 0 && q > 0) ? 0 : W - (rx + rw);
	raw.st = unit.st;
	user.st = unit.st;
	if (m_grabber->inquiry_grabarea(raw) < 0)
		return 0;
	return 1;
}

// Both halves use the same columns, so the two offsets are equal and so are the two widths. An
// offset of 100 with 8 front dummies gives 108. The four outputs are filled even when is_support
// refuses them.
int viewfps::get_FDH_parameters(int offset, int width, int &a, int &b, int &c, int &d)
{
	fcmd_FDHV *fdh = sensorinfo != nullptr ? sensorinfo->fpscmd.FDH() : nullptr;
	if (fdh == nullptr || !usable(fdh))
		return ZELOERR_NOTSUPPORT;
	OUTPUTDATAINFO r;
	memset(&r, 0, sizeof r);
	sensorinfo->get_outputdatainfo(r);
	a = b = offset + r.hdummy_front;
	c = d = width;
	return fdh->is_support(a, b, c, d) ? 1 : ZELOERR_INVALIDSUBARRAY;
}

// Both halves are read with the same height, placed as mirror images about the middle. a is the
// first line in the upper half and b the first line counted from the middle in the lower half. The
// window may therefore hold more lines than were asked for.
int viewfps::get_FDV_parameters(int offset, int height, int &a, int &b, int &c, int &d)
{
	fcmd_FDHV *fdv = sensorinfo != nullptr ? sensorinfo->fpscmd.FDV() : nullptr;
	if (fdv == nullptr || !usable(fdv))
		return ZELOERR_NOTSUPPORT;
	OUTPUTDATAINFO r;
	memset(&r, 0, sizeof r);
	sensorinfo->get_outputdatainfo(r);
	const int T = r.height + r.vdummy_front + r.vdummy_back;
	const int s = offset + r.vdummy_front;
	const int e = s + height;
	const int half = T / 2;
	if (e > T)
		return ZELOERR_INVALIDSUBARRAY;
	if (e < half) {
		a = s;
		b = half - e;
		c = d = height;
	} else if (s >= half) {
		a = T - e;
		b = s - half;
		c = d = height;
	} else if (half - s > e - half) {
		a = s;
		b = 0;
		c = d = half - s;
	} else {
		a = T - e;
		b = 0;
		c = d = e - half;
	}
	return fdv->is_support(a, b, c, d) ? 1 : ZELOERR_INVALIDSUBARRAY;
}
