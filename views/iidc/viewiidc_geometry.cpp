/*
 * viewiidc: binning, the units of the readout area, and the sub-array the
 * properties give in camera units. Sub-array properties are in sensor
 * pixels; the camera works in binned units (camera value = property value /
 * binning), and its binning code is v for square binning, else
 * v + h x 65536.
 */
#include "viewiidc.h"

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

// Splits one binning value into its two factors. Up to 99 it is square; from 100 on, the hundreds
// carry the horizontal factor and the rest the vertical one, so 4 gives 4 x 4 and 102 gives h = 1,
// v = 2. Zero and negative values count as 1 x 1.
void viewiidc::binning_of_value(int value, int &h, int &v)
{
	if (value <= 0) {
		h = v = 1;
	} else if (value <= 99) {
		h = v = value;
	} else {
		h = value / 100;
		v = value % 100;
	}
}

// Finds the binning in force by precedence: the separate horizontal and vertical properties when
// the independent property reads 2, then 1 x 1 in sensor mode 15, else the combined property.
int viewiidc::get_binning(int &h, int &v)
{
	zelo_property *independent = prop(ZELO_IDPROP_BINNINGINDEPENDENT);
	zelo_property *binning = prop(ZELO_IDPROP_BINNING);
	zelo_property *sensormode = prop(ZELO_IDPROP_SENSORMODE);
	if (readable(independent) && independent->get_value(0) == 2) {
		h = (int)value_of(ZELO_IDPROP_BINNINGHORZ, 1);
		v = (int)value_of(ZELO_IDPROP_BINNINGVERT, 1);
	} else if (sensormode != nullptr && sensormode->get_value(0) == 15) {
		h = v = 1;
	} else {
		binning_of_value(binning != nullptr ? (int)binning->get_value(0) : 1, h, v);
	}
	return 1;
}

int viewiidc::is_use_multiline_required()
{
	int h = 1, v = 1;
	get_binning(h, v);
	return multiline_binning && h != v ? 1 : 0;
}

// Not the negation of is_use_multiline_required(): with multiline_binning off, both return 0.
int viewiidc::is_unuse_multiline_required()
{
	int h = 1, v = 1;
	get_binning(h, v);
	return multiline_binning && h == v ? 1 : 0;
}

int viewiidc::is_use_binning_independent()
{
	return (binning_option & 0x40) ? 1 : 0;
}

int viewiidc::is_outputdata_shrinked()
{
	return shrink_setting != 0 ? 1 : 0;
}

// The base class decides first; otherwise area mode counts as split view only with both options
// set. property2subarrayparam() and get_grabarea() branch on the result.
int viewiidc::is_sensormode_splitview()
{
	if (viewgrab::is_sensormode_splitview())
		return 1;
	return is_sensormode_area() && opt_splitview_handling && opt_area_as_splitview ? 1 : 0;
}

int viewiidc::is_tavo_sensormode_area()
{
	return is_sensormode_area();
}

int viewiidc::is_support_sensormode_line()
{
	int bits = 0;
	return m_grabber->iidc_getsupportsensormode(bits) >= 0 && (bits & 0x4) ? 1 : 0;
}

int viewiidc::is_support_sensormode_tdi()
{
	int bits = 0;
	return m_grabber->iidc_getsupportsensormode(bits) >= 0 && (bits & 0x8) ? 1 : 0;
}

int viewiidc::get_sensormode_linebundleheight()
{
	double v = 0;
	if (m_grabber->get_zeloprop_value(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, v) < 0)
		return 1; // one line when the grabber cannot say
	return (int)v;
}

// Repeats the row limits of property2subarrayparam(), which has the camera read the full frame
// when the sub-array starts before row 8 or ends past 1344. The two places must stay in step.
// Position 8 with size 1336 ends exactly at 1344 and needs no crop.
int viewiidc::is_necessary_zelo_crop()
{
	if (readoutgeometry_method != 1 || !readable_is(ZELO_IDPROP_SUBARRAYMODE, 2))
		return 0;
	const double vpos = value_of(ZELO_IDPROP_SUBARRAYVPOS), vsize = value_of(ZELO_IDPROP_SUBARRAYVSIZE);
	return vpos <= 7 || vpos + vsize > 1344 ? 1 : 0;
}

/*
 * Binning capability and value lists.
 */

int viewiidc::update_capability_binning(unsigned attributes)
{
	// The digital path returns without asking the grabber, so the capability bits and
	// binning_option stay as they were. With attributes zero both paths skip the factor lists, but
	// the camera path still records its bits.
	zelo_property *binning = prop(ZELO_IDPROP_BINNING);
	if (digitalbinning_support != 0) {
		// Digital binning replaces the camera's: one camera binning.
		if (binning != nullptr) {
			binning->set_attribute(0x210000);
			binning->set_attribute_readylocked();
			binning->reset_support();
			binning->support_mode(1);
		}
		zelo_property *method = prop(ZELO_IDPROP_DIGITALBINNINGMEHOD);
		if (method != nullptr) {
			method->set_attribute(0x210000);
			method->reset_support();
			method->support_mode(5);
		}
		if (attributes) {
			array_long hlist, vlist;
			// Bits 0 to 9 are horizontal factors and bits 16 to 25 vertical ones, each a power of
			// two: 0x00030005 gives 1 and 4 across, 1 and 2 down.
			for (int j = 0; j < 10; j++) {
				if (digitalbinning_support & (1 << j))
					hlist.append(1 << j);
				if (digitalbinning_support & (1 << (16 + j)))
					vlist.append(1 << j);
			}
			zelo_property *horz = prop(ZELO_IDPROP_DIGITALBINNINGHORZ);
			zelo_property *vert = prop(ZELO_IDPROP_DIGITALBINNINGVERT);
			if (horz != nullptr) {
				horz->set_attribute(0x630000);
				horz->reset_support();
				horz->support_modearray(hlist);
			}
			if (vert != nullptr) {
				vert->set_attribute(0x230000);
				vert->reset_support();
				vert->support_modearray(vlist);
			}
			if (m_opening) {
				if (horz != nullptr)
					horz->set_value(1, 0, 1);
				if (vert != nullptr)
					vert->set_value(1, 0, 1);
			}
		}
		return 1;
	}

	int s = 0;
	const int r = m_grabber->iidc_getsupportbinning(s);
	if (r < 0)
		return r;
	array_long list;
	static const int factors[] = { 1, 2, 4, 8, 16, 32 };
	// Bit i stands for factor 2 to the power i, so s = 0x5 gives 1 and 4. The bits are only ORed
	// into the capability word; nothing here clears those of an earlier call.
	for (int i = 0; i < 6; i++) {
		if (s & (1 << i)) {
			list.append(factors[i]);
			m_capability_functions[0] |= (uint32_t)(1 << i);
		}
	}
	// Has to precede the early return so that the option is set even with attributes zero. It
	// later selects the branch that derives the separate lists from the square one.
	if (!is_use_binning_independent() && (s & 0xC00000))
		binning_option |= 0x10;
	if (!attributes)
		return 1;
	if (list.count() == 0)
		list.append(1);
	if (binning != nullptr) {
		binning->set_attribute(list.count() == 1 ? 0x210000 : 0x230000);
		binning->set_attribute_readylocked();
		binning->reset_support();
		binning->support_modearray(list);
	}
	array_long hlist, vlist;
	zelo_property *independent = prop(ZELO_IDPROP_BINNINGINDEPENDENT);
	zelo_property *horz = prop(ZELO_IDPROP_BINNINGHORZ);
	zelo_property *vert = prop(ZELO_IDPROP_BINNINGVERT);
	// The horizontal factor stays 1 here and only the vertical one varies. Bit 22 gives every
	// factor from 2 to 2048 and takes precedence over bit 23, which gives just the powers of two.
	if (is_use_binning_independent()) {
		hlist.append(1);
		if (s & 0x400000) {
			for (int f = 2; f <= 2048; f++)
				vlist.append(f);
		} else if (s & 0x800000) {
			for (int f = 2; f <= 2048; f *= 2)
				vlist.append(f);
		} else {
			// Bits 25 to 31 name the factors 2 to 128 one by one: 0x04000000 is bit 26, so i = 1
			// and the factor is 4. The arithmetic is unsigned because i = 6 reaches the top bit.
			for (int i = 0; i < 7; i++) {
				if ((uint32_t)s & (0x2000000u << i))
					vlist.append(2 << i);
			}
		}
		if (independent != nullptr) {
			static const int onoff[] = { 1, 2 };
			independent->set_attribute(0x230000);
			independent->reset_support();
			independent->support_modearray(onoff, 2);
		}
		for (zelo_property *p : { horz, vert }) {
			if (p == nullptr)
				continue;
			p->reset_support();
			p->support_modearray(p == horz ? hlist : vlist);
			p->set_attribute_readylocked();
		}
	} else if (binning_option & 0x10) {
		for (int i = 0; i < list.count(); i++) {
			int h = 1, v = 1;
			binning_of_value(list[i], h, v);
			hlist.append(h);
			vlist.append(v);
		}
		if (horz != nullptr) {
			horz->reset_support();
			horz->support_modearray(hlist);
		}
		if (vert != nullptr) {
			vert->reset_support();
			vert->support_modearray(vlist);
		}
	}
	return 1;
}

/*
 * Units.
 */

int viewiidc::get_hmax_vmax(int code, int &hmax, int &vmax)
{
	// Failure is reported as 0, with hmax and vmax left untouched, whereas get_grabareaunit()
	// returns the negative code. Callers test for zero here, not for a sign.
	int w = 0, h = 0, hp = 0, vp = 0, hu = 0, vu = 0;
	if (m_grabber->iidc_getsubarrayinfo(code, w, h, hp, vp, hu, vu) < 0)
		return 0;
	hmax = w;
	vmax = h;
	return 1;
}

// Gives the limits and steps in binned camera units; h and v both 0 ask for the current binning.
// The unit is reset first, so a failed call does not leave an earlier binning's limits in it.
int viewiidc::get_grabareaunit(GRABAREAUNIT &unit, int h, int v)
{
	unit = GRABAREAUNIT();
	if (h == 0 && v == 0)
		get_binning(h, v);
	if (v == 0)
		return ZELOERR_UNREACH;
	int hmax = 0, vmax = 0, hposunit = 0, vposunit = 0, hunit = 0, vunit = 0;
	const int r = m_grabber->iidc_getsubarrayinfo(binning_code(h, v), hmax, vmax, hposunit, vposunit, hunit, vunit);
	if (r < 0)
		return r;
	// A direction is cut in steps only when both steps lie below its size;
	// otherwise (and always on the InGaAs models) it is read whole.
	auto direction = [this](int max, int posunit, int sizeunit, int32_t &posmin, int32_t &posmax,
				int32_t &posstep, int32_t &sizemin, int32_t &sizemax, int32_t &sizestep) {
		posmin = 0;
		if (!opt_ingaas && posunit > 0 && sizeunit > 0 && posunit < max && sizeunit < max) {
			// The last position leaves room for one size step: a maximum of 2048 with a size unit
			// of 4 gives 2044.
			posmax = max - sizeunit;
			posstep = posunit;
			sizemin = sizeunit;
			sizemax = max;
			sizestep = sizeunit;
		} else {
			posmax = posstep = 0;
			sizemin = sizemax = max;
			sizestep = 0;
		}
	};
	direction(hmax, hposunit, hunit, unit.hpos_min, unit.hpos_max, unit.hpos_step, unit.hsize_min,
		  unit.hsize_max, unit.hsize_step);
	direction(vmax, vposunit, vunit, unit.vpos_min, unit.vpos_max, unit.vpos_step, unit.vsize_min,
		  unit.vsize_max, unit.vsize_step);
	return 1;
}

// Scales the camera's limits to the sensor pixels of the properties, then adapts them to shrinking
// and digital binning. h and v are also outputs: a zero pair becomes the current binning, and v
// comes back as 1 in multiline mode.
int viewiidc::get_subarray_areaunit(GRABAREAUNIT &unit, int &h, int &v)
{
	if (h == 0 && v == 0)
		get_binning(h, v);
	const int r = get_grabareaunit(unit, h, v);
	if (r < 0)
		return r;
	// Done after the query, which needs the real binning code. From here rows are not scaled,
	// matching vb = 1 in property2subarrayparam().
	if (multiline_binning && h != v)
		v = 1;
	// Kept before scaling, because the single-line test in the lambda below counts rows as the
	// camera does.
	const int vsizemax_camera = unit.vsize_max;

	for (int32_t *f : { &unit.hpos_min, &unit.hpos_max, &unit.hpos_step, &unit.hsize_min, &unit.hsize_max,
			    &unit.hsize_step })
		*f *= h;
	for (int32_t *f : { &unit.vpos_min, &unit.vpos_max, &unit.vpos_step, &unit.vsize_min, &unit.vsize_max,
			    &unit.vsize_step })
		*f *= v;

	if (is_outputdata_shrinked()) {
		for (int32_t *f : { &unit.hpos_min, &unit.hpos_max, &unit.hpos_step, &unit.vpos_min, &unit.vpos_max,
				    &unit.vpos_step })
			*f /= 2;
		if (shrink_setting & 0x20) {
			unit.hsize_min = unit.hsize_max = 320;
			unit.hsize_step = 0;
			unit.vsize_min = unit.vsize_max = 256;
			unit.vsize_step = 0;
		} else {
			for (int32_t *f : { &unit.hsize_min, &unit.hsize_max, &unit.hsize_step, &unit.vsize_min,
					    &unit.vsize_max, &unit.vsize_step })
				*f /= 2;
		}
	}

	// Digital binning and a primary sub-array too coarse for the user: the
	// view crops in steps of the factor (or of the largest binning).
	zelo_property *dhorz = prop(ZELO_IDPROP_DIGITALBINNINGHORZ);
	zelo_property *dvert = prop(ZELO_IDPROP_DIGITALBINNINGVERT);
	zelo_property *binning = prop(ZELO_IDPROP_BINNING);
	const int binmax = binning != nullptr && binning->get_valuemax() >= 1 ? (int)binning->get_valuemax() : 1;
	const int coarse = is_primary_subarray_too_coarse();
	streamtype st;
	get_cameraoutput_type(st, -1);
	const bool fixed = st.shrink != 0;
	auto direction = [&](bool horizontal, int32_t &posmin, int32_t &posmax, int32_t &posstep, int32_t &sizemin,
			     int32_t &sizemax, int32_t &sizestep) {
		const bool digital = horizontal ? readable(dhorz) : (readable(dvert) || readable(dhorz));
		int m = binmax;
		if (horizontal && readable(dhorz))
			m = (int)dhorz->get_value(0);
		else if (!horizontal && readable(dvert))
			m = (int)dvert->get_value(0);
		else if (!horizontal && readable(dhorz))
			m = (int)dhorz->get_value(0);
		if (m < 1)
			m = 1;
		const bool bothsteps = (posstep != 0 && sizestep != 0) || (!horizontal && vsizemax_camera <= 1);
		// The camera's own steps stand if they are usable and no digital factor is readable. With
		// a coarse sub-array, m = 4 and camera steps of 8, the test fails, and position and size
		// both step by 4. With a digital factor, positions move by 1 and sizes by the factor.
		if (bothsteps && (!coarse || (m >= posstep && m >= sizestep))) {
			if (!digital)
				return;
			posstep = 1;
		} else {
			posstep = digital ? 1 : m;
		}
		sizemin = sizestep = m;
		posmax = sizemax - m;
		posmin = 0;
		// For a shrunk stream the width is taken whole, and rows are cut in pairs.
		if (fixed && horizontal) {
			posstep = posmax = 0;
			sizemin = sizemax;
			sizestep = 0;
		} else if (fixed) {
			posstep = 2;
			sizemin = 2;
			sizestep = 2;
			posmax = sizemax - 2;
		}
	};
	direction(true, unit.hpos_min, unit.hpos_max, unit.hpos_step, unit.hsize_min, unit.hsize_max,
		  unit.hsize_step);
	direction(false, unit.vpos_min, unit.vpos_max, unit.vpos_step, unit.vsize_min, unit.vsize_max,
		  unit.vsize_step);
	return r;
}

/*
 * The sub-array of the properties in camera units.
 */

namespace {

/* Aligns one direction to a unit: position down to its step, size up to its
 * step, then pulled back inside the maximum. */
void align_direction(int &pos, int &size, int posmin, int posstep, int sizemax, int sizestep)
{
	if (posstep == 0 && sizestep == 0) {
		pos = posmin;
		size = sizemax;
		return;
	}
	if (posstep > 0) {
		// The size grows by what the position loses, so the far end stays covered. Position 10,
		// size 20 and steps of 8 give position 8 and size 22, rounded up to 24: 8 to 32 contains
		// 10 to 30.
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
	// Reached with a negative position when sizestep is 0 and the size exceeds the maximum, since
	// nothing above limits the size then.
	if (pos < 0)
		pos = 0;
}

} // namespace

// Returns 1 with the area in camera units, or 0 when a property is absent, unsupported or out of
// range, or the size query fails. Outside the split view it yields either the sub-array or, when
// that is off or cannot be applied, the full frame.
int viewiidc::property2subarrayparam(int &hpos, int &vpos, int &hsize, int &vsize)
{
	if (is_sensormode_splitview()) {
		int hp[2] = { 0, 0 }, vp[2] = { 0, 0 };
		const int ok = property2splitviewparam(hp, vp, hsize, vsize);
		hpos = hp[0];
		vpos = vp[0];
		return ok;
	}
	int h = 1, v = 1;
	get_binning(h, v);
	const int code = binning_code(h, v);
	const bool lines = is_sensormode_tdi() || is_sensormode_line();

	bool apply = false;
	int hp = 0, vp = 0, hs = 0, vs = 0;
	if (readable_is(ZELO_IDPROP_SUBARRAYMODE, 2)) {
		zelo_property *php = prop(ZELO_IDPROP_SUBARRAYHPOS), *phs = prop(ZELO_IDPROP_SUBARRAYHSIZE);
		zelo_property *pvp = prop(ZELO_IDPROP_SUBARRAYVPOS), *pvs = prop(ZELO_IDPROP_SUBARRAYVSIZE);
		if (php == nullptr || phs == nullptr || pvp == nullptr || pvs == nullptr)
			return 0;
		const double dhp = php->get_value(0), dhs = phs->get_value(0), dvp = pvp->get_value(0),
			     dvs = pvs->get_value(0);
		if (!php->is_support(dhp) || !phs->is_support(dhs) || !pvp->is_support(dvp) || !pvs->is_support(dvs) ||
		    dhp + dhs > phs->get_valuemax() || dvp + dvs > pvs->get_valuemax())
			return 0;
		hp = (int)dhp;
		hs = (int)dhs;
		vp = (int)dvp;
		vs = (int)dvs;
		apply = true;
		// Not an error: the camera falls back to the full frame, and get_grabarea_splitview()
		// still places the user's area inside it.
		if (readoutgeometry_method == 1 && (vp < 8 || vp + vs > 1344 || (syncmode != 0 && !opt_crop_in_sync)))
			apply = false;
	}

	if (apply) {
		if (is_outputdata_shrinked()) {
			if (shrink_setting & 0x20) {
				hp *= 2;
				hs *= 2;
				vp /= 2;
				vs /= 2;
			} else {
				hp *= 2;
				hs *= 2;
				vp *= 2;
				vs *= 2;
			}
		}
		int vb = v;
		if (is_prop_sensormode_cornerreadout()) {
			int hmax = 0, vmax = 0;
			if (!get_hmax_vmax(code, hmax, vmax))
				return 0;
			// Corner readout ignores the requested position and takes the right end of the first
			// rows. With hmax 1024, h = 2 and hs = 512, hp is 1536, which becomes column 768 with
			// 256 columns.
			hp = hmax * h - hs;
			vp = 0;
		} else if (is_use_multiline_required()) {
			vb = 1;
		}
		hpos = hp / h;
		hsize = hs / h;
		vpos = vp / vb;
		vsize = vs / vb;
		if (readoutgeometry_method == 6 && hsize < 40)
			hsize = 40;
		// In the line and TDI modes the bundle height replaces the vertical extent, and the return
		// skips the alignment below.
		if (lines) {
			vpos = 0;
			vsize = get_sensormode_linebundleheight();
			return 1;
		}
		if (is_primary_subarray_too_coarse()) {
			GRABAREAUNIT u;
			if (get_grabareaunit(u, h, v) >= 0) {
				align_direction(hpos, hsize, u.hpos_min, u.hpos_step, u.hsize_max, u.hsize_step);
				align_direction(vpos, vsize, u.vpos_min, u.vpos_step, u.vsize_max, u.vsize_step);
			}
		}
		return 1;
	}

	hpos = vpos = 0;
	if (!get_hmax_vmax(code, hsize, vsize))
		return 0;
	if (lines)
		vsize = get_sensormode_linebundleheight();
	return 1;
}
